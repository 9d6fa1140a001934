// The numbers the window procedure and the message loop work with: Windows'
// own messages, command, control, timer and hit-test ids, beside the
// program's private messages (base/window_messages.h). Plain numbers, so the
// dispatch runs without Windows in tests.
#pragma once

#include "base/window_messages.h"

namespace qv {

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
