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

  // The sync journal's view on Profil, opened from Profil's journal line.
  bool journalOpen = false;
  // Counts the views opened afresh (a tab, the journal): each face then
  // starts its own places (rows, scroll, match shown) from the first.
  unsigned viewsOpened = 0;
};

// A length at 96 DPI on this screen (integer division, as every layout uses).
constexpr int scaled(int value, int uiScale) { return value * uiScale / 96; }
// A device coordinate back in 96-DPI units, truncated toward zero.
constexpr int unscaled(int value, int uiScale) { return uiScale == 0 ? value : value * 96 / uiScale; }

}  // namespace qv
