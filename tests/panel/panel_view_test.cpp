// The panel's own positions: how they follow the core's view (afresh for a
// view opened, the board's page kept across a player's matches) and how
// they are held within what a snapshot shows.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "panel/panel_view.h"
#include "panel/scene.h"
#include "sync/sync_journal.h"

namespace qv {
namespace {

// Positions somewhere in every view.
panelView somewhere() {
  // Every field set here differs from its reset value (0, an empty name, -1 for the hover), so a
  // reset shows in each of them.
  panelView v;
  v.PageIndex = 2;
  v.HistoryIndex = 3;
  v.GameView = 1;
  v.RecommendationIndex = 1;
  v.FocusedPlayer = "Ana";
  v.HoveredItem = "Rabadon";
  v.JournalSelected = "7001";
  v.JournalHover = 4;
  return v;
}

TEST(PanelView, FollowsTheCoresView) {
  // The key holds the tab, the player whose matches are shown, whether the journal is open, and a
  // number that changes when a view is opened. A new number, 4 to 5, clears the page, the focus
  // and the rest, even on the same tab; the same number with another player or the journal closed
  // keeps the page and the focus.
  const panelViewKey board{overlayTab::last10, "", false, 4};
  struct followCase {
    const char* Name;
    panelViewKey From, To;
    bool KeepsPage, KeepsFocus, KeepsRest;
  };
  for (const followCase& c : {
           followCase{"the same view", board, board, true, true, true},
           {"the same tab opened again", board, {overlayTab::last10, "", false, 5}, false, false, false},
           {"another tab", board, {overlayTab::live, "", false, 5}, false, false, false},
           {"the journal opened", {overlayTab::profile, "", false, 4}, {overlayTab::profile, "", true, 5}, false, false,
            false},
           {"a player's matches from the board", board, {overlayTab::player, "p7", false, 4}, true, true, false},
           {"back to the board", {overlayTab::player, "p7", false, 4}, board, true, true, false},
           {"another player's matches", {overlayTab::player, "p7", false, 4}, {overlayTab::player, "p8", false, 4},
            true, true, false},
           {"the pairing field leaves the journal", {overlayTab::profile, "", true, 4},
            {overlayTab::profile, "", false, 4}, true, true, false},
       }) {
    SCOPED_TRACE(c.Name);
    const panelView before = somewhere();
    panelView v = before;
    followView(v, c.From, c.To);
    EXPECT_EQ(v.PageIndex, c.KeepsPage ? before.PageIndex : 0);
    EXPECT_EQ(v.FocusedPlayer, c.KeepsFocus ? before.FocusedPlayer : "");
    EXPECT_EQ(v.HistoryIndex, c.KeepsRest ? before.HistoryIndex : 0);
    EXPECT_EQ(v.HoveredItem, c.KeepsRest ? before.HoveredItem : "");
    EXPECT_EQ(v.JournalSelected, c.KeepsRest ? before.JournalSelected : "");
    // No hovered row is -1, because 0 is the first row.
    EXPECT_EQ(v.JournalHover, c.KeepsRest ? before.JournalHover : -1);
    // The live game's view and the build shown are the user's choice, kept.
    EXPECT_EQ(v.GameView, before.GameView);
    EXPECT_EQ(v.RecommendationIndex, before.RecommendationIndex);
  }
}

TEST(PanelView, HeldWithinWhatTheSnapshotShows) {
  struct clampCase {
    const char* Name;
    overlayTab Tab;
    std::function<void(surfaceSnapshot&)> Fill;
    panelView Held;
  };
  // Builds the expected view as somewhere() with the given edits, so a field not edited here has
  // to come through clampView() unchanged.
  const auto held = [](auto edit) {
    panelView v = somewhere();
    edit(v);
    return v;
  };
  for (const clampCase& c : {
           // Seven players fill pages 0 and 1, so the page asked for, 2, drops to the last one.
           // With no content loaded, as in the next case, there is no limit yet and 2 stays, so
           // the choice survives until the rows arrive.
           clampCase{"seven ranked: two pages", overlayTab::last10,
                     [](surfaceSnapshot& s) {
                       s.Content = test::loaded();
                       s.Content.Players = test::players(7);
                     },
                     held([](panelView& v) { v.PageIndex = 1; })},
           {"the rows not there yet: the page asked for", overlayTab::overall, [](surfaceSnapshot&) {}, somewhere()},
           {"one match", overlayTab::player,
            [](surfaceSnapshot& s) {
              s.Content = test::loaded("builds:p7");
              // One match leaves 0 as the only history position, and 3 is brought down to it.
              s.Content.Builds.resize(1);
            },
            held([](panelView& v) { v.HistoryIndex = 0; })},
           {"a game without Ana's focus holder", overlayTab::live,
            [](surfaceSnapshot& s) {
              s.Content = test::game();
              // game() puts Ana first, so this removes the focus holder and leaves three players
              // on one page. The focus is cleared and page 2 becomes 0; the single build brings
              // the recommendation from 1 to 0.
              s.Content.Game->Players.erase(s.Content.Game->Players.begin());
              s.Content.Recommendations = test::recommendations({test::build({1}, 1, 1)});
            },
            held([](panelView& v) {
              v.FocusedPlayer.clear();
              v.PageIndex = 0;
              v.RecommendationIndex = 0;
            })},
           {"a game Ana is in", overlayTab::live, [](surfaceSnapshot& s) { s.Content = test::game(10); },
            held([](panelView& v) { v.PageIndex = 1; })},
           {"Profil without the journal", overlayTab::profile, [](surfaceSnapshot&) {}, somewhere()},
       }) {
    SCOPED_TRACE(c.Name);
    uiState ui;
    ui.currentTab = c.Tab;
    surfaceSnapshot shown;
    c.Fill(shown);
    panelView v = somewhere();
    clampView(v, ui, shown);
    EXPECT_EQ(v, c.Held);
  }
}

TEST(PanelView, TheJournalsPageAndHoveredRowWithinItsGames) {
  uiState ui;
  ui.currentTab = overlayTab::profile;
  ui.showPair = false;
  ui.journalOpen = true;
  surfaceSnapshot shown;
  shown.Sync.Dashboard.Connected = true;
  auto journal = std::make_shared<journalView>();
  journal->Newest.resize(7);  // two pages: five, then two
  shown.Sync.Journal = journal;
  struct journalCase {
    int Page, Hover, HeldPage, HeldHover;
  };
  // The hover is judged by the rows of the held page, not of the page asked for: page 5 becomes 1,
  // which has rows 0 and 1, so hover 0 stays, while hover 2 on page 1 becomes -1. A negative page
  // becomes 0, where 3 is one of five rows.
  for (const journalCase& c : {journalCase{0, 4, 0, 4}, {1, 1, 1, 1}, {1, 2, 1, -1}, {5, 0, 1, 0}, {-1, 3, 0, 3}}) {
    panelView v;
    v.PageIndex = c.Page;
    v.JournalHover = c.Hover;
    clampView(v, ui, shown);
    EXPECT_EQ(v.PageIndex, c.HeldPage) << c.Page << " " << c.Hover;
    EXPECT_EQ(v.JournalHover, c.HeldHover) << c.Page << " " << c.Hover;
  }
}

}  // namespace
}  // namespace qv
