// The Chromium host against scripted WebView2 objects: the creation chain and
// its error texts, the guards, the filters and Close.
#include "edge/chromium_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "edge/fake_sdk_win.h"

namespace qv {
namespace test {

// One list for the whole process. The Host fixture empties it when it is built and expects it to
// be empty when it is destroyed, so a call recorded through sdkStubCalled fails the test it
// happened in.
std::vector<std::string>& unexpectedCalls() {
  static std::vector<std::string> calls;
  return calls;
}
void sdkStubCalled(const char* method) { unexpectedCalls().push_back(method); }

}  // namespace test

namespace {

using test::fakeSdk;

// E_FAIL, the unspecified failure. It shows up as 80004005 in the error texts expected below.
constexpr HRESULT kFailed = static_cast<HRESULT>(0x80004005);
// A made-up handle that is only passed along. The call log prints it in decimal, so 0x1234 appears
// as 4660.
const HWND kParent = reinterpret_cast<HWND>(0x1234);

// A host whose environment request goes to the case's fake environment.
class Host : public ::testing::Test {
 public:
  // The function given to the host takes the loader's place. It notes the folder, keeps the
  // handler and answers at once, but completes nothing: the chain waits until a test calls
  // environmentArrives and then controllerArrives. This lets a test close the host, or script a
  // failure, between any two steps.
  Host()
      : host([this](const std::wstring& folder, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler)
                 -> result<HRESULT> {
          folders.push_back(fromWide(folder));
          envHandler = handler;
          if (loaderFails) return fail("LoadLibraryExW x: error 126");
          return createEnvironment;
        }) {
    test::unexpectedCalls().clear();
    host.DataPath = "C:\\data\\WebView2";
    // Success and failure go into the same list, so comparing it with a single entry checks both
    // the outcome and that the callback ran exactly once.
    host.ReadyCallback = [this](const std::optional<error>& e) { ready.push_back(e ? e->text() : "ready"); };
    host.DiagnosticCallback = [this](const std::string& line) { traces.push_back(line); };
    host.MessageCallback = [this](const std::string& text) { messages.push_back(text); };
    host.NavigationCompletedCallback = [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
      completions.push_back(navigationResult(args) ? "ok" : navigationResult(args).error().text());
    };
  }
  ~Host() override { EXPECT_EQ(test::unexpectedCalls(), std::vector<std::string>{}); }

  // Environment and controller completions, as WebView2 makes them.
  void environmentArrives(HRESULT r = S_OK, bool present = true) {
    // Passing present as false gives success without an object, a combination the host has to
    // treat as a failure of its own.
    ASSERT_NE(envHandler, nullptr);
    EXPECT_EQ(envHandler->Invoke(r, present ? &sdk.environment : nullptr), S_OK);
  }
  void controllerArrives(HRESULT r = S_OK, bool present = true) {
    // The fake environment has a handler only after the host has asked for a controller, so
    // environmentArrives must come first.
    ASSERT_NE(sdk.environment.controllerHandler, nullptr);
    EXPECT_EQ(sdk.environment.controllerHandler->Invoke(r, present ? &sdk.controller : nullptr), S_OK);
  }
  // Runs the whole chain in its required order. Scripted failures meant for later calls are set
  // after this, while settings that shape the chain itself, such as webViewVersion, must be set
  // before.
  void makeReady() {
    ASSERT_TRUE(host.Embed(kParent));
    environmentArrives();
    controllerArrives();
    ASSERT_EQ(ready, std::vector<std::string>{"ready"});
  }
  // A navigation starting; whether it was cancelled.
  bool navigate(std::optional<std::string> uri, UINT64 id = 1) {
    test::fakeStartingArgs args;
    args.uri = std::move(uri);
    args.id = id;
    EXPECT_EQ(sdk.view.NavigationStarting->Invoke(&sdk.view, &args), S_OK);
    // A handler that never sets Cancel leaves the value empty, which counts as allowed, since a
    // navigation goes ahead unless it is cancelled.
    return args.cancel.value_or(false);
  }
  // Compares whole lines, so a trace with anything added before or after the expected text does
  // not count.
  bool traced(const std::string& line) const { return std::find(traces.begin(), traces.end(), line) != traces.end(); }

