// GDI for real, under Wine: the expanded panel painted through the paint
// path (one off-screen bitmap, one BitBlt) into a DIB section at 96 and 144
// DPI, and pixels read back where the layout puts the background, the gold
// mark under the selected tab, the separator and the logo's transparent
// corner; and the owner-drawn button's faces.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "panel/button.h"
#include "panel/logo.h"
#include "panel/paint_win.h"
#include "panel/scene.h"
#include "panel/test_png.h"
#include "panel/theme_win.h"
#include "base/text.h"
#include "lobby/lobby_client.h"
#include "ui/journal_rows.h"
#include "ui/lobby_rows.h"
#include "ui/layout.h"
#include "support/dib_surface_win.h"

namespace qv {
namespace {

using test::dibSurface;

// A 24 x 30 emblem: transparent left half, opaque red right half.
bitmap32 halfLogo() {
  std::vector<test::rgba> pixels(24 * 30, test::rgba{0, 0, 0, 0});
  for (int y = 0; y < 30; ++y) {
    for (int x = 12; x < 24; ++x) pixels[y * 24 + x] = {220, 0, 0, 255};
  }
  return loadLogo(test::encodePng(24, 30, pixels));
}

// The panel painted through the paint path at dpi into target.
void paintPanel(dibSurface& target, const theme& look, const uiState& ui, const panelScene& scene, int dpi) {
  paintInto(target.dc(), target.width(), target.height(), look, [&](canvas& dc) {
    painter p(dc, dpi);
    drawOverlay(p, ui, scene);
  });
}

// Pixels of exactly this colour inside the box (x, y, w, h) in units.
int pixelsOf(const dibSurface& target, int dpi, std::uint32_t colour, int x, int y, int w, int h) {
  int n = 0;
  for (int py = scaled(y, dpi); py < scaled(y + h, dpi); ++py) {
    for (int px = scaled(x, dpi); px < scaled(x + w, dpi); ++px) n += target.at(px, py) == colour ? 1 : 0;
  }
  return n;
}

// Keeps the picture as a PNG beside the test, to be looked at.
void keepPicture(const dibSurface& target, const std::string& name) {
  std::vector<test::rgba> rgba;
  for (int y = 0; y < target.height(); ++y) {
    for (int x = 0; x < target.width(); ++x) {
      const std::uint32_t c = target.at(x, y);
      rgba.push_back({red(c), green(c), blue(c), 255});
    }
  }
  std::ofstream(name, std::ios::binary) << test::encodePng(target.width(), target.height(), rgba);
}

// Widths of texts in the theme's small font, as DrawTextW lays them out.
class smallTextWidths {
 public:
  explicit smallTextWidths(const theme& look) : old_(SelectObject(target_.dc(), look.fontSmall.get())) {}
  ~smallTextWidths() { SelectObject(target_.dc(), old_); }
  smallTextWidths(const smallTextWidths&) = delete;
  smallTextWidths& operator=(const smallTextWidths&) = delete;

