// Every number the window procedure and the message loop work with, in one
// place: the program's private messages (tasks post them to the main window
// to wake the UI thread, which then reads what they published), Windows' own
// messages, and the command, control, timer and hit-test ids. Each is
// defined here and nowhere else, so two parts can never end up sharing one
// by accident. Plain numbers: the portable code and its tests use them
// without Windows.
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
inline constexpr unsigned msgLobbyChanged = 0x8015;   // the lobby task published a new view


// Windows messages.
inline constexpr unsigned wmNull = 0x0000;
inline constexpr unsigned wmDestroy = 0x0002;
inline constexpr unsigned wmPaint = 0x000F;
inline constexpr unsigned wmClose = 0x0010;
inline constexpr unsigned wmEraseBkgnd = 0x0014;
inline constexpr unsigned wmSettingChange = 0x001A;
inline constexpr unsigned wmMouseActivate = 0x0021;
inline constexpr unsigned wmDrawItem = 0x002B;
inline constexpr unsigned wmDisplayChange = 0x007E;
inline constexpr unsigned wmNcHitTest = 0x0084;
inline constexpr unsigned wmKeyFirst = 0x0100;
inline constexpr unsigned wmKeyLast = 0x0109;
inline constexpr unsigned wmCommand = 0x0111;
inline constexpr unsigned wmSysCommand = 0x0112;
inline constexpr unsigned wmTimer = 0x0113;
inline constexpr unsigned wmCtlColorEdit = 0x0133;
inline constexpr unsigned wmMouseMove = 0x0200;
inline constexpr unsigned wmLButtonDown = 0x0201;
inline constexpr unsigned wmLButtonUp = 0x0202;
inline constexpr unsigned wmLButtonDblClk = 0x0203;
inline constexpr unsigned wmRButtonUp = 0x0205;
inline constexpr unsigned wmMouseWheel = 0x020A;
inline constexpr unsigned wmCaptureChanged = 0x0215;
inline constexpr unsigned wmMouseLeave = 0x02A3;
inline constexpr unsigned wmHotkey = 0x0312;

// Commands (WM_COMMAND ids; the tray menu uses the same).
inline constexpr int cmdPair = 101;
inline constexpr int cmdSync = 102;
inline constexpr int cmdOpenSite = 103;
inline constexpr int cmdQuit = 104;
inline constexpr int cmdShow = 105;
inline constexpr int cmdTogglePair = 106;
inline constexpr int cmdToggleOverlay = 107;
inline constexpr int cmdOverlayLock = 108;
inline constexpr int cmdOverlayOpacity = 109;
inline constexpr int cmdHideToTray = 110;
inline constexpr int cmdHideToTrayAlt = 111;
inline constexpr int cmdOverlayMode = 112;

// Child controls; their ids double as command ids.
inline constexpr int idCodeEdit = 100;
inline constexpr int idPairButton = 101;

// Timers.
inline constexpr unsigned headerFeedbackTimer = 73;
inline constexpr unsigned webStartTimer = 74;

// Answers of the window procedure.
inline constexpr long htClient = 1;
inline constexpr long htCaption = 2;
inline constexpr long maNoActivate = 3;

// WM_SYSCOMMAND values (the low four bits are Windows' own).
inline constexpr unsigned scMove = 0xF010;
inline constexpr unsigned scMinimize = 0xF020;

}  // namespace qv
