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
    if (x >= tabEdges[i] && x < tabEdges[i + 1]) return i;
  }
  return -1;
}

int rankingRowAt(int y, int pageIndex) {
  if (y < kRankingTop) return -1;
  return kRowsPerPage * pageIndex + (y - kRankingTop) / kRankingPitch;
}

int scoreRowAt(int y, int pageIndex) {
  if (y < kScoreRows.Top || y >= kScoreRows.Bottom) return -1;
  return kRowsPerPage * pageIndex + (y - kScoreTop) / kScorePitch;
}

gameSwitch gameSwitchAt(int x, int y) {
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

footerAction footerHit(overlayTab tab, int x) {
  struct region {
    footerAction Action;
    rect Area;
  };
  static constexpr region paging[] = {{footerAction::previous, kPreviousArrow}, {footerAction::next, kNextArrow}};
  static constexpr region championship[] = {{footerAction::random, kRandomAction}};
  static constexpr region profile[] = {{footerAction::changeAccount, kChangeAccountAction},
                                       {footerAction::sync, kSyncAction}};
  static constexpr region player[] = {{footerAction::backToRanking, kBackToRankingAction},
                                      {footerAction::previous, kPreviousArrow},
                                      {footerAction::next, kNextArrow}};
  std::span<const region> regions = paging;
  if (tab == overlayTab::championship) regions = championship;
  if (tab == overlayTab::profile) regions = profile;
  if (tab == overlayTab::player) regions = player;
  for (const region& r : regions) {
    if (r.Area.contains({x, kFooterTop})) return r.Action;
  }
  return footerAction::none;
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
  if (y >= kFooterTop) {
    if (kNextArrow.contains({x, y})) journalNavigate(core, view, 1);
    if (kPreviousArrow.contains({x, y})) journalNavigate(core, view, -1);
    return true;
  }
  const int onPage = journalRowAt(x, y);
  if (onPage < 0) return true;
  const std::vector<journalRow> rows = journalRows(*shown->Sync.Journal);
  const std::size_t at = static_cast<std::size_t>(kRowsPerPage * view.PageIndex + onPage);
  if (at >= rows.size()) return true;
  if (x >= kJournalRetryLeft && rows[at].CanRetry) {
    retryGame(core, rows[at].GameID, "panel");
    return true;
  }
  view.JournalSelected = rows[at].GameID;
  core.effects().surfacesChanged();
  return true;
}

bool journalNavigate(uiCore& core, panelView& view, int step) {
  const sharedSnapshot shown = core.currentSnapshot();
  if (!inJournal(core.ui(), *shown)) return false;
  const int pages = pageCount(static_cast<int>(shown->Sync.Journal->Newest.size()));
  view.PageIndex = within(view.PageIndex + step, pages);
  view.JournalHover = -1;
  core.effects().surfacesChanged();
  return true;
}

bool journalMouse(uiCore& core, panelView& view, int x, int y) {
  const sharedSnapshot shown = core.currentSnapshot();
  if (!inJournal(core.ui(), *shown)) return false;
  const int onPage = journalRowAt(x, y);
  const int rows = static_cast<int>(shown->Sync.Journal->Newest.size());
  const int hover = onPage >= 0 && kRowsPerPage * view.PageIndex + onPage < rows ? onPage : -1;
  if (hover != view.JournalHover) {
    view.JournalHover = hover;
    core.effects().surfacesChanged();
  }
  return true;
}

}  // namespace qv
