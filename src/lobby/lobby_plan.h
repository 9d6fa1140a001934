// The lobby plan: the championship's two drawn teams held against the
// League client's lobby. A pure function of its inputs, so both faces show
// the same marks and the task asks for exactly what the plan says.
//
// Matching a person of the lobby to a roster name, in this order:
//   1. by summoner id, for the roster names the helper has looked up itself;
//   2. by the whole Riot ID ("name#tag", without regard to case) when the
//      lobby gives one and exactly one roster name is that Riot ID;
//   3. by the name's key (seriesNameKey: base() of the name, the user's
//      League name standing for the user's roster name), when exactly one
//      roster name has that key.
// Two roster names with one key (two "Ana", or "Ana#EUW" and "Ana#EUNE" for a
// lobby that names people without a tag) are never told apart by that key:
// neither is marked present by it, and both keep the mark the rest of the
// lobby gives them (an invitation, or none). Step 1 or 2 still finds them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lobby/lobby_client.h"
#include "overlay/overlay_data.h"

namespace qv {

enum class lobbyMark {
  present,     // in the lobby, on the side the draw gave
  wrongSide,   // in the lobby on the other side, or among the spectators
  invited,     // invited (requested, pending or accepted) and not seated yet
  declined,    // the invitation was declined
  notInvited,  // neither in the lobby nor invited
};

// Who the user is, as the rest of the program matches names: the
// dashboard's PlayerKey (the roster name) and Owner (the League name when
// known).
struct lobbyIdentity {
  std::string PlayerKey;
  std::string Owner;
};

struct plannedPlayer {
  std::string Name;  // the roster name as drawn
  lobbyMark Mark = lobbyMark::notInvited;
  bool User = false;
  bool Tagged = false;     // the roster name is a Riot ID "name#tag": it can be looked up
  bool Ambiguous = false;  // another roster name has the same key (see above)

  bool operator==(const plannedPlayer&) const = default;
};

struct plannedTeam {
  int Side = 0;  // 1 blue (team 100, TEAM1), 2 red (team 200, TEAM2)
  std::vector<plannedPlayer> Players;

  bool operator==(const plannedTeam&) const = default;
};

struct lobbyPlan {
  bool Drawn = false;  // the championship has its two teams
  bool Lobby = false;  // the client is in a lobby
  std::vector<plannedTeam> Teams;  // blue first, then red
  int UserSide = 0;  // the user's drawn side; 0: not a player of the championship
  bool UserWrongSide = false;
  int Total = 0;
  int Present = 0;
  int WrongSide = 0;
  int Invited = 0;
  int Declined = 0;
  int NotInvited = 0;
  std::string Summary;  // "8/10 în lobby · 1 în echipa greșită · 1 lipsă"
  // Roster names that may be invited through the client (Riot IDs, not the
  // user, not in the lobby, not invited), in draw order.
  std::vector<std::string> InviteCandidates;
  // Roster names without a tag, not in the lobby and not invited: the user
  // invites them from the client ("de invitat din client").
  std::vector<std::string> InviteByHand;

  bool operator==(const lobbyPlan&) const = default;
};

// The summary's words for the players without a tag.
inline constexpr const char* kInviteByHandLabel = "de invitat din client";
inline constexpr const char* kNoLobbySummary = "Niciun lobby deschis";

// Roster name -> summoner id, for the names the helper looked up.
using knownSummoners = std::map<std::string, std::int64_t>;

// The plan for the championship against the lobby (nothing: the client is in
// no lobby). Teams are taken by Number (1 blue, 2 red); a championship
// without exactly one of each gives a plan that is not Drawn.
lobbyPlan planLobby(const overlaySeries& series, const lobbyIdentity& me, const std::optional<lobbyReply>& lobby,
                    const knownSummoners& known = {});

// The summary line for the counts (zero parts left out).
std::string lobbySummary(const lobbyPlan& plan);

}  // namespace qv
