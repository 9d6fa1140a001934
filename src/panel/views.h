// The views under the tab strip and the header's parts, one function each.
// The frame calls every one of them in its place; views that have no drawing
// yet are listed apart below.
#pragma once

#include "overlay/ui_state.h"
#include "panel/frame.h"
#include "panel/painter.h"

namespace qv {

// Tab 1: the active championship, or the Random result, and its own footer.
void drawChampionshipView(painter& p, const uiState& ui, const panelScene& scene);
// Tabs 2 and 3: five ranked players a page; stores the clamped page.
void drawRankingView(painter& p, uiState& ui, const panelScene& scene);
// The freshness line that stands in for a view without data.
void drawFreshness(painter& p, const uiState& ui, const panelScene& scene);

// Still without drawing: each is called where its picture belongs and draws
// nothing yet.
// The four header buttons (both pictures).
void drawHeaderButtons(painter& p, const uiState& ui, const panelScene& scene);
// The hint over the status line or the footer.
void drawHeaderHint(painter& p, const uiState& ui, const panelScene& scene);
// Tab 0: the live game.
void drawCompactGame(painter& p, uiState& ui, const panelScene& scene);
// Tab 5: one player's recent matches.
void drawHistoryView(painter& p, uiState& ui, const panelScene& scene);
// Tab 4: the profile around the pairing controls.
void drawProfileView(painter& p, const uiState& ui, const panelScene& scene);

}  // namespace qv
