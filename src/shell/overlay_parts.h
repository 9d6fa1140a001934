// The overlay's background side as the controller sees it: the feed task
// that keeps the content fresh (and the header's refresh feedback it drives)
// and the Random request; and the UI core's host, which carries out what
// the user's actions ask of the program and takes the snapshot both faces
// show. The panel and the web interface build on this.
#pragma once

#include <array>
#include <cstdint>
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
#include "ui/snapshot.h"
#include "ui/ui_actions.h"

namespace qv {


class overlayParts : public surfaceParts, public uiHost {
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

  void startOverlayFeed() override;
  void stopOverlayFeed() override;
  void tickHeaderFeedback() override;

  // uiHost (requestOverlay and syncWebUI serve the controller as well)
  sharedSnapshot takeSnapshot() override;
  sharedSnapshot currentSnapshot() override;
  void requestOverlay(bool force) override;
  void overlayRepaint() override;
  void hideToTray() override;
  void syncWebUI() override {}
  void publishWebUI() override { publishWebState(); }
  void dragWindow() override { win_.dragByCaption(); }
  void setOverlayMode(bool on) override;
  void setOverlayOpacity(int percent, bool persist) override;
  void enqueue(const std::string& command, const char* source) override;
  void setStatus(std::string text) override { sync_.ui.setStatus(std::move(text)); }
  void launchSite() override;
  void showLicenses() override;
  // The Random button of the Campionat view and the page's "random" action.
  void startRandom() override;
  void dismissRandom() override { random_.dismiss(); }
  void focusPairingField() override;

  overlayFeed& feed() { return feed_; }
  overlayAssets& assets() { return assets_; }
  randomTeams& random() { return random_; }

 protected:
  wallTime now() const { return now_ ? now_() : std::chrono::system_clock::now(); }
  // Fills a snapshot from its sources, one owner's lock at a time.
  void fillSnapshot(surfaceSnapshot& s);
  // The sources' change counts now.
  std::array<std::uint64_t, 4> sourceChanges() const;
  // Makes it the one the pointer and the actions read.
  void keepSnapshot(sharedSnapshot s) { current_ = std::move(s); }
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
  sharedSnapshot current_;
  std::uint64_t generation_ = 0;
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
