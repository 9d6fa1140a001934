// Start-up calls that only Windows has: finding the running copy and the
// start-up message box.
#pragma once

#include <string>

namespace qv {

// One attempt to bring the running copy forward (FindWindowW, then msgActivate
// with a 250 ms answer time).
bool activateExisting();

// MessageBoxW without owner, caption "Quarvelin", MB_OK | MB_ICONERROR.
void showStartupMessage(const std::string& message);

}  // namespace qv
