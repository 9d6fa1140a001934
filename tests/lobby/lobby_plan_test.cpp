// The lobby plan (the drawn teams against the client's lobby) and the pure
// parts of the lobby requests: decoding both name eras, the create body, the
// lobby name and password, the look-up path, the client's message.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "lobby/lobby_client.h"
#include "lobby/lobby_plan.h"

namespace qv {
namespace {

using enum lobbyMark;

// Builds a drawn series from plain names. The part after # stays inside the player's name, so
// "Bogdan#EUNE" is one tagged player and "Dana" one without a tag; the second member of each
// player is left empty.
overlaySeries drawn(std::vector<std::string> blue, std::vector<std::string> red) {
  overlaySeries s;
  s.Name = "Campionat 12";
  seriesTeam b{1, {}}, r{2, {}};
  for (auto& n : blue) b.Players.push_back({n, std::nullopt});
  for (auto& n : red) r.Players.push_back({n, std::nullopt});
  // Red first: teams are taken by their number, not their order.
  s.Teams = {r, b};
  return s;
}

// A lobby in the current clients' shape (Riot IDs) or the older one
// (summonerName); each person written as the JSON object the client sends.
std::string current(const char* gameName, const char* tag, std::int64_t id = 0) {
  // The values are pasted in unescaped, so a name with a quote or backslash would break the JSON.
  // Everyone gets the same puuid and, unless one is given, id 0, so neither can tell two people
  // apart in the table; gameName and tagLine have to.
  return std::string(R"({"gameName":")") + gameName + R"(","tagLine":")" + tag +
         R"(","puuid":"p","summonerId":)" + std::to_string(id) + "}";
}
std::string old(const char* summonerName, std::int64_t id = 0) {
  // No gameName, tagLine or puuid key is written at all, so the decoder has to take the name from
  // summonerName.
  return std::string(R"({"summonerName":")") + summonerName + R"(","summonerId":)" + std::to_string(id) + "}";
}
std::string invitation(const char* name, const char* state, std::int64_t id = 0) {
  // The name goes in as given, with or without a tag, and the state as raw text, which lets the
  // rows use "Kicked" or "Error" as well as the usual ones.
  return std::string(R"({"toSummonerName":")") + name + R"(","state":")" + state + R"(","toSummonerId":)" +
         std::to_string(id) + "}";
}
std::string join(const std::vector<std::string>& items) {
  std::string out;
  // The comma depends on what is already written, so the first item gets none: two items give a,b
  // and an empty list gives "", which leaves a valid empty array between the brackets. Items must
  // not be empty strings, or a comma would go missing.
  for (const auto& i : items) out += (out.empty() ? "" : ",") + i;
  return out;
}
std::string lobbyJson(std::vector<std::string> blue, std::vector<std::string> red,
                      std::vector<std::string> spectators = {}, std::vector<std::string> invitations = {}) {
  // The members list repeats the people on both sides and the spectators, so each person stands in
  // the reply twice, under a place and under members. Only the place tells the side; a plan that
  // counted both would find too many.
  std::vector<std::string> members = blue;
  members.insert(members.end(), red.begin(), red.end());
  members.insert(members.end(), spectators.begin(), spectators.end());
  return R"({"gameConfig":{"isCustom":true,"customLobbyName":"Campionat 12","customTeam100":[)" + join(blue) +
         R"(],"customTeam200":[)" + join(red) + R"(],"customSpectators":[)" + join(spectators) +
         R"(]},"members":[)" + join(members) + R"(],"invitations":[)" + join(invitations) + "]}";
}

// One row of the table: the four arguments of planLobby first, then what the plan must say. Rows
// are filled by position, so a new field belongs at the end with a default, as ambiguous has.
struct planCase {
  const char* what;
  overlaySeries series;
  lobbyIdentity me;
  std::optional<std::string> lobby;  // nothing: in no lobby
  // Ids already looked up, keyed by the roster name: {"Bogdan#EUNE", 77} finds Bogdan under any
  // name his lobby entry carries, as long as its summonerId is 77.
  knownSummoners known;
  std::vector<std::pair<std::string, lobbyMark>> marks;  // draw order, blue first
  // 1 for blue, 2 for red, 0 when the user is in neither team.
  int userSide;
  bool userWrongSide;
  std::string summary;
  // Players marked notInvited whose name has a tag, in draw order. One who declined is in neither
  // this list nor byHand, so he is not asked again.
  std::vector<std::string> candidates;
  // Players marked notInvited whose name has no tag; the user has to invite them in the client.
  std::vector<std::string> byHand;
  // Roster names that are equal before the #, such as Ana#EUW and Ana#EUNE. The flag comes from
  // the roster alone: it stays set even when a full Riot ID or an id has told the two apart.
  std::vector<std::string> ambiguous = {};
};

const overlaySeries kFour = drawn({"Ana", "Bogdan#EUNE"}, {"Cezar#EUW", "Dana"});
// The roster name, then the League name. They differ on purpose: Ana is found in the lobby as
// AnaLeague, which no roster name would match.
const lobbyIdentity kAna{"Ana", "AnaLeague#EUW"};

// In each row the summary can be worked out from the marks. In the second, Ana is present, Cezar
// (red) sits on blue and Dana among the spectators, Bogdan has a pending invitation: 1 present, 2
// on the wrong side, 1 invited, 4 in all. Parts that are zero do not appear.
std::vector<planCase> planCases() {
  return {
      {"no lobby: everyone still to invite, the tagged ones through the client",
       kFour, kAna, std::nullopt, {},
       {{"Ana", notInvited}, {"Bogdan#EUNE", notInvited}, {"Cezar#EUW", notInvited}, {"Dana", notInvited}},
       1, false, "Niciun lobby deschis", {"Bogdan#EUNE", "Cezar#EUW"}, {"Dana"}},
      {"current names: the user by League name, a red player on blue, one among the spectators, one invited",
       kFour, kAna,
       lobbyJson({current("AnaLeague", "EUW"), current("cezar", "euw")}, {}, {current("Dana", "RO")},
                 {invitation("Bogdan#EUNE", "Pending")}),
       {},
       {{"Ana", present}, {"Bogdan#EUNE", invited}, {"Cezar#EUW", wrongSide}, {"Dana", wrongSide}},
       1, false, "1/4 în lobby · 2 în echipa greșită · 1 invitat", {}, {}},
      {"old names: summonerName without tags, any case; a declined and a kicked invitation",
       kFour, kAna,
       lobbyJson({old("analeague")}, {old("DANA")}, {},
                 {invitation("Cezar", "Declined"), invitation("Bogdan", "Kicked")}),
       {},
       {{"Ana", present}, {"Bogdan#EUNE", notInvited}, {"Cezar#EUW", declined}, {"Dana", present}},
       1, false, "2/4 în lobby · 1 a refuzat · 1 lipsă", {"Bogdan#EUNE"}, {}},
      {"the last invitation of a player says where things stand",
       kFour, kAna,
       lobbyJson({old("AnaLeague")}, {}, {},
                 {invitation("Cezar#EUW", "Declined"), invitation("Cezar#EUW", "Pending"),
                  invitation("Dana", "Error"), invitation("Bogdan#EUNE", "Accepted")}),
       {},
       {{"Ana", present}, {"Bogdan#EUNE", invited}, {"Cezar#EUW", invited}, {"Dana", notInvited}},
       1, false, "1/4 în lobby · 2 invitați · 1 lipsă", {}, {"Dana"}},
      {"two roster players with one base name: a name without a tag matches neither",
       drawn({"Ana#EUW", "Ana#EUNE"}, {"Cezar", "Dana"}), {"Cezar", "Cezar"},
       lobbyJson({old("Ana")}, {old("Cezar")}, {}, {invitation("ana", "Pending")}), {},
       {{"Ana#EUW", notInvited}, {"Ana#EUNE", notInvited}, {"Cezar", present}, {"Dana", notInvited}},
       2, false, "1/4 în lobby · 3 lipsă", {"Ana#EUW", "Ana#EUNE"}, {"Dana"}, {"Ana#EUW", "Ana#EUNE"}},
      {"two roster players with one base name: the whole Riot ID or a looked-up id tells them apart",
       drawn({"Ana#EUW", "Ana#EUNE"}, {"Cezar", "Dana"}), {"Cezar", "Cezar"},
       lobbyJson({current("ANA", "eune")}, {current("Ana", "EUW", 41)}), {{"Ana#EUW", 41}},
       {{"Ana#EUW", wrongSide}, {"Ana#EUNE", present}, {"Cezar", notInvited}, {"Dana", notInvited}},
       2, false, "1/4 în lobby · 1 în echipa greșită · 2 lipsă", {}, {"Dana"}, {"Ana#EUW", "Ana#EUNE"}},
      {"a player on a side and among the spectators counts where the side says",
       kFour, kAna,
       lobbyJson({current("AnaLeague", "EUW"), current("Dana", "RO")}, {current("Cezar", "EUW")},
                 {current("Cezar", "EUW"), current("Dana", "RO")}),
       {},
       {{"Ana", present}, {"Bogdan#EUNE", notInvited}, {"Cezar#EUW", present}, {"Dana", wrongSide}},
       1, false, "2/4 în lobby · 1 în echipa greșită · 1 lipsă", {"Bogdan#EUNE"}, {}},
      {"the user on the other side",
       kFour, kAna, lobbyJson({}, {current("AnaLeague", "EUW"), current("Cezar", "EUW")}), {},
       {{"Ana", wrongSide}, {"Bogdan#EUNE", notInvited}, {"Cezar#EUW", present}, {"Dana", notInvited}},
       1, true, "1/4 în lobby · 1 în echipa greșită · 2 lipsă", {"Bogdan#EUNE"}, {"Dana"}},
      {"the user is no player of the championship",
       kFour, {"Zed", "Zed#EUW"}, lobbyJson({current("Zed", "EUW"), current("Ana", "X")}, {}), {},
       {{"Ana", present}, {"Bogdan#EUNE", notInvited}, {"Cezar#EUW", notInvited}, {"Dana", notInvited}},
       0, false, "1/4 în lobby · 3 lipsă", {"Bogdan#EUNE", "Cezar#EUW"}, {"Dana"}},
      {"a looked-up player found by id under a new name; everyone in place",
       kFour, kAna,
       lobbyJson({current("AnaLeague", "EUW"), current("Renamed", "NEW", 77)},
                 {current("Cezar", "EUW"), old("dana")}),
       {{"Bogdan#EUNE", 77}},
       {{"Ana", present}, {"Bogdan#EUNE", present}, {"Cezar#EUW", present}, {"Dana", present}},
       1, false, "4/4 în lobby", {}, {}},
  };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// planCase. Without it a failing row would be printed as raw bytes instead of its description.
void PrintTo(const planCase& c, std::ostream* os) { *os << c.what; }

class LobbyPlan : public ::testing::TestWithParam<planCase> {};

// Each row's lobby goes through decodeLobby before planLobby, so the table also checks that the
// decoded form holds what the plan needs.
TEST_P(LobbyPlan, MarksCountsAndRequests) {
  const planCase& c = GetParam();
  std::optional<lobbyReply> lobby;
  // With no JSON the optional stays empty, which is different from a lobby with nobody in it: only
  // the first gives Lobby false.
  if (c.lobby) {
    auto decoded = decodeLobby(*c.lobby);
    ASSERT_TRUE(decoded) << decoded.error().detail();
    lobby = *decoded;
  }
  const lobbyPlan plan = planLobby(c.series, c.me, lobby, c.known);
  ASSERT_TRUE(plan.Drawn);
  EXPECT_EQ(plan.Lobby, lobby.has_value());
  // Fatal, because the next lines index both teams.
  ASSERT_EQ(plan.Teams.size(), 2u);
  EXPECT_EQ(plan.Teams[0].Side, 1);
  EXPECT_EQ(plan.Teams[1].Side, 2);
  std::vector<std::pair<std::string, lobbyMark>> marks;
  std::set<std::string> ambiguous;
  std::string user;
  for (const auto& team : plan.Teams) {
    for (const auto& p : team.Players) {
      marks.emplace_back(p.Name, p.Mark);
      if (p.Ambiguous) ambiguous.insert(p.Name);
      // Appended rather than assigned, so if several players were marked as the user, the message
      // of the check below would show all their names.
      if (p.User) user += p.Name;
    }
  }
  EXPECT_EQ(marks, c.marks);
  EXPECT_EQ(plan.UserSide, c.userSide);
  EXPECT_EQ(user.empty(), c.userSide == 0) << user;
  EXPECT_EQ(plan.UserWrongSide, c.userWrongSide);
  EXPECT_EQ(plan.Summary, c.summary);
  EXPECT_EQ(plan.InviteCandidates, c.candidates);
  EXPECT_EQ(plan.InviteByHand, c.byHand);
  // Compared as sets, so order does not count here; marks, candidates and byHand are compared in
  // order.
  EXPECT_EQ(ambiguous, std::set<std::string>(c.ambiguous.begin(), c.ambiguous.end()));
  EXPECT_EQ(plan.Total, static_cast<int>(c.marks.size()));
  // Every player falls under exactly one mark, so the five counts must add up to the total.
  EXPECT_EQ(plan.Present + plan.WrongSide + plan.Invited + plan.Declined + plan.NotInvited, plan.Total);
}

// Test names may not hold the spaces and punctuation of the descriptions, so a row is named by its
// index, from Case0. A row put in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(Table, LobbyPlan, ::testing::ValuesIn(planCases()),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(LobbyPlanDraw, NeedsOneBlueAndOneRedTeam) {
  overlaySeries one = kFour;
  // The helper puts red first, so this removes blue and leaves only team 2. Below, Teams[0] is red
  // too: the second series ends up with two teams numbered 1, the third with numbers 3 and 1.
  one.Teams.pop_back();
  overlaySeries twice = kFour;
  twice.Teams[0].Number = 1;
  overlaySeries third = kFour;
  third.Teams[0].Number = 3;
  for (const overlaySeries* s : {&one, &twice, &third}) {
    const lobbyPlan plan = planLobby(*s, kAna, std::nullopt);
    EXPECT_FALSE(plan.Drawn);
    EXPECT_TRUE(plan.Teams.empty());
    EXPECT_EQ(plan.Summary, "");
    EXPECT_TRUE(plan.InviteCandidates.empty());
  }
}

TEST(LobbySummary, LeavesOutZeroPartsAndAgreesInNumber) {
  // Filled by hand with no teams, so the summary has to come from the flags and counts alone.
  lobbyPlan p;
  p.Drawn = p.Lobby = true;
  p.Total = 10;
  p.Present = 8;
  p.WrongSide = 1;
  p.NotInvited = 1;
  EXPECT_EQ(lobbySummary(p), "8/10 în lobby · 1 în echipa greșită · 1 lipsă");
  p.Present = 4;
  p.WrongSide = 0;
  p.Invited = 2;
  p.Declined = 2;
  p.NotInvited = 2;
  EXPECT_EQ(lobbySummary(p), "4/10 în lobby · 2 invitați · 2 au refuzat · 2 lipsă");
  // The counts are still set; without a lobby they must not show.
  p.Lobby = false;
  EXPECT_EQ(lobbySummary(p), kNoLobbySummary);
}

// ---- the lobby reply ------------------------------------------------------------

TEST(LobbyReply, DecodesBothNameErasAndLeavesAbsentPartsEmpty) {
  // The outer key is GameConfig here and gameConfig in lobbyJson, and both must decode. A null
  // list becomes an empty one, and an unknown key such as partyId does no harm.
  auto reply = decodeLobby(
      R"({"GameConfig":{"isCustom":true,"customLobbyName":"C","customTeam100":[{"gameName":"Ana","tagLine":"EUW","summonerId":5,"puuid":"pa","isLeader":true}],
          "customTeam200":[{"summonerName":"Bogdan","summonerId":6}],"customSpectators":null},
          "members":[{"gameName":"Ana","tagLine":""},{"summonerName":"Bogdan","gameName":""}],
          "invitations":[{"toSummonerId":9,"toSummonerName":"Cezar#EUW","state":"Pending"}],"partyId":"x"})");
  ASSERT_TRUE(reply) << reply.error().detail();
  EXPECT_TRUE(reply->GameConfig.Custom);
  EXPECT_EQ(reply->GameConfig.LobbyName, "C");
  ASSERT_EQ(reply->GameConfig.Team100.size(), 1u);
  EXPECT_EQ(reply->GameConfig.Team100[0].name(), "Ana#EUW");
  EXPECT_EQ(reply->GameConfig.Team100[0].SummonerID, 5);
  EXPECT_TRUE(reply->GameConfig.Team100[0].Leader);
  ASSERT_EQ(reply->GameConfig.Team200.size(), 1u);
  EXPECT_EQ(reply->GameConfig.Team200[0].name(), "Bogdan");
  EXPECT_TRUE(reply->GameConfig.Spectators.empty());
  ASSERT_EQ(reply->Members.size(), 2u);
  // An empty tagLine must not leave a # at the end, and an empty gameName, as in the next entry,
  // falls back to summonerName.
  EXPECT_EQ(reply->Members[0].name(), "Ana");
  EXPECT_EQ(reply->Members[1].name(), "Bogdan");
  ASSERT_EQ(reply->Invitations.size(), 1u);
  EXPECT_EQ(reply->Invitations[0].ToSummonerID, 9);
  EXPECT_EQ(reply->Invitations[0].State, "Pending");
}

