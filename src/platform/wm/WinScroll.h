#pragma once
// Scroll bars: the two a window with WS_VSCROLL or WS_HSCROLL shows in its
// frame (inside the client edge, right of and below the client area), and
// the one a SCROLLBAR control is. Each has a range, a page and a position;
// the thumb is as long against the track as the page is against the range.
// A bar whose range does not scroll is taken away (the style bit goes off
// and the client area grows), or greyed with SIF_DISABLENOSCROLL.
//
// A press on a bar runs a loop of its own until the button goes up: the
// arrows and the track send their SB_* code at once and again while held
// (the first repeat after kScrollFirstDelay, then every kScrollRepeat, on
// the platform clock), and the thumb follows the mouse with SB_THUMBTRACK
// and ends with SB_THUMBPOSITION; each press ends with SB_ENDSCROLL. A
// window's own bars send WM_VSCROLL and WM_HSCROLL to it (lParam 0); a
// control sends them to its parent with its own handle.
//
// Moving pixels: ScrollWindowEx and ScrollDC copy what is on the screen and
// leave only the area uncovered (and what could not be copied, being hidden)
// to repaint.
#include "platform/wm/WinPaint.h"
#include "platform/wm/WinWindowManager.h"

// Scroll requests (the low word of WM_VSCROLL and WM_HSCROLL).
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

// Which bar.
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3

#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

struct SCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
};
typedef SCROLLINFO* LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

// EnableScrollBar: which arrows are greyed.
#define ESB_ENABLE_BOTH 0x0000
#define ESB_DISABLE_LEFT 0x0001
#define ESB_DISABLE_UP 0x0001
#define ESB_DISABLE_RIGHT 0x0002
#define ESB_DISABLE_DOWN 0x0002
#define ESB_DISABLE_BOTH 0x0003
#define ESB_DISABLE_LTUP ESB_DISABLE_LEFT
#define ESB_DISABLE_RTDN ESB_DISABLE_RIGHT

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);

// The scroll bar control.
#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L
#define SBS_TOPALIGN 0x0002L
#define SBS_LEFTALIGN 0x0002L
#define SBS_BOTTOMALIGN 0x0004L
#define SBS_RIGHTALIGN 0x0004L
#define SBS_SIZEBOX 0x0008L
#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define SBM_ENABLE_ARROWS 0x00E4
#define SBM_SETRANGEREDRAW 0x00E6
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA
#define WM_CTLCOLORSCROLLBAR 0x0137

// The wheel: WM_MOUSEWHEEL (wParam: keys in the low word, the signed
// distance in the high word, WHEEL_DELTA a notch; lParam: the cursor in
// screen coordinates) goes to the focus window; DefWindowProc passes it on
// to the parent, so it climbs until a window takes it. WM_MOUSEHWHEEL is
// the sideways wheel (positive to the right).
#define WM_MOUSEHWHEEL 0x020E
#define WHEEL_DELTA 120
#define GET_WHEEL_DELTA_WPARAM(wParam) (static_cast<short>(HIWORD(wParam)))
#define SPI_GETWHEELSCROLLLINES 0x0068
#define SPI_SETWHEELSCROLLLINES 0x0069
#define SPI_GETWHEELSCROLLCHARS 0x006C
#define WHEEL_PAGESCROLL 0xFFFFFFFFu

// ScrollWindowEx flags.
#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATE 0x0002
#define SW_ERASE 0x0004

// Moves a part of the client area (scroll, all of it when null) by dx, dy,
// limited to clip; the area left to repaint goes to update and updateRect
// (either may be null) and, with SW_INVALIDATE, to the update region. A
// pending update region inside the scrolled part moves with it. Answers
// the kind of region left (NULLREGION, SIMPLEREGION, COMPLEXREGION).
int ScrollWindowEx(HWND hwnd, int dx, int dy, LPCRECT scroll, LPCRECT clip, HRGN update, LPRECT updateRect,
                   UINT flags);
// The same on a DC's surface, in its logical coordinates; nothing is
// invalidated.
BOOL ScrollDC(HDC dc, int dx, int dy, LPCRECT scroll, LPCRECT clip, HRGN update, LPRECT updateRect);

namespace platform {

// Waits between the press of an arrow or the track and its first repeat,
// and between repeats (milliseconds of the platform clock).
constexpr DWORD kScrollFirstDelay = 250;
constexpr DWORD kScrollRepeat = 50;

// A wheel notch or part of one at the cursor (screen coordinates), routed
// as the system does: to the focus window (the active window without
// one), then up its parents until one takes it. delta: WHEEL_DELTA a notch
// away from the user (up) or to the right.
void InjectMouseWheel(int delta, bool horizontal, POINT screen);

// The lines (or, sideways, characters) a control scrolls for a wheel
// distance, as SystemParametersInfo sets it: away from the user is
// negative (towards the start). The part of a notch left over is kept per
// window and direction, so that fine wheels add up.
int WheelLines(HWND hwnd, int delta, bool horizontal, int page);

// For the SCROLLBAR control (ctl/): paints a bar of a window in a DC's
// coordinates, and runs the loop of a press on it.
void PaintScrollBar(HWND hwnd, int bar, HDC dc, const RECT& area);
void TrackScrollBar(HWND hwnd, int bar, POINT screen);

}  // namespace platform
