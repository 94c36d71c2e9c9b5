#pragma once
// Whether the screen saver runs. The program asks as it would on the old
// system: the desktop "Screen-saver" opens only while the saver runs. The
// state is kept here; the headless desktop's tests set it, and on the SDL
// backend nothing sets it, so the saver never counts as running there.
#include "platform/kernel/WinTypes.h"

ZEL_DECLARE_HANDLE(HDESK);

constexpr DWORD DESKTOP_READOBJECTS = 0x0001;
constexpr DWORD DESKTOP_WRITEOBJECTS = 0x0080;

// Only the desktop "Screen-saver" is known, and only while the saver runs;
// any other name, or the saver not running, gives null.
HDESK OpenDesktop(LPCSTR name, DWORD flags, BOOL inherit, DWORD access);
BOOL CloseDesktop(HDESK desktop);

namespace platform {

void SetScreenSaverRunning(bool running);
bool IsScreenSaverRunning();

}  // namespace platform
