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

enum class Result3 { won, lost, undecided };

Result3 winOf(const Json* v) {
  if (v == nullptr) return Result3::undecided;
  if (v->is_boolean()) return v->get<bool>() ? Result3::won : Result3::lost;
  if (v->is_number()) {
    const double n = num(*v);
    if (n == 1) return Result3::won;
    if (n == 0) return Result3::lost;
    return Result3::undecided;
  }
  if (v->is_string()) {
    const auto& s = v->get_ref<const std::string&>();
    if (s == "1" || s == "Win" || s == "WIN") return Result3::won;
    if (s == "0" || s == "Fail" || s == "FAIL" || s == "Loss" || s == "LOSE") return Result3::lost;
  }
  return Result3::undecided;
}

double numAt(const Json* object, std::string_view key) {
  const Json* v = jsonAt(object, key);
  return v ? num(*v) : 0;
}

std::int64_t intAt(const Json* object, std::string_view key) { return truncateNumber(numAt(object, key)); }

std::string stringOf(const Json* v) { return v && v->is_string() ? v->get<std::string>() : std::string(); }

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

const Json* jsonAt(const Json* object, std::string_view key) noexcept {
  if (object == nullptr || !object->is_object()) return nullptr;
  auto it = object->find(key);
  return it == object->end() ? nullptr : &*it;
}

const Json* firstPresent(std::initializer_list<const Json*> values) noexcept {
  for (const Json* v : values) {
    if (v == nullptr || v->is_null()) continue;
    if (v->is_string() && v->get_ref<const std::string&>().empty()) continue;
    return v;
  }
  return nullptr;
}

std::string firstPresentString(std::initializer_list<const Json*> values) {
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

std::string gameIdText(const Json* value) {
  return std::to_string(truncateNumber(value ? num(*value) : 0));
}

Result<Match> normalize(const Json& game, const std::map<std::int64_t, std::string>& champions,
                        const remoteConfig& config, TimePoint now) {
  const Json* g = &game;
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

  const Json* participants = jsonAt(g, "participants");
  if (participants == nullptr || !participants->is_array() || participants->size() < 2 || participants->size() > 10) {
    return fail(errIncomplete);
  }

  static const Json kEmpty = Json::object();
  std::map<std::int64_t, const Json*> identities;
  if (const Json* list = jsonAt(g, "participantIdentities"); list && list->is_array()) {
    for (const Json& entry : *list) {
      const Json* player = jsonAt(&entry, "player");
      identities.insert_or_assign(intAt(&entry, "participantId"),
                                  player && player->is_object() ? player : &kEmpty);
    }
  }

  const auto roster = buildRoster(config);
  std::set<std::string> seen;
  std::map<std::int64_t, bool> teams;  // team -> won

  for (std::size_t i = 0; i < participants->size(); ++i) {
    const Json& entry = (*participants)[i];
    const Json* p = entry.is_object() ? &entry : &kEmpty;
    const Json* statsObject = jsonAt(p, "stats");
    // Newer clients put the statistics at the top level of the participant.
    const Json* s = statsObject && statsObject->is_object() && !statsObject->empty() ? statsObject : p;

    std::int64_t pid = intAt(p, "participantId");
    if (pid == 0) pid = static_cast<std::int64_t>(i) + 1;
    auto idFound = identities.find(pid);
    const Json* identity = idFound != identities.end() ? idFound->second : &kEmpty;

    const std::string name = firstPresentString({jsonAt(identity, "gameName"), jsonAt(identity, "summonerName"),
                                                 jsonAt(p, "riotIdGameName"), jsonAt(p, "summonerName")});
    if (name.empty()) return fail(errIncomplete);
    auto member = roster.find(base(name));
    if (member == roster.end()) return fail(errIneligible);
    const std::string& rosterName = member->second;
    if (!seen.insert(base(rosterName)).second) return fail(errIncomplete);

    const std::string tag = firstPresentString({jsonAt(identity, "tagLine"), jsonAt(p, "riotIdTagline")});

    const Json* teamValue = firstPresent({jsonAt(p, "teamId"), jsonAt(s, "teamId")});
    const std::int64_t team = truncateNumber(teamValue ? num(*teamValue) : 0);
    const Result3 win = winOf(jsonAt(s, "win"));
    if (win == Result3::undecided || (team != 100 && team != 200)) return fail(errIncomplete);
    const bool won = win == Result3::won;
    if (auto [it, added] = teams.try_emplace(team, won); !added && it->second != won) return fail(errIncomplete);

    const Json* championValue = firstPresent({jsonAt(p, "championId"), jsonAt(s, "championId")});
    const std::int64_t championId = truncateNumber(championValue ? num(*championValue) : 0);
    std::string champion;
    if (auto alias = champions.find(championId); alias != champions.end()) champion = alias->second;
    if (champion.empty()) champion = stringOf(jsonAt(p, "championName"));
    if (champion.empty()) return fail(errChampionsMissing);

    const double kills = numAt(s, "kills");
    const double deaths = numAt(s, "deaths");
    const double assists = numAt(s, "assists");
    const Json* cc = firstPresent({jsonAt(s, "totalTimeCCDealt"), jsonAt(s, "totalTimeCrowdControlDealt")});

    Json items = Json::array();
    char key[32];
    for (int k = 0; k <= 6; ++k) {
      std::snprintf(key, sizeof key, "item%d", k);
      items.push_back(intAt(s, key));
    }
    Json augments = Json::array();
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
