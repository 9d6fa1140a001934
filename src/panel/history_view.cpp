// Tab 5: the recent matches of the player opened from a leaderboard row, one
// match at a time with its champion, result, rating and items.
#include <algorithm>

#include "base/text.h"
#include "panel/theme.h"
#include "panel/views.h"
#include "ui/text_caps.h"

namespace qv {

// The match comes from the snapshot, but the player's name comes from the UI state. An empty list
// returns early, before anything is indexed.
void drawHistoryView(painter& p, const uiState& ui, const panelScene& scene) {
  const std::vector<historyBuild>& matches = scene.shown().Content.Builds;
  if (matches.empty()) {
    p.overlayTextAt("Niciun build disponibil", 12, 76, 296, 16, palette.Secondary, fontId::small, align::left);
    compactFooter(p, scene.View, "‹ Clasament", 0, 1);
    return;
  }
  const int count = static_cast<int>(matches.size());
  // The stored index may date from a longer list, so it goes through within before it is used as a
  // subscript.
  const int shown = within(scene.View.HistoryIndex, count);
  const historyBuild& m = matches[shown];
  p.overlayTextAt(std::string(clipped(m.Champion, kNameCap)) + " · " + std::string(clipped(ui.buildPlayer, kNameCap)),
                  12, 54, 237, 16, palette.Primary, fontId::small, align::left);
  p.overlayTextAt(stringPrintf("%.2f", m.Rating), 270, 54, 38, 16, palette.Accent, fontId::small, align::left);
  // Only a Win of exactly 1 reads as W; any other value shows L.
  p.overlayTextAt(stringPrintf("%s · %lld/%lld/%lld", m.Win == 1 ? "W" : "L", static_cast<long long>(m.Kills),
                               static_cast<long long>(m.Deaths), static_cast<long long>(m.Assists)),
                  12, 70, 296, 16, palette.Secondary, fontId::small, align::left);
  compactItems(p, scene, m.Items);
  // Each match is a page of its own: the third of eight shows as 3/8, and the arrows step between
  // matches.
  compactFooter(p, scene.View, stringPrintf("‹ Clasament · meci %d/%d", shown + 1, count), shown, count);
}

}  // namespace qv
