// The live game (its switch, Build with the owned marks, Scor in pages, a
// focused player), a player's matches and the profile, on the recording
// canvas.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "base/text.h"
#include "overlay/assets.h"
#include "panel/scene.h"
#include "panel/theme.h"
#include "panel/views.h"

namespace qv {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

// Collects the boxes of the fills in one colour, in the order they were painted, as "(left, top,
// width, height)". That order is what lets the tests below compare whole rows with ElementsAre, so
// a missing, extra or swapped slot fails.
std::vector<std::string> filled(const recordingCanvas& dc, std::uint32_t colour) {
  std::vector<std::string> out;
  for (const drawOp& op : dc.all(drawOp::kind::fill)) {
    if (op.Colour == colour) out.push_back(boxText(op.Area));
  }
  return out;
}

// Finds the footer by its position, the first text whose box starts at (12, 136), so the tests can
// compare its words without knowing them beforehand. Null means nothing was written there, which
// one Build test expects. The pointer leads into the canvas's recorded operations, so the canvas
// must outlive it.
const drawOp* footerText(const recordingCanvas& dc) {
  for (const drawOp& op : dc.ops()) {
    if (op.Kind == drawOp::kind::text && op.Area.Left == 12 && op.Area.Top == 136) return &op;
  }
  return nullptr;
}

// ---- no game, a focused player ---------------------------------------------------------

TEST(LiveGame, WithoutAGameTheSeriesLineAndTheFooter) {
  // Both passes expect the same two texts; the series may add its own line but must not replace or
  // move them.
  for (bool withSeries : {false, true}) {
    uiState ui;
    panelScene scene;
    scene.edit().Content = test::loaded("0");
    if (withSeries) scene.edit().Content.Series = test::series("42", 1, 0, {"Ana"}, {"Cezar"});
    const auto lines = test::paint(ui, scene).lines();
    EXPECT_THAT(lines, Contains("text \"Niciun meci detectat\" (12, 65, 296, 16) left #E6E8EF small"));
    EXPECT_THAT(lines, Contains("text \"Datele apar când intri în joc\" (12, 136, 232, 16) left #969DAF small"));
    // Counting whole lines covers both passes with one check: exactly one series line with a
    // series, none without. The score "1 — 0" comes from the 1 and 0 given to the series above.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "text \"BO3 #42   1 — 0\" (12, 88, 296, 16) left #D3B77D small"),
              withSeries ? 1 : 0);
  }
}

TEST(LiveGame, ARefusedCertificateIsSaidInsteadOfNoGameWithWhatToDo) {
  // Each note is the content's error as stored, and the advice is the sentence the panel must
  // derive from it. The headline is the same for both notes, so the advice alone tells them apart.
  struct refusalCase {
    const char* note;
    const char* advice;
  } cases[] = {
      {kLiveCertificateNote,
       "Repornește jocul; dacă mesajul rămâne, un program (antivirus, proxy) interceptează conexiunea."},
      {kLiveCertificateDatesNote, "Certificatul a expirat sau nu este încă valabil: verifică data și ora din Windows."},
  };
  for (const refusalCase& c : cases) {
    for (bool withSeries : {false, true}) {
      // Four passes share the expectations below, so the trace adds the advice and the series flag
      // to a failure message.
      SCOPED_TRACE(std::string(c.advice) + (withSeries ? " with a series" : ""));
      uiState ui;
      panelScene scene;
      scene.edit().Content = test::loaded("0");
      // The content still counts as loaded and has no game; the note by itself has to switch the
      // view from the plain "no game" text to the refusal.
      scene.edit().Content.Note = c.note;
      if (withSeries) scene.edit().Content.Series = test::series("42", 1, 0, {"Ana"}, {"Cezar"});
      const auto lines = test::paint(ui, scene).lines();
      EXPECT_THAT(lines, Contains("text \"Certificatul jocului nu a putut fi verificat.\" (12, 65, 296, 16) left "
                                  "#E6E8EF small"));
      // The wrapped box is 30 units high, from 82 to 112. The series line's usual place at 88
      // would fall inside it, which is why it is expected at 114 here.
      EXPECT_THAT(lines, Contains("text \"" + std::string(c.advice) + "\" (12, 82, 296, 30) left wrapped #969DAF small"));
      // A substring match over all the lines, so the "no game" text is ruled out at any position
      // and in any colour.
      EXPECT_THAT(lines, Not(Contains(testing::HasSubstr("Niciun meci detectat"))));
      EXPECT_THAT(lines, Contains("text \"Datele apar când intri în joc\" (12, 136, 232, 16) left #969DAF small"));
      // The championship line moves below the advice instead of over it.
      EXPECT_EQ(std::count(lines.begin(), lines.end(), "text \"BO3 #42   1 — 0\" (12, 114, 296, 16) left #D3B77D small"),
                withSeries ? 1 : 0);
    }
  }
}

