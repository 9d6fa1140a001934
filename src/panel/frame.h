// The native surface, drawn whole on every paint: a plain fill while the web
// page covers the window, else the collapsed strip or the expanded panel
// with its tab strip, the current tab's view and the footer line (the
// layout table's sizes and boxes).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "overlay/overlay_data.h"
#include "overlay/overlay_feed.h"
#include "ui/ui_state.h"
#include "panel/canvas.h"
#include "panel/painter.h"
#include "panel/panel_view.h"
#include "panel/pointer.h"
#include "sync/ui_channel.h"
#include "ui/snapshot.h"
#include "ui/view_rules.h"

namespace qv {

class overlayAssets;

// Everything a paint reads besides the UI state: the snapshot both faces
// show (shared, never copied for a paint), and the panel's own parts (its
// positions in the view, the header).
struct panelScene {
  // The snapshot drawn; an empty one when none is given.
  const surfaceSnapshot& shown() const {
    static const surfaceSnapshot nothing;
    return Shown ? *Shown : nothing;
  }
  // A snapshot of the scene's own to fill in (a copy of the one shown, made
  // on the first call): for scenes built by hand.
  surfaceSnapshot& edit() {
    if (!own_) {
      own_ = std::make_shared<surfaceSnapshot>(shown());
      Shown = own_;
    }
    return *own_;
  }

  sharedSnapshot Shown;
  wallTime Now{};               // the paint's time: the spinner and the freshness text
  bool PassThrough = false;     // the locked overlay lets the pointer through
  panelView View;               // the rows, match, build and hover the panel shows
  headerState Header;           // the header button under the pointer and the one pressed
  const bitmap32* Logo = nullptr;
  overlayAssets* Assets = nullptr;  // champion and item images; placeholders without
  // The web interface's note, drawn over everything else when set.
  std::function<void(painter&)> WebFallback;

 private:
  std::shared_ptr<surfaceSnapshot> own_;
};

inline constexpr std::array<const char*, 5> tabLabels{"Meci", "Campionat", "Last 10", "Overall", "Profil"};

// The picture for the state; drawing changes nothing, so the same state
// draws the same picture.
void drawOverlay(painter& p, const uiState& ui, const panelScene& scene);
// The expanded panel.
void drawCompactOverlay(painter& p, const uiState& ui, const panelScene& scene);
// The collapsed strip.
void drawCollapsedStrip(painter& p, const uiState& ui, const panelScene& scene);
// The one line the collapsed strip shows for the current tab.
std::string collapsedStatus(const uiState& ui, const panelScene& scene);

// The footer line of the expanded panel: the hovered item's name or the
// text, and the paging arrows when there are two pages or more.
void compactFooter(painter& p, const panelView& view, std::string_view text, int page, int pages);

// The tab whose label is highlighted: tab 5 (a player's matches) lights "Profil".
int selectedTab(overlayTab currentTab);

}  // namespace qv
