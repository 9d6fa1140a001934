// Interface identifiers written as text, read into the 16-byte record COM
// compares. The host layer keeps its identifiers as text and parses them once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

// The layout of a Windows GUID: Data1..Data3 in the machine's byte order, then
// eight bytes as written.
struct guid {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::array<std::uint8_t, 8> Data4{};
  bool operator==(const guid&) const = default;
};

// Reads "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx" (32 digits),
// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" (36) or the same in braces (38).
// Any other form, or a character that is not a hexadecimal digit, gives none.
std::optional<guid> NewGUID(std::string_view text);

}  // namespace qv
