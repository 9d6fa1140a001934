// Percent escapes for the parts of a URL the program builds from names.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// One path segment: "/" and every other reserved character is escaped, so a
// name can never reach another path; "$&+,:;=@" are legal inside a segment
// and stay. A segment that is exactly "." or ".." is escaped too (%2E, %2E%2E),
// so it names nothing but itself; dots inside a longer name stay.
std::string escapePathSegment(std::string_view text);
// A query value: a space becomes "+", everything but the unreserved
// characters is escaped.
std::string escapeQueryValue(std::string_view text);

}  // namespace qv
