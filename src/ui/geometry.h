// Points and rectangles in whole units: device pixels for the window and the
// canvas, 96-DPI units for the layout tables until they are scaled.
#pragma once

#include <cstdint>

namespace qv {

struct point {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  bool operator==(const point&) const = default;
};

struct rect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  std::int32_t width() const { return Right - Left; }
  std::int32_t height() const { return Bottom - Top; }
  bool operator==(const rect&) const = default;
  bool contains(point p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
};

}  // namespace qv
