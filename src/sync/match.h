// A finished game as the site accepts it, and the decision whether a game
// from the League client counts for the community at all.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.h"
#include "base/json.h"
#include "base/time_format.h"
#include "sync/remote_config.h"

namespace qv {

// The game will never count under the present roster: remember it as ignored.
QV_FIXED_ERROR(errIneligible, "meci neeligibil");
// The data is not final or not complete yet: keep the game pending.
QV_FIXED_ERROR(errIncomplete, "Scoreboard încă incomplet; reîncerc automat.");
// A champion without an alias or a name: the champion list must be reloaded.
QV_FIXED_ERROR(errChampionsMissing, "Lista eroilor nu este încă disponibilă.");

// One player of a game; a map so that its keys are written in sorted order.
using matchParticipant = std::map<std::string, jsonValue>;

struct Match {
  std::string ID;                 // decimal gameId
  std::int64_t Timestamp = 0;     // gameCreation, ms since 1970 UTC
  double Duration = 0;            // minutes
  std::string GameType;
  std::string GameMode;
  std::vector<matchParticipant> Participants;

  static constexpr auto jsonFields() {
    return std::tuple{
        jsonField("game_id", &Match::ID),
        jsonField("timestamp", &Match::Timestamp),
        jsonField("duration_minutes", &Match::Duration),
        jsonField("game_type", &Match::GameType),
        jsonField("game_mode", &Match::GameMode),
        jsonField("participants", &Match::Participants),
    };
  }

  bool operator==(const Match&) const = default;
};

// The member of an object, or nullptr when the value is not an object or
// lacks the key.
const jsonValue* jsonAt(const jsonValue* object, std::string_view key) noexcept;

// The first value that is present: absent (nullptr), null and the empty
// string are not. nullptr when none is.
const jsonValue* firstPresent(std::initializer_list<const jsonValue*> values) noexcept;
// The same, wanted as a string: a chosen value that is not a string gives ""
// (no later value is tried).
std::string firstPresentString(std::initializer_list<const jsonValue*> values);

// A number truncated toward zero, clamped to the 64-bit range (NaN gives 0).
std::int64_t truncateNumber(double value) noexcept;

// The decimal text of a game id as the client gives it.
std::string gameIdText(const jsonValue* value);

// Turns one League client game into the site's record, or says why it does
// not count (errIneligible), is not ready (errIncomplete) or cannot be named
// (errChampionsMissing). now is the present time, for the "game over" test.
[[nodiscard]] result<Match> normalize(const jsonValue& game, const std::map<std::int64_t, std::string>& champions,
                                      const remoteConfig& config, timePoint now);

// Which test decided a game, finer than the error: the sync journal tells the
// user why a game waits or was set aside. The error stays the decision.
enum class gameCause {
  counted,           // no error: the record is built
  notCustom,         // errIneligible: neither a custom game nor KIWI
  outsiders,         // errIneligible: a player outside the roster
  ownerAbsent,       // errIneligible: the user did not play
  badHeader,         // errIncomplete: id 0, created before 2010, duration out of range
  notOver,           // errIncomplete: the game ends later than a minute from now
  playerCount,       // errIncomplete: not 2 to 10 participants
  nameless,          // errIncomplete: a player without a name
  duplicateName,     // errIncomplete: two players with one roster name
  teamsOrResults,    // errIncomplete: a team or a result missing or at odds
  championsMissing,  // errChampionsMissing
};

// What normalize saw of a game beside its decision.
struct gameReading {
  gameCause Cause = gameCause::counted;
  // For outsiders: every player outside the roster, as the game names them.
  std::vector<std::string> Outsiders;
  // The user's side when the user is found among the players: the champion
  // (alias, else the game's name for it) and whether the user's team won.
  std::string Champion;
  bool Win = false;
  std::int64_t PlayedAt = 0;  // gameCreation in Unix seconds
};

// normalize, also telling what decided it. The result is exactly normalize's.
[[nodiscard]] result<Match> normalize(const jsonValue& game, const std::map<std::int64_t, std::string>& champions,
                                      const remoteConfig& config, timePoint now, gameReading& reading);

}  // namespace qv
