// The program's private window messages, in one place. Tasks post them to
// the main window to wake the UI thread, which then reads what they
// published. Every number is defined here and nowhere else, so two parts can
// never end up sharing one by accident. Plain numbers: the portable code and
// its tests use them without Windows.
#pragma once

namespace qv {

// Windows leaves WM_APP (0x8000) to 0xBFFF to the application.
inline constexpr unsigned kAppMessageFirst = 0x8000;
inline constexpr unsigned kAppMessageLast = 0xBFFF;

inline constexpr unsigned msgDashboard = 0x8001;       // the status line or the dashboard changed
inline constexpr unsigned msgTrayIcon = 0x8002;        // the notification-area icon's callback
inline constexpr unsigned msgPaired = 0x8003;          // pairing succeeded
inline constexpr unsigned msgActivate = 0x8004;        // a second copy asks this one to show itself
inline constexpr unsigned msgLoadLogo = 0x8006;
inline constexpr unsigned msgAddTray = 0x8007;
inline constexpr unsigned msgOverlayChanged = 0x8008;  // the overlay feed or an image download published
inline constexpr unsigned msgRandomDone = 0x8009;      // the Random task chose its result line
inline constexpr unsigned msgStartWeb = 0x8010;
inline constexpr unsigned msgWebAction = 0x8011;       // the page sent actions
inline constexpr unsigned msgLoadWeb = 0x8012;
inline constexpr unsigned msgDisposeWeb = 0x8013;
inline constexpr unsigned msgWebReady = 0x8014;

}  // namespace qv
