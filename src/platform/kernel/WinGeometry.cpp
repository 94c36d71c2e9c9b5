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
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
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
  ForEachWithParentLocked(r, parent, [&](const std::shared_ptr<Window>& w) {
    if (!w->destroying) found.push_back(w);
  });
  return found;
}

// A window's rectangle in screen coordinates; the mutex held.
RECT WindowRectLocked(Registry& r, const Window& window) {
  LONG left = 0, top = 0;
  // With the window manager, a window without WS_CHILD is placed on the
  // screen even when it has an owner.
  const bool screenPlaced = platform::WindowManager() != nullptr;
  for (const Window* w = &window; w;) {
    left += w->x;
    top += w->y;
    if (screenPlaced && !(w->style & WS_CHILD)) break;
    auto parent = LookupLocked(r, w->parent);
    if (parent && (w->style & WS_CHILD)) {
      left += parent->client.left;
      top += parent->client.top;
    }
    w = parent.get();
  }
  return RECT{left, top, left + window.cx, top + window.cy};
}

bool Above(const Window& a, const Window& b) {
  bool aTop = (a.exStyle & WS_EX_TOPMOST) != 0, bTop = (b.exStyle & WS_EX_TOPMOST) != 0;
  return aTop != bTop ? aTop : a.z > b.z;
}

// Whether a window shows: it and its parents up through the WS_CHILD
// windows are visible (an owned window shows by its own state); the mutex
// held.
bool ShowsLocked(Registry& r, std::shared_ptr<Window> window) {
  for (; window; window = (window->style & WS_CHILD) ? LookupLocked(r, window->parent) : nullptr)
    if (!(window->style & WS_VISIBLE)) return false;
  return true;
}

