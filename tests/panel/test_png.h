// PNGs made in the tests (stb_image_write): RGBA pixels, rows top first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv::test {

struct rgba {
  std::uint8_t R, G, B, A;
};

std::string encodePng(int width, int height, const std::vector<rgba>& pixels);

}  // namespace qv::test
