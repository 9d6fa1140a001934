// Tabs 2 ("Last 10") and 3 ("Overall"): the ranked players five a page, each
// with rank, most played champion, name, win rate and rating.
#include <algorithm>

#include "base/saturating.h"
#include "base/text.h"
#include "overlay/overlay_feed.h"
#include "panel/theme.h"
#include "panel/views.h"
#include "ui/text_caps.h"

namespace qv {

namespace {

// Takes the zero-based place in the whole ranking, not the row on the page, so only places 1 to 3
// get their own colours; index 3 and beyond fall to the secondary colour.
std::uint32_t rankColour(std::size_t index) {
  switch (index) {
    case 0: return palette.Accent;
    case 1: return palette.SecondRank;
    case 2: return palette.ThirdRank;
    default: return palette.Secondary;
  }
}

}  // namespace

void drawRankingView(painter& p, const uiState& ui, const panelScene& scene) {
  const bool overall = ui.currentTab == overlayTab::overall;
  const std::vector<boardRow> rows = boardRows(scene.shown().Content.Players, ui.currentTab);
  const int count = static_cast<int>(rows.size());
  const int pages = pageCount(count);
  // The stored index can lie past the last page once the list shrinks, so rows and footer both use
  // this bounded copy.
  const int page = within(scene.View.PageIndex, pages);
  const auto mine = userNamesIn(scene.shown().Content.Players, scene.shown().Content.Series, scene.shown().Sync.Dashboard).Board;

  // The upper bound stops a short last page at the list's end: with five a page and 7 players,
  // page 1 draws indexes 5 and 6.
  for (int i = kRowsPerPage * page; i < std::min(kRowsPerPage * page + kRowsPerPage, count); ++i) {
    const boardRow& row = rows[i];
    // The remainder restarts the rows at the top of each page, so index 6 takes the second slot.
    const int y = kRankingTop + kRankingPitch * (i % kRowsPerPage);
    const std::uint32_t rank = rankColour(static_cast<std::size_t>(i));
    p.overlayTextAt(std::to_string(i + 1), 12, y, 20, 16, rank, fontId::small, align::left);
    p.image(scene.Assets, "champion/" + row.Champion, 36, y + 1, 14);
    // Matched on the whole name, drawn cut as the page is given it.
    p.overlayTextAt(clipped(row.Name, kNameCap), 57, y, 158, 16, row.Name == mine ? palette.Accent : palette.Primary,
                    fontId::small, align::left);
    // The cast matches %lld, since a printf-style format doesn't convert its arguments.
    const auto rate = static_cast<long long>(wholePercent(row.Wins, row.Games));
    p.overlayTextAt(stringPrintf("%lld%%", rate), 224, y, 40, 16, palette.Secondary, fontId::small, align::left);
    p.overlayTextAt(stringPrintf("%.2f", row.Rating), 268, y, 40, 16, rank,
                    fontId::small, align::right);
  }

  // Failed content swaps the page count for the freshness line. Otherwise the zero-based page is
  // shown from 1, with a total of at least 1.
  const std::string footer =
      scene.shown().Content.Failed
          ? overlayFreshness(scene.shown().Content, ui.currentTab, scene.Now)
          : stringPrintf("%d/%d · ultimele %d / jucător", page + 1, std::max(pages, 1), overall ? 100 : 10);
  compactFooter(p, scene.View, footer, page, pages);
}

}  // namespace qv
