// The header: its four icons as polylines (the spinner's arc and arrow head,
// the rounding to pixels, the pen), the buttons' hover and press faces, the
// refresh outcome, and the hint with its order and its two places.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <numbers>

#include "base/time_zone.h"
#include "panel/header.h"
#include "panel/scene.h"
#include "panel/theme.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

// A fixed instant, so that the spinner's angle, the age of an outcome and the clock time in the
// hint come out the same on every run.
const wallTime kNow = wallTime{} + 1'700'000'000s;

// The polylines of one paint, each as its colour, pen and points.
std::vector<std::string> icons(const recordingCanvas& dc) {
  // The order is what the tests index by: 0 is the square, 1 and 2 the spinner's arc and head, 3
  // the chevron, 4 the bar. Overlay mode puts a tick at 1 and moves the rest up by one; a refresh
  // outcome changes the lines of button 1.
  std::vector<std::string> out;
  for (const drawOp& op : dc.ops()) {
    if (op.Kind == drawOp::kind::polyline) out.push_back(op.describe());
  }
  return out;
}

// Draws the buttons alone, without the panel behind them or the hint, so any panel or polyline
// recorded here comes from a button.
recordingCanvas paintHeader(const uiState& ui, const panelScene& scene) {
  recordingCanvas dc;
  painter p(dc, ui.uiScale);
  drawHeaderButtons(p, ui, scene);
  return dc;
}

// The expected values are written with five decimals, so the tolerance of 0.0001 absorbs their
// rounding but not a wrong angle or radius.
void expectNear(const iconPoint& got, double x, double y, const char* what) {
  EXPECT_NEAR(got.X, x, 1e-4) << what;
  EXPECT_NEAR(got.Y, y, 1e-4) << what;
}

// ---- the spinner ---------------------------------------------------------------------

TEST(Spinner, ArcAndHeadAtRestAndAQuarterTurn) {
  // At rest the arc runs from -45 to 235 degrees on a radius of 6; the head
  // goes back 3 along the tangent at 235 degrees and 3 out to either side.
  // cos 45 = 0.70711, cos 235 = -0.57358, sin 235 = -0.81915.
  auto rest = spinnerIcon(0);
  ASSERT_EQ(rest.size(), 2u);
  // Twenty steps cover the 280 degrees from -45 to 235, 14 degrees each. Point 10 is therefore at
  // -45 + 140 = 95 degrees, the middle of the arc.
  ASSERT_EQ(rest[0].size(), 21u);
  expectNear(rest[0][0], 4.24264, -4.24264, "first arc point");
  expectNear(rest[0][10], -0.52293, 5.97717, "arc point at 95 degrees");
  expectNear(rest[0][20], -3.44146, -4.91491, "last arc point");
  ASSERT_EQ(rest[1].size(), 3u);
  // E - 3t + 3r with t = (0.81915, -0.57358) and r = (-0.57358, -0.81915).
  expectNear(rest[1][0], -7.61964, -5.65164, "head, outer side");
  // The tip repeats the arc's last point, so the two polylines meet and look like one arrow.
  expectNear(rest[1][1], -3.44146, -4.91491, "head tip");
  expectNear(rest[1][2], -4.17819, -0.73673, "head, inner side");

  // A quarter turn (pi/2): everything turns by 90 degrees, (x, y) -> (-y, x).
  auto quarter = spinnerIcon(std::numbers::pi / 2);
  expectNear(quarter[0][0], 4.24264, 4.24264, "first arc point");
  expectNear(quarter[0][20], 4.91491, -3.44146, "last arc point");
  expectNear(quarter[1][0], 5.65164, -7.61964, "head, outer side");
  expectNear(quarter[1][2], 0.73673, -4.17819, "head, inner side");
}

