#pragma once
// The menu bar of a top-level window: a row at the top of its non-client
// area, under the caption, with the top-level items of its menu. The window
// manager's non-client code calls these; the popups open in the one
// tracking loop of TrackPopupMenu.
#include "platform/menu/WinMenus.h"

#ifndef VK_F10
#define VK_F10 0x79
#endif

namespace platform::menu {

// Takes the bar's row off the client rectangle (window manager coordinates
// as WM_NCCALCSIZE gives them, the frame already off).
void TakeMenuBarRow(HWND hwnd, RECT* client);
// Draws the bar into the window's DC; answers the row's height (0: none).
int PaintMenuBar(HWND hwnd, HDC windowDc);
// Whether a screen point is on the bar.
bool OnMenuBar(HWND hwnd, POINT screen);
// A press on the bar: opens the item there.
void ClickMenuBar(HWND hwnd, POINT screen);
// WM_SYSCOMMAND SC_KEYMENU: 0 enters the bar from the keyboard, a character
// opens the item of that access key. False when the window has no bar (or
// no item takes the key), to leave it to the system menu.
bool KeyMenuBar(HWND hwnd, LPARAM key);
// WM_SYSKEYDOWN: F10 and Alt+letter become SC_KEYMENU for a window with a
// bar (the top-level window of a child).
void SysKeyForMenuBar(HWND hwnd, WPARAM vk);
// The menu a window gets when it is made: CreateWindow's, else its class's.
void TakeCreationMenu(HWND hwnd);
void ForgetMenuBar(HWND hwnd);

// A menu-bar item's popup in the tracking loop (MenuTracking.cpp): moving
// left or right at its top level, or the mouse going to another item of the
// bar, ends it with next naming that item; Escape at the top level ends it
// with escaped set.
struct BarLink {
  HWND bar = nullptr;
  int current = 0;
  int count = 0;
  int next = -1;
  bool nextByKey = false;
  bool escaped = false;
};
UINT TrackBarPopup(HMENU popup, HWND owner, POINT at, bool selectFirst, BarLink* link);
// The window whose bar is in menu mode, or null.
HWND MenuModeWindow();
// The bar item under a screen point, or -1.
int MenuBarItemAt(HWND hwnd, POINT screen);

}  // namespace platform::menu
