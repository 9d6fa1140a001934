// The parts of the panel that are called in their place but draw nothing
// yet: the header buttons and their hint, the live game, a player's matches
// and the profile. The frame around them, and the pairing controls on the
// profile, are complete without them.
#include "panel/views.h"

namespace qv {

void drawHeaderButtons(painter&, const uiState&, const panelScene&) {}
void drawHeaderHint(painter&, const uiState&, const panelScene&) {}
void drawCompactGame(painter&, uiState&, const panelScene&) {}
void drawHistoryView(painter&, uiState&, const panelScene&) {}
void drawProfileView(painter&, const uiState&, const panelScene&) {}

}  // namespace qv
