#pragma once
// Painting: update regions, WM_NCPAINT and WM_PAINT made only when the
// thread's queue is otherwise empty, and device contexts of windows and of
// the desktop. Windows paint straight onto the screen, each clipped to its
// visible part: the windows above it are cut out, but for transparent
// (WS_EX_TRANSPARENT) child windows, which paint after the siblings beneath
// them; its children are cut out only with WS_CLIPCHILDREN, and without it
// an invalidation reaches the children too, which repaint after their
// parent. Sibling child windows always clip one another, as if each had
// WS_CLIPSIBLINGS. The desktop DC
// draws on an overlay that is combined with the screen by XOR, so XOR
// drawing on it twice (focus rectangles, PATINVERT trackers) leaves the
// screen as it was whatever the windows painted meanwhile.
#include <atomic>
#include <string>
#include <vector>

#include "platform/gdi/GdiObjects.h"
#include "platform/wm/WinWindowManager.h"

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
BOOL ValidateRect(HWND hwnd, LPCRECT rect);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, LPCRECT rect, HRGN region, UINT flags);
BOOL ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT rect, LPCRECT clip);

namespace platform {

// The screen as the windows painted it, with the desktop overlay combined.
gdi::Surface ScreenPixels();
// Copies a rectangle of the screen (as ScreenPixels shows it, 0x00RRGGBB)
// to out, stride pixels a row; the part outside the screen is left alone.
void ReadScreen(const RECT& area, std::uint32_t* out, int stride);
// The rows ReadScreen has combined with the overlay (the others it copies).
long long& OverlayRowsCombined();
// The invalidations of a client area that looked for the children and
// siblings they reach, and the times the desktop overlay's used rows were
// counted again (a desktop DC released).
std::atomic<long long>& InvalidationsWalked();
// The idle looks of a queue (a WM_PAINT wanted) that took the window
// manager's lock to look for windows due to paint.
std::atomic<long long>& IdleScans();
// Those of them that walked every window of the window manager; the others
// went on through the thread's list of what was due at its last walk.
std::atomic<long long>& IdleWalks();
// The areas of the screen exposed (what a window left or uncovered given to
// the windows beneath and the desktop).
std::atomic<long long>& ScreenExposes();
std::atomic<long long>& OverlayRecounts();
// The paint calls of a window's last WM_PAINT (client coordinates).
std::vector<gdi::PaintEntry> LastPaint(HWND hwnd);
// Whether any window of the calling thread waits to be painted.
bool PaintPending();

}  // namespace platform
