// Scripted WebView2 objects for the host layer's tests: each implements the
// SDK interface through a generated stub (every method the host should not
// call reports itself), counts its references, and does what the case's
// script says for the methods the host calls.
#pragma once

#include <objbase.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "edge/guid.h"
#include "edge/host_rules.h"
#include "sdk_stubs.h"
#include "support/call_log.h"

namespace qv::test {

// The literal exceeds the signed 32-bit range of HRESULT, hence the cast; the result is negative,
// which is what the "< 0" and ">= 0" tests in the fakes rely on to tell failure from success.
constexpr HRESULT kFailed = static_cast<HRESULT>(0x80004005);  // E_FAIL

// Every call of an unscripted method, for the tests to check.
std::vector<std::string>& unexpectedCalls();

// Makes a string the way COM getters hand them out: allocated with CoTaskMemAlloc, so the receiver
// owns it and frees it with CoTaskMemFree. Text that wide() cannot convert becomes an empty
// string. The size counts the terminator: "ab" takes 3 wide characters, and the copy covers all 3.
inline LPWSTR comText(const std::string& text) {
  const std::wstring w = wide(text).value_or(L"");
  auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((w.size() + 1) * sizeof(wchar_t)));
  std::copy(w.c_str(), w.c_str() + w.size() + 1, out);
  return out;
}

// Compares the binary identifier with one given as text. Text that NewGUID cannot turn into a GUID
// matches nothing, so a bad identifier shows up as an unsupported interface.
inline bool sameIID(REFIID riid, std::string_view text) {
  const auto g = NewGUID(text);
  return g && std::memcmp(&riid, &*g, sizeof(GUID)) == 0;
}

