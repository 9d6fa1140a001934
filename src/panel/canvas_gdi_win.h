// The drawing seam on GDI, over a device context the caller owns (a paint
// DC, an off-screen bitmap's DC or an owner-drawn control's DC), and the
// scope that keeps an object selected into a DC.
#pragma once

#include <windows.h>

#include <utility>

#include "base/handle_win.h"
#include "panel/canvas.h"

namespace qv {

// Selects an object into a DC for one scope and selects the old one back.
class selection {
 public:
  selection(HDC dc, HGDIOBJ object) : dc_(dc), old_(object != nullptr ? SelectObject(dc, object) : nullptr) {}
  ~selection() {
    if (old_ != nullptr) SelectObject(dc_, old_);
  }
  selection(const selection&) = delete;
  selection& operator=(const selection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// A 32-bit top-down bitmap header (biSize 40, one plane, BI_RGB, the rest 0).
BITMAPINFO topDownHeader(int width, int height);

// The theme's fonts as the canvas uses them; either may be null (the DC's
// current font is used then).
struct gdiFonts {
  HFONT Normal = nullptr;
  HFONT Small = nullptr;
};

// Text selects its font and the DC gets its own font back; the canvas keeps
// a font selected from one text to the next and restores the DC's own when
// it ends, because selecting a font is the dearest step of a text (a whole
// panel draws some thirty of them).
class gdiCanvas final : public canvas {
 public:
  explicit gdiCanvas(HDC dc, gdiFonts fonts = {}) : dc_(dc), fonts_(fonts) {}
  ~gdiCanvas() override;
  gdiCanvas(const gdiCanvas&) = delete;
  gdiCanvas& operator=(const gdiCanvas&) = delete;

  void fill(const rect& area, std::uint32_t rgb) override;
  void panel(const rect& area, std::uint32_t fillRgb, std::uint32_t borderRgb, int corner) override;
  void textAt(std::string_view text, const rect& area, std::uint32_t rgb, fontId font, unsigned flags) override;
  void polyline(std::span<const point> points, std::uint32_t rgb, int penWidth) override;
  void stretchImage(int x, int y, int width, int height, std::span<const std::uint8_t> bits64) override;
  void stretchBitmap(const rect& area, const bitmap32& bitmap) override;
  void focusRect(const rect& area) override;

 private:
  HDC dc_;
  gdiFonts fonts_;
  HFONT selectedFont_ = nullptr;   // the font this canvas last selected
  HGDIOBJ originalFont_ = nullptr;  // the DC's own, selected back at the end
};

// 0xRRGGBB in the byte order GDI wants.
constexpr COLORREF colorRef(std::uint32_t rgb) {
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace qv