TEST(LobbyReply, RefusesWhatIsNotALobby) {
  // Nothing at all, JSON cut short, text in place of a list, and text in place of a number: all
  // four must end in the same error, not in a half-filled lobby.
  for (const char* body : {"", "[1", R"({"gameConfig":{"customTeam100":"Ana"}})", R"({"members":[{"summonerId":"x"}]})"}) {
    auto reply = decodeLobby(body);
    ASSERT_FALSE(reply) << body;
    EXPECT_TRUE(reply.error().is(errLobbyAnswer));
  }
}

// ---- what the requests carry -------------------------------------------------------

TEST(LobbyRequests, CreateBodyIsTheCustomFiveVersusFive) {
  // The text is compared exactly, so key order and spacing count too. The quotes in the name check
  // that it is escaped, not pasted in.
  EXPECT_EQ(createLobbyBody("Campionat \"12\"", "aB3dE6gH"),
            R"({"customGameLobby":{"configuration":{"gameMode":"CLASSIC","gameMutator":"","gameServerRegion":"",)"
            R"("mapId":11,"mutators":{"id":1},"spectatorPolicy":"AllAllowed","teamSize":5},)"
            R"("lobbyName":"Campionat \"12\"","lobbyPassword":"aB3dE6gH"},"isCustom":true})");
}

