/*
 * Keeps the panel's own positions in step with what the core shows. panelFace::settle compares a
 * fresh key with the last one and lets followView reset what belonged to the old view, then runs
 * clampView when the snapshot's generation is new. Both change the caller's panelView in place and
 * leave repainting to others.
 */
#include "panel/panel_view.h"

#include "ui/journal_rows.h"
#include "ui/layout.h"
#include "ui/view_rules.h"

namespace qv {

panelViewKey viewKeyOf(const uiState& ui) {
  return {ui.currentTab, ui.buildPlayer, ui.journalOpen, ui.viewsOpened};
}

void followView(panelView& view, const panelViewKey& from, const panelViewKey& to) {
  if (from == to) return;
  if (from.ViewsOpened != to.ViewsOpened) {
    view.PageIndex = 0;
    view.FocusedPlayer.clear();
  }
  // Reset on every key change; GameView and RecommendationIndex are left as they were.
  view.HistoryIndex = 0;
  view.HoveredItem.clear();
  view.JournalSelected.clear();
  view.JournalHover = -1;
}

void clampView(panelView& view, const uiState& ui, const surfaceSnapshot& shown) {
  const overlayContent& c = shown.Content;
  switch (ui.currentTab) {
    case overlayTab::profile:
      if (journalShown(ui, shown.Sync.Dashboard)) {
        const int rows = static_cast<int>(shown.Sync.Journal->Newest.size());
        view.PageIndex = within(view.PageIndex, pageCount(rows));
        // Tested after the page is clamped, as it depends on it. With 7 rows, page 1 and hover 3
        // give 5 + 3 = 8, past the last row, so the hover goes.
        if (kRowsPerPage * view.PageIndex + view.JournalHover >= rows) view.JournalHover = -1;
      }
      return;
    case overlayTab::last10:
    case overlayTab::overall:
      // Until the rows come, the page stays the one asked for.
      if (noData(c)) return;
      view.PageIndex = within(view.PageIndex, pageCount(static_cast<int>(boardRows(c.Players, ui.currentTab).size())));
      return;
    case overlayTab::player:
      if (!noData(c)) view.HistoryIndex = within(view.HistoryIndex, static_cast<int>(c.Builds.size()));
      return;
    case overlayTab::live: {
      // Without a game to check against, the focus and page stay untouched.
      if (noData(c) || !c.Game) return;
      const liveGame& game = *c.Game;
      if (!view.FocusedPlayer.empty()) {
        // That player left (or this is another game): back to the game itself.
        if (std::ranges::none_of(game.Players, [&](const livePlayer& p) { return p.name() == view.FocusedPlayer; })) {
          view.FocusedPlayer.clear();
        }
      }
      view.PageIndex = within(view.PageIndex, pageCount(static_cast<int>(game.Players.size())));
      if (c.Recommendations) {
        view.RecommendationIndex =
            within(view.RecommendationIndex, static_cast<int>(c.Recommendations->Builds.size()));
      }
      return;
    }
    default: return;
  }
}

}  // namespace qv
