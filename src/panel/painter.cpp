/*
 * Translates drawing calls from 96-DPI layout units into device pixels and hands them to the
 * canvas. Calls given edges go through edges(), those given a position and size through box().
 * Item and champion pictures come from the asset cache, with a flat placeholder until one can be
 * drawn.
 */
#include "panel/painter.h"

#include "overlay/assets.h"
#include "overlay/png_image.h"

namespace qv {

// The image cache blends the images before the panel ever sees them, with
// its own copy of the colour.
static_assert(kImageBackground == palette.ImageBackdrop, "images blended onto another colour than the theme's");

void painter::fill(int left, int top, int right, int bottom, std::uint32_t rgb) {
  dc_.fill(edges(left, top, right, bottom), rgb);
}

void painter::panel(int x, int y, int w, int h, std::uint32_t fillRgb, std::uint32_t borderRgb, int radius) {
  dc_.panel(box(x, y, w, h), fillRgb, borderRgb, px(radius));
}

void painter::textAt(std::string_view text, int left, int top, int right, int bottom, std::uint32_t rgb,
                     fontId font, unsigned flags) {
  dc_.textAt(text, edges(left, top, right, bottom), rgb, font, flags);
}

void painter::overlayTextAt(std::string_view text, int x, int y, int w, int h, std::uint32_t rgb, fontId font,
                            align how) {
  dc_.textAt(text, box(x, y, w, h), rgb, font, lineFlags(how));
}

void painter::drawLogo(const bitmap32& logo, int x, int y, int w, int h) {
  // loadLogo gives an empty bitmap when the PNG does not decode; the panel then simply has no
  // logo.
  if (logo.empty()) return;
  const int left = px(x), top = px(y);
  dc_.stretchBitmap({left, top, left + px(w), top + px(h)}, logo);
}

void painter::image(overlayAssets* assets, std::string_view key, int x, int y, int size) {
  // Scenes without assets still show a square of the same size, so the layout keeps its shape.
  if (assets == nullptr) {
    fill(x, y, x + size, y + size, palette.ImagePlaceholder);
    return;
  }
  drawOverlayImage(dc_, *assets, key, x, y, size, uiScale_);
}

void drawOverlayImage(canvas& dc, overlayAssets& assets, std::string_view key, int x, int y, int size,
                      int uiScale) {
  const overlayImage image = assets.queueOverlayImage(key);
  // Only a buffer of exactly the expected size is stretched; an empty or odd-sized one gets the
  // placeholder for this paint.
  if (image.Bits.size() != kOverlayImageBytes) {
    dc.fill(rect{scaled(x, uiScale), scaled(y, uiScale), scaled(x + size, uiScale), scaled(y + size, uiScale)},
            palette.ImagePlaceholder);
    return;
  }
  dc.stretchImage(scaled(x, uiScale), scaled(y, uiScale), scaled(size, uiScale), scaled(size, uiScale), image.Bits);
}

}  // namespace qv