TEST(LobbyRequests, LobbyNameIsCutBetweenCharacters) {
  const std::string thirty(30, 'x');
  struct nameCase {
    std::string in;
    std::string out;
  };
  // The limit counts UTF-8 bytes, not characters: ă takes two and the emoji four. Spaces are
  // trimmed before the cut and again after it: in the last row ă would end at byte 33 and is
  // dropped, which leaves the space at byte 31 to be removed.
  const nameCase cases[] = {
      {"Campionat 12", "Campionat 12"},
      {"  Campionat 12  ", "Campionat 12"},
      {"", "Quarvelin"},
      {"   ", "Quarvelin"},
      {thirty + "ăb", thirty + "ă"},         // 32 bytes exactly
      {thirty + "xă", thirty + "x"},         // the ă would end at byte 33
      {thirty + "x😀", thirty + "x"},        // four bytes from byte 32
      {std::string(40, 'y'), std::string(32, 'y')},
      {thirty + " ăb", thirty},              // no space left at the end
  };
  for (const auto& c : cases) {
    const std::string name = lobbyNameFor(c.in);
    EXPECT_EQ(name, c.out) << c.in;
    EXPECT_LE(name.size(), kLobbyNameLimit);
  }
}

TEST(LobbyRequests, PasswordIsEightLettersAndDigits) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    auto password = newLobbyPassword();
    ASSERT_TRUE(password) << password.error().text();
    ASSERT_EQ(password->size(), kLobbyPasswordLength);
    // Plain ranges instead of std::isalnum, whose answer depends on the locale and which is
    // undefined for negative char values.
    EXPECT_TRUE(std::all_of(password->begin(), password->end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    })) << *password;
    // The set drops repeats, so its size at the end is the number of different passwords.
    seen.insert(*password);
  }
  // Twenty draws from 62^8 passwords: equal ones mean the source is not random.
  EXPECT_EQ(seen.size(), 20u);
}

