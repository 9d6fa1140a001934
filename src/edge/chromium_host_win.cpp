/*
 * Fits a Chromium host to the webHost interface and supplies the starter that creates a WebView2
 * environment through the loader's export. The constructor moves the options into the host before
 * embed can start creation, so the callbacks are in place when the first completion arrives.
 * Interfaces fetched from the runtime for settings and background colour are released here after
 * use.
 */
#include "edge/chromium_host_win.h"

namespace qv {

namespace {

// Owns one reference to the settings object and releases it in the destructor, so copying is
// deleted: two copies would release it twice. The host is only borrowed and must outlive this
// object.
class chromiumSettings final : public webSettings {
 public:
  chromiumSettings(ICoreWebView2Settings* s, Chromium& host) : settings_(s), host_(host) {}
  ~chromiumSettings() override { settings_->Release(); }
  chromiumSettings(const chromiumSettings&) = delete;
  chromiumSettings& operator=(const chromiumSettings&) = delete;
  result<void> set(webSetting which, bool on) override {
    auto applied = applySetting(settings_, which, on);
    if (!applied) return std::unexpected(applied.error());
    // A setting the runtime is too old for is traced and still counts as success; only a failed
    // setter reaches the caller as an error.
    if (!*applied) host_.trace(settingUnavailableTrace(which));
    return {};
  }

 private:
  ICoreWebView2Settings* settings_;
  Chromium& host_;
};

}  // namespace

chromiumHost::chromiumHost(environmentStarter start, webHostOptions options) : host_(std::move(start)) {
  host_.DataPath = std::move(options.dataPath);
  host_.globalPermission = options.globalPermission;
  webHostCallbacks& cb = options.callbacks;
  host_.ReadyCallback = std::move(cb.ready);
  host_.DiagnosticCallback = std::move(cb.diagnostic);
  host_.MessageCallback = std::move(cb.message);
  host_.AcceleratorKeyCallback = std::move(cb.acceleratorKey);
  // An empty callback is left unwrapped, because a lambda around it would pass the host's test for
  // a callback and then throw when called.
  if (cb.navigationCompleted) {
    host_.NavigationCompletedCallback = [f = std::move(cb.navigationCompleted)](
                                            ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
      f(navigationResult(args));
    };
  }
}

bool chromiumHost::embed(std::uintptr_t parentWindow) { return host_.Embed(reinterpret_cast<HWND>(parentWindow)); }

result<std::unique_ptr<webSettings>> chromiumHost::settings() {
  auto s = host_.Settings();
  if (!s) return std::unexpected(s.error());
  return std::make_unique<chromiumSettings>(*s, host_);
}

void chromiumHost::setDefaultBackground(std::uint8_t alpha, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  ICoreWebView2Controller2* second = host_.Controller2();
  if (second == nullptr) return;
  second->put_DefaultBackgroundColor(COREWEBVIEW2_COLOR{alpha, red, green, blue});
  second->Release();
}

environmentStarter loaderEnvironment(loaderModule& loader) {
  // The loader is captured by reference and must outlive the starter. The export is looked up at
  // call time, so a missing one becomes the error that Embed reports.
  return [&loader](const std::wstring& folder, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler)
             -> result<HRESULT> {
    auto f = loader.symbol("CreateCoreWebView2EnvironmentWithOptions");
    if (!f) return std::unexpected(f.error());
    using create = decltype(&CreateCoreWebView2EnvironmentWithOptions);
    return reinterpret_cast<create>(reinterpret_cast<void*>(*f))(nullptr, folder.c_str(), nullptr, handler);
  };
}

}  // namespace qv
