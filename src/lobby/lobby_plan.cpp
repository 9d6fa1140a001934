/*
 * Weighs the two drawn teams against one reading of the client's lobby and gives each drawn player
 * a mark. planLobby flattens both teams into one roster, and rosterMatcher turns each person or
 * invitation of the lobby into an index of that roster, or nothing. Seats and invitations are
 * gathered under those indexes first; a single walk over the roster then picks the marks, the
 * counts and the names to invite. The summary line is built last, from the finished counts.
 */
#include "lobby/lobby_plan.h"

#include <array>
#include <set>

#include "base/text.h"

namespace qv {

namespace {

// Blue and red equal the team numbers, so a seat compares directly with rosterEntry::Side. The
// spectator value equals no side and therefore ends as wrongSide.
enum seat { seatBlue = 1, seatRed = 2, seatSpectator = 3 };

struct rosterEntry {
  std::string Name;
  std::string Key;
  int Side = 0;
};

// Needs text on both sides of the first '#': "Ana#EUW" passes, "Ana#" and "#EUW" do not. The npos
// test must stay, since npos + 1 wraps to 0 and "Ana" would pass the other two.
bool riotId(std::string_view name) {
  name = trimSpace(name);
  const std::size_t hash = name.find('#');
  return hash != std::string_view::npos && hash > 0 && hash + 1 < name.size();
}

class rosterMatcher {
 public:
  rosterMatcher(std::vector<rosterEntry> entries, const lobbyIdentity& me, const knownSummoners& known)
      : entries_(std::move(entries)), me_(me), known_(known) {
    // Counts from the member, because the parameter has already been moved from.
    for (const auto& e : entries_) ++keyCount_[e.Key];
  }

  const std::vector<rosterEntry>& entries() const { return entries_; }
  bool ambiguous(const rosterEntry& e) const { return keyCount_.at(e.Key) > 1; }

  // The roster entry a person of the lobby is, by the rules in the header.
  std::optional<std::size_t> find(std::int64_t summonerId, const std::string& name) const {
    // Zero is what the field holds when the reply gives no id, so it identifies nobody.
    if (summonerId != 0) {
      for (std::size_t i = 0; i < entries_.size(); ++i) {
        auto id = known_.find(entries_[i].Name);
        if (id != known_.end() && id->second == summonerId) return i;
      }
    }
    // No match here, or two, falls through to the key below.
    if (riotId(name)) {
      if (auto i = unique([&](const rosterEntry& e) { return equalFold(trimSpace(e.Name), trimSpace(name)); })) {
        return i;
      }
    }
    const std::string key = seriesNameKey(name, me_.PlayerKey, me_.Owner);
    if (key.empty()) return std::nullopt;
    return unique([&](const rosterEntry& e) { return e.Key == key; });
  }

  // The user's entry: the roster name written as the PlayerKey (without
  // regard to case), else the one entry with the user's key.
  std::optional<std::size_t> user() const {
    if (me_.PlayerKey.empty()) return std::nullopt;
    // The full spelling goes first: with "Ana#EUW" and "Ana#EUNE" drawn, the shared key alone
    // could not pick the user.
    if (auto i = unique([&](const rosterEntry& e) { return equalFold(e.Name, me_.PlayerKey); })) return i;
    const std::string key = base(me_.PlayerKey);
    return unique([&](const rosterEntry& e) { return e.Key == key; });
  }

 private:
  // The index of the one entry that satisfies pred; a second hit gives nothing rather than the
  // first.
  template <typename Pred>
  std::optional<std::size_t> unique(Pred pred) const {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (!pred(entries_[i])) continue;
      if (found) return std::nullopt;
      found = i;
    }
    return found;
  }

  std::vector<rosterEntry> entries_;
  // Held by reference, like known_: both must outlive the matcher.
  const lobbyIdentity& me_;
  const knownSummoners& known_;
  std::map<std::string, int> keyCount_;
};

std::optional<lobbyMark> invitationMark(std::string_view state) {
  if (state == "Requested" || state == "Pending" || state == "Accepted" || state == "Joined") {
    return lobbyMark::invited;
  }
  if (state == "Declined") return lobbyMark::declined;
  // Kicked, Error or anything newer: the invitation no longer stands.
  return std::nullopt;
}

void appendPart(std::string& line, int count, const char* one, const char* many) {
  if (count == 0) return;
  line += stringPrintf(" · %d %s", count, count == 1 ? one : many);
}

}  // namespace