// IUnknown with counting; QueryInterface answers IUnknown and the listed identifiers.
template <typename Stub>
class comFake : public Stub {
 public:
  // Extra interfaces a subclass answers for unconditionally. The views do not own their
  // characters, so the text must outlive the object. Interfaces that depend on the script are
  // decided in the subclass's QueryInterface instead.
  std::vector<std::string_view> identifiers;
  // Starts at 1 for the reference held by whoever created the fake. After code under test has
  // released everything it took, the count is back at 1; a higher number means a reference is
  // still held.
  ULONG refs = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    *out = nullptr;
    bool known = sameIID(riid, kIUnknownIID);
    for (auto id : identifiers) known = known || sameIID(riid, id);
    if (!known) return E_NOINTERFACE;
    *out = static_cast<Stub*>(this);
    // A pointer handed out through QueryInterface carries its own reference, which the caller must
    // release.
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Only counts down and never deletes, because the fakes are plain members or locals owned by the
  // test. The count can therefore still be read after the last release.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

// What the case wants the fake objects to answer.
struct sdkScript {
  // What the create call itself returns, not the result later passed to the completion handler;
  // the test supplies that one when it invokes the handler.
  HRESULT createController = S_OK;
  HRESULT getWebView = S_OK;
  // Makes get_CoreWebView2 report success and still give a null pointer, a case separate from a
  // failing getWebView. nullSettings does the same for get_Settings.
  bool nullWebView = false;
  HRESULT getSettings = S_OK;
  bool nullSettings = false;
  // Keys are exact method names such as "put_IsVisible" or "add_NavigationStarting". Only methods
  // that look themselves up here are affected: the settings setters, NavigateToString, the add_
  // methods and put_IsVisible. Close, MoveFocus, put_Bounds and ExecuteScript, for example,
  // succeed regardless.
  std::map<std::string, HRESULT> failing;  // method name -> result
  bool offersController2 = true;
  // How new the runtime is: the web view answers for ICoreWebView2_4 from 4
  // on, the settings for ICoreWebView2Settings3 and 4 from 3 and 4 on.
  int webViewVersion = 4;
  // With 3, a query for Settings3 succeeds and one for Settings4 gives E_NOINTERFACE; with 2, both
  // are refused.
  int settingsVersion = 4;
};

// Settings object that records each setter call and lets the script choose its result. It holds
// the log and script by reference, so a test may change the script after construction and the next
// call sees it.
class fakeSettings final : public comFake<stub_ICoreWebView2Settings4> {
 public:
  fakeSettings(callLog& log, sdkScript& script) : log_(log), script_(script) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    // One pointer serves both versions, since ICoreWebView2Settings4 derives from
    // ICoreWebView2Settings3. A version the script withholds falls through to the base, whose
    // identifier list is empty here, and ends as E_NOINTERFACE.
    if ((sameIID(riid, kSettings3IID) && script_.settingsVersion >= 3) ||
        (sameIID(riid, kSettings4IID) && script_.settingsVersion >= 4)) {
      *out = static_cast<ICoreWebView2Settings4*>(this);
      AddRef();
      return S_OK;
    }
    return comFake::QueryInterface(riid, out);
  }
// Defines a setter that logs its name and the value as 1 or 0, for example "put_IsScriptEnabled
// 0", then returns the scripted result or S_OK. The call is logged before the lookup, so failed
// calls appear in the log too.
#define QV_FAKE_SETTER(name)                                              \
  HRESULT STDMETHODCALLTYPE name(BOOL v) override {                       \
    log_.calls.push_back(std::string(#name " ") + (v ? "1" : "0"));       \
    auto it = script_.failing.find(#name);                                \
    return it == script_.failing.end() ? S_OK : it->second;               \
  }
  QV_FAKE_SETTER(put_IsScriptEnabled)
  QV_FAKE_SETTER(put_IsWebMessageEnabled)
  QV_FAKE_SETTER(put_AreDevToolsEnabled)
  QV_FAKE_SETTER(put_AreDefaultContextMenusEnabled)
  QV_FAKE_SETTER(put_IsStatusBarEnabled)
  QV_FAKE_SETTER(put_AreDefaultScriptDialogsEnabled)
  QV_FAKE_SETTER(put_AreHostObjectsAllowed)
  QV_FAKE_SETTER(put_IsZoomControlEnabled)
  QV_FAKE_SETTER(put_AreBrowserAcceleratorKeysEnabled)
  QV_FAKE_SETTER(put_IsGeneralAutofillEnabled)
  QV_FAKE_SETTER(put_IsPasswordAutosaveEnabled)
#undef QV_FAKE_SETTER

 private:
  callLog& log_;
  sdkScript& script_;
};

// Web view that records calls and keeps the registered event handlers in public members, so a test
// can raise an event by invoking the stored handler with one of the argument fakes below.
class fakeWebView final : public comFake<stub_ICoreWebView2_4> {
 public:
  // The settings member is declared before log_ and script_ and so is built first; it must be
  // given the constructor's parameters, not those members.
  fakeWebView(callLog& log, sdkScript& script) : settings(log, script), log_(log), script_(script) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    // With webViewVersion 3 this branch is skipped and the base answers E_NOINTERFACE for
    // ICoreWebView2_4, as an older runtime would.
    if (sameIID(riid, kWebView4IID) && script_.webViewVersion >= 4) {
      *out = static_cast<ICoreWebView2_4*>(this);
      AddRef();
      return S_OK;
    }
    return comFake::QueryInterface(riid, out);
  }

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** out) override {
    log_.calls.push_back("get_Settings");
    *out = nullptr;
    if (script_.getSettings < 0) return script_.getSettings;
    if (!script_.nullSettings) {
      // The caller receives an owned reference, so settings.refs shows whether the host released
      // it.
      settings.AddRef();
      *out = &settings;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) override {
    log_.calls.push_back("NavigateToString");
    // The document is kept even when the script makes the call fail, so a test can still check
    // what was passed.
    document = fromWide(html);
    return result("NavigateToString");
  }
  // Logs the script text and whether a completion handler came with it, but never invokes that
  // handler. Code that waits for the completion gets none from this fake.
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* done) override {
    log_.calls.push_back("ExecuteScript " + fromWide(script) + (done ? " with handler" : ""));
    return S_OK;
  }
// Defines add_<event>, which stores the handler in the member of the same name, so each event
// needs a matching member below. The token is written even on failure, but the handler is stored
// only on success; otherwise the member keeps its previous value. No reference is taken on the
// handler, so it must be kept alive elsewhere until the test invokes it.
#define QV_FAKE_EVENT(event, Handler)                                                          \
  HRESULT STDMETHODCALLTYPE add_##event(Handler* h, EventRegistrationToken* token) override { \
    log_.calls.push_back("add_" #event);                                                     \
    token->value = 1;                                                                        \
    const HRESULT r = result("add_" #event);                                                 \
    if (r >= 0) event = h;                                                                   \
    return r;                                                                                \
  }
  QV_FAKE_EVENT(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler)
  QV_FAKE_EVENT(PermissionRequested, ICoreWebView2PermissionRequestedEventHandler)
  QV_FAKE_EVENT(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler)
  QV_FAKE_EVENT(NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler)
  QV_FAKE_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler)
  QV_FAKE_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler)
#undef QV_FAKE_EVENT
  HRESULT STDMETHODCALLTYPE add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* h,
                                                 EventRegistrationToken* token) override {
    log_.calls.push_back("add_DownloadStarting");
    // Differs from the 1 given by the other events of this class, so that removing with the wrong
    // event's token can be told apart.
    token->value = 40;
    const HRESULT r = result("add_DownloadStarting");
    if (r >= 0) DownloadStarting = h;
    return r;
  }
  HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventRegistrationToken token) override {
    log_.calls.push_back("remove_DownloadStarting " + std::to_string(token.value));
    // Only the token given out by add_DownloadStarting clears the handler. Any other value leaves
    // it in place and still returns S_OK, but the log shows the token used.
    if (token.value == 40) DownloadStarting = nullptr;
    return S_OK;
  }

  fakeSettings settings;
  std::string document;
  ICoreWebView2WebMessageReceivedEventHandler* WebMessageReceived = nullptr;
  ICoreWebView2PermissionRequestedEventHandler* PermissionRequested = nullptr;
  ICoreWebView2WebResourceRequestedEventHandler* WebResourceRequested = nullptr;
  ICoreWebView2NavigationCompletedEventHandler* NavigationCompleted = nullptr;
  ICoreWebView2NavigationStartingEventHandler* NavigationStarting = nullptr;
  ICoreWebView2NewWindowRequestedEventHandler* NewWindowRequested = nullptr;
  ICoreWebView2DownloadStartingEventHandler* DownloadStarting = nullptr;

 private:
  // Scripted result for a method, or S_OK when the script does not name it.
  HRESULT result(const std::string& name) {
    auto it = script_.failing.find(name);
    return it == script_.failing.end() ? S_OK : it->second;
  }
  callLog& log_;
  sdkScript& script_;
};

