// Update regions, WM_PAINT when the queue is otherwise empty, and the DCs
// of windows and of the desktop.
#include <algorithm>
#include <cstring>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/kernel/WinClock.h"
#include "platform/wm/WinPaint.h"
#include "platform/wm/WinScroll.h"
#include "platform/wm/WinUpdateArea.h"
#include "platform/wm/WmState.h"

namespace platform::wm {

bool Transparent(HWND hwnd) {
  return (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) && (GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
}

namespace {

// A transparent window paints after the siblings beneath it that overlap
// it, since it shows them.
bool WaitsForSiblingsBeneath(HWND hwnd, const std::vector<std::pair<std::uint64_t, HWND>>& due) {
  if (!Transparent(hwnd)) return false;
  RECT mine = WindowRectOf(hwnd);
  bool beneath = false;
  for (HWND sibling : Children(GetParent(hwnd))) {
    if (sibling == hwnd) {
      beneath = true;
      continue;
    }
    if (!beneath || !IsWindowVisible(sibling)) continue;
    if (std::none_of(due.begin(), due.end(), [sibling](const auto& d) { return d.second == sibling; })) continue;
    RECT theirs = WindowRectOf(sibling);
    if (!gdi::Empty(gdi::Intersect(mine, theirs))) return true;
  }
  return false;
}

}  // namespace

void MarkPaintDue(State& s, DWORD thread) {
  ++s.paintMarks;
  s.paintMayBeDue[thread].store(true, std::memory_order_release);
}

void MarkAllPaintDue(State& s) {
  ++s.paintMarks;
  for (auto& [thread, flag] : s.paintMayBeDue) flag.store(true, std::memory_order_release);
}

namespace {

// The calling thread's flag in Wm().paintMayBeDue, found once.
std::atomic<bool>* OwnPaintFlag(State& s) {
  thread_local std::atomic<bool>* flag = nullptr;
  if (!flag) {
    std::lock_guard<std::mutex> lock(s.mutex);
    flag = &s.paintMayBeDue.try_emplace(GetCurrentThreadId(), true).first->second;
  }
  return flag;
}

// The calling thread's windows that were due to paint at its last full
// look, in creation order, valid while nothing was marked since (paintMarks)
// and cut from the front as the looks go through them: what was painted or
// destroyed meanwhile, and what is hidden, which stays hidden until showing
// it marks again. Without it every paint of a tabbed dialog would walk every
// window and every hidden page again.
struct DueList {
  DWORD thread = 0;
  std::uint64_t marks = ~std::uint64_t{0};
  std::vector<std::pair<std::uint64_t, HWND>> due;
  size_t next = 0;
};

DueList& OwnDueList() {
  thread_local DueList list;
  return list;
}

bool DueLocked(const State& s, HWND hwnd) {
  auto it = s.windows.find(hwnd);
  return it != s.windows.end() && it->second.Due();
}

// The next window of the list that is due and shows; s.mutex held. Null
// when none is left, or when the next one is transparent and the caller's
// full look must decide.
HWND NextFromDueList(const State& s, DueList& list, bool* undecided) {
  for (; list.next < list.due.size(); ++list.next) {
    HWND hwnd = list.due[list.next].second;
    if (!DueLocked(s, hwnd) || !IsWindowVisible(hwnd)) continue;
    if (Transparent(hwnd)) {
      *undecided = true;
      return nullptr;
    }
    return hwnd;
  }
  return nullptr;
}

}  // namespace

// A WM_PAINT for the first window of the thread (in creation order) that
// waits to be painted, a transparent window after the siblings beneath it. The queue of the thread is locked: nothing here
// posts, sends or waits. A thread whose windows have nothing due (most of
// its looks) finds that out without the window manager's lock.
bool TakeIdle(DWORD thread, HWND filter, UINT filterMin, UINT filterMax, bool, MSG* out) {
  if (!(filterMin == 0 && filterMax == 0) && !(filterMin <= WM_PAINT && WM_PAINT <= filterMax)) return false;
  State& s = Wm();
  std::atomic<bool>* own = thread == GetCurrentThreadId() ? OwnPaintFlag(s) : nullptr;
  if (own && !own->load(std::memory_order_acquire)) return false;
  ++platform::IdleScans();
  DueList* list = own && !filter ? &OwnDueList() : nullptr;
  std::vector<std::pair<std::uint64_t, HWND>> due;
  std::vector<HWND> filteredOut;
  std::uint64_t marks = 0;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    marks = s.paintMarks;
    if (list && list->thread == thread && list->marks == marks) {
      bool undecided = false;
      if (HWND next = NextFromDueList(s, *list, &undecided)) {
        *out = MSG{next, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
        return true;
      }
      if (!undecided) {
        own->store(false, std::memory_order_relaxed);
        return false;
      }
    }
    ++platform::IdleWalks();
    for (auto& [hwnd, w] : s.windows) {
      if (w.thread != thread || !w.Due()) continue;
      if (!filter || filter == hwnd) {
        due.push_back({w.order, hwnd});
      } else {
        filteredOut.push_back(hwnd);
      }
    }
    if (list) {
      list->thread = thread;
      list->marks = marks;
      list->due = due;
      std::sort(list->due.begin(), list->due.end());
      list->next = 0;
    }
  }
  // Taken in creation order from a heap: the first visible window comes
  // out without the hidden ones made after it (the other pages of a
  // tabbed dialog) being sorted or looked at. The list itself stays whole
  // for the look at the siblings beneath.
  std::vector<std::pair<std::uint64_t, HWND>> queue = due;
  std::make_heap(queue.begin(), queue.end(), std::greater<>());
  bool shown = false;
  while (!queue.empty()) {
    std::pop_heap(queue.begin(), queue.end(), std::greater<>());
    HWND hwnd = queue.back().second;
    queue.pop_back();
    if (!IsWindowVisible(hwnd)) continue;
    shown = true;
    if (WaitsForSiblingsBeneath(hwnd, due)) continue;
    *out = MSG{hwnd, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
    return true;
  }
  if (!own || shown || std::any_of(filteredOut.begin(), filteredOut.end(), IsWindowVisible)) return false;
  // Only hidden windows wait (they paint once shown, which marks again).
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.paintMarks == marks) own->store(false, std::memory_order_relaxed);
  return false;
}

void Damage(const gdi::Region& screenArea) {
  if (screenArea.IsEmpty()) return;
  {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    Wm().damage.Union(screenArea);
  }
  platform::NotifyDisplay();
}

namespace {

// The screen area each open DC may draw on: damaged when the DC is made
// and again when it is released, so that what another thread draws in
// between is presented too.
std::map<HDC, gdi::Region>& OpenDCs() {
  static auto* open = new std::map<HDC, gdi::Region>;
  return *open;
}

// The desktop overlay is empty almost always: which of its rows hold a
// pixel is counted again each time a DC on it is released, and while one
// is open every row may. A new overlay starts empty. Under Wm().mutex.
struct OverlayRows {
  std::map<HDC, bool> open;
  std::vector<std::uint8_t> used;  // rows past the end hold nothing
};
OverlayRows& Overlay() {
  static auto* rows = new OverlayRows;
  return *rows;
}

void CountOverlayRows() {
  ++platform::OverlayRecounts();
  State& s = Wm();
  std::vector<std::uint8_t> used(static_cast<std::size_t>(std::max(0, s.overlay->height)));
  for (int y = 0; y < s.overlay->height; ++y) {
    const std::uint32_t* row = s.overlay->Row(y);
    used[static_cast<std::size_t>(y)] = std::any_of(row, row + s.overlay->width, [](std::uint32_t p) { return p != 0; });
  }
  std::lock_guard<std::mutex> lock(s.mutex);
  Overlay().used = std::move(used);
}

// Whether row y of the overlay may hold a pixel.
bool OverlayRowUsed(const OverlayRows& rows, int y) {
  return !rows.open.empty() || (y < static_cast<int>(rows.used.size()) && rows.used[static_cast<std::size_t>(y)]);
}

void Opened(HDC dc, const gdi::Region& area) {
  {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    OpenDCs()[dc] = area;
  }
  Damage(area);
}

void Released(HDC dc) {
  gdi::Region area;
  bool overlay = false;
  {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    overlay = Overlay().open.erase(dc) > 0;
    auto it = OpenDCs().find(dc);
    if (it == OpenDCs().end()) return;
    area = std::move(it->second);
    OpenDCs().erase(it);
  }
  if (overlay) CountOverlayRows();
  Damage(area);
}

HDC MakeDC(HWND hwnd, bool client, const gdi::Region* limit) {
  State& s = Wm();
  if (!s.started) return nullptr;
  RECT origin = client ? ClientScreenRect(hwnd) : WindowRectOf(hwnd);
  HDC dc = gdi::CreateSurfaceDC(s.screen, POINT{origin.left, origin.top}, hwnd);
  gdi::Region visible = VisibleRegion(hwnd, client);
  if (limit) visible.Intersect(*limit);
  gdi::SetSystemClip(dc, &visible);
  Opened(dc, visible);
  return dc;
}

// Which children an invalidation reaches: none, those of windows without
// WS_CLIPCHILDREN (whose painting goes under their children, which then
// repaint), or all of them.
enum class Kids { None, Unclipped, All };

// siblings, when given, are the window's parent's children, top first, as
// Children gives them: a parent passing an invalidation on to its children
// lists them once for all of them.
void Invalidate(HWND hwnd, const gdi::Region* client, bool erase, bool frame, Kids kids,
                const std::vector<HWND>* siblings = nullptr);

// Passes an invalidation (window coordinates of from) on to another window
// where it overlaps it; its frame too when the area reaches into it.
void PassOn(HWND from, const gdi::Region& area, HWND to, bool erase, bool frame, Kids kids,
            const std::vector<HWND>* toSiblings) {
  RECT fw = WindowRectOf(from), tw = WindowRectOf(to);
  gdi::Region part = area;
  part.Offset(fw.left - tw.left, fw.top - tw.top);  // to's window coordinates
  part.Intersect(RECT{0, 0, tw.right - tw.left, tw.bottom - tw.top});
  if (part.IsEmpty()) return;
  RECT inside = platform::ClientAreaInWindow(to);
  gdi::Region outside = part;
  outside.Subtract(inside);
  part.Offset(-inside.left, -inside.top);  // to's client coordinates
  Invalidate(to, &part, erase, frame || !outside.IsEmpty(), kids, toSiblings);
}

// Adds (window coordinates) to the update region; the children it reaches
// and the transparent siblings above it (which show what is beneath them)
// repaint their part of it too.
void Invalidate(HWND hwnd, const gdi::Region* client, bool erase, bool frame, Kids kids,
                const std::vector<HWND>* siblings) {
  State& s = Wm();
  RECT w, c;
  platform::ScreenRects(hwnd, &w, &c);
  gdi::Region add;
  if (client) {
    add = *client;
    add.Offset(c.left - w.left, c.top - w.top);
    add.Intersect(RECT{c.left - w.left, c.top - w.top, c.right - w.left, c.bottom - w.top});
  } else {
    add = gdi::Region(RECT{c.left - w.left, c.top - w.top, c.right - w.left, c.bottom - w.top});
  }
  DWORD thread = 0;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.windows.find(hwnd);
    if (it == s.windows.end()) return;
    it->second.update.Union(add);
    if (erase) it->second.erase = true;
    if (frame) it->second.frame = true;
    thread = it->second.thread;
    if (frame || !add.IsEmpty()) MarkPaintDue(s, thread);
  }
  platform::WakeThreadQueue(thread);
  // Only the frame was asked for (a scroll bar's change): no child or
  // sibling overlaps an empty area.
  if (add.IsEmpty()) return;
  ++platform::InvalidationsWalked();
  const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  bool descend = kids == Kids::All || (kids == Kids::Unclipped && !(style & WS_CLIPCHILDREN));
  if (descend) {
    const std::vector<HWND> children = Children(hwnd);
    for (HWND child : children) PassOn(hwnd, add, child, erase, frame && kids == Kids::All, kids, &children);
  }
  if (!(style & WS_CHILD)) return;
  if (!siblings) {
    // A window's own invalidation: its siblings are looked at in the
    // registry, without listing them here.
    for (HWND sibling : platform::ShownSiblingsAbove(hwnd, WS_EX_TRANSPARENT))
      PassOn(hwnd, add, sibling, true, false, Kids::None, nullptr);
    return;
  }
  for (HWND sibling : *siblings) {
    if (sibling == hwnd) break;
    if (Transparent(sibling) && IsWindowVisible(sibling)) PassOn(hwnd, add, sibling, true, false, Kids::None, siblings);
  }
}

void Validate(HWND hwnd, const gdi::Region* client) {
  State& s = Wm();
  RECT w, c;
  platform::ScreenRects(hwnd, &w, &c);
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.windows.find(hwnd);
  if (it == s.windows.end()) return;
  if (!client) {
    it->second.update.Clear();
    it->second.erase = false;
    return;
  }
  gdi::Region cut = *client;
  cut.Offset(c.left - w.left, c.top - w.top);
  it->second.update.Subtract(cut);
}

bool Pending(HWND hwnd) {
  std::lock_guard<std::mutex> lock(Wm().mutex);
  return DueLocked(Wm(), hwnd);
}

// The window may be gone by now (destroyed while it painted): its calls are
// then dropped.
void AddToPaintLog(HWND hwnd, gdi::PaintEntry&& entry) {
  State& s = Wm();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.windows.find(hwnd);
  if (it != s.windows.end()) it->second.lastPaint.push_back(std::move(entry));
}

// Copies the pixels of a surface that land in to from dx, dy away; the
// sources are read before anything is written, so the areas may overlap.
void MovePixels(gdi::Surface& surface, const gdi::Region& to, int dx, int dy) {
  if (to.IsEmpty()) return;
  if (dx == 0) {
    // Straight up or down: row by row in place, each row read before the
    // row it lands on is written (top first going up, bottom first down).
    std::vector<RECT> rects = to.Rects();
    std::sort(rects.begin(), rects.end(), [dy](const RECT& a, const RECT& b) { return dy < 0 ? a.top < b.top : a.bottom > b.bottom; });
    for (const RECT& r : rects) {
      auto bytes = static_cast<size_t>(r.right - r.left) * sizeof(std::uint32_t);
      if (dy < 0)
        for (int y = r.top; y < r.bottom; ++y) std::memmove(surface.Row(y) + r.left, surface.Row(y - dy) + r.left, bytes);
      else
        for (int y = r.bottom - 1; y >= r.top; --y) std::memmove(surface.Row(y) + r.left, surface.Row(y - dy) + r.left, bytes);
    }
    return;
  }
  RECT box = to.Box();
  RECT from{box.left - dx, box.top - dy, box.right - dx, box.bottom - dy};
  int w = from.right - from.left;
  std::vector<std::uint32_t> saved(static_cast<size_t>(w) * static_cast<size_t>(from.bottom - from.top));
  for (int y = from.top; y < from.bottom; ++y)
    std::copy(surface.Row(y) + from.left, surface.Row(y) + from.right, saved.begin() + static_cast<std::ptrdiff_t>(y - from.top) * w);
  for (const RECT& r : to.Rects())
    for (int y = r.top; y < r.bottom; ++y) {
      auto row = saved.begin() + static_cast<std::ptrdiff_t>(y - dy - from.top) * w + (r.left - dx - from.left);
      std::copy(row, row + (r.right - r.left), surface.Row(y) + r.left);
    }
}

// The update region of a window (window coordinates) where it lies in the
// scrolled area moves with the pixels.
void MoveUpdate(HWND hwnd, const gdi::Region& areaInWindow, int dx, int dy) {
  State& s = Wm();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.windows.find(hwnd);
  if (it == s.windows.end() || it->second.update.IsEmpty()) return;
  gdi::Region inside = it->second.update;
  inside.Intersect(areaInWindow);
  if (inside.IsEmpty()) return;
  it->second.update.Subtract(areaInWindow);
  inside.Offset(dx, dy);
  inside.Intersect(areaInWindow);
  it->second.update.Union(inside);
}

// Whether the window's update region (window coordinates) holds all of
// the area: its pixels there are to be painted anew whatever they show.
bool UpdateHolds(HWND hwnd, const gdi::Region& areaInWindow) {
  State& s = Wm();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.windows.find(hwnd);
  if (it == s.windows.end() || it->second.update.IsEmpty()) return false;
  gdi::Region rest = areaInWindow;
  rest.Subtract(it->second.update);
  return rest.IsEmpty();
}

void SetRegionOut(HRGN out, const gdi::Region& region) {
  if (!out) return;
  if (auto r = gdi::Find<gdi::RegionObject>(reinterpret_cast<HGDIOBJ>(out), gdi::Kind::Region)) r->region = region;
}

}  // namespace

// A frame already due is drawn with the next paint as it will be by then:
// a burst of scroll-bar changes asks once.
void InvalidateFrame(HWND hwnd) {
  {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    auto it = Wm().windows.find(hwnd);
    if (it == Wm().windows.end() || it->second.frame) return;
  }
  gdi::Region none;
  Invalidate(hwnd, &none, false, true, Kids::None);
}

}  // namespace platform::wm

