/*
 * Encodes RGBA pixels as a PNG held in memory, with no file written; the encoder's buffer is
 * copied into a string before it is freed.
 */
#include "panel/test_png.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace qv::test {

std::string encodePng(int width, int height, const std::vector<rgba>& pixels) {
  int length = 0;
  unsigned char* png = stbi_write_png_to_mem(reinterpret_cast<const unsigned char*>(pixels.data()), width * 4,
                                             width, height, 4, &length);
  std::string out(reinterpret_cast<const char*>(png), static_cast<std::size_t>(length));
  STBIW_FREE(png);
  return out;
}

}  // namespace qv::test
