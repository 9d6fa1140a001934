// The overlay's background tasks: the feed that keeps the content fresh,
// the Data Dragon assets it asks for, the Random request and the lobby
// helper, with their threads. They produce what the snapshot copies (with the sync channel's
// dashboard) and wake the UI thread through the poster; they know no face
// and no controller.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "base/concurrency.h"
#include "lobby/lobby_task.h"
#include "overlay/assets.h"
#include "overlay/overlay_feed.h"
#include "random/random.h"
#include "sync/ui_channel.h"
#include "sync/worker.h"
#include "ui/ui_core.h"

namespace qv {

// Where the UI thread's parts keep their files and which site they talk to.
struct shellSettings {
  std::string dataFolder;  // appearance.json, the licence notices, state.json, random-request.json
  std::string siteOrigin;  // opened by "Deschide site-ul"; the overlay's data and Random
  leagueDiscovery league = discoverLeague;  // how the lobby helper finds the League client
};

class overlayTasks final : public snapshotSources {
 public:
  // Makes the feed's loader (tests point it at the simulators).
  using loaderFactory = std::function<overlayLoader()>;
  // Runs beside the feed with the feed's context, from the first image
  // queued on: the asset task, unless a test puts something in its place.
  using companionTask = std::function<void(std::stop_token)>;

  overlayTasks(syncShared& sync, uiPoster& poster, signal& quitSignal, const shellSettings& settings,
               overlayFeed::wallClock now = {});
  ~overlayTasks() override;
  overlayTasks(const overlayTasks&) = delete;
  overlayTasks& operator=(const overlayTasks&) = delete;

  void setLoaderFactory(loaderFactory make) { makeLoader_ = std::move(make); }
  void setCompanion(companionTask task) { companion_ = std::move(task); }
  // Whether the asset task (or the companion in its place) has started: it
  // starts with the first image queued after startOverlayFeed.
  bool assetTaskStarted() const { return companionTask_.joinable(); }

  void startOverlayFeed();
  void stopOverlayFeed();

  // snapshotSources
  std::array<std::uint64_t, kSnapshotSources> changes() const override;
  void fill(surfaceSnapshot& s) const override;

  overlayFeed& feed() { return feed_; }
  overlayAssets& assets() { return assets_; }
  randomTeams& random() { return random_; }
  lobbyTask& lobby() { return lobby_; }

 private:
  void startAssetTask();

  syncShared& sync_;
  uiPoster& poster_;
  signal& quitSignal_;
  std::string siteOrigin_;
  loaderFactory makeLoader_;
  companionTask companion_;

  overlayFeed feed_;
  overlayAssets assets_;
  randomTeams random_;
  lobbyTask lobby_;
  // The feed's context: stopped at stopOverlayFeed or when quitSignal closes.
  std::stop_source context_;
  struct stopContext {
    std::stop_source* context;
    void operator()() const noexcept { context->request_stop(); }
  };
  std::optional<std::stop_callback<stopContext>> stopOnQuit_;
  // Last, so they end before anything they use goes away.
  std::jthread companionTask_;
  std::jthread feedTask_;
};

}  // namespace qv
