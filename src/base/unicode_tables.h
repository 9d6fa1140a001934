// Case tables generated from the Unicode data (see tools/gen_unicode_tables.py).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv::detail {

// Code points first, first + stride, ..., last map to themselves + delta.
struct caseRun {
  char32_t first;
  char32_t last;
  std::int32_t delta;
  std::uint8_t stride;
};

extern const caseRun kLowerRuns[];
extern const std::size_t kLowerRunsSize;
extern const caseRun kFoldRuns[];
extern const std::size_t kFoldRunsSize;

}  // namespace qv::detail
