// The shell seam on user32 and shell32.
#pragma once

#include <windows.h>

#include "shell/shell_ops.h"

namespace qv {

// Borrows its three handles: there is no destructor, and the icon is never destroyed here.
// setWindow has to run before the calls that use the window, the icon or the resources, since the
// handles are null until then.
class win32ShellOps final : public shellOps {
 public:
  void setWindow(HINSTANCE instance, HWND window, HICON smallIcon) {
    instance_ = instance;
    window_ = window;
    smallIcon_ = smallIcon;
  }

  void destroyWindow() override;
  void postQuitMessage(int code) override;
  std::string controlText(int id) override;
  void setControlText(int id, const std::string& text) override;
  void setFocus(int id) override;
  void moveControl(int id, int x, int y, int width, int height) override;
  void showControl(int id, int command) override;
  bool addTrayIcon(const std::string& tip) override;
  void removeTrayIcon() override;
  int trackPopupMenu(const std::vector<menuItem>& items) override;
  void shellOpen(const std::string& target) override;
  std::string licenseNotices() override;

 private:
  // Looks the child up afresh on each call, so no control handle can go stale here; an unknown id
  // gives null, which moveControl and showControl skip.
  HWND control(int id) const { return GetDlgItem(window_, id); }

  HINSTANCE instance_ = nullptr;
  HWND window_ = nullptr;
  HICON smallIcon_ = nullptr;
};

// An RCDATA resource of the program file as bytes (empty when missing).
std::string programResource(HINSTANCE instance, const wchar_t* name);

}  // namespace qv
