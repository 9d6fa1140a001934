// The page's state as written text: what each key holds, the writing
// settings, and that an unchanged state is sent once.
#include "webui/webui_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

#include "base/saturating.h"
#include "overlay/assets.h"
#include "overlay/overlay_feed.h"
#include "support/recording_core.h"
#include "support/web_state_script.h"
#include "lobby/lobby_client.h"
#include "ui/journal_rows.h"
#include "ui/text_caps.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

// Builds a board row with separate figures for the last 10 and the last 100 games, so a test can
// tell which set a tab used. Recent keeps its default, under which the row is listed.
boardPlayer row(std::string name, double r10, double r100, int g10, int w10, int g100, int w100, std::string c10,
                std::string c100) {
  boardPlayer p;
  p.Name = std::move(name);
  p.Rating10 = r10;
  p.Rating100 = r100;
  p.Games10 = g10;
  p.Wins10 = w10;
  p.Games100 = g100;
  p.Wins100 = w100;
  p.Champion10.Name = std::move(c10);
  p.Champion100.Name = std::move(c100);
  return p;
}

// The Riot id is always the name plus a tag, so a test that expects the bare name also checks that
// the tag is cut.
livePlayer live(std::string riotName, std::string team, int k, int d, int a) {
  livePlayer p;
  p.RiotName = std::move(riotName);
  p.RiotID = p.RiotName + "#EUNE";
  p.Champion = "Ahri";
  p.Team = std::move(team);
  p.Scores = {k, d, a, 100};
  return p;
}

// A fixed source: what the snapshots would give.
class fixedSource : public test::recordingCore {
 public:
  // Short names for the base's members: a test changes the snapshot through s, and reads through
  // taken how many snapshots the publisher asked for.
  surfaceSnapshot& s = shown;
  const int& taken = snapshotsTaken;
};

// Sets the two flags that publishing requires. shuttingDown keeps its default, so a state from
// here can be sent.
uiState liveUi() {
  uiState ui;
  ui.webActive = true;
  ui.surfaceVisible = true;
  return ui;
}

// A snapshot with content loaded and an account paired. The time is set to something other than
// wallTime{}, because that zero value means nothing was ever loaded. The board is empty, so each
// test adds only the rows it needs.
surfaceSnapshot loaded() {
  surfaceSnapshot s;
  s.Content.Key = "ranks";
  s.Content.At = wallTime{} + 1000s;
  s.Sync.StatusText = "Sincronizat.";
  s.Sync.Dashboard = {"Ana", "ana.discord", "ana.discord", true};
  s.AssetVersion = "16.21.1";
  return s;
}

// Goes through both steps, building the state and writing it as text. A failure to write is
// reported here with its error, and the empty text returned lets the calling test go on to its own
// checks.
std::string written(const uiState& ui, const surfaceSnapshot& s) {
  auto text = writeWebState(buildWebState(ui, s));
  EXPECT_TRUE(text) << text.error().text();
  return text.value_or("");
}

jsonValue parsed(const std::string& text) {
  auto j = parseJson(text);
  EXPECT_TRUE(j);
  return j.value_or(jsonValue());
}

