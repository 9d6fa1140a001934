// The UI core: the UI state for the run, the snapshot both faces show, and
// the one interface through which the user's actions reach the rest of the
// program (uiEffects). Both faces and the controller hold the same core;
// nothing here knows a face.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ui/snapshot.h"
#include "ui/ui_state.h"

namespace qv {

// Everything the core asks of the rest of the program.
class uiEffects {
 public:
  virtual ~uiEffects() = default;

  // The overlay data for the current tab (force: the user asked for it now).
  virtual void requestOverlay(bool force) = 0;

  // The window.
  virtual void hideToTray() = 0;
  // ReleaseCapture, then the window follows the pointer as if dragged by
  // its caption.
  virtual void dragWindow() = 0;
  virtual void setOverlayMode(bool on) = 0;
  virtual void setOverlayOpacity(int percent, bool persist) = 0;
  // Puts the caret in the drawn panel's code field (nothing for the page).
  virtual void focusPairingField() = 0;

  // Offers a command to the sync worker; source names the face for the log.
  virtual void enqueue(const std::string& command, const char* source) = 0;
  virtual void setStatus(std::string text) = 0;

  // What opens outside the window: the site, the licence notices, a web
  // address (ShellExecuteW "open").
  virtual void launchSite() = 0;
  virtual void showLicenses() = 0;
  virtual void openLink(const std::string& target) = 0;

  // The lobby helper's two presses; false when nothing was queued (one is
  // already being carried out).
  virtual bool createLobby() = 0;
  virtual bool joinLobbyTeam(int team) = 0;

  virtual void startRandom() = 0;
  // Empties the Random result line unless a request is running.
  virtual void dismissRandom() = 0;

  // The one call after a change either face shows: the window is fitted,
  // the panel repaints and the page gets the new state (once).
  virtual void surfacesChanged() = 0;
};

// Where the snapshot's copies come from: the overlay tasks and the sync
// channel, each copied under its owner's lock.
class snapshotSources {
 public:
  virtual ~snapshotSources() = default;
  // The sources' change counts now (feed, sync, Random, assets, lobby).
  virtual std::array<std::uint64_t, kSnapshotSources> changes() const = 0;
  // Copies every source into s, one owner's lock at a time.
  virtual void fill(surfaceSnapshot& s) const = 0;
};

class uiCore {
 public:
  uiCore(uiEffects& effects, snapshotSources& sources) : effects_(effects), sources_(sources) {}
  uiCore(const uiCore&) = delete;
  uiCore& operator=(const uiCore&) = delete;

  uiState& ui() { return ui_; }
  const uiState& ui() const { return ui_; }
  uiEffects& effects() { return effects_; }

  // A snapshot of what the faces show, which becomes the current one: taken
  // by the face that is about to show it (a paint, the page's state). The
  // current one again when no source changed since.
  sharedSnapshot takeSnapshot();
  // The one last taken (one is taken when there is none yet): what the user
  // sees now, which clicks and the pointer are read against.
  sharedSnapshot currentSnapshot() { return current_ ? current_ : takeSnapshot(); }

 private:
  uiState ui_;
  uiEffects& effects_;
  snapshotSources& sources_;
  sharedSnapshot current_;
  std::uint64_t generation_ = 0;
};

}  // namespace qv
