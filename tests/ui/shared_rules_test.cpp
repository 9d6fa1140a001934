// Rules the panel and the page both check, read from the one table both
// faces' tests share (tests/data/shared_rules.json): the pairing code's shape
// and the overlay opacity's range. The page's side of the same table is in
// tests/page/actions.test.cjs.
#include <gtest/gtest.h>

#include <string>

#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "support/sim_env.h"
#include "support/temp_folder.h"
#include "ui/appearance.h"
#include "ui/ui_actions.h"

namespace qv {
namespace {

jsonValue sharedRules() {
  const auto text = test::readWholeFile(test::hostPath(std::string(QV_SOURCE_DIR) + "/tests/data/shared_rules.json"));
  EXPECT_TRUE(text) << "tests/data/shared_rules.json unreadable";
  auto rules = parseJson(text.value_or(""));
  EXPECT_TRUE(rules) << "tests/data/shared_rules.json is not JSON";
  return rules.value_or(jsonValue::object());
}

TEST(SharedRules, PairingCodesAsTheFieldTakesThem) {
  const jsonValue cases = sharedRules()["pairingCodes"];
  ASSERT_TRUE(cases.is_array());
  ASSERT_GE(cases.size(), 10u);
  for (const auto& c : cases) {
    const std::string typed = c.at("code").get<std::string>();
    const bool valid = c.at("valid").get<bool>();
    const std::string why = c.value("why", typed);
    const pairingOutcome outcome = pairingFor(typed);
    EXPECT_EQ(isPairingCode(trimSpace(typed)), valid) << why;
    if (valid) {
      EXPECT_EQ(outcome.Command, "pair:" + c.at("sent").get<std::string>()) << why;
      EXPECT_EQ(outcome.Status, "") << why;
    } else {
      EXPECT_EQ(outcome.Command, "") << why;
      // A blank field asks for a code; anything else says what a code looks like.
      EXPECT_EQ(outcome.Status, trimSpace(typed).empty() ? kEnterCodeText : kPairingCodeHint) << why;
    }
  }
}

TEST(SharedRules, OpacityPercentsTheOverlayTakes) {
  const jsonValue cases = sharedRules()["opacity"];
  ASSERT_TRUE(cases.is_array());
  ASSERT_GE(cases.size(), 6u);
  test::tempFolder dir;
  const std::string path = dir.file("appearance.json");
  for (const auto& c : cases) {
    const int percent = c.at("percent").get<int>();
    const bool valid = c.at("valid").get<bool>();
    EXPECT_EQ(validOpacity(percent), valid) << percent;
    // What is taken is stored and read back; what is not is never written.
    EXPECT_EQ(saveAppearance(path, percent, true).has_value(), valid) << percent;
    if (valid) {
      EXPECT_EQ(loadAppearance(path).Opacity, percent) << percent;
    }
  }
}

}  // namespace
}  // namespace qv
