#include "platform/display/ScreenSaver.h"

#include <atomic>
#include <strings.h>

namespace {

std::atomic<bool> g_running{false};

}  // namespace

HDESK OpenDesktop(LPCSTR name, DWORD, BOOL, DWORD) {
  if (!name || strcasecmp(name, "Screen-saver") != 0 || !g_running.load()) return nullptr;
  // One desktop: every open gives the same handle, and closing it is free.
  return reinterpret_cast<HDESK>(static_cast<UINT_PTR>(1));
}

BOOL CloseDesktop(HDESK desktop) { return desktop != nullptr; }

namespace platform {

void SetScreenSaverRunning(bool running) { g_running.store(running); }
bool IsScreenSaverRunning() { return g_running.load(); }

}  // namespace platform
