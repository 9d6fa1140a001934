#include "base/url.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(Url, PathSegmentAndQueryValueEscapes) {
  struct Case {
    std::string_view in, segment, query;
  } cases[] = {
      {"Ana Maria/x#1?", "Ana%20Maria%2Fx%231%3F", "Ana+Maria%2Fx%231%3F"},
      {"kai sa&x=1", "kai%20sa&x=1", "kai+sa%26x%3D1"},
      {"a$b+c,d:e;f@g", "a$b+c,d:e;f@g", "a%24b%2Bc%2Cd%3Ae%3Bf%40g"},
      {"A-z_0.9~", "A-z_0.9~", "A-z_0.9~"},
      {"%2F\\", "%252F%5C", "%252F%5C"},
      {"ro \xC4\x83", "ro%20%C4%83", "ro+%C4%83"},
      {"", "", ""},
      // A whole segment of dots would name this folder or the one above it.
      {".", "%2E", "."},
      {"..", "%2E%2E", ".."},
      // Dots inside a longer name are only dots.
      {"...", "...", "..."},
      {".Ana", ".Ana", ".Ana"},
      {"Ana.", "Ana.", "Ana."},
      {"A..na", "A..na", "A..na"},
      {"../x", "..%2Fx", "..%2Fx"},
      {". .", ".%20.", ".+."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escapePathSegment(c.in), c.segment) << c.in;
    EXPECT_EQ(escapeQueryValue(c.in), c.query) << c.in;
  }
}

}  // namespace
}  // namespace qv
