// The drawing primitives in 96-DPI units: each scales its numbers for this
// screen and hands the canvas device pixels. Two scaling rules exist and
// both are kept here: boxes of text and filled rectangles scale their edges
// (x, y, x + w, y + h each by itself), while the logo and images scale x, y,
// w and h each by itself, as do the pairing controls.
#pragma once

#include <cstdint>
#include <string_view>

#include "panel/canvas.h"
#include "panel/theme.h"

namespace qv {

class overlayAssets;

// overlayTextAt's alignments.
enum class align { left = 0, centre = 1, right = 2 };

class painter {
 public:
  painter(canvas& dc, int uiScale) : dc_(dc), uiScale_(uiScale) {}

  canvas& dc() { return dc_; }
  int uiScale() const { return uiScale_; }

  // A length on this screen.
  int px(int units) const { return scaled(units, uiScale_); }
  // A box (x, y, w, h) by its edges: (x, y) to (x + w, y + h), each scaled.
  rect box(int x, int y, int w, int h) const { return edges(x, y, x + w, y + h); }
  // The rectangle (left, top) to (right, bottom), each edge scaled.
  rect edges(int left, int top, int right, int bottom) const {
    return {px(left), px(top), px(right), px(bottom)};
  }

  // fill of the rectangle (left, top)-(right, bottom).
  void fill(int left, int top, int right, int bottom, std::uint32_t rgb);
  void fill(const rect& r, std::uint32_t rgb) { fill(r.Left, r.Top, r.Right, r.Bottom, rgb); }
  // A rounded panel on the box (x, y, w, h), corners of radius units.
  void panel(int x, int y, int w, int h, std::uint32_t fillRgb, std::uint32_t borderRgb, int radius);
  // textAt in the rectangle (left, top)-(right, bottom) with these flags.
  void textAt(std::string_view text, int left, int top, int right, int bottom, std::uint32_t rgb, fontId font,
              unsigned flags);
  void textAt(std::string_view text, const rect& r, std::uint32_t rgb, fontId font, unsigned flags) {
    textAt(text, r.Left, r.Top, r.Right, r.Bottom, rgb, font, flags);
  }
  // One line in the box, cut with an ellipsis, vertically centred.
  void overlayTextAt(std::string_view text, int x, int y, int w, int h, std::uint32_t rgb, fontId font,
                     align how);
  void overlayTextAt(std::string_view text, const rect& r, std::uint32_t rgb, fontId font, align how) {
    overlayTextAt(text, r.Left, r.Top, r.width(), r.height(), rgb, font, how);
  }
  // The logo stretched into (x, y, w, h); nothing without a logo.
  void drawLogo(const bitmap32& logo, int x, int y, int w, int h);
  // An image of the cache as a size x size square at (x, y), or its
  // placeholder (queueing the download). Without a cache, the placeholder.
  void image(overlayAssets* assets, std::string_view key, int x, int y, int size);

 private:
  canvas& dc_;
  int uiScale_;
};

// UI thread: draws the image for key as a square of side size at (x, y), all
// at 96 DPI and scaled by uiScale / 96, or the placeholder while the image
// is missing (queueing it for download).
void drawOverlayImage(canvas& dc, overlayAssets& assets, std::string_view key, int x, int y, int size,
                      int uiScale);

// The flags overlayTextAt gives DrawTextW for an alignment.
constexpr unsigned lineFlags(align how) {
  return static_cast<unsigned>(how) | dtSingleLine | dtVCenter | dtEndEllipsis;
}

}  // namespace qv