TEST(Spinner, TurnsFourRadiansASecondOnlyWhileTheRefreshRuns) {
  // Half a second at four radians a second gives 2.0. With Pending cleared the angle must be 0
  // although Started is still set, so the arrow rests upright and does not stop wherever it was.
  refreshState r;
  r.Pending = true;
  r.Started = kNow - 500ms;
  EXPECT_DOUBLE_EQ(spinnerAngle(r, kNow), 2.0);
  r.Pending = false;
  EXPECT_DOUBLE_EQ(spinnerAngle(r, kNow), 0.0);

  // Drawn: a quarter turn after pi/8 seconds. The centre (240, 16) plus the
  // offsets, rounded: (244.24, 20.24), (244.91, 12.56); head (245.65, 8.38), (240.74, 11.82).
  uiState ui;
  panelScene scene;
  scene.Now = kNow;
  scene.edit().Refresh.Pending = true;
  // 392,699,082 ns is pi/8 seconds, and four radians a second make that pi/2. The cast is needed
  // because the clock's own tick may be coarser than a nanosecond; what it cuts off is far too
  // small to move a rounded pixel.
  scene.edit().Refresh.Started = kNow - std::chrono::duration_cast<wallTime::duration>(std::chrono::nanoseconds(392'699'082));
  const auto lines = icons(paintHeader(ui, scene));
  ASSERT_EQ(lines.size(), 5u);
  // The arc has 21 points, so its two ends are compared and the middle is left to the geometry
  // test above.
  EXPECT_TRUE(lines[1].starts_with("polyline #A5AFBD pen 1 (244, 20) ")) << lines[1];
  EXPECT_TRUE(lines[1].ends_with(" (245, 13)")) << lines[1];
  EXPECT_EQ(lines[2], "polyline #A5AFBD pen 1 (246, 8) (245, 13) (241, 12)");
}

// ---- rounding and the pen ---------------------------------------------------------------

TEST(HeaderIcons, PointsRoundHalvesAwayFromZeroAfterTheIntegerCentre) {
  // Lines holds the last two polylines, the chevron and the bar. Their offsets fall on halves at
  // 144 DPI, where rounding the wrong way shows as a shift of one pixel.
  struct roundCase {
    int Dpi;
    bool Collapsed;
    std::vector<std::string> Lines;  // buttons 2 and 3
  };
  for (const roundCase& c : {
           // 96 DPI: whole units.
           roundCase{96, false, {"polyline #A5AFBD pen 1 (265, 18) (270, 13) (275, 18)",
                                 "polyline #A5AFBD pen 1 (295, 16) (305, 16)"}},
           // 144: centre (405, 24); -5 * 1.5 = -7.5 -> 397.5 -> 398; -3 * 1.5 -> 19.5 -> 20.
           {144, false, {"polyline #A5AFBD pen 1 (398, 27) (405, 20) (413, 27)",
                         "polyline #A5AFBD pen 1 (443, 24) (458, 24)"}},
           // Collapsed the chevron points down: 24 + 4.5 = 28.5 -> 29.
           {144, true, {"polyline #A5AFBD pen 1 (398, 21) (405, 29) (413, 21)",
                        "polyline #A5AFBD pen 1 (443, 24) (458, 24)"}},
           // 120: button 2's centre x is 337 (337.5 cut), its y 20; 337 - 6.25 -> 331,
           // 20 + 2.5 -> 23; button 3's centre (375, 20), 6.25 either side.
           {120, false, {"polyline #A5AFBD pen 1 (331, 23) (337, 16) (343, 23)",
                         "polyline #A5AFBD pen 1 (369, 20) (381, 20)"}},
           // 192: two pixels a unit, and a two-pixel pen.
           {192, false, {"polyline #A5AFBD pen 2 (530, 36) (540, 26) (550, 36)",
                         "polyline #A5AFBD pen 2 (590, 32) (610, 32)"}},
       }) {
    uiState ui;
    ui.uiScale = c.Dpi;
    ui.collapsed = c.Collapsed;
    panelScene scene;
    const auto lines = icons(paintHeader(ui, scene));
    ASSERT_EQ(lines.size(), 5u);
    // Skips the square and the spinner's two lines. This holds while overlay mode is off and no
    // refresh outcome is showing, as in a fresh state.
    EXPECT_THAT(std::vector<std::string>(lines.begin() + 3, lines.end()), testing::ElementsAreArray(c.Lines))
        << c.Dpi << (c.Collapsed ? " collapsed" : "");
  }
}