  fakeSdk sdk;
  bool loaderFails = false;
  HRESULT createEnvironment = S_OK;
  ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* envHandler = nullptr;
  std::vector<std::string> folders, ready, traces, messages, completions;
  // Declared last and so destroyed first: the fake objects and the lists its callbacks write to
  // still exist while the host gives back what it holds.
  Chromium host;
};

TEST_F(Host, TheCreationChainRegistersEverythingInOrder) {
  ASSERT_TRUE(host.Embed(kParent));
  EXPECT_EQ(folders, std::vector<std::string>{"C:\\data\\WebView2"});
  EXPECT_TRUE(ready.empty());
  environmentArrives();
  EXPECT_EQ(sdk.log.calls, std::vector<std::string>{"CreateCoreWebView2Controller 4660"});
  // The fake's own count of 1 plus one reference taken by the host. The tests of Close expect the
  // count to return to 1.
  EXPECT_EQ(sdk.environment.refs, 2u);  // held by the host
  sdk.log.clear();
  controllerArrives();
  // The list is compared as a whole, so an added, dropped or reordered registration fails here.
  // Readiness is reported only after the last of them.
  EXPECT_EQ(sdk.log.calls, (std::vector<std::string>{
                               "get_CoreWebView2", "add_WebMessageReceived", "add_PermissionRequested",
                               "add_WebResourceRequested", "add_NavigationCompleted", "add_AcceleratorKeyPressed",
                               "add_NavigationStarting", "add_NewWindowRequested", "add_DownloadStarting"}));
  EXPECT_EQ(ready, std::vector<std::string>{"ready"});
  EXPECT_EQ(host.inited.load(), 1);
  EXPECT_TRUE(traced("WebView2 event handlers registered"));
  EXPECT_EQ(sdk.controller.refs, 2u);
  EXPECT_EQ(sdk.view.refs, 3u);  // the web view and its fourth interface
}

// The host keeps its interface identifiers as text. One wrong digit would make QueryInterface
// refuse a valid request, so each text is parsed and compared with the SDK header's binary value.
TEST(HostIdentifiers, EveryTextIsTheHeadersIdentifier) {
  const auto same = [](std::string_view text, const IID& header) {
    const std::optional<guid> parsed = NewGUID(text);
    // A text that does not parse gives no value and counts as different. The byte comparison
    // relies on guid and IID having the same layout.
    return parsed && std::memcmp(&*parsed, &header, sizeof header) == 0;
  };
  EXPECT_TRUE(same(kEnvironmentCompletedIID, IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler));
  EXPECT_TRUE(same(kControllerCompletedIID, IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler));
  EXPECT_TRUE(same(kWebMessageReceivedIID, IID_ICoreWebView2WebMessageReceivedEventHandler));
  EXPECT_TRUE(same(kPermissionRequestedIID, IID_ICoreWebView2PermissionRequestedEventHandler));
  EXPECT_TRUE(same(kWebResourceRequestedIID, IID_ICoreWebView2WebResourceRequestedEventHandler));
  EXPECT_TRUE(same(kAcceleratorKeyPressedIID, IID_ICoreWebView2AcceleratorKeyPressedEventHandler));
  EXPECT_TRUE(same(kNavigationCompletedIID, IID_ICoreWebView2NavigationCompletedEventHandler));
  EXPECT_TRUE(same(kNavigationStartingIID, IID_ICoreWebView2NavigationStartingEventHandler));
  EXPECT_TRUE(same(kNewWindowRequestedIID, IID_ICoreWebView2NewWindowRequestedEventHandler));
  EXPECT_TRUE(same(kDownloadStartingIID, IID_ICoreWebView2DownloadStartingEventHandler));
  EXPECT_TRUE(same(kController2IID, IID_ICoreWebView2Controller2));
  EXPECT_TRUE(same(kWebView4IID, IID_ICoreWebView2_4));
  EXPECT_TRUE(same(kSettings3IID, IID_ICoreWebView2Settings3));
  EXPECT_TRUE(same(kSettings4IID, IID_ICoreWebView2Settings4));
}

TEST_F(Host, FocusOnInitMovesTheFocusOnce) {
  host.focusOnInit = true;
  makeReady();
  EXPECT_EQ(sdk.log.count("MoveFocus 0"), 1);  // programmatic
}

TEST(HostCreation, EachFailureHasItsText) {
  struct row {
    const char* what;
    std::function<void(Host&)> arrange;
    // False only where the request itself fails while Embed is running. Later failures happen in
    // completions, after Embed has already returned true, and can be reported through
    // ReadyCallback alone.
    bool embedAnswer;
    const char* text;
  };
  // Each row stops the chain at one step; the error reaches ReadyCallback once.
  struct Case : Host {
    // The fixture is used here as a plain object, and the test base class is abstract until
    // TestBody exists. Each row thus gets a fresh host and fake SDK, and the fixture's destructor
    // check runs once per row.
    void TestBody() override {}
  };
  const std::vector<row> rows = {
      {"loader", [](Host& h) { h.loaderFails = true; }, false, "WebView2 loader: LoadLibraryExW x: error 126"},
      {"environment request", [](Host& h) { h.createEnvironment = static_cast<HRESULT>(0x80070002); }, false,
       "CreateEnvironment: HRESULT 0x80070002"},
      {"environment failed", [](Host&) {}, true, "WebView environment: 80004005"},
      {"no environment", [](Host&) {}, true, "WebView environment: 00000000"},
      {"controller request", [](Host& h) { h.sdk.script.createController = kFailed; }, true,
       "CreateController: HRESULT 0x80004005"},
      {"controller failed", [](Host&) {}, true, "WebView controller: 80070005"},
      {"no controller", [](Host&) {}, true, "WebView controller: 00000000"},
      {"web view read", [](Host& h) { h.sdk.script.getWebView = kFailed; }, true,
       "GetCoreWebView2: HRESULT 0x80004005"},
      {"no web view", [](Host& h) { h.sdk.script.nullWebView = true; }, true, "GetCoreWebView2 returned nil"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    Case c;
    // Must come before Embed, which reads loaderFails and createEnvironment during the call.
    r.arrange(c);
    EXPECT_EQ(c.host.Embed(kParent), r.embedAnswer);
    // The row's name decides how far the chain is driven, so a renamed row has to be renamed here
    // too. The first two rows need no completion, because their Embed has already failed.
    const std::string what = r.what;
    if (what == "environment failed") c.environmentArrives(kFailed);
    if (what == "no environment") c.environmentArrives(S_OK, false);
    if (what == "controller request") c.environmentArrives();
    if (what == "controller failed" || what == "no controller" || what == "web view read" || what == "no web view") {
      c.environmentArrives();
      if (what == "controller failed") c.controllerArrives(static_cast<HRESULT>(0x80070005));
      else if (what == "no controller") c.controllerArrives(S_OK, false);
      else c.controllerArrives();
    }
    // The single entry shows that the error arrived once. Rows with S_OK but no object end in
    // 00000000, as the text carries the completion's own result.
    EXPECT_EQ(c.ready, std::vector<std::string>{r.text});
    EXPECT_EQ(c.host.inited.load(), 0);
  }
}

TEST(HostCreation, AFailedRegistrationNamesTheEvent) {
  struct Case : Host {
    void TestBody() override {}
  };
  for (const char* event : {"WebMessageReceived", "PermissionRequested", "WebResourceRequested", "NavigationCompleted",
                            "AcceleratorKeyPressed", "NavigationStarting", "NewWindowRequested", "DownloadStarting"}) {
    SCOPED_TRACE(event);
    Case c;
    // One registration fails per pass and the ones before it succeed. With PermissionRequested,
    // for example, the call log must end at add_PermissionRequested although six more would
    // normally follow.
    c.sdk.script.failing["add_" + std::string(event)] = static_cast<HRESULT>(0x8007000E);
    ASSERT_TRUE(c.host.Embed(kParent));
    c.environmentArrives();
    c.controllerArrives();
    EXPECT_EQ(c.ready, std::vector<std::string>{"register " + std::string(event) + ": HRESULT 0x8007000E"});
    EXPECT_FALSE(c.traced("WebView2 event handlers registered"));
    EXPECT_EQ(c.host.inited.load(), 0);
    // Nothing after the failed one was registered.
    EXPECT_EQ(c.sdk.log.calls.back(), "add_" + std::string(event));
  }
}

TEST_F(Host, TheNavigationGuard) {
  // The first half shows the guard with no document submitted, when even a harmless data: address
  // is refused. The second half submits one and shows which address then passes.
  makeReady();
  // Nothing pending: only about:blank.
  EXPECT_TRUE(navigate("data:text/html,<p>x</p>"));
  EXPECT_TRUE(traced("WebView2 blocked navigation outside the embedded page"));
  EXPECT_FALSE(navigate("about:blank", 2));
  EXPECT_TRUE(traced("WebView2 allowed embedded about:blank navigation 2"));

  ASSERT_TRUE(host.NavigateToString("<!doctype html><p>page</p>"));
  EXPECT_EQ(sdk.view.document, "<!doctype html><p>page</p>");
  EXPECT_TRUE(host.doc.pending);
  // The mixed case shows that the address is recognised whatever the case of its prefix. The first
  // data: address after a submission becomes the document's own and is kept in doc.dataURI exactly
  // as it arrived.
  const std::string page = "Data:Text/HTML;Charset=UTF-8;Base64,PCFkb2N0eXBlIGh0bWw+";
  EXPECT_FALSE(navigate(page, 7));
  EXPECT_EQ(host.doc.dataURI, page);
  EXPECT_EQ(host.doc.navigationID, 7u);
  EXPECT_TRUE(traced("WebView2 allowed embedded HTML data navigation 7"));
  EXPECT_FALSE(navigate(page, 8));  // a reload
  // A reload has the same address but a new id. The host must follow it, or it would take the
  // reload's completion for that of an older navigation.
  EXPECT_EQ(host.doc.navigationID, 8u);
  EXPECT_TRUE(navigate("https://10.0.0.5/login", 9));
  EXPECT_TRUE(navigate("data:text/html,<p>another</p>", 10));
  EXPECT_TRUE(navigate(std::nullopt, 11));  // unreadable address
  // Refused navigations must not change the id. If 9, 10 or 11 were stored, the completion of
  // navigation 8 would be ignored as superseded.
  EXPECT_EQ(host.doc.navigationID, 8u);
  EXPECT_FALSE(navigate("about:blank", 12));
}

TEST_F(Host, AGuardThatFailsLeavesTheNavigationCancelledAndThePermissionDenied) {
  makeReady();
  ASSERT_TRUE(host.NavigateToString("<p>x</p>"));
  // Tracing the unreadable address throws: nothing after it runs.
  host.DiagnosticCallback = [](const std::string&) { throw std::runtime_error("trace failed"); };
  // The helper also expects S_OK from Invoke, so the exception must be caught inside the handler
  // and not reach WebView2, while the navigation stays cancelled.
  EXPECT_TRUE(navigate(std::nullopt, 3));
  EXPECT_TRUE(navigate("https://10.0.0.5/login", 4));
  test::fakePermissionArgs unreadable;
  unreadable.kindReadable = false;
  EXPECT_EQ(sdk.view.PermissionRequested->Invoke(&sdk.view, &unreadable), S_OK);
  // Denial is the answer that remains when the guard cannot finish its work, here with a kind that
  // cannot be read.
  EXPECT_EQ(unreadable.state, permissionDeny);
  // The page's own document still passes, even when its trace fails.
  EXPECT_FALSE(navigate("data:text/html,<p>x</p>", 5));
  // The id is recorded even though the trace throws, so a broken diagnostic callback cannot make
  // the page's completion look outdated.
  EXPECT_EQ(host.doc.navigationID, 5u);
}

TEST_F(Host, AMessageOverTheLimitIsRefusedBeforeItIsConverted) {
  makeReady();
  ASSERT_TRUE(host.NavigateToString("<p>x</p>"));
  // The navigation makes this address the document's own. The messages below come from it, which
  // leaves their length as the only reason to refuse one.
  ASSERT_FALSE(navigate("data:text/html,<p>x</p>"));
  struct row {
    std::size_t units;
    bool arrives;
  };
  // The sizes are 10,485,760 units, one unit over the limit, and the limit itself, which is still
  // accepted.
  for (const row& r : {row{10u << 20, false}, row{kPageMessageUnits + 1, false}, row{kPageMessageUnits, true}}) {
    test::fakeMessageArgs args;
    args.source = "data:text/html,<p>x</p>";
    args.text = std::string(r.units, 'a');
    messages.clear();
    EXPECT_EQ(sdk.view.WebMessageReceived->Invoke(&sdk.view, &args), S_OK);
    // A fatal check, because the next lines read messages[0].
    ASSERT_EQ(messages.size(), r.arrives ? 1u : 0u) << r.units;
    if (r.arrives) {
      EXPECT_EQ(messages[0].size(), r.units);
    }
  }
  EXPECT_TRUE(traced("WebView2 rejected message: longer than 4096 characters"));
  // Counted in characters, not bytes: 4,096 two-byte letters still arrive
  // here (the web interface then refuses them by their 8,192 bytes).
  test::fakeMessageArgs wide;
  wide.source = "data:text/html,<p>x</p>";
  std::string letters;
  for (std::size_t i = 0; i < kPageMessageUnits; ++i) letters += "\xC4\x83";
  wide.text = letters;
  messages.clear();
  sdk.view.WebMessageReceived->Invoke(&sdk.view, &wide);
  EXPECT_EQ(messages, std::vector<std::string>{letters});
}

TEST_F(Host, ASubmissionThatFailsLeavesNothingPending) {
  makeReady();
  sdk.script.failing["NavigateToString"] = kFailed;
  const auto r = host.NavigateToString("<p>x</p>");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "NavigateToString: HRESULT 0x80004005");
  // A pending flag left set after the failed call would let the next data: address in as the page,
  // although no document was ever submitted.
  EXPECT_FALSE(host.doc.pending);
  EXPECT_TRUE(navigate("data:text/html,<p>x</p>"));
}

TEST_F(Host, NoWindowEverOpens) {
  makeReady();
  test::fakeNewWindowArgs args;
  EXPECT_EQ(sdk.view.NewWindowRequested->Invoke(&sdk.view, &args), S_OK);
  // Marking the request as handled without supplying a window tells WebView2 not to open one of
  // its own.
  EXPECT_EQ(args.handled, true);
}

TEST_F(Host, EveryDownloadIsRefused) {
  makeReady();
  ASSERT_NE(sdk.view.DownloadStarting, nullptr);
  const auto download = [&] {
    test::fakeDownloadArgs args;
    EXPECT_EQ(sdk.view.DownloadStarting->Invoke(&sdk.view, &args), S_OK);
    EXPECT_EQ(args.handled, true);  // no download box either
    return args.cancel.value_or(false);
  };
  EXPECT_TRUE(download());
  EXPECT_TRUE(download());
  // Two downloads were refused but only one line is written, so a page that keeps starting
  // downloads cannot fill the log.
  EXPECT_EQ(std::count(traces.begin(), traces.end(), "WebView2 refused a download"), 1);
  test::fakeDownloadArgs refused;
  // Makes setting Cancel fail. That failure gets its own trace, since the download may not have
  // been stopped.
  refused.cancelResult = kFailed;
  EXPECT_EQ(sdk.view.DownloadStarting->Invoke(&sdk.view, &refused), S_OK);
  EXPECT_TRUE(traced("DownloadStarting.Cancel: HRESULT 0x80004005"));

  // Close takes the registration back and gives back the interface; a late
  // event still finds the download refused.
  ICoreWebView2DownloadStartingEventHandler* guard = sdk.view.DownloadStarting;
  host.Close();
  EXPECT_EQ(sdk.log.count("remove_DownloadStarting 40"), 1);
  EXPECT_EQ(sdk.view.refs, 1u);
  test::fakeDownloadArgs late;
  // The handler was read before Close and is called directly here, like an event already on its
  // way when the registration was removed. The refusal must not depend on the host still being
  // open.
  EXPECT_EQ(guard->Invoke(&sdk.view, &late), S_OK);
  EXPECT_EQ(late.cancel, true);
}

TEST_F(Host, ADownloadGuardThatFailsLeavesTheDownloadCancelled) {
  makeReady();
  // Every trace throws, the first one included.
  host.DiagnosticCallback = [](const std::string&) { throw std::runtime_error("trace failed"); };
  // In the second pass setting Cancel fails as well. The fake notes the value it was asked to set
  // even then, so the check shows that the request was made despite the throwing trace.
  for (HRESULT cancelResult : {S_OK, kFailed}) {
    test::fakeDownloadArgs args;
    args.cancelResult = cancelResult;
    EXPECT_EQ(sdk.view.DownloadStarting->Invoke(&sdk.view, &args), S_OK);
    EXPECT_EQ(args.cancel, true) << cancelResult;
  }
}

TEST_F(Host, ARuntimeWithoutDownloadEventsStillGetsReady) {
  // The web view then offers no ICoreWebView2_4, the interface that has the download event. The
  // host has to trace this and carry on: it is a missing feature, not a failed registration.
  sdk.script.webViewVersion = 3;
  makeReady();
  EXPECT_EQ(sdk.log.count("add_DownloadStarting"), 0);
  EXPECT_EQ(std::count(traces.begin(), traces.end(),
                       "WebView2 downloads not refused: the runtime is older than ICoreWebView2_4"),
            1);
  EXPECT_TRUE(traced("WebView2 event handlers registered"));
  // The fake's own count plus the web view. The third reference of a full runtime, for the fourth
  // interface, is not taken.
  EXPECT_EQ(sdk.view.refs, 2u);
  host.Close();
  EXPECT_EQ(sdk.log.count("remove_DownloadStarting"), 0);
  EXPECT_EQ(sdk.view.refs, 1u);
}

TEST_F(Host, TheLaterSettingsNeedTheirInterfaces) {
  makeReady();
  struct row {
    webSetting which;
    const char* setter;
    int since;  // the settings interface that has it
  };
  const row rows[] = {{webSetting::browserAcceleratorKeys, "put_AreBrowserAcceleratorKeysEnabled", 3},
                      {webSetting::generalAutofill, "put_IsGeneralAutofillEnabled", 4},
                      {webSetting::passwordAutosave, "put_IsPasswordAutosaveEnabled", 4}};
  for (int version : {2, 3, 4}) {
    sdk.script.settingsVersion = version;
    // The caller owns one reference to the settings and has to release it, as the end of each pass
    // does.
    auto settings = host.Settings();
    ASSERT_TRUE(settings);
    for (const row& r : rows) {
      SCOPED_TRACE(std::string(r.setter) + " on version " + std::to_string(version));
      sdk.log.clear();
      auto applied = applySetting(*settings, r.which, false);
      ASSERT_TRUE(applied);
      // False means that the runtime lacks the setting, which is not an error. On version 3 the
      // accelerator setting is applied, while the two that need version 4 answer false and no
      // setter is called.
      EXPECT_EQ(*applied, version >= r.since);
      EXPECT_EQ(sdk.log.calls,
                version >= r.since ? std::vector<std::string>{std::string(r.setter) + " 0"} : std::vector<std::string>{});
    }
    (*settings)->Release();
    EXPECT_EQ(sdk.view.settings.refs, 1u);  // every later interface given back
  }
  EXPECT_EQ(settingUnavailableTrace(webSetting::browserAcceleratorKeys),
            "WebView2 setting AreBrowserAcceleratorKeysEnabled not applied: the runtime is older than "
            "ICoreWebView2Settings3");
  EXPECT_EQ(settingUnavailableTrace(webSetting::passwordAutosave),
            "WebView2 setting IsPasswordAutosaveEnabled not applied: the runtime is older than ICoreWebView2Settings4");
  // A runtime that has the setting but refuses it is an error, as for the others.
  sdk.script.failing["put_IsGeneralAutofillEnabled"] = kFailed;
  auto settings = host.Settings();
  ASSERT_TRUE(settings);
  // Here the result carries an error instead of false, so a caller can tell a refused setting from
  // one that does not exist.
  EXPECT_EQ(applySetting(*settings, webSetting::generalAutofill, false).error().text(),
            "WebView2 settings: HRESULT 0x80004005");
  (*settings)->Release();
  EXPECT_EQ(sdk.view.settings.refs, 1u);
}

TEST_F(Host, OnlyStringMessagesFromTheEmbeddedPageArrive) {
  makeReady();
  ASSERT_TRUE(host.NavigateToString("<p>x</p>"));
  // Messages are compared with the address accepted here, so the document has to be navigated to
  // before any row is sent.
  ASSERT_FALSE(navigate("data:text/html,<p>x</p>"));
  struct row {
    std::optional<std::string> source, text;
    bool arrives;
  };
  for (const row& r : {row{"data:text/html,<p>x</p>", R"({"action":"ready"})", true},
                       row{"about:blank", "from blank", true},
                       row{"https://evil.example/", "foreign", false},
                       row{"data:text/html,<p>other</p>", "other document", false},
                       row{"data:text/html,<p>x</p>", std::nullopt, false},  // posted as an object
                       row{std::nullopt, "unreadable source", false}}) {
    test::fakeMessageArgs args;
    args.source = r.source;
    args.text = r.text;
    messages.clear();
    EXPECT_EQ(sdk.view.WebMessageReceived->Invoke(&sdk.view, &args), S_OK);
    EXPECT_EQ(messages.size(), r.arrives ? 1u : 0u) << r.source.value_or("?") << " " << r.text.value_or("?");
  }
  // Each kind of refusal leaves its own trace: a foreign source, a message that is not a string,
  // and a source that could not be read.
  EXPECT_TRUE(traced("WebView2 rejected message: source is not the embedded page"));
  EXPECT_TRUE(traced("WebMessage.String: HRESULT 0x80070057"));
  EXPECT_TRUE(traced("WebMessage.Source: HRESULT 0x80004005"));
}

TEST_F(Host, EveryPermissionGetsTheSameAnswer) {
  host.globalPermission = permissionDeny;
  // An entry that allows the camera is set on purpose: globalPermission must win over the table of
  // single permissions, so kind by kind the answer stays denied.
  host.permissions[COREWEBVIEW2_PERMISSION_KIND_CAMERA] = permissionAllow;
  makeReady();
  for (int kind = 0; kind <= 15; ++kind) {
    test::fakePermissionArgs args;
    args.kind = static_cast<COREWEBVIEW2_PERMISSION_KIND>(kind);
    EXPECT_EQ(sdk.view.PermissionRequested->Invoke(&sdk.view, &args), S_OK);
    EXPECT_EQ(args.state, permissionDeny) << kind;
  }
  test::fakePermissionArgs unreadable;
  unreadable.kindReadable = false;
  sdk.view.PermissionRequested->Invoke(&sdk.view, &unreadable);
  // A request whose kind cannot be read gets the same denial instead of being left to the
  // browser's default.
  EXPECT_EQ(unreadable.state, permissionDeny);
}

TEST_F(Host, KeyUpsAreUnhandledKeyDownsAsTheCallbackSays) {
  std::vector<unsigned> asked;
  host.AcceleratorKeyCallback = [&](unsigned vk) {
    asked.push_back(vk);
    // The callback claims a single key. The rows then show that its answer is passed on for
    // key-downs and system key-downs, and that another key stays unhandled.
    return vk == 0x74;
  };
  makeReady();
  struct row {
    COREWEBVIEW2_KEY_EVENT_KIND kind;
    UINT key;
    bool handled;
  };
  for (const row& r : {row{COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, 0x74, true},
                       row{COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN, 0x74, true},
                       row{COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, 0x52, false},
                       row{COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP, 0x74, false},
                       row{COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP, 0x74, false}}) {
    test::fakeKeyArgs args;
    args.kind = r.kind;
    args.key = r.key;
    EXPECT_EQ(sdk.controller.AcceleratorKeyPressed->Invoke(&sdk.controller, &args), S_OK);
    EXPECT_EQ(args.handled, r.handled) << r.kind << " " << r.key;
  }
  // Five events but three questions: key-ups are answered as unhandled without asking, so an
  // action bound to a key does not run a second time when the key is released.
  EXPECT_EQ(asked, (std::vector<unsigned>{0x74, 0x74, 0x52}));
  // Without a callback the event is left alone.
  host.AcceleratorKeyCallback = nullptr;
  test::fakeKeyArgs untouched;
  sdk.controller.AcceleratorKeyPressed->Invoke(&sdk.controller, &untouched);
  // Empty means that Handled was never set at all, which is different from being set to false.
  EXPECT_EQ(untouched.handled, std::nullopt);
}

TEST_F(Host, CompletionsOfOlderNavigationsAreIgnored) {
  makeReady();
  ASSERT_TRUE(host.NavigateToString("<p>x</p>"));
  ASSERT_FALSE(navigate("data:text/html,<p>x</p>", 5));
  test::fakeCompletedArgs old;
  // Navigation 5 is the current one, so the completion of 4 must not reach the callback, where it
  // would look like the result of the page now loading.
  old.id = 4;
  sdk.view.NavigationCompleted->Invoke(&sdk.view, &old);
  EXPECT_TRUE(completions.empty());
  EXPECT_TRUE(traced("WebView2 ignored completion for superseded navigation 4"));

  test::fakeCompletedArgs unreadable;  // no id: still passed on
  unreadable.success = false;
  unreadable.status = COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED;
  sdk.view.NavigationCompleted->Invoke(&sdk.view, &unreadable);
  // Without an id the host cannot tell whether the completion is outdated. It traces the read
  // error and passes the completion on, so a real failure is not lost.
  EXPECT_TRUE(traced("NavigationCompleted.NavigationId: HRESULT 0x80004005"));

  test::fakeCompletedArgs current;
  current.id = 5;
  sdk.view.NavigationCompleted->Invoke(&sdk.view, &current);
  // The unreadable completion comes first, with its status as a number: CONNECTION_ABORTED is 9.
  // The completion of navigation 4 has left nothing in the list.
  EXPECT_EQ(completions, (std::vector<std::string>{"navigation failed: WebErrorStatus 9", "ok"}));
}

TEST_F(Host, ResizeEvalAndTheSmallWrappers) {
  host.Resize();  // before the controller: nothing
  host.Eval("x()");
  EXPECT_TRUE(sdk.log.calls.empty());
  makeReady();
  sdk.log.clear();
  host.Eval("window.quarvelinReady&&window.quarvelinReady()");
  EXPECT_EQ(sdk.log.calls, std::vector<std::string>{"ExecuteScript window.quarvelinReady&&window.quarvelinReady()"});
  EXPECT_TRUE(host.SetVisible(true));
  sdk.script.failing["put_IsVisible"] = kFailed;
  EXPECT_EQ(host.SetVisible(false).error().text(), "Controller.IsVisible: HRESULT 0x80004005");

  auto settings = host.Settings();
  ASSERT_TRUE(settings);
  sdk.script.failing["put_AreDevToolsEnabled"] = static_cast<HRESULT>(0x80004001);
  EXPECT_EQ(applySetting(*settings, webSetting::devTools, false).error().text(),
            "WebView2 settings: HRESULT 0x80004001");
  // One refused setting does not affect the next: each call reports its own result.
  EXPECT_TRUE(applySetting(*settings, webSetting::zoom, false));
  (*settings)->Release();
  EXPECT_EQ(sdk.view.settings.refs, 1u);
  sdk.script.nullSettings = true;
  // Success with a null pointer has a separate text, so it cannot be mistaken for a failed call.
  // The null script stays on below, where the HRESULT is reported first.
  EXPECT_EQ(host.Settings().error().text(), "GetSettings returned nil");
  sdk.script.getSettings = kFailed;
  EXPECT_EQ(host.Settings().error().text(), "GetSettings: HRESULT 0x80004005");

  ICoreWebView2Controller2* second = host.Controller2();
  // The fake controller implements both interfaces on one object, so the pointers are equal. The
  // caller owns the returned reference and releases it.
  ASSERT_EQ(second, &sdk.controller);
  second->Release();
  sdk.script.offersController2 = false;
  // A runtime without the second controller interface gives null, which callers have to check
  // before use.
  EXPECT_EQ(host.Controller2(), nullptr);
}

TEST_F(Host, CloseTwiceIsHarmlessAndReleasesWhatItHeld) {
  makeReady();
  host.Close();
  host.Close();
  // The second Close finds nothing left to close. The counts below must be exactly 1: higher would
  // mean a reference was kept, lower that one was released twice.
  EXPECT_EQ(sdk.log.count("Controller.Close"), 1);
  EXPECT_EQ(sdk.controller.refs, 1u);
  EXPECT_EQ(sdk.view.refs, 1u);
  EXPECT_EQ(sdk.environment.refs, 1u);
  EXPECT_EQ(host.controller, nullptr);
  EXPECT_EQ(host.webview, nullptr);
  // Events after Close do nothing.
  test::fakeMessageArgs message;
  message.source = "about:blank";
  message.text = "late";
  // The fake still has its handler pointers after Close, so the events are delivered by hand. The
  // handlers must cope with a host that has let go of its web view.
  sdk.view.WebMessageReceived->Invoke(&sdk.view, &message);
  test::fakeCompletedArgs completed;
  completed.id = 1;
  sdk.view.NavigationCompleted->Invoke(&sdk.view, &completed);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(completions.empty());
  EXPECT_TRUE(navigate("about:blank"));  // a closed host allows nothing
  EXPECT_FALSE(host.NavigateToString("<p>late</p>"));
}

TEST_F(Host, LateCompletionsFindTheHostClosed) {
  ASSERT_TRUE(host.Embed(kParent));
  // Closes while the environment request is still open. The completion arrives anyway, and the
  // host must neither ask for a controller, nor keep the environment, nor report to ReadyCallback.
  host.Close();
  environmentArrives();
  EXPECT_EQ(sdk.log.count("CreateCoreWebView2Controller"), 0);
  EXPECT_EQ(sdk.environment.refs, 1u);
  EXPECT_TRUE(ready.empty());
}

TEST_F(Host, AControllerArrivingAfterCloseIsClosedAtOnce) {
  ASSERT_TRUE(host.Embed(kParent));
  environmentArrives();
  host.Close();
  controllerArrives();
  // When Close ran there was no controller to close, so the late completion has to close this one
  // itself. Otherwise a browser would stay attached to a window that is done with it.
  EXPECT_EQ(sdk.log.count("Controller.Close"), 1);
  EXPECT_EQ(sdk.log.count("get_CoreWebView2"), 0);
  EXPECT_EQ(sdk.controller.refs, 1u);
  EXPECT_EQ(host.controller, nullptr);
  EXPECT_TRUE(ready.empty());
}

TEST_F(Host, HandlersAnswerQueriesWithoutCounting) {
  ASSERT_TRUE(host.Embed(kParent));
  void* out = reinterpret_cast<void*>(1);
  const auto iid = [](std::string_view text) {
    IID g{};
    const guid parsed = NewGUID(text).value();
    std::memcpy(&g, &parsed, sizeof g);
    return g;
  };
  IID wanted = iid(kEnvironmentCompletedIID);
  // A missing output pointer gives E_POINTER before anything is written, even for an interface
  // that the handler has.
  EXPECT_EQ(envHandler->QueryInterface(wanted, nullptr), static_cast<HRESULT>(0x80004003));
  EXPECT_EQ(envHandler->QueryInterface(wanted, &out), S_OK);
  EXPECT_EQ(out, envHandler);
  wanted = iid(kIUnknownIID);
  EXPECT_EQ(envHandler->QueryInterface(wanted, &out), S_OK);
  wanted = iid(kControllerCompletedIID);
  EXPECT_EQ(envHandler->QueryInterface(wanted, &out), static_cast<HRESULT>(0x80004002));
  // The pointer still held the handler from the query before, so null here shows that a refused
  // query clears it, as COM requires.
  EXPECT_EQ(out, nullptr);
  // Both calls answer 1 and count nothing, so the two successful queries above need no Release.
  // The handler's lifetime does not follow COM references.
  EXPECT_EQ(envHandler->AddRef(), 1u);
  EXPECT_EQ(envHandler->Release(), 1u);
}

}  // namespace
}  // namespace qv
