#include "base/concurrency.h"

#include <algorithm>

namespace qv {

namespace detail {

// One waiting call: sources set `woken` when they change.
struct Waiter {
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
class Registration {
 public:
  Registration(Waiter& w, std::span<Waitable* const> sources) : waiter_(w), sources_(sources) {
    for (Waitable* s : sources_) s->attach(&waiter_);
  }
  ~Registration() {
    for (Waitable* s : sources_) s->detach(&waiter_);
  }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

 private:
  Waiter& waiter_;
  std::span<Waitable* const> sources_;
};

std::optional<std::size_t> waitAny(std::stop_token stop, std::optional<SteadyTime> deadline,
                                   std::span<Waitable* const> sources) {
  Waiter waiter;
  Registration registration(waiter, sources);
  for (;;) {
    // Clear first, then look: a change after the look sets `woken` again, so
    // the wait below cannot miss it.
    {
      std::lock_guard lock(waiter.mutex);
      waiter.woken = false;
    }
    std::optional<SteadyTime> wakeAt = deadline;
    for (std::size_t i = 0; i < sources.size(); ++i) {
      if (sources[i]->ready()) return i;
      if (auto at = sources[i]->readyAt()) wakeAt = wakeAt ? std::min(*wakeAt, *at) : *at;
    }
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

void Waitable::wakeWaiters() {
  std::lock_guard lock(waitersMutex_);
  for (detail::Waiter* w : waiters_) w->wake();
}

void Waitable::attach(detail::Waiter* w) {
  std::lock_guard lock(waitersMutex_);
  waiters_.push_back(w);
}

void Waitable::detach(detail::Waiter* w) {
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

bool Signal::close() {
  bool expected = false;
  if (!closed_.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) return false;
  wakeWaiters();
  return true;
}

bool Signal::wait(std::stop_token stop) {
  if (closed()) return true;
  return waitAny(std::move(stop), *this).has_value();
}

bool Signal::waitFor(std::chrono::steady_clock::duration d) {
  if (closed()) return true;
  return waitAnyUntil(std::stop_token{}, std::chrono::steady_clock::now() + d, *this).has_value();
}

Ticker::Ticker(std::chrono::steady_clock::duration period, TimeSource now)
    : period_(period), now_(std::move(now)) {
  assert(period_.count() > 0);
  next_ = this->now() + period_;
}

bool Ticker::tryTake() {
  std::lock_guard lock(mutex_);
  if (stopped_) return false;
  const SteadyTime t = now();
  if (t < next_) return false;
  // However many ticks fell due since, this take consumes them all; the next
  // one keeps the original rhythm.
  const auto missed = (t - next_) / period_;
  next_ += (missed + 1) * period_;
  return true;
}

void Ticker::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  wakeWaiters();
}

bool Ticker::ready() const {
  std::lock_guard lock(mutex_);
  return !stopped_ && now() >= next_;
}

std::optional<SteadyTime> Ticker::readyAt() const {
  std::lock_guard lock(mutex_);
  if (stopped_) return std::nullopt;
  return next_;
}

}  // namespace qv
