/*
 * Routes window messages, tray choices, hotkeys and dashboard changes to the window modes, the
 * drawn panel, the web face and the background tasks. handleMessage passes the program's own
 * message range to handlePrivate and answers the rest itself, while commands from controls and
 * from the tray menu meet in doCommand. A new dashboard goes through applyDashboard, which settles
 * the tab and the pairing field, then calls requestOverlay and surfacesChanged. Both of those run
 * followLobby, so the lobby task keeps up with the tab and the account. The paths share uiState
 * and sync_.ui.
 */
#include "shell/app_controller.h"

#include "base/files.h"
#include "base/guard.h"
#include "base/log.h"
#include "base/text.h"
#include "base/window_messages.h"
#include "shell/startup.h"
#include "shell/tray.h"
#include "ui/lobby_rows.h"
#include "ui/ui_actions.h"
#include "ui/view_rules.h"

namespace qv {

namespace {

// run() in main_win.cpp loads the same file by its own literal, so the two names must change
// together.
constexpr const char* kAppearanceFileName = "appearance.json";

void logLine(const std::string& line) { startupLog().log(line); }

// Signed 16-bit halves, as GET_X_LPARAM / GET_Y_LPARAM read them.
int lowWord(std::intptr_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF)); }
// The 16-bit cast keeps the sign: 0xFFF60014 gives x = 20 and y = -10, a point above the primary
// monitor.
int highWord(std::intptr_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>((v >> 16) & 0xFFFF)); }

}  // namespace

// Members are built in the header's order, not this list's. settings is moved from first, so later
// members read settings_; now is copied into tasks_ before panel_ takes the original. The core and
// the modes receive *this while later members do not exist yet, so neither may call back during
// construction.
appController::appController(windowOps& win, shellOps& shell, syncShared& sync, uiPoster& poster, signal& quitSignal,
                             shellSettings settings, webRuntime& runtime, webUISettings web, webPageSources page,
                             panelFace::logoSource logo, overlayFeed::wallClock now)
    : win_(win),
      shell_(shell),
      sync_(sync),
      quitSignal_(quitSignal),
      settings_(std::move(settings)),
      tasks_(sync, poster, quitSignal, settings_, now),
      core_(static_cast<uiEffects&>(*this), tasks_),
      modes_(core_.ui(), win_, static_cast<windowModeHost&>(*this),
             joinPath(settings_.dataFolder, kAppearanceFileName)),
      panel_(core_, win_, modes_, tasks_.assets(), std::move(now), std::move(logo)),
      web_(core_, win_, poster, tasks_.assets(), runtime, std::move(web), std::move(page), logLine) {}

void appController::applyAppearance(const appearance& saved) {
  ui().overlayAlpha = alphaFromPercent(saved.Opacity);
  ui().overlayMode = saved.Overlay;
}

void appController::paint(canvas& dc) { panel_.paint(dc, web_.fallbackStep()); }

// Reads the live dashboard, not lastConnected_, so the answer can be ahead of what applyDashboard
// last handled.
bool appController::connected() { return sync_.ui.currentDashboard().Connected; }

void appController::setStatus(std::string text) { sync_.ui.setStatus(std::move(text)); }

void appController::requestOverlay(bool force) {
  const uiState& ui = core_.ui();
  const overlayWish wish{ui.currentTab, ui.buildPlayer, sync_.ui.currentDashboard().PlayerKey, ui.surfaceVisible};
  // A refresh started: the header animates until it has shown the outcome.
  if (tasks_.feed().requestOverlay(wish, force)) panel_.startHeaderFeedback();
  // Runs even when no refresh started, since the tab or the surface's visibility may have changed
  // what should be watched.
  followLobby();
}

void appController::surfacesChanged() {
  followLobby();
  modes_.overlayRepaint();
}

