// The scroll bars of windows and of the SCROLLBAR control: their state,
// geometry, painting and the loop of a press on them; and the wheel.
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/kernel/WinClock.h"
#include "platform/wm/WinScroll.h"
#include "platform/wm/WmState.h"

namespace platform::wm {
namespace {

enum class Part { None, First, PageFirst, Thumb, PageLast, Last };

struct Bar {
  int min = 0;
  int max = 100;  // a window's bar scrolls 0..100 until it is told otherwise
  int page = 0;
  int pos = 0;
  int trackPos = 0;
  UINT arrows = ESB_ENABLE_BOTH;  // greyed arrows (EnableScrollBar)
  Part pressed = Part::None;
  bool dragging = false;
};

struct Bars {
  Bar bar[3];  // SB_HORZ, SB_VERT, SB_CTL
  int wheelRest[2] = {0, 0};  // vertical, sideways: part of a notch not yet scrolled
};

std::mutex& BarsMutex() {
  static auto* m = new std::mutex;
  return *m;
}

std::map<HWND, Bars>& AllBars() {
  static auto* bars = new std::map<HWND, Bars>;
  return *bars;
}

Bar Copy(HWND hwnd, int which) {
  std::lock_guard<std::mutex> lock(BarsMutex());
  return AllBars()[hwnd].bar[which];
}

template <class Fn>
auto Change(HWND hwnd, int which, Fn&& fn) {
  std::lock_guard<std::mutex> lock(BarsMutex());
  return fn(AllBars()[hwnd].bar[which]);
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

// The highest position: with a page, the one that shows the last page.
int MaxPos(const Bar& b) { return b.page > 0 ? std::max(b.min, b.max - b.page + 1) : b.max; }
bool Scrolls(const Bar& b) { return MaxPos(b) > b.min; }
int Clamp(const Bar& b, int pos) { return std::clamp(pos, b.min, std::max(b.min, MaxPos(b))); }

bool Vertical(HWND hwnd, int which) {
  return which == SB_VERT || (which == SB_CTL && (StyleOf(hwnd) & SBS_VERT));
}

// Where a bar is, in window coordinates for a window's bars, in client
// coordinates for the control; empty when the window shows no such bar.
RECT BarArea(HWND hwnd, int which) {
  if (which == SB_CTL) {
    RECT r{0, 0, 0, 0};
    GetClientRect(hwnd, &r);
    return r;
  }
  DWORD style = StyleOf(hwnd);
  RECT c = platform::ClientAreaInWindow(hwnd);
  if (which == SB_VERT && (style & WS_VSCROLL))
    return RECT{c.right, c.top, c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom};
  if (which == SB_HORZ && (style & WS_HSCROLL))
    return RECT{c.left, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
  return RECT{0, 0, 0, 0};
}

struct Layout {
  RECT first, pageFirst, thumb, pageLast, last;
  bool thumbShown = false;
};

constexpr int kMinThumb = 8;

// The parts of a bar in area, with the thumb at pos. Arrows are square
// until the bar is too short for two, then share its length.
Layout LayOut(const RECT& area, bool vertical, const Bar& b, int pos) {
  Layout l{};
  int length = vertical ? area.bottom - area.top : area.right - area.left;
  int across = vertical ? area.right - area.left : area.bottom - area.top;
  int arrow = std::min(across, length / 2);
  int track = length - 2 * arrow;
  int thumb = 0, offset = 0;
  if (Scrolls(b) && track > 0) {
    int range = b.max - b.min + 1;
    thumb = b.page > 0 ? std::max(kMinThumb, static_cast<int>(static_cast<long long>(track) * b.page / range)) : across;
    if (thumb > track) thumb = 0;
    if (thumb > 0)
      offset = static_cast<int>(static_cast<long long>(track - thumb) * (Clamp(b, pos) - b.min) / (MaxPos(b) - b.min));
  }
  l.thumbShown = thumb > 0;
  // Positions along the bar, from its start.
  int a0 = arrow, t0 = arrow + offset, t1 = t0 + thumb, a1 = length - arrow;
  auto span = [&](int from, int to) {
    return vertical ? RECT{area.left, area.top + from, area.right, area.top + to}
                    : RECT{area.left + from, area.top, area.left + to, area.bottom};
  };
  l.first = span(0, a0);
  l.last = span(a1, length);
  if (l.thumbShown) {
    l.pageFirst = span(a0, t0);
    l.thumb = span(t0, t1);
    l.pageLast = span(t1, a1);
  } else {
    l.pageFirst = span(a0, a1);
    l.thumb = span(a0, a0);
    l.pageLast = span(a1, a1);
  }
  return l;
}

Part PartAt(const Layout& l, POINT p) {
  if (PtInRect(&l.first, p)) return Part::First;
  if (PtInRect(&l.last, p)) return Part::Last;
  if (!l.thumbShown) return Part::None;
  if (PtInRect(&l.thumb, p)) return Part::Thumb;
  if (PtInRect(&l.pageFirst, p)) return Part::PageFirst;
  if (PtInRect(&l.pageLast, p)) return Part::PageLast;
  return Part::None;
}

bool Usable(HWND hwnd, const Bar& b) {
  return Scrolls(b) && b.arrows != ESB_DISABLE_BOTH && IsWindowEnabled(hwnd);
}

void Paint(HWND hwnd, int which, HDC dc, const RECT& area) {
  if (gdi::Empty(area)) return;
  Bar b = Copy(hwnd, which);
  bool vertical = Vertical(hwnd, which);
  bool usable = Usable(hwnd, b);
  Layout l = LayOut(area, vertical, b, b.dragging ? b.trackPos : b.pos);
  auto arrow = [&](RECT r, UINT direction, Part part, UINT greyed) {
    UINT state = direction | (b.pressed == part ? DFCS_PUSHED : 0) | ((!usable || (b.arrows & greyed)) ? DFCS_INACTIVE : 0);
    DrawFrameControl(dc, &r, DFC_SCROLL, state);
  };
  arrow(l.first, vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT, Part::First, ESB_DISABLE_UP);
  arrow(l.last, vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT, Part::Last, ESB_DISABLE_DOWN);
  HBRUSH track = GetSysColorBrush(COLOR_SCROLLBAR), pressed = GetSysColorBrush(COLOR_3DDKSHADOW);
  FillRect(dc, &l.pageFirst, b.pressed == Part::PageFirst ? pressed : track);
  FillRect(dc, &l.pageLast, b.pressed == Part::PageLast ? pressed : track);
  if (usable && l.thumbShown) {
    RECT thumb = l.thumb;
    DrawFrameControl(dc, &thumb, DFC_BUTTON, DFCS_BUTTONPUSH);
  }
}

// Draws a bar as it is now, at once: a window's in its frame, the
// control's in its client area.
void Redraw(HWND hwnd, int which) {
  if (!IsWindowVisible(hwnd)) return;
  HDC dc = which == SB_CTL ? GetDC(hwnd) : GetWindowDC(hwnd);
  if (!dc) return;
  Paint(hwnd, which, dc, BarArea(hwnd, which));
  ReleaseDC(hwnd, dc);
}

// Shows or takes away a window's bar: the style bit, and the frame worked
// out again so that the client area makes room or grows.
void Show(HWND hwnd, int which, bool show) {
  DWORD bit = which == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  DWORD style = StyleOf(hwnd);
  if (((style & bit) != 0) == show) return;
  SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(show ? (style | bit) : (style & ~bit)));
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

bool BarIndex(int which) { return which == SB_HORZ || which == SB_VERT || which == SB_CTL; }

// Sends a scroll request where the bar's owner hears it.
void Request(HWND hwnd, int which, int code, int pos) {
  bool vertical = Vertical(hwnd, which);
  HWND to = which == SB_CTL ? GetParent(hwnd) : hwnd;
  LPARAM from = which == SB_CTL ? reinterpret_cast<LPARAM>(hwnd) : 0;
  SendMessage(to, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)), from);
}

int CodeOf(Part part) {
  switch (part) {
    case Part::First: return SB_LINEUP;
    case Part::Last: return SB_LINEDOWN;
    case Part::PageFirst: return SB_PAGEUP;
    case Part::PageLast: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
  }
}

// The bar's area in screen coordinates.
RECT ScreenArea(HWND hwnd, int which) {
  RECT a = BarArea(hwnd, which);
  RECT origin = which == SB_CTL ? ClientScreenRect(hwnd) : WindowRectOf(hwnd);
  OffsetRect(&a, origin.left, origin.top);
  return a;
}

// Where the thumb's leading edge goes for the mouse at along (pixels from
// the bar's start, less where the thumb was grabbed), as a position.
int ThumbPosition(const Bar& b, const Layout& l, bool vertical, int edge) {
  int start = vertical ? l.first.bottom : l.first.right;
  int room = (vertical ? l.last.top - l.first.bottom : l.last.left - l.first.right) -
             (vertical ? l.thumb.bottom - l.thumb.top : l.thumb.right - l.thumb.left);
  if (room <= 0) return b.pos;
  long long span = MaxPos(b) - b.min;
  long long moved = std::clamp(edge - start, 0, room);
  return b.min + static_cast<int>((moved * span + room / 2) / room);
}

void SetPressed(HWND hwnd, int which, Part part) {
  bool changed = Change(hwnd, which, [part](Bar& b) {
    bool c = b.pressed != part;
    b.pressed = part;
    return c;
  });
  if (changed) Redraw(hwnd, which);
}

}  // namespace

void DrawScrollBars(HWND hwnd, HDC windowDC) {
  DWORD style = StyleOf(hwnd);
  if (style & WS_VSCROLL) Paint(hwnd, SB_VERT, windowDC, BarArea(hwnd, SB_VERT));
  if (style & WS_HSCROLL) Paint(hwnd, SB_HORZ, windowDC, BarArea(hwnd, SB_HORZ));
  if ((style & WS_VSCROLL) && (style & WS_HSCROLL)) {
    RECT v = BarArea(hwnd, SB_VERT), h = BarArea(hwnd, SB_HORZ);
    RECT corner{v.left, h.top, v.right, h.bottom};
    FillRect(windowDC, &corner, GetSysColorBrush(COLOR_3DFACE));
  }
}

void TakeScrollBars(HWND hwnd, RECT* client) {
  DWORD style = StyleOf(hwnd);
  if (style & WS_VSCROLL) client->right = std::max(client->left, client->right - GetSystemMetrics(SM_CXVSCROLL));
  if (style & WS_HSCROLL) client->bottom = std::max(client->top, client->bottom - GetSystemMetrics(SM_CYHSCROLL));
}

LRESULT ScrollBarHit(HWND hwnd, POINT screen) {
  for (int which : {SB_VERT, SB_HORZ}) {
    RECT a = ScreenArea(hwnd, which);
    if (PtInRect(&a, screen)) return which == SB_VERT ? HTVSCROLL : HTHSCROLL;
  }
  return HTNOWHERE;
}

void ForgetScrollBars(HWND hwnd) {
  std::lock_guard<std::mutex> lock(BarsMutex());
  AllBars().erase(hwnd);
}

}  // namespace platform::wm

