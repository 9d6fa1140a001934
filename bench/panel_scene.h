// The picture both paint benchmarks draw: the expanded panel on "Last 10"
// with five rows whose champion icons are already cached, the logo, and a
// footer with paging arrows (seven players: two pages).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "overlay/assets.h"
#include "overlay/ui_state.h"
#include "panel/frame.h"

namespace qv::bench {

inline const char* const kChampions[] = {"Ahri", "Lux", "Jinx", "Garen", "Lulu", "Annie", "Olaf"};

struct paintFixture {
  overlayAssets assets;
  bitmap32 logo;
  uiState ui;
  panelScene scene;

  explicit paintFixture(int uiScale) {
    ui.uiScale = uiScale;
    ui.currentTab = overlayTab::last10;
    ui.surfaceVisible = true;
    // The emblem at its real size: 516 x 599, mid-grey.
    logo.Width = 516;
    logo.Height = 599;
    logo.Bits.assign(static_cast<std::size_t>(516) * 599 * 4, 0x80);
    scene.Content.Key = "ranks";
    scene.Content.At = wallTime{} + std::chrono::hours(480000);
    scene.Now = scene.Content.At + std::chrono::seconds(30);
    scene.Sync.Dashboard = {"Ana", "player3", "ana", true};
    for (int i = 0; i < 7; ++i) {
      boardPlayer p;
      p.Name = "player" + std::to_string(i + 1);
      p.Rating10 = 9.0 - 0.37 * i;
      p.Games10 = 10;
      p.Wins10 = 7 - i % 4;
      p.Champion10.Name = kChampions[i];
      scene.Content.Players.push_back(p);
      std::vector<std::uint8_t> bits(16384);
      for (std::size_t b = 0; b < bits.size(); ++b) bits[b] = static_cast<std::uint8_t>(b * 7 + i);
      assets.storeImage(std::string("champion/") + kChampions[i], std::move(bits));
    }
    scene.Logo = &logo;
    scene.Assets = &assets;
  }
};

}  // namespace qv::bench