std::string lobbySummary(const lobbyPlan& plan) {
  if (!plan.Drawn) return {};
  if (!plan.Lobby) return kNoLobbySummary;
  std::string line = stringPrintf("%d/%d în lobby", plan.Present, plan.Total);
  appendPart(line, plan.WrongSide, "în echipa greșită", "în echipa greșită");
  appendPart(line, plan.Invited, "invitat", "invitați");
  appendPart(line, plan.Declined, "a refuzat", "au refuzat");
  appendPart(line, plan.NotInvited, "lipsă", "lipsă");
  return line;
}

lobbyPlan planLobby(const overlaySeries& series, const lobbyIdentity& me, const std::optional<lobbyReply>& lobby,
                    const knownSummoners& known) {
  lobbyPlan plan;
  const seriesTeam* sides[2] = {nullptr, nullptr};
  for (const auto& team : series.Teams) {
    // Returning here leaves the plan at its defaults: not Drawn, with no teams and no summary.
    if (team.Number != 1 && team.Number != 2) return plan;
    if (sides[team.Number - 1] != nullptr) return plan;
    sides[team.Number - 1] = &team;
  }
  if (sides[0] == nullptr || sides[1] == nullptr) return plan;
  plan.Drawn = true;
  plan.Lobby = lobby.has_value();

  std::vector<rosterEntry> entries;
  for (int side = 1; side <= 2; ++side) {
    for (const auto& p : sides[side - 1]->Players) {
      entries.push_back({p.Name, seriesNameKey(p.Name, me.PlayerKey, me.Owner), side});
    }
  }
  const rosterMatcher roster(std::move(entries), me, known);
  const std::size_t count = roster.entries().size();

  std::vector<std::set<int>> seats(count);
  std::vector<std::optional<lobbyMark>> invitations(count);
  // Without a lobby both lists stay empty, so everyone is notInvited and each tagged player but
  // the user becomes a candidate.
  if (lobby) {
    const std::array<std::pair<const std::vector<lobbyMember>*, int>, 3> lists{
        {{&lobby->GameConfig.Team100, seatBlue},
         {&lobby->GameConfig.Team200, seatRed},
         {&lobby->GameConfig.Spectators, seatSpectator}}};
    for (const auto& [members, where] : lists) {
      for (const auto& m : *members) {
        if (auto i = roster.find(m.SummonerID, m.name())) seats[*i].insert(where);
      }
    }
    // The client lists a player invited again once per invitation: the last
    // one says where things stand.
    for (const auto& inv : lobby->Invitations) {
      // Overwrites even with nothing: Pending then Kicked ends as notInvited, while Declined then
      // Pending ends as invited.
      if (auto i = roster.find(inv.ToSummonerID, inv.ToSummonerName)) invitations[*i] = invitationMark(inv.State);
    }
  }

  const auto user = roster.user();
  // Both teams exist before the walk, so indexing by Side - 1 is valid and an empty team still
  // appears.
  plan.Teams = {plannedTeam{1, {}}, plannedTeam{2, {}}};
  for (std::size_t i = 0; i < count; ++i) {
    const rosterEntry& e = roster.entries()[i];
    plannedPlayer p;
    p.Name = e.Name;
    p.User = user && *user == i;
    p.Tagged = riotId(e.Name);
    p.Ambiguous = roster.ambiguous(e);
    // A player listed on a side and among the spectators at once (the
    // client's lists disagree for a moment while someone moves) counts
    // where a side says; on the own side, the player is where the draw wants.
    if (seats[i].contains(e.Side)) {
      p.Mark = lobbyMark::present;
    } else if (!seats[i].empty()) {
      p.Mark = lobbyMark::wrongSide;
    } else if (invitations[i]) {
      // Reached only without a seat: where someone sits outweighs an invitation.
      p.Mark = *invitations[i];
    } else {
      p.Mark = lobbyMark::notInvited;
    }

    ++plan.Total;
    switch (p.Mark) {
      case lobbyMark::present: ++plan.Present; break;
      case lobbyMark::wrongSide: ++plan.WrongSide; break;
      case lobbyMark::invited: ++plan.Invited; break;
      case lobbyMark::declined: ++plan.Declined; break;
      case lobbyMark::notInvited: ++plan.NotInvited; break;
    }
    // The user goes into neither invitation list, whatever the mark.
    if (p.User) {
      plan.UserSide = e.Side;
      plan.UserWrongSide = p.Mark == lobbyMark::wrongSide;
    } else if (p.Mark == lobbyMark::notInvited) {
      (p.Tagged ? plan.InviteCandidates : plan.InviteByHand).push_back(e.Name);
    }
    // The move comes after the last use of p.
    plan.Teams[e.Side - 1].Players.push_back(std::move(p));
  }
  plan.Summary = lobbySummary(plan);
  return plan;
}

}  // namespace qv
