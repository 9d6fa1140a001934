/*
 * Runs one WebView2 controller from creation to close and limits what its page may do. Embed
 * starts the environment; its completion asks for the controller, whose completion fetches the
 * view, registers the handlers and reports through ReadyCallback. Events enter through small
 * handler objects, pass through guarded so that no exception reaches WebView2, and end in a
 * Chromium method that reads the arguments and applies the answer. The document state in doc ties
 * NavigateToString to the navigation and message checks. Close sets closed first, so a controller
 * that arrives late is shut down instead of kept.
 */
#include "edge/chromium_win.h"

#include <cstring>
#include <cwchar>
#include <exception>

#include "base/handle_win.h"
#include "base/text.h"
#include "edge/host_errors.h"

namespace qv {

namespace {

constexpr HRESULT kPointerError = static_cast<HRESULT>(0x80004003);    // E_POINTER
constexpr HRESULT kNoInterface = static_cast<HRESULT>(0x80004002);     // E_NOINTERFACE

// Compares the SDK's identifier type with the program's own byte by byte, which holds only while
// both have the same layout. laterInterface relies on the same when it copies one into the other.
bool sameGuid(REFIID a, const guid& b) { return std::memcmp(&a, &b, sizeof b) == 0; }

// A text WebView2 hands out, freed once read.
template <typename Read>
result<std::string> readText(const char* operation, Read read) {
  LPWSTR value = nullptr;
  const HRESULT hr = read(&value);
  // Takes ownership before the result code is checked, so the text is freed on every way out, also
  // when the conversion throws. A null text with a good result reads as empty.
  const uniqueCoTaskMemory held(value);
  std::string text;
  if (value != nullptr) text = fromWide(value);
  if (auto ok = hresultError(operation, hr); !ok) return std::unexpected(ok.error());
  return text;
}

// The object's later interface, or null when the runtime predates it (the
// caller releases what it got).
template <typename Interface>
Interface* laterInterface(IUnknown* from, std::string_view iid) {
  const std::optional<guid> parsed = NewGUID(iid);
  // A null object, for example a controller not yet made, and an identifier that does not parse
  // give the same null as a runtime without the interface.
  if (from == nullptr || !parsed) return nullptr;
  IID wanted;
  std::memcpy(&wanted, &*parsed, sizeof wanted);
  void* out = nullptr;
  if (from->QueryInterface(wanted, &out) < 0) return nullptr;
  return static_cast<Interface*>(out);
}

template <typename T>
void release(T*& p) {
  if (p != nullptr) {
    T* gone = p;
    // Cleared before Release, so code that runs during the release and looks at the field finds
    // null and not an object on its way out.
    p = nullptr;
    gone->Release();
  }
}

// The trace of a handler that threw; the trace itself may throw too (the
// diagnostic callback is the caller's), and nothing may leave here.
void traceFailure(Chromium& host, const char* what, const char* why) noexcept {
  try {
    host.trace(why != nullptr ? stringPrintf("WebView2 %s handler failed: %s", what, why)
                              : stringPrintf("WebView2 %s handler failed", what));
  } catch (...) {
  }
}

// Nothing unwinds into WebView2: a handler that throws is traced and answers
// S_OK. Whatever it had to refuse stays refused: each guard sets its refusal
// (navigation cancelled, permission denied, window handled) before anything
// that can fail, and lifts it only once the answer is known.
template <typename F>
HRESULT guarded(Chromium& host, const char* what, F&& f) noexcept {
  try {
    f();
  } catch (const std::exception& e) {
    traceFailure(host, what, e.what());
  } catch (...) {
    traceFailure(host, what, nullptr);
  }
  return S_OK;
}

}  // namespace

HRESULT answerQuery(void* self, const std::optional<guid>& iid, REFIID riid, void** out) {
  if (out == nullptr) return kPointerError;
  *out = nullptr;
  // Parsed once, at the first query, and kept for all later ones.
  static const std::optional<guid> unknown = NewGUID(kIUnknownIID);
  // An object answers to IUnknown and to its own identifier. If its own did not parse, only
  // IUnknown is left. Other requests get E_NOINTERFACE with the output already null, as COM
  // requires. No reference is added, since these objects do not count them.
  if (sameGuid(riid, *unknown) || (iid && sameGuid(riid, *iid))) {
    *out = self;
    return S_OK;
  }
  return kNoInterface;
}

template <typename Interface>
HRESULT STDMETHODCALLTYPE hostObject<Interface>::QueryInterface(REFIID riid, void** out) {
  // The cast picks the COM base whose method table the caller will use; the pointer becomes a
  // void* next and could not be adjusted after that.
  return answerQuery(static_cast<Interface*>(this), iid_, riid, out);
}

// The handler classes from here to downloadGuard share one shape: the constructor ties the object
// to its host and its interface identifier, and Invoke hands the event's arguments to one Chromium
// method inside guarded. The text passed to guarded names the handler in the trace if it throws.
class Chromium::envHandler final : public hostObject<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> {
 public:
  explicit envHandler(Chromium& h) : hostObject(h, kEnvironmentCompletedIID) {}
  HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Environment* created) override {
    return guarded(host_, "environment", [&] { host_.EnvironmentCompleted(result, created); });
  }
};

