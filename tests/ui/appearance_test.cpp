// appearance.json: reading with every fallback, writing whole, and the
// percentage / alpha conversion.
#include <gtest/gtest.h>

#include "base/files.h"
#include "support/temp_folder.h"
#include "ui/appearance.h"

namespace qv {
namespace {

// Runs the appearance loader and saver against files in scratch folders. A table of file contents
// feeds one parameterised test, which writes each text to disk and compares what the loader
// returns. The plain tests then cover a missing file, a save read back, refused values and a
// failing folder. The last test needs no file and checks the conversion between percent and alpha.
struct loadCase {
  const char* name;
  const char* content;
  appearance expected;
};

class LoadAppearance : public testing::TestWithParam<loadCase> {};

TEST_P(LoadAppearance, ReadsOrFallsBackToTheDefaults) {
  test::tempFolder dir;
  const std::string path = dir.file("appearance.json");
  ASSERT_TRUE(writeFileAtomic(path, GetParam().content));
  EXPECT_EQ(loadAppearance(path), GetParam().expected);
}

const appearance kDefaults{90, false};

// The file is accepted or dropped as a whole: a bad opacity also loses a valid overlay, and an
// overlay of the wrong type loses a valid 75. A missing overlay only reads as false, while a
// missing opacity gives the defaults. The lambda turns each name into part of the test's name, so
// names must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadAppearance,
    testing::Values(loadCase{"Saved", R"({"opacity":75,"overlay":true})", {75, true}},
                    loadCase{"OpacityTooLowDropsTheModeToo", R"({"opacity":40,"overlay":true})", kDefaults},
                    loadCase{"OpacityTooHigh", R"({"opacity":101,"overlay":true})", kDefaults},
                    loadCase{"NoOverlayKey", R"({"opacity":100})", {100, false}},
                    loadCase{"LowestStep", R"({"opacity":50,"overlay":true})", {50, true}},
                    loadCase{"NoOpacityKey", R"({"overlay":true})", kDefaults},
                    loadCase{"KeysWithoutRegardToCase", R"({"OPACITY":60,"Overlay":true})", {60, true}},
                    loadCase{"UnknownKeysIgnored", R"({"opacity":80,"theme":"dark","overlay":true})", {80, true}},
                    loadCase{"FractionalOpacity", R"({"opacity":75.5,"overlay":true})", kDefaults},
                    loadCase{"OpacityAsText", R"({"opacity":"75","overlay":true})", kDefaults},
                    loadCase{"OverlayAsNumber", R"({"opacity":75,"overlay":1})", kDefaults},
                    loadCase{"Null", "null", kDefaults},
                    loadCase{"Empty", "", kDefaults},
                    loadCase{"NotAnObject", "[75,true]", kDefaults},
                    loadCase{"Truncated", R"({"opacity":75,"over)", kDefaults}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Appearance, MissingFileGivesTheDefaults) {
  test::tempFolder dir;
  EXPECT_EQ(loadAppearance(dir.file("appearance.json")), kDefaults);
}

TEST(Appearance, SavesCompactJsonAndCreatesTheFolder) {
  test::tempFolder dir;
  const std::string path = dir.file("a/b/appearance.json");
  ASSERT_TRUE(saveAppearance(path, 75, true));
  EXPECT_EQ(readFile(path).value(), R"({"opacity":75,"overlay":true})");
  // The temporary file must be gone once the save has succeeded.
  EXPECT_FALSE(readFile(path + ".tmp").has_value());
  EXPECT_EQ(loadAppearance(path), (appearance{75, true}));

  // Replaced whole on the next save.
  ASSERT_TRUE(saveAppearance(path, 100, false));
  EXPECT_EQ(readFile(path).value(), R"({"opacity":100,"overlay":false})");
}

TEST(Appearance, RefusesOpacityOutsideTheRangeAndWritesNothing) {
  test::tempFolder dir;
  const std::string path = dir.file("appearance.json");
  // 49 and 101 sit just outside the accepted 50 to 100.
  for (int bad : {49, 101, 0, -5}) {
    auto saved = saveAppearance(path, bad, true);
    ASSERT_FALSE(saved) << bad;
    EXPECT_TRUE(saved.error().is(errOpacityRange));
  }
  EXPECT_FALSE(fileSize(path).has_value());
  EXPECT_FALSE(fileSize(path + ".tmp").has_value());
}

TEST(Appearance, SaveFailureIsReturned) {
  test::tempFolder dir;
  // Opacity 90 is valid, so the save can fail only because of the folder.
  ASSERT_TRUE(writeFileAtomic(dir.file("blocker"), "x"));
  // The folder cannot be made where a file stands.
  EXPECT_FALSE(saveAppearance(dir.file("blocker/appearance.json"), 90, false));
}

TEST(Appearance, PercentAndAlpha) {
  // 90 percent of 255 is 229.5 and gives 230, while 75 percent is 191.25 and gives 191: the
  // nearest whole number, halves upwards.
  EXPECT_EQ(alphaFromPercent(90), 230);
  EXPECT_EQ(alphaFromPercent(75), 191);
  EXPECT_EQ(alphaFromPercent(60), 153);
  EXPECT_EQ(alphaFromPercent(50), 128);
  EXPECT_EQ(alphaFromPercent(100), 255);
  // One percent is 2.55 alpha steps, so no two percentages share an alpha and each can be
  // recovered exactly.
  for (int p = kMinOpacity; p <= kMaxOpacity; ++p) EXPECT_EQ(percentFromAlpha(alphaFromPercent(p)), p) << p;
}

}  // namespace
}  // namespace qv