using namespace platform::wm;
using platform::gdi::Region;

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  State& s = Wm();
  if (!ps || !IsWindow(hwnd)) return nullptr;
  *ps = PAINTSTRUCT{};
  bool frame, erase;
  Region update;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.windows.find(hwnd);
    if (it == s.windows.end()) return nullptr;
    frame = it->second.frame;
    erase = it->second.erase;
    update = it->second.update;
    it->second.frame = false;
    it->second.erase = false;
    it->second.update.Clear();
    it->second.lastPaint.clear();
  }
  if (frame) SendMessage(hwnd, WM_NCPAINT, 1, 0);
  RECT w, c;
  platform::ScreenRects(hwnd, &w, &c);
  update.Offset(w.left, w.top);  // to screen coordinates
  update.Intersect(c);
  HDC dc = MakeDC(hwnd, true, &update);
  if (!dc) return nullptr;
  platform::gdi::FindDC(dc)->log = [hwnd](platform::gdi::PaintEntry&& entry) { AddToPaintLog(hwnd, std::move(entry)); };
  ps->hdc = dc;
  RECT box = update.Box();
  ps->rcPaint = update.IsEmpty() ? RECT{0, 0, 0, 0} : RECT{box.left - c.left, box.top - c.top, box.right - c.left, box.bottom - c.top};
  ps->fErase = TRUE;
  if (erase && !update.IsEmpty()) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps) {
  if (!ps || !ps->hdc) return FALSE;
  Released(ps->hdc);
  DeleteDC(ps->hdc);
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  State& s = Wm();
  if (!hwnd) {
    if (!s.started) return nullptr;
    HDC dc = platform::gdi::CreateSurfaceDC(s.overlay, POINT{0, 0}, nullptr);
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      Overlay().open[dc] = true;
    }
    Opened(dc, Region(RECT{0, 0, s.width, s.height}));
    return dc;
  }
  return IsWindow(hwnd) ? MakeDC(hwnd, true, nullptr) : nullptr;
}

