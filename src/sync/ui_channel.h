// What the sync worker shows: the status line and the dashboard record, read
// by the UI thread. Both sit under one mutex that is held only for a copy;
// the window is woken after the lock is released.
#pragma once

#include <mutex>
#include <string>

#include "base/window_messages.h"
#include "sync/state.h"

namespace qv {

// How a task wakes the UI thread: PostMessageW(mainWindow, message, 0, 0) on
// Windows; a recording fake in tests. Must not block.
class uiPoster {
 public:
  virtual ~uiPoster() = default;
  virtual void post(unsigned message) = 0;
};

struct dashboard {
  std::string Owner;      // League name when known, else the roster name
  std::string PlayerKey;  // the roster name
  std::string Discord;
  bool Connected = false;
  bool operator==(const dashboard&) const = default;
};

inline constexpr const char* kStartingText = "Pornesc aplicația…";

struct uiSnapshot {
  std::string StatusText;
  dashboard Dashboard;
};

class uiChannel {
 public:
  explicit uiChannel(uiPoster& poster) : poster_(poster) {}
  uiChannel(const uiChannel&) = delete;
  uiChannel& operator=(const uiChannel&) = delete;

  // Any task. Replaces the status line and wakes the window.
  void setStatus(std::string text);
  // The engine's `changed`: a new dashboard built from the state.
  void updateDashboard(bool connected, const state& s);
  // Wakes the window with another message (msgPaired).
  void post(unsigned message) { poster_.post(message); }

  std::string statusText() const;
  dashboard currentDashboard() const;
  // Both at once, as one consistent pair.
  uiSnapshot snapshot() const;

 private:
  mutable std::mutex dashboardMutex_;
  std::string statusText_ = kStartingText;
  dashboard dashboard_;
  uiPoster& poster_;
};

}  // namespace qv
