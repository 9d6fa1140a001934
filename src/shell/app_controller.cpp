#include "shell/app_controller.h"

#include "base/files.h"
#include "base/guard.h"
#include "base/log.h"
#include "base/text.h"
#include "base/window_messages.h"
#include "shell/startup.h"
#include "shell/tray.h"

namespace qv {

namespace {

constexpr const char* kAppearanceFileName = "appearance.json";

// Signed 16-bit halves, as GET_X_LPARAM / GET_Y_LPARAM read them.
int lowWord(std::intptr_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF)); }
int highWord(std::intptr_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>((v >> 16) & 0xFFFF)); }

}  // namespace

appController::appController(windowOps& win, shellOps& shell, syncShared& sync, signal& quitSignal,
                             surfaceParts& parts, shellSettings settings)
    : win_(win),
      shell_(shell),
      sync_(sync),
      quitSignal_(quitSignal),
      parts_(parts),
      settings_(std::move(settings)),
      modes_(ui_, win_, *this, joinPath(settings_.dataFolder, kAppearanceFileName)) {}

void appController::applyAppearance(const appearance& saved) {
  ui_.overlayAlpha = alphaFromPercent(saved.Opacity);
  ui_.overlayMode = saved.Overlay;
}

bool appController::connected() { return sync_.ui.currentDashboard().Connected; }

void appController::setStatus(std::string text) { sync_.ui.setStatus(std::move(text)); }

std::optional<std::intptr_t> appController::handleMessage(unsigned message, std::uintptr_t wParam,
                                                          std::intptr_t lParam) {
  if (message >= kAppMessageFirst && message <= kAppMessageLast) return handlePrivate(message, lParam);
  if (taskbarCreated_ != 0 && message == taskbarCreated_) {
    // Explorer restarted: the icon is gone. Never leave the user with neither.
    addTray();
    if (!ui_.trayReady) modes_.showSurface(true);
    return 0;
  }
  const int x96 = unscaled(lowWord(lParam), ui_.uiScale);
  const int y96 = unscaled(highWord(lParam), ui_.uiScale);
  switch (message) {
    case wmDestroy:
      startupLog().log("window destroyed");
      ui_.shuttingDown = true;
      ui_.webActive = false;
      parts_.closeWebHost();
      modes_.closeOverlay();
      removeTray();
      parts_.stopOverlayFeed();
      quitSignal_.close();
      shell_.postQuitMessage(0);
      return 0;
    case wmClose:
      if (ui_.trayReady) {
        startupLog().log("window closed: hidden to the tray");
        modes_.hideToTray();
      } else {
        startupLog().log("window closed: no tray icon, quitting");
        shell_.destroyWindow();
      }
      return 0;
    case wmEraseBkgnd:
      return 1;  // the paint covers everything from an off-screen copy
    case wmSettingChange:
    case wmDisplayChange:
      if (ui_.overlayMode) {
        modes_.forgetDockMonitor();
        modes_.anchorOverlay();
      }
      return std::nullopt;
    case wmMouseActivate:
      // The overlay leaves the focus with the game unless the code field is offered.
      if (ui_.overlayMode && !modes_.takesKeyboard()) return maNoActivate;
      return std::nullopt;
    case wmNcHitTest: {
      if (ui_.webActive || ui_.overlayMode) return htClient;
      const point p = win_.screenToClient({lowWord(lParam), highWord(lParam)});
      if (scaledRect(kCaptionArea, ui_.uiScale).contains(p)) return htCaption;
      return std::nullopt;
    }
    case wmCommand:
      doCommand(static_cast<int>(wParam & 0xFFFF));
      return 0;
    case wmSysCommand: {
      const unsigned command = static_cast<unsigned>(wParam) & 0xFFF0;
      if (ui_.overlayMode && command == scMove) return 0;  // the docked overlay stays put
      if (command == scMinimize && ui_.trayReady) {
        modes_.hideToTray();
        return 0;
      }
      return std::nullopt;
    }
    case wmTimer:
      if (wParam == webStartTimer) {
        parts_.timeoutWebUI();
        return 0;
      }
      if (wParam == headerFeedbackTimer) {
        parts_.tickHeaderFeedback();
        return 0;
      }
      return std::nullopt;
    case wmMouseMove:
      parts_.moveHeaderPointer(x96, y96);
      parts_.overlayMouse(x96, y96);
      return 0;
    case wmLButtonDown:
      parts_.pressHeader(x96, y96);
      return 0;
    case wmLButtonUp:
      parts_.overlayClick(x96, y96);
      return 0;
    case wmMouseWheel:
      // Wheel down (or a zero delta) goes forward.
      parts_.overlayNavigate(highWord(static_cast<std::intptr_t>(wParam)) <= 0 ? 1 : -1);
      return 0;
    case wmCaptureChanged:
      parts_.releaseHeaderPress();
      invalidateSurfaces();
      return 0;
    case wmMouseLeave:
      if (parts_.clearHeaderHover()) invalidateSurfaces();
      return 0;
    case wmHotkey:
      hotkey(static_cast<int>(wParam));
      return 0;
    default:
      return std::nullopt;
  }
}

