// The GDI side of image drawing, on a real device context under Wine: a
// cached image lands pixel for pixel, a missing one as the placeholder.
#include "panel/canvas_gdi_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "overlay/assets.h"
#include "overlay/png_image.h"
#include "panel/painter.h"
#include "support/dib_surface_win.h"

namespace qv {
namespace {

TEST(GdiCanvas, ImageAtFullSizeAndPlaceholder) {
  ASSERT_EQ(sizeof(BITMAPINFOHEADER), 40u);
  std::vector<std::uint8_t> bits(kOverlayImageBytes);
  for (int i = 0; i < 64; ++i) {
    for (int j = 0; j < 64; ++j) {
      std::uint8_t* p = &bits[(i * 64 + j) * 4];
      p[0] = static_cast<std::uint8_t>(i * 4);
      p[1] = static_cast<std::uint8_t>(j * 4);
      p[2] = static_cast<std::uint8_t>(200 - i - j);
    }
  }
  overlayAssets assets;
  assets.storeImage("champion/Ahri", bits);

  test::dibSurface surface(160, 80);
  ASSERT_NE(surface.dc(), nullptr);
  gdiCanvas dc(surface.dc());
  drawOverlayImage(dc, assets, "champion/Ahri", 8, 4, 64, 96);
  drawOverlayImage(dc, assets, "champion/Missing", 90, 4, 32, 96);

  for (auto [row, column] : {std::pair{0, 0}, {0, 63}, {63, 0}, {63, 63}, {17, 42}}) {
    const std::uint8_t* p = &bits[(row * 64 + column) * 4];
    const std::uint32_t rgb = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    EXPECT_EQ(surface.at(8 + column, 4 + row), rgb) << row << "," << column;
  }
  EXPECT_EQ(surface.at(7, 4), 0x000000u);  // nothing outside the square
  EXPECT_EQ(surface.at(90, 4), 0x242733u);
  EXPECT_EQ(surface.at(121, 35), 0x242733u);
  EXPECT_EQ(surface.at(122, 36), 0x000000u);
}

}  // namespace
}  // namespace qv
