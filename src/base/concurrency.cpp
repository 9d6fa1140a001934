/*
 * Lets a thread block until one of several sources is ready, a deadline passes or a stop is
 * requested. Each wait keeps its own waiterState on the stack and registers it with its sources. A
 * source changes its state first and then calls wakeWaiters, which flags the registered waiters so
 * that they look at their sources again. A tick falling due wakes nobody, so the waiter limits its
 * own sleep by readyAt.
 */
#include "base/concurrency.h"

#include <algorithm>

namespace qv {

namespace detail {

// One waiting call: sources set `woken` when they change.
struct waiterState {
  std::mutex mutex;
  std::condition_variable_any cv;
  bool woken = false;

  void wake() {
    {
      std::lock_guard lock(mutex);
      woken = true;
    }
    cv.notify_all();
  }
};

// Attaches a waiter to sources for the lifetime of one wait.
class waiterRegistration {
 public:
  waiterRegistration(waiterState& w, std::span<waitable* const> sources) : waiter_(w), sources_(sources) {
    for (waitable* s : sources_) s->addWaiter(&waiter_);
  }
  // removeWaiter needs the lock that wakeWaiters holds while it walks the list, so no source is
  // still inside wake() when the waiter leaves the stack.
  ~waiterRegistration() {
    for (waitable* s : sources_) s->removeWaiter(&waiter_);
  }
  waiterRegistration(const waiterRegistration&) = delete;
  waiterRegistration& operator=(const waiterRegistration&) = delete;

 private:
  waiterState& waiter_;
  std::span<waitable* const> sources_;
};

std::optional<std::size_t> waitAny(std::stop_token stop, std::optional<steadyTime> deadline,
                                   std::span<waitable* const> sources) {
  waiterState waiter;
  waiterRegistration registration(waiter, sources);
  for (;;) {
    // Clear first, then look: a change after the look sets `woken` again, so
    // the wait below cannot miss it.
    {
      std::lock_guard lock(waiter.mutex);
      waiter.woken = false;
    }
    // The sleep ends at the earliest known time: with a deadline in 50 ms and a tick in 20 ms it
    // ends after 20, and the next look finds the tick.
    std::optional<steadyTime> wakeAt = deadline;
    for (std::size_t i = 0; i < sources.size(); ++i) {
      if (sources[i]->ready()) return i;
      if (auto at = sources[i]->readyAt()) wakeAt = wakeAt ? std::min(*wakeAt, *at) : *at;
    }
    // Checked after the sources, so on this look a ready source wins over a stop or a deadline
    // already past.
    if (stop.stop_requested()) return std::nullopt;
    if (deadline && std::chrono::steady_clock::now() >= *deadline) return std::nullopt;

    std::unique_lock lock(waiter.mutex);
    if (wakeAt) {
      waiter.cv.wait_until(lock, stop, *wakeAt, [&] { return waiter.woken; });
    } else {
      waiter.cv.wait(lock, stop, [&] { return waiter.woken; });
    }
    if (stop.stop_requested()) return std::nullopt;
  }
}

}  // namespace detail

void waitable::wakeWaiters() {
  std::lock_guard lock(waitersMutex_);
  for (detail::waiterState* w : waiters_) w->wake();
}

void waitable::addWaiter(detail::waiterState* w) {
  std::lock_guard lock(waitersMutex_);
  waiters_.push_back(w);
}

void waitable::removeWaiter(detail::waiterState* w) {
  std::lock_guard lock(waitersMutex_);
  waiters_.erase(std::find(waiters_.begin(), waiters_.end(), w));
}

bool sleepFor(std::stop_token stop, std::chrono::steady_clock::duration d) {
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock lock(m);
  // Nothing but a stop or the time ends this wait.
  cv.wait_for(lock, stop, d, [] { return false; });
  return !stop.stop_requested();
}

bool signal::close() {
  bool expected = false;
  // The flag is set before the stop and the wake, so callbacks and waiters they set off already
  // see closed() as true.
  if (!closed_.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) return false;
  closing_.request_stop();
  wakeWaiters();
  return true;
}

bool signal::wait(std::stop_token stop) {
  if (closed()) return true;
  return waitAny(std::move(stop), *this).has_value();
}

bool signal::waitFor(std::chrono::steady_clock::duration d) {
  if (closed()) return true;
  return waitAnyUntil(std::stop_token{}, std::chrono::steady_clock::now() + d, *this).has_value();
}

ticker::ticker(std::chrono::steady_clock::duration period, timeSource now)
    : period_(period), now_(std::move(now)) {
  assert(period_.count() > 0);
  next_ = this->now() + period_;
}

bool ticker::tryTake() {
  std::lock_guard lock(mutex_);
  if (stopped_) return false;
  const steadyTime t = now();
  if (t < next_) return false;
  // However many ticks fell due since, this take consumes them all; the next
  // one keeps the original rhythm.
  const auto missed = (t - next_) / period_;
  // With a period of 10, next_ at 10 and a take at 35, missed is 2 and next_ moves by 30 to 40.
  next_ += (missed + 1) * period_;
  return true;
}

void ticker::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  // Waiters woken here look again and get no time from readyAt, so they stop waking for this
  // ticker.
  wakeWaiters();
}

bool ticker::ready() const {
  std::lock_guard lock(mutex_);
  return !stopped_ && now() >= next_;
}

std::optional<steadyTime> ticker::readyAt() const {
  std::lock_guard lock(mutex_);
  if (stopped_) return std::nullopt;
  return next_;
}

}  // namespace qv
