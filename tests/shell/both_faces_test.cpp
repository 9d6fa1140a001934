// The same user input played through both faces: clicks and the wheel on
// the drawn panel at the layout table's positions, and the messages the
// page posts. After each step the UI core must hold the same state,
// whichever face took the input.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <stop_token>
#include <string>
#include <vector>

#include "overlay/loader_env.h"
#include "panel/scene.h"
#include "lobby/lobby_client.h"
#include "support/prerequisite.h"
#include "sync/league_env.h"
#include "sync/sync_journal.h"
#include "support/ui_rig.h"
#include "ui/lobby_rows.h"
#include "ui/ui_actions.h"
#include "ui/layout.h"

namespace qv {
namespace {

// A point inside a layout rectangle: its centre.
point centre(const rect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// What the core holds that both faces must agree on.
struct coreState {
  int Tab = 0;
  std::string BuildPlayer;
  unsigned ViewsOpened = 0;
  bool ShowPair = false;
  bool Collapsed = false;
  bool OverlayMode = false;
  int OverlayAlpha = 0;
  std::string Request;
  std::vector<std::string> Commands;
  std::string Status;
  bool RandomBusy = false;
  std::string RandomLine;
  bool JournalOpen = false;
  bool operator==(const coreState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const coreState& s) {
  out << "tab " << s.Tab << ", player '" << s.BuildPlayer << "', views opened " << s.ViewsOpened << ", pair "
      << s.ShowPair << ", collapsed "
      << s.Collapsed << ", overlay " << s.OverlayMode << ", alpha " << s.OverlayAlpha << ", request '" << s.Request
      << "', commands [";
  for (const auto& c : s.Commands) out << c << ";";
  return out << "], status '" << s.Status << "', random " << s.RandomBusy << " '" << s.RandomLine << "', journal "
             << s.JournalOpen;
}

// Publishes content for whatever the feed asks now, as a load from the
// loader's cache would, and lets the window repaint and the page update
// (what the user then points at).
void showContent(test::uiRig& rig, overlayContent content) {
  rig.arrive(std::move(content));
  rig.dispatch();
  rig.core().takeSnapshot();
}

class BothFacesTest : public testing::Test {
 protected:
  void SetUp() override {
    for (auto* ui : {&panel.ui(), &page.ui()}) {
      ui->mainWindow = test::fakeWindow::kMain;
      ui->surfaceVisible = true;
      ui->trayReady = true;
      ui->currentTab = overlayTab::last10;
    }
    // The page goes live as the browser brings it up.
    page.toLive();
    ASSERT_TRUE(page.ui().webActive);
  }

  static coreState coreOf(test::uiRig& rig, std::vector<std::string>& commands) {
    uiState& ui = rig.ui();
    coreState s;
    s.Tab = tabNumber(ui.currentTab);
    s.BuildPlayer = ui.buildPlayer;
    s.ViewsOpened = ui.viewsOpened;
    s.ShowPair = ui.showPair;
    s.Collapsed = ui.collapsed;
    s.OverlayMode = ui.overlayMode;
    s.OverlayAlpha = ui.overlayAlpha;
    s.Request = rig.tasks().feed().currentRequest().key();
    while (auto c = rig.sync.commandQueue.tryReceive()) commands.push_back(*c);
    s.Commands = commands;
    s.Status = rig.sync.ui.statusText();
    std::tie(s.RandomBusy, s.RandomLine) = rig.tasks().random().randomSnapshot();
    s.JournalOpen = ui.journalOpen;
    return s;
  }
  coreState panelState() { return coreOf(panel, panelCommands); }
  coreState pageState() { return coreOf(page, pageCommands); }

  // The panel: a left click (press and release) at a point of the layout.
  void click(point p) {
    panel.send(wmLButtonDown, 0, test::packPoint(p.X, p.Y));
    panel.send(wmLButtonUp, 0, test::packPoint(p.X, p.Y));
  }
  void wheelForward() { panel.send(wmMouseWheel, static_cast<std::uintptr_t>(static_cast<std::uint16_t>(-120)) << 16); }
  // The page: a message as the browser hands it over, carried out when the
  // window takes the message it posts.
  void post(const std::string& message) {
    page.runtime.hosts.back()->message(message);
    page.dispatch();
  }

  test::uiRig panel;
  test::uiRig page;
  std::vector<std::string> panelCommands, pageCommands;
};

TEST_F(BothFacesTest, TheSameInputLeavesTheCoreInTheSameState) {
  const overlayContent board = [] {
    // One content for every request: a board of seven (two pages) and
    // three matches for whichever player is opened.
    overlayContent c;
    c.Players = test::players(7);
    for (const char* champion : {"Ahri", "Lux", "Jinx"}) {
      historyBuild m;
      m.Champion = champion;
      m.Items = {3089, 3020};
      c.Builds.push_back(m);
    }
    return c;
  }();
  const std::string first = "p1";

  struct step {
    const char* Name;
    std::function<void()> Panel;
    std::string Page;           // the page's message; empty where only the panel has the input
                                // (its own places, which the core does not hold)
    bool LoadBoard = false;     // the board arrives first, on both faces
  };
  const int dy = kRankingPitch / 2;
  const std::vector<step> steps = {
      {"the Overall tab", [&] { click({(tabEdges[3] + tabEdges[4]) / 2, 40}); }, R"({"action":"tab","value":"3"})"},
      {"the Last 10 tab", [&] { click({(tabEdges[2] + tabEdges[3]) / 2, 40}); }, R"({"action":"tab","value":"2"})",
       true},
      // The page scrolls its rows itself; the panel pages them.
      {"the next page of rows", [&] { wheelForward(); }, ""},
      {"the Last 10 tab again, afresh", [&] { click({(tabEdges[2] + tabEdges[3]) / 2, 40}); },
       R"({"action":"tab","value":"2"})", true},
      {"a row opens that player's matches", [&] { click({100, kRankingTop + dy}); },
       R"({"action":"player","value":")" + first + R"("})", true},
      // The page leafs through the matches itself; the panel with the wheel.
      {"the next match", [&] { wheelForward(); }, ""},
      {"back to the board", [&] { click(centre(kBackToRankingAction)); }, R"({"action":"back"})", true},
      {"the same row again, from the first match", [&] { click({100, kRankingTop + dy}); },
       R"({"action":"player","value":")" + first + R"("})", true},
      {"another tab leaves the player", [&] { click({(tabEdges[0] + tabEdges[1]) / 2, 40}); },
       R"({"action":"tab","value":"0"})"},
      {"the Profil tab", [&] { click({(tabEdges[4] + tabEdges[5]) / 2, 40}); }, R"({"action":"tab","value":"4"})"},
      {"pairing with a good code",
       [&] {
         panel.shell.texts[idCodeEdit] = "A7A0-0000-0001";
         panel.send(wmCommand, cmdPair);
       },
       R"({"action":"pair","value":"A7A0-0000-0001"})"},
      {"pairing with a code that cannot be one",
       [&] {
         panel.shell.texts[idCodeEdit] = "DEMO-ANA-1";
         panel.send(wmCommand, cmdPair);
       },
       R"({"action":"pair","value":"DEMO-ANA-1"})"},
      {"Sync from the Profil footer", [&] { click(centre(kSyncAction)); }, R"({"action":"sync"})"},
      {"Schimbă contul", [&] { click(centre(kChangeAccountAction)); }, R"({"action":"changeAccount"})"},
      {"the Campionat tab", [&] { click({(tabEdges[1] + tabEdges[2]) / 2, 40}); }, R"({"action":"tab","value":"1"})"},
      {"Random without an account opens the pairing field", [&] { click(centre(kRandomAction)); },
       R"({"action":"random"})"},
      {"collapse", [&] { click(centre(headerButton(2))); }, R"({"action":"collapse"})"},
      {"expand", [&] { click(centre(headerButton(2))); }, R"({"action":"collapse"})"},
      {"overlay mode", [&] { click(centre(headerButton(0))); }, R"({"action":"overlay","value":true})"},
      {"a lower opacity", [&] { panel.send(wmCommand, cmdOverlayOpacity); }, R"({"action":"opacity","value":"75"})"},
      {"normal mode again", [&] { click(centre(headerButton(0))); }, R"({"action":"overlay","value":false})"},
  };

  for (const step& s : steps) {
    SCOPED_TRACE(s.Name);
    if (s.LoadBoard) {
      showContent(panel, board);
      showContent(page, board);
    }
    s.Panel();
    if (!s.Page.empty()) post(s.Page);
    if (s.LoadBoard) {
      // What the step opened arrives too.
      showContent(panel, board);
      showContent(page, board);
    }
    EXPECT_EQ(panelState(), pageState());
  }
  // The sequence went where it meant to.
  EXPECT_EQ(panelCommands, (std::vector<std::string>{"pair:A7A0-0000-0001", "sync"}));
  EXPECT_EQ(panel.ui().currentTab, overlayTab::profile);
  EXPECT_TRUE(panel.ui().showPair);
  EXPECT_FALSE(panel.ui().overlayMode);
  EXPECT_EQ(panel.ui().overlayAlpha, alphaFromPercent(75));
}

// The sync journal from Profil: opened, a game tried again, a sent one
// refused, left by a tab; the worker is asked the same on either face.
TEST_F(BothFacesTest, TheJournalOpensAndRetriesTheSameFromEitherFace) {
  syncJournal journal;
  for (int i = 0; i < 3; ++i) {
    journalEntry e;
    e.GameID = std::to_string(7000 + i);
    e.Outcome = std::string(i == 1 ? kOutcomeUploaded : i == 0 ? kOutcomeIgnored : kOutcomeWaiting);
    e.Reason = i == 1 ? "" : "Nu e joc al comunității.";
    journal.Games.push_back(e);
  }
  for (test::uiRig* rig : {&panel, &page}) {
    rig->sync.ui.setJournal(journal);
    rig->connect("ana.discord");
    rig->dispatch();
    rig->core().takeSnapshot();
  }
  // Row i of the journal's first page, at its "Reîncearcă" end.
  const auto retryAt = [](int row) { return point{kJournalRetryLeft + 20, kJournalTop + row * kJournalPitch + 4}; };

  struct step {
    const char* Name;
    std::function<void()> Panel;
    std::string Page;
  };
  const std::vector<step> steps = {
      {"the Profil tab", [&] { click({(tabEdges[4] + tabEdges[5]) / 2, 40}); }, R"({"action":"tab","value":"4"})"},
      {"the journal", [&] { click(centre(kJournalLine)); }, R"({"action":"journal"})"},
      {"an ignored game tried again", [&] { click(retryAt(0)); }, R"({"action":"retryGame","value":"7000"})"},
      {"a sent game is not", [&] { click(retryAt(1)); }, R"({"action":"retryGame","value":"7001"})"},
      {"a waiting game tried again", [&] { click(retryAt(2)); }, R"({"action":"retryGame","value":"7002"})"},
      {"a tab leaves the journal", [&] { click({(tabEdges[0] + tabEdges[1]) / 2, 40}); },
       R"({"action":"tab","value":"0"})"},
  };
  for (const step& s : steps) {
    SCOPED_TRACE(s.Name);
    s.Panel();
    post(s.Page);
    panel.core().takeSnapshot();
    page.core().takeSnapshot();
    EXPECT_EQ(panelState(), pageState());
    if (std::string_view(s.Name) == "the journal") {
      EXPECT_TRUE(panel.ui().journalOpen);
    }
  }
  EXPECT_EQ(panelCommands, (std::vector<std::string>{"retry:7000", "retry:7002"}));
  EXPECT_FALSE(panel.ui().journalOpen);
}

// The lobby helper from either face, against the League client simulator:
// on Campionat with a championship the user plays in, "Creează lobby" makes
// one lobby, and the user, whom the client seats on blue while the draw put
// her on red, moves to red. Each face plays it in a fresh round of the
// simulator; the core's state after each step and the requests the client
// received (the reads aside) are the same from the panel's clicks and the
// page's messages.
TEST_F(BothFacesTest, TheLobbyIsCreatedAndTheSideChangedTheSameFromEitherFace) {
  const auto league = test::findLeagueSim();
  const char* requestLog = std::getenv("QV_SIM_LEAGUE_REQUESTS");
  QV_NEEDS(league && requestLog, "the League client simulator (harness.py --sim league)");
  const std::string root = league->Base.rootPem();
  const std::string lockfile = league->lockfile();
  const auto requestsSoFar = [&] {
    std::vector<std::string> out;
    std::ifstream in(test::hostPath(requestLog));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  };

  overlayContent drawn = test::loaded("championship");
  drawn.Series = overlaySeries{};
  drawn.Series->ID = "12";
  drawn.Series->Name = "Campionat 12";
  drawn.Series->Teams = {seriesTeam{1, {{"Bogdan#EUNE", std::nullopt}}}, seriesTeam{2, {{"Ana", std::nullopt}}}};

  struct seen {
    coreState Core;
    std::string Line;
    std::string Button;
    std::vector<std::string> Requests;  // the client's requests since the face began, the reads aside
    bool operator==(const seen&) const = default;
  };
  const auto play = [&](test::uiRig& rig, const std::string& face, const std::function<void()>& tab,
                        const std::function<void()>& create, const std::function<void()>& join) {
    EXPECT_TRUE(league->seed(R"({"summoner": {"gameName": "Ana", "tagLine": "EUW", "puuid": "puuid-ana"},)"
                             R"( "lobby_epoch": "both-faces-)" + face + "\"}"));
    rig.league = [lockfile, root] { return clientFromLockfile(lockfile, root); };
    const std::size_t logStart = requestsSoFar().size();
    rig.connect("Ana", "Ana#EUW");
    rig.dispatch();
    std::vector<seen> out;
    const auto settle = [&] {
      // The task's view settles (read, nothing under way), then the window
      // takes what it posted and the faces show it.
      EXPECT_TRUE(test::waitFor([&] {
        const lobbyView v = rig.tasks().lobby().lobbySnapshot();
        return v.Read && !v.Busy;
      }, std::chrono::seconds(60)));
      rig.dispatch();
      rig.core().takeSnapshot();
      const lobbyLines lines = lobbyLinesFor(rig.core().currentSnapshot()->Lobby);
      std::vector<std::string> commands;
      seen now{coreOf(rig, commands), lines.Line, lines.ButtonLabel, {}};
      const auto all = requestsSoFar();
      for (std::size_t i = logStart; i < all.size(); ++i) {
        if (all[i].find(" GET /lol-lobby/v2/lobby") == std::string::npos) now.Requests.push_back(all[i]);
      }
      out.push_back(std::move(now));
    };
    tab();
    showContent(rig, drawn);
    settle();
    create();
    settle();
    join();
    settle();
    // Away from Campionat: the reads stop.
    openTab(rig.core(), overlayTab::last10);
    EXPECT_FALSE(rig.tasks().lobby().lobbySnapshot().Watching);
    return out;
  };
  const point button = centre(kLobbyButton);
  const std::vector<seen> fromPanel = play(
      panel, "panel", [&] { click({(tabEdges[1] + tabEdges[2]) / 2, 40}); }, [&] { click(button); },
      [&] { click(button); });
  const std::vector<seen> fromPage = play(
      page, "page", [&] { post(R"({"action":"tab","value":"1"})"); }, [&] { post(R"({"action":"createLobby"})"); },
      [&] {
        // Only the user's drawn side is taken: blue is refused, red is asked.
        post(R"({"action":"joinTeam","value":"1"})");
        post(R"({"action":"joinTeam","value":"2"})");
      });
  ASSERT_EQ(fromPanel.size(), 3u);
  EXPECT_EQ(fromPanel[0].Line, kNoLobbySummary);
  EXPECT_EQ(fromPanel[0].Button, kCreateLobbyLabel);
  EXPECT_EQ(fromPanel[1].Button, kJoinRedLabel);
  EXPECT_EQ(fromPanel[2].Line, "1/2 în lobby · 1 lipsă");  // the user seated; Bogdan not found by this client
  EXPECT_EQ(fromPanel[2].Button, "");
  ASSERT_FALSE(fromPanel[2].Requests.empty());
  EXPECT_NE(fromPanel[2].Requests.front().find("POST /lol-lobby/v2/lobby"), std::string::npos);
  EXPECT_NE(fromPanel[2].Requests.back().find("POST /lol-lobby/v2/lobby/team/TEAM2"), std::string::npos);
  for (std::size_t i = 0; i < fromPanel.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fromPanel[i].Core, fromPage[i].Core);
    EXPECT_EQ(fromPanel[i].Line, fromPage[i].Line);
    EXPECT_EQ(fromPanel[i].Button, fromPage[i].Button);
    EXPECT_EQ(fromPanel[i].Requests, fromPage[i].Requests);
  }
}

}  // namespace
}  // namespace qv
