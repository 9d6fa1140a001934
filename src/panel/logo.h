// The program's emblem, carried as a PNG inside the executable and turned
// once into a bitmap ready for GDI: premultiplied by its alpha and blended
// over the dark backdrop #111118, so drawing it is one stretch with no
// transparency left to handle.
#pragma once

#include <string_view>

#include "panel/canvas.h"

namespace qv {

// The emblem is 516 x 599; a little room beyond that, far below what would
// strain the decoder's allocation cap.
inline constexpr int kMaxLogoSide = 640;

// The bitmap for the PNG bytes, or an empty one when they do not decode (the
// panels are then drawn without a logo).
bitmap32 loadLogo(std::string_view png);

// One pixel of the conversion from 8-bit straight channels: blue, green, red
// of the result.
struct logoPixel {
  int Blue = 0, Green = 0, Red = 0;
  bool operator==(const logoPixel&) const = default;
};
logoPixel blendLogoPixel(int red, int green, int blue, int alpha);

}  // namespace qv
