// The tray menu's items and states, and the icon's mouse messages.
#include <gtest/gtest.h>

#include "base/window_messages.h"
#include "shell/tray.h"

namespace qv {
namespace {

TEST(TrayMenu, NormalModeGreysTheOverlayItems) {
  uiState ui;
  // The comparison is exact, so order, ids, labels and flags all count. A default uiState has
  // overlay mode off, which leaves 108 and 109 with flag 0x1, greyed.
  EXPECT_EQ(trayMenu(ui), (std::vector<menuItem>{
                              {112, "Overlay", 0},
                              {105, "Deschide Quarvelin", 0},
                              {110, "Ascunde complet lângă ceas", 0},
                              {102, "Sincronizează acum · Ctrl+Shift+S", 0},
                              {107, "Arată / ascunde · Ctrl+Shift+O", 0},
                              {108, "Blochează / deblochează mutarea overlay-ului", 0x1},
                              {109, "Transparență overlay: 90% / 75% / 60% opac", 0x1},
                              {103, "Deschide site-ul", 0},
                              {104, "Închide aplicația", 0},
                          }));
}

TEST(TrayMenu, OverlayModeChecksOverlayAndEnablesItsItems) {
  uiState ui;
  ui.overlayMode = true;
  const auto menu = trayMenu(ui);
  // Asserted first because the loop below would pass without checking anything on an empty menu.
  ASSERT_EQ(menu.size(), 9u);
  for (const menuItem& item : menu) {
    // Exact equality also proves that 108 and 109 lose their grey flag here.
    EXPECT_EQ(item.Flags, item.Id == cmdOverlayMode ? mfChecked : 0u) << item.Text;
  }
}

TEST(TrayIcon, MouseMessages) {
  EXPECT_EQ(trayIconAction(wmLButtonUp), trayAction::show);
  // Windows sends a double click as down, up, double click, up, so show can be asked for several
  // times in a row and must bear repeating.
  EXPECT_EQ(trayIconAction(wmLButtonDblClk), trayAction::show);
  EXPECT_EQ(trayIconAction(wmRButtonUp), trayAction::menu);
  EXPECT_EQ(trayIconAction(wmMouseMove), trayAction::none);
  EXPECT_EQ(trayIconAction(wmLButtonDown), trayAction::none);
  EXPECT_EQ(trayIconAction(0x204), trayAction::none);  // right button down
}

}  // namespace
}  // namespace qv
