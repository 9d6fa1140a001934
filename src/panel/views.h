// The views under the tab strip and the header's parts, one function each.
// The frame calls every one of them in its place.
#pragma once

#include <span>

#include "ui/journal_rows.h"
#include "ui/lobby_rows.h"
#include "ui/ui_state.h"
#include "panel/frame.h"
#include "panel/header.h"
#include "panel/painter.h"

namespace qv {

// Every view draws from the panel's positions as they are (scene.View),
// reading an index past the rows as the nearest row, and changes nothing.

// Tab 0: the live game (its clock and score, then the recommended build,
// the score list or one player's detail; the game itself while the focused
// player is not in it).
void drawCompactGame(painter& p, const uiState& ui, const panelScene& scene);
// Tab 1: the active championship, or the Random result, and its own footer;
// over the teams the lobby helper's button, in the teams its marks, in the
// footer its line.
void drawChampionshipView(painter& p, const uiState& ui, const panelScene& scene);
// A lobby mark's colour.
std::uint32_t markColour(lobbyMark mark);
// Tabs 2 and 3: five ranked players a page.
void drawRankingView(painter& p, const uiState& ui, const panelScene& scene);
// Tab 4: the profile around the pairing controls, the sync journal's counts
// and the button that opens it, with the Sync action.
void drawProfileView(painter& p, const uiState& ui, const panelScene& scene);
// Profil's sync journal instead of the profile (journalShown): five games a
// page.
void drawJournalView(painter& p, const uiState& ui, const panelScene& scene);
// An outcome's colour in the journal.
std::uint32_t toneColour(journalTone tone);
// Tab 5: one of a player's recent matches.
void drawHistoryView(painter& p, const uiState& ui, const panelScene& scene);
// The freshness line that stands in for a view without data.
void drawFreshness(painter& p, const uiState& ui, const panelScene& scene);

// A row of item icons: the first seven ids, each in its own 42-unit slot
// (an id of 0 leaves its slot empty).
void compactItems(painter& p, const panelScene& scene, std::span<const std::int64_t> ids);

}  // namespace qv
