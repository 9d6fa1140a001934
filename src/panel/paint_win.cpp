#include "panel/paint_win.h"

#include "base/text.h"
#include "panel/button.h"
#include "panel/canvas_gdi_win.h"

namespace qv {

namespace {

class paintSession {
 public:
  explicit paintSession(HWND window) : window_(window) { dc_ = BeginPaint(window_, &ps_); }
  ~paintSession() { EndPaint(window_, &ps_); }
  paintSession(const paintSession&) = delete;
  paintSession& operator=(const paintSession&) = delete;
  HDC dc() const { return dc_; }

 private:
  HWND window_;
  PAINTSTRUCT ps_{};
  HDC dc_ = nullptr;
};

}  // namespace

void paintApp(HWND window, const theme& t, const drawSurface& draw) {
  paintSession session(window);
  if (session.dc() == nullptr) return;
  RECT client{};
  GetClientRect(window, &client);
  paintInto(session.dc(), client.right, client.bottom, t, draw);
}

void paintInto(HDC target, int width, int height, const theme& t, const drawSurface& draw) {
  if (width <= 0 || height <= 0) return;
  const uniqueMemoryDc memory(CreateCompatibleDC(target));
  const uniqueBitmap bitmap(CreateCompatibleBitmap(target, width, height));
  if (!memory || !bitmap) return;
  {
    selection useBitmap(memory.get(), bitmap.get());
    gdiCanvas dc(memory.get(), t.fonts());
    draw(dc);
    BitBlt(target, 0, 0, width, height, memory.get(), 0, 0, SRCCOPY);
  }
}

LRESULT drawButtonItem(const DRAWITEMSTRUCT& item, const theme& t, int uiScale) {
  wchar_t text[80] = {};
  const int n = GetWindowTextW(item.hwndItem, text, 80);
  gdiCanvas dc(item.hDC, t.fonts());
  const rect area{item.rcItem.left, item.rcItem.top, item.rcItem.right, item.rcItem.bottom};
  drawButton(dc, area, item.itemState, fromWide(std::wstring_view(text, n > 0 ? static_cast<std::size_t>(n) : 0)),
             uiScale);
  return TRUE;
}

}  // namespace qv
