// The League client's custom lobby, as the lobby helper reaches it: reading
// the lobby, creating one, finding a player by Riot ID, inviting, and moving
// the user to a side. Each call is one request on the client's interface
// (sync/league_client.h: the lockfile's port and password, the League root,
// 10 s). The helper never starts champion select and never swaps sides for
// others: those requests are not here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.h"
#include "base/json.h"
#include "sync/league_client.h"

namespace qv {

// No client found (no lockfile, or nothing answers on its port).
QV_FIXED_ERROR(errLobbyNoClient, "Deschide League of Legends pentru lobby.");
// The client answered the create with a refusal; the text quotes its message.
QV_FIXED_ERROR(errLobbyRefused, "Clientul League nu a creat lobby-ul.");
// The look-up found nobody under that Riot ID; the text names the player.
QV_FIXED_ERROR(errLobbyPlayerMissing, "Nu am găsit jucătorul.");
// The client refused the invitations; the text quotes its message.
QV_FIXED_ERROR(errLobbyInviteRefused, "Clientul League nu a trimis invitațiile.");
// The client refused the change of side; the text quotes its message.
QV_FIXED_ERROR(errLobbyTeamRefused, "Clientul League nu te-a mutat.");
// Any other unexpected answer (a look-up or a read refused, a reply that is
// not the lobby); the text says which.
QV_FIXED_ERROR(errLobbyAnswer, "Clientul League a dat un răspuns neașteptat.");

// The lobby name the client is given: at most this many bytes.
inline constexpr std::size_t kLobbyNameLimit = 32;
// The lobby password: this many letters and digits.
inline constexpr std::size_t kLobbyPasswordLength = 8;
// A client's message quoted in a line: at most this many bytes, escaped.
inline constexpr std::size_t kClientMessageCap = 160;

// One person of the lobby (a member, or a seat on a side). Current clients
// name people by Riot ID (gameName + tagLine), older ones by summonerName.
struct lobbyMember {
  std::int64_t SummonerID = 0;
  std::string Puuid;
  std::string GameName;
  std::string TagLine;
  std::string SummonerName;
  bool Leader = false;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("summonerId", &lobbyMember::SummonerID), jsonField("puuid", &lobbyMember::Puuid),
                      jsonField("gameName", &lobbyMember::GameName),     jsonField("tagLine", &lobbyMember::TagLine),
                      jsonField("summonerName", &lobbyMember::SummonerName),
                      jsonField("isLeader", &lobbyMember::Leader)};
  }

  // "gameName#tagLine" (the game name alone without a tag line) when the
  // client gives a game name, else the summoner name.
  std::string name() const;

  bool operator==(const lobbyMember&) const = default;
};

struct lobbyInvitation {
  std::int64_t ToSummonerID = 0;
  std::string ToSummonerName;
  std::string State;  // Requested, Pending, Accepted, Joined, Declined, Kicked, Error
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("toSummonerId", &lobbyInvitation::ToSummonerID),
                      jsonField("toSummonerName", &lobbyInvitation::ToSummonerName),
                      jsonField("state", &lobbyInvitation::State)};
  }

  bool operator==(const lobbyInvitation&) const = default;
};

struct lobbyGameConfig {
  bool Custom = false;
  std::string LobbyName;
  std::vector<lobbyMember> Team100;  // blue
  std::vector<lobbyMember> Team200;  // red
  std::vector<lobbyMember> Spectators;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("isCustom", &lobbyGameConfig::Custom),
                      jsonField("customLobbyName", &lobbyGameConfig::LobbyName),
                      jsonField("customTeam100", &lobbyGameConfig::Team100),
                      jsonField("customTeam200", &lobbyGameConfig::Team200),
                      jsonField("customSpectators", &lobbyGameConfig::Spectators)};
  }

  bool operator==(const lobbyGameConfig&) const = default;
};

// GET /lol-lobby/v2/lobby, the parts the helper reads.
struct lobbyReply {
  lobbyGameConfig GameConfig;
  std::vector<lobbyMember> Members;
  std::vector<lobbyInvitation> Invitations;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("gameConfig", &lobbyReply::GameConfig), jsonField("members", &lobbyReply::Members),
                      jsonField("invitations", &lobbyReply::Invitations)};
  }

  bool operator==(const lobbyReply&) const = default;
};

// A player found by Riot ID.
struct summonerFound {
  std::int64_t SummonerID = 0;
  std::string Puuid;
  std::string GameName;
  std::string TagLine;
  static constexpr auto jsonFields() {
    return std::tuple{jsonField("summonerId", &summonerFound::SummonerID), jsonField("puuid", &summonerFound::Puuid),
                      jsonField("gameName", &summonerFound::GameName),
                      jsonField("tagLine", &summonerFound::TagLine)};
  }
};

// The lobby reply decoded (the program's JSON conventions: keys without
// regard to case, absent or null fields empty).
[[nodiscard]] result<lobbyReply> decodeLobby(std::string_view body);

// The client's own words in a refusal: the "message" of its JSON reply,
// escaped for a log line and cut to kClientMessageCap bytes; "răspuns <status>"
// when it gave none.
std::string clientMessage(const leagueReply& reply);

// The lobby name made from the championship's name (see kLobbyNameLimit);
// "Quarvelin" when the name is empty.
std::string lobbyNameFor(std::string_view championshipName);
// kLobbyPasswordLength letters and digits from the system's random source.
[[nodiscard]] result<std::string> newLobbyPassword();
// The create request's body.
std::string createLobbyBody(std::string_view lobbyName, std::string_view password);
// The look-up path for a Riot ID "name#tag".
std::string summonerLookupPath(std::string_view riotId);
// The change-of-side path: team 1 is blue (TEAM1), 2 is red (TEAM2); empty
// for any other number.
std::string joinTeamPath(int team);

// The errors of a request that got no answer, as the lobby helper says them:
// no client at all is errLobbyNoClient; a refused certificate keeps its text.
error lobbyTransportError(const error& err);

// GET /lol-lobby/v2/lobby: the lobby, or nothing when the client is in none (404).
[[nodiscard]] result<std::optional<lobbyReply>> readLobby(const leagueClient& client);
// POST /lol-lobby/v2/lobby with a custom 5v5 Summoner's Rift lobby.
[[nodiscard]] result<void> createLobby(const leagueClient& client, std::string_view name,
                                       std::string_view password);
// GET /lol-summoner/v1/summoners?name=<riot id>; errLobbyPlayerMissing on 404.
[[nodiscard]] result<summonerFound> lookupSummoner(const leagueClient& client, std::string_view riotId);
// POST /lol-lobby/v2/lobby/invitations, one request for all of them.
[[nodiscard]] result<void> invite(const leagueClient& client, std::span<const std::int64_t> summonerIds);
// POST /lol-lobby/v2/lobby/team/TEAM1|TEAM2: moves the user alone.
[[nodiscard]] result<void> joinTeam(const leagueClient& client, int team);

}  // namespace qv