TEST(HeaderIcons, PenWidthIsOnePixelPer96DpiAndNeverLess) {
  struct penCase {
    int Dpi, Pen;
  };
  // The cases follow whole division by 96 with a floor of one: 191 / 96 gives 1, 192 / 96 gives 2,
  // and 72 / 96 would give 0 and is raised to 1.
  for (const penCase c : {penCase{72, 1}, {96, 1}, {120, 1}, {144, 1}, {191, 1}, {192, 2}, {288, 3}}) {
    EXPECT_EQ(iconPenWidth(c.Dpi), c.Pen) << c.Dpi;
  }
}

TEST(HeaderIcons, OverlayModeTicksTheSquare) {
  uiState ui;
  panelScene scene;
  auto lines = icons(paintHeader(ui, scene));
  // Six units either side of the centre (210, 16). The first corner is repeated at the end because
  // a polyline does not close itself.
  EXPECT_EQ(lines[0], "polyline #A5AFBD pen 1 (204, 10) (216, 10) (216, 22) (204, 22) (204, 10)");
  EXPECT_EQ(lines.size(), 5u);
  // The tick is drawn straight after the square, as a line of its own, so the count rises to six
  // and the square stays as it was.
  ui.overlayMode = true;
  lines = icons(paintHeader(ui, scene));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "polyline #A5AFBD pen 1 (206, 16) (209, 19) (214, 13)");
}

// ---- hover, press and the refresh outcome ------------------------------------------------

TEST(HeaderButtons, HoverAndPressLightTheButton) {
  // Hover and Pressed are button numbers, -1 for none. Panels are the faces expected behind the
  // icons, in button order.
  struct faceCase {
    int Hover, Pressed;
    std::vector<std::string> Panels;
    std::vector<std::uint32_t> Inks;  // per button, of its first line
  };
  const std::uint32_t rest = palette.HeaderIcon, lit = palette.Primary;
  // The face and the ink follow different rules. Pressing decides the face even over hover on the
  // same button, while the ink lights up for hover alone, so button 3 pressed without hover keeps
  // its resting colour.
  for (const faceCase& c : {
           faceCase{-1, -1, {}, {rest, rest, rest, rest}},
           {2, -1, {"panel (258, 4, 24, 24) #242936 border #242936 corner 6"}, {rest, rest, lit, rest}},
           {-1, 3, {"panel (288, 4, 24, 24) #323949 border #323949 corner 6"}, {rest, rest, rest, rest}},
           {0, 0, {"panel (198, 4, 24, 24) #323949 border #323949 corner 6"}, {lit, rest, rest, rest}},
           {1, 2,
            {"panel (228, 4, 24, 24) #242936 border #242936 corner 6",
             "panel (258, 4, 24, 24) #323949 border #323949 corner 6"},
            {rest, lit, rest, rest}},
       }) {
    uiState ui;
    panelScene scene;
    scene.Header = {c.Hover, c.Pressed};
    const auto dc = paintHeader(ui, scene);
    std::vector<std::string> panels;
    for (const drawOp& op : dc.all(drawOp::kind::panel)) panels.push_back(op.describe());
    EXPECT_EQ(panels, c.Panels) << c.Hover << "/" << c.Pressed;
    const auto lines = dc.all(drawOp::kind::polyline);
    ASSERT_EQ(lines.size(), 5u);
    // Lines 0, 1 (arc), 3, 4 are the first of buttons 0, 1, 2, 3.
    EXPECT_EQ((std::vector<std::uint32_t>{lines[0].Colour, lines[1].Colour, lines[3].Colour, lines[4].Colour}),
              c.Inks)
        << c.Hover << "/" << c.Pressed;
  }
  // At 144 DPI the face's edges and corners scale.
  uiState ui;
  ui.uiScale = 144;
  panelScene scene;
  scene.Header.Hover = 3;
  // Button 3 starts at 198 + 3 * 30 = 288 units. At 1.5 pixels a unit that is 432, the top 4
  // becomes 6, the side 24 becomes 36 and the corner 6 becomes 9.
  EXPECT_EQ(paintHeader(ui, scene).all(drawOp::kind::panel).at(0).describe(),
            "panel (432, 6, 36, 36) #242936 border #242936 corner 9");
}

