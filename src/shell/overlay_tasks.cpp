#include "shell/overlay_tasks.h"

#include <tuple>

#include "base/guard.h"

namespace qv {

overlayTasks::overlayTasks(syncShared& sync, uiPoster& poster, signal& quitSignal, const shellSettings& settings,
                           overlayFeed::wallClock now)
    : sync_(sync),
      poster_(poster),
      quitSignal_(quitSignal),
      siteOrigin_(settings.siteOrigin),
      feed_(std::move(now)),
      random_({settings.dataFolder, settings.siteOrigin}, poster, quitSignal),
      lobby_(settings.league, poster) {}

overlayTasks::~overlayTasks() {
  context_.request_stop();
  lobby_.stop();
  // The tasks end on the stopped context; their jthreads join here.
}

std::array<std::uint64_t, kSnapshotSources> overlayTasks::changes() const {
  return {feed_.changes(), sync_.ui.changes(), random_.changes(), assets_.changes(), lobby_.changes()};
}

void overlayTasks::fill(surfaceSnapshot& s) const {
  // One owner's lock at a time: each call copies and releases.
  s.Content = feed_.overlayData();
  s.Sync = sync_.ui.snapshot();
  std::tie(s.RandomBusy, s.RandomMessage) = random_.randomSnapshot();
  s.Refresh = feed_.refreshSnapshot();
  s.AssetVersion = assets_.webAssetVersion();
  s.ItemNames = assets_.webItemNames();
  s.Lobby = lobby_.lobbySnapshot();
}

void overlayTasks::startOverlayFeed() {
  if (feedTask_.joinable()) return;
  const std::stop_token ctx = context_.get_token();
  // Shutdown reaches the feed through quitSignal even when nobody calls
  // stopOverlayFeed (a message loop that ended on an error): the thread that
  // closes it stops the context.
  stopOnQuit_.emplace(quitSignal_.closedToken(), stopContext{&context_});
  // The asset task has nothing to do until an image is wanted, which many
  // runs never reach (offline, hidden, tabs without icons): it starts with
  // the first queued key.
  assets_.onQueued([this] { startAssetTask(); });
  // Each task that fails ends alone: the others and the window go on.
  feedTask_ = std::jthread([this, ctx] {
    guarded("overlay feed", [&] {
      overlayLoader loader = makeLoader_ ? makeLoader_() : newOverlayLoader(siteOrigin_);
      feed_.runOverlayFeed(ctx, loader, poster_);
    });
  });
}

void overlayTasks::startAssetTask() {
  if (companionTask_.joinable() || context_.stop_requested()) return;
  const std::stop_token ctx = context_.get_token();
  if (companion_) {
    companionTask_ = std::jthread([task = companion_, ctx] { guarded("asset task", [&] { task(ctx); }); });
  } else {
    companionTask_ = std::jthread(
        [this, ctx] { guarded("asset task", [&] { assets_.runOverlayAssets(ctx, feed_, poster_); }); });
  }
}

void overlayTasks::stopOverlayFeed() { context_.request_stop(); }

}  // namespace qv