using namespace platform::wm;

namespace platform {

void PaintScrollBar(HWND hwnd, int bar, HDC dc, const RECT& area) {
  if (BarIndex(bar)) Paint(hwnd, bar, dc, area);
}

// The loop of a press: the arrows and the track repeat on a timer of the
// thread while the mouse stays on the part pressed; the thumb follows the
// mouse along the bar.
void TrackScrollBar(HWND hwnd, int which, POINT screen) {
  if (!BarIndex(which)) return;
  Bar b = Copy(hwnd, which);
  if (!Usable(hwnd, b)) return;
  bool vertical = Vertical(hwnd, which);
  Layout l = LayOut(ScreenArea(hwnd, which), vertical, b, b.pos);
  Part part = PartAt(l, screen);
  if (part == Part::None) return;
  if ((part == Part::First && (b.arrows & ESB_DISABLE_UP)) || (part == Part::Last && (b.arrows & ESB_DISABLE_DOWN))) return;
  int grab = vertical ? screen.y - l.thumb.top : screen.x - l.thumb.left;
  SetCapture(hwnd);
  UINT_PTR timer = 0;
  if (part == Part::Thumb) {
    Change(hwnd, which, [](Bar& bar) {
      bar.dragging = true;
      bar.trackPos = bar.pos;
      return 0;
    });
    SetPressed(hwnd, which, part);
  } else {
    SetPressed(hwnd, which, part);
    Request(hwnd, which, CodeOf(part), 0);
    timer = SetTimer(nullptr, 0, kScrollFirstDelay, nullptr);
  }
  MSG msg;
  while (NextCapturedMessage(hwnd, &msg)) {
    if (msg.message == WM_TIMER && !msg.hwnd && msg.wParam == timer) {
      // Again while the mouse is on the part, which moves as the bar does.
      POINT p;
      GetCursorPos(&p);
      Layout now = LayOut(ScreenArea(hwnd, which), vertical, Copy(hwnd, which), Copy(hwnd, which).pos);
      bool on = PartAt(now, p) == part;
      SetPressed(hwnd, which, on ? part : Part::None);
      if (on) Request(hwnd, which, CodeOf(part), 0);
      timer = SetTimer(nullptr, timer, kScrollRepeat, nullptr);
      continue;
    }
    if (msg.message == WM_MOUSEMOVE && msg.hwnd == hwnd) {
      POINT p;
      GetCursorPos(&p);
      Bar now = Copy(hwnd, which);
      Layout at = LayOut(ScreenArea(hwnd, which), vertical, now, now.dragging ? now.trackPos : now.pos);
      if (part == Part::Thumb) {
        int pos = ThumbPosition(now, at, vertical, (vertical ? p.y : p.x) - grab);
        if (pos != now.trackPos) {
          Change(hwnd, which, [pos](Bar& bar) {
            bar.trackPos = pos;
            return 0;
          });
          Redraw(hwnd, which);
          Request(hwnd, which, SB_THUMBTRACK, pos);
        }
      } else {
        SetPressed(hwnd, which, PartAt(at, p) == part ? part : Part::None);
      }
      continue;
    }
    if (msg.message == WM_LBUTTONUP || msg.message == WM_CANCELMODE) {
      if (msg.message == WM_CANCELMODE) DispatchMessage(&msg);
      break;
    }
    if (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MBUTTONDBLCLK) continue;  // the loop owns the mouse
    if (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCRBUTTONDBLCLK) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  if (timer) KillTimer(nullptr, timer);
  if (GetCapture() == hwnd) ReleaseCapture();
  if (!IsWindow(hwnd)) return;
  // The track position still answers while the owner takes it.
  if (part == Part::Thumb) Request(hwnd, which, SB_THUMBPOSITION, Copy(hwnd, which).trackPos);
  if (!IsWindow(hwnd)) return;
  Change(hwnd, which, [](Bar& bar) {
    bar.dragging = false;
    bar.pressed = Part::None;
    return 0;
  });
  Redraw(hwnd, which);
  Request(hwnd, which, SB_ENDSCROLL, 0);
}

namespace {

// A window behind a modal box (disabled, or in a disabled window) turns
// nothing.
bool TakesWheel(HWND hwnd) {
  for (HWND w = hwnd; w; w = (GetWindowLong(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : nullptr)
    if (!IsWindowEnabled(w)) return false;
  return true;
}

}  // namespace

void InjectMouseWheel(int delta, bool horizontal, POINT screen) {
  State& s = Wm();
  HWND focus, capture;
  platform::KeyboardState keys;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.cursor = screen;
    s.messagePos = static_cast<DWORD>(MAKELONG(static_cast<SHORT>(screen.x), static_cast<SHORT>(screen.y)));
    focus = s.focus;
    capture = s.capture;
    std::copy(std::begin(s.keys), std::end(s.keys), keys.begin());
  }
  // As on this desktop, the wheel turns what is under the pointer; over
  // none of our windows it turns the focus.
  HWND target = IsWindow(capture) ? capture : WindowFromPoint(screen);
  if (!target) target = IsWindow(focus) ? focus : GetActiveWindow();
  if (!target || !TakesWheel(target)) return;
  WORD flags = 0;
  if (keys[VK_LBUTTON] & 0x80) flags |= MK_LBUTTON;
  if (keys[VK_RBUTTON] & 0x80) flags |= MK_RBUTTON;
  if (keys[VK_SHIFT] & 0x80) flags |= MK_SHIFT;
  if (keys[VK_CONTROL] & 0x80) flags |= MK_CONTROL;
  platform::PostInputMessage(target, horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL,
                             MAKEWPARAM(flags, static_cast<WORD>(static_cast<SHORT>(delta))),
                             MAKELPARAM(screen.x, screen.y), keys);
}

int WheelLines(HWND hwnd, int delta, bool horizontal, int page) {
  UINT perNotch = 3;
  SystemParametersInfo(horizontal ? SPI_GETWHEELSCROLLCHARS : SPI_GETWHEELSCROLLLINES, 0, &perNotch, 0);
  if (perNotch == 0) return 0;
  if (perNotch == WHEEL_PAGESCROLL) perNotch = static_cast<UINT>(std::max(1, page));
  int n = static_cast<int>(perNotch);
  std::lock_guard<std::mutex> lock(BarsMutex());
  int& rest = AllBars()[hwnd].wheelRest[horizontal ? 1 : 0];
  if ((rest > 0) != (delta > 0)) rest = 0;  // a turn the other way starts afresh
  rest += delta;
  int lines = rest * n / WHEEL_DELTA;
  rest -= lines * WHEEL_DELTA / n;
  return horizontal ? lines : -lines;
}

}  // namespace platform

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (!info || !IsWindow(hwnd) || !BarIndex(bar)) return 0;
  bool scrolls = false, changed = false;
  int pos = Change(hwnd, bar, [&](Bar& b) {
    Bar before = b;
    if (info->fMask & SIF_RANGE) {
      b.min = info->nMin;
      b.max = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE) b.page = static_cast<int>(std::min<UINT>(info->nPage, static_cast<UINT>(b.max - b.min + 1)));
    if (info->fMask & SIF_POS) b.pos = info->nPos;
    b.pos = Clamp(b, b.pos);
    scrolls = Scrolls(b);
    changed = b.min != before.min || b.max != before.max || b.page != before.page || b.pos != before.pos;
    return b.pos;
  });
  if (bar != SB_CTL && (info->fMask & (SIF_RANGE | SIF_PAGE))) {
    // A bar that has nothing to scroll goes away unless asked to stay greyed.
    bool show = scrolls || (info->fMask & SIF_DISABLENOSCROLL);
    DWORD style = StyleOf(hwnd);
    bool shown = (style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
    if (show != shown) {
      Show(hwnd, bar, show);
      return pos;
    }
  }
  // Drawn with the window's next paint, once for a burst of changes.
  if (redraw && changed) {
    if (bar == SB_CTL) InvalidateRect(hwnd, nullptr, FALSE);
    else InvalidateFrame(hwnd);
  }
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  if (!info || !IsWindow(hwnd) || !BarIndex(bar)) return FALSE;
  Bar b = Copy(hwnd, bar);
  if (info->fMask & SIF_RANGE) {
    info->nMin = b.min;
    info->nMax = b.max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = static_cast<UINT>(b.page);
  if (info->fMask & SIF_POS) info->nPos = b.pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = b.dragging ? b.trackPos : b.pos;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  if (!IsWindow(hwnd) || !BarIndex(bar)) return 0;
  int old = Copy(hwnd, bar).pos;
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &info, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  if (!IsWindow(hwnd) || !BarIndex(bar)) return 0;
  return Copy(hwnd, bar).pos;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  if (!IsWindow(hwnd) || !BarIndex(bar)) return FALSE;
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0};
  SetScrollInfo(hwnd, bar, &info, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
  if (!IsWindow(hwnd) || !BarIndex(bar)) return FALSE;
  Bar b = Copy(hwnd, bar);
  if (minPos) *minPos = b.min;
  if (maxPos) *maxPos = b.max;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!IsWindow(hwnd)) return FALSE;
  if (bar == SB_CTL) {
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  if (bar == SB_VERT || bar == SB_BOTH) Show(hwnd, SB_VERT, show != FALSE);
  if (bar == SB_HORZ || bar == SB_BOTH) Show(hwnd, SB_HORZ, show != FALSE);
  return bar >= SB_HORZ && bar <= SB_BOTH;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  if (!IsWindow(hwnd) || bar > SB_BOTH) return FALSE;
  BOOL changed = FALSE;
  for (int which : {SB_HORZ, SB_VERT, SB_CTL}) {
    if (!(static_cast<UINT>(which) == bar || (bar == SB_BOTH && which != SB_CTL))) continue;
    if (Change(hwnd, which, [arrows](Bar& b) {
          bool c = b.arrows != (arrows & ESB_DISABLE_BOTH);
          b.arrows = arrows & ESB_DISABLE_BOTH;
          return c;
        })) {
      changed = TRUE;
      Redraw(hwnd, which);
    }
  }
  return changed;
}