// Works in two steps: a changed championship or user is handed to the lobby task, then the watch
// is set again on each call, because visibility, tab and random state can change while both counts
// stand still.
void appController::followLobby() {
  // The championship is the one the Campionat tab loaded; another tab's
  // content says nothing about it, so the last one is kept meanwhile. The
  // sources are read (not the snapshot, which is what the user was shown)
  // only when the feed or the dashboard moved.
  const std::array<std::uint64_t, 2> counts{tasks_.feed().changes(), sync_.ui.changes()};
  if (ui().currentTab == overlayTab::championship && counts != lobbyCounts_) {
    // The counts were read before the content. A change landing in between leaves the stored
    // counts behind, so the next call reads again instead of missing it.
    lobbyCounts_ = counts;
    const overlayContent content = tasks_.feed().overlayData();
    const lobbyIdentity me = lobbyIdentityOf(sync_.ui.currentDashboard());
    // Content without data keeps the previous championship. lobbyFollowed_ lets the first one
    // through even if it equals the initial empty values; after that only a different series,
    // PlayerKey or Owner is passed on.
    if (!noData(content) && (!lobbyFollowed_ || content.Series != lobbySeries_ ||
                             me.PlayerKey != lobbyUser_.PlayerKey || me.Owner != lobbyUser_.Owner)) {
      lobbySeries_ = content.Series;
      lobbyUser_ = me;
      lobbyFollowed_ = true;
      tasks_.lobby().setChampionship(lobbySeries_, lobbyUser_);
    }
  }
  const bool plays = lobbyFollowed_ && lobbySeries_ && userPlaysIn(*lobbySeries_, lobbyUser_);
  const bool randomShown = !tasks_.random().randomSnapshot().second.empty();
  tasks_.lobby().watch(lobbyWatched(lobbyWatchCaseOf(ui(), randomShown, plays)));
}

void appController::openLink(const std::string& target) {
  startupLog().logf("opening %s", target.c_str());
  shell_.shellOpen(target);
}

void appController::startRandom() {
  uiState& ui = core_.ui();
  // The qv:: is needed: inside the class the plain name finds the member startRandom, which hides
  // the free function.
  switch (qv::startRandom(tasks_.random(), sync_.ui.currentDashboard().Connected, sync_.ui.siteToken())) {
    case randomStart::needsPairing:
      // Random needs an account: the Profil tab with the code field, shown
      // (showing the window asks for the tab's data and redraws it).
      ui.showPair = true;
      qv::openTab(core_, overlayTab::profile);
      modes_.showSurface(true);
      return;
    case randomStart::started:
      surfacesChanged();
      return;
    case randomStart::alreadyBusy:
      return;
  }
}

