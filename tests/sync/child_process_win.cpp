#include <windows.h>

#include <cstdlib>

#include "base/text.h"
#include "child_process.h"

namespace qv::test {

namespace {

// Quotes one argument the way the C runtime splits a command line.
std::wstring quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  std::size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out.push_back(c);
  }
  out.append(slashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

}  // namespace

int runSelf(const std::vector<std::string>& args) {
  wchar_t self[32768];
  const DWORD n = GetModuleFileNameW(nullptr, self, 32768);
  if (n == 0 || n >= 32768) return -1;
  std::wstring line = quoted(self);
  for (const auto& a : args) line += L" " + quoted(*wide(a));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  CloseHandle(pi.hThread);
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}

void setEnv(const std::string& name, const std::string& value) {
  // Both the Windows environment (inherited by children) and the C runtime's
  // copy (read by getenv).
  SetEnvironmentVariableW(wide(name)->c_str(), value.empty() ? nullptr : wide(value)->c_str());
  _putenv_s(name.c_str(), value.c_str());
}

}  // namespace qv::test
