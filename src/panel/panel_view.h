// What only the drawn panel shows of a view: its page of rows, the match or
// build shown, the live game's view and focused player, the item and the
// journal row under the pointer. The page keeps its own places; the core
// holds only what both faces share. The pointer code changes these; the
// views draw from them as they are. Each index is held within what the
// snapshot shows when it changes (paging, a new snapshot, another view),
// never while drawing.
#pragma once

#include <algorithm>
#include <string>

#include "ui/snapshot.h"
#include "ui/ui_state.h"

namespace qv {

struct panelView {
  int PageIndex = 0;            // page of 5 rows: rankings, the live game's score list, the journal
  int HistoryIndex = 0;         // match shown on tab 5
  int GameView = 0;             // live game: 0 build, 1 score list
  int RecommendationIndex = 0;  // recommended build shown
  std::string FocusedPlayer;    // live player whose detail is shown; empty = none
  std::string HoveredItem;      // item name under the pointer, shown by the footer
  std::string JournalSelected;  // the game id of the journal row clicked last; empty = none
  int JournalHover = -1;        // the journal row under the pointer on the page shown; -1 = none
  bool operator==(const panelView&) const = default;
};

// The core's view these positions belong to: when it changes, the panel
// starts the new one afresh.
struct panelViewKey {
  overlayTab Tab = overlayTab::live;
  std::string BuildPlayer;
  bool JournalOpen = false;
  unsigned ViewsOpened = 0;
  bool operator==(const panelViewKey&) const = default;
};
panelViewKey viewKeyOf(const uiState& ui);

// The positions once the core's view went from `from` to `to`. A view
// opened afresh (a tab, the journal) starts from its first page with no
// focus; a player's matches opened from the board, or the board again, keep
// the board's page. Either way the first match, no item and no journal row.
void followView(panelView& view, const panelViewKey& from, const panelViewKey& to);

// index held within 0 to count - 1 (0 for none).
constexpr int within(int index, int count) { return std::clamp(index, 0, std::max(count - 1, 0)); }

// Each position of the view the core shows held within what the snapshot
// holds for it: the page within the rows, the match and the build within
// theirs, no focus on a player who left the game, no hovered journal row
// past the last.
void clampView(panelView& view, const uiState& ui, const surfaceSnapshot& shown);

}  // namespace qv
