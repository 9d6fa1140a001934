/*
 * Turns the canvas calls into GDI calls on the caller's device context. Brushes live for one call,
 * while the fonts are borrowed and the previous one is selected back after use.
 */
#include "overlay/canvas_gdi_win.h"

#include "base/text.h"

namespace qv {

namespace {

struct brush {
  HBRUSH handle;
  explicit brush(COLORREF colour) : handle(CreateSolidBrush(colour)) {}
  ~brush() {
    if (handle) DeleteObject(handle);
  }
  brush(const brush&) = delete;
  brush& operator=(const brush&) = delete;
};

constexpr int kBitmapSide = 64;

}  // namespace

void gdiCanvas::fill(const rect& area, std::uint32_t rgb) {
  brush b(colorRef(rgb));
  // CreateSolidBrush returns null when it fails; the rectangle is then left unpainted.
  if (!b.handle) return;
  RECT r{area.Left, area.Top, area.Right, area.Bottom};
  FillRect(dc_, &r, b.handle);
}

void gdiCanvas::stretchImage(int x, int y, int width, int height, std::span<const std::uint8_t> bits64) {
  // StretchDIBits gets a bare pointer and reads 64 * 64 * 4 = 16384 bytes, so a shorter span, such
  // as the empty Bits of a failed download, must stop here.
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

void gdiCanvas::textLine(const rect& box, std::string_view text, std::uint32_t rgb, canvasFont font) {
  const std::wstring w = wide(text).value_or(L"");
  HFONT chosen = font == canvasFont::small ? small_ : normal_;
  HGDIOBJ old = chosen ? SelectObject(dc_, chosen) : nullptr;
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, colorRef(rgb));
  RECT r{box.Left, box.Top, box.Right, box.Bottom};
  // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an '&' in a name from
  // becoming an underline.
  DrawTextW(dc_, w.c_str(), static_cast<int>(w.size()), &r,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  if (old) SelectObject(dc_, old);
}

}  // namespace qv
