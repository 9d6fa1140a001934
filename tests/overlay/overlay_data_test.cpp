// The pure operations on overlay content, and the records' JSON.
#include "overlay/overlay_data.h"

#include "base/url.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// The key names the data a request needs, so requests with equal keys share one cached load. The
// two leaderboards both give "ranks" because they are two orders of the same rows. Force, Visible
// and RefreshID do not enter the key, and a player's name counts only on the tabs that load by
// player.
TEST(OverlayRequest, Keys) {
  struct loadCase {
    overlayRequest r;
    const char* key;
  } cases[] = {
      {{.Tab = overlayTab::live, .Player = "x", .Force = true}, "0"},
      {{.Tab = overlayTab::championship}, "1"},
      {{.Tab = overlayTab::last10}, "ranks"},
      {{.Tab = overlayTab::overall, .Visible = true, .RefreshID = 9}, "ranks"},
      {{.Tab = overlayTab::profile, .Player = "Ana"}, "profile:Ana"},
      {{.Tab = overlayTab::player, .Player = "Ana"}, "builds:Ana"},
      {{.Tab = overlayTab::recommendations, .Champion = "kaisa"}, "recommendations:kaisa"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.r.key(), c.key);
}

// The item list arrives in three forms: an array, a string that holds an array, or null, which
// gives an empty list. A list keeps its first seven entries, so nine become 1 to 7. A timestamp
// sent as a number is kept as text.
TEST(OverlayRecords, ItemListIsTolerant) {
  historyReply h;
  ASSERT_TRUE(decodeJson(R"({"ok":true,"matches":[
      {"game_id":"1","items":[1,2,3,4,5,6,7,8,9],"timestamp":1712345678901},
      {"game_id":"2","items":"[3031, 6672]"},
      {"game_id":"3","items":null}]})",
                         h));
  ASSERT_EQ(h.Matches.size(), 3u);
  EXPECT_EQ(h.Matches[0].Items, (itemList{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(std::string(h.Matches[0].Timestamp), "1712345678901");
  EXPECT_EQ(h.Matches[1].Items, (itemList{3031, 6672}));
  EXPECT_TRUE(h.Matches[2].Items.empty());

  // A string that does not hold an array of numbers fails the decoding of the whole reply, not
  // just of its own match. The empty string is such a case, unlike null.
  for (const char* bad : {R"({"matches":[{"items":""}]})", R"({"matches":[{"items":"[1,\"x\"]"}]})",
                          R"({"matches":[{"items":"{}"}]})"}) {
    historyReply r;
    EXPECT_FALSE(decodeJson(bad, r)) << bad;
  }
}

// The last10 keys fill the fields ending in 10 and the all_time keys those ending in 100. A null
// is_recent_active leaves Recent without a value, which is not the same as false.
TEST(OverlayRecords, BoardPlayerKeys) {
  playersReply r;
  ASSERT_TRUE(decodeJson(R"({"ok":true,"players":[{"discord_username":"ana","overall_rating":7.5,
      "all_time_rating":6.25,"last10_total":10,"last10_wins":6,"all_time_matches":40,"all_time_wins":22,
      "is_recent_active":null,"last10_most_played_champion":{"name":"Ahri"},"most_played_champion":{"name":"Lux"}}]})",
                         r));
  ASSERT_EQ(r.Players.size(), 1u);
  const auto& p = r.Players[0];
  EXPECT_EQ(p.Name, "ana");
  EXPECT_EQ(p.Rating10, 7.5);
  EXPECT_EQ(p.Rating100, 6.25);
  EXPECT_EQ(p.Wins100, 22);
  EXPECT_FALSE(p.Recent.has_value());
  EXPECT_EQ(p.Champion10.Name, "Ahri");
  EXPECT_EQ(p.Champion100.Name, "Lux");
}

