// The UI thread's controller: it owns the shared UI state and carries out
// every message the window receives, every command and the tray's actions.
// The Windows window procedure only translates messages into handleMessage;
// tests drive the same controller with fakes behind the seams.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/concurrency.h"
#include "ui/appearance.h"
#include "ui/layout.h"
#include "ui/ui_state.h"
#include "ui/window_modes.h"
#include "ui/window_ops.h"
#include "shell/shell_ops.h"
#include "shell/surface_parts.h"
#include "sync/worker.h"
#include "ui/ui_actions.h"

namespace qv {


// Where the UI thread's parts keep their files and which site they talk to.
struct shellSettings {
  std::string dataFolder;  // appearance.json, the licence notices, state.json, random-request.json
  std::string siteOrigin;  // opened by "Deschide site-ul"; the overlay's data and Random
};

class appController final : private windowModeHost {
 public:
  appController(windowOps& win, shellOps& shell, syncShared& sync, signal& quitSignal, surfaceParts& parts,
                shellSettings settings);
  appController(const appController&) = delete;
  appController& operator=(const appController&) = delete;

  uiState& ui() { return ui_; }
  const uiState& ui() const { return ui_; }
  windowModes& modes() { return modes_; }

  // Start-up: the saved mode and opacity, before the window exists.
  void applyAppearance(const appearance& saved);
  // The number Windows gave "TaskbarCreated".
  void setTaskbarCreatedMessage(unsigned message) { taskbarCreated_ = message; }

  // The window procedure's table, painting aside. Nothing: DefWindowProcW.
  std::optional<std::intptr_t> handleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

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
  // Republishes the page state and repaints.
  void invalidateSurfaces();

  // Notification area.
  void addTray();
  void removeTray();
  void popup();
  void launchSite();
  void showLicenses();

  // The caret in the drawn panel's code field (the page has its own).
  void focusCodeField();

  // Offers a command to the sync worker and logs whether it was queued.
  void enqueueCommand(const std::string& command, const char* source);

 private:
  // windowModeHost
  bool connected() override;
  void requestOverlay(bool force) override { parts_.requestOverlay(force); }
  void syncWebUI() override { parts_.syncWebUI(); }
  void publishWebState() override { parts_.publishWebState(); }
  void setStatus(std::string text) override;

  std::optional<std::intptr_t> handlePrivate(unsigned message, std::intptr_t lParam);

  uiState ui_;
  windowOps& win_;
  shellOps& shell_;
  syncShared& sync_;
  signal& quitSignal_;
  surfaceParts& parts_;
  shellSettings settings_;
  windowModes modes_;
  unsigned taskbarCreated_ = 0;

  // applyDashboard's memory of the last dashboard applied.
  bool dashboardApplied_ = false;
  bool lastConnected_ = false;
  std::string lastOwner_;
};

}  // namespace qv