TEST(WebState, FortyOneKeysInSortedOrder) {
  const std::string text = written(liveUi(), loaded());
  // The order as written, not as a parser would sort it.
  std::vector<std::string> keys;
  // ordered_json keeps the keys in the order they stand in the text, so the sorted check below
  // tests the writer and not the parser.
  const auto ordered = nlohmann::ordered_json::parse(text);
  for (const auto& [k, v] : ordered.items()) keys.push_back(k);
  EXPECT_EQ(keys.size(), 41u);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
  EXPECT_EQ(text.find('\n'), std::string::npos);
  // Compact: no space between the tokens (texts, such as the journal's
  // line, hold their own).
  const std::string tokens = std::regex_replace(text, std::regex(R"("([^"\\]|\\.)*")"), "\"\"");
  // Each quoted text was replaced by an empty one first, so a space found here could only stand
  // between tokens.
  EXPECT_EQ(tokens.find(' '), std::string::npos) << tokens;
  EXPECT_NE(text.find(R"("journalLine":"Niciun joc găsit încă.")"), std::string::npos) << text;
  EXPECT_EQ(text.front(), '{');
  // compact is always true; the rest of a fresh state.
  const jsonValue j = parsed(text);
  EXPECT_EQ(j["compact"], true);
  EXPECT_EQ(j["tab"], 0);
  EXPECT_EQ(j["opacity"], 90);  // the default alpha 230
  EXPECT_EQ(j["status"], "Sincronizat.");
  EXPECT_EQ(j["connected"], true);
  EXPECT_EQ(j["assetVersion"], "16.21.1");
  EXPECT_EQ(j["itemNames"], jsonValue::object());
}

// Lists without entries are written as [], while a record that does not exist is null. The page
// can therefore loop over players and ownNames without a null check, but must test profile, builds
// and series.
TEST(WebState, EmptyBoardAndNoProfile) {
  const std::string text = written(liveUi(), loaded());
  EXPECT_NE(text.find(R"("players":[])"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("profile":null)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("builds":null)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("series":null)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("ownNames":[])"), std::string::npos) << text;
}

TEST(WebState, RowsCarryTheFiguresOfTheTab) {
  surfaceSnapshot s = loaded();
  // The two ratings rank the players in opposite order: bogdan leads on the last 10 games (8.125
  // against 7.5), ana.discord on the last 100 (6.25 against 5.5). A tab that took the wrong set
  // would show the wrong order as well as the wrong numbers.
  s.Content.Players = {row("ana.discord", 7.5, 6.25, 10, 6, 40, 22, "Ahri", "Lux"),
                       row("bogdan", 8.125, 5.5, 10, 7, 12, 5, "Jinx", "Vayne")};
  uiState ui = liveUi();
  const std::string last10Rows =
      R"("players":[{"champion":"Jinx","games":10,"name":"bogdan","rating":8.125,"winRate":70,"wins":7},)"
      R"({"champion":"Ahri","games":10,"name":"ana.discord","rating":7.5,"winRate":60,"wins":6}])";
  // Tab 3 is left out because it is the overall tab, the one that uses the last 100 games. It is
  // checked on its own below.
  for (int tab : {0, 1, 2, 4, 5}) {
    ui.currentTab = static_cast<overlayTab>(tab);
    EXPECT_NE(written(ui, s).find(last10Rows), std::string::npos) << "tab " << tab;
  }
  // The win rates come from the same set as the ratings: 22 of 40 is 55, and 5 of 12 is 41.67, cut
  // to 41.
  ui.currentTab = overlayTab::overall;
  EXPECT_NE(written(ui, s).find(
                R"("players":[{"champion":"Lux","games":40,"name":"ana.discord","rating":6.25,"winRate":55,"wins":22},)"
                R"({"champion":"Vayne","games":12,"name":"bogdan","rating":5.5,"winRate":41,"wins":5}])"),
            std::string::npos)
      << written(ui, s);
}

TEST(WebState, ProfileIsTheUsersFirstRowIgnoringCase) {
  surfaceSnapshot s = loaded();
  // Left off the ranked list (not recently active), still the user's figures.
  boardPlayer away = row("ANA.Discord", 7.5, 6.25, 10, 6, 40, 22, "Ahri", "Lux");
  away.Recent = false;
  s.Content.Players = {row("bogdan", 8, 5, 10, 7, 12, 5, "Jinx", "Vayne"), away,
                       row("ANA.DISCORD", 1, 1, 1, 1, 1, 1, "Teemo", "Teemo")};
  const jsonValue j = parsed(written(liveUi(), s));
  EXPECT_EQ(j["profile"], jsonValue::parse(R"({"champion":"Ahri","rating10":7.5,"rating100":6.25})"));
  // Three rows went in and two are listed, since the one that is not recent is dropped from
  // players. The profile is looked up before that filter, so it still finds the dropped row.
  EXPECT_EQ(j["players"].size(), 2u);

  // A row named exactly as the key is the user's, wherever it stands.
  s.Content.Players.push_back(row("ana.discord", 2, 3, 10, 5, 20, 9, "Sona", "Sona"));
  EXPECT_EQ(parsed(written(liveUi(), s))["profile"],
            jsonValue::parse(R"({"champion":"Sona","rating10":2.0,"rating100":3.0})"));

  s.Sync.Dashboard = {};  // not paired: no own row, whatever the board holds
  // An unpaired user has an empty key, and this row has an empty name. The two are equal as text,
  // so the lookup has to treat an empty key as no user before it compares anything.
  s.Content.Players.push_back(row("", 9, 9, 1, 1, 1, 1, "Zed", "Zed"));
  EXPECT_TRUE(parsed(written(liveUi(), s))["profile"].is_null());
}

// The user's own rows are decided here, by the panel's rule (the PlayerKey
// as written, else without regard to case, Unicode's simple folding; one
// row on the board, one player in the teams), and published by name.
TEST(WebState, OwnNamesAreTheRowsMatchingTheKeyIgnoringCase) {
  struct ownCase {
    const char* about;
    std::string key;
    std::vector<std::string> board;
    std::vector<std::string> team;
    std::vector<std::string> own;
  };
  // The cases fix three rules. A name written exactly as the key shuts out the ones that differ in
  // case. The board and the teams are searched separately, so each may add its own spelling.
  // Folding covers case only: a trailing space, a longer name or a letter with another accent is a
  // different name.
  const std::vector<ownCase> cases = {
      {"the same name", "ana", {"bogdan", "ana"}, {}, {"ana"}},
      {"the site writes it in other case", "Ana", {"bogdan", "ANA", "cezar"}, {}, {"ANA"}},
      {"a Romanian capital and its small letter", "\u015etefan", {"\u015ftefan", "stefan"}, {"\u015eTEFAN"},
       {"\u015eTEFAN", "\u015ftefan"}},
      {"on the board and in a team, with other cases beside it: the exact name only",
       "ana",
       {"ANA", "bogdan", "ana"},
       {"Ana", "ana", "cezar"},
       {"ana"}},
      {"one on the board, another in a team", "Ana", {"ANA", "bogdan"}, {"ana", "cezar"}, {"ANA", "ana"}},
      {"only in a team", "dana", {"bogdan"}, {"Dana"}, {"Dana"}},
      {"no match: a prefix, a longer name, another letter", "ana", {"an", "anna", "ana ", "an\u0103"}, {"ana.m"}, {}},
      {"no account: no own row, not even an empty name", "", {"", "ana"}, {""}, {}},
  };
  for (const auto& c : cases) {
    surfaceSnapshot s = loaded();
    s.Sync.Dashboard.PlayerKey = c.key;
    for (const auto& name : c.board) s.Content.Players.push_back(row(name, 7, 7, 10, 5, 10, 5, "Ahri", "Ahri"));
    overlaySeries series;
    seriesTeam team;
    for (const auto& name : c.team) team.Players.push_back({name, 7.0});
    // The second team has no players, so the search also has to pass over an empty team.
    series.Teams = {team, seriesTeam{}};
    s.Content.Series = series;
    const jsonValue j = parsed(written(liveUi(), s));
    EXPECT_EQ(j["ownNames"], jsonValue(c.own)) << c.about;
  }
}

// A roster member whose name only folds to the user's (a Kelvin sign, a long
// s), listed before the user, is neither marked nor the Profil's figures:
// the page is told one name, that of the one row the panel marks.
TEST(WebState, ALookAlikeNameIsNotTheUsers) {
  struct lookAlikeCase {
    const char* about;
    std::vector<std::string> board;
    std::vector<std::string> team;
    std::vector<std::string> own;
    // Rating100 is set to the row's position below, so the published figure tells which row was
    // taken: 2 in the first case means "Kass" at index 2, not the look-alike at index 0. No value
    // means no profile is expected.
    std::optional<double> rating100;  // the Profil's figure: the row's index
  };
  // In the third case the team's Kelvin sign name also stands on the board, in a row that is not
  // the one marked, and it is not published. In the fourth no board row matches, and the same name
  // in a team is published.
  const std::vector<lookAlikeCase> cases = {
      {"a long s first", {"Ka\u017Fs", "bogdan", "Kass"}, {"Ka\u017Fs", "Kass"}, {"Kass"}, 2},
      {"a Kelvin sign first", {"\u212Aass", "Kass"}, {"\u212Aass"}, {"Kass"}, 1},
      {"only look-alikes: the first", {"bogdan", "Ka\u017Fs", "\u212Aass"}, {"\u212Aass"}, {"Ka\u017Fs"}, 1},
      {"a look-alike alone in a team", {"bogdan"}, {"\u212Aass"}, {"\u212Aass"}, std::nullopt},
  };
  for (const auto& c : cases) {
    surfaceSnapshot s = loaded();
    s.Sync.Dashboard.PlayerKey = "Kass";
    for (std::size_t i = 0; i < c.board.size(); ++i) {
      s.Content.Players.push_back(row(c.board[i], 7, static_cast<double>(i), 10, 5, 10, 5, "Ahri", "Ahri"));
    }
    overlaySeries series;
    seriesTeam team;
    for (const auto& name : c.team) team.Players.push_back({name, 7.0});
    series.Teams = {team};
    s.Content.Series = series;
    const jsonValue j = parsed(written(liveUi(), s));
    EXPECT_EQ(j["ownNames"], jsonValue(c.own)) << c.about;
    if (c.rating100) {
      EXPECT_EQ(j["profile"]["rating100"], *c.rating100) << c.about;
    } else {
      EXPECT_TRUE(j["profile"].is_null()) << c.about;
    }
  }
}

TEST(WebState, TheGameScoreHoldsAtTheEndsOfTheRange) {
  surfaceSnapshot s = loaded();
  s.Content.Key = "0";
  liveGame g;
  g.Data.Time = 600;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  g.Players = {live("Ana", "ORDER", 0, 1, 5), live("Bob", "ORDER", 0, 3, 4), live("Cez", "CHAOS", 0, 2, 3),
               live("Dan", "CHAOS", 0, 0, 0)};
  // Each side adds two of these values, which is beyond what 64 bits hold. The sum has to stop at
  // the limit instead of wrapping: ORDER ends at the largest value, and CHAOS, with twice -kMax,
  // at the smallest, one below -kMax.
  g.Players[0].Scores.Kills = g.Players[1].Scores.Kills = kMax;
  g.Players[2].Scores.Kills = g.Players[3].Scores.Kills = -kMax;
  s.Content.Game = g;
  const std::string text = written(liveUi(), s);
  // The en dash separates the scores and the hyphen after it is the minus sign of the second one.
  EXPECT_NE(text.find("\"gameScore\":\"9223372036854775807\u2013-9223372036854775808\""), std::string::npos) << text;
}

TEST(WebState, GameScoreCountsOnlyOrderAndChaos) {
  surfaceSnapshot s = loaded();
  s.Content.Key = "0";
  liveGame g;
  g.Data.Time = 600;
  // Only the exact words ORDER and CHAOS count: 5 + 7 gives 12 and Cez gives 4. Dan's 9 kills on
  // another team and Eva's 3 on a lower-case "order" are left out.
  g.Players = {live("Ana", "ORDER", 5, 1, 5), live("Bob", "ORDER", 7, 3, 4), live("Cez", "CHAOS", 4, 2, 3),
               live("Dan", "NEUTRAL", 9, 0, 0), live("Eva", "order", 3, 0, 0)};
  g.Active.RiotID = "Ana#EUNE";
  s.Content.Game = g;
  const std::string text = written(liveUi(), s);
  EXPECT_NE(text.find("\"gameScore\":\"12\u20134\""), std::string::npos) << text;
  const jsonValue j = parsed(text);
  // The active player is known only by Riot id here, and the name is published without its tag so
  // that it equals the display name in livePlayers.
  EXPECT_EQ(j["activeName"], "Ana");
  // Odd teams are outside the estimate's model.
  EXPECT_EQ(j["estimates"], jsonValue::object());
  EXPECT_EQ(fmtScore(0, 0), "0\u20130");
  EXPECT_EQ(fmtScore(12, 7), "12\u20137");
}

TEST(WebState, NoGameGivesEmptyScoreAndEstimates) {
  const std::string text = written(liveUi(), loaded());
  // Empty, not "0–0", which is what a game without kills gives. The page can tell no game from a
  // game that has just begun.
  EXPECT_NE(text.find(R"("gameScore":"")"), std::string::npos);
  EXPECT_NE(text.find(R"("estimates":{})"), std::string::npos);
  EXPECT_NE(text.find(R"("activeName":"")"), std::string::npos);
  EXPECT_NE(text.find(R"("game":null)"), std::string::npos);
  EXPECT_NE(text.find(R"("seriesMatches":false)"), std::string::npos);
  EXPECT_NE(text.find(R"("gameNote":"")"), std::string::npos);
}

TEST(WebState, ARefusedGameCertificateIsPublishedAsTheGameNote) {
  // Either refusal text reaches the page unchanged, even though there is no game record to go with
  // it.
  for (const char* note : {kLiveCertificateNote, kLiveCertificateDatesNote}) {
    surfaceSnapshot s = loaded();
    s.Content.Key = "0";
    s.Content.Note = note;
    const jsonValue j = parsed(written(liveUi(), s));
    EXPECT_EQ(j["gameNote"], note);
    EXPECT_TRUE(j["game"].is_null());
  }
  // The plain "no game" note is not a refusal: the page keeps its own wait.
  surfaceSnapshot s = loaded();
  s.Content.Key = "0";
  s.Content.Note = kNoGameNote;
  EXPECT_EQ(parsed(written(liveUi(), s))["gameNote"], "");
}

TEST(WebState, EstimatesByDisplayNameLaterWins) {
  surfaceSnapshot s = loaded();
  liveGame g;
  g.Data.Time = 600;
  // Two players share the name Ana, on opposite teams and with different scores, so their
  // estimates differ and the test can see which one is kept.
  g.Players = {live("Ana", "ORDER", 5, 1, 5), live("Bob", "ORDER", 2, 3, 4), live("Cez", "CHAOS", 4, 2, 3),
               live("Ana", "CHAOS", 1, 1, 7)};
  s.Content.Game = g;
  const jsonValue j = parsed(written(liveUi(), s));
  // Three entries for four players: the map is keyed by display name, and the second Ana, at index
  // 3, replaces the first.
  ASSERT_EQ(j["estimates"].size(), 3u);
  // The expected figures come from the estimator itself, run on the same game, so this test fixes
  // which player is chosen and not the formula.
  const auto later = estimateLiveRating(&*s.Content.Game, &s.Content.Game->Players[3]);
  ASSERT_TRUE(later);
  EXPECT_EQ(j["estimates"]["Ana"]["rating"], later->Rating);
  EXPECT_EQ(j["estimates"]["Ana"]["kp"], later->KP);
  // Keyed by name in sorted order, each estimate in its record order.
  const std::string text = written(liveUi(), s);
  const auto at = text.find(R"("estimates":{"Ana":{"rating":)");
  ASSERT_NE(at, std::string::npos) << text;
  const auto low = text.find(R"(,"low":)", at), high = text.find(R"(,"high":)", at), kp = text.find(R"(,"kp":)", at),
             bob = text.find(R"(},"Bob":{"rating":)", at);
  // A text that is not found gives npos, the largest value, so the rising chain together with the
  // last check proves that all four were found, and in this order.
  EXPECT_TRUE(low < high && high < kp && kp < bob && bob != std::string::npos) << text;
  EXPECT_EQ(j["activeName"], "");  // no active player named
}

TEST(WebState, OpacityRoundsToPercent) {
  // Rounded to the nearest percent, not cut: 229 of 255 is 89.8 and gives 90, 191 is 74.9 and
  // gives 75. A value of 75 from the page is stored as alpha 191, so cutting would show the user
  // 74.
  const std::pair<int, int> cases[] = {{229, 90}, {255, 100}, {128, 50}, {230, 90}, {191, 75}, {153, 60}, {0, 0}};
  for (auto [alpha, percent] : cases) {
    uiState ui = liveUi();
    ui.overlayAlpha = alpha;
    EXPECT_EQ(parsed(written(ui, loaded()))["opacity"], percent) << alpha;
  }
}

// What the page shows of the live players is the program's: each player's
// display name and picture, in the game's order.
TEST(WebState, LivePlayersCarryTheProgramsNameAndPicture) {
  // The first three texts and the champion are possible sources of the display name; champion and
  // raw decide the picture. The last line holds what is expected of both.
  struct playerCase {
    const char* about;
    std::string riotName, riotId, summoner, champion, raw;
    std::string name, image;
  };
  // The display name comes from the first source that is not empty: game name, Riot id, summoner
  // name, champion. The choice is made before the tag is cut, so "#EUNE" ends as an empty name and
  // does not fall through to Eva. For the picture, a raw name with the known prefix wins;
  // otherwise spaces and punctuation are dropped from the champion's name, with Wukong mapped to
  // MonkeyKing.
  const std::vector<playerCase> cases = {
      {"the game name first", "Ana", "Ana#EUNE", "Ana#EUNE", "Ahri", "game_character_displayname_Ahri", "Ana", "Ahri"},
      {"a game name with a tag is cut too", "Bob#X", "", "", "Jinx", "", "Bob", "Jinx"},
      {"the Riot id without its tag", "", "Cez#EUNE", "other", "Thresh", "", "Cez", "Thresh"},
      {"the summoner name without its tag", "", "", "Dan#EUW", "Lux", "", "Dan", "Lux"},
      {"a Riot id that is only a tag names nobody", "", "#EUNE", "Eva", "Zed", "", "", "Zed"},
      {"no name: the champion", "", "", "", "Garen", "", "Garen", "Garen"},
      {"Wukong by his name", "Fane", "", "", "Wukong", "", "Fane", "MonkeyKing"},
      {"Wukong by his raw name", "Gelu", "", "", "Wukong", "game_character_displayname_MonkeyKing", "Gelu",
       "MonkeyKing"},
      {"the raw name keeps Data Dragon's spelling", "Hia", "", "", "Kai'Sa", "game_character_displayname_Kaisa", "Hia",
       "Kaisa"},
      {"a name with a space and a dot loses them", "Ion", "", "", "Dr. Mundo", "", "Ion", "DrMundo"},
      {"a raw name without the prefix is not used", "Jan", "", "", "Lee Sin", "LeeSinX", "Jan", "LeeSin"},
      {"nothing to picture", "Kim", "", "", "", "", "Kim", ""},
  };
  surfaceSnapshot s = loaded();
  s.Content.Key = "0";
  liveGame g;
  for (const auto& c : cases) {
    livePlayer p;
    p.RiotName = c.riotName;
    p.RiotID = c.riotId;
    p.Name = c.summoner;
    p.Champion = c.champion;
    p.RawChampion = c.raw;
    p.Team = "ORDER";
    g.Players.push_back(p);
  }
  s.Content.Game = g;
  const jsonValue j = parsed(written(liveUi(), s));
  ASSERT_EQ(j["livePlayers"].size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(j["livePlayers"][i], (jsonValue{{"championImage", cases[i].image}, {"name", cases[i].name}}))
        << cases[i].about;
    // The record's own name() must give the same result, so code that uses it directly agrees with
    // the name published to the page.
    EXPECT_EQ(cases[i].name, s.Content.Game->Players[i].name()) << cases[i].about;
  }
  // The game's own records are published as they came.
  EXPECT_EQ(j["game"]["allPlayers"][1]["riotIdGameName"], "Bob#X");

  // No game, no players.
  EXPECT_EQ(parsed(written(liveUi(), loaded()))["livePlayers"], jsonValue::array());
}

TEST(WebState, ItemLabelsNameEveryItemShownAsThePanelDoes) {
  surfaceSnapshot s = loaded();
  // 3020 is in the catalogue with an empty name, which is treated like an item that is missing:
  // its label falls back to the number.
  s.ItemNames = {{"3089", "Rabadon's Deathcap"}, {"3020", ""}, {"1001", "Boots"}};
  liveGame g;
  livePlayer p = live("Ana", "ORDER", 1, 1, 1);
  // 0 and -4 are not items and get no label. 3074 is not in the catalogue, so it gets the numbered
  // wording.
  for (std::int64_t id : {3089, 3074, 0, -4, 3020}) p.Items.push_back({id, ""});
  g.Players = {p};
  s.Content.Game = g;
  historyBuild b;
  b.Items = {1001, 1, 2, 3, 4, 5, 6, 7777};  // the eighth slot is shown by neither face
  s.Content.Builds = {b};
  buildRecommendations r;
  // Labels are gathered from the live game, the builds and the recommendations together. 6655
  // appears only here, and the 0 beside it is skipped.
  r.Builds = {{{6655, 0}, 1, 1, "dana"}};
  s.Content.Recommendations = r;
  const jsonValue j = parsed(written(liveUi(), s));
  // One entry for each distinct item shown. 1001 takes its name from the catalogue although only a
  // build holds it, and 7777 in the eighth slot is absent.
  const jsonValue want = {{"1", "Obiect #1"},       {"1001", "Boots"},         {"2", "Obiect #2"},
                          {"3", "Obiect #3"},       {"3020", "Obiect #3020"},  {"3074", "Obiect #3074"},
                          {"3089", "Rabadon's Deathcap"}, {"4", "Obiect #4"}, {"5", "Obiect #5"},
                          {"6", "Obiect #6"},       {"6655", "Obiect #6655"}};
  EXPECT_EQ(j["itemLabels"], want);
  // The catalogue itself still goes as it is.
  EXPECT_EQ(j["itemNames"].size(), 3u);
  // The panel's words for an item the catalogue lacks.
  EXPECT_EQ(itemLabel({}, 3074), overlayAssets().overlayItemName(3074));
  EXPECT_EQ(parsed(written(liveUi(), loaded()))["itemLabels"], jsonValue::object());
}

TEST(WebState, TheAssetVersionIsAlwaysTheProgramsOwn) {
  // An empty version is replaced by the built-in one, so the page never gets an empty version. A
  // version that is known passes through as it is.
  const std::pair<std::string, std::string> cases[] = {
      {"", kBuiltInAssetVersion},  // the version list not read yet
      {"15.1.1", "15.1.1"},
  };
  for (const auto& [known, published] : cases) {
    surfaceSnapshot s = loaded();
    s.AssetVersion = known;
    EXPECT_EQ(parsed(written(liveUi(), s))["assetVersion"], published) << known;
  }
  // Pins the constant: changing the built-in version means changing this line too, along with the
  // snapshot in loaded().
  EXPECT_EQ(std::string(kBuiltInAssetVersion), "16.21.1");
}

// The panel's freshness line when the content failed: whether data was kept
// decides the words; the tab and the time do not (the panel's line is the
// same at any time, and the snapshot carries none).
TEST(WebState, TheOfflineLineIsThePanelsFailureWording) {
  struct failCase {
    const char* about;
    bool failed;
    wallTime at;
    std::string line;
  };
  // wallTime{} stands for never loaded. With the failure mark set, it alone separates "no
  // connection" from "offline, data kept"; without the mark the line stays empty either way.
  const failCase cases[] = {
      {"loaded", false, wallTime{} + 1000s, ""},
      {"failed, older data kept", true, wallTime{} + 1000s, "Offline · date păstrate"},
      {"failed, nothing ever loaded", true, wallTime{}, "Conexiune indisponibilă"},
      {"never loaded, not failed", false, wallTime{}, ""},
  };
  for (const auto& c : cases) {
    for (int tab : {0, 1, 2, 3, 4, 5}) {
      // One time is 10 seconds after the load and the other 49,000 seconds, so wording that
      // depended on the age of the data would fail on one of them.
      for (const wallTime now : {wallTime{} + 1010s, wallTime{} + 50'000s}) {
        surfaceSnapshot s = loaded();
        s.Content.Failed = c.failed;
        s.Content.At = c.at;
        uiState ui = liveUi();
        ui.currentTab = static_cast<overlayTab>(tab);
        EXPECT_EQ(parsed(written(ui, s))["offlineLine"], c.line) << c.about << ", tab " << tab;
        // Compared only for failures, since otherwise the published line is empty and the panel's
        // line is not what this key carries.
        if (c.failed) {
          EXPECT_EQ(c.line, overlayFreshness(s.Content, ui.currentTab, now)) << c.about;
        }
      }
    }
  }
}

// The division cuts toward zero, so 2 of 3 gives 66 and -1 of 3 gives -33, not -34. Zero or
// negative games give 0 instead of a division by zero.
TEST(WebState, TheWinRateIsCutToAWholePercentAsThePanelShowsIt) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct rateCase {
    std::int64_t wins, games, rate;
  };
  // In the last two rows the product with 100 does not fit in 64 bits, but the answer is still
  // exact where it fits: kMax - 1 of kMax is 99. Where the answer itself is too large it stops at
  // the limit: kMax / 50 wins in one game would be about twice kMax.
  const rateCase cases[] = {
      {2, 3, 66},  // cut, not rounded
      {1, 3, 33},         {8, 10, 80},        {10, 10, 100},     {0, 10, 0},
      {0, 0, 0},          {5, 0, 0},          {3, -1, 0},        {-1, 3, -33},  // no games, odd figures
      {kMax, kMax, 100},  {kMax - 1, kMax, 99}, {kMax / 3, kMax, 33},             // huge: exact, no overflow
      {kMax, 1, kMax},    {kMax / 50, 1, kMax}, {kMin, 1, kMin},  {kMin, kMax, -100},  // held at the ends
  };
  for (const auto& c : cases) EXPECT_EQ(wholePercent(c.wins, c.games), c.rate) << c.wins << " / " << c.games;

  // Each row carries it, from the figures of the tab.
  surfaceSnapshot s = loaded();
  // row() takes int figures, so the 64-bit values for the last 100 games are put into the fields
  // afterwards. The last 10 stay at 2 of 3, which gives the two tabs different rates, 66 and 99.
  boardPlayer huge = row("ana", 7, 7, 3, 2, 0, 0, "Ahri", "Ahri");
  huge.Games100 = kMax;
  huge.Wins100 = kMax - 1;
  s.Content.Players = {huge};
  uiState ui = liveUi();
  ui.currentTab = overlayTab::last10;
  EXPECT_EQ(parsed(written(ui, s))["players"][0]["winRate"], 66);
  ui.currentTab = overlayTab::overall;
  EXPECT_EQ(parsed(written(ui, s))["players"][0]["winRate"], 99);
}

TEST(WebState, TextsAreEscapedForThePage) {
  surfaceSnapshot s = loaded();
  // The name holds the three characters that matter in HTML, <, > and &, and the status holds the
  // two line separators. Both are ordinary texts that reach the page through different keys.
  s.Content.Players = {row("<img src=x onerror=alert(1)>&co", 5, 5, 10, 5, 10, 5, "Ahri", "Ahri")};
  s.Sync.StatusText = "a\u2028b\u2029c </script>";
  const std::string text = written(liveUi(), s);
  EXPECT_EQ(text.find('<'), std::string::npos);
  EXPECT_EQ(text.find('>'), std::string::npos);
  EXPECT_EQ(text.find('&'), std::string::npos);
  EXPECT_EQ(text.find("\u2028"), std::string::npos);
  EXPECT_EQ(text.find("\u2029"), std::string::npos);
  EXPECT_NE(text.find(R"(\u003cimg src=x onerror=alert(1)\u003e\u0026co)"), std::string::npos);
  EXPECT_NE(text.find(R"(a\u2028b\u2029c \u003c/script\u003e)"), std::string::npos);
  // Unchanged after decoding.
  const jsonValue j = parsed(text);
  EXPECT_EQ(j["players"][0]["name"], "<img src=x onerror=alert(1)>&co");
  EXPECT_EQ(j["status"], "a\u2028b\u2029c </script>");
}

TEST(WebState, TextsFromOutsideAreCutOnACharacterBoundary) {
  surfaceSnapshot s = loaded();
  const std::string longName(100'000, 'W');
  // The single "x" puts every two-byte letter at an odd offset, so the limit of 256 bytes falls
  // inside one. The cut has to step back to 255.
  std::string accented = "x";
  for (int i = 0; i < 300; ++i) accented += "\u0219";  // two bytes each: the cut must not split one
  s.Sync.Dashboard.PlayerKey = longName;
  s.Sync.StatusText = std::string(5000, 'z');
  s.RandomMessage = std::string(5000, 'r');
  s.Content.Players = {row(longName, 7, 7, 10, 5, 10, 5, longName, "Ahri"),
                       row(accented, 6, 6, 10, 5, 10, 5, "Ahri", "Ahri")};
  s.ItemNames = {{"3089", longName}};
  liveGame g;
  g.Data.Time = 600;
  g.Players = {live(longName, "ORDER", 5, 1, 5), live("Bob", "CHAOS", 2, 3, 4)};
  g.Active.RiotID = longName + "#EUNE";
  s.Content.Game = g;
  const std::string text = written(liveUi(), s);
  // Names take at most 256 bytes and messages at most 1024, so even with the long name repeated
  // under many keys the state stays small.
  EXPECT_LT(text.size(), 8'000u);  // not the 100 KB names

  const jsonValue j = parsed(text);
  const std::string cut(256, 'W');
  EXPECT_EQ(j["players"][0]["name"], cut);
  EXPECT_EQ(j["players"][0]["champion"], cut);
  EXPECT_EQ(j["players"][1]["name"], accented.substr(0, 255));  // 1 + 127 x 2 bytes
  // Status and random message use the larger limit for messages, not the one for names.
  EXPECT_EQ(j["status"], std::string(1024, 'z'));
  EXPECT_EQ(j["randomMessage"], std::string(1024, 'r'));
  EXPECT_EQ(j["itemNames"]["3089"], cut);
  // The user's row and own figures are found on the whole name; the cut
  // name, key and row stay equal.
  EXPECT_EQ(j["playerKey"], cut);
  EXPECT_TRUE(j["profile"].is_object());
  EXPECT_EQ(j["ownNames"], jsonValue::array({cut}));
  // The live player, the active name and the estimate's key are cut alike,
  // so the page still finds the user's player and estimate.
  EXPECT_EQ(j["game"]["allPlayers"][0]["riotIdGameName"], cut);
  EXPECT_EQ(j["activeName"], cut);
  EXPECT_EQ(j["livePlayers"][0]["name"], cut);
  EXPECT_TRUE(j["estimates"].contains(cut)) << text.substr(0, 400);
  // The long name used up the limit, so the tag after it is lost in the cut. The id then equals
  // the cut name, and the page can still match the two.
  EXPECT_EQ(j["game"]["activePlayer"]["riotId"], cut);

  // Short texts pass untouched.
  surfaceSnapshot plain = loaded();
  // At 255 bytes the name is just under the limit and must come back whole.
  plain.Content.Players = {row(accented.substr(0, 255), 6, 6, 10, 5, 10, 5, "Ahri", "Ahri")};
  EXPECT_EQ(parsed(written(liveUi(), plain))["players"][0]["name"], accented.substr(0, 255));
}

TEST(WebState, LoadingPlaceholderIsNeitherLoadedNorData) {
  surfaceSnapshot s = loaded();
  // A default content has no key and a zero time. The note alone must not make it count as loaded,
  // or the page would show an empty board in place of the loading text.
  s.Content = overlayContent{};
  s.Content.Note = "Se încarcă…";
  jsonValue j = parsed(written(liveUi(), s));
  EXPECT_EQ(j["loaded"], false);
  EXPECT_EQ(j["hasData"], false);
  EXPECT_EQ(j["failed"], false);

  // Failed with old data: loaded, failed and has data.
  s.Content.Key = "ranks";
  s.Content.Failed = true;
  // Any time other than wallTime{} marks data as present. Five seconds is enough; how old the data
  // is plays no part in these flags.
  s.Content.At = wallTime{} + 5s;
  j = parsed(written(liveUi(), s));
  EXPECT_EQ(j["loaded"], true);
  EXPECT_EQ(j["hasData"], true);
  EXPECT_EQ(j["failed"], true);
}

TEST(WebState, AssetsAndRecordsKeepTheirShape) {
  surfaceSnapshot s = loaded();
  s.AssetVersion = "15.1.1";
  // The keys are numbers kept as text and sort as text, so "999" comes after "3074" in the output.
  s.ItemNames = {{"3074", "Ravenous Hydra"}, {"1001", "Boots"}, {"999", "Z"}};
  overlaySeries series;
  series.ID = "7";
  series.Name = "Seara";
  series.Status = "active";
  series.Score1 = 1;
  // A player without a rating is written with avg_rating null, not 0 and not left out. The second
  // team has no players and still appears, with an empty list.
  series.Teams = {{1, {{"ana", 7.5}, {"bob", std::nullopt}}}, {2, {}}};
  s.Content.Series = series;
  historyBuild b;
  b.ID = "g1";
  b.Win = 1;
  b.Items = {3074, 1001};
  // Held as text here but written without quotes, so the page reads a number.
  b.Timestamp = "1712345678901";
  s.Content.Builds = {b};
  const std::string text = written(liveUi(), s);
  EXPECT_NE(text.find(R"("assetVersion":"15.1.1")"), std::string::npos);
  EXPECT_NE(text.find(R"("itemNames":{"1001":"Boots","3074":"Ravenous Hydra","999":"Z"})"), std::string::npos);
  // Inside a record the fields keep the record's own order, id first, while the keys of the state
  // around it are sorted. Fields left unset here are written too, such as score2 with 0.
  EXPECT_NE(text.find(R"("series":{"id":"7","name":"Seara","status":"active","score1":1,"score2":0,"teams":[)"
                      R"({"number":1,"players":[{"name":"ana","avg_rating":7.5},{"name":"bob","avg_rating":null}]},)"
                      R"({"number":2,"players":[]}]})"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("builds":[{"game_id":"g1","champion":"","win":1,"kills":0,"deaths":0,"assists":0,)"
                      R"("rating":0,"is_mvp":false,"items":[3074,1001],"timestamp":1712345678901,)"
                      R"("duration_minutes":0}])"),
            std::string::npos)
      << text;
}

TEST(WebPublisher, TheUpdateScriptQuotesAnyTextSoTheLiteralEndsWhereItShould) {
  // Whatever the text holds, the literal's own quote, backslashes, control
  // bytes and the two line separators come out escaped, and reading the
  // literal back gives the text.
  const std::string texts[] = {
      R"({"name":"O'Brien","note":"a\\b \"q\" </script>"})",
      "'); alert(1); ('",
      "\\'\\",
      std::string("nul\0ctl\x01\x1f tab\t nl\n cr\r", sizeof "nul\0ctl\x01\x1f tab\t nl\n cr\r" - 1),
      "sep \u2028 \u2029 end",
      "",
  };
  // One of the texts holds a nul byte and was built with an explicit length, so the writer has to
  // go by the length and not stop at the nul.
  for (const std::string& text : texts) {
    const std::string script = webUpdateScript(text);
    const std::string_view body =
        std::string_view(script).substr(std::string_view("window.quarvelinUpdate&&window.quarvelinUpdate(JSON.parse('").size());
    // Drops the three closing characters, the quote and two parentheses, which leaves only what
    // stands between the literal's quotes.
    const std::string_view literal = body.substr(0, body.size() - 3);
    for (std::size_t i = 0; i < literal.size(); ++i) {
      const auto b = static_cast<unsigned char>(literal[i]);
      EXPECT_GE(b, 0x20) << "a raw control byte in " << script;
      if (literal[i] == '\\') {
        // Steps over the character after a backslash, so an escaped quote is not taken for the end
        // of the literal, nor the second of two backslashes for the start of a new escape.
        ++i;  // the escaped character
      } else {
        EXPECT_NE(literal[i], '\'') << "an unescaped quote in " << script;
      }
    }
    EXPECT_EQ(literal.find("\u2028"), std::string_view::npos) << script;
    EXPECT_EQ(literal.find("\u2029"), std::string_view::npos) << script;
    // Decodes the literal as the page would, so escaping that lost or doubled a character fails
    // here even if the checks above pass.
    EXPECT_EQ(test::stateInScript(script), text) << script;
  }
}

// The sync journal: the newest games as the panel shows them (date, outcome
// word, colour class, reason, whether it can be tried again), the counts and
// Profil's line, and whether Profil shows the view.
TEST(WebState, TheJournalAsThePanelShowsIt) {
  surfaceSnapshot s = loaded();
  auto view = std::make_shared<journalView>();
  journalEntry waiting;
  waiting.GameID = "7411002";
  waiting.Outcome = std::string(kOutcomeWaiting);
  waiting.Reason = "Meciul este în desfășurare.";
  waiting.Champion = "Ahri";
  waiting.PlayedAt = 1'760'004'000;
  // Has no PlayedAt, so its date is written as a dash. The name is nine bytes over the limit, to
  // show that the cut applies to the journal as well.
  journalEntry sent;
  sent.GameID = "7410876";
  sent.Outcome = std::string(kOutcomeUploaded);
  sent.Champion = std::string(kNameCap + 9, 'J');
  journalEntry ignored;
  ignored.GameID = "7410533";
  ignored.Outcome = std::string(kOutcomeIgnored);
  ignored.Reason = std::string(kMessageCap + 100, 'r');
  view->Newest = {waiting, sent, ignored};
  // The totals are set apart from the three entries in Newest, so the counts must come from these
  // fields and not from counting the rows shown.
  view->Uploaded = 12;
  view->Ignored = 2;
  view->Waiting = 1;
  s.Sync.Journal = view;
  uiState ui = liveUi();
  ui.currentTab = overlayTab::profile;
  ui.showPair = false;
  jsonValue j = parsed(written(ui, s));
  EXPECT_EQ(j["journalCounts"], parsed(R"({"ignored":2,"sent":12,"waiting":1})"));
  EXPECT_EQ(j["journalLine"], "12 trimise · 2 ignorate · 1 în așteptare");
  EXPECT_EQ(j["journalOpen"], false);
  ASSERT_EQ(j["journal"].size(), 3u);
  const std::vector<journalRow> rows = journalRows(*view);
  // The expected date is taken from journalRows, so this check does not depend on how a time is
  // spelled out.
  EXPECT_EQ(j["journal"][0], parsed(R"({"canRetry":true,"champion":"Ahri","id":"7411002","outcome":"în așteptare",)"
                                    R"("reason":"Meciul este în desfășurare.","tone":"waiting","when":")" +
                                    rows[0].When + R"("})"));
  EXPECT_EQ(j["journal"][1]["outcome"], "trimis");
  EXPECT_EQ(j["journal"][1]["tone"], "sent");
  // A game that was already sent cannot be tried again, whereas the waiting one above can.
  EXPECT_EQ(j["journal"][1]["canRetry"], false);
  EXPECT_EQ(j["journal"][1]["when"], "—");
  EXPECT_EQ(j["journal"][1]["champion"], std::string(kNameCap, 'J'));  // cut as the panel draws it
  EXPECT_EQ(j["journal"][2]["tone"], "ignored");
  EXPECT_EQ(j["journal"][2]["reason"].get<std::string>().size(), kMessageCap);

  // The view needs both conditions: the journal opened and the pairing field closed. journalOpen
  // stays set below while showPair hides it, so the published value is not simply the flag.
  ui.journalOpen = true;
  EXPECT_EQ(parsed(written(ui, s))["journalOpen"], true);
  ui.showPair = true;  // the pairing field has Profil
  EXPECT_EQ(parsed(written(ui, s))["journalOpen"], false);

  s.Sync.Journal = emptyJournalView();
  j = parsed(written(ui, s));
  EXPECT_EQ(j["journal"], jsonValue::array());
  EXPECT_EQ(j["journalLine"], "Niciun joc găsit încă.");
}

// The lobby helper: null unless the championship includes the user; else
// the program's line, note texts, the one button with its value, and each
// drawn player's mark in the words and colour class the panel shows.
TEST(WebState, TheLobbyAsThePanelShowsIt) {
  overlaySeries series;
  series.Teams = {{1, {{"Ana", std::nullopt}, {"Bogdan#EUNE", std::nullopt}}},
                  {2, {{"Cezar#EUW", std::nullopt}, {"Dana", std::nullopt}}}};
  // Ana belongs to the first team but sits in customTeam200, Bogdan and Cezar are where they
  // should be, and Dana is absent. That gives one wrong, two present and one missing in the line
  // checked below.
  const auto lobby = decodeLobby(R"({"gameConfig":{"customTeam100":[{"summonerName":"Bogdan"}],)"
                                 R"("customTeam200":[{"summonerName":"Ana"},{"summonerName":"Cezar"}]}})");
  ASSERT_TRUE(lobby);
  surfaceSnapshot s = loaded();
  const uiState ui = liveUi();
  lobbyView& v = s.Lobby;
  v.Read = true;
  v.ClientFound = true;
  // A championship without the user: no lobby at all.
  v.Plan = planLobby(series, {"Zed", "Zed"}, std::nullopt);
  EXPECT_TRUE(parsed(written(ui, s))["lobby"].is_null());

  // The user is in the championship but no lobby was passed to the plan, so the one button offers
  // to create it and there are no teams to draw yet.
  v.Plan = planLobby(series, {"Ana", "Ana"}, std::nullopt);
  EXPECT_EQ(parsed(written(ui, s))["lobby"],
            parsed(R"({"button":"createLobby","buttonLabel":"Creează lobby","byHand":"","credentials":"",)"
                   R"("failure":"","joinTeam":"","line":"Niciun lobby deschis","teams":[]})"));

  v.Lobby = *lobby;
  // The plan is a stored result, so it has to be worked out again once the lobby is there; setting
  // v.Lobby alone would leave the old button in place.
  v.Plan = planLobby(series, {"Ana", "Ana"}, v.Lobby);
  v.Created = lobbyCredentials{"Campionat", "k3Y9pQ2m"};
  v.Failure = "Nu am găsit jucătorul Cezar#EUW.";
  const jsonValue j = parsed(written(ui, s))["lobby"];
  EXPECT_EQ(j["line"], "2/4 în lobby · 1 în echipa greșită · 1 lipsă");
  // Dana is missing too, but with the user on the wrong side the single button is used to move the
  // user. joinTeam carries the team's number as text, and it is empty when the button does
  // something else.
  EXPECT_EQ(j["button"], "joinTeam");
  EXPECT_EQ(j["joinTeam"], "1");
  EXPECT_EQ(j["buttonLabel"], "Treci în echipa albastră");
  EXPECT_EQ(j["credentials"], "Parolă: k3Y9pQ2m · Lobby: Campionat");
  EXPECT_EQ(j["failure"], "Nu am găsit jucătorul Cezar#EUW.");
  // Names are compared without the tag when one side lacks it, as with Bogdan. Dana has no tag in
  // the championship and is the one listed for inviting by hand.
  EXPECT_EQ(j["byHand"], "de invitat din client: Dana");
  ASSERT_EQ(j["teams"].size(), 2u);
  EXPECT_EQ(j["teams"][0], parsed(R"({"players":[{"name":"Ana","tone":"wrong","user":true,"word":"în echipa greșită"},)"
                                  R"({"name":"Bogdan#EUNE","tone":"present","user":false,"word":"în lobby"}],)"
                                  R"("side":1,"title":"Echipa albastră"})"));
  EXPECT_EQ(j["teams"][1]["title"], "Echipa roșie");
  EXPECT_EQ(j["teams"][1]["players"][1]["tone"], "missing");
  EXPECT_EQ(j["teams"][1]["players"][1]["word"], "neinvitat");

  // No client: that line and nothing else.
  v.ClientFound = false;
  v.ReadProblem = errLobbyNoClient.text;
  EXPECT_EQ(parsed(written(ui, s))["lobby"],
            parsed(R"({"button":"","buttonLabel":"","byHand":"","credentials":"","failure":"","joinTeam":"",)"
                   R"("line":"Deschide League of Legends pentru lobby.","teams":[]})"));
}

TEST(WebPublisher, OpeningTheJournalSendsANewState) {
  std::vector<std::string> sent;
  webPublisher publisher([&](const std::string& script) { sent.push_back(script); });
  fixedSource source;
  source.s = loaded();
  uiState& ui = source.ui();
  // ui refers to the source's own state, so this assignment and the changes below are what the
  // publisher reads.
  ui = liveUi();
  ui.currentTab = overlayTab::profile;
  ui.showPair = false;
  ASSERT_TRUE(publisher.publishWebUI(source.core));
  ui.journalOpen = true;  // the same snapshot
  // Publishing compares the whole written text, so a change in the UI state alone is enough for a
  // new send, even when the snapshot is the same.
  EXPECT_TRUE(publisher.publishWebUI(source.core));
  EXPECT_EQ(parsed(publisher.lastWebState())["journalOpen"], true);
}

TEST(WebPublisher, UnchangedStateIsSentOnce) {
  std::vector<std::string> sent;
  webPublisher publisher([&](const std::string& script) { sent.push_back(script); });
  fixedSource source;
  source.s = loaded();
  uiState& ui = source.ui();
  ui = liveUi();
  // The result tells whether a script was sent: true for the first state, false when the same
  // state is written again.
  EXPECT_TRUE(publisher.publishWebUI(source.core));
  EXPECT_FALSE(publisher.publishWebUI(source.core));
  ASSERT_EQ(sent.size(), 1u);
  // The state travels as a string the page parses: the literal is the text.
  EXPECT_EQ(test::stateInScript(sent[0]), publisher.lastWebState()) << sent[0];
  // The publisher remembers the text itself, and it is the same text that building and writing the
  // state directly gives.
  EXPECT_EQ(publisher.lastWebState(), written(ui, source.s));

  ui.currentTab = overlayTab::overall;
  EXPECT_TRUE(publisher.publishWebUI(source.core));
  EXPECT_EQ(sent.size(), 2u);

  // A new page gets the full state again.
  publisher.forgetLastState();
  EXPECT_TRUE(publisher.publishWebUI(source.core));
  EXPECT_EQ(sent.size(), 3u);
  // The state did not change between the two sends, so the new page gets exactly the script the
  // old one had.
  EXPECT_EQ(sent[2], sent[1]);
}

TEST(WebPublisher, NothingIsBuiltUnlessLiveShownAndRunning) {
  struct stateCase {
    // Each case breaks one of the three conditions and keeps the other two, so each is shown to
    // stop publishing by itself.
    bool active, visible, shutting;
  } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
  for (const auto& c : cases) {
    int sent = 0;
    webPublisher publisher([&](const std::string&) { ++sent; });
    fixedSource source;
    uiState& ui = source.ui();
    ui.webActive = c.active;
    ui.surfaceVisible = c.visible;
    ui.shuttingDown = c.shutting;
    EXPECT_FALSE(publisher.publishWebUI(source.core));
    EXPECT_EQ(sent, 0);
    // The flags are checked before a snapshot is taken, so a hidden or closing page does not cost
    // the work of collecting the state.
    EXPECT_EQ(source.taken, 0);
  }
}

TEST(WebPublisher, AStateThatCannotBeWrittenIsNotSent) {
  int sent = 0;
  webPublisher publisher([&](const std::string&) { ++sent; });
  fixedSource source;
  source.s = loaded();
  source.ui() = liveUi();
  ASSERT_TRUE(publisher.publishWebUI(source.core));
  const std::string before = publisher.lastWebState();
  // JSON has no way to write NaN, so writing this rating fails and with it the whole state; no
  // partial state goes out.
  source.s.Content.Players = {row("x", std::numeric_limits<double>::quiet_NaN(), 1, 1, 1, 1, 1, "A", "A")};
  EXPECT_FALSE(publisher.publishWebUI(source.core));
  EXPECT_EQ(sent, 1);
  // The remembered text stays the last one really sent. If it were replaced on failure, the
  // comparison for the next state would no longer be against what the page holds.
  EXPECT_EQ(publisher.lastWebState(), before);
}

}  // namespace
}  // namespace qv
