// One full paint of the expanded panel (ranking view, five rows, icons
// cached) through the recording canvas: the layout code alone, without GDI.
// Its GDI twin runs under Wine (panel_gdi_bench_win.cpp).
#include <benchmark/benchmark.h>

#include "panel/painter.h"
#include "panel/recording_canvas.h"
#include "panel_scene.h"

namespace {

void BM_PaintRankingPanel(benchmark::State& state) {
  qv::bench::paintFixture f(static_cast<int>(state.range(0)));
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
  if (dc.all(qv::drawOp::kind::image).size() != 5) state.SkipWithError("icons were not drawn from the cache");
  state.counters["draw_calls"] = static_cast<double>(ops);
}
BENCHMARK(BM_PaintRankingPanel)->Arg(96)->Arg(144)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
