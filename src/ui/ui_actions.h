// What the user can do, once for both faces: the drawn panel's pointer code
// and the page's messages both end in these functions, so a click means the
// same thing whichever face took it. Each changes the UI state and asks the
// rest of the program (uiHost) for what lies outside it: loading, the
// window, the sync worker, the browser.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "overlay/overlay_data.h"
#include "sync/ui_channel.h"
#include "ui/snapshot.h"
#include "ui/ui_state.h"

namespace qv {

inline constexpr const char* kEnterCodeText = "Scrie /sync în Discord, apoi introdu codul aici.";
// What a code that cannot be one gets, on either face.
inline constexpr const char* kPairingCodeHint = "Codul are 12–14 caractere: cifre, A–F și cratime.";

// The pairing code: 12 to 14 bytes of hexadecimal digits and hyphens.
bool isPairingCode(std::string_view code);

// Everything an action may ask of the rest of the program.
class uiHost {
 public:
  virtual ~uiHost() = default;

  // A new snapshot of what the faces show, which becomes the current one:
  // taken by the face that is about to show it (a paint, the page's state).
  virtual sharedSnapshot takeSnapshot() = 0;
  // The one last taken (one is taken when there is none yet): what the user
  // sees now, which clicks and the pointer are read against.
  virtual sharedSnapshot currentSnapshot() = 0;

  virtual void requestOverlay(bool force) = 0;
  // Resizes, relayouts and repaints both faces.
  virtual void overlayRepaint() = 0;
  virtual void hideToTray() = 0;
  virtual void syncWebUI() = 0;
  virtual void publishWebUI() = 0;
  // ReleaseCapture, then the window follows the pointer as if dragged by
  // its caption.
  virtual void dragWindow() = 0;
  virtual void setOverlayMode(bool on) = 0;
  virtual void setOverlayOpacity(int percent, bool persist) = 0;
  // Offers a command to the sync worker; source names the face for the log.
  virtual void enqueue(const std::string& command, const char* source) = 0;
  virtual void setStatus(std::string text) = 0;
  virtual void launchSite() = 0;
  virtual void showLicenses() = 0;
  virtual void startRandom() = 0;
  // Empties the Random result line unless a request is running.
  virtual void dismissRandom() = 0;
  // Puts the caret in the drawn panel's code field (nothing for the page).
  virtual void focusPairingField() = 0;
};

// A tab of the strip (0 to 4), afresh even when it is the one shown: first
// page, first match, no focused player or hovered item, no opened player.
void openTab(uiState& ui, uiHost& host, overlayTab tab);
// A leaderboard row's player: tab 5 with that player's matches, from the
// first. Nothing for a name the board does not hold.
void openPlayer(uiState& ui, uiHost& host, const std::string& name);
// "‹ Înapoi" from a player's matches: the Last 10 board, on the page of
// rows the player was opened from.
void backToBoard(uiState& ui, uiHost& host);
// "Istoricul meu": the user's own matches, or the pairing field without an
// account.
void openMyHistory(uiState& ui, uiHost& host);
// A refresh the user asked for: the loader goes to the source now.
void refreshNow(uiState& ui, uiHost& host);
void toggleCollapse(uiState& ui, uiHost& host);
void hideWindow(uiState& ui, uiHost& host);
void dragWindow(uiState& ui, uiHost& host);
void setOverlayMode(uiState& ui, uiHost& host, bool on);
// Only in overlay mode; persist saves it (a preview does not).
void setOpacity(uiState& ui, uiHost& host, int percent, bool persist);
void syncNow(uiState& ui, uiHost& host, const char* source);
// What a code typed by the user (trimmed here) leads to: the worker's
// command when it can be a code, else the status line that says what to type.
struct pairingOutcome {
  std::string Command;  // "pair:<code>", or empty
  std::string Status;   // set when Command is empty
};
pairingOutcome pairingFor(std::string_view typed);
// The same, carried out: queued, or the status line shown. True when queued.
bool pairWithCode(uiState& ui, uiHost& host, std::string_view typed, const char* source);
// The pairing field offered ("Schimbă contul"), also for a paired user, or
// put away.
void openPairingField(uiState& ui, uiHost& host);
void cancelPairing(uiState& ui, uiHost& host);
// Random: only from the Campionat tab.
void askRandom(uiState& ui, uiHost& host);
void dismissRandom(uiState& ui, uiHost& host);
// "Jurnal" on Profil: the sync journal's view, from its first page, no row
// picked (without an account, the pairing field). Profil stays the tab;
// openTab and the pairing field leave the view.
void openJournal(uiState& ui, uiHost& host);
// "Reîncearcă": the worker is asked to put the game back in the queue
// ("retry:<id>"). Only for a game the journal shown holds, ignored or
// waiting; true when queued.
bool retryGame(uiState& ui, uiHost& host, std::string_view gameID, const char* source);
void openSite(uiState& ui, uiHost& host);
void openLicenses(uiState& ui, uiHost& host);

}  // namespace qv
