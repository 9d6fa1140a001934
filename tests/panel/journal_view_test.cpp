// Profil's sync journal on the recording canvas: the counts line and its
// button on Profil, the rows with their outcome colours and "Reîncearcă",
// the reason of the row under the pointer in the hint line (of the row
// picked in the footer), the pages, and every text of the view inside its
// row and the panel at 96 and 144 DPI.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <memory>

#include "base/time_format.h"
#include "panel/scene.h"
#include "panel/theme.h"
#include "ui/journal_rows.h"

namespace qv {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

journalEntry game(std::string id, std::string_view outcome, std::string reason, std::string champion,
                  std::int64_t played) {
  journalEntry e;
  e.GameID = std::move(id);
  e.Outcome = std::string(outcome);
  e.Reason = std::move(reason);
  e.Champion = std::move(champion);
  e.PlayedAt = played;
  return e;
}

// A waiting game, a sent one, an ignored one, then n - 3 more sent ones.
std::shared_ptr<journalView> journal(int n = 3) {
  auto view = std::make_shared<journalView>();
  view->Newest = {game("101", kOutcomeWaiting, "Meciul este în desfășurare.", "Ahri", 1'760'004'000),
                  game("102", kOutcomeUploaded, "", "Jinx", 1'760'000'400),
                  game("103", kOutcomeIgnored, "Nu e joc al comunității: Zed#EUW.", "Lux", 1'759'990'000)};
  for (int i = 3; i < n; ++i) view->Newest.push_back(game(std::to_string(101 + i), kOutcomeUploaded, "", "Garen", 0));
  view->Uploaded = n - 2;
  view->Ignored = 1;
  view->Waiting = 1;
  return view;
}

// Profil of a paired user, the journal opened or not.
panelScene profil(uiState& ui, std::shared_ptr<journalView> view, bool open, int dpi = 96) {
  ui.currentTab = overlayTab::profile;
  ui.showPair = false;
  ui.journalOpen = open;
  ui.uiScale = dpi;
  panelScene scene;
  scene.edit().Content = test::loaded("profile:ana");
  scene.edit().Sync.Dashboard = {"Ana", "ana", "ana.lol", true};
  scene.edit().Sync.Journal = std::move(view);
  return scene;
}

const drawOp* textAt(const recordingCanvas& dc, int left, int top) {
  for (const drawOp& op : dc.ops()) {
    if (op.Kind == drawOp::kind::text && op.Area.Left == left && op.Area.Top == top) return &op;
  }
  return nullptr;
}

TEST(JournalOnProfil, TheCountsLineAndItsButtonOrTheEmptySentence) {
  uiState ui;
  auto dc = test::paint(ui, profil(ui, journal(14), false));
  EXPECT_THAT(dc.lines(), Contains("text \"12 trimise · 1 ignorat · 1 în așteptare\" (12, 102, 244, 16) left #969DAF small"));
  EXPECT_THAT(dc.lines(), Contains("text \"Jurnal ›\" (258, 102, 50, 16) right #D3B77D small"));
  dc = test::paint(ui, profil(ui, std::make_shared<journalView>(), false));
  EXPECT_THAT(dc.lines(), Contains("text \"Niciun joc găsit încă.\" (12, 102, 244, 16) left #969DAF small"));
  // The pairing field takes the place of the ratings and the journal.
  ui.showPair = true;
  panelScene pairing = profil(ui, journal(), false);
  ui.showPair = true;
  dc = test::paint(ui, pairing);
  EXPECT_EQ(dc.findText("Jurnal ›"), nullptr);
  EXPECT_THAT(test::textsAtY(dc, 102), IsEmpty());
}

TEST(JournalView, RowsInTheirOutcomesColoursWithRetryWhereItApplies) {
  uiState ui;
  const auto dc = test::paint(ui, profil(ui, journal(), true));
  const std::string when = formatDayMonthYearTime(fromUnixSeconds(1'760'004'000));
  EXPECT_THAT(test::textsAtY(dc, 54), ElementsAre(when, "Ahri", "în așteptare", "Reîncearcă"));
  EXPECT_THAT(test::textsAtY(dc, 70), ElementsAre(formatDayMonthYearTime(fromUnixSeconds(1'760'000'400)), "Jinx",
                                                  "trimis"));
  EXPECT_THAT(test::textsAtY(dc, 86), ElementsAre(formatDayMonthYearTime(fromUnixSeconds(1'759'990'000)), "Lux",
                                                  "ignorat", "Reîncearcă"));
  EXPECT_EQ(textAt(dc, 170, 54)->Colour, palette.JournalWaiting);
  EXPECT_EQ(textAt(dc, 170, 70)->Colour, palette.JournalSent);
  EXPECT_EQ(textAt(dc, 170, 86)->Colour, palette.JournalIgnored);
  EXPECT_EQ(textAt(dc, 245, 54)->describe(), "text \"Reîncearcă\" (245, 54, 63, 16) right #D3B77D small");
  // Three different colours, none of them the plain texts'.
  for (std::uint32_t c : {palette.JournalWaiting, palette.JournalSent, palette.JournalIgnored}) {
    EXPECT_NE(c, palette.Primary);
    EXPECT_NE(c, palette.Secondary);
  }
  EXPECT_EQ(textAt(dc, 12, 136)->Text, "Jurnal de sincronizare · 1/1");
  // Profil's own lines are not drawn under the rows.
  EXPECT_EQ(dc.findText("Ana"), nullptr);
  EXPECT_EQ(dc.findText("Jurnal ›"), nullptr);
}

TEST(JournalView, TheHoveredRowsReasonInTheHintLineThePickedOnesInTheFooter) {
  uiState ui;
  panelScene scene = profil(ui, journal(), true);
  scene.View.JournalHover = 2;
  auto dc = test::paint(ui, scene);
  EXPECT_THAT(dc.lines(), Contains("fill (8, 135, 304, 27) #13151E"));
  EXPECT_THAT(dc.lines(), Contains("text \"Nu e joc al comunității: Zed#EUW.\" (12, 137, 296, 23) left #969DAF small"));
  EXPECT_THAT(dc.lines(), Contains("fill (8, 86, 304, 16) " + rgbText(palette.RowMark)));
  // Nothing under the pointer: the picked row's reason in the footer, beside the arrows' place.
  scene.View.JournalHover = -1;
  scene.View.JournalSelected = "101";
  dc = test::paint(ui, scene);
  EXPECT_EQ(textAt(dc, 12, 136)->Text, "Meciul este în desfășurare.");
  EXPECT_EQ(textAt(dc, 12, 137), nullptr);
  scene.View.JournalSelected = "102";
  dc = test::paint(ui, scene);
  EXPECT_EQ(textAt(dc, 12, 136)->Text, "Trimis pe site.");
}

TEST(JournalView, FivePagesOfRowsClampedWithTheArrows) {
  uiState ui;
  panelScene scene = profil(ui, journal(12), true);
  scene.View.PageIndex = 9;
  auto dc = test::paint(ui, scene);
  panelView held = scene.View;
  clampView(held, ui, scene.shown());
  EXPECT_EQ(held.PageIndex, 2);
  EXPECT_THAT(test::textsAtY(dc, 54), Contains("Garen"));
  EXPECT_THAT(test::textsAtY(dc, 70), Contains("Garen"));
  EXPECT_THAT(test::textsAtY(dc, 86), IsEmpty());
  EXPECT_EQ(textAt(dc, 12, 136)->Text, "Jurnal de sincronizare · 3/3");
  EXPECT_THAT(dc.lines(), Contains("text \"‹\" (250, 134, 25, 20) centre #E6E8EF normal"));
  EXPECT_THAT(dc.lines(), Contains("text \"›\" (284, 134, 25, 20) centre #969DAF normal"));
}

TEST(JournalView, AnEmptyJournalSaysSo) {
  uiState ui;
  const auto dc = test::paint(ui, profil(ui, std::make_shared<journalView>(), true));
  EXPECT_THAT(dc.lines(), Contains("text \"Niciun joc găsit încă.\" (12, 76, 296, 16) left #969DAF small"));
  EXPECT_EQ(textAt(dc, 12, 136)->Text, "Jurnal de sincronizare");
}

// Every text of a page of rows lies in its row, above the footer and inside
// the panel, and the texts of a row do not run into each other.
TEST(JournalView, RowsFitAt96And144Dpi) {
  for (const int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    uiState ui;
    panelScene scene = profil(ui, journal(5), true, dpi);
    const auto dc = test::paint(ui, scene);
    const int pitch = scaled(kJournalPitch, dpi);
    int rowTexts = 0;
    for (int row = 0; row < kRowsPerPage; ++row) {
      const int top = scaled(kJournalTop + kJournalPitch * row, dpi);
      std::vector<rect> boxes;
      for (const drawOp& op : dc.all(drawOp::kind::text)) {
        if (op.Area.Top != top) continue;
        boxes.push_back(op.Area);
        EXPECT_LE(op.Area.Bottom, top + pitch + 1) << op.Text;
        EXPECT_LE(op.Area.Bottom, scaled(kFooterTop, dpi)) << op.Text;
        EXPECT_GE(op.Area.Left, scaled(kContentLeft, dpi)) << op.Text;
        EXPECT_LE(op.Area.Right, scaled(kContentRight, dpi)) << op.Text;
        ++rowTexts;
      }
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(intersects(boxes[i], boxes[j])) << row;
      }
    }
    EXPECT_EQ(rowTexts, 5 * 3 + 2);  // date, champion, outcome; "Reîncearcă" twice
  }
}

}  // namespace
}  // namespace qv
