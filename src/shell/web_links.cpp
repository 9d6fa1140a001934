/*
 * Passes calls between the browser host's lifecycle and the page's bridge, adding only what the
 * other side lacks: the Ctrl state, the starting flag and checks for an absent host or source.
 */
#include "shell/web_links.h"

namespace qv {

std::string bridgePage::html() { return sources_.html ? sources_.html() : std::string(); }

void bridgePage::message(const std::string& text) { bridge_.actions().onWebMessage(text, ui_.webStarting); }

bool bridgePage::key(unsigned virtualKey) {
  // The state of Ctrl now, as the key arrives: the host reports only the key.
  const bool ctrl = sources_.ctrlDown && sources_.ctrlDown();
  return bridge_.actions().onWebKey(virtualKey, ctrl);
}

void bridgePage::handleActions() { bridge_.drainWebActions(); }

void bridgePage::publish() { bridge_.publishWebUI(); }

void bridgePage::forgetPublished() { bridge_.publisher().forgetLastState(); }

bool lifecycleLink::hasController() {
  const webHost* host = web_.host();
  return host != nullptr && host->hasController();
}

void lifecycleLink::failWebUI(const std::string& stage, const std::string& error) {
  // The qualified name is needed because the parameter called error hides the type.
  web_.failWebUI(stage, qv::error(error));
}

void lifecycleLink::eval(const std::string& script) {
  // The host is fetched for each script, so one that was replaced is not kept here.
  if (webHost* host = web_.host()) host->eval(script);
}

}  // namespace qv
