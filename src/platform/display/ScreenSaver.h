#pragma once
// Whether the screen saver runs, and when the user last gave any input. The
// program asks as it would on the old system: the desktop "Screen-saver"
// opens only while the saver runs. The headless desktop's tests set the
// state; with the SDL display on X11 a connection of our own also asks the X
// server (its screen-saver extension), which sees input to every program.
#include "platform/kernel/WinTypes.h"

ZEL_DECLARE_HANDLE(HDESK);

constexpr DWORD DESKTOP_READOBJECTS = 0x0001;
constexpr DWORD DESKTOP_WRITEOBJECTS = 0x0080;

// Only the desktop "Screen-saver" is known, and only while the saver runs;
// any other name, or the saver not running, gives null.
HDESK OpenDesktop(LPCSTR name, DWORD flags, BOOL inherit, DWORD access);
BOOL CloseDesktop(HDESK desktop);

struct LASTINPUTINFO {
  UINT cbSize;
  DWORD dwTime;  // GetTickCount() at the last input
};
using PLASTINPUTINFO = LASTINPUTINFO*;

// The last input of the whole desktop; FALSE where nothing watches it (the
// headless desktop, an X server without the extension).
BOOL GetLastInputInfo(PLASTINPUTINFO info);

namespace platform {

void SetScreenSaverRunning(bool running);
bool IsScreenSaverRunning();

// Asks that X display about the saver and the last input from now on (true
// when it answers); stopped with the display.
bool WatchDesktopInput(const char* x11Display);
void StopWatchingDesktopInput();

}  // namespace platform
