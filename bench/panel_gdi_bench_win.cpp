// One full paint of the expanded panel (ranking view, five rows, icons
// cached) through GDI, under Wine: the same paint path as WM_PAINT (one
// off-screen bitmap, the drawing, one BitBlt) into a DIB section the size of
// the window. Google Benchmark is not built for Windows here, so this times
// itself: a warm-up, then batches of paints until about two seconds have
// passed, and prints the median batch's time per paint.
//   tools/wine/run.sh build/win-local/bench/panel_gdi_bench.exe
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "panel/paint_win.h"
#include "panel/painter.h"
#include "panel/theme_win.h"
#include "panel_scene.h"

namespace {

double seconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency) {
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

int measure(int dpi) {
  qv::bench::paintFixture f(dpi);
  qv::theme look = qv::initTheme(dpi);
  const int width = qv::scaled(320, dpi), height = qv::scaled(154, dpi);

  HDC screen = GetDC(nullptr);
  HDC target = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(target, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(target, dib);

  const auto paintOnce = [&] {
    qv::paintInto(target, width, height, look, [&](qv::canvas& dc) {
      qv::painter p(dc, dpi);
      qv::drawOverlay(p, f.ui, f.scene);
    });
    GdiFlush();
  };

  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  for (int i = 0; i < 50; ++i) paintOnce();

  constexpr int kBatch = 100;
  std::vector<double> perPaint;
  QueryPerformanceCounter(&start);
  do {
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    for (int i = 0; i < kBatch; ++i) paintOnce();
    QueryPerformanceCounter(&b);
    perPaint.push_back(seconds(a, b, frequency) / kBatch);
    QueryPerformanceCounter(&now);
  } while (seconds(start, now, frequency) < 2.0);
  std::sort(perPaint.begin(), perPaint.end());

  std::printf("paint %dx%d at %d DPI: median %.1f us per paint, best batch %.1f us, %zu batches of %d\n", width,
              height, dpi, perPaint[perPaint.size() / 2] * 1e6, perPaint.front() * 1e6, perPaint.size(), kBatch);

  SelectObject(target, old);
  DeleteObject(dib);
  DeleteDC(target);
  ReleaseDC(nullptr, screen);
  return 0;
}

}  // namespace

int main() {
  measure(96);
  measure(144);
  return 0;
}
