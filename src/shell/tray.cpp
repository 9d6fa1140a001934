/*
 * Turns the UI state into the icon's menu and the icon's mouse messages into actions, keeping no
 * state of its own.
 */
#include "shell/tray.h"

#include "base/window_messages.h"

namespace qv {

std::vector<menuItem> trayMenu(const uiState& ui) {
  // Lock and opacity only mean something for the overlay.
  const unsigned overlayOnly = ui.overlayMode ? 0 : mfGrayed;
  // Entries appear in this order, and each id is what trackPopupMenu returns when its entry is
  // chosen.
  return {
      {cmdOverlayMode, "Overlay", ui.overlayMode ? mfChecked : 0u},
      {cmdShow, "Deschide Quarvelin", 0},
      {cmdHideToTray, "Ascunde complet lângă ceas", 0},
      {cmdSync, "Sincronizează acum · Ctrl+Shift+S", 0},
      {cmdToggleOverlay, "Arată / ascunde · Ctrl+Shift+O", 0},
      {cmdOverlayLock, "Blochează / deblochează mutarea overlay-ului", overlayOnly},
      {cmdOverlayOpacity, "Transparență overlay: 90% / 75% / 60% opac", overlayOnly},
      {cmdOpenSite, "Deschide site-ul", 0},
      {cmdQuit, "Închide aplicația", 0},
  };
}

trayAction trayIconAction(unsigned mouseMessage) {
  switch (mouseMessage) {
    // A double-click also delivers button-up messages, so it asks for show more than once; showing
    // must be harmless to repeat.
    case wmLButtonUp:
    case wmLButtonDblClk: return trayAction::show;
    case wmRButtonUp: return trayAction::menu;
    default: return trayAction::none;
  }
}

}  // namespace qv
