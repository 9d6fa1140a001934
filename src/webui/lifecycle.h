// The web interface's lifecycle: the start-up stages under a 15-second limit,
// going live when the page says "ready", the failure note and its retry, and
// the hand-over between native painting and the web view. UI thread only;
// the host's callbacks only record, log and post, and the work happens when
// the posted message is dispatched.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "edge/web_host.h"
#include "ui/ui_state.h"
#include "ui/window_ops.h"
#include "panel/painter.h"
#include "sync/ui_channel.h"
#include "webui/web_page.h"

namespace qv {

inline constexpr const char* kRuntimeMissingNote = "Interfață CSS: instalează Edge WebView2 ↗";
inline constexpr const char* kTimeoutText = "initialization timed out after 15s";
inline constexpr const char* kEmbedFailedText = "Embed failed";
inline constexpr const char* kReadyScript = "window.quarvelinReady&&window.quarvelinReady()";
inline constexpr unsigned kWebStartLimitMs = 15000;
inline constexpr const char* kWebDataFolderName = "WebView2";
// The first image the page needs: asking for it makes the asset task read the
// Data Dragon version and the item names.
inline constexpr const char* kFirstPageAsset = "item/3074";

// The note for a failed attempt.
std::string failureNote(const std::string& stage);

// What the lifecycle asks of the rest of the program.
class webUIShell {
 public:
  virtual ~webUIShell() = default;
  // The one call after any change that affects the panel.
  virtual void overlayRepaint() = 0;
  // ShellExecuteW "open".
  virtual void shellOpen(const std::string& target) = 0;
  // Puts an asset key on the image queue.
  virtual void queueOverlayImage(const std::string& key) = 0;
};

struct webUISettings {
  std::string dataPath;      // the WebView2 user data folder
  std::string downloadPage;  // Microsoft's WebView2 download page
  std::string logoPng;       // the program's logo, handed to the page
};

class webUI {
 public:
  using logSink = std::function<void(const std::string&)>;

  webUI(uiState& ui, windowOps& win, uiPoster& poster, webRuntime& runtime, webUIShell& shell, webPage& page,
        webUISettings settings, logSink log);
  webUI(const webUI&) = delete;
  webUI& operator=(const webUI&) = delete;

  // msgStartWeb, and a retry.
  void startWebUI();
  // msgLoadWeb: the page settings, then the page.
  void loadWebUI();
  // msgWebReady: the page loaded; run its ready hook.
  void webReady();
  // The page's first valid "ready" (handleWebAction).
  void goLive();
  // Ends the attempt with the stage's note; the host is retired on msgDisposeWeb.
  void failWebUI(const std::string& stage, const error& error);
  // msgDisposeWeb.
  void disposeFailedWebUI();
  // A click on the note.
  void retryWebUI();
  // wmTimer with webStartTimer: the start-up did not finish within
  // kWebStartLimitMs; the stage it was in ends with the time-out note.
  void timeoutWebUI();
  // Fits, shows or hides the live web view and publishes the state.
  void syncWebUI();
  void launchWebViewDownload();
  // WM_DESTROY (the caller has set shuttingDown): the host is closed.
  void shutdown();

  // The panel's last step (panelScene::WebFallback): the note on the Profil
  // tab, in its own line of the layout (kWebNoteText), where webNoteArea has
  // it (not over the sync journal's view).
  void drawWebFallback(painter& p) const;
  // overlayClick's first question (96-DPI coordinates): true when the click
  // was on the note (webNoteArea: the note's line, or the collapsed strip's
  // status line) and went to retryWebUI.
  bool clickFallback(int x, int y);

  const std::string& webFallback() const { return fallback_; }
  const std::string& webStage() const { return stage_; }
  bool webRuntimeMissing() const { return runtimeMissing_; }
  webHost* host() const { return host_.get(); }
  std::size_t retiredHosts() const { return retired_.size(); }

 private:
  webHostOptions hostOptions();
  void onReady(const std::optional<error>& error);
  void onNavigationCompleted(const result<void>& result);
  void logLine(const std::string& text) const {
    if (log_) log_(text);
  }

  uiState& ui_;
  windowOps& win_;
  uiPoster& poster_;
  webRuntime& runtime_;
  webUIShell& shell_;
  webPage& page_;
  webUISettings settings_;
  logSink log_;

  std::unique_ptr<webHost> host_;
  // Failed hosts stay here until the program ends: WebView2 may still call them.
  std::vector<std::unique_ptr<webHost>> retired_;
  std::string stage_;
  std::string fallback_;
  bool runtimeMissing_ = false;
};

}  // namespace qv
