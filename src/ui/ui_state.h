// The UI thread's shared state: one instance for the run, owned by the app
// controller and read by every surface. Nothing here is touched by another
// thread; tasks wake the UI thread by posting messages instead.
#pragma once

#include <cstdint>
#include <string>

#include "overlay/overlay_tab.h"

namespace qv {

inline constexpr int kDefaultAlpha = 230;  // 90 % until appearance.json is read

struct uiState {
  std::uintptr_t mainWindow = 0;  // the window's handle; 0 before it exists
  bool surfaceVisible = false;    // shown, not hidden to the notification area
  bool overlayMode = false;
  bool overlayLocked = false;     // click-through; overlay mode only, never saved
  int overlayAlpha = kDefaultAlpha;
  bool collapsed = false;         // only the header row shows
  bool showPair = true;           // the pairing field is offered on the Profil page
  overlayTab currentTab = overlayTab::live;
  std::string buildPlayer;        // whose matches tab 5 shows, opened from a row or the profile
  bool trayReady = false;         // the notification-area icon exists
  bool webActive = false;         // the web page paints instead of the native panel
  bool webStarting = false;
  bool shuttingDown = false;
  int uiScale = 96;               // screen DPI

  // The panel's view state (changed by pointer input, clamped by drawing).
  int pageIndex = 0;              // page of 5 rows: rankings and the live game's score list
  int historyIndex = 0;           // match shown on tab 5
  int gameView = 0;               // live game: 0 build, 1 score list
  int recommendationIndex = 0;    // recommended build shown
  std::string focusedPlayer;      // live player whose detail is shown; empty = none
  std::string hoveredItem;        // item name under the pointer, shown by the footer
  // The sync journal's view on Profil (paged by pageIndex).
  bool journalOpen = false;
  std::string journalSelected;    // the game id of the row clicked last; empty = none
  int journalHover = -1;          // the row under the pointer on the page shown; -1 = none
};

// A length at 96 DPI on this screen (integer division, as every layout uses).
constexpr int scaled(int value, int uiScale) { return value * uiScale / 96; }
// A device coordinate back in 96-DPI units, truncated toward zero.
constexpr int unscaled(int value, int uiScale) { return uiScale == 0 ? value : value * 96 / uiScale; }

}  // namespace qv
