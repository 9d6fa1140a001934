// Start-up before the window: the data folder, the start-up log with its
// rotation, the wait for a running copy to answer, and start-up failures.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/files.h"
#include "base/log.h"

namespace qv {

// "Tessomardel", not the program's name: existing installs keep their state,
// token and logs in this folder, and a second copy finds the running one by
// this mutex and window class. The names are fixed by those installs and
// running copies; renaming them would orphan the data and allow two copies.
inline constexpr const char* kDataFolderName = "Tessomardel";
inline constexpr const char* kMutexName = "Local\\Tessomardel";
inline constexpr const char* kWindowClassName = "TessomardelWindow";
inline constexpr const char* kProgramName = "Quarvelin";
inline constexpr const char* kStartupLogName = "startup.log";
inline constexpr const char* kPreviousLogSuffix = ".previous";
// A log above this size is moved aside at the next start.
inline constexpr std::uint64_t kStartupLogLimit = 262144;
// And while the program runs, above this one: a run that started just under
// the first limit keeps its start-up lines in one file.
inline constexpr std::uint64_t kRunningLogLimit = 2 * kStartupLogLimit;
inline constexpr auto kActivationLimit = std::chrono::seconds(10);
inline constexpr auto kActivationRetry = std::chrono::milliseconds(100);
inline constexpr auto kActivationAnswer = std::chrono::milliseconds(250);

// The data folder: LOCALAPPDATA when set and not empty, else the roaming
// application-data folder, else the bare relative folder name.
std::string dataFolderFrom(std::string_view localAppData, const std::optional<std::string>& roaming);

// The data folder of this user (not created). Windows only.
std::string appDataDir();

// Creates the data folder, moves a startup.log above 256 KiB to
// "startup.log.previous", attaches the log and writes "start <version>".
// Never fails: without a file the log keeps discarding. The returned function
// writes "exit" and closes the file.
std::function<void()> openStartupLog(const std::string& dataFolder, logWriter& log = startupLog());

enum class startupStage { mutex, activationTimeout, windowClass, createWindow };

const char* stageName(startupStage stage);
// The message box text for the stage (%LOCALAPPDATA% shown as written).
const char* stageMessage(startupStage stage);

// Logs "<stage>: <error>" ("<nil>" without one) and shows the message.
void startupError(std::string_view stage, const error* error, std::string_view message,
                  const std::function<void(const std::string&)>& showMessage, logWriter& log = startupLog());

// Calls attempt until it succeeds or the limit has passed, sleeping at most
// 100 ms between tries. Time and sleeping come from the caller.
bool awaitActivation(const std::function<bool()>& attempt,
                     const std::function<std::chrono::steady_clock::time_point()>& clock,
                     const std::function<void(std::chrono::nanoseconds)>& sleep,
                     std::chrono::nanoseconds limit);

}  // namespace qv
