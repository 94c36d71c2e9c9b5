#pragma once
// The window manager's state, shared by its sources. Internal to wm/.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gdi/GdiObjects.h"
#include "platform/wm/WinWindowManager.h"

namespace platform::wm {

struct WindowState {
  DWORD thread = 0;
  std::uint64_t order = 0;   // creation order: parents paint before children
  gdi::Region update;        // window coordinates (the window's top-left is 0, 0)
  bool erase = false;
  bool frame = false;        // WM_NCPAINT due
  std::vector<gdi::PaintEntry> lastPaint;
  // Waits to be painted: its frame, or part of it.
  bool Due() const { return frame || !update.IsEmpty(); }
};

struct Click {
  HWND hwnd = nullptr;
  UINT message = 0;
  DWORD time = 0;
  POINT at{0, 0};
};

// Lock order: never call into the kernel (send, post, look windows up)
// while holding the mutex, except through the registry-only calls.
struct State {
  std::mutex mutex;
  bool started = false;
  int width = 1024;
  int height = 768;
  RECT workArea{0, 0, 1024, 768};
  std::shared_ptr<gdi::Surface> screen;
  std::shared_ptr<gdi::Surface> overlay;
  std::map<HWND, WindowState> windows;
  std::uint64_t nextOrder = 0;
  POINT cursor{0, 0};
  DWORD messagePos = 0;
  HWND capture = nullptr;
  HWND focus = nullptr;
  HCURSOR cursorShape = nullptr;
  BYTE keys[256] = {};
  // Keys pressed since GetAsyncKeyState last read them (its low bit).
  BYTE pressedSince[256] = {};
  Click lastClick;
  DisplayOps display{nullptr, nullptr};
  gdi::Region damage;  // screen coordinates, drawn on since the backend last looked
  POINT warp{0, 0};    // SetCursorPos, for the backend
  bool warpDue = false;
  UINT wheelLines = 3;  // SPI_GETWHEELSCROLLLINES
  UINT wheelChars = 3;  // SPI_GETWHEELSCROLLCHARS
  // Per thread: whether one of its shown windows may wait to be painted.
  // Set (under the mutex) whenever a window's update region or frame
  // becomes due, and for every thread when a window is shown; cleared only
  // by that thread's own look that found no shown window due, and only if
  // nothing was marked since it looked (paintMarks). So a queue look with
  // nothing to paint needs no lock. Entries stay, so the flags' addresses do.
  std::map<DWORD, std::atomic<bool>> paintMayBeDue;
  std::uint64_t paintMarks = 0;
};
// Marks the thread's windows, or every thread's, as maybe due to paint.
// Under Wm().mutex.
void MarkPaintDue(State& s, DWORD thread);
void MarkAllPaintDue(State& s);
// Adds an area drawn on to the damage and tells the backend.
void Damage(const gdi::Region& screenArea);

State& Wm();

// Geometry helpers (WindowManager.cpp).
RECT WindowRectOf(HWND hwnd);
RECT ClientScreenRect(HWND hwnd);
// The part of a window that shows on the screen (screen coordinates):
// the client area or the whole window, less its children (client, with
// WS_CLIPCHILDREN) and every window above it but transparent children.
gdi::Region VisibleRegion(HWND hwnd, bool client);
std::vector<HWND> Children(HWND parent);  // top first
// A child window with WS_EX_TRANSPARENT: it clips none of its siblings
// (Painting.cpp).
bool Transparent(HWND hwnd);
void DrawFrame(HWND hwnd);
// Marks a screen area for repainting on every window it touches, and fills
// the desktop's part of it at once.
void ExposeScreen(const RECT& area);
// A window's own scroll bars (ScrollBars.cpp): drawn in its frame, taken
// off its client area, hit tested (HTVSCROLL, HTHSCROLL or HTNOWHERE), and
// forgotten with the window.
void DrawScrollBars(HWND hwnd, HDC windowDC);
void TakeScrollBars(HWND hwnd, RECT* client);
LRESULT ScrollBarHit(HWND hwnd, POINT screen);
void ForgetScrollBars(HWND hwnd);
// Asks for the window's frame to be drawn again with its next paint
// (Painting.cpp), so that many changes draw it once.
void InvalidateFrame(HWND hwnd);
// The next message for a loop of ours that holds the mouse for hwnd (the
// move and size loop, a scroll bar's press): false when the loop must end,
// as the capture or the window went, no more input will come, or WM_QUIT
// came (posted again for the loop outside).
bool NextCapturedMessage(HWND hwnd, MSG* msg);
bool TakeIdle(DWORD thread, HWND filter, UINT filterMin, UINT filterMax, bool remove, MSG* out);

}  // namespace platform::wm
