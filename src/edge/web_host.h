// The embedded browser as the web interface drives it: a runtime that says
// whether WebView2 is installed and makes hosts, and the host's few
// operations and callbacks. On Windows it is the WebView2 host layer
// (chromium_host_win.h); tests put a scripted host in its place.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "edge/host_rules.h"

namespace qv {

// The page settings, in the order the web interface applies them. The last
// three came with later runtimes.
enum class webSetting {
  scripts,
  messages,
  devTools,
  contextMenus,
  statusBar,
  dialogs,
  hostObjects,
  zoom,
  browserAcceleratorKeys,
  generalAutofill,
  passwordAutosave,
};

// The settings object of one web view, released when destroyed.
class webSettings {
 public:
  virtual ~webSettings() = default;
  // An error when the runtime refused the setting. A setting the installed
  // runtime is too old to know is left as it is, with one diagnostic line
  // naming it: the page still starts.
  [[nodiscard]] virtual result<void> set(webSetting which, bool on) = 0;
};

struct webHostCallbacks {
  // Creation ended: nothing when the web view is ready, else the error.
  std::function<void(const std::optional<error>&)> ready;
  // Each diagnostic line of the host.
  std::function<void(const std::string&)> diagnostic;
  // An accepted page message.
  std::function<void(const std::string&)> message;
  // The current document's navigation completed, with its outcome.
  std::function<void(const result<void>&)> navigationCompleted;
  // A key-down before the page sees it; true when handled.
  acceleratorKeyCallback acceleratorKey;
};

struct webHostOptions {
  std::string dataPath;                  // the WebView2 user data folder
  std::optional<int> globalPermission;   // the answer to every permission request
  webHostCallbacks callbacks;
};

// One host: made per attempt, never released while WebView2 may call it.
class webHost {
 public:
  virtual ~webHost() = default;

  // Asks for the environment under the parent window; false when the request
  // failed (the failure has then gone to the ready callback).
  virtual bool embed(std::uintptr_t parentWindow) = 0;
  [[nodiscard]] virtual result<std::unique_ptr<webSettings>> settings() = 0;
  // The colour behind the page before it paints; ignored when the runtime
  // cannot take it.
  virtual void setDefaultBackground(std::uint8_t alpha, std::uint8_t red, std::uint8_t green, std::uint8_t blue) = 0;
  // Fits the web view to the parent's client area.
  virtual void resize() = 0;
  [[nodiscard]] virtual result<void> setVisible(bool visible) = 0;
  // Loads the document; only it may be shown from now on.
  [[nodiscard]] virtual result<void> navigateToString(const std::string& html) = 0;
  // Runs a script in the page; the result is not awaited.
  virtual void eval(const std::string& script) = 0;
  // No other document may be taken for the page from now on.
  virtual void clearPending() = 0;
  virtual bool hasController() const = 0;
  // Idempotent; only the diagnostic and key callbacks remain reachable.
  virtual void close() = 0;
};

class webRuntime {
 public:
  virtual ~webRuntime() = default;
  // The installed runtime's version; empty when none is installed.
  [[nodiscard]] virtual result<std::string> installedVersion() = 0;
  virtual std::unique_ptr<webHost> newHost(webHostOptions options) = 0;
};

}  // namespace qv
