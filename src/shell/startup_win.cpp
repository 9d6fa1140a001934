/*
 * Supplies the start-up steps that need Windows itself: reading the user's folders, waking the
 * running copy through its window, and showing a message box before there is a window.
 */
#include "shell/startup_win.h"

#include <windows.h>
#include <shlobj.h>

#include "base/handle_win.h"
#include "base/text.h"
#include "base/window_messages.h"
#include "shell/startup.h"

namespace qv {

std::string appDataDir() {
  wchar_t local[MAX_PATH * 2];
  const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", local, static_cast<DWORD>(std::size(local)));
  // When the buffer is too small, n is the size needed and the buffer holds nothing usable, so
  // only a smaller n is accepted. Unset, empty and oversized values all fall through to the
  // roaming folder.
  if (n > 0 && n < std::size(local)) return dataFolderFrom(fromWide(std::wstring_view(local, n)), std::nullopt);
  std::optional<std::string> roaming;
  uniqueCoTaskMemory path;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, reinterpret_cast<PWSTR*>(path.put()))) &&
      path) {
    roaming = fromWide(static_cast<const wchar_t*>(path.get()));
  }
  return dataFolderFrom("", roaming);
}

bool activateExisting() {
  const std::wstring className = wide(kWindowClassName).value_or(L"");
  HWND running = FindWindowW(className.c_str(), nullptr);
  if (running == nullptr) return false;
  DWORD pid = 0;
  GetWindowThreadProcessId(running, &pid);
  // Lets the running copy take the foreground we hold as the newest process.
  if (pid != 0) AllowSetForegroundWindow(pid);
  DWORD_PTR answer = 0;
  // Tells only whether the running copy replied in time; the reply's value in answer is not
  // examined. A hung or closing window counts as a failed attempt.
  return SendMessageTimeoutW(running, msgActivate, 0, 0, SMTO_ABORTIFHUNG | SMTO_ERRORONEXIT,
                             static_cast<UINT>(kActivationAnswer.count()), &answer) != 0;
}

void showStartupMessage(const std::string& message) {
  const std::wstring text = wide(message).value_or(L"");
  MessageBoxW(nullptr, text.c_str(), L"Quarvelin", MB_OK | MB_ICONERROR);
}

}  // namespace qv
