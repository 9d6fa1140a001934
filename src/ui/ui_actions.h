// What the user can do, once for both faces: the drawn panel's pointer code
// and the page's messages both end in these functions, so a click means the
// same thing whichever face took it. Each changes the core's UI state, asks
// the rest of the program (uiEffects) for what lies outside it (loading, the
// window, the sync worker, the browser) and says once that the surfaces
// changed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "overlay/overlay_data.h"
#include "sync/ui_channel.h"
#include "ui/lobby_rows.h"
#include "ui/snapshot.h"
#include "ui/ui_core.h"
#include "ui/ui_state.h"

namespace qv {

inline constexpr const char* kEnterCodeText = "Scrie /sync în Discord, apoi introdu codul aici.";
// What a code that cannot be one gets, on either face.
inline constexpr const char* kPairingCodeHint = "Codul are 12–14 caractere: cifre, A–F și cratime.";

// The pairing code: 12 to 14 bytes of hexadecimal digits and hyphens.
bool isPairingCode(std::string_view code);

// A tab of the strip (0 to 4), afresh even when it is the one shown (each
// face starts its own places from the first: viewsOpened), no opened player.
void openTab(uiCore& core, overlayTab tab);
// A leaderboard row's player: tab 5 with that player's matches, from the
// first. Nothing for a name the board does not hold.
void openPlayer(uiCore& core, const std::string& name);
// "‹ Înapoi" from a player's matches: the Last 10 board, on the page of
// rows the player was opened from.
void backToBoard(uiCore& core);
// "Istoricul meu": the user's own matches, or the pairing field without an
// account.
void openMyHistory(uiCore& core);
// A refresh the user asked for: the loader goes to the source now.
void refreshNow(uiCore& core);
void toggleCollapse(uiCore& core);
void hideWindow(uiCore& core);
void dragWindow(uiCore& core);
void setOverlayMode(uiCore& core, bool on);
// Only in overlay mode; persist saves it (a preview does not).
void setOpacity(uiCore& core, int percent, bool persist);
void syncNow(uiCore& core, const char* source);
// What a code typed by the user (trimmed here) leads to: the worker's
// command when it can be a code, else the status line that says what to type.
struct pairingOutcome {
  std::string Command;  // "pair:<code>", or empty
  std::string Status;   // set when Command is empty
};
pairingOutcome pairingFor(std::string_view typed);
// The same, carried out: queued, or the status line shown. True when queued.
bool pairWithCode(uiCore& core, std::string_view typed, const char* source);
// The pairing field offered ("Schimbă contul"), also for a paired user, or
// put away.
void openPairingField(uiCore& core);
void cancelPairing(uiCore& core);
// Random: only from the Campionat tab.
void askRandom(uiCore& core);
void dismissRandom(uiCore& core);
// "Jurnal" on Profil: the sync journal's view, opened afresh (from its
// first page, no row picked; without an account, the pairing field).
// Profil stays the tab; openTab and the pairing field leave the view.
void openJournal(uiCore& core);
// "Reîncearcă": the worker is asked to put the game back in the queue
// ("retry:<id>"). Only for a game the journal shown holds, ignored or
// waiting; true when queued.
bool retryGame(uiCore& core, std::string_view gameID, const char* source);
// "Creează lobby": only while the lobby's lines offer it (a client found in
// no lobby, the user a player of the championship); true when asked.
bool createLobby(uiCore& core);
// "Treci în echipa albastră/roșie": only to the user's drawn side, and only
// while the user sits on the other one; true when asked.
bool joinLobbyTeam(uiCore& core, int team);
void openSite(uiCore& core);
void openLicenses(uiCore& core);

}  // namespace qv
