/*
 * Decides whether a League game counts and, if so, builds the record for the site. Both public
 * overloads run the same judge function, which checks the game type, the header, the end time and
 * the player count, then reads each participant while building the output, and last checks the
 * owner and the two teams. The first failing test ends the work, so the order of the tests
 * determines which error and cause a caller sees. A caller that passes a reading also gets the
 * cause and the user's side of the game, even for a refused one.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

#include "base/text.h"
#include "sync/match.h"

namespace qv {

namespace {

// 2010-01-01 00:00 UTC: anything created earlier is not real data.
constexpr double kEarliestCreationMs = 1262304000000.0;
// An upper bound that is itself allowed: exactly 240 minutes passes.
constexpr double kLongestGameMinutes = 240;
// A game counts as over once its end is at most this far ahead of our clock.
constexpr double kClockSlackMs = 60000;

// Undecided is kept apart from lost so that a missing or unknown result holds the game back
// instead of being recorded as a defeat.
enum class teamResult { won, lost, undecided };

// Accepts a boolean, the numbers 1 and 0, or one of the listed spellings. Matching is exact, so 2
// or "win" in lower case is undecided.
teamResult winOf(const jsonValue* v) {
  if (v == nullptr) return teamResult::undecided;
  if (v->is_boolean()) return v->get<bool>() ? teamResult::won : teamResult::lost;
  if (v->is_number()) {
    const double n = num(*v);
    if (n == 1) return teamResult::won;
    if (n == 0) return teamResult::lost;
    return teamResult::undecided;
  }
  if (v->is_string()) {
    const auto& s = v->get_ref<const std::string&>();
    if (s == "1" || s == "Win" || s == "WIN") return teamResult::won;
    if (s == "0" || s == "Fail" || s == "FAIL" || s == "Loss" || s == "LOSE") return teamResult::lost;
  }
  return teamResult::undecided;
}

// An absent key reads as 0, so a statistic the game lacks is recorded as 0 and does not hold the
// game back.
double numAt(const jsonValue* object, std::string_view key) {
  const jsonValue* v = jsonAt(object, key);
  return v ? num(*v) : 0;
}

std::int64_t intAt(const jsonValue* object, std::string_view key) { return truncateNumber(numAt(object, key)); }

std::string stringOf(const jsonValue* v) { return v && v->is_string() ? v->get<std::string>() : std::string(); }

// Name key -> roster name, players first, then the aliases that point at one.
std::map<std::string, std::string> buildRoster(const remoteConfig& config) {
  std::map<std::string, std::string> roster;
  for (const auto& name : config.Players) roster.insert_or_assign(base(name), name);
  for (const auto& [alias, target] : config.Aliases) {
    // The target is looked up in the roster as built so far. It may therefore be a player or an
    // alias added earlier in this loop, and an alias whose target is not found is dropped.
    auto found = roster.find(base(target));
    if (found != roster.end()) {
      std::string name = found->second;  // copy: the insert may rebalance
      roster.insert_or_assign(base(alias), std::move(name));
    }
  }
  return roster;
}

// Stands in for missing objects, so lookups can go on without a special case. It has static
// storage because pointers to it are handed out and kept in identityMap.
const jsonValue kEmptyObject = jsonValue::object();

// The participant object (an empty one when it is not an object) and its
// statistics: the "stats" object, or the participant itself in newer clients.
const jsonValue* participantAt(const jsonValue& participants, std::size_t i) {
  // The index must be below participants.size(). The returned pointer refers into the game itself,
  // so it is valid only as long as the game is.
  const jsonValue& entry = participants[i];
  return entry.is_object() ? &entry : &kEmptyObject;
}
const jsonValue* statsOf(const jsonValue* p) {
  // An empty "stats" object is treated as absent; otherwise its lookups would find nothing and
  // give zeros.
  const jsonValue* statsObject = jsonAt(p, "stats");
  return statsObject && statsObject->is_object() && !statsObject->empty() ? statsObject : p;
}

using identityMap = std::map<std::int64_t, const jsonValue*>;

// The identity of participant i (index from 0): by its participantId, or by
// i + 1 when that is 0; an empty object when there is none.
const jsonValue* identityOf(const jsonValue* p, std::size_t i, const identityMap& identities) {
  std::int64_t pid = intAt(p, "participantId");
  // An absent participantId also reads as 0, so the participant at index 2 without one is looked
  // up as 3.
  if (pid == 0) pid = static_cast<std::int64_t>(i) + 1;
  auto found = identities.find(pid);
  return found != identities.end() ? found->second : &kEmptyObject;
}

// The name the game gives a participant; "" when it has none.
std::string nameOf(const jsonValue* p, const jsonValue* identity) {
  // The identity's names take precedence over those on the participant itself.
  return firstPresentString({jsonAt(identity, "gameName"), jsonAt(identity, "summonerName"),
                             jsonAt(p, "riotIdGameName"), jsonAt(p, "summonerName")});
}
std::string participantName(const jsonValue* p, std::size_t i, const identityMap& identities) {
  return nameOf(p, identityOf(p, i, identities));
}

// The alias for the champion id comes first. If the id is unknown or its alias is empty, the
// participant's "championName" is used, and an empty result makes judge answer
// errChampionsMissing.
std::string championOf(const jsonValue* p, const jsonValue* s, const std::map<std::int64_t, std::string>& champions) {
  const jsonValue* championValue = firstPresent({jsonAt(p, "championId"), jsonAt(s, "championId")});
  const std::int64_t championId = truncateNumber(championValue ? num(*championValue) : 0);
  std::string champion;
  if (auto alias = champions.find(championId); alias != champions.end()) champion = alias->second;
  if (champion.empty()) champion = stringOf(jsonAt(p, "championName"));
  return champion;
}

// The user's champion and result, read apart from the decision so that a game
// set aside still shows what the user played.
void readUserSide(const jsonValue* participants, const identityMap& identities,
                  const std::map<std::string, std::string>& roster,
                  const std::map<std::int64_t, std::string>& champions, const std::string& ownerKey,
                  gameReading& reading) {
  // A refusal can come before judge has checked the participants, so they may be absent or not an
  // array here.
  if (participants == nullptr || !participants->is_array()) return;
  for (std::size_t i = 0; i < participants->size(); ++i) {
    const jsonValue* p = participantAt(*participants, i);
    auto member = roster.find(base(participantName(p, i, identities)));
    // Comparing the roster name, not the name in the game, also finds a user who played under an
    // alias.
    if (member == roster.end() || base(member->second) != ownerKey) continue;
    const jsonValue* s = statsOf(p);
    reading.Champion = championOf(p, s, champions);
    // An undecided result shows as false here, so Win alone does not prove a defeat.
    reading.Win = winOf(jsonAt(s, "win")) == teamResult::won;
    return;
  }
}

// Every player of the game outside the roster, from participant `from` on
// (those before it are members: the first outsider ends normalize).
std::vector<std::string> outsidersFrom(const jsonValue& participants, std::size_t from, const identityMap& identities,
                                       const std::map<std::string, std::string>& roster) {
  std::vector<std::string> names;
  for (std::size_t i = from; i < participants.size(); ++i) {
    std::string name = participantName(participantAt(participants, i), i, identities);
    // Nameless players are left out, since there is no name to show for them.
    if (!name.empty() && !roster.contains(base(name))) names.push_back(std::move(name));
  }
  return names;
}

// Declared ahead because the public overloads below call it before its body appears.
result<Match> judge(const jsonValue& game, const std::map<std::int64_t, std::string>& champions,
                    const remoteConfig& config, timePoint now, gameReading* reading);

}  // namespace

// Null in gives null out, so lookups can be chained without checks between them. The pointer
// refers into the object and must not outlive it.
const jsonValue* jsonAt(const jsonValue* object, std::string_view key) noexcept {
  if (object == nullptr || !object->is_object()) return nullptr;
  auto it = object->find(key);
  return it == object->end() ? nullptr : &*it;
}

const jsonValue* firstPresent(std::initializer_list<const jsonValue*> values) noexcept {
  for (const jsonValue* v : values) {
    if (v == nullptr || v->is_null()) continue;
    // Zero and false do count as present: a championId of 0 on the participant is chosen, and the
    // one in the statistics is not tried.
    if (v->is_string() && v->get_ref<const std::string&>().empty()) continue;
    return v;
  }
  return nullptr;
}

std::string firstPresentString(std::initializer_list<const jsonValue*> values) {
  return stringOf(firstPresent(values));
}

std::int64_t truncateNumber(double value) noexcept {
  if (std::isnan(value)) return 0;
  // 2^63 is exactly representable; anything at or beyond it is clamped.
  constexpr double kLimit = 9223372036854775808.0;
  // Converting a double outside the target range is undefined behaviour in C++, so both ends are
  // handled before the cast.
  if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

// A missing id becomes "0", which judge refuses as a bad header.
std::string gameIdText(const jsonValue* value) {
  return std::to_string(truncateNumber(value ? num(*value) : 0));
}

result<Match> normalize(const jsonValue& game, const std::map<std::int64_t, std::string>& champions,
                        const remoteConfig& config, timePoint now) {
  return judge(game, champions, config, now, nullptr);
}

result<Match> normalize(const jsonValue& game, const std::map<std::int64_t, std::string>& champions,
                        const remoteConfig& config, timePoint now, gameReading& reading) {
  // Cleared first so that a reused reading keeps no champion or outsiders from an earlier game.
  reading = gameReading{};
  return judge(game, champions, config, now, &reading);
}

namespace {

result<Match> judge(const jsonValue& game, const std::map<std::int64_t, std::string>& champions,
                    const remoteConfig& config, timePoint now, gameReading* reading) {
  const jsonValue* g = &game;
  Match m;
  m.ID = gameIdText(jsonAt(g, "gameId"));
  const double creation = numAt(g, "gameCreation");
  m.Timestamp = truncateNumber(creation);
  // Seconds to minutes: 1830 becomes 30.5.
  m.Duration = numAt(g, "gameDuration") / 60;
  m.GameType = stringOf(jsonAt(g, "gameType"));
  m.GameMode = stringOf(jsonAt(g, "gameMode"));

  const jsonValue* participants = jsonAt(g, "participants");
  identityMap identities;
  if (const jsonValue* list = jsonAt(g, "participantIdentities"); list && list->is_array()) {
    for (const jsonValue& entry : *list) {
      const jsonValue* player = jsonAt(&entry, "player");
      // Of two entries with the same id the later wins. Entries without an id land under 0, which
      // identityOf never looks up because it replaces 0 with the position.
      identities.insert_or_assign(intAt(&entry, "participantId"),
                                  player && player->is_object() ? player : &kEmptyObject);
    }
  }
  std::map<std::string, std::string> roster;
  // Every decision goes through here: the reading, when one is asked for,
  // learns the cause and the user's side of the game.
  auto decide = [&](gameCause cause, const errorKind& kind) -> result<Match> {
    if (reading) {
      reading->Cause = cause;
      reading->PlayedAt = truncateNumber(creation / 1000);
      // Tests that fail before the participant loop find the roster still empty, so it is built
      // here, and only when a reading was asked for.
      if (roster.empty()) roster = buildRoster(config);
      readUserSide(participants, identities, roster, champions, base(config.Owner), *reading);
    }
    return fail(kind);
  };

  if (m.GameType != "CUSTOM_GAME" && m.GameMode != "KIWI") return decide(gameCause::notCustom, errIneligible);
  // The negated comparisons also catch NaN, for which a plain "less than" would be false and let
  // the value through.
  if (m.ID == "0" || !(creation >= kEarliestCreationMs) || !(m.Duration > 0) || m.Duration > kLongestGameMinutes) {
    return decide(gameCause::badHeader, errIncomplete);
  }
  const double endMs = creation + static_cast<double>(truncateNumber(m.Duration * 60000));
  const double nowMs = static_cast<double>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
  // A game created at 1700000000000 that lasted 30.5 minutes ends at 1700001830000. With the clock
  // at 1700001780000 the end is 50000 ms ahead, which is within the slack, so the game passes.
  if (endMs - nowMs > kClockSlackMs) return decide(gameCause::notOver, errIncomplete);

  if (participants == nullptr || !participants->is_array() || participants->size() < 2 || participants->size() > 10) {
    return decide(gameCause::playerCount, errIncomplete);
  }

  roster = buildRoster(config);
  std::set<std::string> seen;
  std::map<std::int64_t, bool> teams;  // team -> won

  for (std::size_t i = 0; i < participants->size(); ++i) {
    const jsonValue* p = participantAt(*participants, i);
    const jsonValue* s = statsOf(p);

    const jsonValue* identity = identityOf(p, i, identities);
    const std::string name = nameOf(p, identity);
    if (name.empty()) return decide(gameCause::nameless, errIncomplete);
    auto member = roster.find(base(name));
    if (member == roster.end()) {
      // The loop stopped at the first outsider; the rest are collected from here so that the
      // reading names them together.
      if (reading) reading->Outsiders = outsidersFrom(*participants, i, identities, roster);
      return decide(gameCause::outsiders, errIneligible);
    }
    const std::string& rosterName = member->second;
    // The key comes from the roster name, so a player's main name and an alias of it in one game
    // count as a duplicate.
    if (!seen.insert(base(rosterName)).second) return decide(gameCause::duplicateName, errIncomplete);

    const std::string tag = firstPresentString({jsonAt(identity, "tagLine"), jsonAt(p, "riotIdTagline")});

    const jsonValue* teamValue = firstPresent({jsonAt(p, "teamId"), jsonAt(s, "teamId")});
    const std::int64_t team = truncateNumber(teamValue ? num(*teamValue) : 0);
    const teamResult win = winOf(jsonAt(s, "win"));
    if (win == teamResult::undecided || (team != 100 && team != 200)) {
      return decide(gameCause::teamsOrResults, errIncomplete);
    }
    const bool won = win == teamResult::won;
    // The first player of a team sets its result and later ones must agree: a winner followed by a
    // loser on team 100 holds the game back.
    if (auto [it, added] = teams.try_emplace(team, won); !added && it->second != won) {
      return decide(gameCause::teamsOrResults, errIncomplete);
    }

    const jsonValue* championValue = firstPresent({jsonAt(p, "championId"), jsonAt(s, "championId")});
    // The id is chosen here as in championOf; keep the two in step, or the recorded id and name
    // may describe different champions.
    const std::int64_t championId = truncateNumber(championValue ? num(*championValue) : 0);
    const std::string champion = championOf(p, s, champions);
    if (champion.empty()) return decide(gameCause::championsMissing, errChampionsMissing);

    const double kills = numAt(s, "kills");
    const double deaths = numAt(s, "deaths");
    const double assists = numAt(s, "assists");
    const jsonValue* cc = firstPresent({jsonAt(s, "totalTimeCCDealt"), jsonAt(s, "totalTimeCrowdControlDealt")});

    jsonValue items = jsonValue::array();
    char key[32];
    // All seven item slots are written, with 0 for an absent one, so a position in the array is
    // the slot number.
    for (int k = 0; k <= 6; ++k) {
      std::snprintf(key, sizeof key, "item%d", k);
      items.push_back(intAt(s, key));
    }
    jsonValue augments = jsonValue::array();
    for (int k = 1; k <= 6; ++k) {
      std::snprintf(key, sizeof key, "playerAugment%d", k);
      // Empty augment slots are skipped: 12 in the first and 40 in the third give [12, 40], so
      // positions here do not identify slots.
      if (const auto v = intAt(s, key); v >= 1) augments.push_back(v);
    }

    matchParticipant out;
    // The game's tag line is the current one: it replaces a tag the roster
    // name may carry already, so a tagged roster name never gets two.
    out["summoner_name"] = tag.empty() ? rosterName : rosterName.substr(0, rosterName.find('#')) + "#" + tag;
    out["champion"] = champion;
    out["champion_id"] = championId;
    out["team_id"] = team;
    out["win"] = won;
    out["kills"] = truncateNumber(kills);
    out["deaths"] = truncateNumber(deaths);
    out["assists"] = truncateNumber(assists);
    out["gold"] = intAt(s, "goldEarned");
    out["damage"] = intAt(s, "totalDamageDealtToChampions");
    out["damage_taken"] = intAt(s, "totalDamageTaken");
    out["self_mitigated"] = intAt(s, "damageSelfMitigated");
    out["healing"] = intAt(s, "totalHeal");
    out["turret_damage"] = intAt(s, "damageDealtToTurrets");
    out["objective_damage"] = intAt(s, "damageDealtToObjectives");
    out["vision_score"] = intAt(s, "visionScore");
    out["largest_multikill"] = intAt(s, "largestMultiKill");
    out["level"] = intAt(s, "champLevel");
    out["cs"] = truncateNumber(numAt(s, "totalMinionsKilled") + numAt(s, "neutralMinionsKilled"));
    out["cc_score"] = cc ? num(*cc) : 0.0;
    // Deaths count as at least 1, which avoids dividing by zero: 7 kills and 5 assists give
    // "12.00" with no deaths and "3.00" with four.
    out["kda"] = stringPrintf("%.2f", (kills + assists) / std::max(1.0, deaths));
    out["items"] = std::move(items);
    out["augments"] = std::move(augments);
    m.Participants.push_back(std::move(out));
  }

  // Can be judged only after the loop has seen all players; an outsider or an incomplete entry is
  // therefore reported first.
  if (!seen.contains(base(config.Owner))) return decide(gameCause::ownerAbsent, errIneligible);
  // Both teams must be present with opposite results. The contains tests have to come before
  // teams[100] and teams[200], because indexing a map inserts a missing key.
  if (teams.size() != 2 || !teams.contains(100) || !teams.contains(200) || teams[100] == teams[200]) {
    return decide(gameCause::teamsOrResults, errIncomplete);
  }
  // Success does not pass through decide, so the reading is filled here; its cause is still the
  // default, counted.
  if (reading) {
    reading->PlayedAt = truncateNumber(creation / 1000);
    readUserSide(participants, identities, roster, champions, base(config.Owner), *reading);
  }
  return m;
}

}  // namespace

}  // namespace qv