TEST(HeaderButtons, RefreshOutcomeForThreeSecondsThenTheArrow) {
  // Since is the age of the outcome. The cases at 2999 and 3000 ms pin the limit: the mark still
  // shows just before three seconds and is gone at exactly three.
  struct outcomeCase {
    const char* Name;
    bool Failed;
    std::chrono::milliseconds Since;
    bool Hovered;
    std::vector<std::string> Lines;  // button 1's
  };
  const std::string arc = "polyline #A5AFBD pen 1 (244, 12)";
  for (const outcomeCase& c : {
           outcomeCase{"failed", true, 0ms, false,
                       {"polyline #C99B9B pen 1 (240, 10) (240, 18)", "polyline #C99B9B pen 1 (240, 20) (240, 22)"}},
           {"failed, hovered: the outcome's colour wins", true, 2999ms, true,
            {"polyline #C99B9B pen 1 (240, 10) (240, 18)", "polyline #C99B9B pen 1 (240, 20) (240, 22)"}},
           {"complete", false, 1500ms, false, {"polyline #D3B77D pen 1 (234, 16) (238, 20) (246, 11)"}},
           {"three seconds later", true, 3000ms, false, {arc}},
       }) {
    uiState ui;
    panelScene scene;
    scene.Now = kNow;
    scene.edit().Refresh.Failed = c.Failed;
    scene.edit().Refresh.Finished = kNow - c.Since;
    // Hover would normally light the ink of button 1; the failure mark must keep its own colour.
    if (c.Hovered) scene.Header.Hover = 1;
    auto lines = icons(paintHeader(ui, scene));
    // Drops the square in front and the chevron and bar behind. What remains is button 1, whether
    // it has one line, as the tick does, or two, as the failure mark and the arrow do.
    std::vector<std::string> button1(lines.begin() + 1, lines.end() - 2);
    // For the arrow just the start of the arc is compared: (240 + 4.24, 16 - 4.24) rounds to (244,
    // 12), its place at rest.
    if (c.Lines.front() == arc) {
      ASSERT_EQ(button1.size(), 2u) << c.Name;
      EXPECT_TRUE(button1[0].starts_with(arc)) << c.Name << ": " << button1[0];
    } else {
      EXPECT_EQ(button1, c.Lines) << c.Name;
    }
  }
}

// ---- the hint ------------------------------------------------------------------------------

