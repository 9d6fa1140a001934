// The layout table: the web interface's note is Profil's and covers none of
// the controls of the view shown, the table's regions stay inside the panel,
// and the hit regions that share a line do not overlap; the pointer code
// finds each control by its region.
#include "ui/layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>

namespace qv {
namespace {

struct viewCase {
  overlayTab Tab;
  bool Collapsed;
};
constexpr viewCase kViews[] = {
    {overlayTab::live, false},    {overlayTab::championship, false}, {overlayTab::last10, false},
    {overlayTab::overall, false}, {overlayTab::profile, false},      {overlayTab::player, false},
    {overlayTab::live, true},     {overlayTab::profile, true},
};

std::string where(const viewCase& v) {
  return "tab " + std::to_string(tabNumber(v.Tab)) + (v.Collapsed ? " collapsed" : " expanded");
}

std::string str(const rect& r) {
  return "(" + std::to_string(r.Left) + ", " + std::to_string(r.Top) + ")-(" + std::to_string(r.Right) + ", " +
         std::to_string(r.Bottom) + ")";
}

// The note is Profil's: its own line on the expanded tab, the status line
// on the collapsed strip, nothing on the other tabs nor while the sync
// journal's view covers Profil (its fifth row is where the line would be);
// and where it is, it covers no control of the view shown.
TEST(Layout, TheWebNoteIsProfilsAndCoversNoControlOfTheViewShown) {
  struct noteCase {
    const char* Name;
    overlayTab Tab;
    bool Collapsed;
    bool JournalOpen;
    bool ShowPair;
    std::optional<rect> Note;
    std::span<const namedRect> Shown;  // the controls of the view that state shows
  };
  const auto profil = viewControls(overlayTab::profile, false);
  const auto strip = viewControls(overlayTab::profile, true);
  const noteCase cases[] = {
      {"Profil", overlayTab::profile, false, false, false, kWebNoteArea, profil},
      {"Profil with the pairing field", overlayTab::profile, false, false, true, kWebNoteArea, profil},
      {"Profil collapsed", overlayTab::profile, true, false, false, kCollapsedWebNoteArea, strip},
      {"the journal", overlayTab::profile, false, true, false, std::nullopt, journalControls()},
      {"the journal collapsed", overlayTab::profile, true, true, false, kCollapsedWebNoteArea, strip},
      {"the journal put back by the pairing field", overlayTab::profile, false, true, true, kWebNoteArea, profil},
      {"Meci", overlayTab::live, false, false, false, std::nullopt, viewControls(overlayTab::live, false)},
      {"Meci collapsed", overlayTab::live, true, false, false, std::nullopt, viewControls(overlayTab::live, true)},
      {"Campionat", overlayTab::championship, false, false, false, std::nullopt,
       viewControls(overlayTab::championship, false)},
      {"Last 10", overlayTab::last10, false, false, false, std::nullopt, viewControls(overlayTab::last10, false)},
      {"Overall", overlayTab::overall, false, false, false, std::nullopt, viewControls(overlayTab::overall, false)},
      {"a player's matches", overlayTab::player, false, false, false, std::nullopt,
       viewControls(overlayTab::player, false)},
  };
  int checked = 0;
  for (const noteCase& c : cases) {
    uiState ui;
    ui.currentTab = c.Tab;
    ui.collapsed = c.Collapsed;
    ui.journalOpen = c.JournalOpen;
    ui.showPair = c.ShowPair;
    const std::optional<rect> note = webNoteArea(ui);
    EXPECT_EQ(note, c.Note) << c.Name;
    if (!note) continue;
    EXPECT_GT(note->width(), 0) << c.Name;
    EXPECT_GT(note->height(), 0) << c.Name;
    for (const namedRect& control : c.Shown) {
      EXPECT_FALSE(intersects(*note, control.Area))
          << c.Name << ": the note " << str(*note) << " covers " << control.Name << " " << str(control.Area);
      ++checked;
    }
  }
  // Profil, expanded and collapsed, each with its header and more.
  EXPECT_GE(checked, 15);
}

TEST(Layout, TheProfilNoteIsALineOfItsOwnAboveTheFooter) {
  // Between the pairing controls and the separator, and its text inside it.
  EXPECT_EQ(kWebNoteArea.Top, kCodeEditBox.Bottom);
  EXPECT_EQ(kWebNoteArea.Top, kPairButtonBox.Bottom);
  EXPECT_EQ(kWebNoteArea.Bottom, kFooterTop);
  EXPECT_GE(kWebNoteText.height(), 15);  // one line of the small font
  EXPECT_GE(kWebNoteText.Left, kWebNoteArea.Left);
  EXPECT_LE(kWebNoteText.Right, kWebNoteArea.Right);
  EXPECT_GE(kWebNoteText.Top, kWebNoteArea.Top);
  EXPECT_LE(kWebNoteText.Bottom, kWebNoteArea.Bottom);
}

TEST(Layout, EveryControlLiesInsideItsPanel) {
  for (const viewCase& v : kViews) {
    const int height = v.Collapsed ? kCollapsedHeight : kExpandedHeight;
    for (const namedRect& control : viewControls(v.Tab, v.Collapsed)) {
      EXPECT_GT(control.Area.width(), 0) << where(v) << " " << control.Name;
      EXPECT_GT(control.Area.height(), 0) << where(v) << " " << control.Name;
      EXPECT_GE(control.Area.Left, 0) << where(v) << " " << control.Name;
      EXPECT_GE(control.Area.Top, 0) << where(v) << " " << control.Name;
      EXPECT_LE(control.Area.Right, kPanelWidth) << where(v) << " " << control.Name;
      EXPECT_LE(control.Area.Bottom, height) << where(v) << " " << control.Name;
    }
  }
}

TEST(Layout, RegionsThatShareALineDoNotOverlap) {
  const rect lines[][3] = {
      {headerButton(0), headerButton(1), headerButton(2)},
      {headerButton(2), headerButton(3), kCaptionArea},
      {kSwitchEntries[0].Hit, kSwitchEntries[1].Hit, kSwitchEntries[2].Hit},
      {kCodeEditBox, kPairButtonBox, kTabStrip},
      {kChangeAccountAction, kSyncAction, kTabStrip},
      {kPreviousArrow, kNextArrow, kBackToRankingAction},
  };
  for (const auto& line : lines) {
    for (int i = 0; i < 3; ++i) {
      for (int j = i + 1; j < 3; ++j) {
        EXPECT_FALSE(intersects(line[i], line[j])) << str(line[i]) << " " << str(line[j]);
      }
    }
  }
  // Each label of the switch and of the footer is drawn inside what takes its click.
  for (const switchEntry& e : kSwitchEntries) {
    EXPECT_TRUE(e.Hit.contains({e.Text.Left, e.Text.Top})) << e.Label;
    EXPECT_LE(e.Text.Right, e.Hit.Right) << e.Label;
  }
  EXPECT_TRUE(kSyncAction.contains({kSyncText.Left, kSyncText.Top}));
  EXPECT_TRUE(kRandomAction.contains({kRandomText.Left, kRandomText.Top}));
}

// The sync journal's view: its regions inside the panel and apart, its rows
// above the footer, its columns left to right inside the text margins, and
// "Reîncearcă" drawn inside the part of the row that takes it.
TEST(Layout, TheJournalsRegionsAndColumns) {
  const auto controls = journalControls();
  ASSERT_GE(controls.size(), 4u);
  for (const namedRect& control : controls) {
    EXPECT_GT(control.Area.width(), 0) << control.Name;
    EXPECT_GE(control.Area.Left, 0) << control.Name;
    EXPECT_LE(control.Area.Right, kPanelWidth) << control.Name;
    EXPECT_LE(control.Area.Bottom, kExpandedHeight) << control.Name;
  }
  for (std::size_t i = 0; i < controls.size(); ++i) {
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      if (controls[i].Name == "tabs" || controls[j].Name == "tabs") continue;
      if (controls[i].Name == "caption" || controls[j].Name == "caption") continue;
      EXPECT_FALSE(intersects(controls[i].Area, controls[j].Area)) << controls[i].Name << " / " << controls[j].Name;
    }
  }
  EXPECT_GE(kJournalRows.Top, kTabStrip.Bottom);
  EXPECT_LE(kJournalRows.Bottom, kFooterTop);
  const column columns[] = {kJournalWhen, kJournalChampion, kJournalOutcome, kJournalRetry};
  EXPECT_GE(columns[0].X, kContentLeft);
  for (std::size_t i = 1; i < std::size(columns); ++i) {
    EXPECT_GE(columns[i].X, columns[i - 1].X + columns[i - 1].Width) << i;
  }
  EXPECT_LE(kJournalRetry.X + kJournalRetry.Width, kContentRight);
  EXPECT_GE(kJournalRetry.X, kJournalRetryLeft);
  // Profil's journal line: the counts left of the button, above the web note.
  EXPECT_LE(kJournalCounts.Right, kJournalButtonText.Left);
  EXPECT_TRUE(kJournalLine.contains({kJournalButtonText.Left, kJournalButtonText.Top}));
  EXPECT_LE(kJournalLine.Bottom, kWebNoteArea.Top);
  EXPECT_GE(kJournalLine.Top, kProfileRatings.Bottom);
}

TEST(Layout, IntersectsIsHalfOpen) {
  const rect a{0, 0, 10, 10};
  EXPECT_TRUE(intersects(a, rect{9, 9, 20, 20}));
  EXPECT_FALSE(intersects(a, rect{10, 0, 20, 10}));
  EXPECT_FALSE(intersects(a, rect{0, 10, 10, 20}));
  EXPECT_TRUE(intersects(a, rect{2, 2, 3, 3}));
  EXPECT_TRUE(intersects(rect{2, 2, 3, 3}, a));
  EXPECT_FALSE(intersects(a, rect{}));
}

TEST(Layout, PagesOfFiveRows) {
  EXPECT_EQ(pageCount(0), 0);
  EXPECT_EQ(pageCount(1), 1);
  EXPECT_EQ(pageCount(5), 1);
  EXPECT_EQ(pageCount(6), 2);
  EXPECT_EQ(pageCount(10), 2);
  EXPECT_EQ(pageCount(11), 3);
}

// The pointer code finds controls by the tables: the first region that
// holds a point names it, so a view's own control wins over a wider one
// listed after it, and every region names a control.
TEST(Layout, ControlsAreFoundByTheTablesRegions) {
  struct hitCase {
    const char* Name;
    std::span<const namedRect> Table;
    point At;
    control Expected;
  };
  const auto live = viewControls(overlayTab::live, false);
  const auto profile = viewControls(overlayTab::profile, false);
  const auto player = viewControls(overlayTab::player, false);
  const auto championship = viewControls(overlayTab::championship, false);
  for (const hitCase& c : {
           hitCase{"the next arrow over the live footer", live, {284, kFooterTop}, control::next},
           {"the live footer left of the arrows", live, {100, 150}, control::backToGame},
           {"Scor's left edge", live, {225, kSwitchTop}, control::score},
           {"Sync's left edge", profile, {250, kFooterTop}, control::sync},
           {"Schimbă contul just left of it", profile, {249, 150}, control::changeAccount},
           {"‹ Clasament's right end", player, {239, kFooterTop}, control::backToRanking},
           {"between ‹ Clasament and the arrows", player, {245, kFooterTop}, control::none},
           {"Random", championship, {229, 140}, control::random},
           {"left of Random", championship, {228, 140}, control::none},
           {"the lobby's button, its left edge", championship, {kLobbyButton.Left, 60}, control::lobbyButton},
           {"the first line left of it", championship, {kLobbyButton.Left - 1, 60}, control::backToChampionship},
           {"the teams under it", championship, {kLobbyButton.Left, kLobbyButton.Bottom}, control::backToChampionship},
           {"a journal row's Reîncearcă", journalControls(), {kJournalRetryLeft, kJournalTop}, control::retry},
           {"the journal row left of it", journalControls(), {kJournalRetryLeft - 1, kJournalTop}, control::rows},
           {"the collapse button", viewControls(overlayTab::live, true), {258, 4}, control::collapse},
           {"between two header buttons", viewControls(overlayTab::live, true), {223, 10}, control::none},
       }) {
    EXPECT_EQ(controlAt(c.Table, c.At), c.Expected) << c.Name;
  }
  for (const viewCase& v : kViews) {
    for (const namedRect& r : viewControls(v.Tab, v.Collapsed)) EXPECT_NE(r.Id, control::none) << where(v) << r.Name;
  }
  for (const namedRect& r : journalControls()) EXPECT_NE(r.Id, control::none) << r.Name;
}

TEST(Layout, ScaledOnceByEachEdge) {
  EXPECT_EQ(scaledRect(kCaptionArea, 144), (rect{0, 0, 297, 45}));
  EXPECT_EQ(scaledRect(kWebNoteText, 144), (rect{18, 178, 462, 201}));
  EXPECT_EQ(scaledRect(kWebNoteText, 96), kWebNoteText);
}

}  // namespace
}  // namespace qv
