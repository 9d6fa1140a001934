// The drawn panel, one of the UI core's two faces: each paint's picture
// (from the core's snapshot), the logo, and the pointer: the header buttons
// with their hover, press and refresh feedback, the tab strip, the rows,
// the live game's switch, paging by the footer's arrows and the wheel, item
// names under the pointer and the footer's actions. Every click ends in the
// core's actions; what only the panel shows (its positions in the view, the
// header) it holds and repaints itself. Its positions follow the core's
// view: when the core opens another (from either face), the panel starts it
// afresh, checked before the pointer is read and before a paint.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "overlay/assets.h"
#include "overlay/overlay_feed.h"
#include "panel/canvas.h"
#include "panel/frame.h"
#include "panel/painter.h"
#include "panel/panel_view.h"
#include "panel/pointer.h"
#include "ui/ui_core.h"
#include "ui/window_modes.h"
#include "ui/window_ops.h"

namespace qv {

class panelFace {
 public:
  // Where the emblem's PNG bytes come from (the executable's resource).
  using logoSource = std::function<std::string()>;
  // A last drawing step over the panel (the web interface's note).
  using overlayStep = std::function<void(painter&)>;

  panelFace(uiCore& core, windowOps& win, windowModes& modes, overlayAssets& assets, overlayFeed::wallClock now,
            logoSource logo);
  panelFace(const panelFace&) = delete;
  panelFace& operator=(const panelFace&) = delete;

  // The whole surface for one paint (WM_PAINT draws it off-screen); last,
  // when given, is drawn over it.
  void paint(canvas& dc, const overlayStep& last = {});
  // What that paint reads: a snapshot taken now, with the panel's own parts.
  std::shared_ptr<panelScene> scene();

  void loadLogo();
  void moveHeaderPointer(int x, int y);
  void overlayMouse(int x, int y);
  void pressHeader(int x, int y);
  void overlayClick(int x, int y);
  void overlayNavigate(int step);
  // No header button pressed any more (capture lost); repaints.
  void releaseHeaderPress();
  // Forgets a hovered header button, repainting when one was hovered.
  void clearHeaderHover();
  // A refresh started: the header animates until it has shown the outcome.
  void startHeaderFeedback();
  // The feedback timer's tick: the next spinner frame, or the end of it.
  void tickHeaderFeedback();

  const headerState& header() const { return header_; }
  // The panel's positions in the view the core shows now.
  const panelView& view();
  // Puts the panel at these positions in the core's view now, as paging
  // and clicks would leave them (held within the rows from the next
  // snapshot on).
  void setView(panelView positions);
  const bitmap32& logo() const { return logo_; }

 private:
  wallTime now() const { return now_ ? now_() : std::chrono::system_clock::now(); }
  // The positions follow the core's view (afresh for another one) and are
  // held within what this snapshot shows when it is a new one.
  void settle(const surfaceSnapshot& shown);
  // The panel alone repaints (what the page does not show changed).
  void invalidate();
  // Ends a press; true when it completes a click on the pressed button.
  bool releaseHeader(int x, int y);
  void headerAction(int button);
  // A release on the expanded panel below the header: the tab strip, the
  // view, or the footer.
  void compactClick(int x, int y);
  void viewClick(int x, int y);
  // The lobby helper's button on Campionat, where the lobby offers one:
  // true when the click was its.
  bool lobbyClick(const surfaceSnapshot& shown, int x, int y);
  void footerClick(int x);
  // The item name under the pointer on the expanded panel.
  void compactMouse(int x, int y);
  // Shows this item name in the footer; repaints only when it changed.
  void hoverItem(std::string name);

  uiCore& core_;
  windowOps& win_;
  windowModes& modes_;
  overlayAssets& assets_;
  overlayFeed::wallClock now_;
  logoSource logoSource_;
  headerState header_;
  bitmap32 logo_;
  panelView view_;
  panelViewKey viewKey_;               // the core's view the positions belong to
  std::uint64_t settledGeneration_ = 0;  // the snapshot they were last held within
};

}  // namespace qv
