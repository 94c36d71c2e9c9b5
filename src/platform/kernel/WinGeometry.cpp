// Window geometry, z-order, visibility, activation and the foreground window.
#include "platform/kernel/MessagesInternal.h"

#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinSync.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <unistd.h>

using namespace platform::messages;

namespace {

// The style after a show command: visibility and the minimised and
// maximised states.
DWORD StyleAfterShow(DWORD style, int command) {
  constexpr DWORD kStates = WS_MINIMIZE | WS_MAXIMIZE;
  switch (command) {
    case SW_HIDE:
      return style & ~static_cast<DWORD>(WS_VISIBLE);
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      return (style & ~kStates) | WS_MINIMIZE | WS_VISIBLE;
    case SW_SHOWMAXIMIZED:
      return (style & ~kStates) | WS_MAXIMIZE | WS_VISIBLE;
    case SW_SHOW:
    case SW_SHOWNA:
      return style | WS_VISIBLE;
    default:  // normal, restore, no-activate, default
      return (style & ~kStates) | WS_VISIBLE;
  }
}

bool HasStyle(HWND hwnd, DWORD bits) {
  Registry& r = WindowRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto window = LookupLocked(r, hwnd);
  return window && (window->style & bits) != 0;
}

// The window itself, or its last ancestor; the registry's mutex must be held.
std::shared_ptr<Window> TopLevelLocked(Registry& r, std::shared_ptr<Window> window) {
  // With the window manager, an owned window (no WS_CHILD) is top-level.
  const bool screenPlaced = platform::WindowManager() != nullptr;
  while (window && !(screenPlaced && !(window->style & WS_CHILD)))
    if (auto parent = LookupLocked(r, window->parent))
      window = parent;
    else
      break;
  return window;
}

// Siblings of a window (same parent), the window itself included; the
// registry's mutex must be held.
std::vector<std::shared_ptr<Window>> SiblingsLocked(Registry& r, HWND parent) {
  std::vector<std::shared_ptr<Window>> found;
  for (const Slot& slot : r.slots)
    if (slot.window && !slot.window->destroying && slot.window->parent == parent) found.push_back(slot.window);
  return found;
}

bool Above(const Window& a, const Window& b) {
  bool aTop = (a.exStyle & WS_EX_TOPMOST) != 0, bTop = (b.exStyle & WS_EX_TOPMOST) != 0;
  return aTop != bTop ? aTop : a.z > b.z;
}

// Moves the window in z-order as SetWindowPos's insert-after says.
void PlaceLocked(Registry& r, Window& window, HWND after) {
  if (after == HWND_TOPMOST) {
    window.exStyle |= WS_EX_TOPMOST;
    window.z = ++r.topZ;
  } else if (after == HWND_NOTOPMOST) {
    window.exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
    window.z = ++r.topZ;
  } else if (after == HWND_TOP) {
    window.z = ++r.topZ;
  } else if (after == HWND_BOTTOM) {
    window.exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
    window.z = --r.bottomZ;
  } else if (auto above = LookupLocked(r, after); above && above->parent == window.parent) {
    // Just below the given sibling: halfway to the next one down.
    double below = above->z - 1;
    for (const auto& sibling : SiblingsLocked(r, window.parent))
      if (sibling.get() != &window && sibling.get() != above.get() && sibling->z < above->z)
        below = std::max(below, sibling->z);
    window.z = (above->z + below) / 2;
    window.exStyle = (window.exStyle & ~static_cast<DWORD>(WS_EX_TOPMOST)) | (above->exStyle & WS_EX_TOPMOST);
  }
}

// The frame of a window as the window manager draws it (none without one).
RECT InsetsLocked(const Window& w) {
  const platform::WindowManagerHooks* wm = platform::WindowManager();
  if (!wm || !wm->nonClientInsets) return RECT{0, 0, 0, 0};
  return wm->nonClientInsets(w.style, w.exStyle, (w.style & WS_CHILD) != 0);
}

void NotifyChanged(HWND hwnd, const RECT& oldRect, bool wasVisible) {
  const platform::WindowManagerHooks* wm = platform::WindowManager();
  if (wm && wm->changed && IsWindow(hwnd)) wm->changed(hwnd, oldRect, wasVisible);
}

RECT WindowRectNow(HWND hwnd) {
  RECT r{0, 0, 0, 0};
  GetWindowRect(hwnd, &r);
  return r;
}

}  // namespace

BOOL ShowWindow(HWND hwnd, int command) {
  auto window = LookupOrFail(hwnd);
  if (!window) return FALSE;
  bool was, show;
  {
    std::lock_guard<std::mutex> lock(WindowRegistry().mutex);
    was = (window->style & WS_VISIBLE) != 0;
    window->style = StyleAfterShow(window->style, command);
    show = (window->style & WS_VISIBLE) != 0;
  }
  if (was != show) SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  if (was != show) NotifyChanged(hwnd, WindowRectNow(hwnd), was);
  return was ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) { return HasStyle(hwnd, WS_MINIMIZE) ? TRUE : FALSE; }
