// The page's state publication on the UI thread, through the program's own
// parts (the feed's content, the snapshot, the publisher), for a leaderboard
// of N rows: nothing changed since the last publication, and one rating
// changed (the feed's turn that brings it is not timed). Build with the
// native tree and run:
//   build/bench/bench/publish_bench --benchmark_repetitions=20 --benchmark_report_aggregates_only=true
// bench/publish_before.sh measures an earlier commit's parts with the same file.
#include <benchmark/benchmark.h>

#include <stop_token>
#include <string>

#include "support/ui_rig.h"

namespace {

using namespace qv;
using namespace qv::test;

constexpr wallTime kNow = wallTime{} + std::chrono::seconds(1'765'000'000);

// A paired user with the page live, on a board of rows players, published once.
class board {
 public:
  explicit board(int rows) : loader_("https://127.0.0.1:1") {
    rig_.now = kNow;
    uiState& ui = rig_.ui();
    ui.mainWindow = fakeWindow::kMain;
    ui.surfaceVisible = true;
    ui.trayReady = true;
    ui.currentTab = overlayTab::last10;
    rig_.connect("Player 17");
    rig_.toLive();  // the page live on the scripted browser
    rig_.app.requestOverlay(false);
    key_ = rig_.tasks().feed().currentRequest().key();
    content_.Key = key_;
    content_.At = kNow;
    for (int i = 0; i < rows; ++i) {
      boardPlayer p;
      p.Name = "Player " + std::to_string(i);
      p.Rating10 = 1000 + i % 700;
      p.Rating100 = 1200 + i % 500;
      p.Games10 = 10;
      p.Wins10 = i % 11;
      p.Games100 = 40 + i % 60;
      p.Wins100 = i % 40;
      p.Champion10.Name = "Ahri";
      p.Champion100.Name = "Lux";
      content_.Players.push_back(std::move(p));
    }
    arrive();
    publish();
  }

  // A new content from the feed: its turn, as the task would take it.
  void arrive() {
    loader_.Now = [] { return kNow; };
    loader_.Cache[key_] = content_;
    loader_.Attempts[key_] = kNow;
    rig_.tasks().feed().turn(std::stop_token{}, loader_, rig_.poster);
    rig_.hostCalls.clear();  // the host keeps every script it was given
  }
  void changeOneRating() {
    content_.Players[content_.Players.size() / 2].Rating10 += 1;
    arrive();
  }
  bool publish() { return rig_.web().publisher().publishWebUI(rig_.core()); }

 private:
  uiRig rig_{"https://127.0.0.1:1"};
  overlayLoader loader_;
  overlayContent content_;
  std::string key_;
};

void BM_PublishNothingChanged(benchmark::State& st) {
  board b(static_cast<int>(st.range(0)));
  for (auto _ : st) benchmark::DoNotOptimize(b.publish());
}
BENCHMARK(BM_PublishNothingChanged)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_PublishOneRatingChanged(benchmark::State& st) {
  board b(static_cast<int>(st.range(0)));
  for (auto _ : st) {
    st.PauseTiming();
    b.changeOneRating();
    st.ResumeTiming();
    benchmark::DoNotOptimize(b.publish());
  }
}
BENCHMARK(BM_PublishOneRatingChanged)->Arg(5000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
