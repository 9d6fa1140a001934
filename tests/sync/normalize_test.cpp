// Normalization of League client games into the site's records.
#include <gtest/gtest.h>

#include <functional>

#include "base/json.h"
#include "sync/match.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

// 2026-03-07 20:00 UTC, and a game created an hour before it.
const timePoint kNow = fromUnixSeconds(1772913600);
// Counted in milliseconds, as gameCreation is; tests divide by 1000 where they need seconds. It
// has to stay equal to the gameCreation literal in customGame, because the record's Timestamp is
// compared with it.
constexpr std::int64_t kCreated = 1772910000000;

// The roster mixes a plain name with a tagged one, so both forms go through matching. The alias
// Nobody leads to Zed, who is not among Players, and a player called Zed is expected to count as
// an outsider in the causes table.
remoteConfig roster() {
  remoteConfig c;
  c.Players = {"Ana", "Bogdan#EUNE", "Cezar"};
  c.Aliases = {{"Ani", "Ana"}, {"Nobody", "Zed"}};
  c.Owner = "Ana";
  return c;
}

// Only ids 1 and 2 are known. Cases that need a champion missing from the list use id 99, so
// adding 99 here would defeat them.
const std::map<std::int64_t, std::string> kChampions = {{1, "Annie"}, {2, "Olaf"}};

// A finished custom game in the old shape: identities apart, stats nested.
jsonValue customGame() {
  // Several values are chosen for the rules they exercise: fractions in goldEarned and the minion
  // counts for truncation, zero deaths for the ratio, items 3 to 5 left out, and augments
  // scattered among zeros. The second participant has only four statistics, so the record must
  // also cope with the rest being absent.
  return jsonValue::parse(R"({
    "gameId": 7001, "gameCreation": 1772910000000, "gameDuration": 1800,
    "gameType": "CUSTOM_GAME", "gameMode": "CLASSIC",
    "participantIdentities": [
      {"participantId": 1, "player": {"gameName": "Ana", "tagLine": "EUW"}},
      {"participantId": 2, "player": {"gameName": "bogdan", "tagLine": "EUNE"}}],
    "participants": [
      {"participantId": 1, "teamId": 100, "championId": 1, "stats": {
        "win": true, "kills": 3, "deaths": 0, "assists": 4, "goldEarned": 12000.9,
        "totalDamageDealtToChampions": 20000, "totalDamageTaken": 15000, "damageSelfMitigated": 9000,
        "totalHeal": 3000, "damageDealtToTurrets": 2500, "damageDealtToObjectives": 5000,
        "visionScore": 31, "largestMultiKill": 2, "champLevel": 16,
        "totalMinionsKilled": 150.5, "neutralMinionsKilled": 20.6, "totalTimeCCDealt": 12.5,
        "item0": 3020, "item1": 0, "item2": 6655, "item6": 3340,
        "playerAugment1": 0, "playerAugment2": 0, "playerAugment3": 12, "playerAugment4": 0,
        "playerAugment5": 7, "playerAugment6": 0}},
      {"participantId": 2, "teamId": 200, "championId": 2, "stats": {
        "win": false, "kills": 1, "deaths": 3, "assists": 1}}]
  })");
}

// Fixes the champion list and defaults the roster and the clock, so a test varies only the game.
// Under these defaults the unchanged game ended at 19:30, half an hour before kNow, and so counts
// as over.
result<Match> run(const jsonValue& game, const remoteConfig& config = roster(), timePoint now = kNow) {
  return normalize(game, kChampions, config, now);
}