TEST(LiveGame, AFocusedPlayerShowsTheirDetail) {
  uiState ui;
  panelScene scene;
  // The view holds the focus as a plain name, which has to be found again among the game's players
  // at each paint.
  scene.View.FocusedPlayer = "Ana";
  scene.edit().Content = test::game();
  const auto dc = test::paint(ui, scene);
  const auto lines = dc.lines();
  EXPECT_THAT(lines, Contains("text \"Ahri · Ana\" (12, 54, 296, 16) left #D3B77D small"));
  EXPECT_THAT(lines, Contains("text \"7/1/4 · 121 CS · Lv 11\" (12, 70, 296, 16) left #969DAF small"));
  // The slots repeat every 42 units, 28 of icon and 14 of gap: 12, 54, 96, 138. Four boxes
  // therefore mean four filled slots with no hole between them.
  EXPECT_THAT(filled(dc, palette.ImagePlaceholder),
              ElementsAre("(12, 88, 28, 28)", "(54, 88, 28, 28)", "(96, 88, 28, 28)", "(138, 88, 28, 28)"));
  EXPECT_EQ(footerText(dc)->Text, "‹ Înapoi la meci");
  // The Build and Scor switch belongs to the whole game, so its label must be gone while one
  // player's detail is shown.
  EXPECT_EQ(dc.findText("Build"), nullptr);
  // The clamp works on a copy, leaving the scene as it was painted. A player who is still in the
  // game must come through it with the focus intact.
  panelView held = scene.View;
  clampView(held, ui, scene.shown());
  EXPECT_EQ(held.FocusedPlayer, "Ana");
}

TEST(LiveGame, AFocusedPlayerWhoLeftShowsTheGameAndIsDroppedWhenHeld) {
  uiState ui;
  panelScene scene;
  // This name is not in the test game's roster, as when a player drops out between two refreshes.
  // GameView 1 makes Scor the view to fall back to.
  scene.View.FocusedPlayer = "Emil";
  scene.View.GameView = 1;
  scene.edit().Content = test::game();
  // Painted before any clamping, so drawing itself has to cope with the stale name and not rely on
  // clampView having run first.
  const auto dc = test::paint(ui, scene);
  panelView held = scene.View;
  clampView(held, ui, scene.shown());
  // The clamp empties the name, so the focus does not come back by itself if a player of that name
  // turns up later.
  EXPECT_EQ(held.FocusedPlayer, "");
  EXPECT_EQ(test::paint(ui, scene).lines(), dc.lines());  // painting again changes nothing
  EXPECT_THAT(dc.lines(), Contains("text \"12:34 · 12–9\" (12, 51, 150, 16) left #D3B77D small"));
  // The third row of Scor: rows start at 65 and are 13 apart, so 65 + 2 * 13 = 91.
  EXPECT_THAT(dc.lines(), Contains("text \"Cezar\" (12, 91, 129, 16) left #E6E8EF small"));
  EXPECT_EQ(footerText(dc)->Text, "Scor · 1/1");
}

