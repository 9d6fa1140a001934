#include "panel/logo.h"

#include <cstdint>

#include "overlay/png_image.h"
#include "panel/theme.h"

namespace qv {

logoPixel blendLogoPixel(int red, int green, int blue, int alpha) {
  // 16-bit channels premultiplied by alpha, then the backdrop's share added
  // in and narrowed back to 8 bits; all in unsigned 32-bit integers.
  const std::uint32_t a = static_cast<std::uint32_t>(alpha) * 257;
  const auto premultiplied = [&](int channel) {
    return static_cast<std::uint32_t>(channel) * 257 * static_cast<std::uint32_t>(alpha) / 255;
  };
  const auto over = [&](std::uint32_t channel16, std::uint32_t backdrop8) {
    return static_cast<int>((channel16 + (65535 - a) * backdrop8 / 255) >> 8);
  };
  constexpr std::uint32_t backdrop = palette.LogoBackdrop;
  return {over(premultiplied(blue), backdrop & 0xFF), over(premultiplied(green), (backdrop >> 8) & 0xFF),
          over(premultiplied(red), (backdrop >> 16) & 0xFF)};
}

bitmap32 loadLogo(std::string_view png) {
  auto image = decodePng(png, kMaxLogoSide);
  if (!image) return {};
  bitmap32 out;
  out.Width = image->Width;
  out.Height = image->Height;
  out.Bits.resize(static_cast<std::size_t>(out.Width) * out.Height * 4);
  std::uint8_t* o = out.Bits.data();
  const std::uint16_t* p = image->Pixels.data();
  for (std::size_t i = 0, n = static_cast<std::size_t>(out.Width) * out.Height; i < n; ++i, p += 4) {
    // The decoder widens 8-bit samples as v * 257; the emblem is an 8-bit PNG.
    const logoPixel px = blendLogoPixel(p[0] / 257, p[1] / 257, p[2] / 257, p[3] / 257);
    *o++ = static_cast<std::uint8_t>(px.Blue);
    *o++ = static_cast<std::uint8_t>(px.Green);
    *o++ = static_cast<std::uint8_t>(px.Red);
    *o++ = 0;
  }
  return out;
}

}  // namespace qv
