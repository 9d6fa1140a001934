// The overlay's background side as the controller sees it: the feed task
// that keeps the content fresh (and the header's refresh feedback it drives)
// and the Random request. The panel and the web interface build on this.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "base/concurrency.h"
#include "overlay/assets.h"
#include "overlay/overlay_feed.h"
#include "ui/window_ops.h"
#include "random/random.h"
#include "shell/app_controller.h"
#include "shell/surface_parts.h"
#include "sync/ui_channel.h"
#include "sync/worker.h"

namespace qv {


class overlayParts : public surfaceParts {
 public:
  // Makes the feed's loader (tests point it at the simulators).
  using loaderFactory = std::function<overlayLoader()>;
  // Runs beside the feed with the feed's context, from the first image
  // queued on: the asset task, unless a test puts something in its place.
  using companionTask = std::function<void(std::stop_token)>;

  overlayParts(windowOps& win, syncShared& sync, uiPoster& poster, signal& quitSignal, shellSettings settings,
               overlayFeed::wallClock now = {});
  ~overlayParts() override;
  overlayParts(const overlayParts&) = delete;
  overlayParts& operator=(const overlayParts&) = delete;

  // The controller whose UI state the requests read; set once, before any call.
  void attach(appController& controller) { controller_ = &controller; }
  void setLoaderFactory(loaderFactory make) { makeLoader_ = std::move(make); }
  void setCompanion(companionTask task) { companion_ = std::move(task); }
  // Whether the asset task (or the companion in its place) has started: it
  // starts with the first image queued after startOverlayFeed.
  bool assetTaskStarted() const { return companionTask_.joinable(); }

  void requestOverlay(bool force) override;
  void startOverlayFeed() override;
  void stopOverlayFeed() override;
  void tickHeaderFeedback() override;

  // The Random button of the Campionat view and the page's "random" action.
  void startRandom();

  overlayFeed& feed() { return feed_; }
  overlayAssets& assets() { return assets_; }
  randomTeams& random() { return random_; }

 protected:
  wallTime now() const { return now_ ? now_() : std::chrono::system_clock::now(); }
  appController* controller() const { return controller_; }
  windowOps& window() { return win_; }
  syncShared& sync() { return sync_; }

 private:
  void startAssetTask();

  windowOps& win_;
  syncShared& sync_;
  uiPoster& poster_;
  signal& quitSignal_;
  shellSettings settings_;
  overlayFeed::wallClock now_;
  appController* controller_ = nullptr;
  loaderFactory makeLoader_;
  companionTask companion_;

  overlayFeed feed_;
  overlayAssets assets_;
  randomTeams random_;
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
