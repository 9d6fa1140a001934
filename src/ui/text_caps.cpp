/*
 * Cuts text to a byte cap at a UTF-8 character boundary.
 */
#include "ui/text_caps.h"

namespace qv {

std::string_view clipped(std::string_view text, std::size_t cap) {
  if (text.size() <= cap) return text;
  // With cap 2, "aă" (3 bytes) steps back to 1 and gives "a".
  std::size_t end = cap;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

void clip(std::string& text, std::size_t cap) { text.resize(clipped(text, cap).size()); }

}  // namespace qv