// Follows one game through every conversion: milliseconds kept for the timestamp, 1800 seconds
// turned into 30 minutes, champion ids into names, and participants kept in the order of the game.
TEST(Normalize, BuildsTheSiteRecordOfAFinishedCustomGame) {
  auto m = run(customGame());
  // The streamed text is evaluated only when the assertion fails, so error() is not asked of a
  // successful result. ASSERT also leaves the test before m is dereferenced.
  ASSERT_TRUE(m) << m.error().text();
  EXPECT_EQ(m->ID, "7001");
  EXPECT_EQ(m->Timestamp, kCreated);
  EXPECT_DOUBLE_EQ(m->Duration, 30.0);
  EXPECT_EQ(m->GameType, "CUSTOM_GAME");
  ASSERT_EQ(m->Participants.size(), 2u);
  const auto& ana = m->Participants[0];
  EXPECT_EQ(ana.at("summoner_name"), "Ana#EUW");
  EXPECT_EQ(ana.at("champion"), "Annie");
  EXPECT_EQ(ana.at("gold"), 12000);
  // Truncating each count first would give 150 + 20 = 170; the sum 171.1 gives 171, so the result
  // shows the order of the steps.
  EXPECT_EQ(ana.at("cs"), 171);  // 150.5 + 20.6, added before truncation
  EXPECT_EQ(ana.at("cc_score"), 12.5);
  // Kills plus assists over deaths, with two decimals. Zero deaths divide as one, giving (3 + 4) /
  // 1 = 7.00 here, while the other player gets (1 + 1) / 3 = 0.67.
  EXPECT_EQ(ana.at("kda"), "7.00");
  // Items keep their seven slots: a missing or empty slot is written as 0, so the last entry is
  // still item6.
  EXPECT_EQ(ana.at("items"), jsonValue::parse("[3020,0,6655,0,0,0,3340]"));
  // Augments, unlike items, drop their zero slots and keep the order of the rest: slots 3 and 5
  // become 12 and 7.
  EXPECT_EQ(ana.at("augments"), jsonValue::parse("[12,7]"));
  EXPECT_EQ(ana.at("win"), true);
  const auto& bogdan = m->Participants[1];
  EXPECT_EQ(bogdan.at("summoner_name"), "Bogdan#EUNE");  // the game's tag replaces the roster's, never doubled
  EXPECT_EQ(bogdan.at("kda"), "0.67");
  EXPECT_EQ(bogdan.at("augments"), jsonValue::array());

  // Participants are written with their keys sorted, the record in field order.
  auto text = encodeJson(*m);
  ASSERT_TRUE(text);
  // With position 0, rfind can match only at the very start, which makes this a prefix test. It
  // also pins the duration being written as 30 and not 30.0.
  EXPECT_EQ(text->rfind(R"({"game_id":"7001","timestamp":1772910000000,"duration_minutes":30,)", 0), 0u) << *text;
  EXPECT_NE(text->find(R"({"assists":4,"augments":[12,7],"cc_score":12.5,"champion":"Annie","champion_id":1,)"),
            std::string::npos)
      << *text;
}

// Reshapes the old game instead of spelling out a second one, so both shapes must give the same
// names and statistics.
TEST(Normalize, ReadsTheNewShapeWithStatisticsAtTheTopLevel) {
  jsonValue g = customGame();
  g.erase("participantIdentities");
  for (auto& p : g["participants"]) {
    // The statistics have to be copied up before stats is emptied on the next line, or nothing
    // would be left to read.
    for (auto& [k, v] : p["stats"].items()) p[k] = v;
    p["stats"] = jsonValue::object();  // an empty stats object counts as absent
  }
  g["participants"][0]["riotIdGameName"] = "Ana";
  g["participants"][0]["riotIdTagline"] = "EUW";
  // No tag line is set for this player, so the record is expected to keep the roster's own
  // Bogdan#EUNE.
  g["participants"][1]["riotIdGameName"] = "Bogdan";
  auto m = run(g);
  ASSERT_TRUE(m) << m.error().text();
  EXPECT_EQ(m->Participants[0].at("summoner_name"), "Ana#EUW");
  EXPECT_EQ(m->Participants[0].at("kills"), 3);
  EXPECT_EQ(m->Participants[0].at("augments"), jsonValue::parse("[12,7]"));
  EXPECT_EQ(m->Participants[1].at("summoner_name"), "Bogdan#EUNE");
}

