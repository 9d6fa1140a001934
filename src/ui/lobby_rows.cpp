/*
 * Turns the lobby helper's view into the text, marks and single button shown under Campionat, and
 * decides when the lobby counts as watched. lobbyLinesFor works from its argument alone and keeps
 * no state, so equal views give equal lines. The watch test is split in two: lobbyWatchCaseOf
 * gathers the conditions from the UI state, and lobbyWatched requires them all.
 */
#include "ui/lobby_rows.h"

#include "ui/text_caps.h"

namespace qv {

namespace {

std::string joinedNames(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) {
    // The separator depends on the text so far, not the position: "Ana" and "Bo" give "Ana, Bo",
    // and an empty list gives an empty string.
    if (!out.empty()) out += ", ";
    out += clipped(name, kNameCap);
  }
  return out;
}

}  // namespace

std::string_view markWord(lobbyMark mark) {
  switch (mark) {
    case lobbyMark::present: return "în lobby";
    case lobbyMark::wrongSide: return "în echipa greșită";
    case lobbyMark::invited: return "invitat";
    case lobbyMark::declined: return "a refuzat";
    case lobbyMark::notInvited: return "neinvitat";
  }
  return "neinvitat";
}

std::string_view markClass(lobbyMark mark) {
  switch (mark) {
    case lobbyMark::present: return "present";
    case lobbyMark::wrongSide: return "wrong";
    case lobbyMark::invited: return "invited";
    case lobbyMark::declined: return "declined";
    case lobbyMark::notInvited: return "missing";
  }
  return "missing";
}

std::string_view sideTitle(int side) { return side == 1 ? "Echipa albastră" : "Echipa roșie"; }

lobbyLines lobbyLinesFor(const lobbyView& view) {
  lobbyLines out;
  const lobbyPlan& plan = view.Plan;
  // Nothing until the first read has ended (or a press is under way): the
  // line never stands in for an answer the client has not given yet.
  out.Shown = plan.Drawn && plan.UserSide != 0 && (view.Read || view.Busy);
  // The other fields keep their defaults, so Button is none and createLobby and joinLobbyTeam turn
  // the press down.
  if (!out.Shown) return out;

  // Busy comes before the client check, so a press under way keeps its own line, and the teams
  // below are still listed from the plan.
  if (view.Busy) {
    out.Line = kLobbyBusyText;
  } else if (!view.ClientFound) {
    // No client (or one whose certificate was refused): that line, nothing else.
    out.Line = view.ReadProblem.empty() ? std::string(errLobbyNoClient.text)
                                        : std::string(clipped(view.ReadProblem, kMessageCap));
    // Leaving here also keeps Failure empty, along with the teams and the button.
    return out;
  } else if (!plan.Lobby) {
    out.Line = kNoLobbySummary;
  } else {
    out.Line = plan.Summary;
  }

  if (plan.Lobby) {
    if (view.Created) {
      // The password first: on a narrow line the name is what is cut.
      out.Credentials = "Parolă: " + view.Created->Password + " · Lobby: " +
                        std::string(clipped(view.Created->Name, kNameCap));
    }
    for (const plannedTeam& team : plan.Teams) {
      lobbyTeamLines lines{team.Side, {}};
      for (const plannedPlayer& p : team.Players) {
        lines.Players.push_back({std::string(clipped(p.Name, kNameCap)), p.Mark, p.User});
      }
      out.Teams.push_back(std::move(lines));
    }
    if (!plan.InviteByHand.empty()) out.ByHand = std::string(kInviteByHandLabel) + ": " + joinedNames(plan.InviteByHand);
  }

  // While a press is under way no button is offered, which also makes createLobby and
  // joinLobbyTeam refuse another.
  if (!view.Busy && view.ClientFound) {
    if (!plan.Lobby) {
      out.Button = lobbyButton::create;
      out.ButtonLabel = kCreateLobbyLabel;
    } else if (plan.UserWrongSide) {
      out.Button = lobbyButton::join;
      // joinLobbyTeam accepts only this side; UserSide cannot be 0 here, because Shown required
      // it.
      out.JoinSide = plan.UserSide;
      out.ButtonLabel = plan.UserSide == 1 ? kJoinBlueLabel : kJoinRedLabel;
    }
  }
  out.Failure = std::string(clipped(view.Failure, kMessageCap));
  return out;
}

lobbyIdentity lobbyIdentityOf(const dashboard& d) { return {d.PlayerKey, d.Owner}; }

bool userPlaysIn(const overlaySeries& series, const lobbyIdentity& me) {
  // Planned without a lobby, so the answer depends only on the series and the identity.
  const lobbyPlan plan = planLobby(series, me, std::nullopt);
  return plan.Drawn && plan.UserSide != 0;
}

bool lobbyWatched(const lobbyWatchCase& c) {
  return c.Visible && !c.Collapsed && c.Tab == overlayTab::championship && !c.Covered && c.UserPlays;
}

lobbyWatchCase lobbyWatchCaseOf(const uiState& ui, bool randomShown, bool userPlays) {
  return {ui.surfaceVisible, ui.collapsed, ui.currentTab, randomShown || ui.journalOpen, userPlays};
}

}  // namespace qv
