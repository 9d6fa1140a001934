// Turning downloaded icons into the small bitmaps the panel paints.
//
// Icons come straight off the network, so this is the program's most exposed
// parser: the header is checked (a PNG, 1 to 512 pixels a side) before any
// pixel is decoded, and the decoder may not allocate more than a few MiB, so a
// small file cannot inflate into a huge one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace qv {

QV_FIXED_ERROR(errImageNotPng, "image: not a decodable PNG");
QV_FIXED_ERROR(errImageDimensions, "image: a side is outside 1 to 512 pixels");
QV_FIXED_ERROR(errImageCorrupt, "image: decoding failed");

inline constexpr int kMaxImageSide = 512;
inline constexpr int kOverlayImageSide = 64;
inline constexpr std::size_t kOverlayImageBytes = kOverlayImageSide * kOverlayImageSide * 4;

// The panel's background the icons are composited onto (#13151E).
inline constexpr std::uint32_t kImageBackground = 0x13151E;

// A decoded image: straight (not premultiplied) red, green, blue, alpha with
// 16 bits per channel, rows top first. 8-bit sources are widened (v * 257).
struct decodedImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint16_t> Pixels;  // Width * Height * 4
};

// Decodes PNG bytes after checking the header (each side 1 to maxSide).
[[nodiscard]] result<decodedImage> decodePng(std::string_view bytes, int maxSide = kMaxImageSide);

// Nearest-neighbour 64 x 64 and composited onto the background: 16384 bytes,
// top row first, blue, green, red and a zero byte per pixel (what a 32-bit
// top-down DIB wants). The image must hold Width * Height * 4 samples.
std::vector<std::uint8_t> overlayBitmap(const decodedImage& image);

// Both steps; empty bytes for anything that is not a usable PNG.
std::vector<std::uint8_t> convertOverlayImage(std::string_view png);

}  // namespace qv
