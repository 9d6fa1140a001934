/*
 * Builds one table of clickable regions per view at compile time and answers pointer lookups
 * against them. Each table starts with the shared header and tab strip and continues with the
 * view's own regions. A caller picks a table with viewControls or journalControls and passes it
 * with a point to controlAt, where the first hit wins, so the order of entries is part of the
 * behaviour. Points and regions must be in the same units.
 */
#include "ui/layout.h"

#include <iterator>

#include "ui/journal_rows.h"

namespace qv {

namespace {

// The header's regions: every view has them, the collapsed strip nothing else.
constexpr namedRect kHeaderControls[] = {
    {"caption", kCaptionArea, control::caption},       {"overlay mode", headerButton(0), control::overlayMode},
    {"refresh", headerButton(1), control::refresh},    {"collapse", headerButton(2), control::collapse},
    {"hide", headerButton(3), control::hide},
};
constexpr std::size_t kHeaderCount = std::size(kHeaderControls);

// The header, the tab strip, then the view's own regions.
template <std::size_t N>
constexpr auto withHeader(const namedRect (&own)[N]) {
  // Exactly as many slots as the loops fill: the live view's 8 regions give 5 + 1 + 8 = 14.
  std::array<namedRect, kHeaderCount + 1 + N> all{};
  std::size_t at = 0;
  for (const namedRect& r : kHeaderControls) all[at++] = r;
  all[at++] = {"tabs", kTabStrip, control::tabs};
  for (const namedRect& r : own) all[at++] = r;
  return all;
}

// The arrows must stay ahead of the footer band, which covers them: (260, 140) lies in both and
// has to give previous.
constexpr namedRect kLiveControlsOwn[] = {
    {"Build", kSwitchEntries[0].Hit, control::build},
    {"Scor", kSwitchEntries[1].Hit, control::score},
    {"Eu", kSwitchEntries[2].Hit, control::self},
    {"score rows", kScoreRows, control::scoreRows},
    {"items", kItemRow, control::items},
    {"previous", kPreviousArrow, control::previous},
    {"next", kNextArrow, control::next},
    {"back to the game", kFooterBand, control::backToGame},
};
// The lobby button lies inside the wide region below it, so it has to come first: (200, 60) gives
// lobbyButton, (100, 60) backToChampionship.
constexpr namedRect kChampionshipControlsOwn[] = {
    // Only while the lobby offers a press; else the region is the view's.
    {"lobby", kLobbyButton, control::lobbyButton},
    {"back to the championship", {0, kTabStrip.Bottom, kPanelWidth, kFooterTop}, control::backToChampionship},
    {"Random", kRandomAction, control::random},
};
constexpr namedRect kRankingControlsOwn[] = {
    {"rows", {0, kRankingTop, kPanelWidth, kFooterTop}, control::rows},
    {"previous", kPreviousArrow, control::previous},
    {"next", kNextArrow, control::next},
};
constexpr namedRect kProfileControlsOwn[] = {
    {"code field", kCodeEditBox, control::codeField},
    {"Leagă", kPairButtonBox, control::pairButton},
    {"Jurnal", kJournalLine, control::journal},
    {"Schimbă contul", kChangeAccountAction, control::changeAccount},
    {"Sync", kSyncAction, control::sync},
};
constexpr namedRect kPlayerControlsOwn[] = {
    {"items", kItemRow, control::items},
    {"‹ Clasament", kBackToRankingAction, control::backToRanking},
    {"previous", kPreviousArrow, control::previous},
    {"next", kNextArrow, control::next},
};

// The two parts of a row meet without overlap, as right edges are exclusive: x 243 gives rows, x
// 244 retry.
constexpr namedRect kJournalControlsOwn[] = {
    {"rows", {0, kJournalRows.Top, kJournalRetryLeft, kJournalRows.Bottom}, control::rows},
    {"Reîncearcă", {kJournalRetryLeft, kJournalRows.Top, kPanelWidth, kJournalRows.Bottom}, control::retry},
    {"previous", kPreviousArrow, control::previous},
    {"next", kNextArrow, control::next},
};

constexpr auto kLiveControls = withHeader(kLiveControlsOwn);
constexpr auto kChampionshipControls = withHeader(kChampionshipControlsOwn);
constexpr auto kRankingControls = withHeader(kRankingControlsOwn);
constexpr auto kProfileControls = withHeader(kProfileControlsOwn);
constexpr auto kPlayerControls = withHeader(kPlayerControlsOwn);
constexpr auto kJournalControls = withHeader(kJournalControlsOwn);

}  // namespace

// The spans point at constants with static lifetime, so callers may keep them. The journal is not
// considered here: Profil gives its own table even while the journal covers it.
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

control controlAt(std::span<const namedRect> controls, point p) {
  for (const namedRect& r : controls) {
    if (r.Area.contains(p)) return r.Id;
  }
  return control::none;
}

std::optional<rect> webNoteArea(const uiState& ui) {
  if (ui.currentTab != overlayTab::profile) return std::nullopt;
  // Tested before the journal, because journalCoversProfil ignores collapsing: a collapsed Profil
  // with the journal open still gives the strip's area.
  if (ui.collapsed) return kCollapsedWebNoteArea;
  if (journalCoversProfil(ui)) return std::nullopt;
  return kWebNoteArea;
}

}  // namespace qv
