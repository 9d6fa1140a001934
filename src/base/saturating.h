// Arithmetic on numbers from outside (the site's counts, the live game's
// scores and clock): whatever a peer sends, each result is held at the ends
// of the range instead of wrapping or being undefined, and is exact for
// every value a real game or leaderboard holds.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace qv {

// a + b.
constexpr std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// part * 100 / whole truncated toward zero, as whole percents; 0 without a
// whole (whole < 1). Worked out in 128 bits, so no product overflows.
constexpr std::int64_t wholePercent(std::int64_t part, std::int64_t whole) {
  if (whole < 1) return 0;
  const __int128 percent = static_cast<__int128>(part) * 100 / whole;
  if (percent > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
  if (percent < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(percent);
}

// The number truncated toward zero (the fraction dropped); NaN gives 0.
// Converting a double outside the range straight to an integer is undefined.
inline std::int64_t saturatingTruncate(double v) {
  if (std::isnan(v)) return 0;
  // 2^63 exactly: the first double above the range.
  constexpr double kEnd = 9223372036854775808.0;
  if (v >= kEnd) return std::numeric_limits<std::int64_t>::max();
  if (v < -kEnd) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

}  // namespace qv
