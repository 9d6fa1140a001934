// The drawing seam: what the panel asks of a device context, one method per
// GDI call it makes, so layout and image code never name an HDC and tests can
// read what was drawn. It grows with the panel.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "overlay/window_ops.h"

namespace qv {

enum class canvasFont { normal, small };

class canvas {
 public:
  virtual ~canvas() = default;

  // Fills the rectangle (device pixels) with a colour given as 0xRRGGBB.
  virtual void fill(const rect& area, std::uint32_t rgb) = 0;

  // Stretches a 64 x 64 bitmap (top row first, blue, green, red, zero per
  // pixel: 16384 bytes) onto the device rectangle with halftone scaling.
  virtual void stretchImage(int x, int y, int width, int height, std::span<const std::uint8_t> bits64) = 0;

  // One line of UTF-8 text in the box (device pixels): left-aligned,
  // vertically centred, cut with an ellipsis at the end.
  virtual void textLine(const rect& box, std::string_view text, std::uint32_t rgb, canvasFont font) = 0;
};

}  // namespace qv
