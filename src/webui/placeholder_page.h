// A stand-in for the page until the real one and its actions arrive: a small
// dark document that says "ready" the way the page does (at load, every
// 500 ms until it gets a state, and on the ready hook), and a message side
// that understands that one action. Nothing is published to it.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "sync/ui_channel.h"
#include "webui/web_page.h"

namespace qv {

class placeholderPage final : public webPage {
 public:
  // goLive: the lifecycle's live transition.
  placeholderPage(uiPoster& poster, std::function<void()> goLive)
      : poster_(poster), goLive_(std::move(goLive)) {}

  std::string html() override;
  void message(const std::string& text) override;
  bool key(unsigned) override { return false; }
  void handleActions() override;
  void publish() override {}
  void forgetPublished() override {}

  std::size_t queued() const { return queue_.size(); }

 private:
  uiPoster& poster_;
  std::function<void()> goLive_;
  std::deque<std::string> queue_;  // action names
};

}  // namespace qv
