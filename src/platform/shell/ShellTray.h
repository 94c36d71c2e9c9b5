#pragma once
// The tray icon on the desktop: each icon of Shell_NotifyIcon is a
// StatusNotifierItem on the session bus (ShellBus.h), owned by the thread
// that added it and served from that thread's message loop.
//
// NIM_ADD takes a bus name of its own for the icon and registers it with
// the desktop's watcher; without a bus or a watcher it fails (FALSE), as
// when no taskbar runs, and the program carries on without a tray. Without
// a watcher the failed add still waits on the bus: when a watcher appears
// (a panel that starts after the program), the icon registers with it, and
// its owner's next add finds it there and succeeds (as a modify). A watcher
// that starts again gets the icons that are kept. NIM_MODIFY changes the
// picture (NIF_ICON), the tip (NIF_TIP, at most 63 bytes, never cut inside
// a UTF-8 character) and the callback message (NIF_MESSAGE) and tells the
// watcher; NIM_DELETE gives the name up. The picture goes at its own size
// and at 16, 22, 32 and 48 pixels, and as an icon name in a theme folder of
// the program's own (ShellTrayPicture.h).
//
// The watcher's clicks come back as the callback message, posted to the
// icon's window with wParam = the icon id and lParam = the mouse message,
// after the cursor is set to the click's position: the primary click
// (Activate) as a left double click (WM_LBUTTONDOWN, WM_LBUTTONUP,
// WM_LBUTTONDBLCLK, WM_LBUTTONUP), since the program's main action is on
// the double click; the menu click (ContextMenu) as WM_RBUTTONDOWN,
// WM_RBUTTONUP; the middle click (SecondaryActivate) as WM_MBUTTONDOWN,
// WM_MBUTTONUP.
namespace platform {

// The calling thread's icons that are added (for tests and the program).
int TrayIconCount();
// Whether the calling thread's bus has a watcher (false without a bus).
bool TrayWatcherPresent();
// Drops the calling thread's icons and its bus state (tests, between cases).
void ResetTray();

}  // namespace platform
