// What the sync worker shows: the status line and the dashboard record, read
// by the UI thread. Both sit under one mutex that is held only for a copy;
// the window is woken after the lock is released.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "base/window_messages.h"
#include "site/ui_poster.h"
#include "sync/state.h"
#include "sync/sync_journal.h"

namespace qv {

struct dashboard {
  std::string Owner;      // League name when known, else the roster name
  std::string PlayerKey;  // the roster name
  std::string Discord;
  bool Connected = false;
  bool operator==(const dashboard&) const = default;
};

inline constexpr const char* kStartingText = "Pornesc aplicația…";

// The journal as the surfaces get it: replaced whole, never changed, so a
// snapshot shares it instead of copying it.
using sharedJournalView = std::shared_ptr<const journalView>;
// The one empty journal, shown until the worker has read the file.
const sharedJournalView& emptyJournalView();

struct uiSnapshot {
  std::string StatusText;
  dashboard Dashboard;
  sharedJournalView Journal = emptyJournalView();  // never null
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
  // The sync worker, after a pass that changed the journal: its newest
  // entries and counts, built here, outside the lock.
  void setJournal(const syncJournal& journal);
  sharedJournalView journal() const;
  // Wakes the window with another message (msgPaired).
  void post(unsigned message) { poster_.post(message); }
  // The engine's token as it stands (empty: not paired, or refused), for the
  // UI thread's requests that act for the account (Random). Never shown.
  void setSiteToken(std::string token);
  std::string siteToken() const;

  std::string statusText() const;
  dashboard currentDashboard() const;
  // Both at once, as one consistent pair.
  uiSnapshot snapshot() const;
  // Grows with every change of the status line or the dashboard: equal
  // counts mean an equal snapshot, without taking the lock.
  std::uint64_t changes() const { return changes_.load(std::memory_order_acquire); }

 private:
  mutable std::mutex dashboardMutex_;
  std::string statusText_ = kStartingText;
  dashboard dashboard_;
  std::string siteToken_;
  sharedJournalView journal_ = emptyJournalView();
  uiPoster& poster_;
  std::atomic<std::uint64_t> changes_{0};
};

}  // namespace qv
