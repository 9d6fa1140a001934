/*
 * Chooses the data folder, opens the size-bounded start-up log, supplies the texts for each failed
 * stage and runs the retry loop that waits for a running copy. The clock, sleeping, message
 * display and log are passed in, so the waiting and the failure path need no real time or message
 * box.
 */
#include "shell/startup.h"

#include <algorithm>

#include "base/files.h"
#include "build_config.h"

namespace qv {

std::string dataFolderFrom(std::string_view localAppData, const std::optional<std::string>& roaming) {
  if (!localAppData.empty()) return joinPath(localAppData, kDataFolderName);
  // A roaming path that is present but empty counts as missing; the bare name returned then is
  // relative to the working directory.
  if (roaming && !roaming->empty()) return joinPath(*roaming, kDataFolderName);
  return kDataFolderName;
}

std::function<void()> openStartupLog(const std::string& dataFolder, logWriter& log) {
  // Failure returns a function that does nothing rather than an empty one, so the caller can
  // invoke the result without a check.
  if (!createPrivateDirs(dataFolder)) return [] {};
  const std::string path = joinPath(dataFolder, kStartupLogName);
  // The limit itself still fits: 262144 bytes stay, 262145 are moved aside. An unknown size skips
  // the move.
  if (auto size = fileSize(path); size && *size > kStartupLogLimit) {
    // Losing the old log is better than not starting.
    (void)replaceFile(path, path + kPreviousLogSuffix);
  }
  if (!log.attachPath(path)) return [] {};
  // Bounded for as long as the program runs, too: a peer can make lines.
  log.rotateAbove(kRunningLogLimit, kPreviousLogSuffix);
  log.logf("start %s", config::kVersion);
  // Holds the log by reference, so the log must outlive this function. "exit" is written before
  // detach, while the file is still attached.
  return [&log] {
    log.log("exit");
    log.detach();
  };
}

const char* stageName(startupStage stage) {
  switch (stage) {
    case startupStage::mutex: return "mutex";
    case startupStage::activationTimeout: return "activation timeout";
    case startupStage::windowClass: return "window class";
    case startupStage::createWindow: return "create window";
  }
  // Reached only by a value outside the enum; callers get an empty string, never null.
  return "";
}

const char* stageMessage(startupStage stage) {
  switch (stage) {
    case startupStage::mutex:
      return "Quarvelin nu poate inițializa pornirea. Detalii în %LOCALAPPDATA%\\Tessomardel\\startup.log.";
    case startupStage::activationTimeout:
      return "Quarvelin rulează deja, dar încă nu răspunde. Dacă ai descărcat o actualizare, închide versiunea "
             "veche din meniul iconiței de lângă ceas, apoi deschide versiunea nouă.";
    case startupStage::windowClass:
      return "Quarvelin nu poate inițializa fereastra. Detalii în %LOCALAPPDATA%\\Tessomardel\\startup.log.";
    case startupStage::createWindow:
      return "Quarvelin nu poate deschide fereastra. Detalii în %LOCALAPPDATA%\\Tessomardel\\startup.log.";
  }
  return "";
}

void startupError(std::string_view stage, const error* error, std::string_view message,
                  const std::function<void(const std::string&)>& showMessage, logWriter& log) {
  // The precision is needed because a string_view has no guaranteed terminator. Logging comes
  // first, so the line is written even while a message box waits.
  log.logf("%.*s: %s", static_cast<int>(stage.size()), stage.data(), error ? error->text().c_str() : "<nil>");
  if (showMessage) showMessage(std::string(message));
}

bool awaitActivation(const std::function<bool()>& attempt,
                     const std::function<std::chrono::steady_clock::time_point()>& clock,
                     const std::function<void(std::chrono::nanoseconds)>& sleep,
                     std::chrono::nanoseconds limit) {
  // With a limit of 250 ms and instant attempts, tries fall at 0, 100, 200 and 250 ms: the last
  // sleep is cut to the 50 ms left. Even a zero limit gets one try, and an attempt under way is
  // not interrupted, so the total can exceed the limit.
  const auto deadline = clock() + limit;
  for (;;) {
    if (attempt()) return true;
    const auto remaining = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - clock());
    if (remaining < std::chrono::nanoseconds(1)) return false;
    sleep(std::min<std::chrono::nanoseconds>(remaining, kActivationRetry));
  }
}

}  // namespace qv
