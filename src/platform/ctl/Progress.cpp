// The progress bar: a position within a range, drawn as blocks (or one
// smooth bar) from the left, or from the bottom when vertical. Stepping
// past the end starts again from the beginning.
#include <algorithm>

#include "platform/ctl/ControlState.h"
#include "platform/ctl/WinCommonControls.h"
#include "platform/gdi/WinImages.h"

namespace platform::ctl {
namespace {

struct Progress : ControlBase {
  int low = 0, high = 100, pos = 0, step = 10;
  COLORREF bar = CLR_DEFAULT, back = CLR_DEFAULT;
};

// The range in one value: low in the low word, high in the high word, each cut to 16 bits.
// PBM_GETRANGE gives the full values.
LRESULT PackedRange(const Progress& p) { return MAKELRESULT(static_cast<WORD>(p.low), static_cast<WORD>(p.high)); }

int SetPos(HWND hwnd, Progress& p, int pos) {
  int old = p.pos;
  // The range may be given reversed, and std::clamp needs its lower bound first, hence min and
  // max.
  p.pos = std::clamp(pos, std::min(p.low, p.high), std::max(p.low, p.high));
  if (p.pos != old) InvalidateRect(hwnd, nullptr, TRUE);
  return old;
}

LRESULT SetRange(HWND hwnd, Progress& p, int low, int high) {
  LRESULT old = PackedRange(p);
  p.low = low;
  p.high = high;
  // Both ends are set before the position is clamped to them. The repaint below is needed even if
  // the position stays, since it then fills another share of the bar.
  SetPos(hwnd, p, p.pos);
  InvalidateRect(hwnd, nullptr, TRUE);
  return old;
}

void Paint(HWND hwnd, const Progress& p) {
  ControlPaint paint(hwnd, p.font);
  HDC dc = paint.dc();
  RECT c = paint.client();
  HBRUSH back = p.back == CLR_DEFAULT ? GetSysColorBrush(COLOR_3DFACE) : CreateSolidBrush(p.back);
  FillRect(dc, &c, back);
  // System brushes belong to the system; only one made here is deleted.
  if (p.back != CLR_DEFAULT) DeleteObject(back);
  DrawEdge(dc, &c, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  InflateRect(&c, -1, -1);
  int span = p.high - p.low;
  if (span <= 0 || c.right <= c.left || c.bottom <= c.top) return;
  bool vertical = (WindowStyle(hwnd) & PBS_VERTICAL) != 0;
  int length = vertical ? c.bottom - c.top : c.right - c.left;
  // The product is taken in 64 bits, as a wide range times the length can pass an int. Position 25
  // of 0 to 100 over 200 pixels fills 50.
  int filled = static_cast<int>(static_cast<long long>(p.pos - p.low) * length / span);
  HBRUSH bar = p.bar == CLR_DEFAULT ? GetSysColorBrush(COLOR_HIGHLIGHT) : CreateSolidBrush(p.bar);
  if (WindowStyle(hwnd) & PBS_SMOOTH) {
    RECT r = vertical ? RECT{c.left, c.bottom - filled, c.right, c.bottom} : RECT{c.left, c.top, c.left + filled, c.bottom};
    FillRect(dc, &r, bar);
  } else {
    // Blocks two thirds as long as the bar is thick, 2 pixels apart.
    int thick = vertical ? c.right - c.left : c.bottom - c.top;
    int block = std::max(2, thick * 2 / 3);
    // A block that starts before the filled length is drawn whole, up to the bar's end. With a bar
    // 15 thick, blocks are 10 long and start every 12 pixels, so 50 filled pixels give five, the
    // last from 48 to 58.
    for (int at = 0; at < filled; at += block + 2) {
      int end = std::min(at + block, length);
      RECT r = vertical ? RECT{c.left, c.bottom - end, c.right, c.bottom - at} : RECT{c.left + at, c.top, c.left + end, c.bottom};
      FillRect(dc, &r, bar);
    }
  }
  if (p.bar != CLR_DEFAULT) DeleteObject(bar);
}

LRESULT Handle(HWND hwnd, Progress& p, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Each half is signed: 0xFFF6 means -10.
    case PBM_SETRANGE: return SetRange(hwnd, p, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
    case PBM_SETRANGE32: return SetRange(hwnd, p, static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE:
      if (auto* r = reinterpret_cast<PBRANGE*>(lParam)) *r = PBRANGE{p.low, p.high};
      return wParam ? p.low : p.high;
    case PBM_SETPOS: return SetPos(hwnd, p, static_cast<int>(wParam));
    case PBM_DELTAPOS: return SetPos(hwnd, p, p.pos + static_cast<int>(wParam));
    case PBM_GETPOS: return p.pos;
    case PBM_SETSTEP: {
      int old = p.step;
      p.step = static_cast<int>(wParam);
      return old;
    }
    case PBM_STEPIT: {
      int next = p.pos + p.step, span = p.high - p.low;
      // Overshoot is carried round: at 95 with step 10 in 0 to 100, next is 105 and becomes 5.
      // Landing exactly on 100 stays there, and a negative step wraps from the low end the same
      // way. An empty or reversed range is left to the clamp in SetPos.
      if (span > 0 && next > p.high) next = p.low + (next - p.high) % span;
      if (span > 0 && next < p.low) next = p.high - (p.low - next) % span;
      return SetPos(hwnd, p, next);
    }
    case PBM_SETBARCOLOR:
    case PBM_SETBKCOLOR: {
      COLORREF& slot = message == PBM_SETBARCOLOR ? p.bar : p.back;
      COLORREF old = slot;
      slot = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return static_cast<LRESULT>(old);
    }
    case WM_PAINT: Paint(hwnd, p); return 0;
    // Paint fills the whole client area itself, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST: return HTCLIENT;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterProgress() { RegisterControlClass(PROGRESS_CLASS, ControlProc<Progress, Handle>, COLOR_3DFACE); }

}  // namespace platform::ctl
