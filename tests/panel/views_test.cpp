// The championship and ranking views on the recording canvas.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "lobby/lobby_client.h"
#include "overlay/assets.h"
#include "panel/scene.h"
#include "panel/theme.h"
#include "ui/lobby_rows.h"

namespace qv {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

// ---- rankings ------------------------------------------------------------------

struct pageCase {
  // Count is the number of players; PageIn is the page index before drawing and may be negative or
  // past the end; PageStored is what clampView must leave.
  int Count, PageIn, PageStored;
  std::vector<std::string> Ranks;  // rank texts drawn, in order
  std::string Footer;
  std::vector<std::string> Arrows;
};

class RankingPages : public testing::TestWithParam<pageCase> {};

// Paints once with the raw page index, then clamps a copy of the view and paints again. The two
// recordings must match line for line, so the range that drawing applies by itself cannot drift
// from the one clampView stores.
TEST_P(RankingPages, ClampStoreAndArrows) {
  const pageCase& c = GetParam();
  uiState ui;
  ui.currentTab = overlayTab::last10;
  panelScene scene;
  scene.View.PageIndex = c.PageIn;
  scene.edit().Content = test::loaded();
  scene.edit().Content.Players = test::players(c.Count);
  const auto dc = test::paint(ui, scene);
  // Drawing reads the page within the rows; holding it there is the panel's
  // step when the rows change.
  panelView held = scene.View;
  // With 11 players and five rows to a page, the pages hold 5, 5 and 1, so index 9 comes back as 2
  // and -3 as 0.
  clampView(held, ui, scene.shown());
  EXPECT_EQ(held.PageIndex, c.PageStored);
  panelScene again = scene;
  again.View = held;
  EXPECT_EQ(test::paint(ui, again).lines(), dc.lines());

  std::vector<std::string> ranks, arrows;
  for (const auto& op : dc.ops()) {
    if (op.Kind != drawOp::kind::text) continue;
    // Ranks are picked out by position: left edge 12, with the five rows at tops 54, 70, 86, 102
    // and 118. The footer also starts at 12, but its top of 136 falls outside the range.
    if (op.Area.Left == 12 && op.Area.Top >= 54 && op.Area.Top < 134) ranks.push_back(op.Text);
    // Each arrow is recorded with its colour, since the colour tells whether there is a page that
    // way: #E6E8EF when there is, #969DAF at the end. A single page draws no arrows, so the list
    // stays empty.
    if (op.Text == "‹" || op.Text == "›") arrows.push_back(op.Text + " " + rgbText(op.Colour));
  }
  EXPECT_EQ(ranks, c.Ranks);
  EXPECT_EQ(arrows, c.Arrows);
  const drawOp* footer = dc.findText(c.Footer);
  // This must stop the test, because the footer pointer is dereferenced next; the message prints
  // the texts that were drawn instead.
  ASSERT_NE(footer, nullptr) << testing::PrintToString(dc.texts());
  EXPECT_EQ(footer->describe(), "text \"" + c.Footer + "\" (12, 136, 232, 16) left #969DAF small");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RankingPages,
    testing::Values(pageCase{11, 2, 2, {"11"}, "3/3 · ultimele 10 / jucător", {"‹ #E6E8EF", "› #969DAF"}},
                    pageCase{11, 9, 2, {"11"}, "3/3 · ultimele 10 / jucător", {"‹ #E6E8EF", "› #969DAF"}},
                    pageCase{11, -3, 0, {"1", "2", "3", "4", "5"}, "1/3 · ultimele 10 / jucător",
                             {"‹ #969DAF", "› #E6E8EF"}},
                    pageCase{11, 1, 1, {"6", "7", "8", "9", "10"}, "2/3 · ultimele 10 / jucător",
                             {"‹ #E6E8EF", "› #E6E8EF"}},
                    pageCase{5, 0, 0, {"1", "2", "3", "4", "5"}, "1/1 · ultimele 10 / jucător", {}},
                    pageCase{6, 3, 1, {"6"}, "2/2 · ultimele 10 / jucător", {"‹ #E6E8EF", "› #969DAF"}},
                    pageCase{0, 4, 0, {}, "1/1 · ultimele 10 / jucător", {}}),
    [](const auto& info) {
      // Test names may hold no minus sign, so a negative page is spelled out: page -3 of 11
      // players becomes Players11PageMinus3.
      const pageCase& c = info.param;
      return "Players" + std::to_string(c.Count) + "Page" + (c.PageIn < 0 ? "Minus" : "") +
             std::to_string(c.PageIn < 0 ? -c.PageIn : c.PageIn);
    });

// Pins the geometry of a row: tops start at 54 and go up by 16, and rank, icon, name, win rate and
// score each have a fixed left edge. Moving a column in the view means changing these numbers and
// the position filters of the other tests.
TEST(Ranking, RowLayoutAndRankColours) {
  uiState ui;
  ui.currentTab = overlayTab::last10;
  panelScene scene;
  scene.edit().Content = test::loaded();
  scene.edit().Content.Players = test::players(4);
  // Ten games with seven wins give the 70% expected below; the average of 9.0 must come out with
  // two decimals.
  scene.edit().Content.Players[0] = test::player("first", 9.0, 10, 7);
  const auto lines = test::paint(ui, scene).lines();
  EXPECT_THAT(lines, Contains("text \"1\" (12, 54, 20, 16) left #D3B77D small"));
  // No image cache is set on this scene, so the icon's place is taken by a plain filled square.
  EXPECT_THAT(lines, Contains("fill (36, 55, 14, 14) #242733"));
  EXPECT_THAT(lines, Contains("text \"first\" (57, 54, 158, 16) left #E6E8EF small"));
  EXPECT_THAT(lines, Contains("text \"70%\" (224, 54, 40, 16) left #969DAF small"));
  // The score takes the colour of its rank, here the first; from rank 4 on both use the grey
  // #969DAF.
  EXPECT_THAT(lines, Contains("text \"9.00\" (268, 54, 40, 16) right #D3B77D small"));
  EXPECT_THAT(lines, Contains("text \"2\" (12, 70, 20, 16) left #BAC4D5 small"));
  EXPECT_THAT(lines, Contains("text \"8.90\" (268, 70, 40, 16) right #BAC4D5 small"));
  EXPECT_THAT(lines, Contains("text \"3\" (12, 86, 20, 16) left #C29173 small"));
  EXPECT_THAT(lines, Contains("text \"4\" (12, 102, 20, 16) left #969DAF small"));
  EXPECT_THAT(lines, Contains("text \"8.70\" (268, 102, 40, 16) right #969DAF small"));

  // Rank colours follow the rank, not the row on the page.
  scene.View.PageIndex = 1;
  // Six players leave only the sixth on page 1. It is drawn at top 54, where rank 1 had its own
  // colour a moment ago, and must still be grey.
  scene.edit().Content.Players = test::players(6);
  EXPECT_THAT(test::paint(ui, scene).lines(), Contains("text \"6\" (12, 54, 20, 16) left #969DAF small"));
}

// Each case fills both sets of counts with different rates, so reading the other tab's counts
// would show a wrong number.
TEST(Ranking, WinRateInWholePercentsFromTheTabsOwnCounts) {
  struct rateCase {
    overlayTab Tab;
    std::int64_t Wins10, Games10, Wins100, Games100;
    std::string Text;
  };
  // Percentages are cut, not rounded: 2 of 3 is 66.67 and shows 66%, 38 of 64 is 59.375 and shows
  // 59%. Zero or negative game counts show 0% instead of dividing.
  for (const rateCase& c : {rateCase{overlayTab::last10, 0, 0, 9, 10, "0%"},
                            {overlayTab::last10, 7, 10, 0, 10, "70%"},
                            {overlayTab::last10, 2, 3, 0, 10, "66%"},
                            {overlayTab::last10, 3, -1, 0, 10, "0%"},
                            {overlayTab::overall, 9, 10, 38, 64, "59%"},
                            {overlayTab::overall, 9, 10, 10, 10, "100%"}}) {
    uiState ui;
    ui.currentTab = c.Tab;
    panelScene scene;
    scene.edit().Content = test::loaded();
    // The helper takes games before wins, the reverse of the order in rateCase.
    scene.edit().Content.Players = {test::player("x", 5, c.Games10, c.Wins10, 5, c.Games100, c.Wins100)};
    const auto lines = test::paint(ui, scene).lines();
    EXPECT_THAT(lines, Contains("text \"" + c.Text + "\" (224, 54, 40, 16) left #969DAF small"))
        << c.Wins10 << "/" << c.Games10 << " " << c.Wins100 << "/" << c.Games100;
  }
}

TEST(Ranking, TheUsersRowIsGoldWhateverTheCase) {
  struct userCase {
    std::string PlayerKey, Row;
    bool Gold;
  };
  // The match ignores case beyond ASCII too (Ș and ș), but must cover the whole name: a trailing 2
  // is another player. An empty PlayerKey matches nobody, not even a row with an empty name.
  for (const userCase& c : {userCase{"ana.discord", "ana.discord", true},
                            {"ana.discord", "ANA.Discord", true},
                            {"Ștefan", "șTEFAN", true},
                            {"ana.discord", "ana.discord2", false},
                            {"", "", false}}) {
    uiState ui;
    ui.currentTab = overlayTab::last10;
    panelScene scene;
    scene.edit().Content = test::loaded();
    scene.edit().Content.Players = {test::player(c.Row, 5, 10, 5)};
    scene.edit().Sync.Dashboard.PlayerKey = c.PlayerKey;
    const auto dc = test::paint(ui, scene);
    const auto names = dc.all(drawOp::kind::text);
    // Names are the texts whose left edge is 57. The last case needs this to find a text as well,
    // so an empty name must still be drawn.
    const auto name = std::find_if(names.begin(), names.end(), [](const drawOp& op) { return op.Area.Left == 57; });
    ASSERT_NE(name, names.end());
    EXPECT_EQ(name->Colour, c.Gold ? palette.Accent : palette.Primary) << c.PlayerKey << " / " << c.Row;
  }
}

// One row and one team player at most are gold: a name written exactly as
// the PlayerKey wins over one that only folds to it (a long s, a Kelvin
// sign), which the page is told in the same way (ownNames).
TEST(Ranking, ALookAlikeNameIsNotGold) {
  uiState ui;
  panelScene scene;
  scene.edit().Content = test::loaded();
  // The first and last rows only fold to the key, while the third is the exact name. Taking the
  // first match by folding would colour the wrong row.
  scene.edit().Content.Players = {test::player("Ka\u017Fs", 9, 10, 5), test::player("bogdan", 8, 10, 5),
                           test::player("Kass", 7, 10, 5), test::player("\u212Aass", 6, 10, 5)};
  scene.edit().Content.Series = test::series("42", 1, 0, {"\u212Aass", "Kass"}, {"Ka\u017Fs"});
  scene.edit().Sync.Dashboard.PlayerKey = "Kass";
  // Collects the accent-coloured texts at one left edge: 57 for names on the rankings, 12 and 165
  // for the two teams. It captures ui and scene by reference, so each call paints the tab and data
  // as they are then.
  const auto goldNames = [&](int left) {
    std::vector<std::string> gold;
    for (const auto& op : test::paint(ui, scene).all(drawOp::kind::text)) {
      if (op.Area.Left == left && op.Colour == palette.Accent) gold.push_back(op.Text);
    }
    return gold;
  };
  ui.currentTab = overlayTab::last10;
  EXPECT_THAT(goldNames(57), ElementsAre("Kass"));
  ui.currentTab = overlayTab::championship;
  EXPECT_THAT(goldNames(12), ElementsAre("Kass"));
  EXPECT_THAT(goldNames(165), IsEmpty());
  // Without the exact name, the first that folds to it.
  scene.edit().Content.Players.erase(scene.edit().Content.Players.begin() + 2);
  // With the exact row gone, the Kelvin-sign name is still a row of the board, though not the one
  // chosen as the user's. The lower-case kass is on no row, so folding may pick it in the second
  // team.
  scene.edit().Content.Series = test::series("42", 1, 0, {"\u212Aass"}, {"kass"});
  ui.currentTab = overlayTab::last10;
  EXPECT_THAT(goldNames(57), ElementsAre("Ka\u017Fs"));
  ui.currentTab = overlayTab::championship;
  EXPECT_THAT(goldNames(12), IsEmpty());  // the name of the board's other look-alike row
  EXPECT_THAT(goldNames(165), ElementsAre("kass"));
}

TEST(Ranking, ChampionIconsComeFromTheImageCache) {
  overlayAssets assets;
  // The bytes are a recognisable filler: the image drawn later must carry exactly these, unscaled
  // and unchanged.
  assets.storeImage("champion/Ahri", std::vector<std::uint8_t>(16384, 7));
  uiState ui;
  ui.currentTab = overlayTab::last10;
  panelScene scene;
  scene.Assets = &assets;
  scene.edit().Content = test::loaded();
  scene.edit().Content.Players = {test::player("a", 9, 10, 5, 9, 10, 5, "Ahri"), test::player("b", 8, 10, 5, 8, 10, 5, "Lux")};
  // Lux stays the champion of the last ten games and Jinx becomes the overall one, so the name
  // that gets queued shows which field the tab read.
  scene.edit().Content.Players[1].Champion100.Name = "Jinx";
  auto dc = test::paint(ui, scene);
  const auto images = dc.all(drawOp::kind::image);
  // Only Ahri is in the cache, so one image is drawn; the check must stop the test before
  // images[0] is read.
  ASSERT_EQ(images.size(), 1u);
  // The rect holds left, top, right and bottom: 36 to 50 and 55 to 69 make the same 14 by 14
  // square that a missing icon fills.
  EXPECT_EQ(images[0].Area, (rect{36, 55, 50, 69}));
  EXPECT_EQ(images[0].Bits, std::vector<std::uint8_t>(16384, 7));
  EXPECT_THAT(dc.lines(), Contains("fill (36, 71, 14, 14) #242733"));
  // Painting has a side effect here: a champion that is missing from the cache is put in the queue
  // for loading.
  EXPECT_TRUE(assets.isQueued("champion/Lux"));

  // Overall names the all-time champion.
  ui.currentTab = overlayTab::overall;
  dc = test::paint(ui, scene);
  EXPECT_TRUE(assets.isQueued("champion/Jinx"));
  EXPECT_THAT(dc.texts(), Contains("1/1 · ultimele 100 / jucător"));
}

TEST(Ranking, FailedRefreshKeepsTheRowsAndSaysSoInTheFooter) {
  uiState ui;
  ui.currentTab = overlayTab::overall;
  panelScene scene;
  scene.edit().Content = test::loaded();
  scene.edit().Content.Failed = true;
  // Seven players need two pages, so the arrow expected below shows that paging still works while
  // the footer's page count gives way to the offline line.
  scene.edit().Content.Players = test::players(7);
  const auto dc = test::paint(ui, scene);
  EXPECT_THAT(dc.texts(), Contains("p1"));
  EXPECT_THAT(dc.lines(), Contains("text \"Offline · date păstrate\" (12, 136, 232, 16) left #969DAF small"));
  EXPECT_THAT(dc.texts(), Contains("›"));
}

// The same hovered name is left in the view for both tabs. On the rankings it takes the place of
// the page line; on the championship the usual footer stays.
TEST(Footers, AHoveredItemNameShowsOnRankingsButNotOnTheChampionship) {
  uiState ui;
  panelScene scene;
  scene.View.HoveredItem = "Rabadon's Deathcap";
  scene.edit().Content = test::loaded();
  scene.edit().Content.Players = test::players(3);

  ui.currentTab = overlayTab::last10;
  auto dc = test::paint(ui, scene);
  EXPECT_THAT(test::textsAtY(dc, 136), ElementsAre("Rabadon's Deathcap"));

  ui.currentTab = overlayTab::championship;
  dc = test::paint(ui, scene);
  // The Random button is drawn at top 134, not 136, so the footer line is the only text expected
  // at this height.
  EXPECT_THAT(test::textsAtY(dc, 136), ElementsAre("Echipe din camera fixă"));
}

// ---- championship --------------------------------------------------------------------

TEST(Championship, SeriesWithTwoTeamsOfFive) {
  uiState ui;
  ui.currentTab = overlayTab::championship;
  panelScene scene;
  scene.edit().Content = test::loaded("championship");
  // The key is in lower case and the team lists GELU, so the gold name below also depends on the
  // match ignoring case.
  scene.edit().Sync.Dashboard.PlayerKey = "gelu";
  // Extra is a sixth player in the first team. The view has five name rows, at tops 70 to 118 in
  // steps of 12, and must leave the sixth out.
  scene.edit().Content.Series = test::series("42", 1, 0, {"Ana", "Bogdan", "Cezar", "Dana", "Emil", "Extra"},
                                      {"Flavia", "GELU", "Horia", "Ioana", "Jean"});
  // A third team is added to show that only the first two are drawn, one at left 12 and the other
  // at 165.
  seriesTeam third;
  third.Players = {{"Third", std::nullopt}};
  scene.edit().Content.Series->Teams.push_back(third);
  const auto dc = test::paint(ui, scene);
  const auto lines = dc.lines();
  EXPECT_THAT(lines, Contains("text \"BO3 #42\" (12, 53, 100, 16) left #969DAF small"));
  EXPECT_THAT(lines, Contains("text \"1 — 0\" (112, 52, 96, 18) centre #D3B77D normal"));
  EXPECT_THAT(lines, Contains("text \"Ana\" (12, 70, 143, 16) left #E6E8EF small"));
  EXPECT_THAT(lines, Contains("text \"Emil\" (12, 118, 143, 16) left #E6E8EF small"));
  EXPECT_THAT(lines, Contains("text \"Flavia\" (165, 70, 143, 16) left #E6E8EF small"));
  EXPECT_THAT(lines, Contains("text \"GELU\" (165, 82, 143, 16) left #D3B77D small"));
  EXPECT_THAT(lines, Contains("text \"Jean\" (165, 118, 143, 16) left #E6E8EF small"));
  EXPECT_THAT(dc.texts(), Not(Contains("Extra")));
  EXPECT_THAT(dc.texts(), Not(Contains("Third")));
  // The footer ends at 12 + 207 = 219 here, short of the Random button, which starts at 229. On
  // the rankings the same line is 232 wide.
  EXPECT_THAT(lines, Contains("text \"Echipe din camera fixă\" (12, 136, 207, 16) left #969DAF small"));
  EXPECT_THAT(lines, Contains("text \"Random\" (229, 134, 79, 20) centre #D3B77D small"));
}

TEST(Championship, ARandomMessageCoversTheViewAndWraps) {
  uiState ui;
  ui.currentTab = overlayTab::championship;
  panelScene scene;
  scene.edit().Content = test::loaded("championship");
  scene.edit().Content.Series = test::series("42", 1, 0, {"Ana"}, {"Bogdan"});
  scene.edit().RandomMessage =
      "Echipele au fost generate și campionatul #101 este deschis. Rezultatul a fost trimis pe canalul din "
      "Discord, unde îl vede toată lumea.";
  scene.edit().RandomBusy = false;
  auto dc = test::paint(ui, scene);
  EXPECT_THAT(dc.lines(), Contains("text \"" + scene.edit().RandomMessage + "\" (12, 60, 296, 62) left wrapped #E6E8EF small"));
  EXPECT_THAT(dc.lines(), Contains("text \"Click aici pentru scor\" (12, 117, 296, 16) left #969DAF small"));
  EXPECT_THAT(dc.texts(), Not(Contains("BO3 #42")));
  // Flags are compared as a whole, so an extra one, for example to cut the text to a single line,
  // would fail here.
  EXPECT_EQ(dc.findText(scene.edit().RandomMessage)->Flags, dtWordBreak | dtNoPrefix);

  // While a request runs only the button changes its label. Contains compares whole texts, so the
  // next check looks for the button's own word, not for the word inside a longer text.
  scene.edit().RandomBusy = true;
  dc = test::paint(ui, scene);
  EXPECT_THAT(dc.lines(), Contains("text \"Generez…\" (229, 134, 79, 20) centre #D3B77D small"));
  EXPECT_THAT(dc.texts(), Not(Contains("Random")));
}

TEST(Championship, WithoutASeriesWithoutDataAndOffline) {
  struct champCase {
    const char* Name;
    overlayContent Content;
    std::vector<std::string> View;  // texts between the tab strip and the footer
    std::string Footer;
  };
  overlayContent none = test::loaded("championship");
  // This content is left as constructed, apart from the note, to stand for the time before the
  // first data; the note is then the only text in the view.
  overlayContent loading;
  loading.Note = "Se încarcă…";
  // Failed is set together with a series: the old teams and score must stay in view, and only the
  // footer tells that the refresh did not work.
  overlayContent offline = test::loaded("championship");
  offline.Failed = true;
  offline.Series = test::series("7", 0, 2, {"Ana"}, {"Bogdan"});
  for (const champCase& c :
       {champCase{"none", none, {"Niciun campionat activ", "Intră în voice și generează echipele."},
                  "Echipe din camera fixă"},
        champCase{"loading", loading, {"Se încarcă…"}, "Echipe din camera fixă"},
        champCase{"offline", offline, {"BO3 #7", "0 — 2", "Ana", "Bogdan"}, "Offline · date păstrate"}}) {
    uiState ui;
    ui.currentTab = overlayTab::championship;
    panelScene scene;
    scene.edit().Content = c.Content;
    const auto dc = test::paint(ui, scene);
    std::vector<std::string> view;
    for (const auto& op : dc.all(drawOp::kind::text)) {
      // The lower bound skips the tab strip and the upper one the button at 134 and the footer at
      // 136. Texts are kept in drawing order, which the comparison relies on.
      if (op.Area.Top > 50 && op.Area.Top < 134) view.push_back(op.Text);
    }
    EXPECT_EQ(view, c.View) << c.Name;
    EXPECT_THAT(test::textsAtY(dc, 136), ElementsAre(c.Footer)) << c.Name;
    EXPECT_THAT(dc.texts(), Contains("Random")) << c.Name;
  }
  uiState ui;
  ui.currentTab = overlayTab::championship;
  panelScene scene;
  scene.edit().Content = none;
  EXPECT_THAT(test::paint(ui, scene).lines(),
              Contains("text \"Niciun campionat activ\" (12, 68, 296, 16) left #E6E8EF small"));
}

}  // namespace
}  // namespace qv