// The player is still recognised as Bogdan#EUNE although the game says bogdan with the tag RO, so
// matching goes by the part before '#', without regard to case. The tag only affects how the name
// is written.
TEST(Normalize, TheGamesTagLineReplacesTheRosterNamesTag) {
  auto g = customGame();
  g["participantIdentities"][1]["player"]["tagLine"] = "RO";
  auto m = run(g);
  ASSERT_TRUE(m) << m.error().text();
  EXPECT_EQ(m->Participants[1].at("summoner_name"), "Bogdan#RO");
  g["participantIdentities"][1]["player"]["tagLine"] = "";
  m = run(g);
  ASSERT_TRUE(m) << m.error().text();
  EXPECT_EQ(m->Participants[1].at("summoner_name"), "Bogdan#EUNE");  // no tag in the game: the roster name as it is
}

// One row of the outcome table. change edits a fresh game and roster in place, and expected points
// at the error kind that the result is compared with through is().
struct normalizeCase {
  const char* name;
  std::function<void(jsonValue&, remoteConfig&)> change;
  const errorKind* expected;  // nullptr: accepted
  timePoint now = kNow;
};

// The index i is a position in the participants array, not a participantId: index 1 is the player
// with id 2. A key that is not there yet is added, which TeamFromStats relies on.
void setStat(jsonValue& g, int i, const char* key, jsonValue v) { g["participants"][i]["stats"][key] = std::move(v); }

class NormalizeCases : public ::testing::TestWithParam<normalizeCase> {};

TEST_P(NormalizeCases, DecideTheOutcome) {
  const normalizeCase& c = GetParam();
  jsonValue g = customGame();
  // Game and roster are built anew for each row, so one row's change cannot reach the next.
  remoteConfig config = roster();
  c.change(g, config);
  auto m = normalize(g, kChampions, config, c.now);
  if (c.expected == nullptr) {
    EXPECT_TRUE(m) << m.error().text();
  } else {
    // A wrongly accepted game has to end the test here, since the next line reads the error.
    ASSERT_FALSE(m);
    EXPECT_TRUE(m.error().is(*c.expected)) << m.error().text();
  }
}

// The game ends at creation + 30 minutes.
const timePoint kEnd = fromUnixSeconds(kCreated / 1000) + 30min;