TEST(LiveGame, TheSwitchLightsTheCurrentViewButNeverEu) {
  // View 0 is Build and view 1 is Scor. Each pass checks both labels, so lighting one without
  // dimming the other fails.
  for (int view : {0, 1}) {
    uiState ui;
    panelScene scene;
    scene.View.GameView = view;
    scene.edit().Content = test::game();
    const auto dc = test::paint(ui, scene);
    EXPECT_THAT(dc.lines(), Contains("text \"Build\" (174, 51, 49, 15) centre " +
                                     rgbText(view == 0 ? palette.Primary : palette.Secondary) + " small"));
    EXPECT_THAT(dc.lines(), Contains("text \"Scor\" (227, 51, 41, 15) centre " +
                                     rgbText(view == 1 ? palette.Primary : palette.Secondary) + " small"));
    // "Eu" shares the row with the two views but is not one of them: its expected colour does not
    // depend on the view.
    EXPECT_THAT(dc.lines(), Contains("text \"Eu\" (277, 51, 31, 15) centre #969DAF small"));
  }
}

// ---- Scor ------------------------------------------------------------------------------

TEST(LiveGame, TenPlayersMakeTwoPagesOfFiveThirteenUnitsApart) {
  // PageIn is the page the view asks for and PageStored the one it must hold after clamping; Names
  // and Footer describe what is painted from the unclamped PageIn.
  struct scorCase {
    int PageIn, PageStored;
    std::vector<std::string> Names;
    std::string Footer;
  };
  // Ten players at five a page give pages 0 and 1, so a request for page 7 lands on 1 and reads
  // "2/2" in the footer, which counts from one.
  for (const scorCase& c : {scorCase{0, 0, {"p1", "p2", "p3", "p4", "p5"}, "Scor · 1/2"},
                            {1, 1, {"p6", "p7", "p8", "p9", "p10"}, "Scor · 2/2"},
                            {7, 1, {"p6", "p7", "p8", "p9", "p10"}, "Scor · 2/2"}}) {
    uiState ui;
    panelScene scene;
    scene.View.GameView = 1;
    scene.View.PageIndex = c.PageIn;
    scene.edit().Content = test::game();
    scene.edit().Content.Game->Players.clear();
    // Player i has i kills and 10 - i deaths, so each score belongs to one player and a row can be
    // traced back to its name. The first five are on one team and the last five on the other, in
    // the order the pages must keep.
    for (int i = 1; i <= 10; ++i) {
      scene.edit().Content.Game->Players.push_back(
          test::onChampion("p" + std::to_string(i), i <= 5 ? "ORDER" : "CHAOS", "Lux", i, 10 - i, 2));
    }
    // The paint sees the page as asked for, even 7, while the clamp below runs on a copy. Both
    // must settle on the same page, or the footer would disagree with the stored index.
    const auto dc = test::paint(ui, scene);
    panelView held = scene.View;
    clampView(held, ui, scene.shown());
    EXPECT_EQ(held.PageIndex, c.PageStored);
    std::vector<std::string> names;
    // The five rows stand at 65, 78, 91, 104 and 117. Reading them from top to bottom also checks
    // the order of the names.
    for (int k = 0; k < 5; ++k) {
      for (const std::string& t : test::textsAtY(dc, 65 + 13 * k)) {
        // A row also carries the champion and the score; neither starts with a small p, so the
        // filter leaves the names alone.
        if (t.starts_with("p")) names.push_back(t);
      }
    }
    EXPECT_EQ(names, c.Names) << c.PageIn;
    EXPECT_EQ(footerText(dc)->Text, c.Footer);
    // The number of the first player on the page: 5 * 1 + 1 = 6 on the second, whose score must
    // then read "6/4/2"; on the first page it is 1, giving "1/9/2".
    const int first = 5 * c.PageStored + 1;
    EXPECT_THAT(dc.lines(), Contains("text \"Lux\" (144, 65, 85, 16) left #969DAF small"));
    EXPECT_THAT(dc.lines(), Contains(stringPrintf("text \"%d/%d/2\" (233, 65, 75, 16) right #E6E8EF small", first,
                                                  10 - first)));
    // The arrow stays on the last page too, not just where a further page follows.
    EXPECT_NE(dc.findText("›"), nullptr);
  }
}