class Chromium::controllerHandler final
    : public hostObject<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> {
 public:
  explicit controllerHandler(Chromium& h) : hostObject(h, kControllerCompletedIID) {}
  HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Controller* created) override {
    return guarded(host_, "controller", [&] { host_.CreateCoreWebView2ControllerCompleted(result, created); });
  }
};

class Chromium::messageHandler final : public hostObject<ICoreWebView2WebMessageReceivedEventHandler> {
 public:
  explicit messageHandler(Chromium& h) : hostObject(h, kWebMessageReceivedIID) {}
  HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) override {
    return guarded(host_, "message", [&] { host_.MessageReceived(args); });
  }
};

class Chromium::permissionHandler final : public hostObject<ICoreWebView2PermissionRequestedEventHandler> {
 public:
  explicit permissionHandler(Chromium& h) : hostObject(h, kPermissionRequestedIID) {}
  HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) override {
    return guarded(host_, "permission", [&] { host_.PermissionRequested(args); });
  }
};

class Chromium::resourceHandler final : public hostObject<ICoreWebView2WebResourceRequestedEventHandler> {
 public:
  explicit resourceHandler(Chromium& h) : hostObject(h, kWebResourceRequestedIID) {}
  HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) override {
    return guarded(host_, "resource", [&] { host_.WebResourceRequested(args); });
  }
};

class Chromium::keyHandler final : public hostObject<ICoreWebView2AcceleratorKeyPressedEventHandler> {
 public:
  explicit keyHandler(Chromium& h) : hostObject(h, kAcceleratorKeyPressedIID) {}
  HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) override {
    return guarded(host_, "key", [&] { host_.AcceleratorKeyPressed(args); });
  }
};

class Chromium::completedHandler final : public hostObject<ICoreWebView2NavigationCompletedEventHandler> {
 public:
  explicit completedHandler(Chromium& h) : hostObject(h, kNavigationCompletedIID) {}
  HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) override {
    return guarded(host_, "navigation completed", [&] { host_.NavigationCompleted(args); });
  }
};

// Raised before a navigation leaves the current document, while it can still be cancelled;
// completedHandler hears of it only once it has ended.
class Chromium::navigationGuard final : public hostObject<ICoreWebView2NavigationStartingEventHandler> {
 public:
  explicit navigationGuard(Chromium& h) : hostObject(h, kNavigationStartingIID) {}
  HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) override {
    return guarded(host_, "navigation guard", [&] { host_.NavigationStarting(args); });
  }
};

