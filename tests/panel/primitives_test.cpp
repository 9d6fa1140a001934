// The DPI rule, the primitives, the logo conversion and the pairing button,
// read back from the recording canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/button.h"
#include "panel/logo.h"
#include "panel/painter.h"
#include "panel/recording_canvas.h"
#include "panel/test_png.h"
#include "panel/theme.h"

namespace qv {
namespace {

using test::encodePng;
using test::rgba;

TEST(Dpi, FontHeightsAreNegativeAndTruncated) {
  struct fontCase {
    int units, dpi, height;
  };
  for (const fontCase c : {fontCase{13, 96, -13}, {13, 144, -19}, {11, 144, -16}, {13, 120, -16}, {11, 120, -13},
                           {13, 192, -26}}) {
    // Units scale by dpi / 96 and the fraction is dropped: 11 at 120 is 13.75 and gives -13, not
    // -14. The sign matters to Windows, which reads a negative font height as the height of the
    // characters, without the leading that a cell height includes.
    EXPECT_EQ(fontHeight(c.units, c.dpi), c.height) << c.units << " at " << c.dpi;
  }
  EXPECT_EQ(kFontNormal.Height, 13);
  EXPECT_EQ(kFontSmall.Height, 11);
  EXPECT_EQ(kFontNormal.Weight, 400);
}

TEST(Dpi, TextBoxesScaleTheirEdgesAndTheLogoItsSides) {
  recordingCanvas dc;
  painter p(dc, 144);
  // overlayTextAt() takes a width and a height, fill() on the next line a right and a bottom edge.
  // The text's far edges are 12 + 215 = 227, which gives 340, and 99 + 24 = 123, which gives 184.
  p.overlayTextAt("Codul", 12, 99, 215, 24, palette.Primary, fontId::normal, align::left);
  p.fill(12, 134, 308, 135, palette.Separator);
  // At 144 DPI, 7 + 15 scaled edge by edge is 33, but 7 and 15 scaled apart give 10 + 22 = 32.
  bitmap32 logo{2, 2, std::vector<std::uint8_t>(16, 0)};
  p.drawLogo(logo, 12, 7, 12, 15);
  p.drawLogo(bitmap32{}, 12, 7, 12, 15);  // no logo: nothing

  ASSERT_EQ(dc.ops().size(), 3u);
  EXPECT_EQ(dc.ops()[0].Area, (rect{18, 148, 340, 184}));
  EXPECT_EQ(dc.ops()[0].Flags, dtLeft | dtSingleLine | dtVCenter | dtEndEllipsis | dtNoPrefix);
  EXPECT_EQ(dc.ops()[1].Area, (rect{18, 201, 462, 202}));
  EXPECT_EQ(dc.ops()[2].Kind, drawOp::kind::bitmap);
  EXPECT_EQ(dc.ops()[2].Area, (rect{18, 10, 36, 32}));
}

TEST(Dpi, AlignmentsBecomeDrawTextFlags) {
  recordingCanvas dc;
  painter p(dc, 96);
  p.overlayTextAt("a", 0, 0, 10, 10, 0, fontId::small, align::left);
  p.overlayTextAt("b", 0, 0, 10, 10, 0, fontId::small, align::centre);
  p.overlayTextAt("c", 0, 0, 10, 10, 0, fontId::small, align::right);
  // textAt() takes edges, so 308 and 122 are recorded as a width of 296 and a height of 62.
  p.textAt("d", 12, 60, 308, 122, 0, fontId::small, dtWordBreak);
  EXPECT_EQ(dc.lines(), (std::vector<std::string>{
                            "text \"a\" (0, 0, 10, 10) left #000000 small",
                            "text \"b\" (0, 0, 10, 10) centre #000000 small",
                            "text \"c\" (0, 0, 10, 10) right #000000 small",
                            "text \"d\" (12, 60, 296, 62) left wrapped #000000 small",
                        }));
  // dtLeft is zero in Windows and cannot be tested by a mask; centre and right are bits, and
  // exactly one of them may be set.
  EXPECT_EQ(dc.ops()[1].Flags & (dtCenter | dtRight), dtCenter);
  EXPECT_EQ(dc.ops()[2].Flags & (dtCenter | dtRight), dtRight);
  EXPECT_EQ(dc.ops()[3].Flags, dtWordBreak | dtNoPrefix);
}

TEST(Dpi, ImagesWithoutACacheArePlaceholders) {
  recordingCanvas dc;
  painter p(dc, 120);
  // A side of 14 comes out as 17 by 18 because the edges are scaled: 36 and 50 give 45 and 62, 55
  // and 69 give 68 and 86.
  p.image(nullptr, "champion/Ahri", 36, 55, 14);
  EXPECT_EQ(dc.lines(), (std::vector<std::string>{"fill (45, 68, 17, 18) #242733"}));
}

// ---- logo ---------------------------------------------------------------------

TEST(Logo, PixelsArePremultipliedAndBlendedOverTheBackdrop) {
  struct pixelCase {
    rgba In;
    logoPixel Out;
  };
  // In runs red, green, blue, alpha, but Out runs blue, green, red. In the last case red 255 at
  // alpha 128 leaves 128, and the backdrop adds 17 * 127 / 255 = 8 to make 136; green and blue
  // have just the backdrop's share, 8 and 11.
  const std::vector<pixelCase> cases = {
      {{0, 0, 0, 0}, {24, 17, 17}},           // transparent: #111118
      {{255, 255, 255, 0}, {24, 17, 17}},     // a colour under zero alpha counts for nothing
      {{10, 20, 30, 1}, {24, 17, 17}},
      {{255, 255, 255, 255}, {255, 255, 255}},
      {{200, 100, 50, 255}, {50, 100, 200}},
      {{255, 0, 0, 128}, {11, 8, 136}},
  };
  std::vector<rgba> pixels;
  for (const auto& c : cases) {
    EXPECT_EQ(blendLogoPixel(c.In.R, c.In.G, c.In.B, c.In.A), c.Out) << int(c.In.R) << "," << int(c.In.A);
    pixels.push_back(c.In);
  }

  // The same through a PNG of those pixels in one row.
  const bitmap32 logo = loadLogo(encodePng(static_cast<int>(pixels.size()), 1, pixels));
  ASSERT_EQ(logo.Width, static_cast<int>(cases.size()));
  ASSERT_EQ(logo.Height, 1);
  ASSERT_EQ(logo.Bits.size(), cases.size() * 4);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::uint8_t* p = &logo.Bits[i * 4];
    EXPECT_EQ((logoPixel{p[0], p[1], p[2]}), cases[i].Out) << i;
    EXPECT_EQ(p[3], 0) << i;
  }
}

TEST(Logo, TheEmblemsSizeDecodesAndGarbageLeavesNoLogo) {
  const bitmap32 emblem = loadLogo(encodePng(516, 599, std::vector<rgba>(516 * 599, rgba{200, 100, 50, 255})));
  EXPECT_EQ(emblem.Width, 516);
  EXPECT_EQ(emblem.Height, 599);
  ASSERT_EQ(emblem.Bits.size(), 516u * 599 * 4);
  // Row 598, column 515, and red at offset 2 of the pixel's four bytes: reading it shows that the
  // buffer was filled to its end.
  EXPECT_EQ(emblem.Bits[(598 * 516 + 515) * 4 + 2], 200);  // last pixel's red

  EXPECT_TRUE(loadLogo("").empty());
  EXPECT_TRUE(loadLogo("not a png").empty());
  // A well-formed PNG, refused for its size: 516 wide is taken above, 641 is not.
  EXPECT_TRUE(loadLogo(encodePng(641, 1, std::vector<rgba>(641, rgba{0, 0, 0, 255}))).empty());
}

// ---- pairing button --------------------------------------------------------------

TEST(PairingButton, StatesDecideFaceTextAndFocus) {
  struct buttonCase {
    unsigned State;
    std::uint32_t Face, Text;
    bool Focus;
  };
  const rect item{18, 148, 127, 184};
  for (const buttonCase c : {buttonCase{0, 0x282D3B, 0xE6E8EF, false},
                             {odsSelected, 0x55412B, 0xE6E8EF, false},
                             {odsDisabled, 0x282D3B, 0x777080, false},
                             {odsFocus, 0x282D3B, 0xE6E8EF, true},
                             {odsSelected | odsFocus, 0x55412B, 0xE6E8EF, true}}) {
    recordingCanvas dc;
    drawButton(dc, item, c.State, "Leagă", 144);
    // The order matters: the square fill comes first so that the corners outside the rounded panel
    // have the backdrop colour, and the text goes on top of the face.
    std::vector<std::string> expected = {
        "fill (18, 148, 109, 36) #13151E",
        "panel (18, 148, 109, 36) " + rgbText(c.Face) + " border #282D3B corner 12",
        "text \"Leagă\" (18, 148, 109, 36) centre " + rgbText(c.Text) + " normal",
    };
    // The focus frame comes last, 4 pixels in on each side: 18 + 4 = 22 and 109 - 8 = 101.
    if (c.Focus) expected.push_back("focus (22, 152, 101, 28)");
    EXPECT_EQ(dc.lines(), expected) << "state " << c.State;
  }
}

}  // namespace
}  // namespace qv