// Controller that hands out the shared web view and records visibility, bounds, focus and colour
// calls in the same log, so the order of calls across objects can be checked.
class fakeController final : public comFake<stub_ICoreWebView2Controller2> {
 public:
  fakeController(callLog& log, sdkScript& script, fakeWebView& view) : log_(log), script_(script), view_(view) {
    identifiers.push_back(kController2IID);
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    // The identifier is listed once in the constructor, so the script's switch has to be checked
    // on each query, before the base would accept it.
    if (!script_.offersController2 && sameIID(riid, kController2IID)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return comFake::QueryInterface(riid, out);
  }

  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** out) override {
    log_.calls.push_back("get_CoreWebView2");
    *out = nullptr;
    if (script_.getWebView < 0) return script_.getWebView;
    if (!script_.nullWebView) {
      view_.AddRef();
      *out = &view_;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    log_.calls.push_back("Controller.Close");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL v) override {
    log_.calls.push_back(std::string("put_IsVisible ") + (v ? "1" : "0"));
    auto it = script_.failing.find("put_IsVisible");
    return it == script_.failing.end() ? S_OK : it->second;
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT r) override {
    // Logged as left, top, right, bottom: a rectangle from 10,20 to 110,70 gives "put_Bounds 10 20
    // 110 70", edges and not a width and height.
    log_.calls.push_back("put_Bounds " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                         std::to_string(r.right) + " " + std::to_string(r.bottom));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
    log_.calls.push_back("MoveFocus " + std::to_string(static_cast<int>(reason)));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* h,
                                                      EventRegistrationToken* token) override {
    log_.calls.push_back("add_AcceleratorKeyPressed");
    token->value = 2;
    auto it = script_.failing.find("add_AcceleratorKeyPressed");
    // Any entry under this name returns at once without storing the handler, whatever its value;
    // the web view's add_ methods look at the sign of the result instead.
    if (it != script_.failing.end()) return it->second;
    AcceleratorKeyPressed = h;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR c) override {
    // Alpha comes first, then red, green and blue, so opaque black is logged as "255 0 0 0".
    log_.calls.push_back("put_DefaultBackgroundColor " + std::to_string(c.A) + " " + std::to_string(c.R) + " " +
                         std::to_string(c.G) + " " + std::to_string(c.B));
    return S_OK;
  }

  ICoreWebView2AcceleratorKeyPressedEventHandler* AcceleratorKeyPressed = nullptr;

 private:
  callLog& log_;
  sdkScript& script_;
  fakeWebView& view_;
};

class fakeEnvironment final : public comFake<stub_ICoreWebView2Environment> {
 public:
  fakeEnvironment(callLog& log, sdkScript& script) : log_(log), script_(script) {}
  // Creation stays pending: the handler is only stored, and the test completes it by invoking
  // controllerHandler, with a controller or an error. This lets a case act between request and
  // completion. The handler is stored even when createController is a failure. The parent window
  // is logged as a decimal number, so handle 0x10 appears as 16.
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    log_.calls.push_back("CreateCoreWebView2Controller " + std::to_string(reinterpret_cast<std::uintptr_t>(parent)));
    controllerHandler = handler;
    return script_.createController;
  }
  ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* controllerHandler = nullptr;

