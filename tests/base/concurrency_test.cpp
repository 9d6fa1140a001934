/*
 * Exercises the bounded queue, the one-shot signal and the ticker, first each alone and then
 * together through waitAny, which blocks on several of them and returns the position of the one
 * that is ready. Waiting and taking are separate steps: the wait only reports, and the caller then
 * calls tryReceive or tryTake. Blocking calls take a stop token, and a stop shows as an empty
 * optional or false. Tests with threads join them before reading what they wrote, so the results
 * hold whichever thread runs first.
 */
#include "base/concurrency.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace qv {
namespace {

using namespace std::chrono_literals;

TEST(BoundedQueue, RefusesWhenFullAndKeepsOrder) {
  boundedQueue<std::string> q(4);
  for (const char* s : {"a", "b", "c", "d"}) EXPECT_TRUE(q.trySend(s));
  EXPECT_FALSE(q.trySend("e"));  // a fifth is refused, the sender does not wait
  EXPECT_EQ(q.size(), 4u);
  EXPECT_EQ(q.tryReceive(), "a");
  EXPECT_TRUE(q.trySend("f"));   // room again
  for (const char* s : {"b", "c", "d", "f"}) EXPECT_EQ(q.tryReceive(), s);
  EXPECT_EQ(q.tryReceive(), std::nullopt);
}

TEST(BoundedQueue, ReceiveWaitsForASender) {
  boundedQueue<int> q(1);
  std::optional<int> got;
  std::jthread receiver([&](std::stop_token st) { got = q.receive(st); });
  EXPECT_TRUE(q.trySend(7));
  receiver.join();
  EXPECT_EQ(got, 7);
}

TEST(BoundedQueue, ReceiveEndsOnStop) {
  boundedQueue<int> q(1);
  // Starts with a value, so the empty result below can only come from receive.
  std::optional<int> got = 1;
  std::jthread receiver([&](std::stop_token st) { got = q.receive(st); });
  receiver.request_stop();
  receiver.join();
  EXPECT_EQ(got, std::nullopt);
}

TEST(Signal, ClosesOnceAndWakesEveryWaiter) {
  signal s;
  std::atomic<int> woken{0};
  std::vector<std::jthread> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&](std::stop_token st) {
      if (s.wait(st)) ++woken;
    });
  }
  EXPECT_FALSE(s.closed());
  EXPECT_TRUE(s.close());
  EXPECT_FALSE(s.close());  // harmless
  // Joined by hand because the count is read next; the destructors would join only at the end of
  // the test.
  for (auto& w : waiters) w.join();
  EXPECT_EQ(woken.load(), 3);
  EXPECT_TRUE(s.closed());
  EXPECT_TRUE(s.wait(std::stop_token{}));  // stays closed
  EXPECT_TRUE(s.waitFor(0s));
}

TEST(Signal, WaitEndsOnStop) {
  signal s;
  bool result = true;
  std::jthread waiter([&](std::stop_token st) { result = s.wait(st); });
  waiter.request_stop();
  waiter.join();
  EXPECT_FALSE(result);
  EXPECT_FALSE(s.closed());
  EXPECT_FALSE(s.waitFor(1ms));
}

// A close reaches a task's own stop_source through the closing thread: no
// thread has to sit waiting for it.
TEST(Signal, ClosingStopsItsTokenOnTheClosingThread) {
  signal s;
  std::stop_source before, after;
  std::thread::id ranOn;
  int runs = 0;
  std::stop_callback early(s.closedToken(), [&] {
    ++runs;
    ranOn = std::this_thread::get_id();
    before.request_stop();
  });
  EXPECT_FALSE(s.closedToken().stop_requested());
  std::thread closer([&] { s.close(); });
  // Read before the join: a joined thread's get_id no longer names the thread that ran.
  const std::thread::id closerId = closer.get_id();
  closer.join();
  EXPECT_TRUE(before.stop_requested());
  EXPECT_EQ(ranOn, closerId);
  // This close comes from the test's own thread; a second run of the callback would raise runs to
  // 2.
  s.close();  // once only
  EXPECT_EQ(runs, 1);
  // Registered after the close: runs at once, here.
  std::stop_callback late(s.closedToken(), [&] { after.request_stop(); });
  EXPECT_TRUE(after.stop_requested());
}

// A ticker on a clock the test moves by hand.
struct manualTime {
  // The source captures this, so the object must stay in place and outlive its ticker; the tests
  // declare it first for that reason.
  steadyTime now{};
  ticker::timeSource source() {
    return [this] { return now; };
  }
};

TEST(Ticker, KeepsAtMostOnePendingTick) {
  manualTime time;
  ticker t(10s, time.source());
  EXPECT_FALSE(t.tryTake());
  time.now += 9s;
  EXPECT_FALSE(t.ready());
  time.now += 1s;  // 10 s: the first tick
  EXPECT_TRUE(t.ready());
  EXPECT_TRUE(t.tryTake());
  EXPECT_FALSE(t.tryTake());

  // Nobody takes for 5.5 periods: one tick waits, the others are dropped.
  time.now += 45s;  // 55 s
  // Ticks fell due at 20, 30, 40 and 50 s, yet only one can be taken.
  EXPECT_TRUE(t.tryTake());
  EXPECT_FALSE(t.tryTake());
  // The rhythm is kept: the next tick is due at 60 s.
  time.now += 4s;
  EXPECT_FALSE(t.tryTake());
  time.now += 1s;
  EXPECT_TRUE(t.tryTake());
  // Taken at 60 s, so the next is due at 70 s.
  EXPECT_EQ(t.readyAt(), time.now + 10s);
}

