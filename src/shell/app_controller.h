// The UI thread's controller: it composes the UI core, the overlay tasks and
// the two faces (drawn panel, web page), carries out what the core's actions
// ask of the program, and every message the window receives, every command
// and the tray's actions. The Windows window procedure only translates
// messages into handleMessage; tests drive the same controller with fakes
// behind the seams (window, shell, browser runtime).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/concurrency.h"
#include "edge/web_host.h"
#include "overlay/overlay_feed.h"
#include "panel/canvas.h"
#include "panel/panel_face.h"
#include "shell/overlay_tasks.h"
#include "shell/shell_ops.h"
#include "sync/worker.h"
#include "ui/appearance.h"
#include "ui/layout.h"
#include "ui/ui_core.h"
#include "ui/ui_state.h"
#include "ui/window_modes.h"
#include "ui/window_ops.h"
#include "webui/lifecycle.h"
#include "webui/web_face.h"

namespace qv {

class appController final : private uiEffects, private windowModeHost {
 public:
  appController(windowOps& win, shellOps& shell, syncShared& sync, uiPoster& poster, signal& quitSignal,
                shellSettings settings, webRuntime& runtime, webUISettings web, webPageSources page,
                panelFace::logoSource logo = {}, overlayFeed::wallClock now = {});
  appController(const appController&) = delete;
  appController& operator=(const appController&) = delete;

  uiState& ui() { return core_.ui(); }
  const uiState& ui() const { return core_.ui(); }
  uiCore& core() { return core_; }
  overlayTasks& tasks() { return tasks_; }
  windowModes& modes() { return modes_; }
  panelFace& panel() { return panel_; }
  webFace& web() { return web_; }

  // Start-up: the saved mode and opacity, before the window exists.
  void applyAppearance(const appearance& saved);
  // The number Windows gave "TaskbarCreated".
  void setTaskbarCreatedMessage(unsigned message) { taskbarCreated_ = message; }

  // The window procedure's table, painting aside. Nothing: DefWindowProcW.
  std::optional<std::intptr_t> handleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
  // WM_PAINT's picture: the drawn panel, the web interface's note last.
  void paint(canvas& dc);

  // The message loop: a hotkey (posted to the thread), and whether a keyboard
  // message goes to IsDialogMessageW first (Tab between the pairing controls).
  void hotkey(int id);
  bool offerToDialog(unsigned message) const;
  // A message posted to the thread rather than to a window (the hotkeys),
  // carried out under the same guard as the window's: whatever it throws is
  // logged and the loop goes on. False when it is not one of them.
  bool threadMessage(unsigned message, std::uintptr_t wParam) noexcept;

  void doCommand(int id);
  void applyDashboard();
  void layoutSurfaceControls() override;
  // The window fitted, the panel repainted, the page's state sent (once).
  void surfacesChanged() override;
  // The overlay data for the current tab and the surface's visibility.
  void requestOverlay(bool force) override;

  // Notification area.
  void addTray();
  void removeTray();
  void popup();
  void launchSite() override;
  void showLicenses() override;

  // The caret in the drawn panel's code field (the page has its own).
  void focusCodeField();

  // Offers a command to the sync worker and logs whether it was queued.
  void enqueueCommand(const std::string& command, const char* source);

 private:
  // uiEffects
  void hideToTray() override { modes_.hideToTray(); }
  void dragWindow() override { win_.dragByCaption(); }
  void setOverlayMode(bool on) override { modes_.setOverlayMode(on); }
  void setOverlayOpacity(int percent, bool persist) override { modes_.setOverlayOpacity(percent, persist); }
  void focusPairingField() override { focusCodeField(); }
  void enqueue(const std::string& command, const char* source) override { enqueueCommand(command, source); }
  void openLink(const std::string& target) override;
  void startRandom() override;
  void dismissRandom() override { tasks_.random().dismiss(); }
  bool createLobby() override { return tasks_.lobby().create(); }
  bool joinLobbyTeam(int team) override { return tasks_.lobby().joinTeam(team); }
  // uiEffects and windowModeHost
  void setStatus(std::string text) override;
  // windowModeHost
  bool connected() override;
  void syncWebUI() override { web_.syncWebUI(); }
  void publishWebState() override { web_.publish(); }

  std::optional<std::intptr_t> handlePrivate(unsigned message, std::intptr_t lParam);
  // The lobby helper follows what the user sees: the championship and the
  // user's names when they change, and the watch on only while Campionat
  // is in sight and the championship includes the user.
  void followLobby();

  windowOps& win_;
  shellOps& shell_;
  syncShared& sync_;
  signal& quitSignal_;
  shellSettings settings_;
  // Built in this order, each from what is built before it: the tasks need
  // nothing of the rest, the core reads them (its snapshot's sources), the
  // faces show the core.
  overlayTasks tasks_;
  uiCore core_;
  windowModes modes_;
  panelFace panel_;
  webFace web_;
  unsigned taskbarCreated_ = 0;

  // followLobby's memory of what the lobby task was last given.
  std::optional<overlaySeries> lobbySeries_;
  lobbyIdentity lobbyUser_;
  bool lobbyFollowed_ = false;
  std::array<std::uint64_t, 2> lobbyCounts_{};  // the feed's and the dashboard's change counts read

  // applyDashboard's memory of the last dashboard applied.
  bool dashboardApplied_ = false;
  bool lastConnected_ = false;
  std::string lastOwner_;
};

}  // namespace qv
