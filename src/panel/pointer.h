// Where a pointer position (96-DPI units) lands on the panel: the header's
// four buttons, the tab strip, the rows of the lists, the live game's view
// switch, the item row and the footer's actions. Every region is the layout
// table's, which the drawing reads too.
#pragma once

#include <cstdint>

#include "panel/panel_view.h"
#include "ui/layout.h"
#include "ui/ui_state.h"

namespace qv {

// The header buttons' state: -1 for none.
struct headerState {
  int Hover = -1;    // under the pointer
  int Pressed = -1;  // took a left-button press not yet released
};

// The header button (headerButton(i)) under (x, y), or -1 (also in the gaps
// between buttons).
int headerHit(int x, int y);

// The tab under (x, y) in the tab strip (kTabStrip), or -1 outside it.
int tabAt(int x, int y);

// The ranking row under y (kRankingTop, kRankingPitch, kRowsPerPage), or -1
// above the first row. The caller checks that the row exists.
int rankingRowAt(int y, int pageIndex);

// The live game's score-list entry under y (kScoreRows, kScorePitch,
// kRowsPerPage), or -1 outside them.
int scoreRowAt(int y, int pageIndex);

// What the live game's switch line holds under (x, y) (kSwitchEntries' Hit).
enum class gameSwitch { none, build, score, self };
gameSwitch gameSwitchAt(int x, int y);

// The item slot under (x, y) (kItemRow): the whole pitch of a slot counts,
// so the gap right of an icon still names that icon. -1 off the row.
int itemSlotAt(int x, int y);

// What a click on the footer (y >= kFooterTop) at x does on this tab's view,
// by the view's table (viewControls): "Random" on Campionat, "Schimbă
// contul" or "Sync" on Profil, "‹ Clasament" on a player's matches, else
// the paging arrows.
enum class footerAction { none, previous, next, random, changeAccount, sync, backToRanking };
footerAction footerHit(overlayTab tab, int x);

// ---- the sync journal ---------------------------------------------------------------------
// What the pointer does on Profil's journal line and in the journal's view,
// asked by the panel's pointer code before anything else below the tab
// strip. Each is true when the journal took the event; each changes only
// the panel's own positions (view) and asks the core for the rest.

class uiCore;

// The row of the page shown under (x, y) in the journal's view (0 to 4),
// or -1 off the rows.
int journalRowAt(int x, int y);
// A click: on Profil's journal line, opens the view; in the view, a row's
// "Reîncearcă" retries that game, elsewhere on a row picks it (its reason
// stays in the footer), and the footer's arrows page.
bool journalClick(uiCore& core, panelView& view, int x, int y);
// The wheel or an arrow: the view's pages, held at the first and last.
bool journalNavigate(uiCore& core, panelView& view, int step);
// The pointer moving over the view: the row under it, repainted when it
// changed.
bool journalMouse(uiCore& core, panelView& view, int x, int y);

}  // namespace qv
