// What the site and the live game send, at its worst, drawn through the real
// views: counts at the ends of the 64-bit range, clocks no game reaches, and
// texts far longer than anyone's name. Under the sanitizers any overflow on
// the way ends the test.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include "panel/scene.h"
#include "panel/theme.h"

namespace qv {
namespace {

using testing::Contains;
using testing::Each;
using testing::SizeIs;

// Puts extreme numbers and very long texts into a scene, paints it on a recording canvas and
// compares the texts that were drawn. The number tests expect results held at the ends of the
// 64-bit range; the text tests expect names cut to 256 bytes and messages to 1024, without
// splitting a character. The table tests build a fresh scene for each case, so nothing carries
// over from one to the next. The last test checks that names are compared at full length although
// they are drawn cut.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// The rate column of the first row.
std::vector<std::string> rateColumn(const recordingCanvas& dc) {
  // Finds the rate by its exact position at 96 DPI. The test compares the whole vector, so a rate
  // that is missing or drawn twice fails as surely as a wrong one.
  std::vector<std::string> out;
  for (const drawOp& op : dc.all(drawOp::kind::text)) {
    if (op.Area.Left == 224 && op.Area.Top == 54) out.push_back(op.Text);
  }
  return out;
}

TEST(OutsideNumbers, WinRatesOfAnyRowAreWholePercentsWithoutOverflow) {
  struct rateCase {
    std::int64_t Wins, Games;
    std::string Text;
  };
  // Multiplying wins by 100 first would overflow here: 100'000'000'000'000'000 times 100 is 10^19,
  // above the largest 64-bit value of about 9.22 x 10^18, yet dividing that by 7 gives
  // 1428571428571428571, which fits. Zero or negative games give 0%, so nothing is divided by
  // them.
  const rateCase cases[] = {
      {7, 10, "70%"},
      {2, 3, "66%"},  // truncated, as always
      {-7, 10, "-70%"},
      {5, 0, "0%"},
      {5, -3, "0%"},
      {100'000'000'000'000'000, 100'000'000'000'000'000, "100%"},
      {100'000'000'000'000'000, 3, "3333333333333333333%"},
      {100'000'000'000'000'000, 7, "1428571428571428571%"},
      {kMax, kMax, "100%"},
      {kMax - 1, kMax, "99%"},
      {kMax, 1, "9223372036854775807%"},  // held at the end of the range
      {kMin, 1, "-9223372036854775808%"},
      {kMin, kMax, "-100%"},
      {kMax, kMin, "0%"},
      {1, kMax, "0%"},
  };
  for (const rateCase& c : cases) {
    for (overlayTab tab : {overlayTab::last10, overlayTab::overall}) {
      SCOPED_TRACE(std::to_string(c.Wins) + "/" + std::to_string(c.Games) + " on tab " +
                   std::to_string(tabNumber(tab)));
      uiState ui;
      ui.currentTab = tab;
      panelScene scene;
      scene.edit().Content = test::loaded();
      // The tab's own counts are the case's, the other tab's plain ones.
      // Overall lists only players with ten games or more.
      const bool overall = tab == overlayTab::overall;
      // Cases such as 2 of 3 or kMax of 1 are therefore checked on the last-10 tab alone; 7 of 10
      // is checked on both.
      if (overall && c.Games < 10) continue;
      // The helper takes games before wins, the reverse of the case's fields. The other tab's 5 of
      // 10 would draw 50%, which no case expects, so reading the wrong pair of counts shows up.
      scene.edit().Content.Players = {overall ? test::player("x", 5, 10, 5, 5, c.Games, c.Wins)
                                       : test::player("x", 5, c.Games, c.Wins, 5, 10, 5)};
      EXPECT_EQ(rateColumn(test::paint(ui, scene)), std::vector<std::string>{c.Text});
    }
  }
}

TEST(OutsideNumbers, TheGameClockIsHeldAtTheEndsOfTheRange) {
  struct clockCase {
    double Time;
    std::string Clock;  // minutes:seconds, as both lines draw it
  };
  // Seconds are truncated, so 59.99 stays 00:59. Large times are held at 9223372036854775807
  // seconds, which is 153722867280912930 minutes and 7 seconds; the negative end leaves a
  // remainder of -8. The literal 9223372036854775807.0 rounds up to 2^63 as a double, one more
  // than the integer type can hold, so it must be held too. NaN counts as 0.
  const clockCase cases[] = {
      {754.9, "12:34"},
      {59.99, "00:59"},
      {0, "00:00"},
      {1e300, "153722867280912930:07"},
      {std::numeric_limits<double>::infinity(), "153722867280912930:07"},
      {9223372036854775807.0, "153722867280912930:07"},
      {-1e300, "-153722867280912930:-8"},
      {-std::numeric_limits<double>::infinity(), "-153722867280912930:-8"},
      {std::nan(""), "00:00"},
  };
  for (const clockCase& c : cases) {
    SCOPED_TRACE(c.Time);
    uiState ui;
    panelScene scene;
    scene.edit().Content = test::game();
    scene.edit().Content.Game->Data.Time = c.Time;
    // The same scene is painted open and then collapsed, because the two lines put different
    // separators and dashes round the same clock and score.
    EXPECT_THAT(test::paint(ui, scene).texts(), Contains(c.Clock + " · 12–9"));
    ui.collapsed = true;
    EXPECT_THAT(test::paint(ui, scene).texts(), Contains(c.Clock + "   ·   12 — 9"));
  }
}

// ---- texts --------------------------------------------------------------------

// 1 + 600 x 2 bytes: a cut at an even length falls inside a character.
std::string accented(std::size_t characters) {
  std::string text = "x";
  for (std::size_t i = 0; i < characters; ++i) text += "\u0219";
  return text;
}

TEST(OutsideTexts, TheRandomTextAndTheNamesAreCutAsThePageIsGiven) {
  const std::string longName(100'000, 'W');
  const std::string cutName(256, 'W');

  struct textCase {
    const char* Name;
    overlayTab Tab;
    bool Collapsed;
    std::function<void(panelScene&, uiState&)> Set;
    std::vector<std::string> Drawn;  // each drawn exactly so
  };
  // The accented cases check the cut at a character boundary. At 1024 bytes, 1 + 511 x 2 = 1023 is
  // the last whole character's end, so 511 accented characters remain; at 256 bytes, 1 + 127 x 2 =
  // 255 leaves 127.
  const textCase cases[] = {
      {"random text", overlayTab::championship, false,
       [&](panelScene& s, uiState&) { s.edit().RandomMessage = std::string(5000, 'r'); }, {std::string(1024, 'r')}},
      {"random text on a character boundary", overlayTab::championship, false,
       [&](panelScene& s, uiState&) { s.edit().RandomMessage = accented(600); }, {accented(511)}},
      {"championship names and id", overlayTab::championship, false,
       [&](panelScene& s, uiState&) {
         s.edit().Content.Series = test::series(longName, 1, 0, {longName, "Ana"}, {accented(300)});
       },
       {"BO3 #" + cutName, cutName, "Ana", accented(127)}},
      {"board names", overlayTab::last10, false,
       [&](panelScene& s, uiState&) {
         s.edit().Content.Players = {test::player(longName, 9, 10, 5), test::player(accented(300), 8, 10, 5)};
       },
       {cutName, accented(127)}},
      {"board leader on the collapsed strip", overlayTab::last10, true,
       [&](panelScene& s, uiState&) { s.edit().Content.Players = {test::player(longName, 9, 10, 5)}; },
       {"#1 " + cutName + "   ·   9.00"}},
      {"live names in the score list", overlayTab::live, false,
       [&](panelScene& s, uiState&) {
         s.edit().Content = test::game();
         s.edit().Content.Game->Players[1].RiotName = longName;
         s.edit().Content.Game->Players[2].Champion = longName;
         s.View.GameView = 1;
       },
       {cutName, "Ana"}},
      {"a focused live player", overlayTab::live, false,
       [&](panelScene& s, uiState&) {
         s.edit().Content = test::game();
         s.edit().Content.Game->Players[1].RiotName = longName;
         s.edit().Content.Game->Players[1].Champion = accented(300);
         // The focus holds the full name, equal to the player's own, while the expected heading
         // has the cut one.
         s.View.FocusedPlayer = longName;
       },
       {accented(127) + " · " + cutName}},
      {"the user's champion over the build", overlayTab::live, false,
       [&](panelScene& s, uiState&) {
         s.edit().Content = test::game();
         s.edit().Content.Game->Players[0].Champion = longName;
         s.edit().Content.Recommendations = test::recommendations({test::build({3020}, 3, 2)});
       },
       {cutName + " · 2W/3"}},
      {"a hovered item's name", overlayTab::last10, false,
       [&](panelScene& s, uiState&) {
         s.edit().Content.Players = {test::player("Ana", 9, 10, 5)};
         s.View.HoveredItem = longName;
       },
       {cutName}},
      {"a player's matches", overlayTab::player, false,
       [&](panelScene& s, uiState& ui) {
         historyBuild m;
         m.Champion = longName;
         s.edit().Content.Builds = {m};
         ui.buildPlayer = accented(300);
       },
       {cutName + " · " + accented(127)}},
      {"the profile", overlayTab::profile, false,
       [&](panelScene& s, uiState&) {
         s.edit().Sync.Dashboard.Owner = longName;
         s.edit().Sync.StatusText = std::string(5000, 'z');
       },
       {cutName, std::string(1024, 'z')}},
  };
  for (const textCase& c : cases) {
    SCOPED_TRACE(c.Name);
    uiState ui;
    ui.currentTab = c.Tab;
    ui.collapsed = c.Collapsed;
    panelScene scene;
    scene.edit().Content = test::loaded();
    // Runs after the default content and the tab are in place, so a case can replace all of the
    // content or change one field.
    c.Set(scene, ui);
    const auto texts = test::paint(ui, scene).texts();
    for (const std::string& drawn : c.Drawn) EXPECT_THAT(texts, Contains(drawn));
    // Prefixes and separators are added outside the cut, as in "BO3 #" before a 256-byte id, so
    // the bound leaves 32 bytes above the longest message.
    for (const std::string& text : texts) EXPECT_LE(text.size(), 1024u + 32) << text.substr(0, 40);
  }
}

TEST(OutsideTexts, TheUsersNameIsMatchedWholeAndDrawnCut) {
  const std::string longName(100'000, 'W');
  uiState ui;
  ui.currentTab = overlayTab::championship;
  panelScene scene;
  scene.edit().Content = test::loaded("championship");
  // The same first 256 bytes, another name: not the user's.
  scene.edit().Content.Series = test::series("42", 1, 0, {longName}, {longName + "x"});
  scene.edit().Sync.Dashboard.PlayerKey = longName;
  const auto dc = test::paint(ui, scene);
  std::vector<std::uint32_t> colours;
  for (const drawOp& op : dc.all(drawOp::kind::text)) {
    if (op.Text == std::string(256, 'W')) colours.push_back(op.Colour);
  }
  // Both names look the same once cut, so only the colours tell them apart. Comparing cut names
  // would give the accent colour twice.
  EXPECT_EQ(colours, (std::vector<std::uint32_t>{palette.Accent, palette.Primary}));

  ui.currentTab = overlayTab::last10;
  scene.edit().Content.Players = {test::player(longName, 9, 10, 5)};
  const auto board = test::paint(ui, scene);
  const drawOp* name = board.findText(std::string(256, 'W'));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->Colour, palette.Accent);
}

}  // namespace
}  // namespace qv
