// The page's actions carried out by the UI core over the real controller,
// feed, Random and window modes (recording window and shell behind them),
// and the state the page then receives, with the site simulator as the site.
#include "webui/webui_bridge.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/crypto.h"
#include "base/files.h"
#include "overlay/loader_env.h"
#include "support/prerequisite.h"
#include "support/site_env.h"
#include "support/ui_rig.h"
#include "support/web_state_script.h"
#include "ui/appearance.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::fakeWindow;

// Records each lifecycle request as a line of text in call order, so a test can compare the whole
// sequence at once, arguments included.
class fakeLifecycle : public webLifecycle {
 public:
  std::vector<std::string> calls;
  bool controller = true;
  bool hasController() override { return controller; }
  void goLive() override { calls.push_back("goLive"); }
  void failWebUI(const std::string& stage, const std::string& error) override {
    calls.push_back("failWebUI " + stage + ": " + error);
  }
  void syncWebUI() override { calls.push_back("syncWebUI"); }
};

// Joins a real bridge to the rig's parts and points both at the simulator's address. No browser is
// involved: a published script ends up in a vector the tests read.
class WebBridgeTest : public testing::Test {
 protected:
  void SetUp() override {
    auto found = test::findSiteSim();
    QV_NEEDS(found, "the site simulator");
    site.emplace(std::move(*found));
    ASSERT_TRUE(site->reset());
    rig.emplace(site->url());
    bridge = std::make_unique<webBridge>(ui(), rig->parts, rig->poster);
    bridge->attachLifecycle(&lifecycle);
    // The links run both ways: the bridge was built from the parts, and the parts now get plain
    // pointers back to the bridge and the lifecycle, which the fixture owns.
    rig->parts.bridge = bridge.get();
    rig->parts.lifecycle = &lifecycle;
    bridge->publisher().setEval([this](const std::string& script) { scripts.push_back(script); });
    ui().mainWindow = fakeWindow::kMain;
    ui().surfaceVisible = true;
    ui().trayReady = true;
  }

  uiState& ui() { return rig->ui(); }

  // The message the page would post, through the queue to the UI thread.
  void post(const std::string& message) {
    // Queueing and draining happen in turn on the test's thread, so the direct effects of an
    // action can be checked once post returns. Work passed to other threads still needs a wait or
    // a join.
    bridge->actions().onWebMessage(message, ui().webStarting);
    bridge->drainWebActions();
  }
  std::vector<std::string> commands() { return rig->queued(); }
  void connectAna() { rig->connect("ana.discord", "Ana"); }

  std::optional<test::siteSim> site;
  std::optional<test::uiRig<test::bridgedParts>> rig;
  fakeLifecycle lifecycle;
  std::vector<std::string> scripts;
  // Declared last, so it is destroyed first, while the rig, the lifecycle and the script list it
  // refers to still exist.
  std::unique_ptr<webBridge> bridge;
};

TEST_F(WebBridgeTest, WindowActionsGoThroughTheWindowModes) {
  post(R"({"action":"drag"})");
  EXPECT_EQ(rig->win.count("dragByCaption"), 1);

  post(R"({"action":"opacity","value":"75"})");  // normal mode: nothing
  EXPECT_EQ(ui().overlayAlpha, kDefaultAlpha);

  post(R"({"action":"overlay","value":true})");
  EXPECT_TRUE(ui().overlayMode);
  EXPECT_EQ(rig->win.exStyle & 0x00080000u, 0x00080000u);  // layered
  post(R"({"action":"drag"})");
  // The count stays at the 1 from the drag in normal mode, so the second drag message did not
  // reach the window.
  EXPECT_EQ(rig->win.count("dragByCaption"), 1);  // the docked overlay stays put

  post(R"({"action":"opacity","value":"75"})");
  // Percent becomes alpha out of 255 with the fraction dropped: 75% is 191.25, so 191. The 60%
  // preview below is exactly 153.
  EXPECT_EQ(ui().overlayAlpha, 191);
  EXPECT_EQ(rig->win.alpha, 191);
  post(R"({"action":"opacityPreview","value":"60"})");
  EXPECT_EQ(ui().overlayAlpha, 153);
  const appearance saved = loadAppearance(rig->dir.file("appearance.json"));
  EXPECT_EQ(saved.Opacity, 75);  // the preview is not stored
  EXPECT_TRUE(saved.Overlay);

  post(R"({"action":"hide"})");
  EXPECT_FALSE(ui().surfaceVisible);
  // 0 is SW_HIDE.
  EXPECT_EQ(rig->win.last("showWindow"), "showWindow 0");
  EXPECT_GE(std::count(lifecycle.calls.begin(), lifecycle.calls.end(), "syncWebUI"), 1);
}

TEST_F(WebBridgeTest, CommandsAndShellActions) {
  post(R"({"action":"sync"})");
  post(R"({"action":"pair","value":"A7A0-0000-0001"})");
  post(R"({"action":"pair","value":"DEMO-ANA-1"})");
  // Only the first code is queued. The second does not have the expected form, so it leaves the
  // hint as status text instead of a command.
  EXPECT_EQ(commands(), (std::vector<std::string>{"sync", "pair:A7A0-0000-0001"}));
  EXPECT_EQ(rig->sync.ui.statusText(), kPairingCodeHint);
  post(R"({"action":"site"})");
  EXPECT_EQ(rig->shell.last("shellOpen"), "shellOpen " + site->url());
  post(R"({"action":"licenses"})");
  EXPECT_EQ(rig->shell.last("shellOpen"), "shellOpen " + joinPath(rig->dir.path(), "Quarvelin-Licenses.txt"));
}