// ---- Build -------------------------------------------------------------------------------

TEST(LiveGame, OwnedItemsAreMarkedUnderTheFirstSevenSlots) {
  // Two limits are checked together: an item is marked where its id is in both the build and the
  // player's inventory, and neither marks nor icons go past the seventh slot.
  uiState ui;
  panelScene scene;
  scene.edit().Content = test::game();
  // Ana carries 3020 (slot 2), 3157 (slot 5) and 3100, which is the ninth: past the row.
  scene.edit().Content.Recommendations =
      test::recommendations({test::build({6655, 3020, 0, 3089, 3157, 3135, 3165, 3116, 3100}, 5, 4), test::build({3089}, 3, 2)});
  // A fresh store has no picture yet, so the slots show as placeholders and the icons wanted are
  // left in its queue, where the test can read them. The scene keeps a pointer to it, so it must
  // live through the paint.
  overlayAssets assets;
  scene.Assets = &assets;
  const auto dc = test::paint(ui, scene);
  // The record is wins over games: the build was made with 5 games and 4 wins.
  EXPECT_THAT(dc.lines(), Contains("text \"Ahri · 4W/5\" (12, 69, 296, 16) left #E6E8EF small"));
  // Slot n starts at 12 + 42 * (n - 1), so slots 2 and 5 give 54 and 180. The mark is one unit
  // high at 117, one unit below the icon, which ends at 88 + 28 = 116.
  EXPECT_THAT(filled(dc, palette.OwnedItem), ElementsAre("(54, 117, 28, 1)", "(180, 117, 28, 1)"));
  // Seven slots at most; the id 0 leaves the third empty.
  EXPECT_THAT(filled(dc, palette.ImagePlaceholder),
              ElementsAre("(12, 88, 28, 28)", "(54, 88, 28, 28)", "(138, 88, 28, 28)", "(180, 88, 28, 28)",
                          "(222, 88, 28, 28)", "(264, 88, 28, 28)"));
  // The queue follows what is drawn: 3165 is the seventh id and is requested, 3116 is the eighth
  // and is not, and the empty id 0 must not turn into a request.
  EXPECT_TRUE(assets.isQueued("item/3165"));
  EXPECT_FALSE(assets.isQueued("item/3116"));
  EXPECT_FALSE(assets.isQueued("item/0"));
  EXPECT_EQ(footerText(dc)->Text, "Build 1/2 · 12 analizate");
  EXPECT_EQ(dc.findText("›")->Colour, palette.Primary);
}

