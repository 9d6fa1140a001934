// The page's actions carried out by the UI core over the real controller,
// feed, Random and window modes (recording window and shell behind them),
// and the state the page then receives, with the site simulator as the site.
#include "webui/web_face.h"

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

class WebFaceActionsTest : public testing::Test {
 protected:
  void SetUp() override {
    auto found = test::findSiteSim();
    QV_NEEDS(found, "the site simulator");
    site.emplace(std::move(*found));
    ASSERT_TRUE(site->reset());
    rig.emplace(site->url());
    ui().mainWindow = fakeWindow::kMain;
    ui().surfaceVisible = true;
    ui().trayReady = true;
  }

  uiState& ui() { return rig->ui(); }

  // The message the page would post, through the queue to the UI thread.
  void post(const std::string& message) {
    rig->web().actions().onWebMessage(message, ui().webStarting);
    rig->web().handleActions();
  }
  std::vector<std::string> commands() { return rig->queued(); }
  void connectAna() { rig->connect("ana.discord", "Ana"); }

  std::optional<test::siteSim> site;
  std::optional<test::uiRig> rig;
};

TEST_F(WebFaceActionsTest, WindowActionsGoThroughTheWindowModes) {
  rig->toLive();
  post(R"({"action":"drag"})");
  EXPECT_EQ(rig->win.count("dragByCaption"), 1);

  post(R"({"action":"opacity","value":"75"})");  // normal mode: nothing
  EXPECT_EQ(ui().overlayAlpha, kDefaultAlpha);

  post(R"({"action":"overlay","value":true})");
  EXPECT_TRUE(ui().overlayMode);
  EXPECT_EQ(rig->win.exStyle & 0x00080000u, 0x00080000u);  // layered
  post(R"({"action":"drag"})");
  EXPECT_EQ(rig->win.count("dragByCaption"), 1);  // the docked overlay stays put

  post(R"({"action":"opacity","value":"75"})");
  EXPECT_EQ(ui().overlayAlpha, 191);
  EXPECT_EQ(rig->win.alpha, 191);
  post(R"({"action":"opacityPreview","value":"60"})");
  EXPECT_EQ(ui().overlayAlpha, 153);
  const appearance saved = loadAppearance(rig->dir.file("appearance.json"));
  EXPECT_EQ(saved.Opacity, 75);  // the preview is not stored
  EXPECT_TRUE(saved.Overlay);

  post(R"({"action":"hide"})");
  EXPECT_FALSE(ui().surfaceVisible);
  EXPECT_EQ(rig->win.last("showWindow"), "showWindow 0");
  EXPECT_EQ(rig->hostCalls.last("visible"), "visible false");  // the web view goes with the window
}

TEST_F(WebFaceActionsTest, CommandsAndShellActions) {
  post(R"({"action":"sync"})");
  post(R"({"action":"pair","value":"A7A0-0000-0001"})");
  post(R"({"action":"pair","value":"DEMO-ANA-1"})");
  EXPECT_EQ(commands(), (std::vector<std::string>{"sync", "pair:A7A0-0000-0001"}));
  EXPECT_EQ(rig->sync.ui.statusText(), kPairingCodeHint);
  post(R"({"action":"site"})");
  EXPECT_EQ(rig->shell.last("shellOpen"), "shellOpen " + site->url());
  post(R"({"action":"licenses"})");
  EXPECT_EQ(rig->shell.last("shellOpen"), "shellOpen " + joinPath(rig->dir.path(), "Quarvelin-Licenses.txt"));
}

TEST_F(WebFaceActionsTest, StartUpActionsReachTheLifecycle) {
  // Without a host starting, "ready" and "uiError" do nothing.
  post(R"({"action":"ready"})");
  post(R"({"action":"uiError","value":{"line":2,"column":5}})");
  EXPECT_FALSE(ui().webActive);
  EXPECT_EQ(rig->web().lifecycle().webFallback(), "");
  // Starting, a script error ends the attempt at "script".
  rig->toReadyHook();
  post(R"({"action":"uiError","value":{"line":2,"column":5}})");
  EXPECT_FALSE(ui().webStarting);
  EXPECT_EQ(rig->web().lifecycle().webFallback(), failureNote("script"));
  rig->dispatch();  // msgDisposeWeb
  // The next attempt's "ready" makes the page live.
  rig->toReadyHook();
  post(R"({"action":"ready"})");
  EXPECT_TRUE(ui().webActive);
  EXPECT_EQ(rig->web().lifecycle().webFallback(), "");
}