class Chromium::popupGuard final : public hostObject<ICoreWebView2NewWindowRequestedEventHandler> {
 public:
  explicit popupGuard(Chromium& h) : hostObject(h, kNewWindowRequestedIID) {}
  HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) override {
    return guarded(host_, "new window guard", [&] { host_.NewWindowRequested(args); });
  }
};

class Chromium::downloadGuard final : public hostObject<ICoreWebView2DownloadStartingEventHandler> {
 public:
  explicit downloadGuard(Chromium& h) : hostObject(h, kDownloadStartingIID) {}
  HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) override {
    return guarded(host_, "download guard", [&] { host_.DownloadStarting(args); });
  }
};

// The handler objects exist before Embed because WebView2 is given plain pointers to them. Each
// holds a reference to this host, so the host must stay at one address, and copying it is deleted.
Chromium::Chromium(environmentStarter startEnvironment)
    : startEnvironment_(std::move(startEnvironment)),
      envCompleted_(std::make_unique<envHandler>(*this)),
      controllerCompleted_(std::make_unique<controllerHandler>(*this)),
      webMessageReceived_(std::make_unique<messageHandler>(*this)),
      permissionRequested_(std::make_unique<permissionHandler>(*this)),
      webResourceRequested_(std::make_unique<resourceHandler>(*this)),
      acceleratorKeyPressed_(std::make_unique<keyHandler>(*this)),
      navigationCompleted_(std::make_unique<completedHandler>(*this)),
      navGuard_(std::make_unique<navigationGuard>(*this)),
      popupGuard_(std::make_unique<popupGuard>(*this)),
      downloadGuard_(std::make_unique<downloadGuard>(*this)) {}

// Runs before any member is destroyed, so the interfaces are released while the handler objects
// they may still call exist. After an earlier Close it does nothing.
Chromium::~Chromium() { Close(); }

void Chromium::trace(const std::string& line) {
  // Close leaves this callback in place, so events that arrive afterwards can still be traced.
  if (DiagnosticCallback) DiagnosticCallback(line);
}

void Chromium::failCreation(const error& error) {
  if (!closed && ReadyCallback) ReadyCallback(error);
}

