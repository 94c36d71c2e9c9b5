// The trackbar: a thumb on a channel over a range. Keys move it by lines,
// pages or to the ends; a drag of the thumb tracks the pointer; a click on
// the channel moves a page towards it. Each move is reported to the parent
// as WM_HSCROLL (WM_VSCROLL when vertical) with the TB_* code, and the end
// of a key press or drag as TB_ENDTRACK. TBM_SETPOS reports nothing.
#include <algorithm>

#include "platform/ctl/ControlState.h"
#include "platform/ctl/WinCommonControls.h"

namespace platform::ctl {
namespace {

// Odd, so that the thumb has a middle pixel: half is 5, and the thumb runs from five pixels before
// its centre to five after.
constexpr int kThumbBreadth = 11;  // along the channel
// More than half a thumb, so the thumb stays inside the client area at both ends: at min its
// centre is at 8 and its left edge at 3.
constexpr int kInset = 8;          // channel ends from the client edges

// State of one control. min <= pos <= max must hold at all times, as std::clamp needs ordered
// bounds; Range, SetPos and TBM_SETPOS each restore it.
struct Trackbar : ControlBase {
  int min = 0, max = 100, pos = 0;
  int line = 1, page = 20, ticFreq = 1;
  bool dragging = false;
  // Set by a press on the channel. It moves nothing by itself, but lets the release send
  // TB_ENDTRACK.
  bool paging = false;
  // Subtracted from the pointer in a drag, so the thumb does not jump to centre itself on the
  // pointer when it is picked up.
  int grab = 0;  // pointer offset from the thumb's centre at the press
};

bool Vertical(HWND hwnd) { return (WindowStyle(hwnd) & TBS_VERT) != 0; }

// A strip four pixels thick through the middle of the client area. A horizontal client 200 wide
// gives 8 to 192, a length of 184.
RECT Channel(HWND hwnd) {
  RECT c;
  GetClientRect(hwnd, &c);
  if (Vertical(hwnd)) {
    int x = (c.left + c.right) / 2;
    return RECT{x - 2, c.top + kInset, x + 2, c.bottom - kInset};
  }
  int y = (c.top + c.bottom) / 2;
  return RECT{c.left + kInset, y - 2, c.right - kInset, y + 2};
}

int Length(HWND hwnd, const RECT& ch) { return Vertical(hwnd) ? ch.bottom - ch.top : ch.right - ch.left; }

// Where a position lies along the channel, in client coordinates.
int Offset(HWND hwnd, const Trackbar& t, int pos) {
  RECT ch = Channel(hwnd);
  // An empty range (min equal to max) would otherwise divide by zero.
  int span = std::max(1, t.max - t.min);
  // The product is formed in 64 bits, as a wide range times the length can pass an int. With
  // 0..100 over 184 pixels, position 25 lies 46 along, at client offset 54.
  int along = static_cast<int>(static_cast<long long>(pos - t.min) * Length(hwnd, ch) / span);
  return (Vertical(hwnd) ? ch.top : ch.left) + along;
}

// The inverse of Offset, rounded to the nearest position. Pointers beyond the channel give the end
// of the range.
int PositionAt(HWND hwnd, const Trackbar& t, int offset) {
  RECT ch = Channel(hwnd);
  int length = std::max(1, Length(hwnd, ch));
  int along = offset - (Vertical(hwnd) ? ch.top : ch.left);
  long long span = t.max - t.min;
  // Half the length is added away from zero because the division truncates towards it. With 0..100
  // over 184 pixels, 47 along gives (4700 + 92) / 184 = 26.
  int pos = t.min + static_cast<int>((along * span + (along >= 0 ? length / 2 : -length / 2)) / length);
  return std::clamp(pos, t.min, t.max);
}

RECT Thumb(HWND hwnd, const Trackbar& t) {
  RECT c;
  GetClientRect(hwnd, &c);
  // Only the place along the channel depends on pos; the place across it depends on the client
  // size alone.
  int at = Offset(hwnd, t, t.pos), half = kThumbBreadth / 2;
  if (Vertical(hwnd)) {
    int w = std::min(21, static_cast<int>(c.right - c.left) - 4), x = (c.left + c.right - w) / 2;
    return RECT{x, at - half, x + w, at + half + 1};
  }
  // At most 21 pixels across, less in a low control to leave two on each side: a client height of
  // 20 gives 16.
  int h = std::min(21, static_cast<int>(c.bottom - c.top) - 4), y = (c.top + c.bottom - h) / 2;
  return RECT{at - half, y, at + half + 1, y + h};
}

// SendMessage runs the parent's handler before it returns, so pos must already be the new one when
// this is called.
void Report(HWND hwnd, const Trackbar& t, int code) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  // Only the two thumb codes carry the position, and just its low 16 bits; a parent with a larger
  // range reads it by TBM_GETPOS.
  WORD high = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(t.pos) : 0;
  SendMessage(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, high), reinterpret_cast<LPARAM>(hwnd));
}

