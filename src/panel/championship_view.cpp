// Tab 1: the Random result while there is one, else the active series with
// its two teams, else an invitation to make teams; always its own footer
// with the Random action (never an item name from the pointer).
#include "base/text.h"
#include "overlay/overlay_feed.h"
#include "panel/theme.h"
#include "panel/views.h"
#include "ui/text_caps.h"

namespace qv {

namespace {

constexpr std::size_t kTeamsShown = 2;
constexpr std::size_t kPlayersShown = 5;

void drawSeries(painter& p, const overlaySeries& s, const std::optional<std::string>& mine) {
  p.overlayTextAt("BO3 #" + std::string(clipped(s.ID, kNameCap)), 12, 53, 100, 16, palette.Secondary, fontId::small,
                  align::left);
  p.overlayTextAt(stringPrintf("%lld — %lld", static_cast<long long>(s.Score1), static_cast<long long>(s.Score2)),
                  112, 52, 96, 18, palette.Accent, fontId::normal, align::centre);
  for (std::size_t t = 0; t < std::min(kTeamsShown, s.Teams.size()); ++t) {
    const auto& players = s.Teams[t].Players;
    for (std::size_t k = 0; k < std::min(kPlayersShown, players.size()); ++k) {
      const std::string& name = players[k].Name;
      p.overlayTextAt(clipped(name, kNameCap), t == 0 ? 12 : 165, 70 + 12 * static_cast<int>(k), 143, 16,
                      name == mine ? palette.Accent : palette.Primary, fontId::small, align::left);
    }
  }
}

}  // namespace

void drawChampionshipView(painter& p, const uiState& ui, const panelScene& scene) {
  const overlayContent& c = scene.shown().Content;
  if (!scene.shown().RandomMessage.empty()) {
    p.textAt(clipped(scene.shown().RandomMessage, kMessageCap), 12, 60, 308, 122, palette.Primary, fontId::small,
             dtWordBreak);
    p.overlayTextAt("Click aici pentru scor", 12, 117, 296, 16, palette.Secondary, fontId::small, align::left);
  } else if (noData(c)) {
    drawFreshness(p, ui, scene);
  } else if (c.Series) {
    drawSeries(p, *c.Series, userNamesIn(c.Players, c.Series, scene.shown().Sync.Dashboard).Series);
  } else {
    p.overlayTextAt("Niciun campionat activ", 12, 68, 296, 16, palette.Primary, fontId::small, align::left);
    p.overlayTextAt("Intră în voice și generează echipele.", 12, 88, 296, 16, palette.Secondary, fontId::small,
                    align::left);
  }
  p.overlayTextAt(c.Failed ? "Offline · date păstrate" : "Echipe din camera fixă", kChampionshipFooterText,
                  palette.Secondary, fontId::small, align::left);
  p.overlayTextAt(scene.shown().RandomBusy ? "Generez…" : "Random", kRandomText, palette.Accent, fontId::small,
                  align::centre);
}

void drawFreshness(painter& p, const uiState& ui, const panelScene& scene) {
  p.overlayTextAt(overlayFreshness(scene.shown().Content, ui.currentTab, scene.Now), 12, 76, 296, 16, palette.Secondary,
                  fontId::small, align::left);
}

}  // namespace qv