TEST(HeaderHint, FirstMatchWins) {
  // In this POSIX form the sign counts westwards, so "EET-2" is two hours ahead of UTC. An outcome
  // two seconds before 22:13:20 UTC thus reads 00:13:18.
  test::timeZone zone("EET-2");  // Finished is shown in local time
  struct hintCase {
    const char* Name;
    int Hover;
    bool Overlay, Collapsed, Pending, Failed;
    std::chrono::milliseconds Since;  // since Finished; negative: nothing finished
    std::string Hint;
  };
  // kNow is 2023-11-14 22:13:20 UTC.
  for (const hintCase& c : {
           // The rows go from the weakest source to the strongest: hover, then a recent outcome,
           // then a running refresh. The later rows set two sources at once to show which wins,
           // and the last lets the outcome expire so that hover returns.
           hintCase{"nothing", -1, false, false, false, false, -1ms, ""},
           {"overlay off", 0, false, false, false, false, -1ms, "Overlay inactiv · click pentru activare"},
           {"overlay on", 0, true, false, false, false, -1ms, "Overlay activ · click pentru dezactivare"},
           {"refresh", 1, false, false, false, false, -1ms, "Actualizează datele din această filă"},
           {"collapse", 2, false, false, false, false, -1ms, "Restrânge panoul"},
           {"expand", 2, false, true, false, false, -1ms, "Extinde panoul"},
           {"hide", 3, false, false, false, false, -1ms, "Ascunde în tray · Ctrl+Shift+O pentru afișare"},
           {"a running refresh wins over hover", 3, false, false, true, false, -1ms, "Actualizez datele…"},
           {"and over an earlier outcome", -1, false, false, true, false, 1000ms, "Actualizez datele…"},
           {"complete", 2, false, false, false, false, 2000ms, "Date actualizate la 00:13:18"},
           {"incomplete", 0, false, false, false, true, 0ms, "Actualizare incompletă · reîncearcă"},
           {"outcome over", 2, false, false, false, true, 3000ms, "Restrânge panoul"},
       }) {
    uiState ui;
    ui.overlayMode = c.Overlay;
    ui.collapsed = c.Collapsed;
    headerState header{c.Hover, -1};
    refreshState r;
    r.Pending = c.Pending;
    r.Failed = c.Failed;
    // Started is set in all the cases, so Pending alone must decide whether a refresh is running.
    r.Started = kNow - 100ms;
    // For a negative Since, Finished keeps its default, which has to count as no outcome;
    // otherwise the hover rows would show a refresh message.
    if (c.Since >= 0ms) r.Finished = kNow - c.Since;
    EXPECT_EQ(headerHint(ui, header, r, kNow), c.Hint) << c.Name;
  }
}

TEST(HeaderHint, CoversTheStatusLineOrTheFooterAndIsDrawnLast) {
  for (bool collapsed : {true, false}) {
    uiState ui;
    ui.collapsed = collapsed;
    ui.currentTab = overlayTab::last10;
    panelScene scene;
    scene.edit().Content = test::loaded();
    scene.edit().Content.Players = test::players(7);
    scene.Header.Hover = 3;
    const auto lines = test::paint(ui, scene).lines();
    ASSERT_GE(lines.size(), 2u);
    const std::string text = "\"Ascunde în tray · Ctrl+Shift+O pentru afișare\"";
    if (collapsed) {
      // The last two operations must be the cover and then the text. Anything painted after them
      // could show through the hint, and the reverse order would hide its words.
      EXPECT_THAT(std::vector<std::string>(lines.end() - 2, lines.end()),
                  ElementsAre("fill (8, 32, 304, 32) #13151E", "text " + text + " (12, 34, 296, 28) left #969DAF small"));
    } else {
      // The cover runs from 135 to 162, so it takes in the footer's line at 136 to 152; without it
      // the two texts would overlap.
      EXPECT_THAT(std::vector<std::string>(lines.end() - 2, lines.end()),
                  ElementsAre("fill (8, 135, 304, 27) #13151E", "text " + text + " (12, 137, 296, 23) left #969DAF small"));
    }
  }
  // Without a hint, nothing is laid over the footer.
  uiState ui;
  panelScene scene;
  scene.edit().Content = test::loaded();
  // No button is hovered and no refresh has run, so there is no hint. The cover must then be
  // absent as well, or it would blank the footer.
  for (const std::string& line : test::paint(ui, scene).lines()) EXPECT_FALSE(line.starts_with("fill (8, 135")) << line;
}

}  // namespace
}  // namespace qv
