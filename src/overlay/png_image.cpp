#include "overlay/png_image.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The largest buffer a legitimate icon needs is about 2 MiB (512 x 512, four
// 16-bit channels); a few doublings above that is still fine. Anything larger
// is a file whose compressed data inflates far beyond its stated size.
constexpr std::size_t kDecoderAllocationCap = 8u << 20;

void* decoderMalloc(std::size_t size) { return size > kDecoderAllocationCap ? nullptr : std::malloc(size); }
void* decoderRealloc(void* p, std::size_t size) {
  return size > kDecoderAllocationCap ? nullptr : std::realloc(p, size);
}

}  // namespace

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#define STBI_MALLOC(size) decoderMalloc(size)
#define STBI_REALLOC(p, size) decoderRealloc(p, size)
#define STBI_FREE(p) std::free(p)
#include <stb/stb_image.h>

namespace qv {

namespace {

struct stbFree {
  void operator()(void* p) const noexcept { stbi_image_free(p); }
};

std::uint32_t bigEndian32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// An empty image-data chunk means nothing, but the decoder copies it into a
// buffer it has not allocated yet (a null pointer). Such chunks are dropped
// before decoding; everything else reaches the decoder untouched. The walk
// frames chunks as the decoder does: it needs a chunk's length and type only,
// and reads a missing CRC as zeros.
std::string_view withoutEmptyImageData(std::string_view png, std::string& copy) {
  constexpr std::size_t kSignature = 8, kHeader = 8, kCrc = 4;
  const auto* bytes = reinterpret_cast<const unsigned char*>(png.data());
  std::vector<std::size_t> empty;  // offsets of empty IDAT chunks
  std::size_t at = kSignature;
  while (png.size() >= kHeader && at <= png.size() - kHeader) {
    const std::uint32_t length = bigEndian32(bytes + at);
    if (length == 0 && png.compare(at + 4, 4, "IDAT") == 0) empty.push_back(at);
    if (length > png.size() - kHeader - at) break;  // past the end the decoder reads only zeros
    at += kHeader + length + kCrc;
  }
  if (empty.empty()) return png;

  copy.clear();
  std::size_t from = 0;
  for (std::size_t chunk : empty) {
    copy.append(png.substr(from, chunk - from));
    from = std::min(png.size(), chunk + kHeader + kCrc);
  }
  copy.append(png.substr(from));
  return copy;
}

}  // namespace

result<decodedImage> decodePng(std::string_view bytes, int maxSide) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return fail(errImageNotPng);
  std::string cleaned;
  bytes = withoutEmptyImageData(bytes, cleaned);
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());

  int width = 0, height = 0, channels = 0;
  if (stbi_info_from_memory(data, length, &width, &height, &channels) != 1) return fail(errImageNotPng);
  if (width < 1 || width > maxSide || height < 1 || height > maxSide) return fail(errImageDimensions);

  int w = 0, h = 0;
  std::unique_ptr<stbi_us, stbFree> pixels(stbi_load_16_from_memory(data, length, &w, &h, &channels, 4));
  if (!pixels) return fail(errImageCorrupt);
  // One header per file, so these agree; a disagreement means a decoder fault.
  if (w != width || h != height) return fail(errImageCorrupt);

  decodedImage image;
  image.Width = w;
  image.Height = h;
  image.Pixels.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(w) * h * 4);
  return image;
}

std::vector<std::uint8_t> overlayBitmap(const decodedImage& image) {
  if (image.Width < 1 || image.Height < 1 ||
      image.Pixels.size() != static_cast<std::size_t>(image.Width) * image.Height * 4) {
    return {};
  }
  const std::uint32_t background[3] = {kImageBackground & 0xFF, (kImageBackground >> 8) & 0xFF,
                                       (kImageBackground >> 16) & 0xFF};  // blue, green, red
  std::vector<std::uint8_t> out(kOverlayImageBytes);
  std::uint8_t* o = out.data();
  for (int i = 0; i < kOverlayImageSide; ++i) {
    const std::size_t sy = static_cast<std::size_t>(image.Height) * i / kOverlayImageSide;
    for (int j = 0; j < kOverlayImageSide; ++j) {
      const std::size_t sx = static_cast<std::size_t>(image.Width) * j / kOverlayImageSide;
      const std::uint16_t* p = &image.Pixels[(sy * image.Width + sx) * 4];
      // Premultiplied 16-bit colour; the products stay below 2^32.
      const std::uint32_t a = p[3];
      const std::uint32_t straight[3] = {p[2], p[1], p[0]};  // blue, green, red
      for (int c = 0; c < 3; ++c) {
        const std::uint32_t premultiplied = straight[c] * a / 65535;
        *o++ = static_cast<std::uint8_t>((premultiplied + (65535 - a) * background[c] / 255) >> 8);
      }
      *o++ = 0;
    }
  }
  return out;
}

std::vector<std::uint8_t> convertOverlayImage(std::string_view png) {
  auto image = decodePng(png);
  if (!image) return {};
  return overlayBitmap(*image);
}

}  // namespace qv
