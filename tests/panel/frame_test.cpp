// The frame: the three pictures, the collapsed strip's status line, the tab
// strip and the footer, on the recording canvas.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "panel/scene.h"
#include "panel/theme.h"

namespace qv {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Not;

// With webActive set, the browser page covers the panel, so painting comes down to one background
// fill. Any further line in the recording would be something drawn beneath or over the live page.
TEST(Frame, WebLiveFillsOnlyTheSurfaceAroundThePage) {
  struct fillCase {
    bool Collapsed, Overlay;
    int Height;
  };
  // The height depends on both flags: 154 expanded, 64 collapsed, 112 as an overlay and 44 as a
  // collapsed overlay. The width stays 320 in all four.
  for (const fillCase c : {fillCase{false, false, 154}, {true, false, 64}, {false, true, 112}, {true, true, 44}}) {
    uiState ui;
    ui.webActive = true;
    ui.collapsed = c.Collapsed;
    ui.overlayMode = c.Overlay;
    panelScene scene;
    scene.edit().Content = test::loaded();
    bool fallbackDrawn = false;
    scene.WebFallback = [&](painter&) { fallbackDrawn = true; };
    const auto dc = test::paint(ui, scene);
    EXPECT_THAT(dc.lines(), ElementsAre("fill (0, 0, 320, " + std::to_string(c.Height) + ") #13151E"))
        << c.Collapsed << c.Overlay;
    // The fallback callback belongs to the drawn panel. While the page is live it must not run,
    // even though the scene has one set.
    EXPECT_FALSE(fallbackDrawn);
  }
}

// The WebFallback callback paints its note over whatever the panel drew, so it has to come after
// the rows and the footer. The last10 tab with three players gives the expanded picture content
// that could otherwise end up on top.
TEST(Frame, TheWebNoteIsDrawnLastOnBothPictures) {
  for (bool collapsed : {false, true}) {
    uiState ui;
    ui.collapsed = collapsed;
    ui.currentTab = overlayTab::last10;
    panelScene scene;
    scene.edit().Content = test::loaded();
    scene.edit().Content.Players = test::players(3);
    // The painter takes left, top, right and bottom edges, while the recording prints left, top,
    // width and height: 312 - 8 = 304 and 162 - 134 = 28. The colour is used nowhere else in these
    // tests, so the line can't be mistaken for the panel's own.
    scene.WebFallback = [](painter& p) { p.fill(8, 134, 312, 162, 0x010203); };
    const auto dc = test::paint(ui, scene);
    EXPECT_EQ(dc.lines().back(), "fill (8, 134, 304, 28) #010203") << collapsed;
  }
}

// ---- collapsed strip ---------------------------------------------------------------

struct statusCase {
  // Becomes the suffix of the generated test's name, so it must be unique in the list and made
  // only of characters gtest accepts there.
  const char* Name;
  overlayTab Tab;
  // Runs on a scene that already holds loaded content, so a case states only what differs from
  // "loaded, nothing running", or replaces Content altogether.
  std::function<void(panelScene&, uiState&)> Setup;
  std::string Expected;
};

// A game whose kills add up to 7 + 5 = 12 for ORDER and 9 + 0 = 9 for CHAOS, the "12 — 9" of the
// expected texts. Time is in seconds and its fraction is dropped: 754.9 is 12 * 60 + 34, shown as
// 12:34.
overlayContent withGame(double time) {
  overlayContent c = test::loaded("game");
  liveGame g;
  g.Data.Time = time;
  g.Players = {test::live("Ana", "ORDER", 7), test::live("Bogdan", "ORDER", 5), test::live("Cezar", "CHAOS", 9),
               test::live("Dana", "CHAOS", 0)};
  c.Game = g;
  return c;
}

// Its two teams are the same four players as in withGame(), so the series and the game can be
// matched. At namespace scope, the captureless lambdas below can use it.
const overlaySeries kSeries42 = test::series("42", 1, 0, {"Ana", "Bogdan"}, {"Cezar", "Dana"});

class CollapsedStatus : public testing::TestWithParam<statusCase> {};

// Checks each rule twice: the text collapsedStatus() returns, and that the painted strip shows the
// same text in its fixed box and accent colour.
TEST_P(CollapsedStatus, FollowsTheRulesInTheirOrder) {
  const statusCase& c = GetParam();
  uiState ui;
  ui.collapsed = true;
  ui.currentTab = c.Tab;
  panelScene scene;
  scene.edit().Content = test::loaded();
  c.Setup(scene, ui);
  EXPECT_EQ(collapsedStatus(ui, scene), c.Expected);
  const auto dc = test::paint(ui, scene);
  const drawOp* line = dc.findText(c.Expected);
  // Stops the case here when the text was not drawn, because the next line dereferences the
  // pointer; the recorded lines are printed to show what was drawn instead.
  ASSERT_NE(line, nullptr) << testing::PrintToString(dc.lines());
  EXPECT_EQ(line->describe(), "text \"" + c.Expected + "\" (12, 33, 296, 25) left #D3B77D normal");
}

// Where two rules could apply, the expected text tells which one wins: the series over the running
// game on the championship tab, loading over the profile text, and offline over a ranking that has
// players.
INSTANTIATE_TEST_SUITE_P(
    Cases, CollapsedStatus,
    testing::Values(
        statusCase{"NothingRunning", overlayTab::live, [](panelScene&, uiState&) {}, "Niciun meci în desfășurare"},
        statusCase{"GameClockAndKills", overlayTab::live, [](panelScene& s, uiState&) { s.edit().Content = withGame(754.9); },
                   "12:34   ·   12 — 9"},
        statusCase{"SeriesOnTheChampionshipTabEvenDuringAGame", overlayTab::championship,
                   [](panelScene& s, uiState&) {
                     s.edit().Content = withGame(754.9);
                     s.edit().Content.Series = kSeries42;
                   },
                   "Campionat #42   ·   1 — 0"},
        statusCase{"SeriesWithoutAGame", overlayTab::live, [](panelScene& s, uiState&) { s.edit().Content.Series = kSeries42; },
                   "Campionat #42   ·   1 — 0"},
        statusCase{"GameOfTheSeries", overlayTab::live,
                   [](panelScene& s, uiState&) {
                     s.edit().Content = withGame(61.2);
                     // "ana" differs from the game's "Ana" only in case and still counts as the
                     // same player, so the series score is appended to the clock and kills.
                     s.edit().Content.Series = test::series("42", 1, 0, {"ana", "Bogdan"}, {"Cezar", "Dana"});
                   },
                   "01:01   ·   12 — 9  |  BO3 1–0"},
        statusCase{"GameOfAnotherSeries", overlayTab::live,
                   [](panelScene& s, uiState&) {
                     s.edit().Content = withGame(61.2);
                     // One name that is not in the game, Emil for Bogdan, is enough to make it
                     // another series; its score is then left off.
                     s.edit().Content.Series = test::series("42", 1, 0, {"Ana", "Emil"}, {"Cezar", "Dana"});
                   },
                   "01:01   ·   12 — 9"},
        statusCase{"LeaderOfLast10", overlayTab::last10,
                   [](panelScene& s, uiState&) {
                     // The better rating comes second in the list, so the leader must be chosen by
                     // rating and not by position. Ratings are shown with two decimals: 7.8
                     // becomes 7.80.
                     s.edit().Content.Players = {test::player("bob", 6.5, 10, 5), test::player("ana.discord", 7.8, 10, 7)};
                   },
                   "#1 ana.discord   ·   7.80"},
        statusCase{"LeaderOfOverallNeedsTenGames", overlayTab::overall,
                   [](panelScene& s, uiState&) {
                     // "new" has the higher overall rating, 9.5, but only 9 games, so it is passed
                     // over for "old" with 40. The rating 7.126 is rounded to 7.13.
                     s.edit().Content.Players = {test::player("new", 9, 9, 9, 9.5, 9, 9),
                                          test::player("old", 5, 10, 5, 7.126, 40, 20)};
                   },
                   "#1 old   ·   7.13"},
        statusCase{"EmptyRankingKeepsTheEarlierText", overlayTab::overall, [](panelScene&, uiState&) {},
                   "Niciun meci în desfășurare"},
        statusCase{"PlayersMatchClampedToTheLast", overlayTab::player,
                   [](panelScene& s, uiState&) {
                     historyBuild a, b;
                     a.Champion = "Ahri";
                     b.Champion = "Lux";
                     b.Kills = 2;
                     b.Deaths = 6;
                     b.Assists = 9;
                     b.Rating = 5.1;
                     s.edit().Content.Builds = {a, b};
                     // Only indices 0 and 1 exist, so 7 is clamped to 1 and the strip describes
                     // Lux.
                     s.View.HistoryIndex = 7;
                   },
                   "Lux   ·   2 / 6 / 9   ·   5.10"},
        statusCase{"ProfileNotConnected", overlayTab::profile, [](panelScene&, uiState&) {}, "Conectează contul în Profil"},
        statusCase{"ProfileConnected", overlayTab::profile,
                   [](panelScene& s, uiState&) {
                     // The three names differ, if only in case, so the expected text shows that
                     // the first is the one displayed.
                     s.edit().Sync.Dashboard = {"Ana", "ana.discord", "ana", true};
                   },
                   "Profil · Ana"},
        statusCase{"Loading", overlayTab::profile, [](panelScene& s, uiState&) { s.edit().Content = overlayContent{}; },
                   "Se încarcă…"},
        statusCase{"OfflineWinsOverEverything", overlayTab::last10,
                   [](panelScene& s, uiState&) {
                     // With players present, this tab would normally name its leader; the failed
                     // load has to take precedence over that.
                     s.edit().Content.Players = test::players(3);
                     s.edit().Content.Failed = true;
                   },
                   "Offline · deschide pentru datele păstrate"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Frame, CollapsedStripLayout) {
  uiState ui;
  ui.collapsed = true;
  ui.surfaceVisible = true;
  panelScene scene;
  scene.edit().Content = test::loaded();
  // The scene keeps only a pointer to the logo, so the bitmap must outlive each paint. Its 1 x 1
  // size has no effect on the layout: it is drawn into a fixed 15 x 18 box.
  bitmap32 logo{1, 1, {0, 0, 0, 0}};
  scene.Logo = &logo;
  const auto dc = test::paint(ui, scene);
  EXPECT_THAT(test::withoutIcons(dc), ElementsAre("fill (0, 0, 320, 64) #13151E", "bitmap (12, 6, 15, 18)",
                                                  "text \"Quarvelin\" (34, 4, 152, 25) left #E6E8EF normal",
                                                  "text \"Niciun meci în desfășurare\" (12, 33, 296, 25) left #D3B77D normal"));
  // The header's icons (five lines: the refresh arrow is an arc and a head)
  // between the title and the status line.
  EXPECT_EQ(test::kinds(dc), "fill bitmap text polyline polyline polyline polyline polyline text");

  // A locked overlay hidden in the tray draws no buttons.
  ui.overlayMode = true;
  ui.overlayLocked = true;
  ui.surfaceVisible = false;
  // Only the five icon polylines disappear; the background, logo, title and status line remain.
  EXPECT_EQ(test::kinds(test::paint(ui, scene)), "fill bitmap text text");
}

// ---- expanded panel ----------------------------------------------------------------

TEST(Frame, ExpandedPanelFrameInDrawingOrder) {
  // The championship tab puts the accent colour on the second label and its underline, which share
  // left edge 53 and width 73.
  uiState ui;
  ui.currentTab = overlayTab::championship;
  panelScene scene;
  scene.edit().Content = test::loaded();
  bitmap32 logo{1, 1, {0, 0, 0, 0}};
  scene.Logo = &logo;
  const auto dc = test::paint(ui, scene);
  EXPECT_TRUE(test::kinds(dc).starts_with("fill bitmap text polyline polyline polyline polyline polyline text"));
  const auto lines = test::withoutIcons(dc);
  // Guards the iterator range below, which would run past the end with fewer than ten lines.
  // Whatever the tab draws after the footer's separator is not checked here.
  ASSERT_GE(lines.size(), 10u);
  EXPECT_THAT(std::vector<std::string>(lines.begin(), lines.begin() + 10),
              ElementsAre("fill (0, 0, 320, 154) #11141B", "bitmap (12, 7, 12, 15)",
                          "text \"QUARVELIN\" (32, 8, 155, 16) left #969DAF small",
                          "text \"Meci\" (8, 30, 41, 18) centre #969DAF small",
                          "text \"Campionat\" (53, 30, 73, 18) centre #D3B77D small",
                          "text \"Last 10\" (130, 30, 50, 18) centre #969DAF small",
                          "text \"Overall\" (184, 30, 55, 18) centre #969DAF small",
                          "text \"Profil\" (243, 30, 66, 18) centre #969DAF small",
                          "fill (53, 49, 73, 1) #D3B77D", "fill (12, 134, 296, 1) #252A34"));

  // While the locked overlay lets the pointer through, no buttons.
  scene.PassThrough = true;
  EXPECT_TRUE(test::kinds(test::paint(ui, scene)).starts_with("fill bitmap text text text"));
}

// There are six tabs but five labels: the player's matches have no label of their own and light
// Profil instead. Every label is checked on every tab, so a second lit label would fail too.
TEST(Frame, EachTabLightsItsLabelAndPlayerMatchesLightProfil) {
  for (int tab = 0; tab <= 5; ++tab) {
    uiState ui;
    ui.currentTab = static_cast<overlayTab>(tab);
    panelScene scene;
    scene.edit().Content = test::loaded();
    const auto dc = test::paint(ui, scene);
    const int lit = tab == tabNumber(overlayTab::player) ? tabNumber(overlayTab::profile) : tab;
    for (int i = 0; i < 5; ++i) {
      const drawOp* label = dc.findText(tabLabels[i]);
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->Colour, i == lit ? palette.Accent : palette.Secondary) << "tab " << tab << " label " << i;
    }
    // A label spans from its own edge to 4 units before the next one, so tabEdges needs one entry
    // more than there are labels. For Campionat: 130 - 4 - 53 = 73.
    const std::string mark = "fill (" + std::to_string(tabEdges[lit]) + ", 49, " +
                             std::to_string(tabEdges[lit + 1] - 4 - tabEdges[lit]) + ", 1) #D3B77D";
    EXPECT_THAT(dc.lines(), Contains(mark)) << "tab " << tab;
  }
}

// 144 dpi is a scale of 1.5. Edges are scaled and rounded down, and sizes follow from them: Profil
// runs from 243 to 309, which becomes 364 to 463, a width of 99.
TEST(Frame, At144DpiEveryEdgeIsScaled) {
  uiState ui;
  ui.uiScale = 144;
  ui.currentTab = overlayTab::player;
  panelScene scene;
  scene.edit().Content = test::loaded();
  const auto lines = test::paint(ui, scene).lines();
  EXPECT_THAT(lines, Contains("fill (0, 0, 480, 231) #11141B"));
  EXPECT_THAT(lines, Contains("text \"Profil\" (364, 45, 99, 27) centre #D3B77D small"));
  // Lines one unit thick can differ in pixels, since both edges are scaled: 49 and 50 become 73
  // and 75, two pixels, while the separator's 134 and 135 become 201 and 202, one pixel.
  EXPECT_THAT(lines, Contains("fill (364, 73, 99, 2) #D3B77D"));
  EXPECT_THAT(lines, Contains("fill (18, 201, 444, 1) #252A34"));
}

// Covers both ways of having nothing to show: content still loading, which carries its own note
// and no key, and content with a key whose load failed.
TEST(Frame, NoDataShowsOnlyTheFreshnessText) {
  struct noDataCase {
    overlayTab Tab;
    overlayContent Content;
    std::string Text;
  };
  overlayContent loading;
  loading.Note = "Se încarcă…";
  overlayContent neverLoaded;
  neverLoaded.Key = "board";
  neverLoaded.Failed = true;
  for (const noDataCase& c : {noDataCase{overlayTab::live, loading, "Se încarcă…"},
                              {overlayTab::last10, loading, "Se încarcă…"},
                              {overlayTab::overall, neverLoaded, "Conexiune indisponibilă"},
                              {overlayTab::player, neverLoaded, "Conexiune indisponibilă"}}) {
    uiState ui;
    ui.currentTab = c.Tab;
    panelScene scene;
    scene.View.HoveredItem = "Rabadon";
    scene.edit().Content = c.Content;
    // Players and a hovered item are supplied on purpose: neither may bring rows or a footer into
    // the picture while the content counts as not loaded.
    scene.edit().Content.Players = test::players(3);
    const auto dc = test::paint(ui, scene);
    const drawOp* text = dc.findText(c.Text);
    ASSERT_NE(text, nullptr) << tabNumber(c.Tab);
    EXPECT_EQ(text->describe(), "text \"" + c.Text + "\" (12, 76, 296, 16) left #969DAF small");
    // Text at y 136 is the footer's line and text at y 54 would belong to the rows, so both
    // heights must stay empty.
    EXPECT_TRUE(test::textsAtY(dc, 136).empty()) << "no footer on tab " << tabNumber(c.Tab);
    EXPECT_TRUE(test::textsAtY(dc, 54).empty()) << "no rows on tab " << tabNumber(c.Tab);
  }
}

// Page counts from 0, so page 1 of 2 is the last. An arrow is bright when there is a page in its
// direction and dim otherwise; with no pages or a single one, the text stands alone.
TEST(Footer, ArrowsOnlyFromTwoPagesWithTheirColours) {
  struct footerCase {
    int Page, Pages;
    std::vector<std::string> Lines;
  };
  const std::string text = "text \"t\" (12, 136, 232, 16) left #969DAF small";
  for (const footerCase& c : {
           footerCase{0, 0, {text}},
           {0, 1, {text}},
           {0, 2,
            {text, "text \"‹\" (250, 134, 25, 20) centre #969DAF normal",
             "text \"›\" (284, 134, 25, 20) centre #E6E8EF normal"}},
           {1, 2,
            {text, "text \"‹\" (250, 134, 25, 20) centre #E6E8EF normal",
             "text \"›\" (284, 134, 25, 20) centre #969DAF normal"}},
           {1, 3,
            {text, "text \"‹\" (250, 134, 25, 20) centre #E6E8EF normal",
             "text \"›\" (284, 134, 25, 20) centre #E6E8EF normal"}},
       }) {
    recordingCanvas dc;
    // At 96 dpi the scale is 1, so the expected coordinates are the layout's own units.
    painter p(dc, 96);
    compactFooter(p, panelView{}, "t", c.Page, c.Pages);
    EXPECT_EQ(dc.lines(), c.Lines) << c.Page << "/" << c.Pages;
  }
}

}  // namespace
}  // namespace qv