// Recent is left unset by default, and only an explicit false takes a player off the board.
boardPlayer row(const char* name, double r10, std::int64_t g10, std::int64_t w10, double r100 = 0,
                std::int64_t g100 = 0, std::int64_t w100 = 0, std::optional<bool> recent = std::nullopt) {
  boardPlayer p;
  p.Name = name;
  p.Rating10 = r10;
  p.Games10 = g10;
  p.Wins10 = w10;
  p.Rating100 = r100;
  p.Games100 = g100;
  p.Wins100 = w100;
  p.Recent = recent;
  return p;
}

std::vector<std::string> names(const std::vector<boardPlayer>& ps) {
  std::vector<std::string> out;
  for (const auto& p : ps) out.push_back(p.Name);
  return out;
}

// Rating decides first, then win rate. On the last-10 board half, tie and zero all have 7.5, and
// their win rates of 5/10, 2/4 and 0 put zero last. On Overall top and half both have 8, and 15/20
// beats 10/20. Overall needs 10 all-time matches: zero has exactly 10 and stays, low has 9 and
// goes in spite of its rating of 9.
TEST(RankedPlayers, FiltersAndOrders) {
  const std::vector<boardPlayer> in = {
      row("zero", 7.5, 0, 0, 5, 10, 0),          // win rate 0, no division by zero
      row("low", 6, 10, 9, 9, 9, 9),             // 9 all-time matches: not on Overall
      row("half", 7.5, 10, 5, 8, 20, 10),
      row("idle", 9, 10, 10, 9, 50, 50, false),  // not recently active
      row("top", 8, 10, 3, 8, 20, 15, true),
      row("tie", 7.5, 4, 2, 4, 12, 1),           // same rating and win rate as half
  };
  EXPECT_EQ(names(rankedPlayers(in, overlayTab::last10)), (std::vector<std::string>{"top", "half", "tie", "zero", "low"}));
  EXPECT_EQ(names(rankedPlayers(in, overlayTab::overall)), (std::vector<std::string>{"top", "half", "zero", "tie"}));
  EXPECT_EQ(in[0].Name, "zero");  // the input keeps its order
}

livePlayer lp(std::string name, std::string riotId, std::string riotName, std::string team = "ORDER") {
  livePlayer p;
  p.Name = std::move(name);
  p.RiotID = std::move(riotId);
  p.RiotName = std::move(riotName);
  p.Team = std::move(team);
  p.Champion = "Ahri";
  return p;
}

// The shown name comes from the first source that is filled: the riot name, the riot id up to its
// tag, the summoner name up to its tag, and last the champion.
TEST(LivePlayer, Name) {
  EXPECT_EQ(lp("", "Ana#EUW", "").name(), "Ana");
  EXPECT_EQ(lp("Sum#X", "Ana#EUW", "Game").name(), "Game");
  EXPECT_EQ(lp("Sum#X", "", "").name(), "Sum");
  EXPECT_EQ(lp("", "", "").name(), "Ahri");
}

