// The icon path: decoding and converting one 120 x 120 champion portrait (the
// size Data Dragon serves), and the heap the image cache holds when full.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "overlay/assets.h"
#include "overlay/png_image.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace {

// A portrait-like 120 x 120 RGBA PNG: gradients with noise (so it compresses
// like a picture, not like a flat colour) and transparent corners.
std::string portrait() {
  constexpr int side = 120;
  std::vector<std::uint8_t> pixels(side * side * 4);
  std::uint32_t seed = 12345;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      seed = seed * 1664525u + 1013904223u;
      std::uint8_t* p = &pixels[(y * side + x) * 4];
      const int noise = static_cast<int>(seed >> 28);
      p[0] = static_cast<std::uint8_t>(x * 2 + noise);
      p[1] = static_cast<std::uint8_t>(y * 2 + noise);
      p[2] = static_cast<std::uint8_t>((x + y) + noise);
      const int dx = 2 * x - side + 1, dy = 2 * y - side + 1;
      p[3] = dx * dx + dy * dy > side * side ? 0 : 255;
    }
  }
  int length = 0;
  unsigned char* png = stbi_write_png_to_mem(pixels.data(), side * 4, side, side, 4, &length);
  std::string out(reinterpret_cast<const char*>(png), static_cast<std::size_t>(length));
  STBIW_FREE(png);
  return out;
}

void BM_ConvertIcon120(benchmark::State& state) {
  const std::string png = portrait();
  for (auto _ : state) {
    auto bits = qv::convertOverlayImage(png);
    if (bits.size() != qv::kOverlayImageBytes) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(bits.data());
  }
  state.counters["png_bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_ConvertIcon120)->Unit(benchmark::kMicrosecond);

void BM_ResampleCompositeOnly(benchmark::State& state) {
  auto image = qv::decodePng(portrait());
  if (!image) {
    state.SkipWithError("decode failed");
    return;
  }
  for (auto _ : state) {
    auto bits = qv::overlayBitmap(*image);
    benchmark::DoNotOptimize(bits.data());
  }
}
BENCHMARK(BM_ResampleCompositeOnly)->Unit(benchmark::kMicrosecond);

// Heap in use (glibc's count of allocated bytes) before and after filling the
// cache with 96 converted images.
void BM_CacheMemoryAt96(benchmark::State& state) {
  const auto bits = qv::convertOverlayImage(portrait());
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    auto assets = std::make_unique<qv::overlayAssets>();
    for (int i = 0; i < 96; ++i) assets->storeImage("champion/Portrait" + std::to_string(i), bits);
    const std::size_t after = mallinfo2().uordblks;
    if (assets->cachedCount() != 96) state.SkipWithError("cache not full");
    state.counters["cache_bytes"] = static_cast<double>(after - before);
    state.counters["per_image"] = static_cast<double>(after - before) / 96;
  }
}
BENCHMARK(BM_CacheMemoryAt96)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