std::optional<std::intptr_t> appController::handleMessage(unsigned message, std::uintptr_t wParam,
                                                          std::intptr_t lParam) {
  if (message >= kAppMessageFirst && message <= kAppMessageLast) return handlePrivate(message, lParam);
  // Windows assigns this number at run time, so it cannot be a case label. Zero means none was
  // registered, and without that test WM_NULL, which is 0, would match.
  if (taskbarCreated_ != 0 && message == taskbarCreated_) {
    // Explorer restarted: the icon is gone. Never leave the user with neither.
    addTray();
    if (!ui().trayReady) modes_.showSurface(true);
    return 0;
  }
  // Layout units at 96 dpi: with uiScale 144, pixel 150 becomes 100. They are computed for each
  // message but mean something only where lParam holds client coordinates, as in mouse move and
  // the button messages.
  const int x96 = unscaled(lowWord(lParam), ui().uiScale);
  const int y96 = unscaled(highWord(lParam), ui().uiScale);
  switch (message) {
    case wmDestroy:
      startupLog().log("window destroyed");
      // Set before anything is torn down, so a msgWebReady handled from here on is ignored.
      // Closing quitSignal_ lets the sync worker end, which runWindow waits for once the quit
      // message has ended the loop.
      ui().shuttingDown = true;
      ui().webActive = false;
      web_.closeHost();
      modes_.closeOverlay();
      removeTray();
      tasks_.stopOverlayFeed();
      quitSignal_.close();
      shell_.postQuitMessage(0);
      return 0;
    case wmClose:
      // Returning 0 on both branches matters, since the default handling of WM_CLOSE would destroy
      // the window even after it was hidden.
      if (ui().trayReady) {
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
      if (ui().overlayMode) {
        // The remembered monitor is dropped first; in the other order the overlay would be
        // anchored by the old one.
        modes_.forgetDockMonitor();
        modes_.anchorOverlay();
      }
      return std::nullopt;
    case wmMouseActivate:
      // The overlay leaves the focus with the game unless the code field is offered.
      if (ui().overlayMode && !modes_.takesKeyboard()) return maNoActivate;
      return std::nullopt;
    case wmNcHitTest: {
      if (ui().webActive || ui().overlayMode) return htClient;
      // This message carries screen coordinates, so x96 and y96 do not apply. The point is
      // converted to client pixels and the caption area scaled up to match; answering htCaption
      // lets Windows drag a window that has no title bar.
      const point p = win_.screenToClient({lowWord(lParam), highWord(lParam)});
      if (scaledRect(kCaptionArea, ui().uiScale).contains(p)) return htCaption;
      return std::nullopt;
    }
    case wmCommand:
      // The low word is the id. The notification code in the high word is dropped, so doCommand
      // sees a control's notifications by id alone and ignores ids it does not know.
      doCommand(static_cast<int>(wParam & 0xFFFF));
      return 0;
    case wmSysCommand: {
      // Windows uses the low four bits internally: a caption drag arrives as 0xF012 and must be
      // masked to 0xF010 to equal SC_MOVE.
      const unsigned command = static_cast<unsigned>(wParam) & 0xFFF0;
      if (ui().overlayMode && command == scMove) return 0;  // the docked overlay stays put
      if (command == scMinimize && ui().trayReady) {
        modes_.hideToTray();
        return 0;
      }
      return std::nullopt;
    }
    case wmTimer:
      if (wParam == webStartTimer) {
        web_.timeoutWebUI();
        return 0;
      }
      if (wParam == headerFeedbackTimer) {
        panel_.tickHeaderFeedback();
        return 0;
      }
      return std::nullopt;
    case wmMouseMove:
      panel_.moveHeaderPointer(x96, y96);
      panel_.overlayMouse(x96, y96);
      return 0;
    case wmLButtonDown:
      panel_.pressHeader(x96, y96);
      return 0;
    case wmLButtonUp:
      // The web interface's note comes first: a click on it never reaches the panel.
      if (!web_.clickFallback(x96, y96)) panel_.overlayClick(x96, y96);
      return 0;
    case wmMouseWheel:
      // Wheel down (or a zero delta) goes forward.
      panel_.overlayNavigate(highWord(static_cast<std::intptr_t>(wParam)) <= 0 ? 1 : -1);
      return 0;
    case wmCaptureChanged:
      // Capture can be lost in the middle of a press, with no button-up to follow, so the press is
      // dropped here.
      panel_.releaseHeaderPress();
      return 0;
    case wmMouseLeave:
      panel_.clearHeaderHover();
      return 0;
    case wmHotkey:
      hotkey(static_cast<int>(wParam));
      return 0;
    default:
      return std::nullopt;
  }
}

// Only msgTrayIcon reads lParam. windowPoster posts zeros, so the other cases take their data from
// shared state when they run, not from the message.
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
      // Cleared first, but applyDashboard opens the field again if the dashboard is still not
      // connected.
      ui().showPair = false;
      applyDashboard();
      return 0;
    case msgActivate:
      startupLog().log("activated by another instance");
      modes_.showSurface(true);
      return 0;
    case msgLoadLogo:
      panel_.loadLogo();
      if (ui().mainWindow != 0) win_.invalidate();
      return 0;
    case msgAddTray:
      addTray();
      startupLog().logf("tray ready=%s", ui().trayReady ? "true" : "false");
      return 0;
    case msgOverlayChanged:
      if (ui().surfaceVisible) surfacesChanged();
      return 0;
    case msgLobbyChanged:
      if (ui().surfaceVisible) surfacesChanged();
      return 0;
    case msgRandomDone:
      // The championship data is fetched afresh only if its tab is open. requestOverlay does not
      // repaint, so surfacesChanged follows in either case.
      if (ui().currentTab == overlayTab::championship) requestOverlay(true);
      surfacesChanged();
      return 0;
    case msgStartWeb:
      web_.startWebUI();
      return 0;
    case msgWebAction:
      web_.handleActions();
      return 0;
    case msgLoadWeb:
      web_.loadWebUI();
      return 0;
    case msgDisposeWeb:
      web_.disposeFailedWebUI();
      return 0;
    case msgWebReady:
      // The message waits in the queue, so the start may be over or the window closing by the time
      // it is handled.
      if (ui().webStarting && !ui().shuttingDown) web_.webReady();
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

// Returns true for a hotkey even when its handling failed, so the loop does not dispatch the
// message a second time.
bool appController::threadMessage(unsigned message, std::uintptr_t wParam) noexcept {
  if (message != wmHotkey) return false;
  guarded("hotkey", [&] { hotkey(static_cast<int>(wParam)); });
  return true;
}

// While the page is active or starting, keys are dispatched normally; IsDialogMessageW would take
// Tab and others for the native controls.
bool appController::offerToDialog(unsigned message) const {
  return !ui().webActive && !ui().webStarting && ui().surfaceVisible && message >= wmKeyFirst &&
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
      ui().showPair = !ui().showPair;
      // applyDashboard may overrule the toggle: without a connection it sets showPair back to
      // true, so the field cannot be closed. The focus test below therefore reads the value
      // afterwards.
      applyDashboard();
      if (ui().showPair) shell_.setFocus(idCodeEdit);
      return;
    case cmdToggleOverlay: modes_.toggleOverlay(); return;
    case cmdOverlayLock: modes_.toggleOverlayLock(); return;
    case cmdOverlayOpacity: modes_.cycleOverlayOpacity(); return;
    case cmdHideToTray:
    case cmdHideToTrayAlt: modes_.hideToTray(); return;
    case cmdOverlayMode: modes_.setOverlayMode(!ui().overlayMode); return;
    default: return;
  }
}

