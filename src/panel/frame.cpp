/*
 * Draws the panel's frame and chooses between its pictures. drawOverlay is the entry: while the
 * web page is active it only fills the page's area, otherwise it draws either the collapsed strip,
 * whose status line comes from collapsedStatus, or the expanded overlay, whose body depends on the
 * current tab. The functions keep no state between calls; they read the UI state and the scene,
 * and the order of painter calls decides what lies on top.
 */
#include "panel/frame.h"

#include <algorithm>
#include <cstdint>

#include "base/saturating.h"
#include "base/text.h"
#include "overlay/overlay_feed.h"
#include "panel/theme.h"
#include "panel/views.h"
#include "ui/text_caps.h"

namespace qv {

namespace {

// The web page's surface, by the window's size at 96 DPI.
int webSurfaceHeight(const uiState& ui) {
  if (ui.collapsed) return ui.overlayMode ? kWideCollapsedHeight : kCollapsedHeight;
  return ui.overlayMode ? kWideExpandedHeight : kExpandedHeight;
}

std::string cut(std::string_view name) { return std::string(clipped(name, kNameCap)); }

// "12:34   ·   12 — 9": the clock in whole seconds, then each side's kills.
std::string gameLine(const liveGame& game) {
  // Minutes do not roll over into hours: 3725.9 is cut to 3725, then 3725 / 60 = 62 and 3725 % 60
  // = 5 give "62:05".
  const long long seconds = saturatingTruncate(game.Data.Time);  // the fraction dropped
  const teamKills kills = killsBySide(game);
  return stringPrintf("%02lld:%02lld   ·   %lld — %lld", seconds / 60, seconds % 60, static_cast<long long>(kills.Order),
                      static_cast<long long>(kills.Chaos));
}

void drawTabStrip(painter& p, overlayTab currentTab) {
  const int selected = selectedTab(currentTab);
  // Label i spans tabEdges[i] to tabEdges[i + 1] less the gap, so tabEdges must hold at least one
  // entry more than tabLabels.
  for (int i = 0; i < static_cast<int>(tabLabels.size()); ++i) {
    p.overlayTextAt(tabLabels[i], tabEdges[i], kTabLabelTop, tabEdges[i + 1] - tabEdges[i] - kTabGap, kTabLabelHeight,
                    i == selected ? palette.Accent : palette.Secondary, fontId::small, align::centre);
  }
  // With -1 no label took the accent colour above, and there is no edge to index for the mark.
  if (selected >= 0) {
    p.fill(tabEdges[selected], kTabMarkTop, tabEdges[selected + 1] - kTabGap, kTabMarkTop + 1, palette.Accent);
  }
}

}  // namespace

// The player view is marked under the profile label, from its own case. Other tabs use their
// number, and one beyond the labels gives -1, which callers must test before using it as an index.
int selectedTab(overlayTab currentTab) {
  if (currentTab == overlayTab::player) return tabNumber(overlayTab::profile);
  const int n = tabNumber(currentTab);
  return n >= 0 && n < static_cast<int>(tabLabels.size()) ? n : -1;
}


// Later blocks overwrite earlier ones: the game line first, then the series, then whatever the
// current tab prefers. A block with nothing to show leaves the text as it was.
std::string collapsedStatus(const uiState& ui, const panelScene& scene) {
  const overlayContent& c = scene.shown().Content;
  // Tested before Failed, so a failure with an empty key still reads as loading.
  if (c.Key.empty()) return kLoadingNote;
  if (c.Failed) return "Offline · deschide pentru datele păstrate";

  std::string text = "Niciun meci în desfășurare";
  if (c.Game) text = gameLine(*c.Game);
  if (c.Series) {
    const overlaySeries& s = *c.Series;
    // The else branch is reached only when c.Game is set, which its dereferences rely on. A series
    // that does not match the game there leaves the plain game line.
    if (ui.currentTab == overlayTab::championship || !c.Game) {
      text = "Campionat #" + cut(s.ID) +
             stringPrintf("   ·   %lld — %lld", static_cast<long long>(s.Score1), static_cast<long long>(s.Score2));
    } else if (seriesMatchesGame(&s, &*c.Game, scene.shown().Sync.Dashboard.PlayerKey,
                                 scene.shown().Sync.Dashboard.Owner)) {
      text = gameLine(*c.Game) + stringPrintf("  |  BO3 %lld–%lld", static_cast<long long>(s.Score1),
                                              static_cast<long long>(s.Score2));
    }
  }
  if (ui.currentTab == overlayTab::last10 || ui.currentTab == overlayTab::overall) {
    const std::vector<boardRow> rows = boardRows(c.Players, ui.currentTab);
    if (!rows.empty()) text = "#1 " + cut(rows[0].Name) + stringPrintf("   ·   %.2f", rows[0].Rating);
  }
  // The empty check must come first, because the lookup needs at least one build.
  if (ui.currentTab == overlayTab::player && !c.Builds.empty()) {
    const auto at = static_cast<std::size_t>(within(scene.View.HistoryIndex, static_cast<int>(c.Builds.size())));
    const historyBuild& m = c.Builds[at];
    text = cut(m.Champion) + stringPrintf("   ·   %lld / %lld / %lld   ·   %.2f", static_cast<long long>(m.Kills),
                                          static_cast<long long>(m.Deaths), static_cast<long long>(m.Assists),
                                          m.Rating);
  }
  // Unlike the leaderboard and player blocks, this one replaces the text in either case, so a
  // running game is not shown here on the profile tab.
  if (ui.currentTab == overlayTab::profile) {
    const dashboard& d = scene.shown().Sync.Dashboard;
    text = d.Connected ? "Profil · " + cut(d.Owner) : "Conectează contul în Profil";
  }
  return text;
}

void drawOverlay(painter& p, const uiState& ui, const panelScene& scene) {
  if (ui.webActive) {
    // The page covers the window; only what shows around it is painted.
    p.fill(0, 0, kPanelWidth, webSurfaceHeight(ui), palette.Strip);
    // Returning here also skips WebFallback, which runs only over the panel's own pictures.
    return;
  }
  if (ui.collapsed) {
    drawCollapsedStrip(p, ui, scene);
  } else {
    drawCompactOverlay(p, ui, scene);
  }
  // Always the very last step, over whichever picture was drawn.
  if (scene.WebFallback) scene.WebFallback(p);
}

void drawCollapsedStrip(painter& p, const uiState& ui, const panelScene& scene) {
  p.fill(0, 0, kPanelWidth, kCollapsedHeight, palette.Strip);
  if (scene.Logo != nullptr) p.drawLogo(*scene.Logo, 12, 6, 15, 18);
  p.overlayTextAt("Quarvelin", 34, 4, 152, 25, palette.Primary, fontId::normal, align::left);
  // A locked overlay hidden in the tray keeps its buttons out of the picture.
  if (!(ui.overlayLocked && !ui.surfaceVisible)) drawHeaderButtons(p, ui, scene);
  p.overlayTextAt(collapsedStatus(ui, scene), 12, 33, 296, 25, palette.Accent, fontId::normal, align::left);
  // Drawn last so that nothing else in the strip can cover the hint.
  drawHeaderHint(p, ui, scene);
}

void drawCompactOverlay(painter& p, const uiState& ui, const panelScene& scene) {
  p.fill(0, 0, kPanelWidth, kExpandedHeight, palette.Panel);
  if (scene.Logo != nullptr) p.drawLogo(*scene.Logo, 12, 7, 12, 15);
  p.overlayTextAt("QUARVELIN", 32, 8, 155, 16, palette.Secondary, fontId::small, align::left);
  if (!scene.PassThrough) drawHeaderButtons(p, ui, scene);
  drawTabStrip(p, ui.currentTab);
  p.fill(kSeparator.Left, kSeparator.Top, kSeparator.Right, kSeparator.Bottom, palette.Separator);

  // The championship and profile tabs are not held back by the noData test below.
  // drawChampionshipView makes that test itself, after the Random result, which can be shown
  // without feed data.
  switch (ui.currentTab) {
    case overlayTab::championship: drawChampionshipView(p, ui, scene); break;
    case overlayTab::profile:
      if (journalShown(ui, scene.shown().Sync.Dashboard)) {
        drawJournalView(p, ui, scene);
      } else {
        drawProfileView(p, ui, scene);
      }
      break;
    // These four share one test: without data each shows the freshness line instead of its view.
    // Past it, the final else serves both leaderboards.
    case overlayTab::live:
    case overlayTab::last10:
    case overlayTab::overall:
    case overlayTab::player:
      if (noData(scene.shown().Content)) {
        drawFreshness(p, ui, scene);
      } else if (ui.currentTab == overlayTab::player) {
        drawHistoryView(p, ui, scene);
      } else if (ui.currentTab == overlayTab::live) {
        drawCompactGame(p, ui, scene);
      } else {
        drawRankingView(p, ui, scene);
      }
      break;
    // The recommendations tab ends up here: header, tab strip and separator are drawn, and the
    // body stays empty.
    default: break;
  }
  drawHeaderHint(p, ui, scene);
}

void compactFooter(painter& p, const panelView& view, std::string_view text, int page, int pages) {
  // While an item is hovered, its clipped name takes the place of the footer text.
  p.overlayTextAt(view.HoveredItem.empty() ? text : clipped(view.HoveredItem, kNameCap), kFooterText,
                  palette.Secondary, fontId::small, align::left);
  // Pages count from 0. With pages = 3, page 0 dims the left arrow and page 2 the right one, since
  // 2 < 3 - 1 is false; a single page gets no arrows.
  if (pages < 2) return;
  p.overlayTextAt("‹", rectAt(kPreviousArrow.Left, kFooterTop, kArrowWidth, kFooterActionHeight),
                  page < 1 ? palette.Secondary : palette.Primary, fontId::normal, align::centre);
  p.overlayTextAt("›", rectAt(kNextArrow.Left, kFooterTop, kArrowWidth, kFooterActionHeight),
                  page < pages - 1 ? palette.Primary : palette.Secondary, fontId::normal, align::centre);
}

}  // namespace qv
