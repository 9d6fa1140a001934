// Hand-offs between tasks: a bounded queue whose senders never block, a
// close-once signal (which can also stop a std::stop_source as it closes), a ticker that keeps at most one pending tick, and waitAny,
// which waits on several of them at once and reports which one is ready.
// Every wait ends promptly when its std::stop_token is stopped.
//
// A task that waits on a queue, a ticker and a signal together:
//
//   switch (waitAny(stop, quit, commands, ticker).value_or(0)) {
//     case 0: return;                                  // quit closed, or stopped
//     case 1: if (auto c = commands.tryReceive()) ...  // a command
//     case 2: if (ticker.tryTake()) ...                // a tick
//   }
//
// waitAny only reports readiness; the waiter then takes the item itself. With
// one consumer per source (the program's case) the take always succeeds.
#pragma once

#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

namespace qv {

using steadyTime = std::chrono::steady_clock::time_point;

namespace detail {
struct waiterState;
class waiterRegistration;
}

// Something waitAny can wait on. Sources are shared by reference and never
// move while waiters may be attached.
class waitable {
 public:
  waitable() = default;
  waitable(const waitable&) = delete;
  waitable& operator=(const waitable&) = delete;
  virtual ~waitable() = default;

  // True when a wait on this source would end now.
  virtual bool ready() const = 0;
  // When the source will become ready by itself (a ticker), else nothing.
  virtual std::optional<steadyTime> readyAt() const { return std::nullopt; }

 protected:
  // Called by a source after a change that may have made it ready.
  void wakeWaiters();

 private:
  friend class detail::waiterRegistration;
  void addWaiter(detail::waiterState* w);
  void removeWaiter(detail::waiterState* w);

  std::mutex waitersMutex_;
  std::vector<detail::waiterState*> waiters_;
};

namespace detail {
std::optional<std::size_t> waitAny(std::stop_token stop, std::optional<steadyTime> deadline,
                                   std::span<waitable* const> sources);
}

// Waits until one of the sources is ready and returns its position in the
// argument list (the first ready one when several are). Nothing when stop was
// requested first.
template <typename... Sources>
std::optional<std::size_t> waitAny(std::stop_token stop, Sources&... sources) {
  waitable* const list[] = {static_cast<waitable*>(&sources)...};
  return detail::waitAny(std::move(stop), std::nullopt, list);
}

// Like waitAny, but also gives up (nothing) at the deadline.
template <typename... Sources>
std::optional<std::size_t> waitAnyUntil(std::stop_token stop, steadyTime deadline, Sources&... sources) {
  waitable* const list[] = {static_cast<waitable*>(&sources)...};
  return detail::waitAny(std::move(stop), deadline, list);
}

// Sleeps for the duration; false when stop was requested first.
bool sleepFor(std::stop_token stop, std::chrono::steady_clock::duration d);

// A queue with fixed room. Sending never waits: a full queue refuses the item.
template <typename T>
class boundedQueue final : public waitable {
 public:
  explicit boundedQueue(std::size_t capacity) : capacity_(capacity) { assert(capacity > 0); }

  // False (and the item dropped) when the queue is full.
  bool trySend(T item) {
    {
      std::lock_guard lock(mutex_);
      if (items_.size() >= capacity_) return false;
      items_.push_back(std::move(item));
    }
    wakeWaiters();
    return true;
  }

  // The oldest item, or nothing when the queue is empty.
  std::optional<T> tryReceive() {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return std::nullopt;
    T item = std::move(items_.front());
    items_.pop_front();
    return item;
  }

  // Waits for an item; nothing when stop was requested first.
  std::optional<T> receive(std::stop_token stop) {
    for (;;) {
      if (auto item = tryReceive()) return item;
      if (!waitAny(stop, *this)) return std::nullopt;
    }
  }

  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return items_.size();
  }
  std::size_t capacity() const noexcept { return capacity_; }

  bool ready() const override { return size() > 0; }

 private:
  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::deque<T> items_;
};

// Closed once, never reopened. Closing again is harmless; every waiter wakes.
class signal final : public waitable {
 public:
  // True for the call that closed it.
  bool close();
  bool closed() const noexcept { return closed_.load(std::memory_order_acquire); }

  // Waits until closed (true) or until stop is requested (false).
  bool wait(std::stop_token stop);
  // Waits at most d; true when closed.
  bool waitFor(std::chrono::steady_clock::duration d);

  bool ready() const override { return closed(); }

  // Stopped when the signal closes. A std::stop_callback on it runs on the
  // closing thread (at once when the signal is closed already), so passing
  // the close on to a task's own stop_source needs no thread waiting for it.
  std::stop_token closedToken() const noexcept { return closing_.get_token(); }

 private:
  std::atomic<bool> closed_{false};
  std::stop_source closing_;
};

// A periodic tick that keeps at most one pending tick: ticks that fall due
// while nobody takes them collapse into one, delivered at the next take; the
// rest are dropped. The first tick falls due one period after construction.
class ticker final : public waitable {
 public:
  using timeSource = std::function<steadyTime()>;

  // The time source is for tests that move time by hand with tryTake; waits
  // (waitAny) always measure real time. By default the steady clock.
  explicit ticker(std::chrono::steady_clock::duration period, timeSource now = {});

  // Consumes the pending tick; false when none is due (or after stop).
  bool tryTake();
  // No further ticks.
  void stop();

  bool ready() const override;
  std::optional<steadyTime> readyAt() const override;

 private:
  steadyTime now() const { return now_ ? now_() : std::chrono::steady_clock::now(); }

  mutable std::mutex mutex_;
  const std::chrono::steady_clock::duration period_;
  timeSource now_;
  steadyTime next_;
  bool stopped_ = false;
};

}  // namespace qv
