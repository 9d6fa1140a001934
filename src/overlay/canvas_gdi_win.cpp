#include "overlay/canvas_gdi_win.h"

#include "base/handle_win.h"

namespace qv {

namespace {

constexpr int kBitmapSide = 64;

}  // namespace

void gdiCanvas::fill(const rect& area, std::uint32_t rgb) {
  uniqueBrush brush(CreateSolidBrush(colorRef(rgb)));
  if (!brush) return;
  RECT r{area.Left, area.Top, area.Right, area.Bottom};
  FillRect(dc_, &r, brush.get());
}

void gdiCanvas::stretchImage(int x, int y, int width, int height, std::span<const std::uint8_t> bits64) {
  if (bits64.size() != static_cast<std::size_t>(kBitmapSide) * kBitmapSide * 4) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kBitmapSide;
  info.bmiHeader.biHeight = -kBitmapSide;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetStretchBltMode(dc_, HALFTONE);
  // Halftone mode leaves the brush origin undefined until it is set again.
  SetBrushOrgEx(dc_, 0, 0, nullptr);
  StretchDIBits(dc_, x, y, width, height, 0, 0, kBitmapSide, kBitmapSide, bits64.data(), &info, DIB_RGB_COLORS,
                SRCCOPY);
}

}  // namespace qv