std::optional<std::intptr_t> appController::handlePrivate(unsigned message, std::intptr_t lParam) {
  switch (message) {
    case msgDashboard:
      applyDashboard();
      return 0;
    case msgTrayIcon:
      switch (trayIconAction(static_cast<unsigned>(lParam & 0xFFFF))) {
        case trayAction::show: modes_.showSurface(true); break;
        case trayAction::menu: popup(); break;
        case trayAction::none: break;
      }
      return 0;
    case msgPaired:
      ui_.showPair = false;
      applyDashboard();
      return 0;
    case msgActivate:
      startupLog().log("activated by another instance");
      modes_.showSurface(true);
      return 0;
    case msgLoadLogo:
      parts_.loadLogo();
      if (ui_.mainWindow != 0) win_.invalidate();
      return 0;
    case msgAddTray:
      addTray();
      startupLog().logf("tray ready=%s", ui_.trayReady ? "true" : "false");
      return 0;
    case msgOverlayChanged:
      if (ui_.surfaceVisible) modes_.overlayRepaint();
      return 0;
    case msgRandomDone:
      if (ui_.currentTab == overlayTab::championship) parts_.requestOverlay(true);
      modes_.overlayRepaint();
      return 0;
    case msgStartWeb:
      parts_.startWebUI();
      return 0;
    case msgWebAction:
      parts_.handleWebActions();
      return 0;
    case msgLoadWeb:
      parts_.loadWebUI();
      return 0;
    case msgDisposeWeb:
      parts_.disposeFailedWebUI();
      return 0;
    case msgWebReady:
      if (ui_.webStarting && !ui_.shuttingDown) parts_.webReady();
      return 0;
    default:
      return std::nullopt;
  }
}

void appController::hotkey(int id) {
  if (id == hotkeyToggle) {
    modes_.toggleOverlay();
  } else if (id == hotkeySync) {
    enqueueCommand("sync", "shortcut");
  }
}

bool appController::threadMessage(unsigned message, std::uintptr_t wParam) noexcept {
  if (message != wmHotkey) return false;
  guarded("hotkey", [&] { hotkey(static_cast<int>(wParam)); });
  return true;
}

bool appController::offerToDialog(unsigned message) const {
  return !ui_.webActive && !ui_.webStarting && ui_.surfaceVisible && message >= wmKeyFirst &&
         message <= wmKeyLast;
}

