/*
 * Carries out the shell seam with direct Win32 calls on the window that setWindow stored,
 * converting text to wide strings on the way in and back on the way out. Text that wide() cannot
 * convert is either skipped, as for a control's text or a target to open, or becomes an empty
 * string, as for the tip and menu items.
 */
#include "shell/shell_ops_win.h"

#include <shellapi.h>

#include <algorithm>

#include "base/handle_win.h"
#include "base/text.h"
#include "base/window_messages.h"

namespace qv {

namespace {

constexpr UINT kTrayIconId = 1;
// Counts the terminating null as well, so GetWindowTextW returns at most 79 units of text.
constexpr int kControlTextUnits = 80;

// Windows knows the icon by its window and uID together, so adding and removing must both start
// from this record.
NOTIFYICONDATAW trayRecord(HWND window) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = kTrayIconId;
  return data;
}

}  // namespace

void win32ShellOps::destroyWindow() { DestroyWindow(window_); }

void win32ShellOps::postQuitMessage(int code) { PostQuitMessage(code); }

std::string win32ShellOps::controlText(int id) {
  wchar_t buffer[kControlTextUnits] = {};
  const int n = GetWindowTextW(control(id), buffer, kControlTextUnits);
  // Zero stands for an empty control as well as for a failed call, and both give an empty string.
  return fromWide(std::wstring_view(buffer, n > 0 ? static_cast<std::size_t>(n) : 0));
}

void win32ShellOps::setControlText(int id, const std::string& text) {
  if (auto w = wide(text)) SetWindowTextW(control(id), w->c_str());
}

void win32ShellOps::setFocus(int id) { SetFocus(control(id)); }

void win32ShellOps::moveControl(int id, int x, int y, int width, int height) {
  if (HWND c = control(id)) MoveWindow(c, x, y, width, height, FALSE);
}

void win32ShellOps::showControl(int id, int command) {
  if (HWND c = control(id)) ShowWindow(c, command);
}

bool win32ShellOps::addTrayIcon(const std::string& tip) {
  NOTIFYICONDATAW data = trayRecord(window_);
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = msgTrayIcon;
  data.hIcon = smallIcon_;
  const std::wstring text = wide(tip).value_or(L"");
  // One unit stays free for the terminator: with a 128-unit szTip, a tip of 200 units is cut to
  // 127.
  const std::size_t units = std::min(text.size(), std::size(data.szTip) - 1);
  std::copy_n(text.data(), units, data.szTip);
  data.szTip[units] = L'\0';
  return Shell_NotifyIconW(NIM_ADD, &data) != 0;
}

void win32ShellOps::removeTrayIcon() {
  NOTIFYICONDATAW data = trayRecord(window_);
  Shell_NotifyIconW(NIM_DELETE, &data);
}

int win32ShellOps::trackPopupMenu(const std::vector<menuItem>& items) {
  uniqueMenu menu(CreatePopupMenu());
  if (!menu) return 0;
  for (const menuItem& item : items) {
    const std::wstring text = wide(item.Text).value_or(L"");
    AppendMenuW(menu.get(), MF_STRING | item.Flags, static_cast<UINT_PTR>(item.Id), text.c_str());
  }
  POINT at{};
  GetCursorPos(&at);
  // Without the foreground the menu would not close on a click elsewhere.
  SetForegroundWindow(window_);
  // TPM_RETURNCMD hands the choice back here instead of sending WM_COMMAND. Zero means dismissed
  // or failed, so an item with id 0 could not be told apart from no choice.
  const int chosen =
      static_cast<int>(TrackPopupMenu(menu.get(), TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, 0, window_, nullptr));
  menu.reset();
  // Makes the window's queue turn once after the menu; without it the next menu could close as
  // soon as it opens.
  PostMessageW(window_, WM_NULL, 0, 0);
  return chosen;
}

void win32ShellOps::shellOpen(const std::string& target) {
  if (auto w = wide(target)) ShellExecuteW(window_, L"open", w->c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::string win32ShellOps::licenseNotices() { return programResource(instance_, L"LICENSES"); }

std::string programResource(HINSTANCE instance, const wchar_t* name) {
  HRSRC found = FindResourceW(instance, name, MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(instance, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return {};
  // The length comes from the resource, not from a terminator, so zero bytes inside it are kept.
  return std::string(static_cast<const char*>(bytes), SizeofResource(instance, found));
}

}  // namespace qv
