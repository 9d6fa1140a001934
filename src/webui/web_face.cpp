#include "webui/web_face.h"

namespace qv {

webFace::webFace(uiCore& core, windowOps& win, uiPoster& poster, overlayAssets& assets, webRuntime& runtime,
                 webUISettings settings, webPageSources page, logSink log)
    : core_(core),
      assets_(assets),
      sources_(std::move(page)),
      actions_(poster),
      // The state reaches the page through the live host; nothing runs while there is none.
      publisher_([this](const std::string& script) {
        if (webHost* host = web_.host()) host->eval(script);
      }),
      web_(core.ui(), win, poster, runtime, static_cast<webUIShell&>(*this), static_cast<webPage&>(*this),
           std::move(settings), std::move(log)) {}

void webFace::publish() { publisher_.publishWebUI(core_); }

std::function<void(painter&)> webFace::fallbackStep() {
  if (web_.webFallback().empty()) return {};
  return [this](painter& p) { web_.drawWebFallback(p); };
}

std::string webFace::html() { return sources_.html ? sources_.html() : std::string(); }

void webFace::message(const std::string& text) { actions_.onWebMessage(text, core_.ui().webStarting); }

bool webFace::key(unsigned virtualKey) {
  // The state of Ctrl now, as the key arrives: the host reports only the key.
  const bool ctrl = sources_.ctrlDown && sources_.ctrlDown();
  return actions_.onWebKey(virtualKey, ctrl);
}

void webFace::shellOpen(const std::string& target) { core_.effects().openLink(target); }

bool webFace::hasController() {
  const webHost* host = web_.host();
  return host != nullptr && host->hasController();
}

void webFace::failWebUI(const std::string& stage, const std::string& error) { web_.failWebUI(stage, qv::error(error)); }

}  // namespace qv
