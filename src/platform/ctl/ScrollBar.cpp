// The scroll bar control: a bar that fills its window (SBS_VERT or
// SBS_HORZ), with the state and the press loop of the window manager's
// bars (SB_CTL); its requests go to the parent with the control's handle.
#include "platform/ctl/ControlState.h"
#include "platform/ctl/WinControls.h"

namespace platform::ctl {
namespace {

struct ScrollBarState : ControlBase {};

LRESULT Message(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case SBM_SETPOS: return SetScrollPos(hwnd, SB_CTL, static_cast<int>(wParam), static_cast<BOOL>(lParam));
    case SBM_GETPOS: return GetScrollPos(hwnd, SB_CTL);
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      int old = GetScrollPos(hwnd, SB_CTL);
      SetScrollRange(hwnd, SB_CTL, static_cast<int>(wParam), static_cast<int>(lParam), message == SBM_SETRANGEREDRAW);
      return old;
    }
    case SBM_GETRANGE:
      return GetScrollRange(hwnd, SB_CTL, reinterpret_cast<LPINT>(wParam), reinterpret_cast<LPINT>(lParam));
    case SBM_ENABLE_ARROWS: return EnableScrollBar(hwnd, SB_CTL, static_cast<UINT>(wParam));
    case SBM_SETSCROLLINFO:
      return SetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPCSCROLLINFO>(lParam), static_cast<BOOL>(wParam));
    case SBM_GETSCROLLINFO: return GetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPSCROLLINFO>(lParam));
    default: return 0;
  }
}

LRESULT Handle(HWND hwnd, ScrollBarState&, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= SBM_SETPOS && message <= SBM_GETSCROLLINFO) return Message(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE: {
      // A control starts with nothing to scroll.
      SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_POS | SIF_PAGE, 0, 0, 0, 0, 0};
      SetScrollInfo(hwnd, SB_CTL, &info, FALSE);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      PaintScrollBar(hwnd, SB_CTL, dc, r);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd, &p);
      TrackScrollBar(hwnd, SB_CTL, p);
      return 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterScrollBar() { RegisterControlClass("ScrollBar", ControlProc<ScrollBarState, Handle>, COLOR_SCROLLBAR); }

}  // namespace platform::ctl
