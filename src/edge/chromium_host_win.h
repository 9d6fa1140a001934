// The web interface's view of WebView2: the runtime behind the loader, and
// hosts that are Chromium objects.
#pragma once

#include <memory>

#include "edge/chromium_win.h"
#include "edge/loader_module_win.h"
#include "edge/web_host.h"

namespace qv {

// A Chromium host behind the web interface's seam.
class chromiumHost final : public webHost {
 public:
  chromiumHost(environmentStarter start, webHostOptions options);

  bool embed(std::uintptr_t parentWindow) override;
  result<std::unique_ptr<webSettings>> settings() override;
  void setDefaultBackground(std::uint8_t alpha, std::uint8_t red, std::uint8_t green, std::uint8_t blue) override;
  void resize() override { host_.Resize(); }
  result<void> setVisible(bool visible) override { return host_.SetVisible(visible); }
  result<void> navigateToString(const std::string& html) override { return host_.NavigateToString(html); }
  void eval(const std::string& script) override { host_.Eval(script); }
  void clearPending() override { host_.doc.pending = false; }
  bool hasController() const override { return host_.controller != nullptr; }
  void close() override { host_.Close(); }

  Chromium& chromium() { return host_; }

 private:
  Chromium host_;
};

// Environment creation through the loader's export.
environmentStarter loaderEnvironment(loaderModule& loader);

class edgeRuntime final : public webRuntime {
 public:
  explicit edgeRuntime(loaderModule& loader) : loader_(loader) {}
  result<std::string> installedVersion() override { return GetInstalledVersion(loader_); }
  std::unique_ptr<webHost> newHost(webHostOptions options) override {
    return std::make_unique<chromiumHost>(loaderEnvironment(loader_), std::move(options));
  }

 private:
  loaderModule& loader_;
};

}  // namespace qv