void appController::focusCodeField() {
  if (!ui().webActive) shell_.setFocus(idCodeEdit);
}

void appController::enqueueCommand(const std::string& command, const char* source) {
  // Only this thread sends, so the room seen here is the room enqueue finds.
  const bool room = sync_.commandQueue.size() < sync_.commandQueue.capacity();
  const bool pairing = command.starts_with("pair:");
  qv::enqueue(sync_, command);
  // The pairing code stays out of the log.
  startupLog().logf("%s %s (%s)", pairing ? "pairing" : "sync", room ? "queued" : "dropped: queue full", source);
}

void appController::applyDashboard() {
  const dashboard now = sync_.ui.currentDashboard();
  // An unpaired first start opens on the Profil page, where the code goes.
  if (!dashboardApplied_ && !now.Connected) ui().currentTab = overlayTab::profile;
  if (!now.Connected) {
    ui().showPair = true;
  } else if (!(dashboardApplied_ && lastConnected_ && now.Owner == lastOwner_)) {
    // Newly connected or another account: the field the user opened closes.
    ui().showPair = false;
  }
  dashboardApplied_ = true;
  lastConnected_ = now.Connected;
  lastOwner_ = now.Owner;
  // Comes after the tab is settled, because the request is built from currentTab.
  requestOverlay(false);
  surfacesChanged();
}

// Both controls belong to the drawn panel's Profil tab. They are moved even while hidden, and
// shown without activation so that the focus stays where it is.
void appController::layoutSurfaceControls() {
  const bool visible = !ui().webActive && ui().surfaceVisible && !ui().collapsed && ui().currentTab == overlayTab::profile &&
                       (ui().showPair || !connected());
  const auto place = [&](int id, const rect& box) {
    shell_.moveControl(id, scaled(box.Left, ui().uiScale), scaled(box.Top, ui().uiScale),
                       scaled(box.width(), ui().uiScale), scaled(box.height(), ui().uiScale));
    shell_.showControl(id, visible ? swShowNoActivate : swHide);
  };
  place(idCodeEdit, kCodeEditBox);
  place(idPairButton, kPairButtonBox);
}

// wmClose and the minimize command test trayReady before hiding the window, so a failed add must
// leave it false.
void appController::addTray() { ui().trayReady = shell_.addTrayIcon(kTrayTip); }

void appController::removeTray() { shell_.removeTrayIcon(); }

void appController::popup() {
  // Zero means the menu was dismissed without a choice.
  if (const int chosen = shell_.trackPopupMenu(trayMenu(ui())); chosen != 0) doCommand(chosen);
}

void appController::launchSite() { shell_.shellOpen(settings_.siteOrigin); }

void appController::showLicenses() {
  // The notices are written out anew on each call and opened from disk; if the write fails, the
  // status says so and nothing is opened.
  const std::string path = joinPath(settings_.dataFolder, kLicensesFileName);
  if (!writeFileAtomic(path, shell_.licenseNotices())) {
    setStatus(kLicensesFailedText);
    return;
  }
  shell_.shellOpen(path);
}

}  // namespace qv
