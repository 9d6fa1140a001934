/*
 * Reduces the accepted spellings to one list of 32 digit values and cuts the record's fields from
 * it in order. The braced form loses its braces first and then passes through the 36-character
 * branch, so the hyphen rule is written once.
 */
#include "edge/guid.h"

namespace qv {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<guid> NewGUID(std::string_view text) {
  if (text.size() == 38) {
    if (text.front() != '{' || text.back() != '}') return std::nullopt;
    text = text.substr(1, 36);
  }
  std::array<std::uint8_t, 32> digits{};
  std::size_t n = 0;
  if (text.size() == 36) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
      if (hyphenPlace) {
        if (text[i] != '-') return std::nullopt;
        continue;
      }
      const int v = hexValue(text[i]);
      if (v < 0) return std::nullopt;
      // Cannot run past the array: 36 places less 4 hyphens leave exactly 32 digits.
      digits[n++] = static_cast<std::uint8_t>(v);
    }
  } else if (text.size() == 32) {
    for (const char c : text) {
      const int v = hexValue(c);
      if (v < 0) return std::nullopt;
      digits[n++] = static_cast<std::uint8_t>(v);
    }
  } else {
    return std::nullopt;
  }
  std::size_t at = 0;
  const auto take = [&](int count) {
    std::uint32_t v = 0;
    // The first digit ends up highest: 'c' then '0' gives (12 << 4) | 0 = 0xC0. Calls share the
    // position, so the fields must be taken in this order.
    for (int i = 0; i < count; ++i) v = (v << 4) | digits[at++];
    return v;
  };
  guid g;
  g.Data1 = take(8);
  g.Data2 = static_cast<std::uint16_t>(take(4));
  g.Data3 = static_cast<std::uint16_t>(take(4));
  for (auto& b : g.Data4) b = static_cast<std::uint8_t>(take(2));
  return g;
}

}  // namespace qv
