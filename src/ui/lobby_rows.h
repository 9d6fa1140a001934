// The lobby helper as both faces show it under Campionat: whether it has a
// place there at all, the one line it says, the credentials of the lobby
// this program made, each drawn player's mark in words and colour, the
// players to invite by hand, the one button offered and the failure line.
// The panel draws these and the page's state carries them, so the two say
// the same thing and offer the same press.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lobby/lobby_plan.h"
#include "lobby/lobby_task.h"
#include "overlay/overlay_data.h"
#include "sync/ui_channel.h"
#include "ui/ui_state.h"

namespace qv {

inline constexpr const char* kCreateLobbyLabel = "Creează lobby";
inline constexpr const char* kJoinBlueLabel = "Treci în echipa albastră";
inline constexpr const char* kJoinRedLabel = "Treci în echipa roșie";
// While a press is carried out.
inline constexpr const char* kLobbyBusyText = "Trimit cererea către clientul League…";

// A mark's words ("în lobby", "în echipa greșită", "invitat", "a refuzat",
// "neinvitat") and its colour's name as the page's class takes it
// ("present", "wrong", "invited", "declined", "missing").
std::string_view markWord(lobbyMark mark);
std::string_view markClass(lobbyMark mark);
// "Echipa albastră" for side 1, "Echipa roșie" for side 2.
std::string_view sideTitle(int side);

// The one press the lobby offers, if any.
enum class lobbyButton { none, create, join };

struct lobbyPlayerLine {
  std::string Name;  // the roster name, cut like every outside text
  lobbyMark Mark = lobbyMark::notInvited;
  bool User = false;
  bool operator==(const lobbyPlayerLine&) const = default;
};

struct lobbyTeamLines {
  int Side = 0;  // 1 blue, 2 red
  std::vector<lobbyPlayerLine> Players;
  bool operator==(const lobbyTeamLines&) const = default;
};

struct lobbyLines {
  // The lobby has a place under Campionat: the championship has its two
  // teams, the user plays in one of them, and the client has been read (or
  // a press is under way).
  bool Shown = false;
  // "Deschide League of Legends pentru lobby.", kNoLobbySummary, the
  // summary of a lobby ("8/10 în lobby · 1 în echipa greșită · 1 lipsă").
  std::string Line;
  std::string Credentials;  // "Parolă: <password> · Lobby: <name>" for the lobby this program made
  std::vector<lobbyTeamLines> Teams;  // in a lobby: blue, then red
  std::string ByHand;       // "de invitat din client: A, B"
  lobbyButton Button = lobbyButton::none;
  int JoinSide = 0;         // the side "Treci în echipa …" moves the user to
  std::string ButtonLabel;
  std::string Failure;      // what the last press could not do
  bool operator==(const lobbyLines&) const = default;
};
lobbyLines lobbyLinesFor(const lobbyView& view);

// Who the user is for the plan: the names the rest of the program matches
// the user by (the dashboard's roster name and League name).
lobbyIdentity lobbyIdentityOf(const dashboard& d);
// Whether the championship includes the user (its two teams drawn).
bool userPlaysIn(const overlaySeries& series, const lobbyIdentity& me);

// Whether the lobby is read now: the Campionat view is in sight (the window
// shown and not collapsed, the tab chosen, no other view over it) and the
// championship includes the user.
struct lobbyWatchCase {
  bool Visible = false;     // the window is shown, not hidden to the tray
  bool Collapsed = false;
  overlayTab Tab = overlayTab::live;
  bool Covered = false;     // another view stands where Campionat's would be
  bool UserPlays = false;
};
bool lobbyWatched(const lobbyWatchCase& c);
// The same case as the core's state holds it. The Random result line, while
// it is shown, stands in Campionat's place.
lobbyWatchCase lobbyWatchCaseOf(const uiState& ui, bool randomShown, bool userPlays);

}  // namespace qv
