#include "shell/overlay_parts.h"

#include "base/guard.h"
#include "ui/ui_state.h"
#include "base/window_messages.h"

namespace qv {

namespace {

constexpr unsigned kFeedbackPeriodMs = 80;

}  // namespace

overlayParts::overlayParts(windowOps& win, syncShared& sync, uiPoster& poster, signal& quitSignal,
                           shellSettings settings, overlayFeed::wallClock now)
    : win_(win),
      sync_(sync),
      poster_(poster),
      quitSignal_(quitSignal),
      settings_(std::move(settings)),
      now_(now),
      feed_(std::move(now)),
      random_({settings_.dataFolder, settings_.siteOrigin}, poster, quitSignal) {}

overlayParts::~overlayParts() {
  context_.request_stop();
  // The tasks end on the stopped context; their jthreads join here.
}

void overlayParts::requestOverlay(bool force) {
  if (controller_ == nullptr) return;
  uiState& ui = controller_->ui();
  const overlayWish wish{ui.currentTab, ui.buildPlayer, sync_.ui.currentDashboard().PlayerKey, ui.surfaceVisible};
  if (feed_.requestOverlay(wish, force)) {
    // A refresh started: the header animates until it has shown the outcome.
    if (ui.mainWindow != 0) win_.setTimer(headerFeedbackTimer, kFeedbackPeriodMs);
    controller_->invalidateSurfaces();
  }
  syncWebUI();
}

std::array<std::uint64_t, 4> overlayParts::sourceChanges() const {
  return {feed_.changes(), sync_.ui.changes(), random_.changes(), assets_.changes()};
}

void overlayParts::fillSnapshot(surfaceSnapshot& s) {
  // The counts first: a change that lands while the copies are made moves
  // its count past these, so the next snapshot copies it again.
  s.Sources = sourceChanges();
  // One owner's lock at a time: each call copies and releases.
  s.Content = feed_.overlayData();
  s.Sync = sync_.ui.snapshot();
  std::tie(s.RandomBusy, s.RandomMessage) = random_.randomSnapshot();
  s.Refresh = feed_.refreshSnapshot();
  s.AssetVersion = assets_.webAssetVersion();
  s.ItemNames = assets_.webItemNames();
}

sharedSnapshot overlayParts::takeSnapshot() {
  // Nothing changed since the current one: it is still what there is to show.
  if (current_ && current_->Sources == sourceChanges()) return current_;
  auto s = std::make_shared<surfaceSnapshot>();
  fillSnapshot(*s);
  s->Generation = ++generation_;
  current_ = s;
  return current_;
}

sharedSnapshot overlayParts::currentSnapshot() { return current_ ? current_ : takeSnapshot(); }

void overlayParts::overlayRepaint() {
  if (controller_ != nullptr) controller_->modes().overlayRepaint();
}

void overlayParts::hideToTray() {
  if (controller_ != nullptr) controller_->modes().hideToTray();
}

void overlayParts::setOverlayMode(bool on) {
  if (controller_ != nullptr) controller_->modes().setOverlayMode(on);
}

void overlayParts::setOverlayOpacity(int percent, bool persist) {
  if (controller_ != nullptr) controller_->modes().setOverlayOpacity(percent, persist);
}

void overlayParts::enqueue(const std::string& command, const char* source) {
  if (controller_ != nullptr) controller_->enqueueCommand(command, source);
}

void overlayParts::launchSite() {
  if (controller_ != nullptr) controller_->launchSite();
}

void overlayParts::showLicenses() {
  if (controller_ != nullptr) controller_->showLicenses();
}

void overlayParts::focusPairingField() {
  if (controller_ != nullptr) controller_->focusCodeField();
}

void overlayParts::startOverlayFeed() {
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
      overlayLoader loader = makeLoader_ ? makeLoader_() : newOverlayLoader(settings_.siteOrigin);
      feed_.runOverlayFeed(ctx, loader, poster_);
    });
  });
}

void overlayParts::startAssetTask() {
  if (companionTask_.joinable() || context_.stop_requested()) return;
  const std::stop_token ctx = context_.get_token();
  if (companion_) {
    companionTask_ = std::jthread([task = companion_, ctx] { guarded("asset task", [&] { task(ctx); }); });
  } else {
    companionTask_ = std::jthread(
        [this, ctx] { guarded("asset task", [&] { assets_.runOverlayAssets(ctx, feed_, poster_); }); });
  }
}

void overlayParts::stopOverlayFeed() { context_.request_stop(); }

void overlayParts::tickHeaderFeedback() {
  const refreshState r = feed_.refreshSnapshot();
  // The spinner turns, then the outcome shows for its three seconds; then the timer rests.
  if (!r.Pending && !refreshFeedback(r, now())) win_.killTimer(headerFeedbackTimer);
  if (controller_ != nullptr) controller_->invalidateSurfaces();
}

void overlayParts::startRandom() {
  if (controller_ == nullptr) return;
  uiState& ui = controller_->ui();
  switch (qv::startRandom(random_, sync_.ui.currentDashboard().Connected, sync_.ui.siteToken())) {
    case randomStart::needsPairing:
      // Random needs an account: the Profil tab with the code field, shown
      // (showing the window asks for the tab's data and redraws it).
      ui.showPair = true;
      qv::openTab(ui, *this, overlayTab::profile);
      controller_->modes().showSurface(true);
      return;
    case randomStart::started:
      controller_->modes().overlayRepaint();
      return;
    case randomStart::alreadyBusy:
      return;
  }
}

}  // namespace qv
