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
constexpr double kLongestGameMinutes = 240;
// A game counts as over once its end is at most this far ahead of our clock.
constexpr double kClockSlackMs = 60000;

enum class teamResult { won, lost, undecided };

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
    auto found = roster.find(base(target));
    if (found != roster.end()) {
      std::string name = found->second;  // copy: the insert may rebalance
      roster.insert_or_assign(base(alias), std::move(name));
    }
  }
  return roster;
}

}  // namespace

const jsonValue* jsonAt(const jsonValue* object, std::string_view key) noexcept {
  if (object == nullptr || !object->is_object()) return nullptr;
  auto it = object->find(key);
  return it == object->end() ? nullptr : &*it;
}

const jsonValue* firstPresent(std::initializer_list<const jsonValue*> values) noexcept {
  for (const jsonValue* v : values) {
    if (v == nullptr || v->is_null()) continue;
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
  if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

std::string gameIdText(const jsonValue* value) {
  return std::to_string(truncateNumber(value ? num(*value) : 0));
}

result<Match> normalize(const jsonValue& game, const std::map<std::int64_t, std::string>& champions,
                        const remoteConfig& config, timePoint now) {
  const jsonValue* g = &game;
  Match m;
  m.ID = gameIdText(jsonAt(g, "gameId"));
  const double creation = numAt(g, "gameCreation");
  m.Timestamp = truncateNumber(creation);
  m.Duration = numAt(g, "gameDuration") / 60;
  m.GameType = stringOf(jsonAt(g, "gameType"));
  m.GameMode = stringOf(jsonAt(g, "gameMode"));

  if (m.GameType != "CUSTOM_GAME" && m.GameMode != "KIWI") return fail(errIneligible);
  if (m.ID == "0" || !(creation >= kEarliestCreationMs) || !(m.Duration > 0) || m.Duration > kLongestGameMinutes) {
    return fail(errIncomplete);
  }
  const double endMs = creation + static_cast<double>(truncateNumber(m.Duration * 60000));
  const double nowMs = static_cast<double>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
  if (endMs - nowMs > kClockSlackMs) return fail(errIncomplete);

  const jsonValue* participants = jsonAt(g, "participants");
  if (participants == nullptr || !participants->is_array() || participants->size() < 2 || participants->size() > 10) {
    return fail(errIncomplete);
  }

  static const jsonValue kEmpty = jsonValue::object();
  std::map<std::int64_t, const jsonValue*> identities;
  if (const jsonValue* list = jsonAt(g, "participantIdentities"); list && list->is_array()) {
    for (const jsonValue& entry : *list) {
      const jsonValue* player = jsonAt(&entry, "player");
      identities.insert_or_assign(intAt(&entry, "participantId"),
                                  player && player->is_object() ? player : &kEmpty);
    }
  }

  const auto roster = buildRoster(config);
  std::set<std::string> seen;
  std::map<std::int64_t, bool> teams;  // team -> won

  for (std::size_t i = 0; i < participants->size(); ++i) {
    const jsonValue& entry = (*participants)[i];
    const jsonValue* p = entry.is_object() ? &entry : &kEmpty;
    const jsonValue* statsObject = jsonAt(p, "stats");
    // Newer clients put the statistics at the top level of the participant.
    const jsonValue* s = statsObject && statsObject->is_object() && !statsObject->empty() ? statsObject : p;

    std::int64_t pid = intAt(p, "participantId");
    if (pid == 0) pid = static_cast<std::int64_t>(i) + 1;
    auto idFound = identities.find(pid);
    const jsonValue* identity = idFound != identities.end() ? idFound->second : &kEmpty;

    const std::string name = firstPresentString({jsonAt(identity, "gameName"), jsonAt(identity, "summonerName"),
                                                 jsonAt(p, "riotIdGameName"), jsonAt(p, "summonerName")});
    if (name.empty()) return fail(errIncomplete);
    auto member = roster.find(base(name));
    if (member == roster.end()) return fail(errIneligible);
    const std::string& rosterName = member->second;
    if (!seen.insert(base(rosterName)).second) return fail(errIncomplete);

    const std::string tag = firstPresentString({jsonAt(identity, "tagLine"), jsonAt(p, "riotIdTagline")});

    const jsonValue* teamValue = firstPresent({jsonAt(p, "teamId"), jsonAt(s, "teamId")});
    const std::int64_t team = truncateNumber(teamValue ? num(*teamValue) : 0);
    const teamResult win = winOf(jsonAt(s, "win"));
    if (win == teamResult::undecided || (team != 100 && team != 200)) return fail(errIncomplete);
    const bool won = win == teamResult::won;
    if (auto [it, added] = teams.try_emplace(team, won); !added && it->second != won) return fail(errIncomplete);

    const jsonValue* championValue = firstPresent({jsonAt(p, "championId"), jsonAt(s, "championId")});
    const std::int64_t championId = truncateNumber(championValue ? num(*championValue) : 0);
    std::string champion;
    if (auto alias = champions.find(championId); alias != champions.end()) champion = alias->second;
    if (champion.empty()) champion = stringOf(jsonAt(p, "championName"));
    if (champion.empty()) return fail(errChampionsMissing);

    const double kills = numAt(s, "kills");
    const double deaths = numAt(s, "deaths");
    const double assists = numAt(s, "assists");
    const jsonValue* cc = firstPresent({jsonAt(s, "totalTimeCCDealt"), jsonAt(s, "totalTimeCrowdControlDealt")});

    jsonValue items = jsonValue::array();
    char key[32];
    for (int k = 0; k <= 6; ++k) {
      std::snprintf(key, sizeof key, "item%d", k);
      items.push_back(intAt(s, key));
    }
    jsonValue augments = jsonValue::array();
    for (int k = 1; k <= 6; ++k) {
      std::snprintf(key, sizeof key, "playerAugment%d", k);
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
    out["kda"] = stringPrintf("%.2f", (kills + assists) / std::max(1.0, deaths));
    out["items"] = std::move(items);
    out["augments"] = std::move(augments);
    m.Participants.push_back(std::move(out));
  }

  if (!seen.contains(base(config.Owner))) return fail(errIneligible);
  if (teams.size() != 2 || !teams.contains(100) || !teams.contains(200) || teams[100] == teams[200]) {
    return fail(errIncomplete);
  }
  return m;
}

}  // namespace qv