TEST(LiveGame, BuildFooterVariantsAndTheIndexClampedBack) {
  // IndexIn is the build asked for, IndexStored the one held after clamping. The two flags choose
  // what the footer says besides the build's number.
  struct footerCase {
    const char* Name;
    int IndexIn, IndexStored;
    bool SeriesOfThisGame, Failed;
    std::string Footer;
  };
  // With two builds the valid indexes are 0 and 1, so 4 comes back as 1 and -2 as 0. The last row
  // sets both flags to show that the offline text replaces the whole footer, the series score
  // included.
  for (const footerCase& c : {
           footerCase{"second of two", 1, 1, false, false, "Build 2/2 · 12 analizate"},
           {"index 4 of 2 builds", 4, 1, false, false, "Build 2/2 · 12 analizate"},
           {"negative", -2, 0, false, false, "Build 1/2 · 12 analizate"},
           {"a game of the series", 0, 0, true, false, "Build 1/2 · 12 analizate · BO3 1–0"},
           {"offline wins", 1, 1, true, true, "Offline · recomandări păstrate"},
       }) {
    uiState ui;
    panelScene scene;
    scene.View.RecommendationIndex = c.IndexIn;
    scene.edit().Content = test::game();
    scene.edit().Content.Recommendations = test::recommendations({test::build({3089}, 5, 4), test::build({3020}, 3, 2)});
    // A failed request does not clear the builds already held: the title check at the end of the
    // loop still expects one of them on screen.
    scene.edit().Content.RecommendationsFailed = c.Failed;
    // Both series have the same id and score and differ in one name of the first team. The one
    // that does not match the game's line-up must add nothing to the footer.
    scene.edit().Content.Series = c.SeriesOfThisGame ? test::series("42", 1, 0, {"Ana", "Bogdan"}, {"Cezar", "Dana"})
                                              : test::series("42", 1, 0, {"Ana", "Emil"}, {"Cezar", "Dana"});
    const auto dc = test::paint(ui, scene);
    panelView held = scene.View;
    clampView(held, ui, scene.shown());
    EXPECT_EQ(held.RecommendationIndex, c.IndexStored) << c.Name;
    EXPECT_EQ(footerText(dc)->Text, c.Footer) << c.Name;
    // The two builds have different records, 4 of 5 and 2 of 3, so the title proves which build
    // was painted, even from an index out of range.
    EXPECT_NE(dc.findText(c.IndexStored == 0 ? "Ahri · 4W/5" : "Ahri · 2W/3"), nullptr) << c.Name;
  }
}

TEST(LiveGame, BuildWithoutTheUserOrWithoutABuild) {
  // The user cannot be found in the game: no build, no footer text.
  uiState ui;
  panelScene scene;
  scene.edit().Content = test::game();
  // The active player's id now matches nobody in the roster. A build is supplied all the same, so
  // its absence from the screen comes from the failed lookup and not from missing data.
  scene.edit().Content.Game->Active.RiotID = "Nobody#1";
  scene.edit().Content.Recommendations = test::recommendations({test::build({3089}, 5, 4)});
  auto dc = test::paint(ui, scene);
  EXPECT_THAT(dc.lines(), Contains("text \"Jucătorul local nu este identificat\" (12, 83, 296, 16) left #969DAF small"));
  EXPECT_EQ(footerText(dc), nullptr);
  EXPECT_THAT(filled(dc, palette.ImagePlaceholder), IsEmpty());

  // The user is there, but the community has no winning build.
  for (bool emptyReply : {false, true}) {
    // Replacing the whole content restores the identifiable user and drops the recommendations of
    // the first half. One pass then has no reply at all and the other a reply without builds; both
    // must look the same.
    scene.edit().Content = test::game();
    if (emptyReply) scene.edit().Content.Recommendations = test::recommendations({});
    dc = test::paint(ui, scene);
    // The champion is still named, but without a record, since there is no build to take wins and
    // games from.
    EXPECT_THAT(dc.lines(), Contains("text \"Ahri\" (12, 76, 296, 16) left #E6E8EF small"));
    EXPECT_THAT(dc.lines(), Contains("text \"Niciun build câștigător în istoric\" (12, 95, 296, 16) left #969DAF small"));
    EXPECT_EQ(footerText(dc)->Text, "Recomandări din comunitate");
    EXPECT_EQ(dc.findText("›"), nullptr);
  }
}

// ---- a player's matches ------------------------------------------------------------------

historyBuild match(std::string championName, std::int64_t win, double rating, std::vector<std::int64_t> items) {
  // The score is fixed at 2/6/9 for all matches, so the result lines in the tests differ in
  // nothing but their W or L, taken from Win being 1 or 0.
  historyBuild m;
  m.Champion = std::move(championName);
  m.Win = win;
  m.Kills = 2;
  m.Deaths = 6;
  m.Assists = 9;
  m.Rating = rating;
  m.Items.assign(items.begin(), items.end());
  return m;
}

