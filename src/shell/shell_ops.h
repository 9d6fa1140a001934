// The shell seam: the user32 and shell32 calls the controller makes besides
// the window modes' (controls, the notification-area icon and its menu,
// opening files and web addresses, ending the window), one method per call.
#pragma once

#include <string>
#include <vector>

namespace qv {

// Menu item states.
inline constexpr unsigned mfGrayed = 0x0001;
inline constexpr unsigned mfChecked = 0x0008;

struct menuItem {
  int Id = 0;
  std::string Text;
  unsigned Flags = 0;
  bool operator==(const menuItem&) const = default;
};

class shellOps {
 public:
  virtual ~shellOps() = default;

  // DestroyWindow on the main window.
  virtual void destroyWindow() = 0;
  // PostQuitMessage.
  virtual void postQuitMessage(int code) = 0;

  // GetWindowTextW of a child control (at most 80 UTF-16 units), SetWindowTextW,
  // SetFocus, MoveWindow (no repaint) and ShowWindow.
  virtual std::string controlText(int id) = 0;
  virtual void setControlText(int id, const std::string& text) = 0;
  virtual void setFocus(int id) = 0;
  virtual void moveControl(int id, int x, int y, int width, int height) = 0;
  virtual void showControl(int id, int command) = 0;

  // Shell_NotifyIconW NIM_ADD with id 1, msgTrayIcon, the small icon and the
  // tip; true when Windows took it. NIM_DELETE for removeTrayIcon.
  [[nodiscard]] virtual bool addTrayIcon(const std::string& tip) = 0;
  virtual void removeTrayIcon() = 0;

  // CreatePopupMenu, AppendMenuW per item, GetCursorPos, SetForegroundWindow,
  // TrackPopupMenu (TPM_RIGHTBUTTON | TPM_RETURNCMD), DestroyMenu and a
  // WM_NULL post. The chosen id, 0 when the menu was dismissed.
  virtual int trackPopupMenu(const std::vector<menuItem>& items) = 0;

  // ShellExecuteW "open" with SW_SHOWNORMAL; the result is ignored.
  virtual void shellOpen(const std::string& target) = 0;

  // The licence notices the program carries.
  virtual std::string licenseNotices() = 0;
};

}  // namespace qv