// The numeric rows sit on the edges of the limits. 14400 seconds are exactly 240 minutes and pass,
// 14401 do not; both rows move the clock forward so that the game is over and only its length
// decides. An end up to a minute ahead is tolerated, hence 59 seconds against 61. The creation
// time in CreatedBefore2010 is one millisecond short of 2010 in UTC.
INSTANTIATE_TEST_SUITE_P(
    Table, NormalizeCases,
    ::testing::Values(
        normalizeCase{"RankedIsIneligibleBeforeAnythingElse",
             [](jsonValue& g, remoteConfig&) {
               // Id 0 and an empty participant list would each make the game incomplete. Getting
               // ineligible instead shows that type and mode are judged first.
               g["gameType"] = "MATCHED_GAME";
               g["gameId"] = 0;
               g["participants"] = jsonValue::array();
             },
             &errIneligible},
        normalizeCase{"KiwiModeCounts", [](jsonValue& g, remoteConfig&) { g["gameType"] = "MATCHED_GAME", g["gameMode"] = "KIWI"; },
             nullptr},
        normalizeCase{"IdZero", [](jsonValue& g, remoteConfig&) { g["gameId"] = 0; }, &errIncomplete},
        normalizeCase{"CreatedBefore2010", [](jsonValue& g, remoteConfig&) { g["gameCreation"] = 1262303999999; }, &errIncomplete},
        normalizeCase{"NoDuration", [](jsonValue& g, remoteConfig&) { g.erase("gameDuration"); }, &errIncomplete},
        normalizeCase{"DurationOf240MinutesCounts", [](jsonValue& g, remoteConfig&) { g["gameDuration"] = 14400; }, nullptr,
             kNow + 4h},
        normalizeCase{"DurationAbove240Minutes", [](jsonValue& g, remoteConfig&) { g["gameDuration"] = 14401; }, &errIncomplete,
             kNow + 5h},
        normalizeCase{"EndsIn59Seconds", [](jsonValue&, remoteConfig&) {}, nullptr, kEnd - 59s},
        normalizeCase{"EndsIn61Seconds", [](jsonValue&, remoteConfig&) {}, &errIncomplete, kEnd - 61s},
        normalizeCase{"OneParticipant", [](jsonValue& g, remoteConfig&) { g["participants"].erase(1); }, &errIncomplete},
        normalizeCase{"ElevenParticipants",
             [](jsonValue& g, remoteConfig&) {
               // Nine copies of the second participant on top of the original two make eleven, one
               // more than a game of two full teams of five.
               for (int i = 0; i < 9; ++i) g["participants"].push_back(g["participants"][1]);
             },
             &errIncomplete},
        normalizeCase{"ParticipantIdZeroUsesIndexPlusOne",
             [](jsonValue& g, remoteConfig&) {
               // Index 1 gives id 2, which leads to the second identity and its name Cezar. If the
               // 0 were taken literally, no identity would match and the player would have no
               // name.
               g["participants"][1]["participantId"] = 0;
               g["participantIdentities"][1]["player"]["gameName"] = "Cezar";
             },
             nullptr},
        normalizeCase{"EmptyGameNameFallsToSummonerName",
             [](jsonValue& g, remoteConfig&) {
               // An empty text counts as absent, so the search goes on to summonerName.
               g["participantIdentities"][1]["player"] = {{"gameName", ""}, {"summonerName", "Cezar"}};
             },
             nullptr},
        normalizeCase{"NumericGameNameGivesNoName",
             [](jsonValue& g, remoteConfig&) {
               // The number 5 is present, so it is chosen and the search stops; as it is not a
               // string, the player ends up nameless and Cezar is never reached.
               g["participantIdentities"][1]["player"] = {{"gameName", 5}, {"summonerName", "Cezar"}};
             },
             &errIncomplete},
        normalizeCase{"OutsiderIsIneligible",
             [](jsonValue& g, remoteConfig&) { g["participantIdentities"][1]["player"]["gameName"] = "Stranger"; },
             &errIneligible},
        normalizeCase{"AliasAndItsPlayerInOneGameAreADuplicate",
             [](jsonValue& g, remoteConfig&) { g["participantIdentities"][1]["player"]["gameName"] = "ANI"; },
             &errIncomplete},
        normalizeCase{"OwnerAbsentIsIneligible", [](jsonValue&, remoteConfig& c) { c.Owner = "Cezar"; }, &errIneligible},
        normalizeCase{"WinAsTextAgainstFalse", [](jsonValue& g, remoteConfig&) { setStat(g, 0, "win", "Win"); }, nullptr},
        normalizeCase{"WinAsNumbersAndCodes",
             [](jsonValue& g, remoteConfig&) {
               // Results may come as booleans, numbers or words. Here 1 reads as won and LOSE as
               // lost, which gives the two teams opposite results. An unknown word such as Victory
               // makes the game incomplete instead of counting as a loss.
               setStat(g, 0, "win", 1);
               setStat(g, 1, "win", "LOSE");
             },
             nullptr},
        normalizeCase{"UndecidedWin", [](jsonValue& g, remoteConfig&) { setStat(g, 0, "win", "Victory"); }, &errIncomplete},
        normalizeCase{"NullWin", [](jsonValue& g, remoteConfig&) { setStat(g, 1, "win", nullptr); }, &errIncomplete},
        normalizeCase{"TeamNot100Or200", [](jsonValue& g, remoteConfig&) { g["participants"][1]["teamId"] = 300; }, &errIncomplete},
        normalizeCase{"TeamFromStats",
             [](jsonValue& g, remoteConfig&) {
               // Without a teamId on the participant, the one inside stats is used.
               g["participants"][1].erase("teamId");
               setStat(g, 1, "teamId", 200);
             },
             nullptr},
        normalizeCase{"OneTeamTwoResults",
             [](jsonValue& g, remoteConfig&) {
               // A third player joins team 100 under an id and roster name of its own, so the name
               // checks pass. Its loss contradicts Ana's win on the same team, and that alone
               // makes the game incomplete.
               g["participants"].push_back(g["participants"][0]);
               g["participants"][2]["participantId"] = 3;
               g["participants"][2]["stats"]["win"] = false;
               g["participantIdentities"].push_back({{"participantId", 3}, {"player", {{"gameName", "Cezar"}}}});
             },
             &errIncomplete},
        normalizeCase{"OnlyOneTeam", [](jsonValue& g, remoteConfig&) { g["participants"][1]["teamId"] = 100; }, &errIncomplete},
        normalizeCase{"BothTeamsWon", [](jsonValue& g, remoteConfig&) { setStat(g, 1, "win", true); }, &errIncomplete},
        normalizeCase{"ChampionByNameWhenTheListLacksIt",
             [](jsonValue& g, remoteConfig&) {
               // Id 99 is not in kChampions, so the name carried by the game is used. The last row
               // leaves that name out and gets the error for a missing champion list entry.
               g["participants"][1]["championId"] = 99;
               g["participants"][1]["championName"] = "Zac";
             },
             nullptr},
        normalizeCase{"ChampionWithoutAliasOrName", [](jsonValue& g, remoteConfig&) { g["participants"][1]["championId"] = 99; },
             &errChampionsMissing}),
    [](const auto& info) { return std::string(info.param.name); });