// Owned windows stay above their owner: raised after it, in their order.
void RaiseOwnedLocked(Registry& r, const Window& owner, int depth = 0) {
  if (!platform::WindowManager() || depth > 32) return;
  std::vector<std::shared_ptr<Window>> owned;
  ForEachWithParentLocked(r, owner.hwnd, [&](const std::shared_ptr<Window>& w) {
    if (!w->destroying && !(w->style & WS_CHILD)) owned.push_back(w);
  });
  std::sort(owned.begin(), owned.end(), [](const auto& a, const auto& b) { return a->z < b->z; });
  for (const auto& w : owned) {
    w->z = ++r.topZ;
    RaiseOwnedLocked(r, *w, depth + 1);
  }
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
    RaiseOwnedLocked(r, window);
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

BOOL IsIconic(HWND hwnd) { return HasStyle(hwnd, WS_MINIMIZE) ? TRUE : FALSE; }
BOOL IsZoomed(HWND hwnd) { return HasStyle(hwnd, WS_MAXIMIZE) ? TRUE : FALSE; }

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  auto window = LookupLocked(r, hwnd);
  if (!window || !rect) {
    SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = WindowRectLocked(r, *window);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  auto window = LookupLocked(r, hwnd);
  if (!window || !rect) {
    SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = RECT{0, 0, window->client.right - window->client.left, window->client.bottom - window->client.top};
  return TRUE;
}

namespace {

// Whether a show command activates a top-level window.
bool Activates(int command) {
  switch (command) {
    case SW_SHOWNORMAL:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMAXIMIZED:
    case SW_SHOW:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      return true;
    default:
      return false;
  }
}

// A window placed on the screen by itself rather than in a parent's client
// area; the registry's mutex must be held.
bool IsTopLevelLocked(Registry& r, const Window& w) {
  if (!LookupLocked(r, w.parent)) return true;
  return platform::WindowManager() != nullptr && !(w.style & WS_CHILD);
}

// A window the activation can pass to when the active one goes away.
bool CanTakeActivation(HWND hwnd, HWND leaving) {
  if (!hwnd || hwnd == leaving || !IsWindowVisible(hwnd) || IsIconic(hwnd)) return false;
  auto window = Lookup(hwnd);
  return window && window->queue.get() == &CurrentQueue() && !(window->style & WS_DISABLED);
}

// The active window was hidden or minimised: its owner takes the
// activation, else the top-most other window of the thread; with none, a
// hidden window leaves no window active, a minimised one stays active.
void ActivateAnother(HWND leaving, bool keepIfNone) {
  if (GetActiveWindow() != leaving) return;
  HWND next = nullptr;
  auto window = Lookup(leaving);
  HWND owner = window && !(window->style & WS_CHILD) ? window->parent : nullptr;
  if (CanTakeActivation(owner, leaving)) next = owner;
  for (HWND w : next ? std::vector<HWND>{} : platform::ChildrenInZOrder(nullptr))
    if (CanTakeActivation(w, leaving)) {
      next = w;
      break;
    }
  if (next || !keepIfNone) SetActiveWindow(next);
}

// The Win32 order of a change of place: WM_WINDOWPOSCHANGING (whose
// handler may change the WINDOWPOS), WM_NCCALCSIZE when the size or the
// frame changes (the window answers its new client area), the change
// itself, the activation, then WM_WINDOWPOSCHANGED, whose default sends
// WM_MOVE and WM_SIZE. A change of visibility is made by the caller
// beforehand; stateChanged says that the window was minimised, maximised or
// restored, which the client's size message reports.
BOOL Reposition(const std::shared_ptr<Window>& window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags,
                bool wasVisible, bool stateChanged) {
  HWND hwnd = window->hwnd;
  RECT before = WindowRectNow(hwnd);
  WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
  if (!(flags & SWP_NOSENDCHANGING)) SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  if (!IsWindow(hwnd)) return FALSE;
  flags = pos.flags;
  RECT old, oldClient;
  {
    std::lock_guard<platform::SpinMutex> lock(WindowRegistry().mutex);
    old = RECT{window->x, window->y, window->x + window->cx, window->y + window->cy};
    oldClient = window->client;
  }
  RECT now = old;
  if (!(flags & SWP_NOMOVE)) now = RECT{pos.x, pos.y, pos.x + (old.right - old.left), pos.y + (old.bottom - old.top)};
  if (!(flags & SWP_NOSIZE)) {
    now.right = now.left + std::max(0, pos.cx);
    now.bottom = now.top + std::max(0, pos.cy);
  }
  bool moved = now.left != old.left || now.top != old.top;
  bool sized = now.right - now.left != old.right - old.left || now.bottom - now.top != old.bottom - old.top;
  RECT client = oldClient;
  if (sized || (flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS params{};
    params.rgrc[0] = now;
    params.rgrc[1] = old;
    params.rgrc[2] = RECT{old.left + oldClient.left, old.top + oldClient.top, old.left + oldClient.right,
                          old.top + oldClient.bottom};
    params.lppos = &pos;
    SendMessage(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    if (!IsWindow(hwnd)) return FALSE;
    client = ClientInWindow(params.rgrc[0], now.left, now.top);
  }
  bool clientMoved = moved || client.left != oldClient.left || client.top != oldClient.top;
  bool clientSized = client.right - client.left != oldClient.right - oldClient.left ||
                     client.bottom - client.top != oldClient.bottom - oldClient.top;
  bool topLevel;
  {
    Registry& r = WindowRegistry();
    std::lock_guard<platform::SpinMutex> lock(r.mutex);
    window->x = now.left;
    window->y = now.top;
    window->cx = now.right - now.left;
    window->cy = now.bottom - now.top;
    window->client = client;
    if (!(flags & SWP_NOZORDER)) PlaceLocked(r, *window, pos.hwndInsertAfter);
    topLevel = IsTopLevelLocked(r, *window);
  }
  pos = WINDOWPOS{hwnd, pos.hwndInsertAfter, static_cast<int>(now.left), static_cast<int>(now.top),
                  static_cast<int>(now.right - now.left), static_cast<int>(now.bottom - now.top), flags};
  if (!moved) pos.flags |= SWP_NOMOVE;
  if (!sized) pos.flags |= SWP_NOSIZE;
  if (!clientMoved) pos.flags |= SWP_NOCLIENTMOVE;
  if (!clientSized && !stateChanged) pos.flags |= SWP_NOCLIENTSIZE;
  bool changed = moved || sized || clientMoved || clientSized || stateChanged || !(flags & SWP_NOZORDER) ||
                 (flags & (SWP_FRAMECHANGED | SWP_SHOWWINDOW | SWP_HIDEWINDOW));
  if (changed) NotifyChanged(hwnd, before, wasVisible);
  if (!(flags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)) && topLevel && window->queue->threadId == CurrentThreadId() &&
      IsWindow(hwnd))
    SetActiveWindow(hwnd);
  if ((flags & SWP_HIDEWINDOW) && wasVisible) ActivateAnother(hwnd, false);
  if (changed && IsWindow(hwnd)) SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return TRUE;
}

// Sets or clears WS_VISIBLE; whether it changed.
bool SetVisibleBit(Window& window, bool show) {
  std::lock_guard<platform::SpinMutex> lock(WindowRegistry().mutex);
  bool was = (window.style & WS_VISIBLE) != 0;
  if (show) window.style |= WS_VISIBLE;
  else window.style &= ~static_cast<DWORD>(WS_VISIBLE);
  return was != show;
}

// Shows or hides a window without WM_SHOWWINDOW and without activating it.
void ShowQuietly(const std::shared_ptr<Window>& window, bool show) {
  bool wasVisible = IsWindowVisible(window->hwnd) != FALSE;
  if (!SetVisibleBit(*window, show)) return;
  Reposition(window, nullptr, 0, 0, 0, 0,
             SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW),
             wasVisible, false);
}

// Tells the windows that hwnd owns that it was minimised (they hide) or
// restored (those hidden so show again).
void TellOwned(HWND owner, bool opening) {
  struct Ask {
    HWND owner;
    bool opening;
  } ask{owner, opening};
  auto owned = WindowsWhere(
      [](const Window& w, const void* arg) {
        const Ask& a = *static_cast<const Ask*>(arg);
        if (w.parent != a.owner || (w.style & WS_CHILD) || w.destroying) return false;
        return a.opening ? w.hiddenByOwner : (w.style & WS_VISIBLE) != 0;
      },
      &ask);
  for (HWND w : owned) SendMessage(w, WM_SHOWWINDOW, opening ? TRUE : FALSE, opening ? SW_PARENTOPENING : SW_PARENTCLOSING);
}

}  // namespace

RECT platform::messages::DefaultClientLocked(const Window& window) {
  RECT in = InsetsLocked(window);
  return ClientInWindow(RECT{in.left, in.top, window.cx - in.right, window.cy - in.bottom}, 0, 0);
}

RECT platform::messages::ClientInWindow(const RECT& answered, LONG originX, LONG originY) {
  RECT c{answered.left - originX, answered.top - originY, answered.right - originX, answered.bottom - originY};
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

POINT platform::messages::ClientOrigin(HWND hwnd) {
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  auto window = LookupLocked(r, hwnd);
  if (!window) return POINT{0, 0};
  return POINT{window->x + window->client.left, window->y + window->client.top};
}

LRESULT platform::messages::DefaultPlacement(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCALCSIZE: {
      RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      RECT in{0, 0, 0, 0};
      {
        Registry& reg = WindowRegistry();
        std::lock_guard<platform::SpinMutex> lock(reg.mutex);
        if (auto window = LookupLocked(reg, hwnd)) in = InsetsLocked(*window);
      }
      *r = RECT{r->left + in.left, r->top + in.top, std::max(r->left + in.left, r->right - in.right),
                std::max(r->top + in.top, r->bottom - in.bottom)};
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!pos) return 0;
      if (!(pos->flags & SWP_NOCLIENTMOVE)) {
        POINT origin = ClientOrigin(hwnd);
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
      }
      if (!(pos->flags & SWP_NOCLIENTSIZE)) {
        RECT client{0, 0, 0, 0};
        GetClientRect(hwnd, &client);
        WPARAM kind = IsIconic(hwnd) ? SIZE_MINIMIZED : IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessage(hwnd, WM_SIZE, kind, MAKELPARAM(client.right, client.bottom));
      }
      return 0;
    }
    case WM_SHOWWINDOW: {
      // An owned window goes and comes back with its owner's minimising.
      if (lParam != SW_PARENTCLOSING && lParam != SW_PARENTOPENING) return 0;
      auto window = Lookup(hwnd);
      if (!window) return 0;
      bool opening = lParam == SW_PARENTOPENING && wParam;
      {
        std::lock_guard<platform::SpinMutex> lock(WindowRegistry().mutex);
        bool visible = (window->style & WS_VISIBLE) != 0;
        if (opening ? (visible || !window->hiddenByOwner) : (!visible || wParam)) return 0;
        window->hiddenByOwner = !opening;
      }
      ShowQuietly(window, opening);
      return 0;
    }
    default:
      return 0;
  }
}

BOOL ShowWindow(HWND hwnd, int command) {
  auto window = LookupOrFail(hwnd);
  if (!window) return FALSE;
  bool wasVisible;
  DWORD before, after;
  bool topLevel;
  {
    Registry& r = WindowRegistry();
    std::lock_guard<platform::SpinMutex> lock(r.mutex);
    wasVisible = LookupLocked(r, hwnd) && ShowsLocked(r, window);
    before = window->style;
    after = StyleAfterShow(before, command);
    topLevel = IsTopLevelLocked(r, *window);
    window->style = after;
    window->hiddenByOwner = false;
  }
  const DWORD kStates = WS_MINIMIZE | WS_MAXIMIZE;
  bool was = (before & WS_VISIBLE) != 0, show = (after & WS_VISIBLE) != 0;
  bool stateChanged = ((before ^ after) & kStates) != 0;
  bool activate = show && topLevel && Activates(command) && !(command == SW_SHOW && was) &&
                  window->queue->threadId == CurrentThreadId();
  if (!was && !show) return FALSE;
  if (was == show && !stateChanged && !activate) return was ? TRUE : FALSE;
  if (was != show) SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  if (!IsWindow(hwnd)) return was ? TRUE : FALSE;
  UINT flags = SWP_NOMOVE | SWP_NOSIZE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
  if (!activate) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
  Reposition(window, HWND_TOP, 0, 0, 0, 0, flags, wasVisible, stateChanged);
  bool minimised = (after & WS_MINIMIZE) && !(before & WS_MINIMIZE);
  bool restored = (before & WS_MINIMIZE) && !(after & WS_MINIMIZE);
  if (topLevel && minimised) TellOwned(hwnd, false);
  if (topLevel && restored && show) TellOwned(hwnd, true);
  if (minimised && !activate && IsWindow(hwnd)) ActivateAnother(hwnd, true);
  return was ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto window = LookupOrFail(hwnd);
  if (!window) return FALSE;
  bool wasVisible = IsWindowVisible(hwnd) != FALSE;
  if (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) {
    bool show = (flags & SWP_SHOWWINDOW) != 0;
    if (SetVisibleBit(*window, show)) SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!IsWindow(hwnd)) return FALSE;
  }
  return Reposition(window, insertAfter, x, y, cx, cy, flags, wasVisible, false);
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace platform {

namespace {

std::atomic<long long> g_childListings{0};

// Visits the windows that ChildrenInZOrder lists for the parent, in no
// set order, each once; its mutex must be held.
template <class Visit>
void VisitChildrenLocked(Registry& r, HWND parent, Visit visit) {
  if (platform::WindowManager()) {
    // The screen's view: owned windows are top-level, children are WS_CHILD.
    // A window's children are asked for often (each invalidation, each
    // control found by its id, each paint's visible region): they come from
    // the registry's indexes, not a walk of every window.
    if (parent) {
      if (!LookupLocked(r, parent)) return;
      ForEachWithParentLocked(r, parent, [&](const std::shared_ptr<Window>& w) {
        if (!w->destroying && (w->style & WS_CHILD)) visit(*w);
      });
      return;
    }
    ForEachTopLevelLocked(r, [&](const std::shared_ptr<Window>& w) {
      if (!w->destroying) visit(*w);
    });
  } else {
    for (const auto& w : SiblingsLocked(r, parent))
      if (parent || !LookupLocked(r, w->parent)) visit(*w);
  }
}

// Visits the siblings above a window (as ChildrenInZOrder lists them for
// its parent) whose own style is visible, in no set order; the mutex held.
template <class Visit>
void VisitVisibleAboveLocked(Registry& r, const Window& window, Visit visit) {
  HWND parent = (window.style & WS_CHILD) ? window.parent : nullptr;
  VisitChildrenLocked(r, parent, [&](const Window& w) {
    if (&w != &window && (w.style & WS_VISIBLE) && Above(w, window)) visit(w);
  });
}

}  // namespace

std::vector<HWND> ChildrenInZOrder(HWND parent) {
  g_childListings.fetch_add(1, std::memory_order_relaxed);
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  // Held by the registry while its mutex is: no reference is taken.
  std::vector<const Window*> found;
  VisitChildrenLocked(r, parent, [&](const Window& w) { found.push_back(&w); });
  std::sort(found.begin(), found.end(), [](const Window* a, const Window* b) { return Above(*a, *b); });
  std::vector<HWND> out;
  out.reserve(found.size());
  for (const Window* w : found) out.push_back(w->hwnd);
  return out;
}

std::vector<RECT> CoveringSiblingRects(HWND hwnd, DWORD seeThrough) {
  g_childListings.fetch_add(1, std::memory_order_relaxed);
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  std::vector<RECT> out;
  auto window = LookupLocked(r, hwnd);
  if (!window) return out;
  VisitVisibleAboveLocked(r, *window, [&](const Window& w) {
    if (!((w.style & WS_CHILD) && (w.exStyle & seeThrough))) out.push_back(WindowRectLocked(r, w));
  });
  return out;
}

std::vector<HWND> ShownSiblingsAbove(HWND hwnd, DWORD exStyle) {
  g_childListings.fetch_add(1, std::memory_order_relaxed);
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  auto window = LookupLocked(r, hwnd);
  // The siblings show as their parent does, and by their own style.
  if (!window || !(window->style & WS_CHILD) || !ShowsLocked(r, LookupLocked(r, window->parent))) return {};
  std::vector<const Window*> found;
  VisitVisibleAboveLocked(r, *window, [&](const Window& w) {
    if (w.exStyle & exStyle) found.push_back(&w);
  });
  std::sort(found.begin(), found.end(), [](const Window* a, const Window* b) { return Above(*a, *b); });
  std::vector<HWND> out;
  for (const Window* w : found) out.push_back(w->hwnd);
  return out;
}

std::vector<RECT> ShownChildRects(HWND parent) {
  g_childListings.fetch_add(1, std::memory_order_relaxed);
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  std::vector<RECT> out;
  VisitChildrenLocked(r, parent, [&](const Window& w) {
    if (w.style & WS_VISIBLE) out.push_back(WindowRectLocked(r, w));
  });
  return out;
}

HWND ChildWithId(HWND parent, LONG id) {
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  const Window* top = nullptr;
  VisitChildrenLocked(r, parent, [&](const Window& w) {
    // The id as GetWindowLong reads it.
    if (static_cast<LONG>(reinterpret_cast<LONG_PTR>(w.menu)) == id && (!top || Above(w, *top))) top = &w;
  });
  return top ? top->hwnd : nullptr;
}

long long ChildListings() { return g_childListings.load(std::memory_order_relaxed); }

bool ParentBeingDestroyed(HWND hwnd) {
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  auto above = [&r](const std::shared_ptr<Window>& w) { return (w->style & WS_CHILD) ? LookupLocked(r, w->parent) : nullptr; };
  auto window = LookupLocked(r, hwnd);
  for (auto w = window ? above(window) : nullptr; w; w = above(w))
    if (w->destroying) return true;
  return false;
}

RECT ClientAreaInWindow(HWND hwnd) {
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  auto window = LookupLocked(r, hwnd);
  return window ? window->client : RECT{0, 0, 0, 0};
}

void ScreenRects(HWND hwnd, RECT* window, RECT* client) {
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  auto found = LookupLocked(r, hwnd);
  if (!found) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  const RECT outer = found ? WindowRectLocked(r, *found) : RECT{0, 0, 0, 0};
  if (window) *window = outer;
  if (!client) return;
  const RECT in = found ? found->client : RECT{0, 0, 0, 0};
  *client = RECT{outer.left + in.left, outer.top + in.top, outer.left + in.right, outer.top + in.bottom};
}

// As a walk up by the window's style and parent would: a handle met on the
// way that is no window ends it, failing.
bool ChildOf(HWND parent, HWND hwnd) {
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  for (HWND at = hwnd; at;) {
    auto w = LookupLocked(r, at);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    if (!(w->style & WS_CHILD)) return false;
    if (w->parent == parent) return true;
    at = w->parent;
  }
  return false;
}

}  // namespace platform

HWND GetTopWindow(HWND parent) {
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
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
    std::lock_guard<platform::SpinMutex> lock(r.mutex);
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
    std::lock_guard<platform::SpinMutex> lock(queue.mutex);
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
    std::lock_guard<platform::SpinMutex> lock(queue.mutex);
    active = queue.active;
  }
  return IsWindow(active) ? active : nullptr;
}

