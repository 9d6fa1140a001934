/*
 * Asks Windows for an error code's message, trims its line ending and falls back to the number
 * when nothing is left.
 */
#include <windows.h>

#include "base/handle_win.h"
#include "base/system_error.h"
#include "base/text.h"

namespace qv {

std::string systemErrorText(unsigned long code) {
  uniqueLocalMemory buffer;
  // Insert markers such as %1 stay as text, since no arguments are passed to fill them.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(buffer.put()), 0, nullptr);
  std::string text;
  if (n > 0 && buffer) text = fromWide(std::wstring_view(static_cast<const wchar_t*>(buffer.get()), n));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.empty()) text = stringPrintf("error %lu", code);
  return text;
}

}  // namespace qv
