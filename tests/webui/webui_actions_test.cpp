// The page's actions: decoding a message, the queue between the browser's
// callbacks and the UI thread, the two keys, and what each action does.
#include "webui/webui_actions.h"

#include <gtest/gtest.h>

#include <vector>

#include "webui/webui_state.h"
#include "lobby/lobby_client.h"
#include "lobby/lobby_plan.h"

#include "base/files.h"
#include "base/log.h"
#include "support/temp_folder.h"
#include "support/call_log.h"
#include "support/recording_core.h"

namespace qv {
namespace {

// Keeps each message number in order, so a test can tell that a queued action posted once and a
// dropped one not at all.
struct countingPoster : uiPoster {
  std::vector<unsigned> posted;
  void post(unsigned message) override { posted.push_back(message); }
};

// A core that records what an action asked for, and a lifecycle that does.
class recordingHost : public test::recordingCore, public webLifecycle {
 public:
  // The answer hasController() gives. It starts true, so a test of "ready" has to clear it to see
  // the action refused.
  bool controller = true;

  bool hasController() override { return controller; }
  void goLive() override { calls.push_back("goLive"); }
  // Only records: webStarting stays as the test set it, so several failures in a row can be tried
  // without starting again.
  void failWebUI(const std::string& stage, const std::string& error) override {
    calls.push_back("failWebUI " + stage + ": " + error);
  }
};

// ---- decoding ----------------------------------------------------------------

TEST(WebActionDecode, KeysIgnoreCaseAndTheLaterDuplicateWins) {
  // The wanted value is raw JSON text, not the decoded value. The string "2" keeps its quotes,
  // which is how a handler later tells it from the number 2.
  struct actionCase {
    const char* text;
    std::optional<webAction> want;
  } cases[] = {
      {R"({"action":"tab","value":"2"})", webAction{"tab", R"("2")"}},
      {R"({"ACTION":"tab","Value":"2"})", webAction{"tab", R"("2")"}},
      {R"({"action":"tab"})", webAction{"tab", ""}},
      {R"({"action":"tab","value":null})", webAction{"tab", ""}},
      {R"({"action":"a","Action":"b"})", webAction{"b", ""}},
      {R"({"Action":"b","action":"a"})", webAction{"a", ""}},
      {R"({"action":"a","action":"c"})", webAction{"c", ""}},
      {R"({"action":"a","ACTION":"b","action":"c"})", webAction{"c", ""}},
      {R"({"value":1,"vAlUe":{"line":3, "column":9},"extra":[1,2]})", webAction{"", R"({"column":9,"line":3})"}},
      {R"( {"action":"overlay","value":true} )", webAction{"overlay", "true"}},
      {R"({"action":"Tab","value":5})", webAction{"Tab", "5"}},
      {R"({"action":"pair","value":"\u003c"})", webAction{"pair", R"("\u003c")"}},
      {R"({"action":5})", std::nullopt},
      {R"(["action","tab"])", std::nullopt},
      {R"("{\"action\":\"tab\"}")", std::nullopt},
      {R"({"action":"tab")", std::nullopt},
      {"", std::nullopt},
      {"null", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeWebAction(c.text), c.want) << c.text;
}

// ---- the queue and the keys ---------------------------------------------------------

std::string paddedTo(std::size_t size) {
  // The opening is 26 bytes and the end 2, so a size of 4096 takes 4068 letters. The size must be
  // at least 28, or the unsigned subtraction wraps round to a huge count.
  std::string text = R"({"action":"sync","value":")";
  const std::string end = "\"}";
  text.append(size - text.size() - end.size(), 'x');
  return text + end;
}

TEST(WebActionQueue, MessagesOverTheLimitAreDropped) {
  countingPoster poster;
  webActionQueue queue(poster);
  const std::string limit = paddedTo(4096), over = paddedTo(4097);
  ASSERT_EQ(limit.size(), 4096u);
  ASSERT_EQ(over.size(), 4097u);
  // This is a well-formed "sync" one byte too long, so nothing but its length can be the reason it
  // is dropped.
  queue.onWebMessage(over, false);
  EXPECT_EQ(queue.size(), 0u);
  queue.onWebMessage(limit, false);
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(poster.posted, std::vector<unsigned>{kWebActionMessage});
  // next() also takes the action out, so the size of 0 checked below speaks for the malformed
  // messages alone.
  EXPECT_EQ(queue.next()->Action, "sync");
  // Malformed messages are dropped too, and wake nobody.
  queue.onWebMessage("not json", false);
  queue.onWebMessage(R"({"action":false})", false);
  EXPECT_EQ(queue.size(), 0u);
  EXPECT_EQ(poster.posted.size(), 1u);
}

TEST(WebActionQueue, TheSeventeenthActionIsLost) {
  countingPoster poster;
  webActionQueue queue(poster);
  // The values run from 0 to 16, so the action lost is the one with value 16, the newest: a full
  // queue keeps what it has.
  for (int i = 0; i < 17; ++i) queue.onWebMessage(R"({"action":"tab","value":")" + std::to_string(i) + "\"}", false);
  EXPECT_EQ(queue.size(), 16u);
  EXPECT_EQ(poster.posted.size(), 16u);
  // The first 16, in the order they came.
  std::vector<std::string> seen;
  while (auto a = queue.next()) seen.push_back(a->Value);
  // Stops the test here on a wrong count, since front() and back() must not be called on an empty
  // vector.
  ASSERT_EQ(seen.size(), 16u);
  EXPECT_EQ(seen.front(), R"("0")");
  EXPECT_EQ(seen.back(), R"("15")");
}

TEST(WebActionQueue, QueuedActionsAreHandledInOrder) {
  countingPoster poster;
  webActionQueue queue(poster);
  queue.onWebMessage(R"({"action":"tab","value":"3"})", false);
  queue.onWebMessage(R"({"action":"collapse"})", false);
  queue.onWebMessage(R"({"action":"tab","value":"1"})", false);
  recordingHost host;
  uiState& ui = host.ui();
  // One call empties the queue. The tab ends on 1, championship; handled in reverse it would end
  // on 3, overall. Only the two tab actions request the overlay, so the count is 2 although three
  // actions ran.
  handleWebActions(queue, host.core, &host);
  EXPECT_EQ(ui.currentTab, overlayTab::championship);
  EXPECT_TRUE(ui.collapsed);
  EXPECT_EQ(queue.size(), 0u);
  EXPECT_EQ(host.count("requestOverlay"), 2);
}

TEST(WebActionQueue, ReadyIsLoggedWhileStarting) {
  test::tempFolder dir;
  // The startup log is shared by the whole test program, so a test that reads it begins from a
  // reset one.
  resetStartupLog();
  ASSERT_TRUE(startupLog().attachPath(dir.file("startup.log")));
  countingPoster poster;
  webActionQueue queue(poster);
  queue.onWebMessage(R"({"action":"ready"})", false);
  queue.onWebMessage(R"({"action":"READY"})", true);  // names are case-sensitive
  queue.onWebMessage(R"({"action":"ready"})", true);
  resetStartupLog();
  const std::string log = readFile(dir.file("startup.log")).value_or("");
  // The first and last places being equal means the line is there at most once. They are also
  // equal when it is missing, which is why the next check is needed.
  EXPECT_EQ(log.find(kReadyReceivedLine), log.rfind(kReadyReceivedLine));
  EXPECT_NE(log.find(kReadyReceivedLine), std::string::npos);
  // All three are queued, "READY" included: the queue does not judge names, it only logs the exact
  // "ready" that arrives while starting.
  EXPECT_EQ(queue.size(), 3u);
}

TEST(WebActionQueue, ABurstOfOutsideActionsIsCutWithOneLogLine) {
  test::tempFolder dir;
  resetStartupLog();
  ASSERT_TRUE(startupLog().attachPath(dir.file("startup.log")));
  countingPoster poster;
  // The queue reads this variable through the lambda each time it asks for the time, so the test
  // moves the clock by adding to it and never has to sleep.
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  webActionQueue queue(poster, [&] { return now; });
  // Empties the queue and returns the names taken out, so each call counts only what was accepted
  // since the one before.
  auto drain = [&] {
    std::vector<std::string> seen;
    while (auto a = queue.next()) seen.push_back(a->Action);
    return seen;
  };
  // A page posting "site" a thousand times at once opens the site ten times.
  for (int i = 0; i < 1000; ++i) {
    queue.onWebMessage(R"({"action":"site"})", false);
    // Emptying after every ten posts keeps the queue below its 16 places, so a "site" dropped here
    // is dropped by the burst limit and not by a full queue.
    if (i % 10 == 9) {
      EXPECT_LE(drain().size(), kActionBurst);
    }
  }
  // Other actions keep their own count; those without outside effects none.
  for (int i = 0; i < 15; ++i) queue.onWebMessage(R"({"action":"tab","value":"1"})", false);
  EXPECT_EQ(drain().size(), 15u);
  // Twelve would fit in the queue, and the "site" burst has already used up its own count. That a
  // full kActionBurst of "licenses" still gets through shows that the counts are separate.
  for (int i = 0; i < 12; ++i) queue.onWebMessage(R"({"action":"licenses"})", false);
  EXPECT_EQ(drain().size(), kActionBurst);
  // Still too soon, then the window has passed.
  now += kActionBurstWindow - std::chrono::milliseconds(1);
  // The clock stood still during the first burst, so this is one millisecond short of the whole
  // window after it. The drop counts with that burst and adds no log line of its own.
  queue.onWebMessage(R"({"action":"site"})", false);
  EXPECT_TRUE(drain().empty());
  now += std::chrono::milliseconds(1);
  for (int i = 0; i < 5; ++i) queue.onWebMessage(R"({"action":"site"})", false);
  EXPECT_EQ(drain().size(), 5u);
  // A second burst is logged again.
  for (int i = 0; i < 10; ++i) queue.onWebMessage(R"({"action":"site"})", false);
  // Five "site" actions were already accepted at this moment, so five of these ten reach the limit
  // of ten and the other five are dropped.
  EXPECT_EQ(drain().size(), 5u);
  resetStartupLog();
  const std::string log = readFile(dir.file("startup.log")).value_or("");
  // Searches on from one byte past each find, so repeated lines are counted one by one.
  auto count = [&](const std::string& line) {
    int n = 0;
    for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  };
  // One line for the first burst and one for the second, however many posts each of them lost.
  // With the single "licenses" line that makes the total of 3 below.
  EXPECT_EQ(count("page action site dropped: posted too often\n"), 2) << log;
  EXPECT_EQ(count("page action licenses dropped: posted too often\n"), 1) << log;
  EXPECT_EQ(count("dropped"), 3) << log;
}

TEST(WebActionQueue, RefreshKeysNeverReachThePage) {
  struct actionCase {
    unsigned key;
    bool ctrl;
    bool handled;
  } cases[] = {
      {kVirtualKeyF5, false, true},  // F5, Shift+F5, Alt+F5: F5 with any modifiers
      {kVirtualKeyF5, true, true},   // Ctrl+F5
      {kVirtualKeyR, true, true},    // Ctrl+R
      {kVirtualKeyR, false, false},  // R types into the page
      {0x74 + 1, false, false},      // F6
      {0x41, true, false},           // Ctrl+A
  };
  // Each key gets a fresh queue, so the size after it shows what that key alone added.
  for (const auto& c : cases) {
    countingPoster poster;
    webActionQueue queue(poster);
    EXPECT_EQ(queue.onWebKey(c.key, c.ctrl), c.handled) << c.key << " " << c.ctrl;
    if (c.handled) {
      ASSERT_EQ(queue.size(), 1u);
      EXPECT_EQ(queue.next(), (webAction{"refresh", ""}));
    } else {
      EXPECT_EQ(queue.size(), 0u);
    }
  }
  // Handled even when the action cannot be queued.
  countingPoster poster;
  webActionQueue full(poster);
  // "collapse" has no burst limit, so 16 of them really fill the queue.
  for (int i = 0; i < 16; ++i) full.onWebMessage(R"({"action":"collapse"})", false);
  // The result depends on the key alone, not on whether there was room. The 16 posts checked below
  // show that the lost refresh woke nobody.
  EXPECT_TRUE(full.onWebKey(kVirtualKeyF5, false));
  EXPECT_EQ(full.size(), 16u);
  EXPECT_EQ(poster.posted.size(), 16u);
}

// ---- handleWebAction ---------------------------------------------------------------

class HandleWebAction : public testing::Test {
 protected:
  // Goes straight to the handler, past the queue and the decoder. The value is therefore raw JSON
  // text, and a string needs its own quotes inside it. The default is what a message without a
  // value decodes to.
  void act(std::string_view action, std::string_view value = "") { handleWebAction(host.core, &host, action, value); }
  recordingHost host;
  // Refers into host, which must be declared first because members are initialized in the order
  // they are declared.
  uiState& ui = host.ui();
};

TEST_F(HandleWebAction, TabTakesOneDigitStringOnly) {
  ui.currentTab = overlayTab::player;
  ui.buildPlayer = "bogdan";
  const unsigned opened = ui.viewsOpened;
  // A bare number, two tabs that cannot be chosen, empty text, two digits, a sign, and values that
  // are not strings. The 5 is the player view, which "player" and "myHistory" open with a name;
  // "tab" carries none.
  for (const char* bad : {"5", R"("7")", R"("5")", R"("")", R"("33")", R"("-1")", "true", R"(["3"])"}) {
    act("tab", bad);
    EXPECT_EQ(ui.currentTab, overlayTab::player) << bad;
  }
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(ui.viewsOpened, opened);
  // Leaving the player view this way also clears buildPlayer and counts one more opened view. The
  // overlay is requested before the surfaces are told of the change.
  act("tab", R"("3")");
  EXPECT_EQ(ui.currentTab, overlayTab::overall);
  EXPECT_EQ(ui.buildPlayer, "");
  EXPECT_EQ(ui.viewsOpened, opened + 1);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"requestOverlay", "surfacesChanged"}));
  act("Tab", R"("1")");  // names are exact
  EXPECT_EQ(ui.currentTab, overlayTab::overall);
}

