// The GDI side of image drawing, on a real device context under Wine: a
// cached image lands pixel for pixel, a missing one as the placeholder.
#include "panel/canvas_gdi_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

#include "overlay/assets.h"
#include "overlay/png_image.h"

namespace qv {
namespace {

// An off-screen 32-bit top-down bitmap selected into a memory DC.
class offscreen {
 public:
  offscreen(int width, int height) : width_(width) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    std::memset(bits_, 0, static_cast<std::size_t>(width) * height * 4);
  }
  ~offscreen() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  offscreen(const offscreen&) = delete;
  offscreen& operator=(const offscreen&) = delete;

  HDC dc() const { return dc_; }
  // Blue, green, red of the pixel at (x, y).
  std::vector<int> at(int x, int y) const {
    GdiFlush();
    const auto* p = static_cast<const std::uint8_t*>(bits_) + (static_cast<std::size_t>(y) * width_ + x) * 4;
    return {p[0], p[1], p[2]};
  }

 private:
  int width_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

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

  offscreen surface(160, 80);
  ASSERT_NE(surface.dc(), nullptr);
  gdiCanvas dc(surface.dc());
  drawOverlayImage(dc, assets, "champion/Ahri", 8, 4, 64, 96);
  drawOverlayImage(dc, assets, "champion/Missing", 90, 4, 32, 96);

  for (auto [row, column] : {std::pair{0, 0}, {0, 63}, {63, 0}, {63, 63}, {17, 42}}) {
    const std::uint8_t* p = &bits[(row * 64 + column) * 4];
    EXPECT_EQ(surface.at(8 + column, 4 + row), (std::vector<int>{p[0], p[1], p[2]})) << row << "," << column;
  }
  EXPECT_EQ(surface.at(7, 4), (std::vector<int>{0, 0, 0}));  // nothing outside the square
  EXPECT_EQ(surface.at(90, 4), (std::vector<int>{0x33, 0x27, 0x24}));
  EXPECT_EQ(surface.at(121, 35), (std::vector<int>{0x33, 0x27, 0x24}));
  EXPECT_EQ(surface.at(122, 36), (std::vector<int>{0, 0, 0}));
}

}  // namespace
}  // namespace qv
