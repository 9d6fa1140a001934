/*
 * Gathers the calls the web interface makes on the program into one object and forwards each to
 * its owner: the window modes, the feed, the random part, the sync state or the lifecycle. For
 * publishing, the bridge passes itself to the publisher, and takeWebSnapshots collects the owners'
 * state into one value. The constructor takes no lifecycle, so calls meant for it do nothing while
 * lifecycle_ is null.
 */
#include "webui/webui_bridge.h"

namespace qv {

webBridge::webBridge(appController& app, overlayParts& parts, syncShared& sync, windowOps& win, uiPoster& poster)
    : app_(app), parts_(parts), sync_(sync), win_(win), actions_(poster) {}

// The copies are taken one after another, so they can differ slightly in age: Content may be older
// than the ItemNames read after it.
webSnapshots webBridge::takeWebSnapshots() {
  // One owner's lock at a time: each call copies and releases.
  webSnapshots s;
  s.Content = parts_.feed().overlayData();
  s.UI = sync_.ui.snapshot();
  // Both values come from one call, so the busy flag and its message belong together.
  std::tie(s.RandomBusy, s.RandomMessage) = parts_.random().randomSnapshot();
  s.RefreshPending = parts_.feed().refreshSnapshot().Pending;
  s.AssetVersion = parts_.assets().webAssetVersion();
  s.ItemNames = parts_.assets().webItemNames();
  return s;
}

overlayContent webBridge::overlayData() { return parts_.feed().overlayData(); }

dashboard webBridge::currentDashboard() { return sync_.ui.currentDashboard(); }

void webBridge::requestOverlay(bool force) { parts_.requestOverlay(force); }

void webBridge::overlayRepaint() { app_.modes().overlayRepaint(); }

void webBridge::hideToTray() { app_.modes().hideToTray(); }

void webBridge::syncWebUI() {
  if (lifecycle_ != nullptr) lifecycle_->syncWebUI();
}

void webBridge::dragWindow() { win_.dragByCaption(); }

void webBridge::setOverlayMode(bool on) { app_.modes().setOverlayMode(on); }

void webBridge::setOverlayOpacity(int percent, bool persist) { app_.modes().setOverlayOpacity(percent, persist); }

void webBridge::enqueue(const std::string& command) { app_.enqueueCommand(command, "page"); }

void webBridge::launchSite() { app_.launchSite(); }

void webBridge::showLicenses() { app_.showLicenses(); }

void webBridge::startRandom() { parts_.startRandom(); }

void webBridge::dismissRandom() { parts_.random().dismiss(); }

void webBridge::publishWebUI() { publisher_.publishWebUI(app_.ui(), *this); }

bool webBridge::webHostHasController() { return lifecycle_ != nullptr && lifecycle_->hasController(); }

void webBridge::goLive() {
  if (lifecycle_ != nullptr) lifecycle_->goLive();
}

// With no lifecycle the failure is dropped, not kept for later.
void webBridge::failWebUI(const std::string& stage, const std::string& error) {
  if (lifecycle_ != nullptr) lifecycle_->failWebUI(stage, error);
}

}  // namespace qv
