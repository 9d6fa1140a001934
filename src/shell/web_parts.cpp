/*
 * Joins the web interface to the drawn panel. Until attachWeb has run, web_ and page_ are empty
 * and the web calls do nothing, so the panel works alone. Afterwards lifecycle calls go to web_,
 * while page actions and state go through page_ to the bridge.
 */
#include "shell/web_parts.h"

#include "base/log.h"

namespace qv {

webParts::webParts(windowOps& win, syncShared& sync, uiPoster& poster, signal& quitSignal, shellSettings settings,
                   shellOps& shell, overlayFeed::wallClock now)
    : panelParts(win, sync, poster, quitSignal, std::move(settings), std::move(now)),
      win_(win),
      poster_(poster),
      shell_(shell) {}

void webParts::attachWeb(appController& controller, webRuntime& runtime, webUISettings settings,
                         webPageSources page) {
  controller_ = &controller;
  // The order follows the references: the page needs the bridge, the lifecycle needs the page, and
  // the link needs the lifecycle. Only then can the bridge be given the link, which closes the
  // circle.
  bridge_ = std::make_unique<webBridge>(controller.ui(), static_cast<uiHost&>(*this), poster_);
  page_ = std::make_unique<bridgePage>(*bridge_, controller.ui(), std::move(page));
  web_.emplace(controller.ui(), win_, poster_, runtime, static_cast<webUIShell&>(*this), *page_, std::move(settings),
               [](const std::string& line) { startupLog().log(line); });
  link_ = std::make_unique<lifecycleLink>(*web_);
  // The bridge gets a plain pointer; link_ keeps ownership.
  bridge_->attachLifecycle(link_.get());
  // The state reaches the page through the live host.
  bridge_->publisher().setEval([link = link_.get()](const std::string& script) { link->eval(script); });
}

void webParts::startWebUI() {
  if (web_) web_->startWebUI();
}
void webParts::timeoutWebUI() {
  if (web_) web_->timeoutWebUI();
}
void webParts::loadWebUI() {
  if (web_) web_->loadWebUI();
}
void webParts::disposeFailedWebUI() {
  if (web_) web_->disposeFailedWebUI();
}
void webParts::webReady() {
  if (web_) web_->webReady();
}
void webParts::handleWebActions() {
  if (page_) page_->handleActions();
}
void webParts::closeWebHost() {
  if (web_) web_->shutdown();
}
void webParts::syncWebUI() {
  if (web_) web_->syncWebUI();
}
void webParts::publishWebState() {
  if (page_) page_->publish();
}

void webParts::overlayClick(int x, int y) {
  // The note comes first: a click on it never reaches the panel.
  if (web_ && web_->clickFallback(x, y)) return;
  panelParts::overlayClick(x, y);
}

std::shared_ptr<panelScene> webParts::scene() {
  std::shared_ptr<panelScene> s = panelParts::scene();
  // Whether there is a note is decided when the scene is taken, but its drawing runs later through
  // this object, which must still exist when the scene is painted.
  if (web_ && !web_->webFallback().empty()) s->WebFallback = [this](painter& p) { web_->drawWebFallback(p); };
  return s;
}

void webParts::shellOpen(const std::string& target) {
  startupLog().logf("opening %s", target.c_str());
  shell_.shellOpen(target);
}

// The seam's method returns nothing, so the queue's result is dropped on purpose.
void webParts::queueOverlayImage(const std::string& key) { (void)assets().queueOverlayImage(key); }

}  // namespace qv
