// The surface's other parts as the controller calls them: the overlay feed,
// the drawn panel's header and pointer input, the logo and the web interface.
// Each default does nothing; those parts override what they bring.
#pragma once

namespace qv {

class surfaceParts {
 public:
  virtual ~surfaceParts() = default;

  // Overlay feed: the request follows the tab and the surface's visibility.
  virtual void requestOverlay(bool /*force*/) {}
  // Start and stop of the feed task (and the asset task it starts).
  virtual void startOverlayFeed() {}
  virtual void stopOverlayFeed() {}

  // Drawn panel: logo, header buttons and pointer input (96-DPI coordinates).
  virtual void loadLogo() {}
  virtual void tickHeaderFeedback() {}
  virtual void moveHeaderPointer(int /*x*/, int /*y*/) {}
  virtual void overlayMouse(int /*x*/, int /*y*/) {}
  virtual void pressHeader(int /*x*/, int /*y*/) {}
  virtual void overlayClick(int /*x*/, int /*y*/) {}
  virtual void overlayNavigate(int /*step*/) {}
  // No header button pressed any more (capture lost).
  virtual void releaseHeaderPress() {}
  // Forgets a hovered header button; true when one was hovered.
  virtual bool clearHeaderHover() { return false; }

  // Web interface.
  virtual void startWebUI() {}
  virtual void timeoutWebUI() {}
  virtual void loadWebUI() {}
  virtual void disposeFailedWebUI() {}
  // The page finished loading: run its ready script.
  virtual void webReady() {}
  virtual void handleWebActions() {}
  virtual void closeWebHost() {}
  virtual void syncWebUI() {}
  virtual void publishWebState() {}
};

}  // namespace qv