TEST(History, OneMatchAtATimeWithItsResult) {
  // IndexIn is the match the view asks for and IndexStored the one it must keep. The texts belong
  // to the match at IndexStored, although the paint is given IndexIn.
  struct historyCase {
    int IndexIn, IndexStored;
    std::string Title, Rating, Result, Footer;
  };
  for (const historyCase& c : {historyCase{0, 0, "Ahri · bogdan", "8.40", "W · 2/6/9", "‹ Clasament · meci 1/2"},
                               {1, 1, "Lux · bogdan", "5.10", "L · 2/6/9", "‹ Clasament · meci 2/2"},
                               {5, 1, "Lux · bogdan", "5.10", "L · 2/6/9", "‹ Clasament · meci 2/2"}}) {
    uiState ui;
    ui.currentTab = overlayTab::player;
    ui.buildPlayer = "bogdan";
    panelScene scene;
    scene.View.HistoryIndex = c.IndexIn;
    scene.edit().Content = test::loaded("builds:bogdan");
    // Two matches, so index 5 is held at 1. The ratings check the two fixed decimals, 8.4 as
    // "8.40" and 5.1 as "5.10". The second match has more ids than the row has slots, and an empty
    // one among them.
    scene.edit().Content.Builds = {match("Ahri", 1, 8.4, {3089}), match("Lux", 0, 5.1, {1, 0, 3, 4, 5, 6, 7, 8})};
    const auto dc = test::paint(ui, scene);
    panelView held = scene.View;
    clampView(held, ui, scene.shown());
    EXPECT_EQ(held.HistoryIndex, c.IndexStored);
    EXPECT_THAT(dc.lines(), Contains("text \"" + c.Title + "\" (12, 54, 237, 16) left #E6E8EF small"));
    // The title's box ends at 12 + 237 = 249 and the rating's starts at 270, so a long name cannot
    // run into the number.
    EXPECT_THAT(dc.lines(), Contains("text \"" + c.Rating + "\" (270, 54, 38, 16) left #D3B77D small"));
    EXPECT_THAT(dc.lines(), Contains("text \"" + c.Result + "\" (12, 70, 296, 16) left #969DAF small"));
    EXPECT_EQ(footerText(dc)->Text, c.Footer);
    const auto icons = filled(dc, palette.ImagePlaceholder);
    if (c.IndexStored == 1) {
      // Eight ids: the first seven, the second slot (id 0) left empty.
      EXPECT_THAT(icons, ElementsAre("(12, 88, 28, 28)", "(96, 88, 28, 28)", "(138, 88, 28, 28)", "(180, 88, 28, 28)",
                                     "(222, 88, 28, 28)", "(264, 88, 28, 28)"));
    } else {
      EXPECT_THAT(icons, ElementsAre("(12, 88, 28, 28)"));
    }
  }
}

TEST(History, WithoutMatches) {
  uiState ui;
  ui.currentTab = overlayTab::player;
  panelScene scene;
  // An index left over from a longer list; with no matches there is nothing it may be used to
  // read.
  scene.View.HistoryIndex = 3;
  scene.edit().Content = test::loaded("builds:bogdan");
  const auto dc = test::paint(ui, scene);
  EXPECT_THAT(dc.lines(), Contains("text \"Niciun build disponibil\" (12, 76, 296, 16) left #969DAF small"));
  EXPECT_EQ(footerText(dc)->Text, "‹ Clasament");
  // The footer itself contains this sign, so the check depends on findText comparing whole texts:
  // it is the separate arrow for stepping through matches that must be absent.
  EXPECT_EQ(dc.findText("‹"), nullptr);
}

// ---- the profile ---------------------------------------------------------------------------

