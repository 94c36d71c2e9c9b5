#pragma once
// The app-bar manager: windows docked at an edge of the screen take their
// strip out of the work area (SPI_GETWORKAREA), and are told when the bars
// move (ABN_POSCHANGED through their callback message). On the SDL display
// the docked window also carries the desktop's strut and dock hints.
#include "platform/wm/WinWindowManager.h"

struct APPBARDATA {
  DWORD cbSize;
  HWND hWnd;
  UINT uCallbackMessage;
  UINT uEdge;
  RECT rc;
  LPARAM lParam;
};
typedef APPBARDATA* PAPPBARDATA;

#define ABM_NEW 0x00000000
#define ABM_REMOVE 0x00000001
#define ABM_QUERYPOS 0x00000002
#define ABM_SETPOS 0x00000003
#define ABM_GETSTATE 0x00000004
#define ABM_GETTASKBARPOS 0x00000005
#define ABM_ACTIVATE 0x00000006
#define ABM_GETAUTOHIDEBAR 0x00000007
#define ABM_SETAUTOHIDEBAR 0x00000008
#define ABM_WINDOWPOSCHANGED 0x00000009

#define ABN_STATECHANGE 0x0000000
#define ABN_POSCHANGED 0x0000001
#define ABN_FULLSCREENAPP 0x0000002
#define ABN_WINDOWARRANGE 0x0000003

#define ABS_AUTOHIDE 0x0000001
#define ABS_ALWAYSONTOP 0x0000002

#define ABE_LEFT 0
#define ABE_TOP 1
#define ABE_RIGHT 2
#define ABE_BOTTOM 3

UINT_PTR SHAppBarMessage(DWORD message, PAPPBARDATA data);

namespace platform {

// The part of the screen that the desktop leaves to programs (its own
// panels taken off); the work area is this less the app bars. The display
// backend sets it at start; by default the whole screen.
void SetDesktopUsableArea(const RECT& area);
RECT DesktopUsableArea();

}  // namespace platform
