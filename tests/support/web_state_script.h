// The state text inside a script the publisher sent (webUpdateScript), for
// tests that look at what the page receives.
#pragma once

#include <string>
#include <string_view>

namespace qv::test {

// The text of the single-quoted literal the script parses, its escapes read
// back; "" when the script is not an update or the literal is not one the
// publisher writes.
inline std::string stateInScript(std::string_view script) {
  constexpr std::string_view head = "window.quarvelinUpdate&&window.quarvelinUpdate(JSON.parse('";
  constexpr std::string_view tail = "'))";
  if (!script.starts_with(head) || !script.ends_with(tail)) return "";
  const std::string_view literal = script.substr(head.size(), script.size() - head.size() - tail.size());
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string text;
  for (std::size_t i = 0; i < literal.size(); ++i) {
    const char c = literal[i];
    if (c == '\'') return "";  // would end the literal early
    if (c != '\\') {
      text += c;
      continue;
    }
    if (++i == literal.size()) return "";
    const char e = literal[i];
    if (e == '\\' || e == '\'') {
      text += e;
    } else if (e == 'x' && i + 2 < literal.size() && hex(literal[i + 1]) >= 0 && hex(literal[i + 2]) >= 0) {
      text += static_cast<char>(hex(literal[i + 1]) * 16 + hex(literal[i + 2]));
      i += 2;
    } else if (literal.substr(i, 5) == "u2028" || literal.substr(i, 5) == "u2029") {
      text += literal[i + 4] == '8' ? "\u2028" : "\u2029";
      i += 4;
    } else {
      return "";
    }
  }
  return text;
}

}  // namespace qv::test
