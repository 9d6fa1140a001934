// Any text as an interface identifier: never a crash, only the three written
// forms are read, and what is read writes back to the same identifier.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "edge/guid.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto g = qv::NewGUID(text);
  if (!g) return 0;
  if (size != 32 && size != 36 && size != 38) std::abort();
  char written[40];
  std::snprintf(written, sizeof written, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", g->Data1, g->Data2,
                g->Data3, g->Data4[0], g->Data4[1], g->Data4[2], g->Data4[3], g->Data4[4], g->Data4[5], g->Data4[6],
                g->Data4[7]);
  const std::string_view braced(written, 38);
  for (std::string_view form : {braced, braced.substr(1, 36)}) {
    if (qv::NewGUID(form) != g) std::abort();
  }
  // The same digits in the text, ignoring hyphens, braces and letter case.
  std::size_t j = 0;
  for (const char c : text) {
    if (c == '-' || c == '{' || c == '}') continue;
    while (written[j] == '-' || written[j] == '{') ++j;
    const char lower = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
    if (lower != written[j++]) std::abort();
  }
  return 0;
}
