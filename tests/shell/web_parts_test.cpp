// The web interface behind the window's messages: the start message, the
// timer, the posted lifecycle messages, the click on the note (taken before
// the panel) and the host closed when the window goes.
#include "shell/web_parts.h"

#include <gtest/gtest.h>

#include "base/temp_folder.h"
#include "overlay/fake_window.h"
#include "shell/app_controller.h"
#include "shell/fake_shell.h"
#include "shell/messages.h"
#include "webui/fake_web_host.h"

namespace qv {
namespace {

using test::FakeWindow;

std::intptr_t packPoint(int x, int y) {
  return static_cast<std::intptr_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16) |
                                    static_cast<std::uint16_t>(x));
}

struct Poster final : uiPoster {
  std::vector<unsigned> posted;
  void post(unsigned message) override { posted.push_back(message); }
};

class WebPartsTest : public testing::Test {
 protected:
  WebPartsTest() {
    parts.attach(app);
    parts.attachWeb(app, runtime, {dir.file("WebView2"), "https://download.example/webview2/", "PNG"});
    app.ui().mainWindow = FakeWindow::kMain;
    app.ui().surfaceVisible = true;
    app.ui().currentTab = overlayTab::profile;
  }
  std::optional<std::intptr_t> send(unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) {
    return app.handleMessage(message, wParam, lParam);
  }
  // The window procedure's part for every message posted so far.
  void dispatch() {
    while (!poster.posted.empty()) {
      const unsigned m = poster.posted.front();
      poster.posted.erase(poster.posted.begin());
      send(m);
    }
  }

  test::TempFolder dir;
  FakeWindow win;
  test::FakeShell shell;
  Poster poster;
  syncShared sync{poster};
  signal quit;
  test::CallLog hostCalls;
  test::FakeRuntime runtime{hostCalls};
  webParts parts{win, sync, poster, quit, {dir.path(), "https://127.0.0.1:1"}, shell};
  appController app{win, shell, sync, quit, parts, {dir.path(), "https://127.0.0.1:1"}};
};

TEST_F(WebPartsTest, WithoutARuntimeAClickOnTheNoteOpensTheDownloadPage) {
  runtime.version = std::string();
  send(msgStartWeb);
  EXPECT_EQ(parts.web()->webFallback(), kRuntimeMissingNote);
  send(wmLButtonUp, 0, packPoint(60, 146));
  send(wmLButtonUp, 0, packPoint(60, 120));  // above the note: the panel's
  EXPECT_EQ(shell.count("shellOpen"), 1);
  EXPECT_EQ(shell.last("shellOpen"), "shellOpen https://download.example/webview2/");
  EXPECT_EQ(hostCalls.count("installedVersion"), 1);
}

TEST_F(WebPartsTest, TheWindowsMessagesDriveTheLifecycle) {
  send(msgStartWeb);
  ASSERT_EQ(runtime.hosts.size(), 1u);
  test::FakeHost& host = *runtime.hosts[0];
  EXPECT_EQ(host.options.dataPath, dir.file("WebView2"));
  EXPECT_EQ(win.last("setTimer"), "setTimer 74 15000");
  host.ready();
  dispatch();  // msgLoadWeb
  EXPECT_EQ(hostCalls.count("navigate"), 1);
  host.completed();
  dispatch();  // msgWebReady
  EXPECT_EQ(hostCalls.last("eval"), "eval window.quarvelinReady&&window.quarvelinReady()");
  // The placeholder page's "ready" goes through msgWebAction.
  host.message(R"({"action":"ready"})");
  dispatch();
  EXPECT_TRUE(app.ui().webActive);
  EXPECT_FALSE(app.offerToDialog(0x100));  // keys go to the web view
  EXPECT_EQ(parts.assets().imageQueue().size(), 1u);

  // Closing the window closes the host.
  send(wmDestroy);
  EXPECT_TRUE(host.closed);
  EXPECT_FALSE(app.ui().webActive);
}

TEST_F(WebPartsTest, TheTimerEndsAStuckAttemptAndTheNoteRetries) {
  send(msgStartWeb);
  send(wmTimer, webStartTimer);
  EXPECT_EQ(parts.web()->webFallback(), "CSS: controller · click pentru reîncercare");
  dispatch();  // msgDisposeWeb
  EXPECT_TRUE(runtime.hosts[0]->closed);
  send(wmLButtonUp, 0, packPoint(60, 146));
  EXPECT_EQ(runtime.hosts.size(), 2u);
  EXPECT_TRUE(app.ui().webStarting);
}

}  // namespace
}  // namespace qv
