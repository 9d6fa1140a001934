// The header's four buttons (overlay mode, refresh, collapse, hide) drawn as
// line icons, the refresh button's spinner and outcome, and the hint line
// that says what the button under the pointer does or how the last refresh
// went. Pure functions of the UI state, the header's pointer state and the
// refresh state, so every picture can be checked without Windows.
#pragma once

#include <string>
#include <vector>

#include "overlay/overlay_feed.h"
#include "ui/ui_state.h"
#include "ui/window_ops.h"
#include "panel/pointer.h"

namespace qv {

struct panelScene;
class painter;

// A point of an icon in 96-DPI units, relative to its button's centre.
struct iconPoint {
  double X = 0;
  double Y = 0;
};
using iconLine = std::vector<iconPoint>;

// The spinner's rotation in radians: four per second since the refresh
// started while it runs, else 0.
double spinnerAngle(const refreshState& refresh, wallTime now);

// The polylines of button i's icon, in drawing order.
std::vector<iconLine> headerIcon(int button, const uiState& ui, const refreshState& refresh, wallTime now);
// The refresh arrow turned by angle radians: the arc, then its head.
std::vector<iconLine> spinnerIcon(double angle);

// Where an icon point lands on this screen: the centre scaled in integers,
// the offset exactly, the sum rounded to the nearest pixel (halves away
// from zero).
point iconDevicePoint(int centreX, int centreY, iconPoint offset, int uiScale);
// One pixel per 96 DPI, never thinner than a pixel.
int iconPenWidth(int uiScale);

// The hint under the header: a refresh's progress or outcome first, else
// what the hovered button does; empty for none.
std::string headerHint(const uiState& ui, const headerState& header, const refreshState& refresh, wallTime now);

// The four buttons (both pictures draw them).
void drawHeaderButtons(painter& p, const uiState& ui, const panelScene& scene);
// The hint over the collapsed strip's status line or the expanded footer.
void drawHeaderHint(painter& p, const uiState& ui, const panelScene& scene);

}  // namespace qv
