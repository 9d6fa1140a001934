// The drawing seam on GDI, over a device context the caller owns (a paint
// DC or an off-screen bitmap's DC).
#pragma once

#include <windows.h>

#include "overlay/canvas.h"

namespace qv {

class gdiCanvas final : public canvas {
 public:
  explicit gdiCanvas(HDC dc) : dc_(dc) {}
  // The fonts textLine selects; without them the DC's own font is used.
  void setFonts(HFONT normal, HFONT small) {
    normal_ = normal;
    small_ = small;
  }

  void fill(const rect& area, std::uint32_t rgb) override;
  void stretchImage(int x, int y, int width, int height, std::span<const std::uint8_t> bits64) override;
  void textLine(const rect& box, std::string_view text, std::uint32_t rgb, canvasFont font) override;

 private:
  HDC dc_;
  HFONT normal_ = nullptr;
  HFONT small_ = nullptr;
};

// 0xRRGGBB in the byte order GDI wants.
constexpr COLORREF colorRef(std::uint32_t rgb) {
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace qv
