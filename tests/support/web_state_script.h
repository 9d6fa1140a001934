// The state text inside a script the publisher sent (webUpdateScript), for
// tests that look at what the page receives.
#pragma once

#include <string>
#include <string_view>

#include "base/json.h"

namespace qv::test {

// "" when the script is not an update.
inline std::string stateInScript(std::string_view script) {
  constexpr std::string_view head = "window.quarvelinUpdate&&window.quarvelinUpdate(JSON.parse(";
  constexpr std::string_view tail = "))";
  if (!script.starts_with(head) || !script.ends_with(tail)) return "";
  const auto literal = parseJson(script.substr(head.size(), script.size() - head.size() - tail.size()));
  return literal && literal->is_string() ? literal->get<std::string>() : "";
}

}  // namespace qv::test
