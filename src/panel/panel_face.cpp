#include "panel/panel_face.h"

#include <algorithm>

#include "panel/logo.h"
#include "panel/painter.h"
#include "base/window_messages.h"
#include "ui/layout.h"
#include "ui/lobby_rows.h"
#include "ui/ui_actions.h"
#include "ui/view_rules.h"

namespace qv {

namespace {

constexpr unsigned kFeedbackPeriodMs = 80;

}  // namespace

panelFace::panelFace(uiCore& core, windowOps& win, windowModes& modes, overlayAssets& assets,
                     overlayFeed::wallClock now, logoSource logo)
    : core_(core),
      win_(win),
      modes_(modes),
      assets_(assets),
      now_(std::move(now)),
      logoSource_(std::move(logo)),
      viewKey_(viewKeyOf(core.ui())) {}

void panelFace::settle(const surfaceSnapshot& shown) {
  const uiState& ui = core_.ui();
  panelViewKey key = viewKeyOf(ui);
  const bool another = key != viewKey_;
  if (another) {
    followView(view_, viewKey_, key);
    viewKey_ = std::move(key);
  }
  // Held within a new snapshot only: the one shown when the view changed
  // still holds the old view's content, and the new one's rows come with
  // the next.
  if (shown.Generation != settledGeneration_) {
    clampView(view_, ui, shown);
    settledGeneration_ = shown.Generation;
  }
}

const panelView& panelFace::view() {
  settle(*core_.currentSnapshot());
  return view_;
}

void panelFace::setView(panelView positions) {
  settle(*core_.currentSnapshot());
  view_ = std::move(positions);
}

std::shared_ptr<panelScene> panelFace::scene() {
  auto s = std::make_shared<panelScene>();
  // The content is the shared snapshot (a new one only when a source
  // changed): a spinner frame or a hover repaints without copying it.
  s->Shown = core_.takeSnapshot();
  settle(*s->Shown);
  s->View = view_;
  s->Now = now();
  s->PassThrough = modes_.overlayPassThrough();
  s->Header = header_;
  s->Logo = &logo_;
  s->Assets = &assets_;
  return s;
}

void panelFace::paint(canvas& dc, const overlayStep& last) {
  uiState& ui = core_.ui();
  painter p(dc, ui.uiScale);
  if (ui.webActive) {
    // The page covers the window: no snapshot for a plain fill.
    drawOverlay(p, ui, panelScene{});
    return;
  }
  // The paint's snapshot is the one the pointer is then read against.
  const std::shared_ptr<panelScene> s = scene();
  if (last) s->WebFallback = last;
  drawOverlay(p, ui, *s);
}

void panelFace::invalidate() {
  if (core_.ui().mainWindow != 0) win_.invalidate();
}

void panelFace::startHeaderFeedback() {
  if (core_.ui().mainWindow != 0) win_.setTimer(headerFeedbackTimer, kFeedbackPeriodMs);
}

void panelFace::tickHeaderFeedback() {
  const refreshState r = core_.takeSnapshot()->Refresh;
  // The spinner turns, then the outcome shows for its three seconds; then the timer rests.
  if (!r.Pending && !refreshFeedback(r, now())) win_.killTimer(headerFeedbackTimer);
  invalidate();
}

void panelFace::loadLogo() {
  // A logo that does not decode leaves the panels without one, silently.
  logo_ = logoSource_ ? qv::loadLogo(logoSource_()) : bitmap32{};
}

// ---- the header buttons ---------------------------------------------------------------

void panelFace::clearHeaderHover() {
  const bool was = header_.Hover >= 0;
  header_.Hover = -1;
  if (was) invalidate();
}

void panelFace::releaseHeaderPress() {
  header_.Pressed = -1;
  invalidate();
}

void panelFace::moveHeaderPointer(int x, int y) {
  const int hit = headerHit(x, y);
  // A locked overlay lets the pointer through to the game: nothing lights up.
  const bool through = modes_.overlayPassThrough();
  const int hover = through ? -1 : hit;
  if (hover != header_.Hover) {
    header_.Hover = hover;
    invalidate();
  }
  // Windows says when the pointer leaves only when asked, each time anew.
  if (!through && hit >= 0) win_.trackMouseLeave();
}

void panelFace::pressHeader(int x, int y) {
  if (modes_.overlayPassThrough()) return;
  header_.Pressed = headerHit(x, y);
  if (header_.Pressed >= 0) {
    // Held while the button is down, so a release outside the window still ends the press.
    win_.setCapture();
    invalidate();
  }
}

bool panelFace::releaseHeader(int x, int y) {
  const int pressed = header_.Pressed;
  header_.Pressed = -1;
  win_.releaseCapture();
  invalidate();
  return pressed >= 0 && headerHit(x, y) == pressed;
}

void panelFace::headerAction(int button) {
  uiState& ui = core_.ui();
  switch (button) {
    case 0:
      header_.Hover = -1;  // the window moves away from under the pointer
      qv::setOverlayMode(core_, !ui.overlayMode);
      return;
    case 1: qv::refreshNow(core_); return;
    case 2: qv::toggleCollapse(core_); return;
    case 3:
      header_.Hover = -1;
      qv::hideWindow(core_);
      return;
    default: return;
  }
}

// ---- clicks ---------------------------------------------------------------------------

void panelFace::overlayClick(int x, int y) {
  settle(*core_.currentSnapshot());
  if (header_.Pressed >= 0 && y >= kHeaderBottom) {
    releaseHeader(x, y);  // only cancels the press
    return;
  }
  if (y < kHeaderBottom) {
    const int button = headerHit(x, y);
    if (releaseHeader(x, y)) headerAction(button);
    return;
  }
  if (!core_.ui().collapsed) compactClick(x, y);
}

void panelFace::compactClick(int x, int y) {
  if (const int tab = tabAt(x, y); tab >= 0) {
    // A tab starts afresh, even the one already shown.
    qv::openTab(core_, static_cast<overlayTab>(tab));
    return;
  }
  if (qv::journalClick(core_, view_, x, y)) return;
  if (y < kFooterTop) {
    viewClick(x, y);
  } else {
    footerClick(x);
  }
}

void panelFace::viewClick(int x, int y) {
  const uiState& ui = core_.ui();
  panelView& v = view_;
  const sharedSnapshot shown = core_.currentSnapshot();
  const overlayContent& c = shown->Content;
  switch (ui.currentTab) {
    case overlayTab::championship:
      if (lobbyClick(*shown, x, y)) return;
      // Back from the Random result to the championship (kept while a request runs).
      qv::dismissRandom(core_);
      return;
    case overlayTab::profile: return;  // the pairing controls take their own clicks
    case overlayTab::last10:
    case overlayTab::overall: {
      const int row = rankingRowAt(y, v.PageIndex);
      if (row < 0) break;
      const std::vector<boardPlayer> rows = rankedPlayers(c.Players, ui.currentTab);
      if (row >= static_cast<int>(rows.size())) break;
      qv::openPlayer(core_, rows[row].Name);
      return;
    }
    case overlayTab::live: {
      if (!v.FocusedPlayer.empty() || !c.Game) break;
      switch (gameSwitchAt(x, y)) {
        case gameSwitch::build:
          v.GameView = 0;
          v.PageIndex = 0;
          break;
        case gameSwitch::score:
          v.GameView = 1;
          v.PageIndex = 0;
          break;
        case gameSwitch::self:
          if (const livePlayer* me = c.Game->activePlayer()) v.FocusedPlayer = me->name();
          v.PageIndex = 0;
          break;
        case gameSwitch::none:
          if (v.GameView == 1) {
            const int i = scoreRowAt(y, v.PageIndex);
            if (i >= 0 && i < static_cast<int>(c.Game->Players.size())) v.FocusedPlayer = c.Game->Players[i].name();
          }
          break;
      }
      break;
    }
    default: break;
  }
  v.HoveredItem.clear();
  core_.effects().surfacesChanged();
}

bool panelFace::lobbyClick(const surfaceSnapshot& shown, int x, int y) {
  // The button is drawn over the series, never over the Random result.
  if (!shown.RandomMessage.empty() || noData(shown.Content) || !shown.Content.Series) return false;
  if (controlAt(viewControls(overlayTab::championship, false), {x, y}) != control::lobbyButton) return false;
  const lobbyLines lobby = lobbyLinesFor(shown.Lobby);
  switch (lobby.Button) {
    case lobbyButton::create: qv::createLobby(core_); return true;
    case lobbyButton::join: qv::joinLobbyTeam(core_, lobby.JoinSide); return true;
    case lobbyButton::none: return false;
  }
  return false;
}

void panelFace::footerClick(int x) {
  const uiState& ui = core_.ui();
  const footerAction hit = footerHit(ui.currentTab, x);
  switch (ui.currentTab) {
    case overlayTab::championship:
      if (hit == footerAction::random) qv::askRandom(core_);
      return;
    case overlayTab::profile:
      if (hit == footerAction::changeAccount) {
        qv::openPairingField(core_);  // "Schimbă contul", also for a paired user
      } else {
        qv::syncNow(core_, "panel");
      }
      return;
    case overlayTab::live:
      if (!view_.FocusedPlayer.empty()) {
        view_.FocusedPlayer.clear();  // "‹ Înapoi la meci", wherever the footer is clicked
        core_.effects().surfacesChanged();
        return;
      }
      break;
    case overlayTab::player:
      if (hit == footerAction::backToRanking) {
        // "‹ Clasament": back to the ranking the rows are opened from.
        qv::backToBoard(core_);
        return;
      }
      break;
    default: break;
  }
  if (hit == footerAction::next) {
    overlayNavigate(1);
  } else if (hit == footerAction::previous) {
    overlayNavigate(-1);
  }
}

// ---- paging ---------------------------------------------------------------------------

void panelFace::overlayNavigate(int step) {
  const sharedSnapshot shown = core_.currentSnapshot();
  settle(*shown);
  if (qv::journalNavigate(core_, view_, step)) return;
  const uiState& ui = core_.ui();
  panelView& v = view_;
  const overlayContent& c = shown->Content;
  const auto move = [&](int& index, int highest) {
    index = std::max(0, std::min(highest, index + step));
    v.HoveredItem.clear();
    core_.effects().surfacesChanged();
  };
  if (ui.currentTab == overlayTab::live && v.GameView == 0 && c.Recommendations) {
    move(v.RecommendationIndex, static_cast<int>(c.Recommendations->Builds.size()) - 1);
    return;
  }
  const auto lastPage = [](std::size_t rows) { return pageCount(static_cast<int>(rows)) - 1; };
  switch (ui.currentTab) {
    case overlayTab::live: move(v.PageIndex, c.Game ? lastPage(c.Game->Players.size()) : 0); return;
    case overlayTab::last10:
    case overlayTab::overall: move(v.PageIndex, lastPage(rankedPlayers(c.Players, ui.currentTab).size())); return;
    case overlayTab::player: move(v.HistoryIndex, static_cast<int>(c.Builds.size()) - 1); return;
    default: move(v.PageIndex, 0); return;
  }
}

// ---- item names under the pointer -----------------------------------------------------

void panelFace::overlayMouse(int x, int y) {
  settle(*core_.currentSnapshot());
  if (core_.ui().collapsed) {
    hoverItem("");
  } else {
    compactMouse(x, y);
  }
}

void panelFace::compactMouse(int x, int y) {
  if (qv::journalMouse(core_, view_, x, y)) return;
  const uiState& ui = core_.ui();
  const panelView& v = view_;
  const int slot = itemSlotAt(x, y);
  if (slot < 0) {
    hoverItem("");
    return;
  }
  const sharedSnapshot shown = core_.currentSnapshot();
  const overlayContent& c = shown->Content;
  std::vector<std::int64_t> items;
  if (ui.currentTab == overlayTab::player) {
    if (v.HistoryIndex >= 0 && v.HistoryIndex < static_cast<int>(c.Builds.size())) {
      items = c.Builds[v.HistoryIndex].Items;
    }
  } else if (ui.currentTab == overlayTab::live && c.Game) {
    if (!v.FocusedPlayer.empty()) {
      for (const livePlayer& player : c.Game->Players) {
        if (player.name() != v.FocusedPlayer) continue;
        for (const liveItem& item : player.Items) items.push_back(item.ID);
      }
    } else if (v.GameView == 0 && c.Recommendations && v.RecommendationIndex >= 0 &&
               v.RecommendationIndex < static_cast<int>(c.Recommendations->Builds.size())) {
      items = c.Recommendations->Builds[v.RecommendationIndex].Items;
    }
  }
  std::string name;
  if (slot < static_cast<int>(items.size()) && items[slot] > 0) name = assets_.overlayItemName(items[slot]);
  hoverItem(std::move(name));
}

void panelFace::hoverItem(std::string name) {
  // Moves within one item (or off every item) repaint nothing.
  if (name == view_.HoveredItem) return;
  view_.HoveredItem = std::move(name);
  core_.effects().surfacesChanged();
}

}  // namespace qv
