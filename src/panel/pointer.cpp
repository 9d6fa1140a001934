/*
 * Turns pointer positions into buttons, tabs, rows, slots and footer actions, and handles the
 * journal's share of clicks, paging and hover. The hit tests keep no state: they compare against
 * the layout's tables and give -1 or none for a miss. The journal functions read the core's
 * current snapshot and write to the panelView they are handed. Their result steers panelFace,
 * which stops at true and tries its other views at false.
 */
#include "panel/pointer.h"

#include <algorithm>
#include <span>
#include <vector>

#include "panel/frame.h"
#include "ui/journal_rows.h"
#include "ui/ui_actions.h"
#include "ui/ui_core.h"

namespace qv {

int headerHit(int x, int y) {
  for (int i = 0; i < kHeaderButtons; ++i) {
    if (headerButton(i).contains({x, y})) return i;
  }
  return -1;
}

int tabAt(int x, int y) {
  if (!kTabStrip.contains({x, y})) return -1;
  for (int i = 0; i + 1 < static_cast<int>(tabEdges.size()); ++i) {
    // Half-open ranges: an x on a shared edge belongs to the tab on its right.
    if (x >= tabEdges[i] && x < tabEdges[i + 1]) return i;
  }
  return -1;
}

int rankingRowAt(int y, int pageIndex) {
  // Integer division truncates towards zero, so without this test a y just above the list would
  // count as its first row.
  if (y < kRankingTop) return -1;
  // An index into the whole list, not the page: the third row of page 1 is 5 + 2 = 7.
  return kRowsPerPage * pageIndex + (y - kRankingTop) / kRankingPitch;
}

int scoreRowAt(int y, int pageIndex) {
  if (y < kScoreRows.Top || y >= kScoreRows.Bottom) return -1;
  return kRowsPerPage * pageIndex + (y - kScoreTop) / kScorePitch;
}

gameSwitch gameSwitchAt(int x, int y) {
  // Matched to kSwitchEntries by position, so both must keep the same order and length.
  constexpr gameSwitch kinds[] = {gameSwitch::build, gameSwitch::score, gameSwitch::self};
  for (std::size_t i = 0; i < kSwitchEntries.size(); ++i) {
    if (kSwitchEntries[i].Hit.contains({x, y})) return kinds[i];
  }
  return gameSwitch::none;
}

int itemSlotAt(int x, int y) {
  if (!kItemRow.contains({x, y})) return -1;
  return (x - kItemRowLeft) / kItemPitch;
}

// Only x decides: y is fixed at the footer's top edge, so callers must already know the pointer is
// in the footer.
footerAction footerHit(overlayTab tab, int x) {
  // The view's own table says which control is where.
  switch (controlAt(viewControls(tab, false), {x, kFooterTop})) {
    case control::previous: return footerAction::previous;
    case control::next: return footerAction::next;
    case control::random: return footerAction::random;
    case control::changeAccount: return footerAction::changeAccount;
    case control::sync: return footerAction::sync;
    case control::backToRanking: return footerAction::backToRanking;
    default: return footerAction::none;
  }
}

// ---- the sync journal ----------------------------------------------------------------------

int journalRowAt(int x, int y) {
  if (!kJournalRows.contains({x, y})) return -1;
  return (y - kJournalTop) / kJournalPitch;
}

namespace {

// The journal's view is the one shown, by the snapshot the user sees.
bool inJournal(const uiState& ui, const surfaceSnapshot& shown) { return journalShown(ui, shown.Sync.Dashboard); }

// Profil shows the journal's line: an account, the pairing field put away.
bool onJournalLine(const uiState& ui, const surfaceSnapshot& shown) {
  return ui.currentTab == overlayTab::profile && !ui.journalOpen && shown.Sync.Dashboard.Connected && !ui.showPair;
}

}  // namespace

bool journalClick(uiCore& core, panelView& view, int x, int y) {
  const uiState& ui = core.ui();
  const sharedSnapshot shown = core.currentSnapshot();
  if (onJournalLine(ui, *shown)) {
    if (!kJournalLine.contains({x, y})) return false;
    openJournal(core);
    return true;
  }
  if (!inJournal(ui, *shown)) return false;
  const control hit = controlAt(journalControls(), {x, y});
  if (y >= kFooterTop) {
    if (hit == control::next) journalNavigate(core, view, 1);
    if (hit == control::previous) journalNavigate(core, view, -1);
    // Taken even when no arrow was hit, so panelFace does not go on to Profil's own footer
    // actions.
    return true;
  }
  const int onPage = journalRowAt(x, y);
  if (onPage < 0) return true;
  const std::vector<journalRow> rows = journalRows(*shown->Sync.Journal);
  const std::size_t at = static_cast<std::size_t>(kRowsPerPage * view.PageIndex + onPage);
  // A last page may be part empty; a click below its rows is taken but does nothing.
  if (at >= rows.size()) return true;
  // On a row that cannot be retried, this spot falls through and selects the row like the rest of
  // it.
  if (hit == control::retry && rows[at].CanRetry) {
    retryGame(core, rows[at].GameID, "panel");
    return true;
  }
  // Kept as a game id, not an index, so the choice stays with its game if the rows shift.
  view.JournalSelected = rows[at].GameID;
  core.effects().surfacesChanged();
  return true;
}

bool journalNavigate(uiCore& core, panelView& view, int step) {
  const sharedSnapshot shown = core.currentSnapshot();
  if (!inJournal(core.ui(), *shown)) return false;
  const int pages = pageCount(static_cast<int>(shown->Sync.Journal->Newest.size()));
  view.PageIndex = within(view.PageIndex + step, pages);
  // The same place on another page is another row, so the hover waits for the next pointer move.
  view.JournalHover = -1;
  core.effects().surfacesChanged();
  return true;
}

bool journalMouse(uiCore& core, panelView& view, int x, int y) {
  const sharedSnapshot shown = core.currentSnapshot();
  if (!inJournal(core.ui(), *shown)) return false;
  const int onPage = journalRowAt(x, y);
  const int rows = static_cast<int>(shown->Sync.Journal->Newest.size());
  // With 7 rows, place 2 on page 1 gives 5 + 2 = 7, which is no row, so nothing is hovered.
  const int hover = onPage >= 0 && kRowsPerPage * view.PageIndex + onPage < rows ? onPage : -1;
  if (hover != view.JournalHover) {
    view.JournalHover = hover;
    core.effects().surfacesChanged();
  }
  return true;
}

}  // namespace qv
