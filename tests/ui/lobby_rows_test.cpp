// The lobby helper as both faces show it under Campionat: the line, the
// marks' words and colours, the one button, the failure line; when the
// lobby is read (the watch, as a table of what the user sees); and the two
// presses, which reach the task only when the lines offer them.
#include "ui/lobby_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lobby/lobby_client.h"
#include "support/recording_core.h"
#include "ui/text_caps.h"
#include "ui/ui_actions.h"

namespace qv {
namespace {

using enum lobbyMark;

// Builds a drawn championship by hand: blue becomes team 1 and red team 2, the side numbers the
// lines and presses below use. Names are kept as given, tags included, and no figure is set beside
// them.
overlaySeries drawn(std::vector<std::string> blue, std::vector<std::string> red) {
  overlaySeries s;
  s.Name = "Campionat 12";
  seriesTeam b{1, {}}, r{2, {}};
  for (auto& n : blue) b.Players.push_back({n, std::nullopt});
  for (auto& n : red) r.Players.push_back({n, std::nullopt});
  s.Teams = {b, r};
  return s;
}

// The mix of names matters. Bogdan and Cezar carry a tag, Ana and Dana do not, and the test of the
// players to invite by hand rests on Dana having none. The lobbies below hold a bare "Bogdan" and
// "Cezar", so they also check that a drawn name with a tag is matched to a person without one.
const overlaySeries kFour = drawn({"Ana", "Bogdan#EUNE"}, {"Cezar#EUW", "Dana"});
const lobbyIdentity kAna{"Ana", "Ana"};

// The name goes into the JSON unescaped, so a quote or a backslash in it would break the reply
// that lobbyOf decodes.
std::string person(const char* name) { return std::string(R"({"summonerName":")") + name + R"("})"; }

// A lobby holding these people on each side.
lobbyReply lobbyOf(std::vector<const char*> blue, std::vector<const char*> red) {
  // Puts a comma before each name but the first; with no names the result is empty, which leaves a
  // valid empty array in the reply.
  auto list = [](const std::vector<const char*>& names) {
    std::string out;
    for (const char* n : names) out += (out.empty() ? "" : ",") + person(n);
    return out;
  };
  // The reply goes through the real decoder instead of being filled in field by field, so these
  // tests also depend on how decodeLobby reads the two sides. Members and invitations stay empty:
  // a drawn player on neither side has no invitation here and counts as missing.
  auto reply = decodeLobby(R"({"gameConfig":{"customTeam100":[)" + list(blue) + R"(],"customTeam200":[)" + list(red) +
                           R"(]},"members":[],"invitations":[]})");
  // An ASSERT cannot be used in a function that returns a value, so a failed decode is reported
  // here and the test goes on with an empty reply.
  EXPECT_TRUE(reply.has_value());
  return reply.value_or(lobbyReply{});
}

// The view the task would publish for this championship, user and lobby.
lobbyView viewOf(const overlaySeries& series, const lobbyIdentity& me, bool clientFound,
                 std::optional<lobbyReply> lobby) {
  // Read and Watching are set for each view made here; a test that needs the state before the
  // first read has to undo that itself.
  lobbyView v;
  v.Watching = true;
  v.Read = true;
  v.ClientFound = clientFound;
  if (!clientFound) v.ReadProblem = errLobbyNoClient.text;
  v.Lobby = std::move(lobby);
  // Plans from v.Lobby and not from the parameter, which has been moved from on the line above;
  // swapping the two would plan without the lobby.
  v.Plan = planLobby(series, me, v.Lobby);
  return v;
}

TEST(LobbyRows, MarksInWordsAndColours) {
  struct markCase {
    lobbyMark Mark;
    std::string_view Word, Class;
  };
  // The class is not always the mark's own name: notInvited gives "missing" and wrongSide gives
  // "wrong", so renaming a mark must not change these strings.
  for (const markCase& c : {markCase{present, "în lobby", "present"},
                            {wrongSide, "în echipa greșită", "wrong"},
                            {invited, "invitat", "invited"},
                            {declined, "a refuzat", "declined"},
                            {notInvited, "neinvitat", "missing"}}) {
    EXPECT_EQ(markWord(c.Mark), c.Word);
    EXPECT_EQ(markClass(c.Mark), c.Class);
  }
  EXPECT_EQ(sideTitle(1), "Echipa albastră");
  EXPECT_EQ(sideTitle(2), "Echipa roșie");
}

TEST(LobbyRows, TheLineAndTheOneButtonForEachState) {
  struct linesCase {
    const char* what;
    lobbyView view;
    bool shown;
    std::string line;
    lobbyButton button;
    int joinSide;
    std::string label;
  };
  // Differs from the "no client" case in not having been read and in carrying no problem text.
  // That is what separates showing nothing from showing the line that asks for the client.
  lobbyView notRead = viewOf(kFour, kAna, false, std::nullopt);
  notRead.Read = false;
  notRead.ClientFound = false;
  notRead.ReadProblem.clear();
  // The same view as the create case except for Busy, so that flag alone replaces the line and
  // takes the button away.
  lobbyView busy = viewOf(kFour, kAna, true, std::nullopt);
  busy.Busy = true;
  lobbyView failed = viewOf(kFour, kAna, true, std::nullopt);
  failed.Failure = "Clientul League nu a creat lobby-ul: Lobby is full";
  // The counts go by the draw. With Bogdan on blue and Ana and Cezar on red, Bogdan and Cezar are
  // right (2), Ana is drawn blue (1 wrong) and Dana is absent (1 missing), which adds up to 4. A
  // zero count of wrong or missing players is left out of the line, while "0/4" is still written.
  // JoinSide is the side the user was drawn on, or 0 when no move is offered.
  const std::vector<linesCase> cases = {
      {"a championship without the user: no place at all", viewOf(kFour, {"Zed", "Zed"}, true, std::nullopt), false,
       "", lobbyButton::none, 0, ""},
      {"teams not drawn: no place at all", viewOf(overlaySeries{}, kAna, true, std::nullopt), false, "",
       lobbyButton::none, 0, ""},
      {"before the first read: nothing yet", notRead, false, "", lobbyButton::none, 0, ""},
      {"no client: that line and nothing else", viewOf(kFour, kAna, false, std::nullopt), true,
       "Deschide League of Legends pentru lobby.", lobbyButton::none, 0, ""},
      {"a client in no lobby: create", viewOf(kFour, kAna, true, std::nullopt), true, "Niciun lobby deschis",
       lobbyButton::create, 0, "Creează lobby"},
      {"a press being carried out: no second button", busy, true, "Trimit cererea către clientul League…",
       lobbyButton::none, 0, ""},
      {"a failed create: create again, with the failure", failed, true, "Niciun lobby deschis", lobbyButton::create, 0,
       "Creează lobby"},
      {"in a lobby on the right side: no button",
       viewOf(kFour, kAna, true, lobbyOf({"Ana", "Bogdan"}, {"Cezar", "Dana"})), true, "4/4 în lobby",
       lobbyButton::none, 0, ""},
      {"the user on the red side, drawn blue", viewOf(kFour, kAna, true, lobbyOf({"Bogdan"}, {"Ana", "Cezar"})), true,
       "2/4 în lobby · 1 în echipa greșită · 1 lipsă", lobbyButton::join, 1, "Treci în echipa albastră"},
      {"the user on the blue side, drawn red", viewOf(kFour, {"Dana", "Dana"}, true, lobbyOf({"Dana"}, {})), true,
       "0/4 în lobby · 1 în echipa greșită · 3 lipsă", lobbyButton::join, 2, "Treci în echipa roșie"},
  };
  for (const linesCase& c : cases) {
    SCOPED_TRACE(c.what);
    const lobbyLines lines = lobbyLinesFor(c.view);
    EXPECT_EQ(lines.Shown, c.shown);
    EXPECT_EQ(lines.Line, c.line);
    EXPECT_EQ(lines.Button, c.button);
    EXPECT_EQ(lines.JoinSide, c.joinSide);
    EXPECT_EQ(lines.ButtonLabel, c.label);
    // The failure is passed on beside the line and the button, not in place of them: the failed
    // create still offers "Creează lobby".
    EXPECT_EQ(lines.Failure, c.view.Failure);
    if (!c.view.Lobby) {
      EXPECT_TRUE(lines.Teams.empty());
    }
  }
}

TEST(LobbyRows, TeamsCredentialsAndThePlayersToInviteByHand) {
  // Bogdan is drawn blue but sits on red, and Cezar and Dana are absent, so one lobby gives three
  // different marks.
  lobbyView v = viewOf(kFour, kAna, true, lobbyOf({"Ana"}, {"Bogdan"}));
  v.Created = lobbyCredentials{"Campionat 12", "a1B2c3D4"};
  const lobbyLines lines = lobbyLinesFor(v);
  EXPECT_EQ(lines.Credentials, "Parolă: a1B2c3D4 · Lobby: Campionat 12");
  // Stops the test here if a team is absent, since the lines below index both.
  ASSERT_EQ(lines.Teams.size(), 2u);
  EXPECT_EQ(lines.Teams[0].Side, 1);
  EXPECT_EQ(lines.Teams[1].Side, 2);
  // Players are listed under the team they were drawn in, not where they sit: Bogdan stays in the
  // first team, marked as on the wrong side. The last field is true for Ana, whom kAna names as
  // the user.
  EXPECT_EQ(lines.Teams[0].Players, (std::vector<lobbyPlayerLine>{{"Ana", present, true}, {"Bogdan#EUNE", wrongSide, false}}));
  EXPECT_EQ(lines.Teams[1].Players, (std::vector<lobbyPlayerLine>{{"Cezar#EUW", notInvited, false}, {"Dana", notInvited, false}}));
  // Dana has no tag: the client cannot look her up.
  EXPECT_EQ(lines.ByHand, "de invitat din client: Dana");
  // A name longer than any the faces show is cut like every outside text.
  const std::string longName(kNameCap + 30, 'x');
  // The name is 30 bytes over the cap and plain ASCII, so the cut can be checked as a byte count
  // of exactly kNameCap.
  const lobbyLines cut = lobbyLinesFor(viewOf(drawn({"Ana"}, {longName}), kAna, true, lobbyOf({"Ana"}, {})));
  ASSERT_EQ(cut.Teams.size(), 2u);
  EXPECT_EQ(cut.Teams[1].Players[0].Name.size(), kNameCap);
  // Credentials only for the lobby this program made and only in a lobby.
  lobbyView gone = viewOf(kFour, kAna, true, std::nullopt);
  // The same credentials as above, now with no lobby open: holding them is not enough for the line
  // to appear.
  gone.Created = v.Created;
  EXPECT_EQ(lobbyLinesFor(gone).Credentials, "");
}

TEST(LobbyWatch, ReadOnlyWhileCampionatIsInSightAndIncludesTheUser) {
  using enum overlayTab;
  struct watchCase {
    const char* what;
    lobbyWatchCase in;
    bool watched;
  };
  // The first row is the one that is watched. The six after it each change a single field of it,
  // so each condition is shown to be enough to stop the reading; the last row changes all five.
  for (const watchCase& c : {
           watchCase{"shown on Campionat, the user plays", {true, false, championship, false, true}, true},
           {"hidden to the tray", {false, false, championship, false, true}, false},
           {"collapsed to the header", {true, true, championship, false, true}, false},
           {"another tab", {true, false, last10, false, true}, false},
           {"a player's matches", {true, false, player, false, true}, false},
           {"the Random result over it", {true, false, championship, true, true}, false},
           {"the user not in the championship (or none)", {true, false, championship, false, false}, false},
           {"hidden and elsewhere", {false, true, profile, true, false}, false},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(lobbyWatched(c.in), c.watched);
  }
  uiState ui;
  ui.surfaceVisible = true;
  ui.currentTab = overlayTab::championship;
  // The two flags come in the order of the table's last two fields: the Random result first, then
  // whether the user plays. Swapped, this call would describe a user who does not play, under a
  // Random result.
  EXPECT_TRUE(lobbyWatched(lobbyWatchCaseOf(ui, false, true)));
  EXPECT_FALSE(lobbyWatched(lobbyWatchCaseOf(ui, true, true)));
  ui.collapsed = true;
  EXPECT_FALSE(lobbyWatched(lobbyWatchCaseOf(ui, false, true)));
}

TEST(LobbyWatch, TheUserIsFoundByTheNamesTheProgramMatches) {
  // The roster name, or the League name standing for it.
  EXPECT_TRUE(userPlaysIn(kFour, lobbyIdentityOf(dashboard{"Ana", "Ana", "", true})));
  // The first name is nobody in the draw, so the match has to come from the second.
  EXPECT_TRUE(userPlaysIn(kFour, lobbyIdentityOf(dashboard{"AnaLeague#EUW", "Ana", "", true})));
  EXPECT_TRUE(userPlaysIn(kFour, lobbyIdentityOf(dashboard{"Cezar", "cezar#euw", "", true})));
  // Without a roster name the user is nobody of the championship.
  EXPECT_FALSE(userPlaysIn(kFour, lobbyIdentityOf(dashboard{"Ana", "", "", false})));
  EXPECT_FALSE(userPlaysIn(kFour, lobbyIdentityOf(dashboard{"Zed", "Zed", "", true})));
  EXPECT_FALSE(userPlaysIn(overlaySeries{}, kAna));
}

TEST(LobbyActions, APressReachesTheTaskOnlyWhenTheLinesOfferIt) {
  struct pressCase {
    const char* what;
    overlayTab tab;
    lobbyView view;
    std::vector<std::string> create;  // the calls "Creează lobby" makes
    std::vector<std::string> blue;    // the calls joining team 1 makes
    std::vector<std::string> red;     // the calls joining team 2 makes
    std::string random = "";          // the Random result shown over the championship
  };
  const std::vector<std::string> none;
  // A press is expected to reach the task and then announce the change, in that order. The
  // wrong-side row has Ana drawn blue and sitting on red, so only joining team 1 goes through. The
  // row under the Random result uses the same view as the first row, so the message alone is what
  // blocks the create.
  const std::vector<pressCase> cases = {
      {"no lobby", overlayTab::championship, viewOf(kFour, kAna, true, std::nullopt),
       {"createLobby", "surfacesChanged"}, none, none},
      {"no client", overlayTab::championship, viewOf(kFour, kAna, false, std::nullopt), none, none, none},
      {"not on Campionat", overlayTab::last10, viewOf(kFour, kAna, true, std::nullopt), none, none, none},
      {"the user on the wrong side: only the drawn side",
       overlayTab::championship, viewOf(kFour, kAna, true, lobbyOf({}, {"Ana"})),
       none, {"joinLobbyTeam 1", "surfacesChanged"}, none},
      {"the user on the right side: nothing", overlayTab::championship, viewOf(kFour, kAna, true, lobbyOf({"Ana"}, {})),
       none, none, none},
      {"not a player", overlayTab::championship, viewOf(kFour, {"Zed", "Zed"}, true, lobbyOf({}, {"Zed"})), none,
       none, none},
      {"under the Random result", overlayTab::championship, viewOf(kFour, kAna, true, std::nullopt), none, none,
       none, "Echipele au fost generate."},
  };
  for (const pressCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::recordingCore host;
    host.ui().currentTab = c.tab;
    host.content().Key = "championship";
    host.content().Series = kFour;
    host.shown.RandomMessage = c.random;
    host.shown.Lobby = c.view;
    host.core.takeSnapshot();
    // The return value has to agree with the calls: true exactly when the row expects some.
    EXPECT_EQ(createLobby(host.core), !c.create.empty());
    EXPECT_EQ(host.calls, c.create);
    // Empties the recorded calls so that the next check sees one press only; the lobby view set
    // above stays in place for it.
    host.clear();
    EXPECT_EQ(joinLobbyTeam(host.core, 1), !c.blue.empty());
    EXPECT_EQ(host.calls, c.blue);
    host.clear();
    EXPECT_EQ(joinLobbyTeam(host.core, 2), !c.red.empty());
    EXPECT_EQ(host.calls, c.red);
    host.clear();
    // Sides other than 1 and 2 are refused in each row. Zero needs its own check because JoinSide
    // is 0 when no move is offered, so comparing the side with it alone would let 0 through.
    EXPECT_FALSE(joinLobbyTeam(host.core, 0));
    EXPECT_FALSE(joinLobbyTeam(host.core, 3));
    EXPECT_TRUE(host.calls.empty());
  }
  // The task already busy with a press: nothing changed, nothing to show.
  test::recordingCore host;
  host.ui().currentTab = overlayTab::championship;
  host.content().Key = "championship";
  host.content().Series = kFour;
  host.shown.Lobby = viewOf(kFour, kAna, true, std::nullopt);
  // The view still offers the button, so the press gets past the lines and it is the task that
  // turns it down. The call is therefore recorded, but "surfacesChanged" does not follow it.
  host.lobbyTakes = false;
  EXPECT_FALSE(createLobby(host.core));
  EXPECT_EQ(host.calls, std::vector<std::string>{"createLobby"});
}

}  // namespace
}  // namespace qv
