#include "shell/panel_parts.h"

#include "panel/logo.h"
#include "panel/painter.h"

namespace qv {

panelScene panelParts::scene() {
  panelScene s;
  s.Content = feed().overlayData();
  s.Sync = sync().ui.snapshot();
  std::tie(s.RandomBusy, s.RandomMessage) = random().randomSnapshot();
  s.PassThrough = controller() != nullptr && controller()->modes().overlayPassThrough();
  s.Now = now();
  s.Logo = &logo_;
  s.Assets = &assets();
  return s;
}

void panelParts::paint(canvas& dc) {
  if (controller() == nullptr) return;
  uiState& ui = controller()->ui();
  painter p(dc, ui.uiScale);
  drawOverlay(p, ui, scene());
}

void panelParts::loadLogo() {
  // A logo that does not decode leaves the panels without one, silently.
  logo_ = logoSource_ ? qv::loadLogo(logoSource_()) : bitmap32{};
}

bool panelParts::clearHeaderHover() {
  const bool was = header_.Hover >= 0;
  header_.Hover = -1;
  return was;
}

void panelParts::pressHeader(int x, int y) {
  if (controller() == nullptr || controller()->modes().overlayPassThrough()) return;
  header_.Pressed = headerHit(x, y);
  if (header_.Pressed >= 0) {
    // Held while the button is down, so a release outside the window still ends the press.
    window().setCapture();
    controller()->invalidateSurfaces();
  }
}

bool panelParts::releaseHeader(int x, int y) {
  const int pressed = header_.Pressed;
  header_.Pressed = -1;
  window().releaseCapture();
  if (controller() != nullptr) controller()->invalidateSurfaces();
  return pressed >= 0 && headerHit(x, y) == pressed;
}

void panelParts::headerAction(int button) {
  windowModes& modes = controller()->modes();
  uiState& ui = controller()->ui();
  switch (button) {
    case 0:
      header_.Hover = -1;  // the window moves away from under the pointer
      modes.setOverlayMode(!ui.overlayMode);
      return;
    case 1: requestOverlay(true); return;
    case 2:
      ui.collapsed = !ui.collapsed;
      modes.overlayRepaint();
      return;
    case 3:
      header_.Hover = -1;
      modes.hideToTray();
      return;
    default: return;
  }
}

void panelParts::overlayClick(int x, int y) {
  if (controller() == nullptr) return;
  if (header_.Pressed >= 0 && y >= 30) {
    releaseHeader(x, y);  // only cancels the press
    return;
  }
  if (y < 30) {
    const int button = headerHit(x, y);
    if (releaseHeader(x, y)) headerAction(button);
    return;
  }
  if (!controller()->ui().collapsed) compactClick(x, y);
}

void panelParts::compactClick(int x, int y) {
  uiState& ui = controller()->ui();
  if (const int tab = tabAt(x, y); tab >= 0) {
    // A tab starts afresh, even the one already shown.
    ui.currentTab = static_cast<overlayTab>(tab);
    ui.pageIndex = 0;
    ui.historyIndex = 0;
    ui.focusedPlayer.clear();
    ui.hoveredItem.clear();
    requestOverlay(false);
    controller()->modes().overlayRepaint();
  }
  // Clicks in the views and on the footer have no effect yet.
}

}  // namespace qv