TEST_F(WebBridgeTest, StartUpActionsReachTheLifecycle) {
  post(R"({"action":"ready"})");
  post(R"({"action":"uiError","value":{"line":2,"column":5}})");
  // Both messages count only while webStarting is set; before that they are dropped, not kept for
  // later.
  EXPECT_TRUE(lifecycle.calls.empty());
  ui().webStarting = true;
  post(R"({"action":"ready"})");
  post(R"({"action":"uiError","value":{"line":2,"column":5}})");
  EXPECT_EQ(lifecycle.calls, (std::vector<std::string>{
                                 "goLive", "failWebUI script: embedded JavaScript failed at line 2, column 5"}));
  // Without a host nothing happens.
  bridge->attachLifecycle(nullptr);
  lifecycle.calls.clear();
  post(R"({"action":"ready"})");
  EXPECT_TRUE(lifecycle.calls.empty());
}

TEST_F(WebBridgeTest, LeaderboardRowOpensThatPlayersHistory) {
  // The loader is limited to the simulator's address and the companion returns at once, so the
  // feed's data comes from the simulator alone.
  rig->parts.setLoaderFactory([origin = site->url()] { return test::siteOnlyLoader(origin); });
  rig->parts.setCompanion([](std::stop_token) {});
  rig->parts.startOverlayFeed();
  post(R"({"action":"tab","value":"2"})");
  ASSERT_TRUE(test::waitFor([&] { return rig->parts.feed().overlayData().Key == "ranks"; }, 20s));
  const overlayContent shown = rig->parts.feed().overlayData();
  ASSERT_FALSE(shown.Players.empty());
  const std::string name = shown.Players.back().Name;
  rig->parts.takeSnapshot();  // what the page was shown when the row was clicked

  // A name that no row carries is refused, and the tab chosen above stays.
  post(R"({"action":"player","value":"nobody-on-the-board"})");
  EXPECT_EQ(ui().currentTab, overlayTab::last10);
  // encodeJson supplies the quotes and escapes the name, so the message adds none of its own.
  post(R"({"action":"player","value":)" + *encodeJson(name) + "}");
  EXPECT_EQ(ui().currentTab, overlayTab::player);
  EXPECT_EQ(ui().buildPlayer, name);
  EXPECT_EQ(rig->parts.feed().currentRequest().key(), "builds:" + name);
  // The builds are loaded before the page is told, so nothing changes
  // between the two publishes below (a slow machine would still be loading).
  ASSERT_TRUE(test::waitFor([&] { return rig->parts.feed().overlayData().Key == "builds:" + name; }, 20s));

  // The page then receives the new state, once.
  ui().webActive = true;
  bridge->publishWebUI();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_NE(test::stateInScript(scripts[0]).find(R"("tab":5)"), std::string::npos);
  EXPECT_NE(test::stateInScript(scripts[0]).find(R"("buildPlayer":)" + *encodeJson(name)), std::string::npos);
  bridge->publishWebUI();
  EXPECT_EQ(scripts.size(), 1u);
  post(R"({"action":"refresh"})");
  // The refresh sends its own script with no publish call here, because the pending mark changes
  // the state.
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_NE(test::stateInScript(scripts[1]).find(R"("refreshPending":true)"), std::string::npos) << scripts[1];
}

TEST_F(WebBridgeTest, DismissKeepsTheLineWhileRandomRuns) {
  // The same digest keys the seeded account and serves as the UI's site token, which is how the
  // site finds Ana's account.
  const std::string token = *sha256Hex(std::string("quarvelin-demo-ana"));
  ASSERT_TRUE(site->seed(R"({"accounts":{")" + token + R"(":{"summoner_name":"Ana","discord_username":"ana"}},"random":{}})"));
  rig->sync.ui.setSiteToken(token);
  // The answer is held back long enough for the page's clicks to arrive.
  ASSERT_TRUE(site->rules(R"([{"path": "/api/sync/random", "delay": 2}])"));
  connectAna();

  // Random starts only from the championship tab: the same message on the overall tab leaves it
  // idle.
  ui().currentTab = overlayTab::overall;
  post(R"({"action":"random"})");
  EXPECT_FALSE(rig->parts.random().randomSnapshot().first);
  ui().currentTab = overlayTab::championship;
  post(R"({"action":"random"})");
  ASSERT_TRUE(rig->parts.random().randomSnapshot().first);
  post(R"({"action":"dismissRandom"})");
  EXPECT_EQ(rig->parts.random().randomSnapshot(), std::make_pair(true, std::string(kRandomWorkingText)));

  // Waits for the worker to finish, so the snapshot below holds the final line and the cleared
  // busy mark.
  rig->parts.random().join();
  const auto [busy, line] = rig->parts.random().randomSnapshot();
  EXPECT_FALSE(busy);
  EXPECT_EQ(line.rfind("Campionat #", 0), 0u) << line;
  // With nothing running, the same message that was ignored above now empties the line.
  post(R"({"action":"dismissRandom"})");
  EXPECT_EQ(rig->parts.random().randomSnapshot().second, "");
}

}  // namespace
}  // namespace qv