HDC GetWindowDC(HWND hwnd) {
  if (!hwnd) return GetDC(nullptr);
  return IsWindow(hwnd) ? MakeDC(hwnd, false, nullptr) : nullptr;
}

int ReleaseDC(HWND, HDC dc) {
  Released(dc);
  return DeleteDC(dc) ? 1 : 0;
}

BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
  if (!hwnd) {
    platform::wm::ExposeScreen(RECT{0, 0, Wm().width, Wm().height});
    return TRUE;
  }
  if (!IsWindow(hwnd)) return FALSE;
  if (rect) {
    Region r(*rect);
    Invalidate(hwnd, &r, erase != FALSE, false, Kids::Unclipped);
  } else {
    Invalidate(hwnd, nullptr, erase != FALSE, false, Kids::Unclipped);
  }
  return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
  if (!region) return InvalidateRect(hwnd, nullptr, erase);
  auto r = platform::gdi::Find<platform::gdi::RegionObject>(reinterpret_cast<HGDIOBJ>(region), platform::gdi::Kind::Region);
  if (!r || !IsWindow(hwnd)) return FALSE;
  Invalidate(hwnd, &r->region, erase != FALSE, false, Kids::Unclipped);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, LPCRECT rect) {
  if (!IsWindow(hwnd)) return FALSE;
  if (rect) {
    Region r(*rect);
    Validate(hwnd, &r);
  } else {
    Validate(hwnd, nullptr);
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  State& s = Wm();
  RECT w, c;
  platform::ScreenRects(hwnd, &w, &c);
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.windows.find(hwnd);
  if (it == s.windows.end() || it->second.update.IsEmpty()) {
    if (rect) *rect = RECT{0, 0, 0, 0};
    return FALSE;
  }
  RECT box = it->second.update.Box();
  int dx = c.left - w.left, dy = c.top - w.top;
  if (rect) *rect = RECT{box.left - dx, box.top - dy, box.right - dx, box.bottom - dy};
  return TRUE;
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL) {
  auto r = platform::gdi::Find<platform::gdi::RegionObject>(reinterpret_cast<HGDIOBJ>(region), platform::gdi::Kind::Region);
  if (!r) return RGN_ERROR;
  State& s = Wm();
  RECT w, c;
  platform::ScreenRects(hwnd, &w, &c);
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.windows.find(hwnd);
  if (it == s.windows.end()) return RGN_ERROR;
  r->region = it->second.update;
  r->region.Offset(w.left - c.left, w.top - c.top);
  return r->region.Kind();
}

BOOL UpdateWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  if (Pending(hwnd) && IsWindowVisible(hwnd)) SendMessage(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, LPCRECT rect, HRGN region, UINT flags) {
  if (!hwnd) return InvalidateRect(nullptr, nullptr, TRUE);
  if (!IsWindow(hwnd)) return FALSE;
  bool children = (flags & RDW_ALLCHILDREN) != 0;
  Kids kids = children ? Kids::All : (flags & RDW_NOCHILDREN) ? Kids::None : Kids::Unclipped;
  Region area;
  const Region* limit = nullptr;
  if (region) {
    auto r = platform::gdi::Find<platform::gdi::RegionObject>(reinterpret_cast<HGDIOBJ>(region), platform::gdi::Kind::Region);
    if (r) {
      area = r->region;
      limit = &area;
    }
  } else if (rect) {
    area = Region(*rect);
    limit = &area;
  }
  if (flags & RDW_INVALIDATE) Invalidate(hwnd, limit, (flags & RDW_ERASE) != 0, (flags & RDW_FRAME) != 0, kids);
  if (flags & RDW_VALIDATE) Validate(hwnd, limit);
  if (flags & RDW_UPDATENOW) {
    std::vector<HWND> order{hwnd};
    if (children || !(flags & RDW_NOCHILDREN))
      for (size_t i = 0; i < order.size(); ++i)
        for (HWND c : Children(order[i])) order.push_back(c);
    for (HWND w : order) UpdateWindow(w);
  }
  return TRUE;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT rect, LPCRECT clip) {
  return ScrollWindowEx(hwnd, dx, dy, rect, clip, nullptr, nullptr,
                        SW_INVALIDATE | SW_ERASE | (rect ? 0 : SW_SCROLLCHILDREN)) != RGN_ERROR;
}

// The window's visible pixels in the area (less its children, which do not
// move with it) go dx, dy; what the move uncovers, and what it could not
// fill because its source was hidden, is left to repaint.
int ScrollWindowEx(HWND hwnd, int dx, int dy, LPCRECT scroll, LPCRECT clip, HRGN update, LPRECT updateRect, UINT flags) {
  State& s = Wm();
  if (!IsWindow(hwnd)) return RGN_ERROR;
  RECT client{0, 0, 0, 0};
  GetClientRect(hwnd, &client);
  RECT area = scroll ? platform::gdi::Intersect(*scroll, client) : client;
  RECT c = ClientScreenRect(hwnd), w = WindowRectOf(hwnd);
  Region target(area);
  if (clip) target.Intersect(*clip);
  target.Offset(c.left, c.top);  // screen coordinates from here
  Region moved;
  if (s.started && (dx || dy)) {
    Region visible = VisibleRegion(hwnd, true);
    for (HWND child : Children(hwnd))
      if (IsWindowVisible(child)) visible.Subtract(WindowRectOf(child));
    Region source = visible;
    source.Intersect(RECT{area.left + c.left, area.top + c.top, area.right + c.left, area.bottom + c.top});
    moved = source;
    moved.Offset(dx, dy);
    moved.Intersect(target);
    moved.Intersect(visible);
    Region inWindow(RECT{area.left + c.left - w.left, area.top + c.top - w.top, area.right + c.left - w.left,
                         area.bottom + c.top - w.top});
    // Pixels that land where the window repaints anyway (a list scrolled
    // again and again before its next paint) need not move.
    Region landing = moved;
    landing.Offset(-w.left, -w.top);
    if (!UpdateHolds(hwnd, landing)) {
      MovePixels(*s.screen, moved, dx, dy);
      Damage(moved);
    }
    MoveUpdate(hwnd, inWindow, dx, dy);
  }
  Region exposed = target;
  if (dx || dy) exposed.Subtract(moved);
  else exposed.Clear();
  exposed.Offset(-c.left, -c.top);  // client coordinates
  if (flags & SW_SCROLLCHILDREN)
    for (HWND child : Children(hwnd)) {
      RECT r = WindowRectOf(child);
      POINT at{r.left + dx, r.top + dy};
      ScreenToClient(hwnd, &at);
      SetWindowPos(child, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  SetRegionOut(update, exposed);
  if (updateRect) *updateRect = exposed.IsEmpty() ? RECT{0, 0, 0, 0} : exposed.Box();
  if ((flags & SW_INVALIDATE) && !exposed.IsEmpty()) Invalidate(hwnd, &exposed, (flags & SW_ERASE) != 0, false, Kids::Unclipped);
  return exposed.Kind();
}

// On the DC's own surface, within its clip: the uncovered part of the
// area (logical coordinates) is answered, not invalidated.
BOOL ScrollDC(HDC handle, int dx, int dy, LPCRECT scroll, LPCRECT clip, HRGN update, LPRECT updateRect) {
  auto dc = platform::gdi::FindDC(handle);
  if (!dc) return FALSE;
  platform::gdi::Surface* surface = dc->Target();
  if (!surface) return FALSE;
  RECT bounds{0, 0, surface->width, surface->height};
  RECT area = scroll ? dc->Device(*scroll) : bounds;
  area = platform::gdi::Intersect(area, bounds);
  Region target(area);
  if (clip) target.Intersect(dc->Device(*clip));
  Region allowed = dc->Clip();
  Region moved(area);
  moved.Intersect(allowed);
  moved.Offset(dx, dy);
  moved.Intersect(target);
  moved.Intersect(allowed);
  MovePixels(*surface, moved, dx, dy);
  if (!dc->memory) Damage(moved);
  Region exposed = target;
  exposed.Subtract(moved);
  int ox = dc->DX(0), oy = dc->DY(0);
  exposed.Offset(-ox, -oy);
  SetRegionOut(update, exposed);
  if (updateRect) *updateRect = exposed.IsEmpty() ? RECT{0, 0, 0, 0} : exposed.Box();
  return TRUE;
}

namespace platform {

gdi::Surface ScreenPixels() {
  State& s = Wm();
  gdi::Surface out = *s.screen;
  ReadScreen(RECT{0, 0, out.width, out.height}, out.pixels.data(), out.width);
  return out;
}

long long& OverlayRowsCombined() {
  static long long rows = 0;
  return rows;
}

std::atomic<long long>& IdleScans() {
  static std::atomic<long long> scans{0};
  return scans;
}

std::atomic<long long>& IdleWalks() {
  static std::atomic<long long> walks{0};
  return walks;
}

std::atomic<long long>& ScreenExposes() {
  static std::atomic<long long> exposed{0};
  return exposed;
}

std::atomic<long long>& InvalidationsWalked() {
  static std::atomic<long long> taken{0};
  return taken;
}

std::atomic<long long>& OverlayRecounts() {
  static std::atomic<long long> recounts{0};
  return recounts;
}

namespace {

// From this many bytes, an area read out for the display is written past the
// caches: the display server reads it from another processor, so lines kept
// here would only have to be fetched back, and an area this large would push
// out what the caches hold anyway.
constexpr std::size_t kStreamedRead = 256 * 1024;

void StreamPixels(std::uint32_t* to, const std::uint32_t* from, std::size_t n) {
#if defined(__SSE2__)
  std::size_t i = 0;
  for (; i < n && (reinterpret_cast<std::uintptr_t>(to + i) & 15) != 0; ++i) to[i] = from[i];
  for (; i + 4 <= n; i += 4)
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
  for (; i < n; ++i) to[i] = from[i];
#else
  std::memcpy(to, from, n * sizeof(std::uint32_t));
#endif
}

void StreamFence() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

}  // namespace

// Rows where the overlay holds nothing are copied straight across.
void ReadScreen(const RECT& area, std::uint32_t* out, int stride) {
  State& s = Wm();
  RECT r = gdi::Intersect(area, RECT{0, 0, s.width, s.height});
  if (r.right <= r.left) return;
  const std::size_t width = static_cast<std::size_t>(r.right - r.left);
  const bool streamed = width * static_cast<std::size_t>(r.bottom - r.top) * sizeof(std::uint32_t) >= kStreamedRead;
  std::vector<bool> combine(static_cast<std::size_t>(std::max(0, r.bottom - r.top)));
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    for (int y = r.top; y < r.bottom; ++y) combine[static_cast<std::size_t>(y - r.top)] = OverlayRowUsed(Overlay(), y);
  }
  for (int y = r.top; y < r.bottom; ++y) {
    const std::uint32_t* screen = s.screen->Row(y);
    std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y - area.top) * stride - area.left;
    if (!combine[static_cast<std::size_t>(y - r.top)]) {
      if (streamed)
        StreamPixels(row + r.left, screen + r.left, width);
      else
        std::memcpy(row + r.left, screen + r.left, width * sizeof(std::uint32_t));
      continue;
    }
    ++OverlayRowsCombined();
    const std::uint32_t* overlay = s.overlay->Row(y);
    for (int x = r.left; x < r.right; ++x) row[x] = screen[x] ^ overlay[x];
  }
  if (streamed) StreamFence();
}

std::vector<gdi::PaintEntry> LastPaint(HWND hwnd) {
  std::lock_guard<std::mutex> lock(Wm().mutex);
  auto it = Wm().windows.find(hwnd);
  return it == Wm().windows.end() ? std::vector<gdi::PaintEntry>{} : it->second.lastPaint;
}

bool PaintPending() {
  MSG msg;
  return TakeIdle(GetCurrentThreadId(), nullptr, 0, 0, false, &msg);
}

bool ClientAreaDue(HWND hwnd, const RECT& area) {
  if (area.left >= area.right || area.top >= area.bottom) return false;
  const RECT inside = ClientAreaInWindow(hwnd);
  const gdi::Region want(RECT{area.left + inside.left, area.top + inside.top, area.right + inside.left,
                              area.bottom + inside.top});
  return wm::UpdateHolds(hwnd, want);
}

}  // namespace platform
