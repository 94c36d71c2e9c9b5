#pragma once
// The SDL2 display: every visible top-level window of ours is a window of
// the desktop (a host), showing its part of our screen, which is as large
// as the desktop's first display.
//
// A window with a standard caption (WS_CAPTION, not a tool window) gets the
// desktop's decorations when a window manager runs, and the host shows its
// client area; what the window manager does to it comes back as our
// messages (WM_MOVING, WM_SIZING with WM_GETMINMAXINFO, SC_MINIMIZE,
// SC_RESTORE, SC_CLOSE, activation). Every other window is a borderless
// host showing the whole window; with a window manager its hit test
// answers from our WM_NCHITTEST so that the desktop moves and sizes it.
// Without a window manager (a bare X server) every host is borderless and
// our own frames, caption and move loop serve, and a host unmapped or
// mapped by another client counts as minimised or restored.
//
// The one wait: the display thread (the one that started it) watches the
// X connection with WatchDescriptor, and an eventfd that anything else
// signals: the window manager's change notices (from any thread) and an
// SDL event watch (events pushed from other threads into SDL's queue, and
// events that Xlib buffered while we were in a call). The callback reads
// SDL's events and, once the thread has no paint left, brings the hosts in
// line and presents the damaged parts of the screen.
#include <string>
#include <vector>

#include "platform/wm/WinWindowManager.h"

namespace platform {

// Starts SDL's video on the calling thread, which becomes the display
// thread, and the window manager with the display's size (it must not have
// started yet). False when no display can be opened.
bool StartSdlDisplay();
void StopSdlDisplay();
bool SdlDisplayRunning();
// Whether the desktop has a window manager (decorations, moves by the
// desktop).
bool DesktopHasWindowManager();

// What a host shows, for tests and tools.
struct HostInfo {
  HWND hwnd = nullptr;
  unsigned long xWindow = 0;  // 0 where the desktop is not X11
  bool decorated = false;
  bool shown = false;  // mapped (not minimised)
  RECT rect{};         // the screen area it shows
};
std::vector<HostInfo> DisplayHosts();

// Reads the SDL events that are waiting, brings the hosts in line with the
// windows and presents what was painted: what the display thread does by
// itself when it waits. On the display thread.
void FlushDisplay();

// The docked window's strut and dock hints (on X11): the edge (ABE_*) and
// the rectangle it takes; null removes them.
void SetHostDock(HWND hwnd, UINT edge, const RECT* rect);

// Files or text dropped on a window by another program. A hook that
// answers true has taken the drop (the drag-and-drop layer, for its drop
// targets); otherwise files go to the nearest window under the pointer
// that accepts them (WS_EX_ACCEPTFILES) as WM_DROPFILES with a CF_HDROP
// block, and text to an edit control under the pointer.
struct OutsideDrop {
  HWND under = nullptr;
  POINT at{};  // screen coordinates
  std::vector<std::string> files;
  std::string text;
  bool isText = false;
};
using OutsideDropHook = bool (*)(const OutsideDrop& drop, void* context);
void SetOutsideDropHook(OutsideDropHook hook, void* context);
// Delivers a drop as the desktop's drop events do (also without SDL).
void DeliverOutsideDrop(const OutsideDrop& drop);

}  // namespace platform
