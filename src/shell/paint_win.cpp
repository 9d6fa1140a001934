/*
 * Draws the window with plain GDI: a filled surface, a header line, a two-part status text, and
 * the colours of the button and edit control. The theme made by initTheme owns the fonts and the
 * edit brush; the paint functions only borrow them, so destroyTheme must come after the last
 * paint. Other brushes, pens and bitmaps live for one call and are deselected before they are
 * deleted. Positions are written for 96 DPI and scaled by uiScale.
 */
#include "shell/paint_win.h"

#include <string>

#include "base/text.h"
#include "overlay/canvas_gdi_win.h"

namespace qv {

namespace {

constexpr std::uint32_t kSurface = 0x13151E;
constexpr std::uint32_t kPanel = 0x11141B;
constexpr std::uint32_t kPrimary = 0xE6E8EF;
constexpr std::uint32_t kSecondary = 0x969DAF;
constexpr std::uint32_t kAccent = 0xD3B77D;
constexpr std::uint32_t kButtonFace = 0x282D3B;
constexpr std::uint32_t kButtonPressed = 0x55412B;
constexpr std::uint32_t kButtonDisabledText = 0x777080;
constexpr std::uint32_t kEditText = 0xF3F0F7;

// The constants are 0xRRGGBB while a COLORREF holds red in the low byte, so kAccent 0xD3B77D
// becomes 0x7DB7D3.
COLORREF colour(std::uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// The negative height asks for character height rather than cell height. Division truncates: 13 at
// a scale of 144 gives 1872 / 96 = 19 pixels.
HFONT makeFont(int height, int weight, int uiScale) {
  return CreateFontW(-(height * uiScale / 96), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                     L"Segoe UI");
}

void fill(HDC dc, const RECT& r, std::uint32_t rgb) {
  HBRUSH brush = CreateSolidBrush(colour(rgb));
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// Text that does not convert is drawn as empty. DT_NOPREFIX keeps an ampersand in a name from
// becoming an underline, and the old font goes back so the theme's font is not left selected in
// dc.
void textAt(HDC dc, const std::string& text, RECT r, std::uint32_t rgb, HFONT font, UINT flags) {
  const std::wstring w = wide(text).value_or(L"");
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour(rgb));
  DrawTextW(dc, w.c_str(), -1, &r, flags | DT_NOPREFIX);
  SelectObject(dc, old);
}

// A 96-DPI box on this screen.
RECT box(int x, int y, int w, int h, int s) { return {x * s / 96, y * s / 96, (x + w) * s / 96, (y + h) * s / 96}; }

void drawSurface(HDC dc, int width, int height, const theme& t, const uiState& ui, const uiSnapshot& snapshot) {
  const int s = ui.uiScale;
  fill(dc, {0, 0, width, height}, ui.collapsed || ui.webActive ? kSurface : kPanel);
  if (ui.webActive) return;  // the live page covers the client area
  constexpr UINT kLine = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
  textAt(dc, "Quarvelin", box(12, 6, 180, 20, s), kPrimary, t.fontNormal, kLine);
  if (!snapshot.Dashboard.Owner.empty()) {
    textAt(dc, snapshot.Dashboard.Owner, box(150, 6, 158, 20, s), snapshot.Dashboard.Connected ? kAccent : kSecondary,
           t.fontSmall, kLine | DT_RIGHT);
  }
  if (ui.collapsed) return;
  // The status line: a short title, then detail after CR LF.
  const std::string& status = snapshot.StatusText;
  // For "Ready\r\nDone", cut is 5: the title is the first five characters and the detail starts at
  // 7. Without a CR LF, cut is npos, so substr yields the whole text as the title.
  const std::size_t cut = status.find("\r\n");
  textAt(dc, status.substr(0, cut), box(12, 34, 296, 20, s), kAccent, t.fontNormal, kLine);
  if (cut != std::string::npos) {
    textAt(dc, status.substr(cut + 2), box(12, 56, 296, 36, s), kSecondary, t.fontSmall, DT_WORDBREAK | DT_END_ELLIPSIS);
  }
}

}  // namespace

theme initTheme(int uiScale) {
  theme t;
  t.fontNormal = makeFont(13, FW_NORMAL, uiScale);
  t.fontSmall = makeFont(11, FW_NORMAL, uiScale);
  t.editBrush = CreateSolidBrush(colour(kSurface));
  return t;
}

void destroyTheme(theme& t) {
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(t.fontNormal), static_cast<HGDIOBJ>(t.fontSmall),
                    static_cast<HGDIOBJ>(t.editBrush)}) {
    if (o != nullptr) DeleteObject(o);
  }
  // Clearing the handles makes a second call harmless.
  t = {};
}

void paintApp(HWND window, const theme& t, const uiState& ui, const uiSnapshot& snapshot,
              const std::function<void(canvas&)>& over) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  // Without a dc there is no paint to end, so EndPaint is skipped.
  if (dc == nullptr) return;
  RECT client;
  GetClientRect(window, &client);
  const int width = client.right, height = client.bottom;
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  // If either object could not be made, nothing is drawn, but the cleanup and EndPaint below still
  // run.
  if (memory != nullptr && bitmap != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    drawSurface(memory, width, height, t, ui, snapshot);
    if (over) {
      gdiCanvas c(memory);
      c.setFonts(t.fontNormal, t.fontSmall);
      over(c);
    }
    BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    // A bitmap still selected into a DC cannot be deleted, so the old one returns first.
    SelectObject(memory, old);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (memory != nullptr) DeleteDC(memory);
  EndPaint(window, &ps);
}

LRESULT drawButton(const DRAWITEMSTRUCT& item, const theme& t, int uiScale) {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  // The rounded face leaves the corners of the rectangle uncovered; this fill gives them the
  // surface colour.
  fill(dc, r, kSurface);
  HBRUSH face = CreateSolidBrush(colour(item.itemState & ODS_SELECTED ? kButtonPressed : kButtonFace));
  HPEN border = CreatePen(PS_SOLID, 1, colour(kButtonFace));
  HGDIOBJ oldBrush = SelectObject(dc, face);
  HGDIOBJ oldPen = SelectObject(dc, border);
  const int corner = 8 * uiScale / 96;
  RoundRect(dc, r.left, r.top, r.right, r.bottom, corner, corner);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(border);
  DeleteObject(face);
  wchar_t text[80] = {};
  // At most 79 characters fit beside the terminator, so a longer caption is cut; a result of 0
  // draws an empty label.
  const int n = GetWindowTextW(item.hwndItem, text, 80);
  textAt(dc, fromWide(std::wstring_view(text, n > 0 ? static_cast<std::size_t>(n) : 0)), r,
         item.itemState & ODS_DISABLED ? kButtonDisabledText : kPrimary, t.fontNormal,
         DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (item.itemState & ODS_FOCUS) {
    RECT focus{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4};
    DrawFocusRect(dc, &focus);
  }
  return TRUE;
}

LRESULT ctlColorEdit(HDC dc, const theme& t) {
  SetTextColor(dc, colour(kEditText));
  SetBkColor(dc, colour(kSurface));
  // The control paints its background with this brush, which matches the text background set
  // above. The theme keeps ownership.
  return reinterpret_cast<LRESULT>(t.editBrush);
}

}  // namespace qv
