// An off-screen 32-bit top-down DIB section selected into a memory DC, for
// drawing through GDI and reading the pixels back.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "base/handle_win.h"
#include "panel/canvas_gdi_win.h"

namespace qv::test {

class dibSurface {
 public:
  dibSurface(int width, int height) : width_(width), height_(height), dc_(CreateCompatibleDC(nullptr)) {
    const BITMAPINFO info = topDownHeader(width, height);
    bitmap_.reset(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
    if (bits_ != nullptr) std::memset(bits_, 0, static_cast<std::size_t>(width) * height * 4);
    selected_.emplace(dc_.get(), bitmap_.get());
  }

  // Null when the bitmap could not be made.
  HDC dc() const { return bits_ != nullptr ? dc_.get() : nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }

  // 0xRRGGBB of the pixel at (x, y).
  std::uint32_t at(int x, int y) const {
    GdiFlush();
    const auto* p = static_cast<const std::uint8_t*>(bits_) + (static_cast<std::size_t>(y) * width_ + x) * 4;
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
  }

 private:
  int width_, height_;
  void* bits_ = nullptr;
  uniqueMemoryDc dc_;
  uniqueBitmap bitmap_;
  std::optional<selection> selected_;  // first to go: the bitmap leaves the DC before either is deleted
};

}  // namespace qv::test
