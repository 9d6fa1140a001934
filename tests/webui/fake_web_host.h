// A scripted embedded browser for the lifecycle: the runtime answers a chosen
// version, each host records what it was asked into one call log and fails
// where a test tells it to; the test fires the host's callbacks itself.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "edge/web_host.h"
#include "support/call_log.h"

namespace qv::test {

struct fakeHostScript {
  bool embedAccepted = true;
  std::optional<error> embedReports;  // given to the ready callback inside embed
  std::optional<error> settingsError;
  std::map<webSetting, error> settingErrors;
  std::optional<error> visibleError;
  std::optional<error> navigateError;
  bool controller = true;
};

class fakeHost final : public webHost {
 public:
  fakeHost(callLog& log, webHostOptions options, fakeHostScript script)
      : options(std::move(options)), script(std::move(script)), log_(log) {}

  bool embed(std::uintptr_t parent) override {
    log_.calls.push_back("embed " + std::to_string(parent));
    if (script.embedReports && options.callbacks.ready && !closed) options.callbacks.ready(*script.embedReports);
    return script.embedAccepted && !script.embedReports;
  }
  result<std::unique_ptr<webSettings>> settings() override {
    log_.calls.push_back("settings");
    if (script.settingsError) return std::unexpected(*script.settingsError);
    return std::make_unique<hostSettings>(*this);
  }
  void setDefaultBackground(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) override {
    log_.calls.push_back("background " + std::to_string(a) + " " + std::to_string(r) + " " + std::to_string(g) + " " +
                         std::to_string(b));
  }
  void resize() override { log_.calls.push_back("resize"); }
  result<void> setVisible(bool visible) override {
    log_.calls.push_back(visible ? "visible true" : "visible false");
    if (script.visibleError) return std::unexpected(*script.visibleError);
    return {};
  }
  result<void> navigateToString(const std::string& html) override {
    log_.calls.push_back("navigate");
    document = html;
    if (script.navigateError) return std::unexpected(*script.navigateError);
    return {};
  }
  void eval(const std::string& script) override { log_.calls.push_back("eval " + script); }
  void clearPending() override { log_.calls.push_back("clearPending"); }
  bool hasController() const override { return script.controller && !closed; }
  void close() override {
    log_.calls.push_back("close");
    if (closed) return;
    closed = true;
    // As the real host: only the diagnostic and key callbacks stay.
    options.callbacks.ready = nullptr;
    options.callbacks.message = nullptr;
    options.callbacks.navigationCompleted = nullptr;
  }

  // Fires a callback as WebView2 would (nothing when it was cleared).
  void ready(std::optional<error> e = std::nullopt) {
    if (options.callbacks.ready) options.callbacks.ready(e);
  }
  void completed(result<void> result = {}) {
    if (options.callbacks.navigationCompleted) options.callbacks.navigationCompleted(result);
  }
  void message(const std::string& text) {
    if (options.callbacks.message) options.callbacks.message(text);
  }

  webHostOptions options;
  fakeHostScript script;
  std::string document;
  bool closed = false;

 private:
  callLog& log_;

  struct hostSettings final : webSettings {
    explicit hostSettings(fakeHost& h) : host(h) {}
    ~hostSettings() override { host.log_.calls.push_back("settings released"); }
    result<void> set(webSetting which, bool on) override {
      host.log_.calls.push_back("set " + std::to_string(static_cast<int>(which)) + (on ? " on" : " off"));
      if (auto it = host.script.settingErrors.find(which); it != host.script.settingErrors.end()) {
        return std::unexpected(it->second);
      }
      return {};
    }
    fakeHost& host;
  };
};

class fakeRuntime final : public webRuntime {
 public:
  explicit fakeRuntime(callLog& log) : log_(log) {}

  result<std::string> installedVersion() override {
    log_.calls.push_back("installedVersion");
    return version;
  }
  std::unique_ptr<webHost> newHost(webHostOptions options) override {
    log_.calls.push_back("newHost");
    auto h = std::make_unique<fakeHost>(log_, std::move(options), script);
    hosts.push_back(h.get());
    return h;
  }

  result<std::string> version = std::string("120.0.2210.91");
  fakeHostScript script;             // for the next hosts
  std::vector<fakeHost*> hosts;      // owned by the lifecycle, which never releases them

 private:
  callLog& log_;
};

}  // namespace qv::test
