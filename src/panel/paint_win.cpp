/*
 * Draws a surface off screen and copies the finished picture to its target. paintApp supplies the
 * window's paint DC and client size, paintInto gets a memory DC from the buffer, runs the draw
 * callback on it and blits the result. When a DC or bitmap cannot be had, that paint is skipped
 * and nothing is copied.
 */
#include "panel/paint_win.h"

#include "base/text.h"
#include "panel/button.h"
#include "panel/canvas_gdi_win.h"

namespace qv {

namespace {

class paintSession {
 public:
  explicit paintSession(HWND window) : window_(window) { dc_ = BeginPaint(window_, &ps_); }
  // Runs on early returns too: without EndPaint the window's update region stays invalid and
  // WM_PAINT keeps coming.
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

HDC paintBuffer::prepare(HDC like, int width, int height) {
  const int bitsPerPixel = GetDeviceCaps(like, BITSPIXEL) * GetDeviceCaps(like, PLANES);
  if (dc_ && width == width_ && height == height_ && bitsPerPixel == bitsPerPixel_) return dc_.get();
  // The old pair goes first, so if creation fails the buffer is left empty and the next paint
  // tries again.
  release();
  uniqueMemoryDc dc(CreateCompatibleDC(like));
  // Made compatible with the target, not the new memory DC, which starts out monochrome.
  uniqueBitmap bitmap(CreateCompatibleBitmap(like, width, height));
  if (!dc || !bitmap) return nullptr;
  // GDI will not delete a bitmap that is still selected into a DC, so release needs this handle to
  // swap it out.
  previous_ = SelectObject(dc.get(), bitmap.get());
  dc_ = std::move(dc);
  bitmap_ = std::move(bitmap);
  width_ = width;
  height_ = height;
  bitsPerPixel_ = bitsPerPixel;
  return dc_.get();
}

void paintBuffer::release() {
  // The bitmap is selected out before either is deleted.
  if (dc_ && previous_ != nullptr) SelectObject(dc_.get(), previous_);
  previous_ = nullptr;
  dc_.reset();
  bitmap_.reset();
  width_ = height_ = bitsPerPixel_ = 0;
}

void paintApp(HWND window, const theme& t, const drawSurface& draw, paintBuffer& buffer) {
  paintSession session(window);
  if (session.dc() == nullptr) return;
  // A client rectangle starts at (0, 0), so right and bottom are the width and height.
  RECT client{};
  GetClientRect(window, &client);
  paintInto(session.dc(), client.right, client.bottom, t, draw, buffer);
}

void paintInto(HDC target, int width, int height, const theme& t, const drawSurface& draw, paintBuffer& buffer) {
  if (width <= 0 || height <= 0) return;
  HDC memory = buffer.prepare(target, width, height);
  if (memory == nullptr) return;
  gdiCanvas dc(memory, t.fonts());
  draw(dc);
  BitBlt(target, 0, 0, width, height, memory, 0, 0, SRCCOPY);
}

void paintInto(HDC target, int width, int height, const theme& t, const drawSurface& draw) {
  paintBuffer once;
  paintInto(target, width, height, t, draw, once);
}

LRESULT drawButtonItem(const DRAWITEMSTRUCT& item, const theme& t, int uiScale) {
  // Room for 79 characters and the terminator; a longer caption is cut.
  wchar_t text[80] = {};
  const int n = GetWindowTextW(item.hwndItem, text, 80);
  gdiCanvas dc(item.hDC, t.fonts());
  const rect area{item.rcItem.left, item.rcItem.top, item.rcItem.right, item.rcItem.bottom};
  drawButton(dc, area, item.itemState, fromWide(std::wstring_view(text, n > 0 ? static_cast<std::size_t>(n) : 0)),
             uiScale);
  return TRUE;
}

}  // namespace qv
