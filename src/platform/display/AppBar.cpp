#include "platform/display/AppBar.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/display/SdlDisplay.h"

namespace {

struct Bar {
  HWND hwnd;
  UINT callback;
  UINT edge = ABE_TOP;
  std::optional<RECT> rect;  // once ABM_SETPOS placed it
};

struct Bars {
  std::mutex mutex;
  std::vector<Bar> bars;
  std::optional<RECT> usable;
};

Bars& Table() {
  static auto* t = new Bars;
  return *t;
}

RECT ScreenRect() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

RECT UsableLocked(const Bars& t) { return t.usable ? *t.usable : ScreenRect(); }

// Takes a bar's strip off an area.
void Reserve(RECT* area, UINT edge, const RECT& r) {
  switch (edge) {
    case ABE_LEFT: area->left = std::max(area->left, r.right); break;
    case ABE_TOP: area->top = std::max(area->top, r.bottom); break;
    case ABE_RIGHT: area->right = std::min(area->right, r.left); break;
    default: area->bottom = std::min(area->bottom, r.top); break;
  }
}

// The usable area less every placed bar but one.
RECT FreeAreaLocked(const Bars& t, HWND except) {
  RECT area = UsableLocked(t);
  for (const Bar& b : t.bars)
    if (b.hwnd != except && b.rect) Reserve(&area, b.edge, *b.rect);
  return area;
}

void UpdateWorkAreaLocked(const Bars& t) {
  RECT work = FreeAreaLocked(t, nullptr);
  if (work.right < work.left) work.right = work.left;
  if (work.bottom < work.top) work.bottom = work.top;
  SystemParametersInfo(SPI_SETWORKAREA, 0, &work, 0);
}

// How far a bar's rectangle reaches into the screen from its edge.
LONG Thickness(UINT edge, const RECT& r) {
  return (edge == ABE_LEFT || edge == ABE_RIGHT) ? r.right - r.left : r.bottom - r.top;
}

// Moves a proposed rectangle onto its edge of the free area, keeping its
// thickness.
RECT Fit(const RECT& free, UINT edge, RECT r) {
  int width = std::max<LONG>(0, r.right - r.left), height = std::max<LONG>(0, r.bottom - r.top);
  switch (edge) {
    case ABE_LEFT: r = RECT{free.left, free.top, free.left + width, free.bottom}; break;
    case ABE_TOP: r = RECT{free.left, free.top, free.right, free.top + height}; break;
    case ABE_RIGHT: r = RECT{free.right - width, free.top, free.right, free.bottom}; break;
    default: r = RECT{free.left, free.bottom - height, free.right, free.bottom}; break;
  }
  return r;
}

Bar* Find(Bars& t, HWND hwnd) {
  for (Bar& b : t.bars)
    if (b.hwnd == hwnd) return &b;
  return nullptr;
}

// The other bars learn that the bars moved; posted, so that no lock is held
// and no handler runs inside the caller's call.
void NotifyOthers(const std::vector<Bar>& bars, HWND except) {
  for (const Bar& b : bars)
    if (b.hwnd != except && IsWindow(b.hwnd) && b.callback) PostMessage(b.hwnd, b.callback, ABN_POSCHANGED, 0);
}

}  // namespace

UINT_PTR SHAppBarMessage(DWORD message, PAPPBARDATA data) {
  if (!data || data->cbSize < sizeof(APPBARDATA)) return 0;
  Bars& t = Table();
  std::vector<Bar> notify;
  HWND self = data->hWnd;
  UINT_PTR answer = TRUE;
  bool dockChanged = false, undock = false;
  RECT dockRect{};
  UINT dockEdge = 0;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    // A bar whose window is gone gives its strip back.
    size_t before = t.bars.size();
    std::erase_if(t.bars, [](const Bar& b) { return !IsWindow(b.hwnd); });
    if (t.bars.size() != before) UpdateWorkAreaLocked(t);
    Bar* bar = Find(t, self);
    switch (message) {
      case ABM_NEW:
        if (bar || !IsWindow(self)) return FALSE;
        t.bars.push_back(Bar{self, data->uCallbackMessage, ABE_TOP, std::nullopt});
        return TRUE;
      case ABM_REMOVE:
        if (!bar) return FALSE;
        undock = bar->rect.has_value();
        t.bars.erase(t.bars.begin() + (bar - t.bars.data()));
        UpdateWorkAreaLocked(t);
        notify = t.bars;
        break;
      case ABM_QUERYPOS:
      case ABM_SETPOS:
        if (!bar || data->uEdge > ABE_BOTTOM) return FALSE;
        data->rc = Fit(FreeAreaLocked(t, self), data->uEdge, data->rc);
        if (message == ABM_SETPOS) {
          bar->edge = data->uEdge;
          // No thickness: the bar gives its strip back (a floating bar) and
          // is no dock for the desktop either.
          const bool released = Thickness(data->uEdge, data->rc) == 0;
          undock = released && bar->rect.has_value();
          if (released)
            bar->rect.reset();
          else
            bar->rect = data->rc;
          UpdateWorkAreaLocked(t);
          notify = t.bars;
          dockChanged = !released;
          dockRect = data->rc;
          dockEdge = data->uEdge;
        }
        break;
      case ABM_GETSTATE: return ABS_ALWAYSONTOP;
      case ABM_GETTASKBARPOS: return FALSE;  // the desktop's own panels are not ours to describe
      case ABM_GETAUTOHIDEBAR: return 0;
      case ABM_SETAUTOHIDEBAR: return FALSE;
      case ABM_ACTIVATE:
      case ABM_WINDOWPOSCHANGED: return bar ? TRUE : FALSE;
      default: return FALSE;
    }
  }
  if (dockChanged) platform::SetHostDock(self, dockEdge, &dockRect);
  if (undock) platform::SetHostDock(self, 0, nullptr);
  NotifyOthers(notify, self);
  return answer;
}

namespace platform {

void SetDesktopUsableArea(const RECT& area) {
  Bars& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.usable = area;
  UpdateWorkAreaLocked(t);
}

RECT DesktopUsableArea() {
  Bars& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  return UsableLocked(t);
}

}  // namespace platform
