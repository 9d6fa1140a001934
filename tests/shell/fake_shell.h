// A recording fake for the shell seam, and a poster that counts what the
// sync channel would post to the window.
#pragma once

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/shell_ops.h"
#include "support/call_log.h"
#include "sync/ui_channel.h"

namespace qv::test {

class countingPoster : public uiPoster {
 public:
  void post(unsigned message) override {
    std::lock_guard lock(mutex_);
    if (failing) throw std::runtime_error("post failed");
    ++posted_[message];
    pending_.push_back(message);
  }
  // How many times message was posted in all.
  int count(unsigned message) const {
    std::lock_guard lock(mutex_);
    auto it = posted_.find(message);
    return it == posted_.end() ? 0 : it->second;
  }
  // The oldest message not taken yet, as the message loop would take it.
  std::optional<unsigned> take() {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return std::nullopt;
    const unsigned m = pending_.front();
    pending_.erase(pending_.begin());
    return m;
  }
  // The messages not taken yet, oldest first.
  std::vector<unsigned> pending() const {
    std::lock_guard lock(mutex_);
    return pending_;
  }
  // Set, each post throws and nothing is posted: a poster that fails.
  std::atomic<bool> failing{false};

 private:
  mutable std::mutex mutex_;
  std::map<unsigned, int> posted_;
  std::vector<unsigned> pending_;
};

class fakeShell : public shellOps, public callLog {
 public:
  std::map<int, std::string> texts;
  bool trayAccepted = true;
  int menuChoice = 0;
  std::vector<menuItem> lastMenu;
  std::string notices = "Quarvelin\nthird-party notices\n";

  void destroyWindow() override { calls.push_back("destroyWindow"); }
  void postQuitMessage(int code) override { calls.push_back("postQuitMessage " + std::to_string(code)); }
  std::string controlText(int id) override { return texts[id]; }
  void setControlText(int id, const std::string& text) override {
    texts[id] = text;
    calls.push_back("setControlText " + std::to_string(id) + " '" + text + "'");
  }
  void setFocus(int id) override { calls.push_back("setFocus " + std::to_string(id)); }
  void moveControl(int id, int x, int y, int w, int h) override {
    calls.push_back("moveControl " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                    std::to_string(w) + " " + std::to_string(h));
  }
  void showControl(int id, int command) override {
    calls.push_back("showControl " + std::to_string(id) + " " + std::to_string(command));
  }
  bool addTrayIcon(const std::string& tip) override {
    calls.push_back("addTrayIcon " + tip);
    return trayAccepted;
  }
  void removeTrayIcon() override { calls.push_back("removeTrayIcon"); }
  int trackPopupMenu(const std::vector<menuItem>& items) override {
    lastMenu = items;
    calls.push_back("trackPopupMenu");
    return menuChoice;
  }
  void shellOpen(const std::string& target) override { calls.push_back("shellOpen " + target); }
  std::string licenseNotices() override { return notices; }
};

}  // namespace qv::test
