/*
 * Carries out the canvas calls as GDI calls on a device context it does not own. Brushes and pens
 * live for one call, while a text font stays selected from one textAt to the next until the
 * destructor puts the first one back, so the DC must outlive the canvas. Bitmaps share a header
 * builder and halftone stretching, and one whose byte count does not match its size is not drawn.
 */
#include "panel/canvas_gdi_win.h"

#include <string>

#include "base/text.h"

namespace qv {

// textAt hands the canvas flags to DrawTextW unchanged, so a value that differs from Windows' own
// has to stop the build.
static_assert(dtCenter == DT_CENTER && dtRight == DT_RIGHT && dtVCenter == DT_VCENTER &&
              dtWordBreak == DT_WORDBREAK && dtSingleLine == DT_SINGLELINE && dtNoPrefix == DT_NOPREFIX &&
              dtEndEllipsis == DT_END_ELLIPSIS);

namespace {

constexpr int kBitmapSide = 64;

RECT winRect(const rect& r) { return RECT{r.Left, r.Top, r.Right, r.Bottom}; }

void halftone(HDC dc) {
  SetStretchBltMode(dc, HALFTONE);
  // Halftone mode leaves the brush origin undefined until it is set again.
  SetBrushOrgEx(dc, 0, 0, nullptr);
}

}  // namespace

BITMAPINFO topDownHeader(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height tells GDI that the top row comes first; a positive one would draw the
  // picture upside down.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

void gdiCanvas::fill(const rect& area, std::uint32_t rgb) {
  uniqueBrush brush(CreateSolidBrush(colorRef(rgb)));
  if (!brush) return;
  const RECT r = winRect(area);
  FillRect(dc_, &r, brush.get());
}

void gdiCanvas::panel(const rect& area, std::uint32_t fillRgb, std::uint32_t borderRgb, int corner) {
  uniqueBrush brush(CreateSolidBrush(colorRef(fillRgb)));
  uniquePen pen(CreatePen(PS_SOLID, 1, colorRef(borderRgb)));
  // Declared after the objects, so they are selected back before deletion.
  selection useBrush(dc_, brush.get());
  selection usePen(dc_, pen.get());
  RoundRect(dc_, area.Left, area.Top, area.Right, area.Bottom, corner, corner);
}

gdiCanvas::~gdiCanvas() {
  // Null means that no text switched the font, so there is nothing to put back.
  if (originalFont_ != nullptr) SelectObject(dc_, originalFont_);
}

void gdiCanvas::textAt(std::string_view text, const rect& area, std::uint32_t rgb, fontId font, unsigned flags) {
  // Text that wide() cannot convert is drawn as an empty string.
  const std::wstring w = wide(text).value_or(L"");
  RECT r = winRect(area);
  HFONT wanted = font == fontId::small ? fonts_.Small : fonts_.Normal;
  // Only the first successful switch records the DC's own font: after normal, small, normal,
  // originalFont_ still holds what was there before the first. A failed selection changes neither
  // field, so the next text tries again.
  if (wanted != nullptr && wanted != selectedFont_) {
    HGDIOBJ previous = SelectObject(dc_, wanted);
    if (previous != nullptr) {
      if (originalFont_ == nullptr) originalFont_ = previous;
      selectedFont_ = wanted;
    }
  }
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, colorRef(rgb));
  DrawTextW(dc_, w.c_str(), -1, &r, flags | DT_NOPREFIX);
}

void gdiCanvas::polyline(std::span<const point> points, std::uint32_t rgb, int penWidth) {
  // front() and subspan(1) need at least one point. With exactly one, the position moves and no
  // line is drawn.
  if (points.empty()) return;
  uniquePen pen(CreatePen(PS_SOLID, penWidth, colorRef(rgb)));
  selection usePen(dc_, pen.get());
  MoveToEx(dc_, points.front().X, points.front().Y, nullptr);
  for (const point& p : points.subspan(1)) LineTo(dc_, p.X, p.Y);
}

void gdiCanvas::stretchImage(int x, int y, int width, int height, std::span<const std::uint8_t> bits64) {
  // StretchDIBits gets no buffer length and would read 64 * 64 * 4 = 16384 bytes regardless, so
  // any other size, empty included, is dropped here.
  if (bits64.size() != static_cast<std::size_t>(kBitmapSide) * kBitmapSide * 4) return;
  const BITMAPINFO info = topDownHeader(kBitmapSide, kBitmapSide);
  halftone(dc_);
  StretchDIBits(dc_, x, y, width, height, 0, 0, kBitmapSide, kBitmapSide, bits64.data(), &info, DIB_RGB_COLORS,
                SRCCOPY);
}

void gdiCanvas::stretchBitmap(const rect& area, const bitmap32& bitmap) {
  // The sides are tested before the product: 0 x 0 with empty bits would otherwise match, and a
  // negative side would wrap when cast to size_t.
  if (bitmap.Width < 1 || bitmap.Height < 1 ||
      bitmap.Bits.size() != static_cast<std::size_t>(bitmap.Width) * bitmap.Height * 4) {
    return;
  }
  const BITMAPINFO info = topDownHeader(bitmap.Width, bitmap.Height);
  halftone(dc_);
  StretchDIBits(dc_, area.Left, area.Top, area.width(), area.height(), 0, 0, bitmap.Width, bitmap.Height,
                bitmap.Bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

void gdiCanvas::focusRect(const rect& area) {
  const RECT r = winRect(area);
  DrawFocusRect(dc_, &r);
}

}  // namespace qv
