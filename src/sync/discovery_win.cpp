// Finding the League client on Windows: the folders of the running client
// processes, then the usual installation folders.
#include <windows.h>

#include <tlhelp32.h>

#include <optional>
#include <string>
#include <vector>

#include "base/handle_win.h"
#include "base/text.h"
#include "sync/league_client.h"

namespace qv {

namespace {

bool isClientExe(const wchar_t* exe) {
  const std::string name = toLower(fromWide(exe));
  return name == "leagueclient.exe" || name == "leagueclientux.exe";
}

// Gives the folder without its trailing separator, or nothing when the process cannot be opened or
// its path not read; the caller then skips that process.
std::optional<std::string> imageFolder(DWORD pid) {
  uniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return std::nullopt;
  std::wstring buffer(32768, L'\0');
  // In: the capacity of the buffer. Out: the length of the path without its terminating NUL, which
  // the resize below relies on.
  DWORD size = static_cast<DWORD>(buffer.size());
  if (!QueryFullProcessImageNameW(process.get(), 0, buffer.data(), &size)) return std::nullopt;
  buffer.resize(size);
  const auto slash = buffer.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return std::nullopt;
  return fromWide(std::wstring_view(buffer).substr(0, slash));
}

}  // namespace

std::vector<std::string> leagueLockfileCandidates() {
  std::vector<std::string> candidates;
  uniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (snapshot) {
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless dwSize is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
      if (!isClientExe(entry.szExeFile)) continue;
      if (auto folder = imageFolder(entry.th32ProcessID)) candidates.push_back(*folder + "\\lockfile");
    }
  }
  // Added after the folders of running processes and without checking that they exist, so the list
  // is never empty and may name the same lockfile twice.
  for (const char* drive : {"C:", "D:", "E:"}) {
    candidates.push_back(std::string(drive) + "\\Riot Games\\League of Legends\\lockfile");
  }
  return candidates;
}

}  // namespace qv
