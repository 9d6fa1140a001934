// Normal window versus overlay: styles, sizes, opacity, lock, the two global
// shortcuts, and docking the overlay at the top of the game's monitor.
//
// The decisions are plain functions of the UI state (free functions below);
// windowModes applies them through the window seam and remembers what it
// applied, so an unchanged style or size is never applied twice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/layout.h"
#include "ui/ui_state.h"
#include "ui/window_ops.h"

namespace qv {

inline constexpr const char* kOpacityFailedText = "Transparența nu a putut fi schimbată.";
inline constexpr const char* kAppearanceNotSavedText = "Setarea este aplicată, dar nu a putut fi salvată.";

// Global shortcuts, registered for the UI thread.
inline constexpr int hotkeyToggle = 1;  // Ctrl+Shift+O: show or hide
inline constexpr int hotkeySync = 2;    // Ctrl+Shift+S: sync now
inline constexpr unsigned kHotkeyModifiers = 0x4006;  // MOD_CONTROL | MOD_SHIFT | MOD_NOREPEAT
inline constexpr unsigned kVirtualKeyO = 0x4F;
inline constexpr unsigned kVirtualKeyS = 0x53;

// ---- decisions ----------------------------------------------------------------

// The web page in overlay mode uses a wide strip.
bool wideSurface(const uiState& ui);
// The panel at 96 DPI for the current state.
panelDims panelSize(const uiState& ui);
// The same on this screen.
panelDims scaledPanelSize(const uiState& ui);
// The overlay may take the keyboard: the pairing field is on show (same rule
// as the pairing controls' visibility).
bool takesKeyboardInput(const uiState& ui, bool connected);
// Locked overlay that lets clicks through to the game.
bool passThrough(const uiState& ui, bool connected);
std::uint32_t extendedStyle(const uiState& ui, bool connected);
// Next opacity step in percent from the current alpha: 90 -> 75 -> 60 -> 90.
int nextOpacityStep(int alpha);
// Top centre of a monitor for a panel of the given width.
point dockPosition(const rect& monitor, int width);
// A position kept inside a work area for a panel of the given size.
point clampIntoWork(point p, const rect& work, int width, int height);

// ---- operations -------------------------------------------------------------

// What the window modes need from the rest of the program.
class windowModeHost {
 public:
  virtual ~windowModeHost() = default;
  // The dashboard's Connected flag.
  virtual bool connected() = 0;
  // The overlay feed follows the surface (hidden surfaces stop refreshing).
  virtual void requestOverlay(bool force) = 0;
  // Places and shows or hides the pairing controls.
  virtual void layoutSurfaceControls() = 0;
  // Brings the web view in line with the window.
  virtual void syncWebUI() = 0;
  // Sends the page the current state.
  virtual void publishWebState() = 0;
  virtual void setStatus(std::string text) = 0;
};

class windowModes {
 public:
  windowModes(uiState& ui, windowOps& win, windowModeHost& host, std::string appearancePath);

  void registerOverlayShortcuts();
  void closeOverlay();

  bool overlayPassThrough();
  bool takesKeyboard();

  void applyWindowMode();
  void resizeOverlay();
  // The one call after any change that affects the panel.
  void overlayRepaint();
  void showSurface(bool activate);
  void hideToTray();
  void toggleOverlay();
  void setOverlayMode(bool on);
  void toggleOverlayLock();
  void cycleOverlayOpacity();
  void setOverlayOpacity(int percent, bool persist);
  void persistAppearance();

  // Placement.
  void rememberNormalPosition();
  void selectDockMonitor();
  // Display or setting changes: the next dock asks for the monitor afresh.
  void forgetDockMonitor() { dockMonitor_ = 0; }
  std::optional<rect> dockBounds();
  void anchorOverlay();
  void restoreNormalPosition();

 private:
  bool hasWindow() const { return ui_.mainWindow != 0; }

  uiState& ui_;
  windowOps& win_;
  windowModeHost& host_;
  std::string appearancePath_;

  bool styleApplied_ = false;
  std::uint32_t lastStyle_ = 0;
  panelDims lastSize_;  // pixels; zero until a size was applied

  rect normal_;
  bool normalKnown_ = false;
  monitorHandle dockMonitor_ = 0;
};

}  // namespace qv
