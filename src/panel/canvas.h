// The drawing seam: what the panel asks of a device context, one method per
// GDI call (or short fixed sequence of calls) it makes, so layout code never
// names an HDC and tests can read what was drawn. Every position here is in
// device pixels; scaling from 96-DPI units happens before (painter.h).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ui/geometry.h"

namespace qv {

// DrawTextW's flags, with Windows' own values.
inline constexpr unsigned dtLeft = 0x0000;
inline constexpr unsigned dtCenter = 0x0001;
inline constexpr unsigned dtRight = 0x0002;
inline constexpr unsigned dtVCenter = 0x0004;
inline constexpr unsigned dtWordBreak = 0x0010;
inline constexpr unsigned dtSingleLine = 0x0020;
inline constexpr unsigned dtNoPrefix = 0x0800;
inline constexpr unsigned dtEndEllipsis = 0x8000;

// The theme's two fonts; the GDI canvas holds their handles.
enum class fontId { normal, small };

// A 32-bit top-down bitmap: Width * Height pixels of blue, green, red and a
// zero byte. Empty bits mean there is nothing to draw.
struct bitmap32 {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Bits;
  bool empty() const { return Bits.empty(); }
};

class canvas {
 public:
  virtual ~canvas() = default;

  // CreateSolidBrush, FillRect, DeleteObject. Colours are 0xRRGGBB.
  virtual void fill(const rect& area, std::uint32_t rgb) = 0;

  // A solid brush of the fill colour and a one-pixel pen of the border
  // colour, RoundRect with corner ellipses of corner x corner pixels, both
  // objects selected back and deleted.
  virtual void panel(const rect& area, std::uint32_t fillRgb, std::uint32_t borderRgb, int corner) = 0;

  // The font selected, a transparent background, the text colour, DrawTextW
  // of the whole text in the rectangle with flags | DT_NOPREFIX, the old
  // font selected back.
  virtual void textAt(std::string_view text, const rect& area, std::uint32_t rgb, fontId font, unsigned flags) = 0;

  // A solid pen of the colour and width, MoveToEx to the first point and
  // LineTo each next one, the pen selected back and deleted.
  virtual void polyline(std::span<const point> points, std::uint32_t rgb, int penWidth) = 0;

  // Stretches a 64 x 64 bitmap (top row first, blue, green, red, zero per
  // pixel: 16384 bytes) onto the device rectangle with halftone scaling.
  virtual void stretchImage(int x, int y, int width, int height, std::span<const std::uint8_t> bits64) = 0;

  // Stretches a whole bitmap of any size onto the rectangle with halftone
  // scaling (the logo).
  virtual void stretchBitmap(const rect& area, const bitmap32& bitmap) = 0;

  // DrawFocusRect.
  virtual void focusRect(const rect& area) = 0;
};

}  // namespace qv
