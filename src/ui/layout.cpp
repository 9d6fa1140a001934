#include "ui/layout.h"

#include <iterator>

namespace qv {

namespace {

// The header's regions: every view has them, the collapsed strip nothing else.
constexpr namedRect kHeaderControls[] = {
    {"caption", kCaptionArea},      {"overlay mode", headerButton(0)}, {"refresh", headerButton(1)},
    {"collapse", headerButton(2)}, {"hide", headerButton(3)},
};
constexpr std::size_t kHeaderCount = std::size(kHeaderControls);

// The header, the tab strip, then the view's own regions.
template <std::size_t N>
constexpr auto withHeader(const namedRect (&own)[N]) {
  std::array<namedRect, kHeaderCount + 1 + N> all{};
  std::size_t at = 0;
  for (const namedRect& r : kHeaderControls) all[at++] = r;
  all[at++] = {"tabs", kTabStrip};
  for (const namedRect& r : own) all[at++] = r;
  return all;
}

constexpr namedRect kLiveControlsOwn[] = {
    {"Build", kSwitchEntries[0].Hit},
    {"Scor", kSwitchEntries[1].Hit},
    {"Eu", kSwitchEntries[2].Hit},
    {"score rows", kScoreRows},
    {"items", kItemRow},
    {"previous", kPreviousArrow},
    {"next", kNextArrow},
    {"back to the game", kFooterBand},
};
constexpr namedRect kChampionshipControlsOwn[] = {
    {"back to the championship", {0, kTabStrip.Bottom, kPanelWidth, kFooterTop}},
    {"Random", kRandomAction},
};
constexpr namedRect kRankingControlsOwn[] = {
    {"rows", {0, kRankingTop, kPanelWidth, kFooterTop}},
    {"previous", kPreviousArrow},
    {"next", kNextArrow},
};
constexpr namedRect kProfileControlsOwn[] = {
    {"code field", kCodeEditBox},
    {"Leagă", kPairButtonBox},
    {"Jurnal", kJournalLine},
    {"Schimbă contul", kChangeAccountAction},
    {"Sync", kSyncAction},
};
constexpr namedRect kPlayerControlsOwn[] = {
    {"items", kItemRow},
    {"‹ Clasament", kBackToRankingAction},
    {"previous", kPreviousArrow},
    {"next", kNextArrow},
};

constexpr namedRect kJournalControlsOwn[] = {
    {"rows", {0, kJournalRows.Top, kJournalRetryLeft, kJournalRows.Bottom}},
    {"Reîncearcă", {kJournalRetryLeft, kJournalRows.Top, kPanelWidth, kJournalRows.Bottom}},
    {"previous", kPreviousArrow},
    {"next", kNextArrow},
};

constexpr auto kLiveControls = withHeader(kLiveControlsOwn);
constexpr auto kChampionshipControls = withHeader(kChampionshipControlsOwn);
constexpr auto kRankingControls = withHeader(kRankingControlsOwn);
constexpr auto kProfileControls = withHeader(kProfileControlsOwn);
constexpr auto kPlayerControls = withHeader(kPlayerControlsOwn);
constexpr auto kJournalControls = withHeader(kJournalControlsOwn);

}  // namespace

std::span<const namedRect> viewControls(overlayTab tab, bool collapsed) {
  if (collapsed) return kHeaderControls;
  switch (tab) {
    case overlayTab::live: return kLiveControls;
    case overlayTab::championship: return kChampionshipControls;
    case overlayTab::last10:
    case overlayTab::overall: return kRankingControls;
    case overlayTab::profile: return kProfileControls;
    case overlayTab::player: return kPlayerControls;
    default: return {};
  }
}

std::span<const namedRect> journalControls() { return kJournalControls; }

std::optional<rect> webNoteArea(overlayTab tab, bool collapsed) {
  if (tab != overlayTab::profile) return std::nullopt;
  return collapsed ? kCollapsedWebNoteArea : kWebNoteArea;
}

}  // namespace qv