TEST_F(HandleWebAction, PlayerMustBeOnTheCurrentContent) {
  boardPlayer p;
  p.Name = "Bogdan#EUNE";
  host.content().Players = {p};
  ui.currentTab = overlayTab::last10;
  // Another case, only the start of the name, an empty name, and the right name inside an array:
  // the match is exact and the value must be a string.
  for (const char* other : {R"("bogdan#eune")", R"("Bogdan")", R"("")", R"(["Bogdan#EUNE"])"}) {
    act("player", other);
    EXPECT_EQ(ui.currentTab, overlayTab::last10) << other;
  }
  EXPECT_TRUE(host.calls.empty());
  act("player", R"("Bogdan#EUNE")");
  EXPECT_EQ(ui.currentTab, overlayTab::player);
  EXPECT_EQ(ui.buildPlayer, "Bogdan#EUNE");
  EXPECT_EQ(host.calls, (std::vector<std::string>{"requestOverlay", "surfacesChanged"}));
}

// The page is given long names cut (webName) and posts a row's name as it
// has it: the row meant is the first whose name, cut the same way, is the
// one posted, and the player opened is that row's whole name.
TEST_F(HandleWebAction, PlayerNamedAsThePageHasItOpensTheWholeName) {
  std::string accented = "x";
  // One byte and 127 whole characters of two bytes make 255. The leading x makes the length odd,
  // so the cut can be seen to fall between characters.
  for (int i = 0; i < 300; ++i) accented += "\u0219";  // two bytes each: cut at 255 bytes
  const std::string longName = "bogdan" + std::string(100'000, 'W');
  const std::string sameStart = longName + "2";  // cut the same as longName, listed after it
  ASSERT_EQ(webName(accented).size(), 255u);
  ASSERT_EQ(webName(longName), webName(sameStart));
  // The order matters: the last two names are the same once cut, and the cut name must open
  // longName because it is listed first.
  for (const std::string& name : {std::string("ana"), accented, longName, sameStart}) {
    boardPlayer p;
    p.Name = name;
    host.content().Players.push_back(p);
  }
  struct postCase {
    // Either the cut or the whole name may be posted. sameStart given whole opens its own row,
    // although its cut form belongs to the row before it.
    std::string posted;
    std::string opened;  // empty: nothing opens
  };
  const std::vector<postCase> cases = {
      {webName(accented), accented},
      {webName(longName), longName},
      {longName, longName},           // whole, as the panel names it
      {sameStart, sameStart},
      {"ana", "ana"},
      {webName(accented).substr(0, 253), ""},  // a shorter cut is another name
      {webName(longName) + "W", ""},
      {"Ana", ""},
  };
  for (const auto& c : cases) {
    // An earlier case may have opened a player, so both are set back; otherwise a case that opens
    // nothing would see the old result.
    ui.currentTab = overlayTab::last10;
    ui.buildPlayer.clear();
    act("player", *encodeJson(c.posted));
    EXPECT_EQ(ui.currentTab, c.opened.empty() ? overlayTab::last10 : overlayTab::player) << c.posted.substr(0, 20);
    // Compares inside EXPECT_TRUE because EXPECT_EQ would print both names on a failure, and two
    // of them are over 100,000 bytes long.
    EXPECT_TRUE(ui.buildPlayer == c.opened) << c.posted.substr(0, 20) << " opened " << ui.buildPlayer.substr(0, 20)
                                            << " (" << ui.buildPlayer.size() << " bytes)";
  }
}

TEST_F(HandleWebAction, MyHistoryOpensPairingWithoutAnAccount) {
  ui.showPair = false;
  // With no account there is no history to show, so the view goes to the profile tab with the
  // pairing field open.
  act("myHistory");
  EXPECT_EQ(ui.currentTab, overlayTab::profile);
  EXPECT_TRUE(ui.showPair);
  host.board() = {"Ana", "ana.discord", "ana", true};
  host.core.takeSnapshot();  // what the faces show from now on
  ui.showPair = false;
  act("myHistory");
  EXPECT_EQ(ui.currentTab, overlayTab::player);
  // The history is opened under the board's second field, "ana.discord", not under "Ana" or "ana".
  EXPECT_EQ(ui.buildPlayer, "ana.discord");
  EXPECT_FALSE(ui.showPair);
  EXPECT_EQ(host.count("requestOverlay"), 2);
  EXPECT_EQ(host.count("surfacesChanged"), 2);
}

// "journal" opens the view on Profil; "retryGame" queues the worker's
// command only for a game id (as text) the journal shown holds, ignored or
// waiting.
TEST_F(HandleWebAction, JournalAndRetryGameOnlyForAGameItHolds) {
  host.board() = {"Ana", "ana.discord", "ana", true};
  ui.showPair = false;
  act("journal");
  EXPECT_EQ(ui.currentTab, overlayTab::profile);
  EXPECT_TRUE(ui.journalOpen);
  auto view = std::make_shared<journalView>();
  // One game that can be retried and one already uploaded, so the refusals below cover both an
  // unknown id and a known id with the wrong outcome.
  for (const auto& [id, outcome] : {std::pair{"7411002", kOutcomeWaiting}, {"7410876", kOutcomeUploaded}}) {
    journalEntry e;
    e.GameID = id;
    e.Outcome = std::string(outcome);
    view->Newest.push_back(e);
  }
  host.shown.Sync.Journal = view;
  host.core.takeSnapshot();  // what the faces show from now on
  // In turn: an id not in the journal, the uploaded game, the right id as a number, empty text, no
  // value, and the right id in an array.
  for (const char* refused : {R"("9999")", R"("7410876")", "7411002", R"("")", "", R"(["7411002"])"}) {
    act("retryGame", refused);
    EXPECT_EQ(host.count("enqueue"), 0) << refused;
  }
  act("retryGame", R"("7411002")");
  EXPECT_EQ(host.last("enqueue"), "enqueue retry:7411002");
  EXPECT_EQ(host.count("enqueue"), 1);
}

// "createLobby" and "joinTeam" reach the lobby task only as the lobby shown
// offers them: create in no lobby, and a change of side only to the user's
// drawn team ("1" or "2" as text) while the user sits on the other one.
TEST_F(HandleWebAction, LobbyPressesOnlyAsTheLobbyShownOffersThem) {
  overlaySeries series;
  // Ana, the user in this test, is drawn to team 1, so "1" is the only side she may ask to move
  // to.
  series.Teams = {{1, {{"Ana", std::nullopt}}}, {2, {{"Dana", std::nullopt}}}};
  host.shown.Content.Key = "championship";
  host.shown.Content.Series = series;
  // A reference into what the host will show. Edits through it reach the handler only after the
  // next takeSnapshot(), so each change below is followed by one.
  lobbyView& v = host.shown.Lobby;
  v.Read = true;
  v.ClientFound = true;
  v.Plan = planLobby(series, {"Ana", "Ana"}, std::nullopt);
  host.core.takeSnapshot();
  ui.currentTab = overlayTab::last10;
  act("createLobby");
  EXPECT_EQ(host.count("createLobby"), 0);  // not on Campionat
  ui.currentTab = overlayTab::championship;
  act("joinTeam", R"("1")");
  EXPECT_EQ(host.count("joinLobbyTeam"), 0);  // no lobby yet
  act("createLobby");
  EXPECT_EQ(host.count("createLobby"), 1);

  // Seats Ana in customTeam200, the side opposite her drawn team, which is the one case where a
  // move is offered.
  auto lobby = decodeLobby(R"({"gameConfig":{"customTeam200":[{"summonerName":"Ana"}]}})");
  ASSERT_TRUE(lobby);
  v.Lobby = *lobby;
  // The plan is a stored result and does not follow the lobby by itself, so it has to be worked
  // out again before the snapshot.
  v.Plan = planLobby(series, {"Ana", "Ana"}, v.Lobby);
  host.core.takeSnapshot();
  act("createLobby");
  EXPECT_EQ(host.count("createLobby"), 1);  // a lobby exists
  // "2" is refused because Ana already sits there, and "01" because the text must be exactly the
  // one digit, not merely equal to it as a number.
  for (const char* refused : {R"("2")", "1", R"("01")", R"("")", "", R"(["1"])", R"("3")"}) {
    act("joinTeam", refused);
    EXPECT_EQ(host.count("joinLobbyTeam"), 0) << refused;
  }
  act("joinTeam", R"("1")");
  EXPECT_EQ(host.last("joinLobbyTeam"), "joinLobbyTeam 1");
  EXPECT_EQ(host.count("joinLobbyTeam"), 1);
}

// Codes of 14 and 12 characters pass and one of 15 does not, nor does one with a space inside or
// the letter g. The lower-case a is passed on as typed. The number and the empty string add
// neither a command nor the hint, so seven calls leave five records.
TEST_F(HandleWebAction, PairCodesOfTheRightShapeAreQueuedUnchanged) {
  const std::string hint = std::string("setStatus ") + kPairingCodeHint;
  act("pair", R"("A7a0-0000-0001")");
  act("pair", R"("A7A0 0000-0001")");
  act("pair", R"("A7A0-0000-000g")");
  act("pair", R"("A7A0-0000-00011")");
  act("pair", R"(" A7A0-0000-01")");  // trimmed, as the panel's field is
  act("pair", "12345678901234");      // a number, not a string
  act("pair", R"("")");
  EXPECT_EQ(host.calls, (std::vector<std::string>{"enqueue pair:A7a0-0000-0001", hint, hint, hint,
                                                  "enqueue pair:A7A0-0000-01"}));
}

TEST_F(HandleWebAction, OpacityOnlyInOverlayModeAndAsText) {
  act("opacity", R"("75")");
  EXPECT_TRUE(host.calls.empty());
  ui.overlayMode = true;
  // A number, an exponent, a leading space and empty text are all refused before the window modes
  // are asked, even with overlay mode on.
  act("opacity", "75");
  act("opacity", R"("7.5e1")");
  act("opacity", R"(" 75")");
  act("opacityPreview", R"("")");
  EXPECT_TRUE(host.calls.empty());
  act("opacity", R"("75")");
  act("opacityPreview", R"("60")");
  // The range is not checked by the action, so 40 is still passed on and appears among the
  // recorded calls.
  act("opacity", R"("40")");  // the window modes refuse it
  EXPECT_EQ(host.calls, (std::vector<std::string>{"setOverlayOpacity 75 persist", "setOverlayOpacity 60 preview",
                                                  "setOverlayOpacity 40 persist"}));
}

TEST_F(HandleWebAction, RandomOnlyOnTheChampionshipTab) {
  // Every tab number from 0 to 5 except 1, which is championship.
  for (int tab : {0, 2, 3, 4, 5}) {
    ui.currentTab = static_cast<overlayTab>(tab);
    act("random");
  }
  EXPECT_TRUE(host.calls.empty());
  ui.currentTab = overlayTab::championship;
  act("random");
  act("dismissRandom");
  // "random" itself does not report a change of the surfaces; the one recorded here comes from
  // "dismissRandom".
  EXPECT_EQ(host.calls, (std::vector<std::string>{"startRandom", "dismissRandom", "surfacesChanged"}));
}

TEST_F(HandleWebAction, TheRestOfTheTable) {
  struct actionCase {
    const char* action;
    const char* value;
    // The whole list is compared, so an extra call or another order fails too. An empty list means
    // the action is unknown or its value was refused, such as "true" sent as text to "overlay".
    std::vector<std::string> calls;
  } cases[] = {
      {"refresh", "", {"requestOverlay force", "surfacesChanged"}},
      {"hide", "", {"hideToTray"}},
      {"drag", "", {"dragWindow"}},
      {"overlay", "true", {"setOverlayMode on"}},
      {"overlay", "false", {"setOverlayMode off"}},
      {"overlay", R"("true")", {}},
      {"sync", R"("ignored")", {"enqueue sync"}},
      {"site", "", {"launchSite"}},
      {"licenses", "", {"showLicenses"}},
      {"cancelPair", "", {"surfacesChanged"}},
      {"changeAccount", "", {"surfacesChanged", "focusPairingField"}},
      {"opacityPanel", "", {}},
      {"gameview", R"("me")", {}},
      {"", "", {}},
  };
  for (const auto& c : cases) {
    // Forgets the calls of the case before, so each list holds one action's calls only.
    host.clear();
    act(c.action, c.value);
    EXPECT_EQ(host.calls, c.calls) << c.action << " " << c.value;
  }
  // Set directly, as the "overlay" rows above only record their request. In overlay mode the
  // window is docked, so "drag" must do nothing.
  ui.overlayMode = true;
  host.clear();
  act("drag");
  EXPECT_TRUE(host.calls.empty());

  ui.showPair = false;
  act("changeAccount");
  EXPECT_TRUE(ui.showPair);
  act("cancelPair");
  EXPECT_FALSE(ui.showPair);
  act("collapse");
  EXPECT_TRUE(ui.collapsed);
  act("collapse");
  EXPECT_FALSE(ui.collapsed);
}

TEST_F(HandleWebAction, ReadyGoesLiveOnlyWhileStartingWithAController) {
  act("ready");
  ui.webStarting = true;
  // Starting is not enough by itself: without a controller "ready" is ignored, and the same action
  // works once there is one.
  host.controller = false;
  act("ready");
  EXPECT_TRUE(host.calls.empty());
  host.controller = true;
  act("ready");
  EXPECT_EQ(host.calls, std::vector<std::string>{"goLive"});
}

TEST_F(HandleWebAction, ScriptErrorsFailOnlyWhileStarting) {
  act("uiError", R"({"line":3,"column":14})");
  EXPECT_TRUE(host.calls.empty());  // after going live: ignored
  ui.webStarting = true;
  act("uiError", R"({"line":3,"column":14})");
  // A place that is missing, is text or is not a whole number is reported as 0. The report still
  // ends the attempt, even with no value at all, because the script has failed either way.
  act("uiError", R"({"column":2})");
  act("uiError", R"({"line":"7","column":1.5})");
  act("uiError", "");
  EXPECT_EQ(host.calls, (std::vector<std::string>{
                            "failWebUI script: embedded JavaScript failed at line 3, column 14",
                            "failWebUI script: embedded JavaScript failed at line 0, column 2",
                            "failWebUI script: embedded JavaScript failed at line 0, column 0",
                            "failWebUI script: embedded JavaScript failed at line 0, column 0",
                        }));
}

TEST_F(HandleWebAction, NothingWhileShuttingDown) {
  ui.shuttingDown = true;
  // Without this "ready" and "uiError" would do nothing anyway, and their silence would not show
  // that shutting down is what stops them.
  ui.webStarting = true;
  // The value "2" is a valid tab, so "tab" too is stopped by the shutdown and not by its value.
  for (const char* a : {"tab", "refresh", "hide", "sync", "ready", "uiError", "collapse", "site"}) act(a, R"("2")");
  EXPECT_TRUE(host.calls.empty());
  // "collapse" changes the state itself, so an empty call list alone would not prove that it was
  // ignored.
  EXPECT_FALSE(ui.collapsed);
  EXPECT_EQ(ui.currentTab, overlayTab::live);
}

}  // namespace
}  // namespace qv