// True means only that creation has started. Success or a later failure arrives through
// ReadyCallback, by way of EnvironmentCompleted.
bool Chromium::Embed(HWND parent) {
  hwnd = parent;
  std::string folder = DataPath;
  if (folder.empty()) {
    // The executable's file name inside the roaming application data.
    wchar_t module[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::string exe = fromWide(std::wstring_view(module, n));
    // Keeps what follows the last separator. In C:\Apps\viewer.exe that is at index 7, so the text
    // from 8 on, viewer.exe, remains. With no separator the search gives npos, npos + 1 wraps to
    // 0, and the whole text is kept.
    exe = exe.substr(exe.find_last_of("\\/") + 1);
    wchar_t appData[MAX_PATH] = {};
    const DWORD m = GetEnvironmentVariableW(L"AppData", appData, MAX_PATH);
    // When the buffer is too small the call returns the size it needs, not a length, so a count of
    // MAX_PATH or more is taken as empty. A variable that is not set gives 0 and ends the same
    // way.
    folder = fromWide(std::wstring_view(appData, m < MAX_PATH ? m : 0)) + "\\" + exe;
  }
  const std::wstring wfolder = wide(folder).value_or(L"");
  // A host made without a starter takes the same error path as a loader that could not be used.
  auto started = startEnvironment_ ? startEnvironment_(wfolder, envCompleted_.get())
                                   : result<HRESULT>(std::unexpected(error("no WebView2 loader")));
  if (!started) {
    failCreation(loaderError(started.error()));
    return false;
  }
  // Only S_OK counts as started; another non-negative code is a failure here, while the two
  // completions below test just the sign.
  if (*started != S_OK) {
    failCreation(createEnvironmentError(*started));
    return false;
  }
  return true;
}

void Chromium::EnvironmentCompleted(HRESULT result, ICoreWebView2Environment* created) {
  // closed need not be tested for this report: Close has emptied ReadyCallback, so a closed host
  // stays silent.
  if (result < 0 || created == nullptr) {
    if (ReadyCallback) ReadyCallback(environmentError(result));
    return;
  }
  if (closed) return;
  // The pointer is only lent for the length of the call; this reference keeps it until Close
  // releases it.
  created->AddRef();
  environment = created;
  // Only a refusal at once is reported here. The controller itself arrives later in
  // CreateCoreWebView2ControllerCompleted, under the window that Embed recorded.
  const HRESULT hr = environment->CreateCoreWebView2Controller(hwnd, controllerCompleted_.get());
  if (auto ok = hresultError("CreateController", hr); !ok) failCreation(ok.error());
}

void Chromium::CreateCoreWebView2ControllerCompleted(HRESULT result, ICoreWebView2Controller* created) {
  if (result < 0 || created == nullptr) {
    if (ReadyCallback) ReadyCallback(controllerError(result));
    return;
  }
  if (closed) {
    // Too late: the host was closed while the controller was being made.
    created->Close();
    return;
  }
  // Lent like the environment, so it needs a reference of its own. From here on it is held even if
  // a later step fails, until Close releases it.
  created->AddRef();
  controller = created;
  ICoreWebView2* view = nullptr;
  if (auto ok = hresultError("GetCoreWebView2", controller->get_CoreWebView2(&view)); !ok) {
    release(view);
    failCreation(ok.error());
    return;
  }
  if (view == nullptr) {
    failCreation(error(kNoWebViewText));
    return;
  }
  // No AddRef here: get_CoreWebView2 already returned a reference of our own, and it passes to the
  // field.
  webview = view;
  if (auto ok = registerHandlers(); !ok) {
    failCreation(ok.error());
    return;
  }
  trace("WebView2 event handlers registered");
  // Set after the handlers are registered and before the callback, so code run by ReadyCallback
  // already sees the host as ready.
  inited.store(1);
  if (ReadyCallback) ReadyCallback(std::nullopt);
  // The callback may have closed the host, which sets controller to null, so it is tested again
  // before the focus moves.
  if (focusOnInit && controller != nullptr) controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

// Stops at the first failure, which the caller turns into a creation error. ReadyCallback reports
// success only after this has succeeded, so a program that waits for it cannot submit a page
// before the guards watch the view.
result<void> Chromium::registerHandlers() {
  // These tokens are not kept: the handlers stay for the host's life.
  EventRegistrationToken token{};
  if (auto ok = hresultError("register WebMessageReceived",
                             webview->add_WebMessageReceived(webMessageReceived_.get(), &token));
      !ok) {
    return ok;
  }
  if (auto ok = hresultError("register PermissionRequested",
                             webview->add_PermissionRequested(permissionRequested_.get(), &token));
      !ok) {
    return ok;
  }
  if (auto ok = hresultError("register WebResourceRequested",
                             webview->add_WebResourceRequested(webResourceRequested_.get(), &token));
      !ok) {
    return ok;
  }
  if (auto ok = hresultError("register NavigationCompleted",
                             webview->add_NavigationCompleted(navigationCompleted_.get(), &token));
      !ok) {
    return ok;
  }
  // Key events belong to the controller, not to the view the other handlers are registered on.
  if (auto ok = hresultError("register AcceleratorKeyPressed",
                             controller->add_AcceleratorKeyPressed(acceleratorKeyPressed_.get(), &token));
      !ok) {
    return ok;
  }
  // The guards.
  if (auto ok = hresultError("register NavigationStarting", webview->add_NavigationStarting(navGuard_.get(), &token));
      !ok) {
    return ok;
  }
  if (auto ok =
          hresultError("register NewWindowRequested", webview->add_NewWindowRequested(popupGuard_.get(), &token));
      !ok) {
    return ok;
  }
  // Downloads came with a later interface; an older runtime still shows the
  // page, which offers nothing to download.
  webview4_ = laterInterface<ICoreWebView2_4>(webview, kWebView4IID);
  if (webview4_ == nullptr) {
    trace("WebView2 downloads not refused: the runtime is older than ICoreWebView2_4");
    return {};
  }
  EventRegistrationToken download{};
  if (auto ok = hresultError("register DownloadStarting", webview4_->add_DownloadStarting(downloadGuard_.get(), &download));
      !ok) {
    return ok;
  }
  // Stored only after the registration succeeded, so Close never tries to remove one that was not
  // made.
  downloadToken_ = download;
  return {};
}

result<void> Chromium::NavigateToString(const std::string& html) {
  // Armed before the call, because the navigation it starts is cancelled by NavigationStarting
  // unless doc already expects it.
  armDocument(doc);
  const std::wstring text = wide(html).value_or(L"");
  // Without a view, E_POINTER stands in for the result, so a call made too early fails through the
  // same path as one WebView2 refuses.
  const HRESULT hr = webview != nullptr ? webview->NavigateToString(text.c_str()) : kPointerError;
  auto ok = hresultError("NavigateToString", hr);
  // Taken back on failure: no navigation will follow that could use up the pending document.
  if (!ok) doc.pending = false;
  return ok;
}

void Chromium::Eval(const std::string& script) {
  // A script sent before the view exists or after Close is dropped, not queued.
  if (webview == nullptr) return;
  const std::wstring text = wide(script).value_or(L"");
  // No completion handler is passed, so neither the script's value nor its failure comes back.
  webview->ExecuteScript(text.c_str(), nullptr);
}

void Chromium::Resize() {
  // A size change before the controller exists is not remembered; Resize has to be called again
  // once it does.
  if (controller == nullptr) return;
  RECT bounds{};
  // Client coordinates start at 0,0, so a client area of 800 by 600 gives the bounds 0, 0, 800,
  // 600 and the page fills the window.
  GetClientRect(hwnd, &bounds);
  controller->put_Bounds(bounds);
}

void Chromium::Close() {
  if (closed) return;
  // Set before anything is torn down, so events raised by the steps below find the host closed,
  // and a second Close returns at once.
  closed = true;
  // Removed while the view is still alive, so it has to come before the controller is closed.
  if (webview4_ != nullptr && downloadToken_) webview4_->remove_DownloadStarting(*downloadToken_);
  downloadToken_.reset();
  release(webview4_);
  if (controller != nullptr) {
    // Close shuts the browser view down; Release alone would only give up this host's reference.
    controller->Close();
    release(controller);
  }
  release(webview);
  release(environment);
  // Emptying the callbacks also lets go of whatever they captured. The diagnostic, resource and
  // key callbacks stay: the resource handler tests closed itself, and keys are still delivered.
  NavigationCompletedCallback = nullptr;
  MessageCallback = nullptr;
  ReadyCallback = nullptr;
}

// On success the caller owns the returned reference and must release it. A good result with a null
// object is turned into an error, so callers need not test for null.
result<ICoreWebView2Settings*> Chromium::Settings() {
  ICoreWebView2Settings* settings = nullptr;
  const HRESULT hr = webview != nullptr ? webview->get_Settings(&settings) : kPointerError;
  if (auto ok = hresultError("GetSettings", hr); !ok) {
    release(settings);
    return std::unexpected(ok.error());
  }
  if (settings == nullptr) return fail(kNoSettingsText);
  return settings;
}

result<void> Chromium::SetVisible(bool visible) {
  const HRESULT hr = controller != nullptr ? controller->put_IsVisible(visible ? TRUE : FALSE) : kPointerError;
  return hresultError("Controller.IsVisible", hr);
}

ICoreWebView2Controller2* Chromium::Controller2() {
  return laterInterface<ICoreWebView2Controller2>(controller, kController2IID);
}

void Chromium::MessageReceived(ICoreWebView2WebMessageReceivedEventArgs* args) {
  if (closed) return;
  // The sender is checked before the message text is fetched, so nothing from another source is
  // read. A source that cannot be read is refused as well.
  auto source = readText("WebMessage.Source", [&](LPWSTR* v) { return args->get_Source(v); });
  if (!source) {
    trace(source.error().text());
    return;
  }
  if (!messageSourceAccepted(doc, *source)) {
    trace("WebView2 rejected message: source is not the embedded page");
    return;
  }
  LPWSTR raw = nullptr;
  // Fails when the page posted something other than a string; that message is traced and dropped.
  const HRESULT hr = args->TryGetWebMessageAsString(&raw);
  const uniqueCoTaskMemory held(raw);
  if (auto ok = hresultError("WebMessage.String", hr); !ok) {
    trace(ok.error().text());
    return;
  }
  // Measured where it lies, at most one unit past the limit: the page may
  // post megabytes, and none of them is copied.
  if (raw != nullptr && wcsnlen(raw, kPageMessageUnits + 1) > kPageMessageUnits) {
    // Counting stops one unit past the limit, which is enough to decide: with a limit of 10, a
    // text of 10 units passes, and one of 5000 counts as 11 and is refused.
    trace(stringPrintf("WebView2 rejected message: longer than %zu characters", kPageMessageUnits));
    return;
  }
  // A null text with a good result is delivered as an empty message.
  if (MessageCallback) MessageCallback(raw != nullptr ? fromWide(raw) : std::string());
}

void Chromium::PermissionRequested(ICoreWebView2PermissionRequestedEventArgs* args) {
  if (closed) return;
  // Denied until the answer is known.
  args->put_State(static_cast<COREWEBVIEW2_PERMISSION_STATE>(permissionDeny));
  COREWEBVIEW2_PERMISSION_KIND kind{};
  if (auto ok = hresultError("PermissionRequested.PermissionKind", args->get_PermissionKind(&kind)); !ok) {
    // The one fixed answer does not need the kind.
    if (globalPermission) args->put_State(static_cast<COREWEBVIEW2_PERMISSION_STATE>(*globalPermission));
    trace(ok.error().text());
    return;
  }
  // Replaces the denial set above. If working out the answer throws, guarded ends the call and the
  // denial stands.
  args->put_State(
      static_cast<COREWEBVIEW2_PERMISSION_STATE>(permissionAnswer(permissions, globalPermission, static_cast<int>(kind))));
}

void Chromium::WebResourceRequested(ICoreWebView2WebResourceRequestedEventArgs* args) {
  // With no callback set the arguments are left untouched, and WebView2 loads the resource as it
  // would have.
  if (closed || !WebResourceRequestedCallback) return;
  ICoreWebView2WebResourceRequest* request = nullptr;
  if (auto ok = hresultError("WebResourceRequested.Request", args->get_Request(&request)); !ok) {
    trace(ok.error().text());
    return;
  }
  // The callback only borrows the request: the reference is given up when it returns, so code that
  // keeps the pointer must add its own.
  WebResourceRequestedCallback(request, args);
  release(request);
}

void Chromium::AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
  // Keys still reach the callback after Close: nothing of the page is involved.
  if (!AcceleratorKeyCallback) return;
  COREWEBVIEW2_KEY_EVENT_KIND kind{};
  UINT key = 0;
  if (auto ok = hresultError("AcceleratorKeyPressed.KeyEventKind", args->get_KeyEventKind(&kind)); !ok) {
    trace(ok.error().text());
    return;
  }
  if (auto ok = hresultError("AcceleratorKeyPressed.VirtualKey", args->get_VirtualKey(&key)); !ok) {
    trace(ok.error().text());
    return;
  }
  // Without an answer the Handled flag is not touched, and WebView2 treats the key in its default
  // way.
  if (const auto handled = keyHandled(AcceleratorKeyCallback, static_cast<int>(kind), key)) {
    args->put_Handled(*handled ? TRUE : FALSE);
  }
}

void Chromium::NavigationCompleted(ICoreWebView2NavigationCompletedEventArgs* args) {
  if (closed) return;
  // An id that cannot be read is traced and stays empty, and completionCurrent still decides on
  // it.
  std::optional<std::uint64_t> id;
  if (auto read = navigationID(args)) {
    id = *read;
  } else {
    trace(read.error().text());
  }
  // Keeps the late completion of a replaced document from being reported as the outcome of the
  // current one. A refusal must imply an id that was read, because the trace below uses its value.
  if (!completionCurrent(doc, id)) {
    trace(stringPrintf("WebView2 ignored completion for superseded navigation %llu",
                       static_cast<unsigned long long>(*id)));
    return;
  }
  if (NavigationCompletedCallback) NavigationCompletedCallback(webview, args);
}

void Chromium::NavigationStarting(ICoreWebView2NavigationStartingEventArgs* args) {
  // Cancelled until the address is read and found to be the page's own.
  args->put_Cancel(TRUE);
  std::optional<std::string> uri;
  std::optional<error> unread;
  if (auto read = readText("NavigationStarting.Uri", [&](LPWSTR* v) { return args->get_Uri(v); })) {
    uri = std::move(*read);
  } else {
    unread = read.error();
  }
  // An address that could not be read is passed on as empty. Returning here leaves the
  // cancellation from the top in force.
  if (!guardAllows(closed, doc, uri)) {
    if (unread) trace(unread->text());
    trace("WebView2 blocked navigation outside the embedded page");
    return;
  }
  UINT64 id = 0;
  // Remembered so NavigationCompleted can match the completion to this navigation. If the id
  // cannot be read, the navigation still goes ahead and doc keeps the id it had.
  if (args->get_NavigationId(&id) >= 0) doc.navigationID = id;
  // Lifted only after the checks and before the trace: an exception earlier leaves the navigation
  // cancelled, while one from the trace can no longer stop it.
  args->put_Cancel(FALSE);
  trace(allowedNavigationTrace(*uri, id));
}

void Chromium::NewWindowRequested(ICoreWebView2NewWindowRequestedEventArgs* args) {
  // Handled without a window: nothing opens.
  args->put_Handled(TRUE);
}

void Chromium::DownloadStarting(ICoreWebView2DownloadStartingEventArgs* args) {
  // Cancelled first, closed host or not: nothing after this can let the
  // download through. Handled keeps the browser's download box from showing.
  const HRESULT cancelled = args->put_Cancel(TRUE);
  args->put_Handled(TRUE);
  // Looked at only after Handled is set, so the download box is suppressed even when the
  // cancellation fails. Such a failure is traced each time, since it returns before the once-only
  // flag.
  if (auto ok = hresultError("DownloadStarting.Cancel", cancelled); !ok) {
    trace(ok.error().text());
    return;
  }
  // Once: a page that keeps asking adds nothing to the log.
  if (downloadRefusalTraced_) return;
  // Set before the trace, so a diagnostic callback that throws does not make the next refusal try
  // again.
  downloadRefusalTraced_ = true;
  trace("WebView2 refused a download");
}

result<void> navigationResult(ICoreWebView2NavigationCompletedEventArgs* args) {
  BOOL success = FALSE;
  if (auto ok = hresultError("NavigationCompleted.IsSuccess", args->get_IsSuccess(&success)); !ok) return ok;
  if (success) return {};
  // Read only for a navigation that failed, since the status says nothing useful about one that
  // succeeded.
  COREWEBVIEW2_WEB_ERROR_STATUS status{};
  if (auto ok = hresultError("NavigationCompleted.WebErrorStatus", args->get_WebErrorStatus(&status)); !ok) return ok;
  return std::unexpected(navigationFailed(static_cast<int>(status)));
}

result<std::uint64_t> navigationID(ICoreWebView2NavigationCompletedEventArgs* args) {
  UINT64 id = 0;
  if (auto ok = hresultError("NavigationCompleted.NavigationId", args->get_NavigationId(&id)); !ok) {
    return std::unexpected(ok.error());
  }
  return id;
}

namespace {

// A setting that lives on a later settings interface: false when the
// runtime is older than that interface.
template <typename Interface, typename Put>
result<bool> applyLater(ICoreWebView2Settings* s, std::string_view iid, Put put) {
  Interface* later = laterInterface<Interface>(s, iid);
  if (later == nullptr) return false;
  const HRESULT hr = put(later);
  // Released before the result is examined, so a failing setter does not leak the interface. The
  // reference to s stays with the caller.
  later->Release();
  if (auto ok = hresultError("WebView2 settings", hr); !ok) return std::unexpected(ok.error());
  return true;
}

}  // namespace

result<bool> applySetting(ICoreWebView2Settings* s, webSetting which, bool on) {
  const BOOL v = on ? TRUE : FALSE;
  // Stands if a value matches no case, so an unknown setting ends as an error and not as applied.
  HRESULT hr = E_INVALIDARG;
  switch (which) {
    // The cases down to zoom use the first settings interface, which every runtime has, so they
    // either succeed or fail and never give false.
    case webSetting::scripts: hr = s->put_IsScriptEnabled(v); break;
    case webSetting::messages: hr = s->put_IsWebMessageEnabled(v); break;
    case webSetting::devTools: hr = s->put_AreDevToolsEnabled(v); break;
    case webSetting::contextMenus: hr = s->put_AreDefaultContextMenusEnabled(v); break;
    case webSetting::statusBar: hr = s->put_IsStatusBarEnabled(v); break;
    case webSetting::dialogs: hr = s->put_AreDefaultScriptDialogsEnabled(v); break;
    case webSetting::hostObjects: hr = s->put_AreHostObjectsAllowed(v); break;
    case webSetting::zoom: hr = s->put_IsZoomControlEnabled(v); break;
    // From here on the setter sits on a later interface that may be missing, so these cases return
    // the answer of applyLater directly. A new case of this kind also needs its names in
    // settingUnavailableTrace.
    case webSetting::browserAcceleratorKeys:
      return applyLater<ICoreWebView2Settings3>(s, kSettings3IID, [v](ICoreWebView2Settings3* later) {
        return later->put_AreBrowserAcceleratorKeysEnabled(v);
      });
    case webSetting::generalAutofill:
      return applyLater<ICoreWebView2Settings4>(
          s, kSettings4IID, [v](ICoreWebView2Settings4* later) { return later->put_IsGeneralAutofillEnabled(v); });
    case webSetting::passwordAutosave:
      return applyLater<ICoreWebView2Settings4>(
          s, kSettings4IID, [v](ICoreWebView2Settings4* later) { return later->put_IsPasswordAutosaveEnabled(v); });
  }
  if (auto ok = hresultError("WebView2 settings", hr); !ok) return std::unexpected(ok.error());
  return true;
}

std::string settingUnavailableTrace(webSetting which) {
  // The question marks remain for settings on the first interface, which applySetting never
  // reports as unavailable. For generalAutofill the line names IsGeneralAutofillEnabled and
  // ICoreWebView2Settings4, the interface applySetting asks for.
  const char* property = "?";
  const char* since = "?";
  switch (which) {
    case webSetting::browserAcceleratorKeys:
      property = "AreBrowserAcceleratorKeysEnabled";
      since = "ICoreWebView2Settings3";
      break;
    case webSetting::generalAutofill:
      property = "IsGeneralAutofillEnabled";
      since = "ICoreWebView2Settings4";
      break;
    case webSetting::passwordAutosave:
      property = "IsPasswordAutosaveEnabled";
      since = "ICoreWebView2Settings4";
      break;
    default: break;
  }
  return stringPrintf("WebView2 setting %s not applied: the runtime is older than %s", property, since);
}

}  // namespace qv
