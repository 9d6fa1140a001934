#include "panel/pointer.h"

#include <span>

#include "panel/frame.h"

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

}  // namespace qv
