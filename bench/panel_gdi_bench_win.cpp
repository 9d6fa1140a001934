// One full paint of the expanded panel through GDI, under Wine (the
// pictures of panel_scene.h: the ranking view with five rows and icons
// cached, the live game's Scor view of ten players, a frame of the refresh
// spinner): the same paint path as WM_PAINT (one
// off-screen bitmap, the drawing, one BitBlt) into a DIB section the size of
// the window. Google Benchmark is not built for Windows here, so this times
// itself: a warm-up, then batches of paints until about two seconds have
// passed; it prints the median and best batch's wall time per paint and the
// process time (user and kernel) per paint, then the same for parts of the
// paint, to show where the time goes.
//   tools/wine/run.sh build/win-local/bench/panel_gdi_bench.exe
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "panel/paint_win.h"
#include "panel/painter.h"
#include "panel/theme.h"
#include "panel/theme_win.h"
#include "panel_scene.h"
#include "support/dib_surface_win.h"

namespace {

double seconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency) {
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The process's user and kernel time in seconds: on a busy machine the wall
// clock also counts the time other programs had the processor.
double processSeconds() {
  FILETIME created, ended, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
  const auto value = [](FILETIME t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return static_cast<double>(value(kernel) + value(user)) / 1e7;
}

enum class part { all, frameOnly, copyOnly, keptBuffer };

int measure(int dpi, const char* what, bool logo, bool icons, part which = part::all,
            qv::bench::benchPicture picture = qv::bench::benchPicture::ranking) {
  qv::bench::paintFixture f(dpi, picture);
  if (!logo) f.scene.Logo = nullptr;
  if (!icons) f.scene.Assets = nullptr;
  qv::theme look = qv::initTheme(dpi);
  const int width = qv::scaled(320, dpi), height = qv::scaled(154, dpi);

  qv::test::dibSurface surface(width, height);
  HDC target = surface.dc();

  qv::paintBuffer kept;
  const auto paintOnce = [&] {
    const qv::drawSurface draw = [&](qv::canvas& dc) {
      if (which == part::copyOnly) return;
      qv::painter p(dc, dpi);
      if (which == part::frameOnly) {
        p.fill(0, 0, 320, 154, qv::palette.Panel);
        return;
      }
      qv::drawOverlay(p, f.ui, f.scene);
    };
    // The window keeps its buffer between paints; the other rows make one
    // per paint, to show what keeping it saves.
    if (which == part::keptBuffer)
      qv::paintInto(target, width, height, look, draw, kept);
    else
      qv::paintInto(target, width, height, look, draw);
    GdiFlush();
  };

  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  for (int i = 0; i < 50; ++i) paintOnce();

  constexpr int kBatch = 100;
  std::vector<double> perPaint;
  int paints = 0;
  const double cpuStart = processSeconds();
  QueryPerformanceCounter(&start);
  do {
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    for (int i = 0; i < kBatch; ++i) paintOnce();
    QueryPerformanceCounter(&b);
    perPaint.push_back(seconds(a, b, frequency) / kBatch);
    paints += kBatch;
    QueryPerformanceCounter(&now);
  } while (seconds(start, now, frequency) < 2.0);
  const double cpuPerPaint = (processSeconds() - cpuStart) / paints;
  std::sort(perPaint.begin(), perPaint.end());

  std::printf("%-32s %3dx%-3d %3d DPI: wall median %7.1f us, best batch %7.1f us; process time %7.1f us"
              " (%d paints)\n",
              what, width, height, dpi, perPaint[perPaint.size() / 2] * 1e6, perPaint.front() * 1e6,
              cpuPerPaint * 1e6, paints);

  return 0;
}

}  // namespace

int main() {
  using qv::bench::benchPicture;
  for (benchPicture picture : {benchPicture::ranking, benchPicture::liveScores, benchPicture::spinner}) {
    char what[64];
    std::snprintf(what, sizeof what, "window paint, %s", qv::bench::pictureName(picture));
    for (int dpi : {96, 144}) measure(dpi, what, true, true, part::keptBuffer, picture);
  }
  // The same with a new bitmap for every paint.
  for (int dpi : {96, 144}) measure(dpi, "new bitmap per paint, ranking", true, true, part::all);
  // Where the time goes: the same picture without the logo, and without icons.
  measure(96, "without the logo", false, true);
  measure(96, "without logo and icons", false, false);
  measure(96, "background fill only", false, false, part::frameOnly);
  measure(96, "off-screen bitmap and copy only", false, false, part::copyOnly);
  return 0;
}