// ---- the lobby helper on Campionat -----------------------------------------------------

namespace qv {
namespace {

using testing::Contains;

// Campionat with the user Ana in team 1 and the lobby task's view of it.
panelScene lobbyScene(const std::optional<lobbyReply>& lobby, bool clientFound = true) {
  panelScene scene;
  scene.edit().Content = test::loaded("championship");
  scene.edit().Sync.Dashboard = {"Ana", "Ana", "ana.lol", true};
  scene.edit().Content.Series =
      test::series("42", 1, 0, {"Ana", "Bogdan", "Cezar", "Dana", "Emil"}, {"Flavia", "Gelu", "Horia", "Ioana", "Jean"});
  lobbyView& v = scene.edit().Lobby;
  v.Read = true;
  v.ClientFound = clientFound;
  // An absent lobby means two things, no client or a client in no lobby. Only ClientFound and this
  // text tell them apart, so both must be set for the first case.
  if (!clientFound) v.ReadProblem = errLobbyNoClient.text;
  v.Lobby = lobby;
  // The plan is computed from the same series and lobby that the scene shows, so marks and teams
  // agree. A test that changes either afterwards would have to plan again.
  v.Plan = planLobby(*scene.edit().Content.Series, {"Ana", "Ana"}, lobby);
  return scene;
}

TEST(ChampionshipLobby, NoClientCreateAndTheMarksInALobby) {
  uiState ui;
  ui.currentTab = overlayTab::championship;
  // No client: that line in the footer, no button; the teams as drawn.
  auto dc = test::paint(ui, lobbyScene(std::nullopt, false));
  EXPECT_THAT(dc.lines(), Contains("text \"Deschide League of Legends pentru lobby.\" (12, 52, 296, 16) left #969DAF small"));
  // The lobby line takes the first line of the view, so the series number and score move to the
  // footer in a shorter form.
  EXPECT_THAT(dc.lines(), Contains("text \"BO3 #42 · 1–0\" (12, 136, 207, 16) left #969DAF small"));
  EXPECT_EQ(dc.findText(kCreateLobbyLabel), nullptr);
  EXPECT_THAT(dc.lines(), Contains("text \"Ana\" (12, 70, 143, 16) left #D3B77D small"));

  // A client in no lobby: "Creează lobby" at the first line's right.
  dc = test::paint(ui, lobbyScene(std::nullopt));
  // The text gets 132 units, ending at 144, to leave room for the button that starts at 148.
  EXPECT_THAT(dc.lines(), Contains("text \"Niciun lobby deschis\" (12, 52, 132, 16) left #969DAF small"));
  EXPECT_THAT(dc.lines(), Contains("text \"Creează lobby\" (148, 52, 160, 16) right #D3B77D small"));

  // In a lobby, the user on red: each name in its mark's colour, the change
  // of side offered, the credentials on the left, a failure in the footer.
  auto reply = decodeLobby(R"({"gameConfig":{"customTeam100":[{"summonerName":"Bogdan"},{"summonerName":"Flavia"}],)"
                           R"("customTeam200":[{"summonerName":"Ana"}]},"invitations":[{"toSummonerName":"Cezar",)"
                           R"("state":"Pending"},{"toSummonerName":"Dana","state":"Declined"}]})");
  // Bogdan and Flavia sit in team 100 and Ana in team 200, while the series has Ana and Bogdan in
  // its first team. Bogdan is therefore in place, and Ana and Flavia are on the wrong side.
  ASSERT_TRUE(reply);
  panelScene inLobby = lobbyScene(*reply);
  inLobby.edit().Lobby.Created = lobbyCredentials{"Campionat", "k3Y9pQ2m"};
  dc = test::paint(ui, inLobby);
  // The summary checked below counts each of the ten players once: Bogdan in place, two on the
  // wrong side, one invited, one declined and five missing, so 1 + 2 + 1 + 1 + 5 = 10.
  const auto lines = dc.lines();
  EXPECT_THAT(lines, Contains("text \"Parolă: k3Y9pQ2m · Lobby: Campionat\" (12, 136, 207, 16) left #E6E8EF small"));
  EXPECT_THAT(lines, Contains("text \"Treci în echipa albastră\" (148, 52, 160, 16) right #D3B77D small"));
  // Inside a lobby the mark's colour wins over the user's gold, which Ana had in the scenes above.
  EXPECT_THAT(lines, Contains("text \"Ana\" (12, 70, 143, 16) left #D9A85A small"));      // wrong side
  EXPECT_THAT(lines, Contains("text \"Bogdan\" (12, 82, 143, 16) left #8DB6A1 small"));   // in the lobby
  EXPECT_THAT(lines, Contains("text \"Cezar\" (12, 94, 143, 16) left #E6E8EF small"));    // invited
  EXPECT_THAT(lines, Contains("text \"Dana\" (12, 106, 143, 16) left #C99B9B small"));    // declined
  EXPECT_THAT(lines, Contains("text \"Emil\" (12, 118, 143, 16) left #969DAF small"));    // not invited
  EXPECT_THAT(lines, Contains("text \"Flavia\" (165, 70, 143, 16) left #D9A85A small"));
  // Those without a tag the user invites from the client.
  EXPECT_THAT(lines, Contains("text \"1/10 în lobby · 2 în echipa greșită · 1 invitat · 1 a refuzat · 5 lipsă · de "
                              "invitat din client: Emil, Gelu, Horia, Ioana, Jean\" (12, 52, 132, 16) left #969DAF small"));
  // The credentials are still set at this point; the failure takes their place in the same footer
  // rectangle.
  inLobby.edit().Lobby.Failure = "Nu am găsit jucătorul Jean.";
  dc = test::paint(ui, inLobby);
  EXPECT_THAT(dc.lines(), Contains("text \"Nu am găsit jucătorul Jean.\" (12, 136, 207, 16) left #C99B9B small"));
  // The Random result covers the view and the lobby with it.
  inLobby.edit().RandomMessage = "Campionat #43 creat.";
  dc = test::paint(ui, inLobby);
  EXPECT_EQ(dc.findText("Treci în echipa albastră"), nullptr);
}

}  // namespace
}  // namespace qv