TEST(LobbyRequests, PathsEscapeTheRiotIdAndNameOnlyTwoTeams) {
  // An unescaped # would start the fragment and cut the tag off the query. Spaces become %20, and
  // a real + becomes %2B because many servers read + as a space. Other letters are escaped byte by
  // byte, so Ă gives %C4%82.
  EXPECT_EQ(summonerLookupPath("Ana#EUW"), "/lol-summoner/v1/summoners?name=Ana%23EUW");
  EXPECT_EQ(summonerLookupPath("Ana Maria#EU W"), "/lol-summoner/v1/summoners?name=Ana%20Maria%23EU%20W");
  EXPECT_EQ(summonerLookupPath("A+B&c=d#1/2"), "/lol-summoner/v1/summoners?name=A%2BB%26c%3Dd%231%2F2");
  EXPECT_EQ(summonerLookupPath("Ăla#RO"), "/lol-summoner/v1/summoners?name=%C4%82la%23RO");
  EXPECT_EQ(joinTeamPath(1), "/lol-lobby/v2/lobby/team/TEAM1");
  EXPECT_EQ(joinTeamPath(2), "/lol-lobby/v2/lobby/team/TEAM2");
  // For a number that is no team the path is empty, not a guess at a side.
  EXPECT_EQ(joinTeamPath(0), "");
  EXPECT_EQ(joinTeamPath(3), "");
}

TEST(LobbyRequests, ClientMessageIsQuotedCappedAndEscaped) {
  struct messageCase {
    leagueReply reply;
    std::string out;
  };
  // A line break in the message comes out as a backslash and an n, which keeps the text on one
  // line. When the message is empty, not a string, or the body is not JSON, the status code stands
  // in for it.
  const messageCase cases[] = {
      {{400, R"({"errorCode":"RPC_ERROR","message":"Lobby name too long"})"}, "Lobby name too long"},
      {{403, R"({"message":"two\nlines"})"}, "two\\nlines"},
      {{500, R"({"message":""})"}, "răspuns 500"},
      {{500, R"({"message":7})"}, "răspuns 500"},
      {{502, "<html>bad gateway</html>"}, "răspuns 502"},
  };
  for (const auto& c : cases) EXPECT_EQ(clientMessage(c.reply), c.out) << c.reply.Body;
  const std::string longMessage = clientMessage({400, R"({"message":")" + std::string(500, 'm') + R"("})"});
  // The cap is in bytes and includes the ellipsis, which takes three of them in UTF-8.
  EXPECT_LE(longMessage.size(), kClientMessageCap);
  EXPECT_TRUE(longMessage.ends_with("…"));
}

}  // namespace
}  // namespace qv