// What decided each game, beside the decision itself (which stays the one
// normalize gives without a reading), and the user's side of the game.
struct causeCase {
  // The fields after cause are given by position, so a row that sets only a later one, such as
  // now, must repeat the defaults before it.
  const char* name;
  std::function<void(jsonValue&, remoteConfig&)> change;
  gameCause cause;
  std::vector<std::string> outsiders = {};
  const char* champion = "Annie";  // Ana's, winning
  bool win = true;
  timePoint now = kNow;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of causeCase. Without
// it a failing row would be printed as raw bytes.
void PrintTo(const causeCase& c, std::ostream* os) { *os << c.name; }

class NormalizeCauses : public ::testing::TestWithParam<causeCase> {};

// Judges the same game with and without a reading and requires the same outcome, so asking for the
// cause can never change the decision.
TEST_P(NormalizeCauses, TellWhatDecided) {
  const causeCase& c = GetParam();
  jsonValue g = customGame();
  remoteConfig config = roster();
  c.change(g, config);
  gameReading reading;
  reading.Outsiders = {"left over"};  // a reading is filled afresh
  auto judged = normalize(g, kChampions, config, c.now, reading);
  auto plain = normalize(g, kChampions, config, c.now);
  ASSERT_EQ(judged.has_value(), plain.has_value());
  if (judged) {
    EXPECT_EQ(*judged, *plain);
  } else {
    // Only the kinds are compared; the wording of the two errors is left open.
    EXPECT_EQ(judged.error().kind(), plain.error().kind());
  }
  EXPECT_EQ(reading.Cause, c.cause);
  EXPECT_EQ(reading.Outsiders, c.outsiders);
  // The user's champion and result are expected even when the game is refused: a ranked game still
  // reads as Annie, won. Only when the owner is not in the game are they empty and false.
  EXPECT_EQ(reading.Champion, c.champion);
  EXPECT_EQ(reading.Win, c.win);
  // The reading holds seconds while the record holds milliseconds, so 1772910000000 becomes
  // 1772910000 here, for refused games as well.
  EXPECT_EQ(reading.PlayedAt, kCreated / 1000);
}

// Each refusal from the outcome table that shares an error kind with others gets a cause of its
// own here; errIncomplete, for example, splits into badHeader, notOver, playerCount, nameless,
// duplicateName and teamsOrResults.
INSTANTIATE_TEST_SUITE_P(
    Table, NormalizeCauses,
    ::testing::Values(
        causeCase{"Counted", [](jsonValue&, remoteConfig&) {}, gameCause::counted},
        causeCase{"RankedIsReadAllTheSame",
                  [](jsonValue& g, remoteConfig&) { g["gameType"] = "MATCHED_GAME"; }, gameCause::notCustom},
        causeCase{"IdZero", [](jsonValue& g, remoteConfig&) { g["gameId"] = 0; }, gameCause::badHeader},
        causeCase{"LongerThan240Minutes", [](jsonValue& g, remoteConfig&) { g["gameDuration"] = 14401; },
                  gameCause::badHeader, {}, "Annie", true, kNow + 5h},
        causeCase{"NotOver", [](jsonValue&, remoteConfig&) {}, gameCause::notOver, {}, "Annie", true,
                  kEnd - 61s},
        causeCase{"OneParticipant", [](jsonValue& g, remoteConfig&) { g["participants"].erase(1); },
                  gameCause::playerCount},
        causeCase{"PlayerWithoutAName",
                  [](jsonValue& g, remoteConfig&) { g["participantIdentities"][1]["player"] = {{"gameName", ""}}; },
                  gameCause::nameless},
        causeCase{"EveryOutsiderNamed",
                  [](jsonValue& g, remoteConfig&) {
                    // The game grows to four players: Ana, Stranger, Zed under id 3 and one under
                    // id 4 without a name. Both outsiders are listed in game order, and the
                    // outsider cause wins over the nameless one, which decides only when no
                    // outsider is there.
                    g["participantIdentities"][1]["player"]["gameName"] = "Stranger";
                    g["participants"].push_back(g["participants"][1]);
                    g["participants"][2]["participantId"] = 3;
                    g["participants"].push_back(g["participants"][1]);
                    g["participants"][3]["participantId"] = 4;  // no identity, no name: not named
                    g["participantIdentities"].push_back({{"participantId", 3}, {"player", {{"gameName", "Zed"}}}});
                  },
                  gameCause::outsiders, {"Stranger", "Zed"}},
        causeCase{"UserUnderAnAliasBesideAnOutsider",
                  [](jsonValue& g, remoteConfig&) {
                    // The lower-case alias still leads to Ana, so her champion and win are read
                    // although Stranger makes the game ineligible.
                    g["participantIdentities"][0]["player"]["gameName"] = "ani";
                    g["participantIdentities"][1]["player"]["gameName"] = "Stranger";
                  },
                  gameCause::outsiders, {"Stranger"}},
        causeCase{"UserAbsent", [](jsonValue&, remoteConfig& c) { c.Owner = "Cezar"; }, gameCause::ownerAbsent, {},
                  "", false},
        causeCase{"TwoPlayersOneRosterName",
                  [](jsonValue& g, remoteConfig&) { g["participantIdentities"][1]["player"]["gameName"] = "ANI"; },
                  gameCause::duplicateName},
        causeCase{"ResultMissing", [](jsonValue& g, remoteConfig&) { setStat(g, 1, "win", nullptr); },
                  gameCause::teamsOrResults},
        causeCase{"BothTeamsWon", [](jsonValue& g, remoteConfig&) { setStat(g, 1, "win", true); },
                  gameCause::teamsOrResults},
        causeCase{"UserLostWithAChampionByName",
                  [](jsonValue& g, remoteConfig&) {
                    // Both results are swapped, because changing only Ana's would leave two losing
                    // teams and the game would not count. Her champion then comes from
                    // championName, as id 99 is not in the list.
                    setStat(g, 0, "win", false);
                    setStat(g, 1, "win", true);
                    g["participants"][0]["championId"] = 99;
                    g["participants"][0]["championName"] = "Zac";
                  },
                  gameCause::counted, {}, "Zac", false},
        causeCase{"ChampionUnknown", [](jsonValue& g, remoteConfig&) { g["participants"][1]["championId"] = 99; },
                  gameCause::championsMissing}),
    [](const auto& info) { return std::string(info.param.name); });

// The alias is matched without regard to case and replaced by its player, and then the game's tag
// is attached: ANI with T1 becomes Ana#T1.
TEST(Normalize, AliasWithTagBecomesTheRosterName) {
  jsonValue g = customGame();
  g["participantIdentities"][0]["player"] = {{"gameName", "ANI"}, {"tagLine", "T1"}};
  auto m = run(g);
  ASSERT_TRUE(m) << m.error().text();
  EXPECT_EQ(m->Participants[0].at("summoner_name"), "Ana#T1");
}

// With no identities at all, the names come from the participants themselves.
TEST(Normalize, ChampionFromAParticipantIdInTheStatsAndNoIdentities) {
  jsonValue g = customGame();
  g.erase("participantIdentities");
  g["participants"][0]["summonerName"] = "Ana";
  g["participants"][1]["summonerName"] = "Cezar";
  g["participants"][1].erase("championId");
  // Id 1 is used instead of the player's former 2, so that Annie, and not Olaf, shows that the
  // value was read from stats.
  setStat(g, 1, "championId", 1);
  auto m = run(g);
  ASSERT_TRUE(m) << m.error().text();
  EXPECT_EQ(m->Participants[1].at("champion"), "Annie");
  EXPECT_EQ(m->Participants[1].at("summoner_name"), "Cezar");
}

TEST(NormalizeHelpers, NumReadsOnlyJsonNumbers) {
  EXPECT_EQ(num(jsonValue::parse("12")), 12);
  EXPECT_EQ(num(jsonValue::parse("-2.5")), -2.5);
  // The largest unsigned 64-bit value does not fit a signed integer; read as a double it rounds to
  // 2^64, just as the literal does.
  EXPECT_EQ(num(jsonValue::parse("18446744073709551615")), 18446744073709551615.0);
  // Text that looks like a number is not parsed, and true does not become 1; other kinds of value
  // read as 0.
  for (const char* other : {"\"12\"", "true", "null", "[1]", "{\"a\":1}"}) EXPECT_EQ(num(jsonValue::parse(other)), 0) << other;
}

TEST(NormalizeHelpers, FirstPresentSkipsAbsentNullAndEmpty) {
  const jsonValue empty = "", null = nullptr, number = 5, text = "x";
  // The result is the address of the chosen candidate and not a copy, so it is usable only as long
  // as the candidate lives.
  EXPECT_EQ(firstPresent({nullptr, &null, &empty, &text}), &text);
  EXPECT_EQ(firstPresent({nullptr, &null, &empty}), nullptr);
  EXPECT_EQ(firstPresentString({&empty, &number, &text}), "");  // a number is chosen, and is no string
  EXPECT_EQ(firstPresentString({&null, &text}), "x");
}

// Converting a double beyond the 64-bit range to an integer is undefined in C++, so such values
// must be clamped to the limits before the cast.
TEST(NormalizeHelpers, TruncationIsTowardZeroAndClamped) {
  EXPECT_EQ(truncateNumber(-2.9), -2);
  EXPECT_EQ(truncateNumber(1e300), INT64_MAX);
  EXPECT_EQ(truncateNumber(-1e300), INT64_MIN);
  EXPECT_EQ(gameIdText(nullptr), "0");
}

}  // namespace
}  // namespace qv