TEST(Profile, LinkStateRatingsAndFooterFollowThePairingState) {
  // Rows is the leaderboard the user's ratings are looked up in. An empty Ratings means that
  // nothing at all may be written on that line.
  struct profileCase {
    const char* Name;
    dashboard Dashboard;
    bool ShowPair;
    std::vector<boardPlayer> Rows;
    std::string Title, Link, Ratings, Footer;
  };
  // Two rows match the key "ana.discord" when case is ignored, and the first is the one expected.
  // Its 7.125 is exact in binary, so it is a true tie at two decimals and is expected as "7.12",
  // rounded to even.
  const std::vector<boardPlayer> board{test::player("bogdan", 6.9, 10, 5, 7.4),
                                       test::player("ANA.Discord", 7.8, 10, 7, 7.125), test::player("Ana.discord", 1, 1, 1)};
  // A row named exactly as the key is the user's, wherever it stands.
  std::vector<boardPlayer> exact = board;
  exact.push_back(test::player("ana.discord", 5.5, 10, 5, 6.25));
  // Expected both when nobody is connected and when a connected user has opened the code field.
  const std::string pairText = "Scrie /sync în Discord și introdu codul aici.";
  for (const profileCase& c : {
           profileCase{"not connected", {}, false, board, "Profilul tău", pairText, "", "Pornesc aplicația…"},
           {"connected", {"Ana", "ana.discord", "ana", true}, false, board, "Ana", "@ana · conectat",
            "Last 10   7.80     ·     Overall   7.12", "Schimbă contul"},
           {"connected, the exact name further down", {"Ana", "ana.discord", "ana", true}, false, exact, "Ana",
            "@ana · conectat", "Last 10   5.50     ·     Overall   6.25", "Schimbă contul"},
           {"connected with the field opened", {"Ana", "ana.discord", "ana", true}, true, board, "Ana", pairText, "",
            "Pornesc aplicația…"},
           {"connected without a row", {"Ana", "ana.discord", "ana", true}, false,
            {test::player("bogdan", 6.9, 10, 5)}, "Ana", "@ana · conectat", "", "Schimbă contul"},
       }) {
    uiState ui;
    ui.currentTab = overlayTab::profile;
    ui.showPair = c.ShowPair;
    panelScene scene;
    scene.edit().Content = test::loaded("profile:ana.discord");
    scene.edit().Content.Players = c.Rows;
    scene.edit().Sync.Dashboard = c.Dashboard;
    // Set in all the cases, so the connected ones also show that "Schimbă contul" takes the place
    // of the status text, which returns once the pairing field is open.
    scene.edit().Sync.StatusText = "Pornesc aplicația…";
    const auto dc = test::paint(ui, scene);
    EXPECT_THAT(dc.lines(), Contains("text \"" + c.Title + "\" (12, 54, 296, 16) left #D3B77D small")) << c.Name;
    EXPECT_THAT(dc.lines(), Contains("text \"" + c.Link + "\" (12, 70, 296, 16) left #969DAF small")) << c.Name;
    // All the texts on that line are read, not one expected string, so an empty result proves that
    // no rating was drawn in any form.
    const auto ratings = test::textsAtY(dc, 86);
    if (c.Ratings.empty()) {
      EXPECT_THAT(ratings, IsEmpty()) << c.Name;
    } else {
      EXPECT_THAT(ratings, ElementsAre(c.Ratings)) << c.Name;
      EXPECT_EQ(dc.findText(c.Ratings)->Colour, palette.Primary);
    }
    EXPECT_EQ(footerText(dc)->Text, c.Footer) << c.Name;
    EXPECT_THAT(dc.lines(), Contains("text \"Sync\" (263, 136, 45, 16) left #D3B77D small")) << c.Name;
  }
}

TEST(Profile, DrawnWhateverTheContent) {
  uiState ui;
  ui.currentTab = overlayTab::profile;
  panelScene scene;  // nothing loaded yet
  // The pairing message must reach the footer even before the first content arrives, as pairing
  // does not depend on it.
  scene.edit().Sync.StatusText = "Cod invalid.";
  const auto dc = test::paint(ui, scene);
  EXPECT_NE(dc.findText("Profilul tău"), nullptr);
  EXPECT_EQ(footerText(dc)->Text, "Cod invalid.");
  EXPECT_THAT(dc.texts(), Not(Contains("Se încarcă…")));
}

}  // namespace
}  // namespace qv