// The key is the name in small letters with spaces and punctuation dropped. The raw name wins when
// there is one, with or without its prefix, because the plain name can be translated: Macaco is
// still found as monkeyking through its raw name.
TEST(LivePlayer, ChampionKey) {
  struct loadCase {
    const char* champion;
    const char* raw;
    const char* key;
  } cases[] = {
      {"Kai'Sa", "", "kaisa"},
      {"Dr. Mundo", "", "drmundo"},
      {"Wukong", "", "monkeyking"},
      {"Macaco", "game_character_displayname_Wukong", "monkeyking"},
      {"Nunu & Willump", "game_character_displayname_Nunu", "nunu"},
      {"Ahri", "Ahri", "ahri"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    livePlayer p;
    p.Champion = c.champion;
    p.RawChampion = c.raw;
    EXPECT_EQ(p.championKey(), c.key) << c.champion;
  }
}

// The search goes from strict to loose: the exact riot id, then the full summoner name, then the
// name without its tag. The third player is there to share the base name "ana" with the first.
TEST(LiveGame, ActivePlayer) {
  liveGame g;
  g.Players = {lp("ana", "Ana#EUW", "Ana"), lp("Bogdan", "Bogdan#EUNE", "Bogdan"), lp("ana#2", "", "ANA ")};
  g.Active.RiotID = "bogdan#eune";
  EXPECT_EQ(g.activePlayer(), &g.Players[1]);  // exact id, any case

  g.Active = {};
  g.Active.Name = "Ana";
  EXPECT_EQ(g.activePlayer(), &g.Players[0]);  // summoner name equal ignoring case

  // Without a riot id, a name that matches two players by base finds no one,
  // and the search ends there.
  g.Players[0].Name = "other";
  // With the name and id gone, only the riot name still ties this player to "ana", as it does the
  // third one, so the next search has two candidates.
  g.Players[0].RiotID = "";
  g.Active.Name = "ana#KR";
  EXPECT_EQ(g.activePlayer(), nullptr);

  g.Players.pop_back();
  EXPECT_EQ(g.activePlayer(), &g.Players[0]);  // one match by base
  EXPECT_EQ(liveGame{}.activePlayer(), nullptr);
}

// Builds one team from each list, in the order given, with no ratings.
overlaySeries series(std::vector<std::string> a, std::vector<std::string> b) {
  overlaySeries s;
  for (auto* names : {&a, &b}) {
    seriesTeam t;
    for (auto& n : *names) t.Players.push_back({n, std::nullopt});
    s.Teams.push_back(std::move(t));
  }
  return s;
}

TEST(SeriesMatchesGame, Cases) {
  liveGame g;
  g.Players = {lp("", "Ana#EUW", "", "ORDER"),  lp("", "Bogdan#EUNE", "", "ORDER"), lp("", "Cezar", "", "ORDER"),
               lp("", "Dana", "", "ORDER"),     lp("", "MyLeague", "", "ORDER"),    lp("", "Flavia", "", "CHAOS"),
               lp("", "Gelu", "", "CHAOS"),     lp("", "Horia", "", "CHAOS"),       lp("", "Ioana", "", "CHAOS"),
               lp("", "Jean", "", "CHAOS")};
  // The second team plays on ORDER; the user's in-game name stands for the player key.
  auto s = series({"flavia", "Gelu", "Horia", "Ioana", "Jean#1"}, {"Ana", "bogdan", "Cezar", "Dana", "Emil"});
  EXPECT_TRUE(seriesMatchesGame(&s, &g, "Emil", "MyLeague#EUW"));
  EXPECT_FALSE(seriesMatchesGame(&s, &g, "", "MyLeague"));  // without a key the names differ

  // Four drawn players cannot stand for a side of five, even though all four are in the game.
  auto four = series({"Flavia", "Gelu", "Horia", "Ioana"}, {"Ana", "Bogdan", "Cezar", "Dana", "Emil"});
  EXPECT_FALSE(seriesMatchesGame(&four, &g, "Emil", "MyLeague"));

  liveGame odd = g;
  odd.Players[9].Team = "NEUTRAL";
  EXPECT_FALSE(seriesMatchesGame(&s, &odd, "Emil", "MyLeague"));

  overlaySeries three = s;
  // Two of the three teams still fit the game, but a series must have exactly two.
  three.Teams.push_back({});
  EXPECT_FALSE(seriesMatchesGame(&three, &g, "Emil", "MyLeague"));
  EXPECT_FALSE(seriesMatchesGame(nullptr, &g, "Emil", "MyLeague"));
}

// The two escapes are not interchangeable: a space is %20 in a path and + in a query. The slash
// must become %2F, or a name containing one would add a segment to the path.
TEST(Escapes, PathAndQuery) {
  EXPECT_EQ(escapePathSegment("Ana Maria/x#1?"), "Ana%20Maria%2Fx%231%3F");
  EXPECT_EQ(escapeQueryValue("kai sa&x=1"), "kai+sa%26x%3D1");
}

}  // namespace
}  // namespace qv
