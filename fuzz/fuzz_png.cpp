// Any bytes as a downloaded icon: never a crash, never a huge allocation, and
// the answer is either nothing or a whole 64 x 64 bitmap with zero fourth
// bytes. A decoded image must also satisfy the header's limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "overlay/png_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto image = qv::decodePng(bytes);
  if (image) {
    if (image->Width < 1 || image->Width > qv::kMaxImageSide || image->Height < 1 ||
        image->Height > qv::kMaxImageSide ||
        image->Pixels.size() != static_cast<std::size_t>(image->Width) * image->Height * 4) {
      std::abort();
    }
  }
  const auto bits = qv::convertOverlayImage(bytes);
  if (bits.empty() == image.has_value()) std::abort();
  if (!bits.empty()) {
    if (bits.size() != qv::kOverlayImageBytes) std::abort();
    for (std::size_t i = 3; i < bits.size(); i += 4) {
      if (bits[i] != 0) std::abort();
    }
  }
  return 0;
}
