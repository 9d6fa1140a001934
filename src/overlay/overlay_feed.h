// The overlay feed: the UI thread says what it wants to show
// (requestOverlay), the feed task loads it with the loader and publishes it
// under the overlay lock, then wakes the window (msgOverlayChanged). It also
// follows the refreshes the user asks for, so the header can show them.
#pragma once

#include <cstdint>
#include <functional>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>

#include "base/concurrency.h"
#include "base/window_messages.h"
#include "overlay/overlay_data.h"
#include "site/ui_poster.h"

namespace qv {

inline constexpr const char* kLoadingNote = "Se încarcă…";

struct refreshState {
  std::uint64_t ID = 0;
  std::string Key;
  bool Pending = false;
  bool Failed = false;
  wallTime Started{};
  wallTime Finished{};  // zero while pending and after a cancellation
};

// How long the header keeps showing how a refresh ended.
inline constexpr auto kRefreshFeedback = std::chrono::seconds(3);
// The refresh ended less than three seconds ago and none runs now: the
// header shows its outcome.
bool refreshFeedback(const refreshState& refresh, wallTime now);

// What requestOverlay reads from the UI state.
struct overlayWish {
  overlayTab currentTab = overlayTab::live;
  std::string buildPlayer;  // the player opened from a leaderboard row, or empty
  std::string playerKey;    // the dashboard's PlayerKey
  bool surfaceVisible = false;
};

class overlayFeed {
 public:
  using wallClock = std::function<wallTime()>;
  explicit overlayFeed(wallClock now = {});

  // UI thread. True when a refresh was started: the caller then starts the
  // header's feedback timer and invalidates the surfaces.
  bool requestOverlay(const overlayWish& wish, bool force);

  // The task body: turns on every wake, and every 5 seconds while the
  // surface is visible, until stop.
  void runOverlayFeed(std::stop_token stop, overlayLoader& loader, uiPoster& poster);
  // One turn of the loop (tests call it directly). False when nothing was
  // loaded because the surface is hidden. msgOverlayChanged is posted when
  // the turn changed what the surfaces show (content, freshness text, a
  // refresh's end) or its request was replaced meanwhile.
  bool turn(std::stop_token ctx, overlayLoader& loader, uiPoster& poster);

  overlayContent overlaySnapshot() const;
  overlayContent overlayData() const;
  refreshState refreshSnapshot() const;
  overlayRequest currentRequest() const;
  // Grows with every change of what overlayData and refreshSnapshot give:
  // equal counts mean equal copies, without taking the lock.
  std::uint64_t changes() const { return changes_.load(std::memory_order_acquire); }

 private:
  wallTime now() const { return now_ ? now_() : std::chrono::system_clock::now(); }

  wallClock now_;
  mutable std::mutex overlayMutex_;
  overlayRequest currentRequest_;
  overlayContent publishedContent_;
  std::string postedFreshness_;  // the freshness text of the last announced content
  refreshState refresh_;
  boundedQueue<bool> wake_{1};
  std::atomic<std::uint64_t> changes_{0};
};

// The one-line freshness text for a content shown on currentTab.
std::string overlayFreshness(const overlayContent& content, overlayTab currentTab, wallTime now);

}  // namespace qv