BOOL IsZoomed(HWND hwnd) { return HasStyle(hwnd, WS_MAXIMIZE) ? TRUE : FALSE; }

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  Registry& r = WindowRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto window = LookupLocked(r, hwnd);
  if (!window || !rect) {
    SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  LONG left = 0, top = 0;
  // With the window manager, a window without WS_CHILD is placed on the
  // screen even when it has an owner.
  const bool screenPlaced = platform::WindowManager() != nullptr;
  for (auto w = window; w; w = LookupLocked(r, w->parent)) {
    left += w->x;
    top += w->y;
    if (screenPlaced && !(w->style & WS_CHILD)) break;
    if (auto parent = LookupLocked(r, w->parent); parent && (w->style & WS_CHILD)) {
      RECT in = InsetsLocked(*parent);
      left += in.left;
      top += in.top;
    }
  }
  *rect = RECT{left, top, left + window->cx, top + window->cy};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  Registry& r = WindowRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto window = LookupLocked(r, hwnd);
  if (!window || !rect) {
    SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  RECT in = InsetsLocked(*window);
  *rect = RECT{0, 0, std::max<LONG>(0, window->cx - in.left - in.right), std::max<LONG>(0, window->cy - in.top - in.bottom)};
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto window = LookupOrFail(hwnd);
  if (!window) return FALSE;
  RECT before = WindowRectNow(hwnd);
  bool wasVisible = IsWindowVisible(hwnd) != FALSE;
  bool restacked = !(flags & SWP_NOZORDER);
  bool moved = false, sized = false, topLevel;
  LONG newX, newY, newCx, newCy;
  DWORD style;
  {
    Registry& r = WindowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    topLevel = !LookupLocked(r, window->parent);
    if (!(flags & SWP_NOMOVE) && (window->x != x || window->y != y)) {
      window->x = x;
      window->y = y;
      moved = true;
    }
    if (!(flags & SWP_NOSIZE) && (window->cx != std::max(0, cx) || window->cy != std::max(0, cy))) {
      window->cx = std::max(0, cx);
      window->cy = std::max(0, cy);
      sized = true;
    }
    if (!(flags & SWP_NOZORDER)) PlaceLocked(r, *window, insertAfter);
    newX = window->x;
    newY = window->y;
    newCx = window->cx;
    newCy = window->cy;
    style = window->style;
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOWNA);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  if (moved) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(newX, newY));
  if (sized) {
    RECT client{0, 0, newCx, newCy};
    GetClientRect(hwnd, &client);
    SendMessage(hwnd, WM_SIZE, (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                MAKELPARAM(client.right, client.bottom));
  }
  if (moved || sized || restacked || (flags & (SWP_FRAMECHANGED | SWP_SHOWWINDOW | SWP_HIDEWINDOW)))
    NotifyChanged(hwnd, before, wasVisible);
  if (!(flags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)) && topLevel && window->queue->threadId == CurrentThreadId() &&
      IsWindow(hwnd))
    SetActiveWindow(hwnd);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace platform {

std::vector<HWND> ChildrenInZOrder(HWND parent) {
  Registry& r = WindowRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::vector<std::shared_ptr<Window>> found;
  if (platform::WindowManager()) {
    // The screen's view: owned windows are top-level, children are WS_CHILD.
    for (const Slot& slot : r.slots) {
      const auto& w = slot.window;
      if (!w || w->destroying) continue;
      bool child = (w->style & WS_CHILD) && LookupLocked(r, w->parent);
      if (parent ? (child && w->parent == parent) : !child) found.push_back(w);
    }
  } else {
    for (const auto& w : SiblingsLocked(r, parent))
      if (parent || !LookupLocked(r, w->parent)) found.push_back(w);
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return Above(*a, *b); });
  std::vector<HWND> out;
  for (const auto& w : found) out.push_back(w->hwnd);
  return out;
}

}  // namespace platform

HWND GetTopWindow(HWND parent) {
  Registry& r = WindowRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (parent && !LookupLocked(r, parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  std::shared_ptr<Window> top;
  for (const auto& w : SiblingsLocked(r, parent))
    if (parent || !LookupLocked(r, w->parent))
      if (!top || Above(*w, *top)) top = w;
  return top ? top->hwnd : nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
  std::shared_ptr<Window> target;
  if (hwnd) {
    Registry& r = WindowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    target = TopLevelLocked(r, LookupLocked(r, hwnd));
    if (!target) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  Queue& queue = CurrentQueue();
  if (target && target->queue.get() != &queue) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  HWND next = target ? target->hwnd : nullptr;
  HWND previous;
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    previous = queue.active;
    queue.active = next;
  }
  if (previous && !IsWindow(previous)) previous = nullptr;
  if (previous == next) return previous;
  if (previous) SendMessage(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(previous)), reinterpret_cast<LPARAM>(next));
  if (next) SendMessage(next, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(next)), reinterpret_cast<LPARAM>(previous));
  return previous;
}

HWND GetActiveWindow() {
  Queue& queue = CurrentQueue();
  HWND active;
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    active = queue.active;
  }
  return IsWindow(active) ? active : nullptr;
}

BOOL BringWindowToTop(HWND hwnd) {
  std::shared_ptr<Window> window;
  bool activate;
  {
    Registry& r = WindowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    window = LookupLocked(r, hwnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    window->z = ++r.topZ;
    activate = !LookupLocked(r, window->parent) && window->queue->threadId == t_state.id && t_state.id != 0;
  }
  if (activate) SetActiveWindow(hwnd);
  return TRUE;
}

BOOL IsWindowVisible(HWND hwnd) {
  Registry& r = WindowRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto window = LookupLocked(r, hwnd);
  if (!window) return FALSE;
  for (; window; window = LookupLocked(r, window->parent))
    if (!(window->style & WS_VISIBLE)) return FALSE;
  return TRUE;
}

BOOL SetForegroundWindow(HWND hwnd) {
  HWND top;
  {
    Registry& r = WindowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto window = TopLevelLocked(r, LookupLocked(r, hwnd));
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    top = window->hwnd;
    r.foreground = top;
  }
  return BringWindowToTop(top);
}

HWND GetForegroundWindow() {
  HWND foreground;
  {
    Registry& r = WindowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    foreground = r.foreground;
  }
  return IsWindow(foreground) ? foreground : nullptr;
}