// Tells whether pos changed after clamping, so a drag reports only real steps and not every
// pointer message.
bool SetPos(HWND hwnd, Trackbar& t, int pos) {
  pos = std::clamp(pos, t.min, t.max);
  if (pos == t.pos) return false;
  t.pos = pos;
  InvalidateRect(hwnd, nullptr, TRUE);
  return true;
}

// A move by the user, reported with its code even when at the end already.
void Move(HWND hwnd, Trackbar& t, int pos, int code) {
  SetPos(hwnd, t, pos);
  Report(hwnd, t, code);
}

void Paint(HWND hwnd, const Trackbar& t) {
  ControlPaint paint(hwnd, t.font);
  HDC dc = paint.dc();
  RECT c = paint.client();
  FillRect(dc, &c, ParentBrush(hwnd, dc, WM_CTLCOLORSTATIC, COLOR_3DFACE));
  RECT ch = Channel(hwnd);
  DrawEdge(dc, &ch, EDGE_SUNKEN, BF_RECT);
  DWORD style = WindowStyle(hwnd);
  // A frequency of zero would keep the loop below on one value for ever.
  if ((style & TBS_AUTOTICKS) && !(style & TBS_NOTICKS) && t.ticFreq > 0) {
    RECT thumb = Thumb(hwnd, t);
    HBRUSH ink = GetSysColorBrush(COLOR_BTNTEXT);
    for (int v = t.min; v <= t.max; v += t.ticFreq) {
      int at = Offset(hwnd, t, v);
      // Ticks start two pixels past the thumb's far side and are three long, so the moving thumb
      // does not cover them.
      RECT tick = Vertical(hwnd) ? RECT{thumb.right + 2, at, thumb.right + 5, at + 1}
                                 : RECT{at, thumb.bottom + 2, at + 1, thumb.bottom + 5};
      FillRect(dc, &tick, ink);
      // Leaves before the step would pass max, which also keeps v from overflowing when max is
      // near INT_MAX. For 0..100 by 30 it ends at 90, since 90 > 70.
      if (v > t.max - t.ticFreq) break;
    }
  }
  if (!(style & TBS_NOTHUMB)) {
    RECT thumb = Thumb(hwnd, t);
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_3DFACE));
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
  }
  if (t.focused) {
    RECT f = c;
    DrawFocusRect(dc, &f);
  }
}

bool Key(HWND hwnd, Trackbar& t, WPARAM vk) {
  switch (vk) {
    case VK_LEFT:
    case VK_UP: Move(hwnd, t, t.pos - t.line, TB_LINEUP); return true;
    case VK_RIGHT:
    case VK_DOWN: Move(hwnd, t, t.pos + t.line, TB_LINEDOWN); return true;
    case VK_PRIOR: Move(hwnd, t, t.pos - t.page, TB_PAGEUP); return true;
    case VK_NEXT: Move(hwnd, t, t.pos + t.page, TB_PAGEDOWN); return true;
    case VK_HOME: Move(hwnd, t, t.min, TB_TOP); return true;
    case VK_END: Move(hwnd, t, t.max, TB_BOTTOM); return true;
    default: return false;
  }
}

void Press(HWND hwnd, Trackbar& t, POINT p) {
  SetFocus(hwnd);
  // SetFocus runs focus handlers at once, and one of them may destroy this control; its state must
  // not be touched then.
  if (!IsWindow(hwnd)) return;
  RECT thumb = Thumb(hwnd, t);
  int along = Vertical(hwnd) ? p.y : p.x;
  // Capture brings the moves and the release here even when the pointer has left the control.
  SetCapture(hwnd);
  if (PtInRect(&thumb, p)) {
    t.dragging = true;
    // A press at 57 on a thumb centred at 54 gives 3; a later move to 77 is then read as 74.
    t.grab = along - Offset(hwnd, t, t.pos);
    return;
  }
  t.paging = true;
  bool before = along < Offset(hwnd, t, t.pos);
  Move(hwnd, t, t.pos + (before ? -t.page : t.page), before ? TB_PAGEUP : TB_PAGEDOWN);
}