TEST_F(WebFaceActionsTest, LeaderboardRowOpensThatPlayersHistory) {
  rig->tasks().setLoaderFactory([origin = site->url()] { return test::siteOnlyLoader(origin); });
  rig->tasks().setCompanion([](std::stop_token) {});
  rig->tasks().startOverlayFeed();
  post(R"({"action":"tab","value":"2"})");
  ASSERT_TRUE(test::waitFor([&] { return rig->tasks().feed().overlayData().Key == "ranks"; }, 20s));
  const overlayContent shown = rig->tasks().feed().overlayData();
  ASSERT_FALSE(shown.Players.empty());
  const std::string name = shown.Players.back().Name;
  rig->core().takeSnapshot();  // what the page was shown when the row was clicked

  post(R"({"action":"player","value":"nobody-on-the-board"})");
  EXPECT_EQ(ui().currentTab, overlayTab::last10);
  post(R"({"action":"player","value":)" + *encodeJson(name) + "}");
  EXPECT_EQ(ui().currentTab, overlayTab::player);
  EXPECT_EQ(ui().buildPlayer, name);
  EXPECT_EQ(rig->tasks().feed().currentRequest().key(), "builds:" + name);
  // The builds are loaded before the page is told, so nothing changes
  // between the two publishes below (a slow machine would still be loading).
  ASSERT_TRUE(test::waitFor([&] { return rig->tasks().feed().overlayData().Key == "builds:" + name; }, 20s));

  // A page that goes live now receives the new state, once.
  rig->toLive();
  ASSERT_TRUE(ui().webActive);
  std::vector<std::string> states = rig->states();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_NE(test::stateInScript(states[0]).find(R"("tab":5)"), std::string::npos);
  EXPECT_NE(test::stateInScript(states[0]).find(R"("buildPlayer":)" + *encodeJson(name)), std::string::npos);
  rig->web().publish();
  EXPECT_EQ(rig->states().size(), 1u);
  // The feed stops first, so the refresh is still pending when the page is
  // told (a fast site would otherwise finish it before the publication).
  rig->tasks().stopOverlayFeed();
  post(R"({"action":"refresh"})");
  states = rig->states();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_NE(test::stateInScript(states[1]).find(R"("refreshPending":true)"), std::string::npos) << states[1];
}

TEST_F(WebFaceActionsTest, DismissKeepsTheLineWhileRandomRuns) {
  const std::string token = *sha256Hex(std::string("quarvelin-demo-ana"));
  ASSERT_TRUE(site->seed(R"({"accounts":{")" + token + R"(":{"summoner_name":"Ana","discord_username":"ana"}},"random":{}})"));
  rig->sync.ui.setSiteToken(token);
  // The answer is held back long enough for the page's clicks to arrive.
  ASSERT_TRUE(site->rules(R"([{"path": "/api/sync/random", "delay": 2}])"));
  connectAna();

  ui().currentTab = overlayTab::overall;
  post(R"({"action":"random"})");
  EXPECT_FALSE(rig->tasks().random().randomSnapshot().first);
  ui().currentTab = overlayTab::championship;
  post(R"({"action":"random"})");
  ASSERT_TRUE(rig->tasks().random().randomSnapshot().first);
  post(R"({"action":"dismissRandom"})");
  EXPECT_EQ(rig->tasks().random().randomSnapshot(), std::make_pair(true, std::string(kRandomWorkingText)));

  rig->tasks().random().join();
  const auto [busy, line] = rig->tasks().random().randomSnapshot();
  EXPECT_FALSE(busy);
  EXPECT_EQ(line.rfind("Campionat #", 0), 0u) << line;
  post(R"({"action":"dismissRandom"})");
  EXPECT_EQ(rig->tasks().random().randomSnapshot().second, "");
}

// One click of the page is one publication when it changes what the page
// shows, and none when it changes nothing: the action, the window's resize
// and the repaint that follow it publish together, not one after another.
TEST_F(WebFaceActionsTest, APageClickPublishesOnceOrNotAtAll) {
  test::fakeHost& page = rig->toLive();
  ui().currentTab = overlayTab::last10;
  overlayContent board;
  for (const char* name : {"ana", "bogdan", "cezar"}) {
    boardPlayer p;
    p.Name = name;
    p.Rating10 = 1500;
    p.Games10 = 4;
    board.Players.push_back(p);
  }
  rig->arrive(board);
  rig->dispatch();
  rig->web().publish();
  const std::string first = board.Players.front().Name;

  struct click {
    std::string Message;
    std::size_t Publications;
  };
  const std::vector<click> clicks = {
      {R"({"action":"player","value":")" + first + R"("})", 1},
      {R"({"action":"back"})", 1},
      {R"({"action":"player","value":"nobody-on-the-board"})", 0},
      {R"({"action":"tab","value":"3"})", 1},
      {R"({"action":"tab","value":"3"})", 0},  // the same tab again: the same state
      {R"({"action":"collapse"})", 1},
      {R"({"action":"collapse"})", 1},
      {R"({"action":"overlay","value":true})", 1},
      {R"({"action":"opacity","value":"75"})", 1},
      {R"({"action":"overlay","value":false})", 1},
      {R"({"action":"tab","value":"4"})", 1},
      {R"({"action":"changeAccount"})", 0},  // no account: the field is offered already
      {R"({"action":"refresh"})", 1},
      {R"({"action":"drag"})", 0},
  };
  for (const click& c : clicks) {
    SCOPED_TRACE(c.Message);
    const std::size_t before = rig->states().size();
    page.message(c.Message);
    rig->dispatch();
    EXPECT_EQ(rig->states().size() - before, c.Publications);
  }
}

}  // namespace
}  // namespace qv