  int operator()(const std::string& text) {
    const std::wstring w = wide(text).value_or(L"");
    RECT r{0, 0, 0, 0};
    DrawTextW(target_.dc(), w.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return static_cast<int>(r.right - r.left);
  }

 private:
  dibSurface target_{8, 8};
  HGDIOBJ old_;
};

// A text and the width in units its place gives it.
struct fitCase {
  std::string Text;
  int Units;
};

class PanelGdi : public testing::TestWithParam<int> {};

TEST_P(PanelGdi, ExpandedPanelThroughThePaintPath) {
  const int dpi = GetParam();
  const auto s = [dpi](int v) { return scaled(v, dpi); };
  theme look = initTheme(dpi);
  ASSERT_TRUE(look.fontNormal && look.fontSmall && look.editBrush);

  uiState ui;
  ui.uiScale = dpi;
  ui.currentTab = overlayTab::last10;
  const bitmap32 logo = halfLogo();
  ASSERT_FALSE(logo.empty());
  panelScene scene;
  scene.edit().Content = test::loaded();
  scene.edit().Content.Players = test::players(5);
  scene.Logo = &logo;

  dibSurface target(s(320), s(154));
  paintPanel(target, look, ui, scene, dpi);

  EXPECT_EQ(target.at(s(2), s(2)), 0x11141Bu);          // background, left of everything
  EXPECT_EQ(target.at(s(318), s(152)), 0x11141Bu);      // and in the far corner
  EXPECT_EQ(target.at(s(150), s(49)), 0xD3B77Du);       // the mark under "Last 10"
  EXPECT_EQ(target.at(s(100), s(49)), 0x11141Bu);       // none under "Campionat"
  EXPECT_EQ(target.at(s(100), s(134)), 0x252A34u);      // the separator
  EXPECT_EQ(target.at(s(13), s(8)), 0x111118u);         // the logo's transparent half
  EXPECT_EQ(target.at(s(36) + 2, s(55) + 2), 0x242733u);  // the first row's icon placeholder

  // Text was drawn: the first rank's box holds pixels that are not background.
  bool inked = false;
  for (int y = s(54); y < s(70) && !inked; ++y) {
    for (int x = s(12); x < s(32) && !inked; ++x) inked = target.at(x, y) != 0x11141Bu;
  }
  EXPECT_TRUE(inked);
  destroyTheme(look);
  EXPECT_FALSE(look.fontNormal);
}

INSTANTIATE_TEST_SUITE_P(Dpi, PanelGdi, testing::Values(96, 144));

// The sync journal's view through the paint path: each outcome drawn in its
// own colour and clear of "Reîncearcă", the row under the pointer marked and
// its reason in the hint line. The picture is kept as panel_journal_<dpi>.png
// beside the test.
TEST_P(PanelGdi, TheJournalViewThroughThePaintPath) {
  const int dpi = GetParam();
  const auto s = [dpi](int v) { return scaled(v, dpi); };
  theme look = initTheme(dpi);
  uiState ui;
  ui.uiScale = dpi;
  ui.currentTab = overlayTab::profile;
  ui.showPair = false;
  ui.journalOpen = true;
  panelScene scene;
  scene.View.JournalHover = 2;
  scene.edit().Content = test::loaded();
  scene.edit().Sync.Dashboard = {"Ana", "ana", "ana.lol", true};
  auto view = std::make_shared<journalView>();
  const auto entry = [](const char* id, std::string_view outcome, const char* reason, const char* champion) {
    journalEntry e;
    e.GameID = id;
    e.Outcome = std::string(outcome);
    e.Reason = reason;
    e.Champion = champion;
    e.PlayedAt = 1'760'004'000;
    return e;
  };
  view->Newest = {entry("1", kOutcomeWaiting, "Meciul este în desfășurare.", "Ahri"),
                  entry("2", kOutcomeUploaded, "", "Jinx"),
                  entry("3", kOutcomeIgnored, "Nu e joc al comunității: Zed#EUW.", "Lux"),
                  entry("4", kOutcomeUploaded, "", "Thresh"), entry("5", kOutcomeUploaded, "", "Kai'Sa"),
                  entry("6", kOutcomeIgnored, "Nu e joc personalizat.", "Garen")};
  scene.edit().Sync.Journal = view;

  dibSurface target(s(320), s(154));
  paintPanel(target, look, ui, scene, dpi);
  const auto pixels = [&](std::uint32_t colour, int x, int y, int w, int h) {
    return pixelsOf(target, dpi, colour, x, y, w, h);
  };
  EXPECT_GT(pixels(palette.JournalWaiting, kJournalOutcome.X, kJournalTop, kJournalOutcome.Width, kJournalPitch), 0);
  EXPECT_GT(pixels(palette.JournalSent, kJournalOutcome.X, kJournalTop + 16, kJournalOutcome.Width, kJournalPitch), 0);
  EXPECT_EQ(pixels(palette.JournalWaiting, kJournalOutcome.X, kJournalTop + 16, kJournalOutcome.Width, kJournalPitch), 0);
  EXPECT_GT(pixels(palette.Accent, kJournalRetry.X, kJournalTop, kJournalRetry.Width, kJournalPitch), 0);
  EXPECT_EQ(pixels(palette.Accent, kJournalRetry.X, kJournalTop + 16, kJournalRetry.Width, kJournalPitch), 0);
  EXPECT_EQ(target.at(s(9), s(kJournalTop + 32) + 1), palette.RowMark);  // the row under the pointer
  EXPECT_EQ(target.at(s(9), s(kJournalTop) + 1), palette.Panel);
  EXPECT_EQ(target.at(s(10), s(136)), palette.Strip);                   // the hint line over the footer

  keepPicture(target, "panel_journal_" + std::to_string(dpi) + ".png");

  // On the waiting row "în așteptare" and "Reîncearcă" read as two: the blank
  // between them is wider than the space between the outcome's own words.
  {
    const auto inColumn = [&](int x, auto&& holds) {
      for (int y = s(kJournalTop); y < s(kJournalTop + kJournalPitch); ++y) {
        if (holds(target.at(x, y))) return true;
      }
      return false;
    };
    const auto blank = [&](int x) { return !inColumn(x, [](std::uint32_t c) { return c != palette.Panel; }); };
    const auto widestBlank = [&](int from, int to) {
      int widest = 0;
      for (int x = from, run = 0; x < to; ++x) widest = std::max(widest, run = blank(x) ? run + 1 : 0);
      return widest;
    };
    int outcomeFirst = -1, outcomeLast = -1, retryFirst = -1;
    for (int x = s(kJournalOutcome.X); x < s(kContentRight); ++x) {
      if (inColumn(x, [](std::uint32_t c) { return c == palette.JournalWaiting; })) {
        if (outcomeFirst < 0) outcomeFirst = x;
        outcomeLast = x;
      }
      if (retryFirst < 0 && inColumn(x, [](std::uint32_t c) { return c == palette.Accent; })) retryFirst = x;
    }
    EXPECT_GE(outcomeFirst, 0);
    EXPECT_GT(retryFirst, outcomeLast);
    const int wordSpace = outcomeFirst < 0 ? 0 : widestBlank(outcomeFirst, outcomeLast);
    const int gap = widestBlank(outcomeLast + 1, retryFirst);
    EXPECT_GT(wordSpace, 0);
    EXPECT_GT(gap, wordSpace) << "at " << dpi << " DPI: " << gap
                              << " blank pixels between the outcome and Reîncearcă, " << wordSpace
                              << " between the outcome's words";
  }

  destroyTheme(look);
}

// The sync journal's widest texts, measured with the theme's own small font,
// fit the columns the layout gives them at 96 and 144 DPI (a longer one would
// end in an ellipsis): the date, the outcome words, "Reîncearcă", Profil's
// counts line and its button.
TEST_P(PanelGdi, TheJournalsTextsFitTheirColumns) {
  const int dpi = GetParam();
  theme look = initTheme(dpi);
  smallTextWidths width(look);
  for (const fitCase& c : {fitCase{"28.08.2088 08:08", kJournalWhen.Width}, {"în așteptare", kJournalOutcome.Width},
                           {"ignorat", kJournalOutcome.Width},
                           {"trimis", kJournalOutcome.Width},
                           {kRetryLabel, kJournalRetry.Width},
                           {"188 trimise · 12 ignorate · 10 în așteptare", kJournalCounts.width()},
                           {std::string(kJournalButton) + " ›", kJournalButtonText.width()}}) {
    EXPECT_LE(width(c.Text), scaled(c.Units, dpi)) << c.Text << " at " << dpi;
  }
  destroyTheme(look);
}

// The lobby helper on Campionat through the paint path: the change of side
// at the first line's right in the actions' colour, each drawn player in the
// colour of its mark, the lobby's password in the footer. The picture is kept as
// panel_lobby_<dpi>.png beside the test.
TEST_P(PanelGdi, TheLobbyThroughThePaintPath) {
  const int dpi = GetParam();
  const auto s = [dpi](int v) { return scaled(v, dpi); };
  theme look = initTheme(dpi);
  uiState ui;
  ui.uiScale = dpi;
  ui.currentTab = overlayTab::championship;
  panelScene scene;
  scene.edit().Content = test::loaded("championship");
  scene.edit().Sync.Dashboard = {"Ana", "Ana", "ana.lol", true};
  scene.edit().Content.Series = test::series("42", 1, 0, {"Ana", "Bogdan#EUNE", "Cezar", "Dana", "Emil"},
                                             {"Flavia", "Gelu", "Horia", "Ioana", "Jean"});
  auto reply = decodeLobby(R"({"gameConfig":{"customTeam100":[{"gameName":"Bogdan","tagLine":"EUNE"},)"
                           R"({"summonerName":"Flavia"}],"customTeam200":[{"summonerName":"Ana"},)"
                           R"({"summonerName":"Gelu"}]},"invitations":[{"toSummonerName":"Cezar","state":"Pending"},)"
                           R"({"toSummonerName":"Dana","state":"Declined"}]})");
  ASSERT_TRUE(reply);
  lobbyView& v = scene.edit().Lobby;
  v.Read = true;
  v.ClientFound = true;
  v.Lobby = *reply;
  v.Plan = planLobby(*scene.edit().Content.Series, {"Ana", "Ana"}, v.Lobby);
  v.Created = lobbyCredentials{"Seara de vineri", "k3Y9pQ2m"};

  dibSurface target(s(320), s(154));
  paintPanel(target, look, ui, scene, dpi);
  const auto pixels = [&](std::uint32_t colour, int x, int y, int w, int h) {
    return pixelsOf(target, dpi, colour, x, y, w, h);
  };
  EXPECT_GT(pixels(palette.Accent, kLobbyButtonText.Left, kLobbyButtonText.Top, kLobbyButtonText.width(), 16), 0);
  EXPECT_EQ(pixels(palette.Accent, kContentLeft, kLobbyInfoText.Top, kLobbyInfoText.width(), 16), 0);
  EXPECT_GT(pixels(palette.LobbyWrongSide, 12, 70, 143, 12), 0);  // Ana, on red
  EXPECT_GT(pixels(palette.LobbyPresent, 12, 82, 143, 12), 0);    // Bogdan
  EXPECT_GT(pixels(palette.LobbyDeclined, 12, 106, 143, 12), 0);  // Dana
  EXPECT_EQ(pixels(palette.LobbyPresent, 12, 70, 143, 12), 0);
  EXPECT_GT(pixels(palette.Primary, kChampionshipFooterText.Left, kChampionshipFooterText.Top,
                   kChampionshipFooterText.width(), kChampionshipFooterText.height()),
            0);

  keepPicture(target, "panel_lobby_" + std::to_string(dpi) + ".png");
  destroyTheme(look);
}

// The lobby's texts, measured with the theme's own small font, fit the
// places the layout gives them at 96 and 144 DPI: the three button labels,
// the line beside "Creează lobby", the line for no client (no button), the
// series and the password in the footer (a long lobby name after it is cut).
TEST_P(PanelGdi, TheLobbysTextsFitTheirPlaces) {
  const int dpi = GetParam();
  theme look = initTheme(dpi);
  smallTextWidths width(look);
  for (const fitCase& c :
       {fitCase{kCreateLobbyLabel, kLobbyButtonText.width()}, {kJoinBlueLabel, kLobbyButtonText.width()},
        {kJoinRedLabel, kLobbyButtonText.width()}, {kNoLobbySummary, kLobbyInfoText.width()},
        {errLobbyNoClient.text, kLobbyInfoWide.width()}, {"BO3 #1234 · 2–1", kChampionshipFooterText.width()},
        {"Parolă: k3Y9pQ2m", kChampionshipFooterText.width()}}) {
    EXPECT_LE(width(c.Text), scaled(c.Units, dpi)) << c.Text << " at " << dpi;
  }
  destroyTheme(look);
}

// The Random message is left to DrawTextW to wrap: a long one reaches a
// second line inside its box.
TEST(PanelGdiText, ALongRandomMessageWraps) {
  theme look = initTheme(96);
  uiState ui;
  ui.currentTab = overlayTab::championship;
  panelScene scene;
  scene.edit().Content = test::loaded("championship");
  scene.edit().RandomMessage =
      "Echipele au fost generate și campionatul #101 este deschis; rezultatul a fost trimis pe canalul din Discord.";
  dibSurface target(320, 154);
  paintInto(target.dc(), 320, 154, look, [&](canvas& dc) {
    painter p(dc, 96);
    drawOverlay(p, ui, scene);
  });
  const auto inked = [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y) {
      for (int x = 12; x < 308; ++x) {
        if (target.at(x, y) != 0x11141Bu) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(inked(60, 74));   // the first line
  EXPECT_TRUE(inked(76, 90));   // and a second one
}

// The window's buffer is kept between paints: what the last paint drew is
// what reaches the window, also after a resize and after release().
TEST(PaintBufferGdi, KeptBetweenPaintsAndRemadeOnResize) {
  theme look = initTheme(96);
  paintBuffer buffer;
  const auto fillWith = [&](dibSurface& target, std::uint32_t colour, int right) {
    paintInto(target.dc(), target.width(), target.height(), look, [&](canvas& dc) {
      dc.fill({0, 0, right, target.height()}, colour);
    }, buffer);
  };
  dibSurface big(320, 154);
  fillWith(big, 0x336699, 320);
  EXPECT_EQ(big.at(300, 150), 0x336699u);
  // Half filled on the kept bitmap: the other half still holds the last paint.
  dibSurface again(320, 154);
  fillWith(again, 0x112233, 160);
  EXPECT_EQ(again.at(10, 10), 0x112233u);
  EXPECT_EQ(again.at(300, 10), 0x336699u);
  // A new size makes a new bitmap of that size.
  dibSurface small(64, 32);
  fillWith(small, 0x445566, 64);
  EXPECT_EQ(small.at(63, 31), 0x445566u);
  buffer.release();
  dibSurface after(64, 32);
  fillWith(after, 0x778899, 64);
  EXPECT_EQ(after.at(0, 0), 0x778899u);
  destroyTheme(look);
}

TEST(PairingButtonGdi, PressedAndRestingFaces) {
  theme look = initTheme(96);
  struct faceCase {
    unsigned State;
    std::uint32_t Face;
  };
  for (const faceCase c : {faceCase{0, 0x282D3B}, {ODS_SELECTED, 0x55412B}}) {
    dibSurface target(73, 24);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.hDC = target.dc();
    item.rcItem = RECT{0, 0, 73, 24};
    item.itemState = c.State;
    EXPECT_EQ(drawButtonItem(item, look, 96), TRUE);
    EXPECT_EQ(target.at(10, 12), c.Face) << c.State;      // the face, away from the text
    EXPECT_EQ(target.at(0, 0), 0x13151Eu) << c.State;     // outside the rounded corner
    EXPECT_EQ(target.at(36, 0), 0x282D3Bu) << c.State;    // the border
  }
}

}  // namespace
}  // namespace qv