void EndPress(HWND hwnd, Trackbar& t) {
  if (!t.dragging && !t.paging) return;
  bool dragged = t.dragging;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; dragged keeps what is
  // still needed for the reports.
  t.dragging = t.paging = false;
  if (GetCapture() == hwnd) ReleaseCapture();
  if (dragged) Report(hwnd, t, TB_THUMBPOSITION);
  Report(hwnd, t, TB_ENDTRACK);
}

LRESULT Range(HWND hwnd, Trackbar& t, int min, int max, bool redraw) {
  t.min = min;
  // A max below min is raised to min: setting min to 50 with max 20 gives the range 50..50.
  t.max = std::max(min, max);
  t.pos = std::clamp(t.pos, t.min, t.max);
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

LRESULT TrackMessage(HWND hwnd, Trackbar& t, UINT message, WPARAM wParam, LPARAM lParam) {
  // A pointer only for the two rectangle messages; for the others lParam is a number and must not
  // be followed.
  auto* rect = reinterpret_cast<RECT*>(lParam);
  switch (message) {
    case TBM_GETPOS: return t.pos;
    case TBM_GETRANGEMIN: return t.min;
    case TBM_GETRANGEMAX: return t.max;
    case TBM_SETPOS:
      t.pos = std::clamp(static_cast<int>(lParam), t.min, t.max);
      if (wParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    // Each 16-bit half is taken as signed, so 0xFFF6 becomes -10.
    case TBM_SETRANGE: return Range(hwnd, t, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)), wParam);
    case TBM_SETRANGEMIN: return Range(hwnd, t, static_cast<int>(lParam), t.max, wParam);
    case TBM_SETRANGEMAX: return Range(hwnd, t, t.min, static_cast<int>(lParam), wParam);
    case TBM_SETTICFREQ:
      t.ticFreq = static_cast<int>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETPAGESIZE: {
      int old = t.page;
      t.page = static_cast<int>(lParam);
      return old;
    }
    case TBM_GETPAGESIZE: return t.page;
    case TBM_SETLINESIZE: {
      int old = t.line;
      t.line = static_cast<int>(lParam);
      return old;
    }
    case TBM_GETLINESIZE: return t.line;
    case TBM_GETTHUMBRECT:
      if (rect) *rect = Thumb(hwnd, t);
      return 0;
    case TBM_GETCHANNELRECT:
      if (rect) *rect = Channel(hwnd);
      return 0;
    default: return 0;
  }
}

LRESULT Handle(HWND hwnd, Trackbar& t, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= TBM_GETPOS && message <= TBM_GETCHANNELRECT) return TrackMessage(hwnd, t, message, wParam, lParam);
  switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_PAINT: Paint(hwnd, t); return 0;
    // Reported as erased because Paint fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_KEYDOWN:
      if (Key(hwnd, t, wParam)) return 0;
      break;
    case WM_KEYUP:
      if (wParam == VK_LEFT || wParam == VK_UP || wParam == VK_RIGHT || wParam == VK_DOWN || wParam == VK_PRIOR ||
          wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END) {
        Report(hwnd, t, TB_ENDTRACK);
        return 0;
      }
      break;
    case WM_LBUTTONDOWN: Press(hwnd, t, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_MOUSEMOVE:
      if (t.dragging) {
        int along = Vertical(hwnd) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        if (SetPos(hwnd, t, PositionAt(hwnd, t, along - t.grab))) Report(hwnd, t, TB_THUMBTRACK);
      }
      return 0;
    case WM_LBUTTONUP: EndPress(hwnd, t); return 0;
    // Losing the capture drops the press; a release that comes later finds both flags down and
    // EndPress does nothing.
    case WM_CAPTURECHANGED:
      t.dragging = t.paging = false;
      return 0;
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void RegisterTrackbar() { RegisterControlClass(TRACKBAR_CLASS, ControlProc<Trackbar, Handle>, COLOR_3DFACE); }

}  // namespace platform::ctl
