#include "overlay/overlay_feed.h"

#include "base/text.h"
#include "base/time_format.h"

namespace qv {

overlayFeed::overlayFeed(wallClock now) : now_(std::move(now)) {}

bool overlayFeed::requestOverlay(const overlayWish& wish, bool force) {
  overlayRequest q;
  q.Tab = wish.currentTab;
  q.Player = wish.buildPlayer.empty() ? wish.playerKey : wish.buildPlayer;
  q.Visible = wish.surfaceVisible;
  q.Force = force;
  const std::string key = q.key();
  {
    std::lock_guard lock(overlayMutex_);
    const std::string shownKey = currentRequest_.key();
    const refreshState before = refresh_;
    if (!q.Visible || (!refresh_.Key.empty() && refresh_.Key != key)) {
      // A load started for the old refresh can no longer finish it.
      ++refresh_.ID;
      refresh_.Pending = false;
      refresh_.Finished = {};
    }
    if (force && refresh_.Pending) return false;
    if (force && q.Visible) {
      ++refresh_.ID;
      refresh_.Key = key;
      refresh_.Pending = true;
      refresh_.Failed = false;
      refresh_.Started = now();
      refresh_.Finished = {};
      q.RefreshID = refresh_.ID;
    }
    // A plain request never cancels a forced one for the same content.
    if (!force && currentRequest_.Force && currentRequest_.key() == key && q.Visible) {
      q.Force = true;
      q.RefreshID = currentRequest_.RefreshID;
    }
    if (!q.Visible) {
      q.Force = false;
      q.RefreshID = 0;
    }
    currentRequest_ = q;
    // What overlayData shows follows the request's key ("Se încarcă…" for
    // another one's content), and the header follows the refresh (its ID
    // only matches loads to it: a new one alone shows nothing).
    if (shownKey != key || before.Pending != refresh_.Pending || before.Failed != refresh_.Failed ||
        before.Started != refresh_.Started || before.Finished != refresh_.Finished) {
      changes_.fetch_add(1, std::memory_order_release);
    }
  }
  wake_.trySend(true);
  return q.RefreshID != 0;
}

bool overlayFeed::turn(std::stop_token ctx, overlayLoader& loader, uiPoster& poster) {
  overlayRequest r;
  {
    std::lock_guard lock(overlayMutex_);
    r = currentRequest_;
    currentRequest_.Force = false;
    currentRequest_.RefreshID = 0;
  }
  if (!r.Visible) return false;
  overlayContent c = loader.load(ctx, r);
  const bool failed = c.Failed || c.SeriesFailed || c.RecommendationsFailed;
  bool news = true;
  {
    std::lock_guard lock(overlayMutex_);
    // A result for a request replaced meanwhile stays in the loader's cache only.
    if (currentRequest_.Visible && currentRequest_.key() == r.key()) {
      // Most turns change nothing the surfaces show (the cache answered, or
      // the same failure came again): those wake nobody.
      std::string freshness = overlayFreshness(c, r.Tab, now());
      news = !(c == publishedContent_) || freshness != postedFreshness_;
      publishedContent_ = std::move(c);
      postedFreshness_ = std::move(freshness);
    }
    if (r.RefreshID != 0 && r.RefreshID == refresh_.ID && refresh_.Pending) {
      refresh_.Pending = false;
      refresh_.Failed = failed;
      refresh_.Finished = now();
      news = true;
    }
    if (news) changes_.fetch_add(1, std::memory_order_release);
  }
  if (news) poster.post(msgOverlayChanged);
  return true;
}

void overlayFeed::runOverlayFeed(std::stop_token stop, overlayLoader& loader, uiPoster& poster) {
  ticker feedTicker(std::chrono::seconds(5));
  // Nothing is loaded while the surface is hidden, so there the ticks would
  // only wake the task for nothing: it waits for a request alone, and
  // showing the surface makes one.
  bool shown = true;
  while (!stop.stop_requested()) {
    auto which = shown ? waitAny(stop, wake_, feedTicker) : waitAny(stop, wake_);
    if (!which) break;
    if (*which == 0) {
      (void)wake_.tryReceive();
    } else {
      (void)feedTicker.tryTake();
    }
    const bool wasShown = shown;
    shown = turn(stop, loader, poster);
    // Back from hidden: the tick that fell due meanwhile is not owed.
    if (shown && !wasShown) (void)feedTicker.tryTake();
  }
  feedTicker.stop();
  loader.closeIdle();
}

overlayContent overlayFeed::overlaySnapshot() const {
  std::lock_guard lock(overlayMutex_);
  return publishedContent_;
}

overlayContent overlayFeed::overlayData() const {
  overlayContent copy = overlaySnapshot();
  std::string key;
  {
    std::lock_guard lock(overlayMutex_);
    key = currentRequest_.key();
  }
  if (copy.Key == key) return copy;
  overlayContent loading;
  loading.Note = kLoadingNote;
  return loading;
}

bool refreshFeedback(const refreshState& refresh, wallTime now) {
  return !refresh.Pending && refresh.Finished != wallTime{} && now - refresh.Finished < kRefreshFeedback;
}

refreshState overlayFeed::refreshSnapshot() const {
  std::lock_guard lock(overlayMutex_);
  return refresh_;
}

overlayRequest overlayFeed::currentRequest() const {
  std::lock_guard lock(overlayMutex_);
  return currentRequest_;
}

std::string overlayFreshness(const overlayContent& content, overlayTab currentTab, wallTime now) {
  if (content.Failed) return content.At != wallTime{} ? "Offline · date păstrate" : "Conexiune indisponibilă";
  if (content.At == wallTime{}) return content.Note;
  const auto age = std::chrono::duration_cast<std::chrono::seconds>(now - content.At);
  if (age > std::chrono::seconds(90)) {
    return stringPrintf("Actualizat acum %d min", static_cast<int>(age.count() / 60));
  }
  if (currentTab != overlayTab::live) return "Actualizat " + formatHourMinute(content.At);
  return "Date locale · 5 sec";
}

}  // namespace qv