 private:
  callLog& log_;
  sdkScript& script_;
};

// ---- event arguments ---------------------------------------------------------

class fakeMessageArgs final : public comFake<stub_ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  // Each successful read allocates a fresh string that the reader must free.
  std::optional<std::string> source, text;  // none: the read fails
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override {
    *out = source ? comText(*source) : nullptr;
    return source ? S_OK : kFailed;
  }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* out) override {
    *out = text ? comText(*text) : nullptr;
    return text ? S_OK : E_INVALIDARG;  // posted as an object
  }
};

class fakePermissionArgs final : public comFake<stub_ICoreWebView2PermissionRequestedEventArgs> {
 public:
  COREWEBVIEW2_PERMISSION_KIND kind{};
  bool kindReadable = true;
  // Empty until the host sets a state, which separates "never answered" from any particular
  // answer.
  std::optional<int> state;
  HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* out) override {
    *out = kind;
    // The kind is written even when the read is scripted to fail, so code that ignores the result
    // would still see a plausible value.
    return kindReadable ? S_OK : kFailed;
  }
  HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE s) override {
    state = static_cast<int>(s);
    return S_OK;
  }
};

class fakeKeyArgs final : public comFake<stub_ICoreWebView2AcceleratorKeyPressedEventArgs> {
 public:
  COREWEBVIEW2_KEY_EVENT_KIND kind{};
  UINT key = 0;
  // Three outcomes: empty when the host never called put_Handled, otherwise the last value it
  // gave. The handled and cancel members of the later argument classes work the same way.
  std::optional<bool> handled;
  HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* out) override {
    *out = kind;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* out) override {
    *out = key;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL h) override {
    // BOOL is an integer type, so any nonzero value counts as true.
    handled = h != FALSE;
    return S_OK;
  }
};

class fakeCompletedArgs final : public comFake<stub_ICoreWebView2NavigationCompletedEventArgs> {
 public:
  bool success = true;
  COREWEBVIEW2_WEB_ERROR_STATUS status{};
  std::optional<UINT64> id;  // none: the read fails
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* out) override {
    *out = success ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* out) override {
    *out = status;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* out) override {
    *out = id.value_or(0);
    return id ? S_OK : kFailed;
  }
};

class fakeStartingArgs final : public comFake<stub_ICoreWebView2NavigationStartingEventArgs> {
 public:
  // Empty by default, so get_Uri fails with a null string until the test sets an address.
  std::optional<std::string> uri;
  UINT64 id = 0;
  std::optional<bool> cancel;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override {
    *out = uri ? comText(*uri) : nullptr;
    return uri ? S_OK : kFailed;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* out) override {
    *out = id;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL c) override {
    cancel = c != FALSE;
    return S_OK;
  }
};

class fakeNewWindowArgs final : public comFake<stub_ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  std::optional<bool> handled;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL h) override {
    handled = h != FALSE;
    return S_OK;
  }
};

class fakeDownloadArgs final : public comFake<stub_ICoreWebView2DownloadStartingEventArgs> {
 public:
  std::optional<bool> cancel, handled;
  // Returned by put_Cancel after the value has been recorded: with kFailed here, cancel still
  // holds what the host asked for, and the test can check how it goes on after the refusal.
  HRESULT cancelResult = S_OK;
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL c) override {
    cancel = c != FALSE;
    return cancelResult;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL h) override {
    handled = h != FALSE;
    return S_OK;
  }
};

// One complete set of WebView2 objects for a case.
struct fakeSdk {
  // The order of these members matters: the later objects hold references to the log, the script
  // and, for the controller, the view, so those must be built first and destroyed last.
  callLog log;
  sdkScript script;
  fakeWebView view{log, script};
  fakeController controller{log, script, view};
  fakeEnvironment environment{log, script};
};

}  // namespace qv::test
