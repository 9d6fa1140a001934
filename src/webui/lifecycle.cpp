#include "webui/lifecycle.h"

#include <nlohmann/json.hpp>

#include "base/crypto.h"
#include "base/text.h"
#include "base/window_messages.h"
#include "ui/layout.h"

namespace qv {

namespace {

struct namedSetting {
  const char* name;
  webSetting which;
  bool on;
};

// Scripts and messages on; everything that would let the page or the user
// step outside the panel off. The page has no form to remember and nothing
// to download, and it needs no browser key: the editing keys (Ctrl+C, Ctrl+V
// in the pairing field) are not browser accelerators and keep working.
constexpr namedSetting kPageSettings[] = {
    {"scripts", webSetting::scripts, true},        {"messages", webSetting::messages, true},
    {"devtools", webSetting::devTools, false},     {"context menus", webSetting::contextMenus, false},
    {"status bar", webSetting::statusBar, false},  {"dialogs", webSetting::dialogs, false},
    {"host objects", webSetting::hostObjects, false}, {"zoom", webSetting::zoom, false},
    {"browser keys", webSetting::browserAcceleratorKeys, false},
    {"general autofill", webSetting::generalAutofill, false},
    {"password autosave", webSetting::passwordAutosave, false},
};

}  // namespace

std::string failureNote(const std::string& stage) { return "CSS: " + stage + " · click pentru reîncercare"; }

webUI::webUI(uiState& ui, windowOps& win, uiPoster& poster, webRuntime& runtime, webUIShell& shell, webPage& page,
             webUISettings settings, logSink log)
    : ui_(ui),
      win_(win),
      poster_(poster),
      runtime_(runtime),
      shell_(shell),
      page_(page),
      settings_(std::move(settings)),
      log_(std::move(log)) {}

webHostOptions webUI::hostOptions() {
  webHostOptions o;
  o.dataPath = settings_.dataPath;
  o.globalPermission = permissionDeny;  // the page needs no permission at all
  o.callbacks.ready = [this](const std::optional<error>& error) { onReady(error); };
  o.callbacks.diagnostic = [this](const std::string& line) { logLine(line); };
  o.callbacks.message = [this](const std::string& text) { page_.message(text); };
  o.callbacks.navigationCompleted = [this](const result<void>& result) { onNavigationCompleted(result); };
  o.callbacks.acceleratorKey = [this](unsigned key) { return page_.key(key); };
  return o;
}

void webUI::startWebUI() {
  if (host_ || ui_.webStarting || ui_.shuttingDown) return;
  fallback_.clear();
  page_.forgetPublished();
  runtimeMissing_ = false;
  stage_ = "runtime";

  auto version = runtime_.installedVersion();
  if (!version) {
    failWebUI("runtime", version.error());
    return;
  }
  if (version->empty()) {
    runtimeMissing_ = true;
    fallback_ = kRuntimeMissingNote;
    logLine("WebView2 runtime not installed");
    shell_.overlayRepaint();
    return;
  }

  ui_.webStarting = true;
  stage_ = "controller";
  logLine(stringPrintf("WebView2 runtime %s; initializing CSS interface", version->c_str()));
  host_ = runtime_.newHost(hostOptions());
  win_.setTimer(webStartTimer, kWebStartLimitMs);
  // A failure inside embed may already have ended the attempt through the
  // ready callback; only a silent refusal is reported here.
  if (!host_->embed(ui_.mainWindow) && ui_.webStarting) failWebUI("controller", error(kEmbedFailedText));
}

void webUI::onReady(const std::optional<error>& error) {
  if (ui_.shuttingDown) return;
  if (error) {
    failWebUI("controller", *error);
    return;
  }
  logLine("WebView2 controller ready");
  poster_.post(msgLoadWeb);
}

void webUI::loadWebUI() {
  if (!ui_.webStarting || ui_.shuttingDown || !host_) return;
  stage_ = "settings";
  auto settings = host_->settings();
  if (!settings) {
    failWebUI("settings", settings.error());
    return;
  }
  for (const namedSetting& s : kPageSettings) {
    if (auto done = (*settings)->set(s.which, s.on); !done) {
      failWebUI("settings", error(std::string(s.name) + ": " + done.error().text()));
      return;
    }
  }
  // The page's own background, so nothing light flashes before it paints.
  host_->setDefaultBackground(255, red(palette.PageBackground), green(palette.PageBackground),
                              blue(palette.PageBackground));
  stage_ = "page";
  host_->resize();
  if (ui_.surfaceVisible) {
    if (auto shown = host_->setVisible(true); !shown) {
      failWebUI("visibility", shown.error());
      return;
    }
  }
  if (auto submitted = host_->navigateToString(page_.html()); !submitted) {
    failWebUI("navigation", submitted.error());
    return;
  }
  logLine("CSS HTML navigation submitted");
}

void webUI::onNavigationCompleted(const result<void>& result) {
  if (!ui_.webStarting) return;
  if (!result) {
    failWebUI("navigation", result.error());
    return;
  }
  stage_ = "bridge";
  logLine("CSS page loaded; waiting for ready message");
  poster_.post(msgWebReady);
}

void webUI::webReady() {
  if (!ui_.webStarting || ui_.shuttingDown || !host_) return;
  host_->eval(kReadyScript);
}

void webUI::goLive() {
  // Only the first "ready" of a running attempt counts; it may come before the
  // navigation completed, and then the stages are skipped.
  if (!ui_.webStarting || ui_.shuttingDown || !host_ || !host_->hasController()) return;
  shell_.queueOverlayImage(kFirstPageAsset);
  host_->clearPending();
  ui_.webActive = true;
  ui_.webStarting = false;
  win_.killTimer(webStartTimer);
  logLine("CSS interface ready");
  fallback_.clear();
  page_.forgetPublished();
  const std::string logo = "data:image/png;base64," + base64Encode(settings_.logoPng);
  host_->eval("window.quarvelinLogo(" + nlohmann::json(logo).dump() + ")");
  shell_.overlayRepaint();
}

void webUI::failWebUI(const std::string& stage, const error& error) {
  if (ui_.shuttingDown) return;
  ui_.webStarting = false;
  ui_.webActive = false;
  win_.killTimer(webStartTimer);
  logLine(stringPrintf("CSS startup failed at %s: %s", stage.c_str(), error.text().c_str()));
  fallback_ = failureNote(stage);
  // The failure may come from inside one of the host's own callbacks: it is
  // closed later, from the message loop.
  poster_.post(msgDisposeWeb);
}

void webUI::disposeFailedWebUI() {
  if (ui_.webStarting || ui_.webActive) return;  // a new attempt has begun meanwhile
  if (host_) {
    host_->close();
    retired_.push_back(std::move(host_));
  }
  shell_.overlayRepaint();
}

void webUI::retryWebUI() {
  if (runtimeMissing_) {
    // The runtime is looked up again only at the next start.
    launchWebViewDownload();
    return;
  }
  if (ui_.webStarting || ui_.webActive || ui_.shuttingDown) return;
  disposeFailedWebUI();
  logLine("CSS startup retry requested");
  startWebUI();
}

void webUI::timeoutWebUI() {
  win_.killTimer(webStartTimer);
  if (ui_.webStarting) failWebUI(stage_, error(kTimeoutText));
}

void webUI::syncWebUI() {
  if (!ui_.webActive || ui_.shuttingDown || !host_) return;
  host_->resize();
  if (ui_.surfaceVisible) {
    (void)host_->setVisible(true);
    page_.publish();
  } else {
    (void)host_->setVisible(false);
  }
}

void webUI::launchWebViewDownload() { shell_.shellOpen(settings_.downloadPage); }

void webUI::shutdown() {
  if (host_) host_->close();
}

void webUI::drawWebFallback(painter& p) const {
  // Drawn where it takes clicks, by the same rule; on the collapsed strip the
  // status line takes them and the note is not drawn.
  if (fallback_.empty() || ui_.collapsed || !webNoteArea(ui_)) return;
  p.overlayTextAt(fallback_, kWebNoteText, palette.Accent, fontId::small, align::left);
}

bool webUI::clickFallback(int x, int y) {
  if (fallback_.empty()) return false;
  const std::optional<rect> area = webNoteArea(ui_);
  if (!area || !area->contains({x, y})) return false;
  retryWebUI();
  return true;
}

}  // namespace qv