void appController::doCommand(int id) {
  switch (id) {
    case cmdPair: {
      const pairingOutcome outcome = pairingFor(shell_.controlText(idCodeEdit));
      if (outcome.Command.empty()) {
        // The code stays in the field for the user to correct.
        setStatus(outcome.Status);
        return;
      }
      enqueueCommand(outcome.Command, "pairing field");
      shell_.setControlText(idCodeEdit, "");
      return;
    }
    case cmdSync: enqueueCommand("sync", "command"); return;
    case cmdOpenSite: launchSite(); return;
    case cmdQuit:
      startupLog().log("quit requested");
      shell_.destroyWindow();
      return;
    case cmdShow: modes_.showSurface(true); return;
    case cmdTogglePair:
      ui_.showPair = !ui_.showPair;
      applyDashboard();
      if (ui_.showPair) shell_.setFocus(idCodeEdit);
      return;
    case cmdToggleOverlay: modes_.toggleOverlay(); return;
    case cmdOverlayLock: modes_.toggleOverlayLock(); return;
    case cmdOverlayOpacity: modes_.cycleOverlayOpacity(); return;
    case cmdHideToTray:
    case cmdHideToTrayAlt: modes_.hideToTray(); return;
    case cmdOverlayMode: modes_.setOverlayMode(!ui_.overlayMode); return;
    default: return;
  }
}

void appController::focusCodeField() {
  if (!ui_.webActive) shell_.setFocus(idCodeEdit);
}

void appController::enqueueCommand(const std::string& command, const char* source) {
  // Only this thread sends, so the room seen here is the room enqueue finds.
  const bool room = sync_.commandQueue.size() < sync_.commandQueue.capacity();
  const bool pairing = command.starts_with("pair:");
  enqueue(sync_, command);
  // The pairing code stays out of the log.
  startupLog().logf("%s %s (%s)", pairing ? "pairing" : "sync", room ? "queued" : "dropped: queue full", source);
}

void appController::applyDashboard() {
  const dashboard now = sync_.ui.currentDashboard();
  // An unpaired first start opens on the Profil page, where the code goes.
  if (!dashboardApplied_ && !now.Connected) ui_.currentTab = overlayTab::profile;
  if (!now.Connected) {
    ui_.showPair = true;
  } else if (!(dashboardApplied_ && lastConnected_ && now.Owner == lastOwner_)) {
    // Newly connected or another account: the field the user opened closes.
    ui_.showPair = false;
  }
  dashboardApplied_ = true;
  lastConnected_ = now.Connected;
  lastOwner_ = now.Owner;
  parts_.requestOverlay(false);
  modes_.overlayRepaint();
}

void appController::layoutSurfaceControls() {
  const bool visible = !ui_.webActive && ui_.surfaceVisible && !ui_.collapsed && ui_.currentTab == overlayTab::profile &&
                       (ui_.showPair || !connected());
  const auto place = [&](int id, const rect& box) {
    shell_.moveControl(id, scaled(box.Left, ui_.uiScale), scaled(box.Top, ui_.uiScale),
                       scaled(box.width(), ui_.uiScale), scaled(box.height(), ui_.uiScale));
    shell_.showControl(id, visible ? swShowNoActivate : swHide);
  };
  place(idCodeEdit, kCodeEditBox);
  place(idPairButton, kPairButtonBox);
}

void appController::invalidateSurfaces() {
  parts_.publishWebState();
  if (ui_.mainWindow != 0) win_.invalidate();
}

void appController::addTray() { ui_.trayReady = shell_.addTrayIcon(kTrayTip); }

void appController::removeTray() { shell_.removeTrayIcon(); }

void appController::popup() {
  if (const int chosen = shell_.trackPopupMenu(trayMenu(ui_)); chosen != 0) doCommand(chosen);
}

void appController::launchSite() { shell_.shellOpen(settings_.siteOrigin); }

void appController::showLicenses() {
  const std::string path = joinPath(settings_.dataFolder, kLicensesFileName);
  if (!writeFileAtomic(path, shell_.licenseNotices())) {
    setStatus(kLicensesFailedText);
    return;
  }
  shell_.shellOpen(path);
}

}  // namespace qv