BOOL BringWindowToTop(HWND hwnd) {
  std::shared_ptr<Window> window;
  bool activate;
  std::vector<HWND> raised;  // the window and the owned windows that came up with it
  {
    Registry& r = WindowRegistry();
    std::lock_guard<platform::SpinMutex> lock(r.mutex);
    window = LookupLocked(r, hwnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    const bool onTop = window->z == r.topZ;
    const double before = r.topZ;
    window->z = ++r.topZ;
    RaiseOwnedLocked(r, *window);
    for (const Slot& slot : r.slots)
      if (!onTop && slot.window && !slot.window->destroying && slot.window->z > before) raised.push_back(slot.window->hwnd);
    activate = !LookupLocked(r, window->parent) && window->queue->threadId == t_state.id && t_state.id != 0;
  }
  // What covered them is theirs to paint now.
  for (HWND w : raised)
    if (IsWindowVisible(w)) NotifyChanged(w, WindowRectNow(w), true);
  if (activate) SetActiveWindow(hwnd);
  return TRUE;
}

BOOL IsWindowVisible(HWND hwnd) {
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  auto window = LookupLocked(r, hwnd);
  return window && ShowsLocked(r, window) ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND hwnd) {
  HWND top;
  {
    Registry& r = WindowRegistry();
    std::lock_guard<platform::SpinMutex> lock(r.mutex);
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
    std::lock_guard<platform::SpinMutex> lock(r.mutex);
    foreground = r.foreground;
  }
  return IsWindow(foreground) ? foreground : nullptr;
}
