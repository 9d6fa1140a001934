// The notification-area icon's menu and what its mouse messages do.
#pragma once

#include <vector>

#include "ui/ui_state.h"
#include "shell/shell_ops.h"

namespace qv {

inline constexpr const char* kTrayTip = "Quarvelin";
inline constexpr const char* kLicensesFileName = "Quarvelin-Licenses.txt";
inline constexpr const char* kLicensesFailedText = "Licențele nu au putut fi deschise.";

// The menu, in order, with its check and grey states for this UI state.
std::vector<menuItem> trayMenu(const uiState& ui);

enum class trayAction { none, show, menu };

// What a mouse message from the icon (msgTrayIcon's lParam) asks for.
trayAction trayIconAction(unsigned mouseMessage);

}  // namespace qv
