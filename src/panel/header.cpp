/*
 * Works out the header's icons and hint text from plain values, then paints them. headerIcon gives
 * polylines as offsets from a button's centre, and drawHeaderButtons sends every point through
 * iconDevicePoint before stroking it. Icon, ink and hint all ask refreshFeedback with the scene's
 * own time, so within one paint they agree on whether a refresh outcome is showing. The hint is
 * painted over a line that is already there, so it has to come after the strip or footer.
 */
#include "panel/header.h"

#include <cmath>
#include <numbers>

#include "base/time_format.h"
#include "panel/frame.h"
#include "panel/painter.h"
#include "panel/theme.h"

namespace qv {

namespace {

constexpr int kRefreshButton = 1;
constexpr double kArcRadius = 6;
// 21 points make 20 steps of 14 degrees, a sweep of 280 from -45 to 235, which leaves an 80-degree
// gap for the arrow head. kArcEnd is that 235 written out in radians, so it must change with the
// point count, step or start.
constexpr int kArcPoints = 21;
constexpr double kArcStepDegrees = 14;
constexpr double kArcStartDegrees = -45;
// Where the arc ends (235 degrees), in radians: the arrow head points on from there.
constexpr double kArcEnd = 4.101523742186674;
constexpr double kHeadLength = 3;

// Button i's centre at 96 DPI: the icons are drawn around it.
constexpr int buttonCentreX(int i) { return headerButton(i).Left + kHeaderButtonSize / 2; }
constexpr int kButtonCentreY = kHeaderButtonTop + kHeaderButtonSize / 2;
constexpr int kButtonRadius = 6;

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

}  // namespace

// Started is read only while a refresh is pending. After 1.5 seconds the angle is 6 radians; it
// keeps growing past a full turn, which sine and cosine absorb.
double spinnerAngle(const refreshState& refresh, wallTime now) {
  if (!refresh.Pending) return 0;
  return 4 * std::chrono::duration<double>(now - refresh.Started).count();
}

// Y grows downwards on screen, so a growing angle turns the arrow clockwise.
std::vector<iconLine> spinnerIcon(double angle) {
  iconLine arc;
  arc.reserve(kArcPoints);
  for (int j = 0; j < kArcPoints; ++j) {
    const double theta = angle + radians(kArcStepDegrees * j + kArcStartDegrees);
    arc.push_back({kArcRadius * std::cos(theta), kArcRadius * std::sin(theta)});
  }
  const iconPoint end = arc.back();
  // The angle of the arc's last point, so r is the unit vector outwards through it and t the one
  // along the direction of travel.
  const double alpha = angle + kArcEnd;
  // Back along the tangent, then out to either side.
  const iconPoint t{-std::sin(alpha), std::cos(alpha)};
  const iconPoint r{std::cos(alpha), std::sin(alpha)};
  const double k = kHeadLength;
  // At angle 0 the arc ends near (-3.44, -4.91) and the head's tips fall near (-7.62, -5.65) and
  // (-4.18, -0.74), each about 4.24 from the end.
  iconLine head{{end.X - k * t.X + k * r.X, end.Y - k * t.Y + k * r.Y},
                end,
                {end.X - k * t.X - k * r.X, end.Y - k * t.Y - k * r.Y}};
  return {std::move(arc), std::move(head)};
}

std::vector<iconLine> headerIcon(int button, const uiState& ui, const refreshState& refresh, wallTime now) {
  switch (button) {
    case 0: {
      std::vector<iconLine> icon{{{-6, -6}, {6, -6}, {6, 6}, {-6, 6}, {-6, -6}}};
      if (ui.overlayMode) icon.push_back({{-4, 0}, {-1, 3}, {4, -3}});  // a tick in the box
      return icon;
    }
    case 1:
      // A finished refresh shows its outcome for as long as refreshFeedback holds; otherwise the
      // arrow is drawn, turning while pending and still at angle 0 when idle.
      if (refreshFeedback(refresh, now)) {
        if (refresh.Failed) return {{{0, -6}, {0, 2}}, {{0, 4}, {0, 6}}};  // "!"
        return {{{-6, 0}, {-2, 4}, {6, -5}}};                               // a tick
      }
      return spinnerIcon(spinnerAngle(refresh, now));
    case 2: {
      // Up while expanded (it folds the panel), down while collapsed.
      const double d = ui.collapsed ? -1 : 1;
      // With d = 1 the middle point is at -3, above the ends at 2, so the chevron points up; d =
      // -1 mirrors it.
      return {{{-5, 2 * d}, {0, -3 * d}, {5, 2 * d}}};
    }
    case 3: return {{{-5, 0}, {5, 0}}};
    default: return {};
  }
}

// Rounding only the sum keeps the icon's shape at fractional scales. At 144 DPI with the scaled
// centre at pixel 30, offsets -5 and 5 give 22.5 and 37.5, which land on 23 and 38.
point iconDevicePoint(int centreX, int centreY, iconPoint offset, int uiScale) {
  const double s = uiScale;
  return {static_cast<std::int32_t>(std::lround(scaled(centreX, uiScale) + offset.X * s / 96)),
          static_cast<std::int32_t>(std::lround(scaled(centreY, uiScale) + offset.Y * s / 96))};
}

// Integer division: 144 still gives 1 and 192 gives 2; below 96 it would give 0, which max lifts
// to 1.
int iconPenWidth(int uiScale) { return std::max(1, uiScale / 96); }

// A running refresh hides any earlier outcome, and either of them hides the hover text.
std::string headerHint(const uiState& ui, const headerState& header, const refreshState& refresh, wallTime now) {
  if (refresh.Pending) return "Actualizez datele…";
  if (refreshFeedback(refresh, now)) {
    if (refresh.Failed) return "Actualizare incompletă · reîncearcă";
    return "Date actualizate la " + formatHourMinuteSecond(refresh.Finished);
  }
  switch (header.Hover) {
    case 0:
      return ui.overlayMode ? "Overlay activ · click pentru dezactivare" : "Overlay inactiv · click pentru activare";
    case 1: return "Actualizează datele din această filă";
    case 2: return ui.collapsed ? "Extinde panoul" : "Restrânge panoul";
    case 3: return "Ascunde în tray · Ctrl+Shift+O pentru afișare";
    default: return "";
  }
}

void drawHeaderButtons(painter& p, const uiState& ui, const panelScene& scene) {
  const headerState& header = scene.Header;
  const bool feedback = refreshFeedback(scene.shown().Refresh, scene.Now);
  const int pen = iconPenWidth(p.uiScale());
  std::vector<point> device;
  for (int i = 0; i < kHeaderButtons; ++i) {
    if (i == header.Hover || i == header.Pressed) {
      // Pressed wins when the same button is also hovered.
      const std::uint32_t face = i == header.Pressed ? palette.HeaderPressed : palette.HeaderHover;
      const rect box = headerButton(i);
      p.panel(box.Left, box.Top, box.width(), box.height(), face, face, kButtonRadius);
    }
    std::uint32_t ink = i == header.Hover ? palette.Primary : palette.HeaderIcon;
    // The outcome's colour replaces the hover ink, so it stays visible with the pointer on the
    // button.
    if (i == kRefreshButton && feedback) ink = scene.shown().Refresh.Failed ? palette.RefreshFailed : palette.Accent;
    for (const iconLine& line : headerIcon(i, ui, scene.shown().Refresh, scene.Now)) {
      device.clear();
      for (const iconPoint& at : line) device.push_back(iconDevicePoint(buttonCentreX(i), kButtonCentreY, at, p.uiScale()));
      p.dc().polyline(device, ink, pen);
    }
  }
}

void drawHeaderHint(painter& p, const uiState& ui, const panelScene& scene) {
  const std::string hint = headerHint(ui, scene.Header, scene.shown().Refresh, scene.Now);
  // Returning before the fill leaves the status line or footer underneath readable.
  if (hint.empty()) return;
  // Over the collapsed strip's status line, or over the expanded footer.
  if (ui.collapsed) {
    p.fill(kCollapsedHintBand, palette.Strip);
    p.overlayTextAt(hint, kCollapsedHintText, palette.Secondary, fontId::small, align::left);
  } else {
    p.fill(kHintBand, palette.Strip);
    p.overlayTextAt(hint, kHintText, palette.Secondary, fontId::small, align::left);
  }
}

}  // namespace qv
