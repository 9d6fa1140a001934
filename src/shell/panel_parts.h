// The drawn panel as the controller sees it, over the overlay's background
// side: each paint's picture (from copies of the content, the dashboard, the
// Random state and the refresh), the logo, and the pointer: the header
// buttons, the tab strip, the rows, the live game's switch, paging by the
// footer's arrows and the wheel, item names under the pointer and the
// footer's actions.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "panel/canvas.h"
#include "panel/frame.h"
#include "panel/pointer.h"
#include "shell/overlay_parts.h"

namespace qv {

class panelParts : public overlayParts {
 public:
  using overlayParts::overlayParts;

  // Where the emblem's PNG bytes come from (the executable's resource).
  using logoSource = std::function<std::string()>;
  void setLogoSource(logoSource source) { logoSource_ = std::move(source); }

  // The whole surface for one paint (WM_PAINT draws it off-screen).
  void paint(canvas& dc);
  // What that paint reads: a snapshot taken now, with the panel's own parts.
  virtual std::shared_ptr<panelScene> scene();

  void loadLogo() override;
  void moveHeaderPointer(int x, int y) override;
  void overlayMouse(int x, int y) override;
  void pressHeader(int x, int y) override;
  void overlayClick(int x, int y) override;
  void overlayNavigate(int step) override;
  void releaseHeaderPress() override { header_.Pressed = -1; }
  bool clearHeaderHover() override;

  const headerState& header() const { return header_; }
  const bitmap32& logo() const { return logo_; }

 private:
  // Ends a press; true when it completes a click on the pressed button.
  bool releaseHeader(int x, int y);
  void headerAction(int button);
  // A release on the expanded panel below the header: the tab strip, the
  // view, or the footer.
  void compactClick(int x, int y);
  void viewClick(int x, int y);
  void footerClick(int x);
  // The item name under the pointer on the expanded panel.
  void compactMouse(int x, int y);
  // Shows this item name in the footer; repaints only when it changed.
  void hoverItem(std::string name);

  headerState header_;
  bitmap32 logo_;
  logoSource logoSource_;
};

}  // namespace qv
