#include "platform/display/ScreenSaver.h"

#include <strings.h>

#include <atomic>
#include <mutex>

#include "platform/kernel/WinClock.h"

// X's headers last: their macros (None, Status, ...) would reach ours.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

std::atomic<bool> g_running{false};

// The X connection is the watch's own, so any thread may ask through it.
std::mutex g_xLock;
Display* g_x = nullptr;

bool AskX(XScreenSaverInfo* info) {
  std::lock_guard<std::mutex> lock(g_xLock);
  return g_x && XScreenSaverQueryInfo(g_x, DefaultRootWindow(g_x), info);
}

bool XSaverOn() {
  XScreenSaverInfo info{};
  return AskX(&info) && info.state == ScreenSaverOn;
}

}  // namespace

HDESK OpenDesktop(LPCSTR name, DWORD, BOOL, DWORD) {
  if (!name || strcasecmp(name, "Screen-saver") != 0 || !platform::IsScreenSaverRunning()) return nullptr;
  // One desktop: every open gives the same handle, and closing it is free.
  return reinterpret_cast<HDESK>(static_cast<UINT_PTR>(1));
}

BOOL CloseDesktop(HDESK desktop) { return desktop != nullptr; }

BOOL GetLastInputInfo(PLASTINPUTINFO info) {
  if (!info || info->cbSize != sizeof *info) return FALSE;
  XScreenSaverInfo x{};
  if (!AskX(&x)) return FALSE;
  info->dwTime = GetTickCount() - static_cast<DWORD>(x.idle);
  return TRUE;
}

namespace platform {

void SetScreenSaverRunning(bool running) { g_running.store(running); }
bool IsScreenSaverRunning() { return g_running.load() || XSaverOn(); }

bool WatchDesktopInput(const char* x11Display) {
  StopWatchingDesktopInput();
  Display* x = XOpenDisplay(x11Display);
  if (!x) return false;
  int event, error;
  if (!XScreenSaverQueryExtension(x, &event, &error)) {
    XCloseDisplay(x);
    return false;
  }
  std::lock_guard<std::mutex> lock(g_xLock);
  g_x = x;
  return true;
}

void StopWatchingDesktopInput() {
  std::lock_guard<std::mutex> lock(g_xLock);
  if (g_x) XCloseDisplay(g_x);
  g_x = nullptr;
}

}  // namespace platform
