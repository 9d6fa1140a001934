#include "shell/panel_parts.h"

#include <algorithm>

#include "panel/logo.h"
#include "panel/painter.h"

namespace qv {

std::shared_ptr<panelScene> panelParts::scene() {
  auto s = std::make_shared<panelScene>();
  // The content is the shared snapshot (a new one only when a source
  // changed): a spinner frame or a hover repaints without copying it.
  s->Shown = takeSnapshot();
  s->Now = now();
  s->PassThrough = controller() != nullptr && controller()->modes().overlayPassThrough();
  s->Header = header_;
  s->Logo = &logo_;
  s->Assets = &assets();
  return s;
}

void panelParts::paint(canvas& dc) {
  if (controller() == nullptr) return;
  uiState& ui = controller()->ui();
  painter p(dc, ui.uiScale);
  if (ui.webActive) {
    // The page covers the window: no snapshot for a plain fill.
    drawOverlay(p, ui, panelScene{});
    return;
  }
  // The paint's snapshot is the one the pointer is then read against.
  const std::shared_ptr<panelScene> s = scene();
  drawOverlay(p, ui, *s);
}

void panelParts::loadLogo() {
  // A logo that does not decode leaves the panels without one, silently.
  logo_ = logoSource_ ? qv::loadLogo(logoSource_()) : bitmap32{};
}

// ---- the header buttons ---------------------------------------------------------------

bool panelParts::clearHeaderHover() {
  const bool was = header_.Hover >= 0;
  header_.Hover = -1;
  return was;
}

void panelParts::moveHeaderPointer(int x, int y) {
  if (controller() == nullptr) return;
  const int hit = headerHit(x, y);
  // A locked overlay lets the pointer through to the game: nothing lights up.
  const bool through = controller()->modes().overlayPassThrough();
  const int hover = through ? -1 : hit;
  if (hover != header_.Hover) {
    header_.Hover = hover;
    controller()->invalidateSurfaces();
  }
  // Windows says when the pointer leaves only when asked, each time anew.
  if (!through && hit >= 0) window().trackMouseLeave();
}

void panelParts::pressHeader(int x, int y) {
  if (controller() == nullptr || controller()->modes().overlayPassThrough()) return;
  header_.Pressed = headerHit(x, y);
  if (header_.Pressed >= 0) {
    // Held while the button is down, so a release outside the window still ends the press.
    window().setCapture();
    controller()->invalidateSurfaces();
  }
}

bool panelParts::releaseHeader(int x, int y) {
  const int pressed = header_.Pressed;
  header_.Pressed = -1;
  window().releaseCapture();
  if (controller() != nullptr) controller()->invalidateSurfaces();
  return pressed >= 0 && headerHit(x, y) == pressed;
}

void panelParts::headerAction(int button) {
  uiState& ui = controller()->ui();
  switch (button) {
    case 0:
      header_.Hover = -1;  // the window moves away from under the pointer
      qv::setOverlayMode(ui, *this, !ui.overlayMode);
      return;
    case 1: qv::refreshNow(ui, *this); return;
    case 2: qv::toggleCollapse(ui, *this); return;
    case 3:
      header_.Hover = -1;
      qv::hideWindow(ui, *this);
      return;
    default: return;
  }
}

// ---- clicks ---------------------------------------------------------------------------

void panelParts::overlayClick(int x, int y) {
  if (controller() == nullptr) return;
  if (header_.Pressed >= 0 && y >= kHeaderBottom) {
    releaseHeader(x, y);  // only cancels the press
    return;
  }
  if (y < kHeaderBottom) {
    const int button = headerHit(x, y);
    if (releaseHeader(x, y)) headerAction(button);
    return;
  }
  if (!controller()->ui().collapsed) compactClick(x, y);
}

void panelParts::compactClick(int x, int y) {
  uiState& ui = controller()->ui();
  if (const int tab = tabAt(x, y); tab >= 0) {
    // A tab starts afresh, even the one already shown.
    qv::openTab(ui, *this, static_cast<overlayTab>(tab));
    return;
  }
  if (qv::journalClick(ui, *this, x, y)) return;
  if (y < kFooterTop) {
    viewClick(x, y);
  } else {
    footerClick(x);
  }
}

void panelParts::viewClick(int x, int y) {
  uiState& ui = controller()->ui();
  const sharedSnapshot shown = currentSnapshot();
  const overlayContent& c = shown->Content;
  switch (ui.currentTab) {
    case overlayTab::championship:
      // Back from the Random result to the championship (kept while a request runs).
      qv::dismissRandom(ui, *this);
      return;
    case overlayTab::profile: return;  // the pairing controls take their own clicks
    case overlayTab::last10:
    case overlayTab::overall: {
      const int row = rankingRowAt(y, ui.pageIndex);
      if (row < 0) break;
      const std::vector<boardPlayer> rows = rankedPlayers(c.Players, ui.currentTab);
      if (row >= static_cast<int>(rows.size())) break;
      qv::openPlayer(ui, *this, rows[row].Name);
      return;
    }
    case overlayTab::live: {
      if (!ui.focusedPlayer.empty() || !c.Game) break;
      switch (gameSwitchAt(x, y)) {
        case gameSwitch::build:
          ui.gameView = 0;
          ui.pageIndex = 0;
          break;
        case gameSwitch::score:
          ui.gameView = 1;
          ui.pageIndex = 0;
          break;
        case gameSwitch::self:
          if (const livePlayer* me = c.Game->activePlayer()) ui.focusedPlayer = me->name();
          ui.pageIndex = 0;
          break;
        case gameSwitch::none:
          if (ui.gameView == 1) {
            const int i = scoreRowAt(y, ui.pageIndex);
            if (i >= 0 && i < static_cast<int>(c.Game->Players.size())) ui.focusedPlayer = c.Game->Players[i].name();
          }
          break;
      }
      break;
    }
    default: break;
  }
  ui.hoveredItem.clear();
  overlayRepaint();
}

void panelParts::footerClick(int x) {
  uiState& ui = controller()->ui();
  const footerAction hit = footerHit(ui.currentTab, x);
  switch (ui.currentTab) {
    case overlayTab::championship:
      if (hit == footerAction::random) qv::askRandom(ui, *this);
      return;
    case overlayTab::profile:
      if (hit == footerAction::changeAccount) {
        qv::openPairingField(ui, *this);  // "Schimbă contul", also for a paired user
      } else {
        qv::syncNow(ui, *this, "panel");
      }
      return;
    case overlayTab::live:
      if (!ui.focusedPlayer.empty()) {
        ui.focusedPlayer.clear();  // "‹ Înapoi la meci", wherever the footer is clicked
        overlayRepaint();
        return;
      }
      break;
    case overlayTab::player:
      if (hit == footerAction::backToRanking) {
        // "‹ Clasament": back to the ranking the rows are opened from.
        qv::backToBoard(ui, *this);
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

void panelParts::overlayNavigate(int step) {
  if (controller() == nullptr) return;
  if (qv::journalNavigate(controller()->ui(), *this, step)) return;
  uiState& ui = controller()->ui();
  const sharedSnapshot shown = currentSnapshot();
  const overlayContent& c = shown->Content;
  const auto move = [&](int& index, int highest) {
    index = std::max(0, std::min(highest, index + step));
    ui.hoveredItem.clear();
    overlayRepaint();
  };
  if (ui.currentTab == overlayTab::live && ui.gameView == 0 && c.Recommendations) {
    move(ui.recommendationIndex, static_cast<int>(c.Recommendations->Builds.size()) - 1);
    return;
  }
  const auto lastPage = [](std::size_t rows) { return pageCount(static_cast<int>(rows)) - 1; };
  switch (ui.currentTab) {
    case overlayTab::live: move(ui.pageIndex, c.Game ? lastPage(c.Game->Players.size()) : 0); return;
    case overlayTab::last10:
    case overlayTab::overall: move(ui.pageIndex, lastPage(rankedPlayers(c.Players, ui.currentTab).size())); return;
    case overlayTab::player: move(ui.historyIndex, static_cast<int>(c.Builds.size()) - 1); return;
    default: move(ui.pageIndex, 0); return;
  }
}

// ---- item names under the pointer -----------------------------------------------------

void panelParts::overlayMouse(int x, int y) {
  if (controller() == nullptr) return;
  if (controller()->ui().collapsed) {
    hoverItem("");
  } else {
    compactMouse(x, y);
  }
}

void panelParts::compactMouse(int x, int y) {
  if (qv::journalMouse(controller()->ui(), *this, x, y)) return;
  const uiState& ui = controller()->ui();
  const int slot = itemSlotAt(x, y);
  if (slot < 0) {
    hoverItem("");
    return;
  }
  const sharedSnapshot shown = currentSnapshot();
  const overlayContent& c = shown->Content;
  std::vector<std::int64_t> items;
  if (ui.currentTab == overlayTab::player) {
    if (ui.historyIndex >= 0 && ui.historyIndex < static_cast<int>(c.Builds.size())) {
      items = c.Builds[ui.historyIndex].Items;
    }
  } else if (ui.currentTab == overlayTab::live && c.Game) {
    if (!ui.focusedPlayer.empty()) {
      for (const livePlayer& player : c.Game->Players) {
        if (player.name() != ui.focusedPlayer) continue;
        for (const liveItem& item : player.Items) items.push_back(item.ID);
      }
    } else if (ui.gameView == 0 && c.Recommendations && ui.recommendationIndex >= 0 &&
               ui.recommendationIndex < static_cast<int>(c.Recommendations->Builds.size())) {
      items = c.Recommendations->Builds[ui.recommendationIndex].Items;
    }
  }
  std::string name;
  if (slot < static_cast<int>(items.size()) && items[slot] > 0) name = assets().overlayItemName(items[slot]);
  hoverItem(std::move(name));
}

void panelParts::hoverItem(std::string name) {
  uiState& ui = controller()->ui();
  // Moves within one item (or off every item) repaint nothing.
  if (name == ui.hoveredItem) return;
  ui.hoveredItem = std::move(name);
  overlayRepaint();
}

}  // namespace qv
