// One full paint of the expanded panel through the recording canvas: the
// layout code alone, without GDI. Three pictures: the ranking view (five
// rows, icons cached), the live game's Scor view of ten players, and a frame
// of the refresh spinner. Their GDI twin runs under Wine
// (panel_gdi_bench_win.cpp).
#include <benchmark/benchmark.h>

#include "panel/painter.h"
#include "panel/recording_canvas.h"
#include "panel_scene.h"

namespace {

using qv::bench::benchPicture;

void paintLoop(benchmark::State& state, benchPicture which) {
  qv::bench::paintFixture f(static_cast<int>(state.range(0)), which);
  qv::recordingCanvas dc;
  dc.KeepPixels = false;
  std::size_t ops = 0;
  for (auto _ : state) {
    dc.clear();
    qv::painter p(dc, f.ui.uiScale);
    qv::drawOverlay(p, f.ui, f.scene);
    ops = dc.ops().size();
    benchmark::DoNotOptimize(ops);
  }
  state.counters["draw_calls"] = static_cast<double>(ops);
  // The picture is the one meant, not a loading note.
  switch (which) {
    case benchPicture::ranking:
      if (dc.all(qv::drawOp::kind::image).size() != 5) state.SkipWithError("icons were not drawn from the cache");
      break;
    case benchPicture::liveScores:
      if (dc.findText("Scor · 1/2") == nullptr) state.SkipWithError("the score list was not drawn");
      break;
    case benchPicture::spinner:
      if (dc.findText("Actualizez datele…") == nullptr) state.SkipWithError("no refresh under way");
      break;
  }
}

void BM_PaintRankingPanel(benchmark::State& state) { paintLoop(state, benchPicture::ranking); }
void BM_PaintLiveGameScores(benchmark::State& state) { paintLoop(state, benchPicture::liveScores); }
void BM_PaintSpinnerFrame(benchmark::State& state) { paintLoop(state, benchPicture::spinner); }

BENCHMARK(BM_PaintRankingPanel)->Arg(96)->Arg(144)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintLiveGameScores)->Arg(96)->Arg(144)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintSpinnerFrame)->Arg(96)->Arg(144)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
