#include <cstring>

#include "base/system_error.h"
#include "base/text.h"

namespace qv {

std::string systemErrorText(unsigned long code) {
  // The GNU strerror_r gives the text, in the buffer or in static storage.
  char buffer[256] = {};
  const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
  if (text == nullptr || *text == '\0') return stringPrintf("error %lu", code);
  return text;
}

}  // namespace qv
