// The pictures the paint benchmarks draw, all on the expanded panel with the
// logo:
// - ranking: "Last 10" with five rows whose champion icons are already
//   cached and a footer with paging arrows (seven players: two pages);
// - live scores: the live game's Scor view of ten players (five a page);
// - spinner: the ranking picture while a refresh runs, so the header draws
//   the turning arrow and the hint covers the footer (one frame of the 80 ms
//   animation).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "overlay/assets.h"
#include "ui/ui_state.h"
#include "panel/frame.h"

namespace qv::bench {

inline const char* const kChampions[] = {"Ahri", "Lux", "Jinx", "Garen", "Lulu", "Annie", "Olaf"};

enum class benchPicture { ranking, liveScores, spinner };

inline const char* pictureName(benchPicture which) {
  switch (which) {
    case benchPicture::ranking: return "ranking";
    case benchPicture::liveScores: return "live game, Scor";
    case benchPicture::spinner: return "spinner frame";
  }
  return "";
}

struct paintFixture {
  overlayAssets assets;
  bitmap32 logo;
  uiState ui;
  panelScene scene;

  explicit paintFixture(int uiScale, benchPicture which = benchPicture::ranking) {
    ui.uiScale = uiScale;
    ui.currentTab = overlayTab::last10;
    ui.surfaceVisible = true;
    // The emblem at its real size: 516 x 599, mid-grey.
    logo.Width = 516;
    logo.Height = 599;
    logo.Bits.assign(static_cast<std::size_t>(516) * 599 * 4, 0x80);
    scene.edit().Content.Key = "ranks";
    scene.edit().Content.At = wallTime{} + std::chrono::hours(480000);
    scene.Now = scene.edit().Content.At + std::chrono::seconds(30);
    scene.edit().Sync.Dashboard = {"Ana", "player3", "ana", true};
    for (int i = 0; i < 7; ++i) {
      boardPlayer p;
      p.Name = "player" + std::to_string(i + 1);
      p.Rating10 = 9.0 - 0.37 * i;
      p.Games10 = 10;
      p.Wins10 = 7 - i % 4;
      p.Champion10.Name = kChampions[i];
      scene.edit().Content.Players.push_back(p);
      std::vector<std::uint8_t> bits(16384);
      for (std::size_t b = 0; b < bits.size(); ++b) bits[b] = static_cast<std::uint8_t>(b * 7 + i);
      assets.storeImage(std::string("champion/") + kChampions[i], std::move(bits));
    }
    scene.Logo = &logo;
    scene.Assets = &assets;

    if (which == benchPicture::liveScores) {
      ui.currentTab = overlayTab::live;
      scene.View.GameView = 1;
      scene.edit().Content.Key = "0";
      liveGame game;
      game.Data.Time = 1234.5;
      for (int i = 0; i < 10; ++i) {
        livePlayer p;
        p.RiotName = "player" + std::to_string(i + 1);
        p.Champion = kChampions[i % 7];
        p.Team = i < 5 ? "ORDER" : "CHAOS";
        p.Scores = {i + 2, 9 - i, 3 * i, 100 + 10 * i};
        game.Players.push_back(p);
      }
      scene.edit().Content.Game = game;
    }
    if (which == benchPicture::spinner) {
      scene.edit().Refresh.Pending = true;
      scene.edit().Refresh.Started = scene.Now - std::chrono::milliseconds(320);
      scene.Header.Hover = 1;
    }
  }
};

}  // namespace qv::bench