TEST(Ticker, StopEndsTicks) {
  manualTime time;
  ticker t(1s, time.source());
  time.now += 3s;
  // At 3 s a 1 s ticker already has a tick waiting; stop discards that one too.
  t.stop();
  EXPECT_FALSE(t.ready());
  EXPECT_FALSE(t.tryTake());
  EXPECT_EQ(t.readyAt(), std::nullopt);
}

TEST(WaitAny, ReportsTheSourceThatIsReady) {
  signal quit;
  boundedQueue<std::string> commands(4);
  ticker ticker(1h);

  ASSERT_TRUE(commands.trySend("sync"));
  EXPECT_EQ(waitAny(std::stop_token{}, quit, commands, ticker), 1u);
  // The wait left the command in the queue.
  EXPECT_EQ(commands.tryReceive(), "sync");

  // With several ready, the first in the argument list wins.
  ASSERT_TRUE(commands.trySend("sync"));
  quit.close();
  EXPECT_EQ(waitAny(std::stop_token{}, quit, commands, ticker), 0u);
  // The same two ready sources in the other order: 0 now means the queue, so the result follows
  // position, not kind.
  EXPECT_EQ(waitAny(std::stop_token{}, commands, quit), 0u);
}

TEST(WaitAny, WakesOnASendFromAnotherThread) {
  signal quit;
  boundedQueue<int> q(4);
  ticker ticker(1h);
  std::optional<std::size_t> which;
  std::jthread waiter([&](std::stop_token st) { which = waitAny(st, quit, q, ticker); });
  ASSERT_TRUE(q.trySend(1));
  waiter.join();
  EXPECT_EQ(which, 1u);
}

TEST(WaitAny, WakesOnClose) {
  signal quit;
  boundedQueue<int> q(4);
  std::optional<std::size_t> which;
  std::jthread waiter([&](std::stop_token st) { which = waitAny(st, q, quit); });
  quit.close();
  waiter.join();
  EXPECT_EQ(which, 1u);
}

TEST(WaitAny, WakesWhenATickFallsDue) {
  signal quit;
  boundedQueue<int> q(4);
  ticker ticker(2ms);
  EXPECT_EQ(waitAny(std::stop_token{}, quit, q, ticker), 2u);
  // The tick is still there to take after the wait reported it.
  EXPECT_TRUE(ticker.tryTake());
}

TEST(WaitAny, EndsOnStop) {
  signal quit;
  boundedQueue<int> q(4);
  ticker ticker(1h);
  // 99 is no source's position, so the empty result must come from the wait.
  std::optional<std::size_t> which = 99;
  std::jthread waiter([&](std::stop_token st) { which = waitAny(st, quit, q, ticker); });
  waiter.request_stop();
  waiter.join();
  EXPECT_EQ(which, std::nullopt);

  std::stop_source stopped;
  stopped.request_stop();
  EXPECT_EQ(waitAny(stopped.get_token(), quit, q), std::nullopt);
}

TEST(WaitAny, GivesUpAtTheDeadline) {
  signal quit;
  boundedQueue<int> q(4);
  EXPECT_EQ(waitAnyUntil(std::stop_token{}, std::chrono::steady_clock::now() + 1ms, quit, q), std::nullopt);
  ASSERT_TRUE(q.trySend(3));
  // The deadline has already passed, but a ready source is still reported ahead of it.
  EXPECT_EQ(waitAnyUntil(std::stop_token{}, std::chrono::steady_clock::now() - 1s, quit, q), 1u);
}

// The sync worker's loop: a tick, a command or quit, whichever comes first;
// commands arriving during a pass wait for the next round.
TEST(WaitAny, WorkerLoop) {
  signal quit;
  boundedQueue<std::string> commands(4);
  // An hour keeps ticks out of the expected list.
  ticker ticker(1h);
  std::vector<std::string> handled;
  std::jthread worker([&](std::stop_token st) {
    for (;;) {
      const auto which = waitAny(st, quit, commands, ticker);
      // Empty means a stop, 0 means quit; both end the loop.
      if (!which || *which == 0) return;
      if (*which == 1) {
        if (auto c = commands.tryReceive()) handled.push_back(*c);
      } else if (ticker.tryTake()) {
        handled.push_back("tick");
      }
    }
  });
  for (const char* c : {"sync", "pair:123", "sync"}) ASSERT_TRUE(commands.trySend(c));
  while (commands.size() > 0) std::this_thread::yield();
  // Closed only once the queue is empty: quit comes first in the wait, so an earlier close could
  // end the loop with commands left. The last one may still be on its way into handled, which the
  // join covers.
  quit.close();
  worker.join();
  EXPECT_EQ(handled, (std::vector<std::string>{"sync", "pair:123", "sync"}));
}

TEST(SleepFor, EndsEarlyOnStop) {
  std::stop_source stop;
  EXPECT_TRUE(sleepFor(stop.get_token(), 1ms));
  stop.request_stop();
  // Already stopped, so the hour is not slept.
  EXPECT_FALSE(sleepFor(stop.get_token(), 1h));

  bool slept = true;
  std::jthread sleeper([&](std::stop_token st) { slept = sleepFor(st, 1h); });
  sleeper.request_stop();
  sleeper.join();
  EXPECT_FALSE(slept);
}

}  // namespace
}  // namespace qv
