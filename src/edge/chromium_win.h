// The WebView2 host: one controller under the main window, kept on the one
// document the program hands it. The handler objects and the three guards are
// small classes implementing the SDK's COM interfaces; each forwards its
// event to the host, which reads the event's values, asks the portable rules
// (local_document.h, host_rules.h) and applies the answer.
//
// The host counts no references: its objects live as long as the program
// holds the host, and the web interface never releases a host it made, so
// WebView2 may call any of them at any time. Every handler looks at `closed`
// first.
#pragma once

#include <windows.h>

#include <WebView2.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "edge/guid.h"
#include "edge/host_rules.h"
#include "edge/local_document.h"
#include "edge/web_host.h"

namespace qv {

class Chromium;

// IUnknown for the host's objects: no counting, one own identifier.
template <typename Interface>
class hostObject : public Interface {
 public:
  hostObject(Chromium& host, std::string_view iid) : host_(host), iid_(NewGUID(iid)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

 protected:
  Chromium& host_;

 private:
  std::optional<guid> iid_;
};

// Answers a QueryInterface for an object whose own identifier is iid.
HRESULT answerQuery(void* self, const std::optional<guid>& iid, REFIID riid, void** out);

// Starts environment creation with the handler; the loader's error when the
// loader library is not available, else the export's result code.
using environmentStarter =
    std::function<result<HRESULT>(const std::wstring& userDataFolder,
                                  ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler)>;

class Chromium {
 public:
  // NewChromium: the host and its handler objects; nothing exists in WebView2 yet.
  explicit Chromium(environmentStarter startEnvironment);
  ~Chromium();
  Chromium(const Chromium&) = delete;
  Chromium& operator=(const Chromium&) = delete;

  HWND hwnd = nullptr;
  std::function<void(const std::optional<error>&)> ReadyCallback;
  std::function<void(const std::string&)> DiagnosticCallback;
  bool closed = false;
  localDocument doc;
  bool focusOnInit = false;
  ICoreWebView2Controller* controller = nullptr;
  ICoreWebView2* webview = nullptr;
  std::atomic<int> inited{0};
  ICoreWebView2Environment* environment = nullptr;
  std::string DataPath;
  std::map<int, int> permissions;
  std::optional<int> globalPermission;
  std::function<void(const std::string&)> MessageCallback;
  std::function<void(ICoreWebView2WebResourceRequest*, ICoreWebView2WebResourceRequestedEventArgs*)>
      WebResourceRequestedCallback;
  std::function<void(ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*)> NavigationCompletedCallback;
  acceleratorKeyCallback AcceleratorKeyCallback;

  // Records the window and asks for the environment; false when that failed
  // (the failure has then gone to ReadyCallback).
  bool Embed(HWND parent);
  // Arms the navigation guard for a new document and submits it.
  [[nodiscard]] result<void> NavigateToString(const std::string& html);
  void Eval(const std::string& script);
  void Resize();
  void Close();
  void trace(const std::string& line);

  // The small wrappers the web interface calls.
  [[nodiscard]] result<ICoreWebView2Settings*> Settings();
  [[nodiscard]] result<void> SetVisible(bool visible);
  // The second controller interface, when the runtime has it (the caller releases it).
  ICoreWebView2Controller2* Controller2();

  // The host methods behind the handler objects.
  void EnvironmentCompleted(HRESULT result, ICoreWebView2Environment* created);
  void CreateCoreWebView2ControllerCompleted(HRESULT result, ICoreWebView2Controller* created);
  void MessageReceived(ICoreWebView2WebMessageReceivedEventArgs* args);
  void PermissionRequested(ICoreWebView2PermissionRequestedEventArgs* args);
  void WebResourceRequested(ICoreWebView2WebResourceRequestedEventArgs* args);
  void AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventArgs* args);
  void NavigationCompleted(ICoreWebView2NavigationCompletedEventArgs* args);
  void NavigationStarting(ICoreWebView2NavigationStartingEventArgs* args);
  void NewWindowRequested(ICoreWebView2NewWindowRequestedEventArgs* args);
  void DownloadStarting(ICoreWebView2DownloadStartingEventArgs* args);

 private:
  // Gives a creation error to ReadyCallback unless the host is closed.
  void failCreation(const error& error);
  // Registers every handler and guard, in order; the first failure.
  result<void> registerHandlers();

  environmentStarter startEnvironment_;
  // The download guard's registration, removed again on Close; none on a
  // runtime older than the interface that has the event.
  ICoreWebView2_4* webview4_ = nullptr;
  std::optional<EventRegistrationToken> downloadToken_;
  bool downloadRefusalTraced_ = false;

  class envHandler;
  class controllerHandler;
  class messageHandler;
  class permissionHandler;
  class resourceHandler;
  class keyHandler;
  class completedHandler;
  class navigationGuard;
  class popupGuard;
  class downloadGuard;
  std::unique_ptr<envHandler> envCompleted_;
  std::unique_ptr<controllerHandler> controllerCompleted_;
  std::unique_ptr<messageHandler> webMessageReceived_;
  std::unique_ptr<permissionHandler> permissionRequested_;
  std::unique_ptr<resourceHandler> webResourceRequested_;
  std::unique_ptr<keyHandler> acceleratorKeyPressed_;
  std::unique_ptr<completedHandler> navigationCompleted_;
  std::unique_ptr<navigationGuard> navGuard_;
  std::unique_ptr<popupGuard> popupGuard_;
  std::unique_ptr<downloadGuard> downloadGuard_;
};

// The completion's outcome: success, "navigation failed: WebErrorStatus %d",
// or the failed read.
[[nodiscard]] result<void> navigationResult(ICoreWebView2NavigationCompletedEventArgs* args);
[[nodiscard]] result<std::uint64_t> navigationID(ICoreWebView2NavigationCompletedEventArgs* args);
// One settings setter, its error named "WebView2 settings": true once
// applied, false when the runtime is too old to have the setting.
[[nodiscard]] result<bool> applySetting(ICoreWebView2Settings* settings, webSetting which, bool on);
// The diagnostic line for a setting the runtime is too old to have.
std::string settingUnavailableTrace(webSetting which);

}  // namespace qv
