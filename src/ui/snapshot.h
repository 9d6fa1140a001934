// What both faces show, taken at one moment: a copy of each source made
// under its owner's lock, one lock at a time, so drawing, hit-testing and
// publishing the page's state hold none. One is taken on each change and
// shared, immutable, by everything that reads it until the next change: a
// source whose change count did not move is not copied again, and a
// snapshot with the generation a face last showed has nothing new for it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "lobby/lobby_task.h"
#include "overlay/overlay_data.h"
#include "overlay/overlay_feed.h"
#include "sync/ui_channel.h"

namespace qv {

// The snapshot's sources: the feed, the sync channel, Random, the assets and
// the lobby helper.
inline constexpr std::size_t kSnapshotSources = 5;

struct surfaceSnapshot {
  overlayContent Content;  // for the current request ("Se încarcă…" while another one's)
  uiSnapshot Sync;         // the dashboard and the status line
  bool RandomBusy = false;
  std::string RandomMessage;
  refreshState Refresh;    // the user's last refresh: the spinner, its outcome and the hint
  std::string AssetVersion;
  std::map<std::string, std::string> ItemNames;
  lobbyView Lobby;         // the lobby helper's plan and the League client's lobby
  // One more for each new snapshot of a run; equal numbers, equal contents.
  std::uint64_t Generation = 0;
  // The sources' change counts it was copied at (feed, sync, Random, assets, lobby).
  std::array<std::uint64_t, kSnapshotSources> Sources{};
};

using sharedSnapshot = std::shared_ptr<const surfaceSnapshot>;

}  // namespace qv
