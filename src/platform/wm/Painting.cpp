// Update regions, WM_PAINT when the queue is otherwise empty, and the DCs
// of windows and of the desktop.
#include <algorithm>
#include <map>

#include "platform/kernel/WinClock.h"
#include "platform/wm/WinPaint.h"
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

// A WM_PAINT for the first window of the thread (in creation order) that
// waits to be painted, a transparent window after the siblings beneath it. The queue of the thread is locked: nothing here
// posts, sends or waits.
bool TakeIdle(DWORD thread, HWND filter, UINT filterMin, UINT filterMax, bool, MSG* out) {
  if (!(filterMin == 0 && filterMax == 0) && !(filterMin <= WM_PAINT && WM_PAINT <= filterMax)) return false;
  State& s = Wm();
  std::vector<std::pair<std::uint64_t, HWND>> due;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    for (auto& [hwnd, w] : s.windows)
      if (w.thread == thread && (w.frame || !w.update.IsEmpty()) && (!filter || filter == hwnd))
        due.push_back({w.order, hwnd});
  }
  std::sort(due.begin(), due.end());
  for (auto& [order, hwnd] : due) {
    if (!IsWindowVisible(hwnd)) continue;
    if (WaitsForSiblingsBeneath(hwnd, due)) continue;
    *out = MSG{hwnd, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
    return true;
  }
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

void Opened(HDC dc, const gdi::Region& area) {
  {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    OpenDCs()[dc] = area;
  }
  Damage(area);
}

void Released(HDC dc) {
  gdi::Region area;
  {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    auto it = OpenDCs().find(dc);
    if (it == OpenDCs().end()) return;
    area = std::move(it->second);
    OpenDCs().erase(it);
  }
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

void Invalidate(HWND hwnd, const gdi::Region* client, bool erase, bool frame, Kids kids);

// Passes an invalidation (window coordinates of from) on to another window
// where it overlaps it; its frame too when the area reaches into it.
void PassOn(HWND from, const gdi::Region& area, HWND to, bool erase, bool frame, Kids kids) {
  RECT fw = WindowRectOf(from), tw = WindowRectOf(to);
  gdi::Region part = area;
  part.Offset(fw.left - tw.left, fw.top - tw.top);  // to's window coordinates
  part.Intersect(RECT{0, 0, tw.right - tw.left, tw.bottom - tw.top});
  if (part.IsEmpty()) return;
  RECT inside = platform::ClientAreaInWindow(to);
  gdi::Region outside = part;
  outside.Subtract(inside);
  part.Offset(-inside.left, -inside.top);  // to's client coordinates
  Invalidate(to, &part, erase, frame || !outside.IsEmpty(), kids);
}

// Adds (window coordinates) to the update region; the children it reaches
// and the transparent siblings above it (which show what is beneath them)
// repaint their part of it too.
void Invalidate(HWND hwnd, const gdi::Region* client, bool erase, bool frame, Kids kids) {
  State& s = Wm();
  RECT w = WindowRectOf(hwnd), c = ClientScreenRect(hwnd);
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
  }
  platform::WakeThreadQueue(thread);
  bool descend = kids == Kids::All || (kids == Kids::Unclipped && !(GetWindowLong(hwnd, GWL_STYLE) & WS_CLIPCHILDREN));
  if (descend)
    for (HWND child : Children(hwnd)) PassOn(hwnd, add, child, erase, frame && kids == Kids::All, kids);
  if (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)
    for (HWND sibling : Children(GetParent(hwnd))) {
      if (sibling == hwnd) break;
      if (Transparent(sibling) && IsWindowVisible(sibling)) PassOn(hwnd, add, sibling, true, false, Kids::None);
    }
}

void Validate(HWND hwnd, const gdi::Region* client) {
  State& s = Wm();
  RECT w = WindowRectOf(hwnd), c = ClientScreenRect(hwnd);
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
  auto it = Wm().windows.find(hwnd);
  return it != Wm().windows.end() && (it->second.frame || !it->second.update.IsEmpty());
}

// The window may be gone by now (destroyed while it painted): its calls are
// then dropped.
void AddToPaintLog(HWND hwnd, gdi::PaintEntry&& entry) {
  State& s = Wm();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.windows.find(hwnd);
  if (it != s.windows.end()) it->second.lastPaint.push_back(std::move(entry));
}

}  // namespace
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
  RECT w = WindowRectOf(hwnd), c = ClientScreenRect(hwnd);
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
  RECT w = WindowRectOf(hwnd), c = ClientScreenRect(hwnd);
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
  RECT w = WindowRectOf(hwnd), c = ClientScreenRect(hwnd);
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

BOOL ScrollWindow(HWND hwnd, int, int, LPCRECT, LPCRECT) { return InvalidateRect(hwnd, nullptr, TRUE); }

namespace platform {

gdi::Surface ScreenPixels() {
  State& s = Wm();
  gdi::Surface out = *s.screen;
  for (size_t i = 0; i < out.pixels.size(); ++i) out.pixels[i] ^= s.overlay->pixels[i];
  return out;
}

void ReadScreen(const RECT& area, std::uint32_t* out, int stride) {
  State& s = Wm();
  RECT r = gdi::Intersect(area, RECT{0, 0, s.width, s.height});
  for (int y = r.top; y < r.bottom; ++y) {
    const std::uint32_t* screen = s.screen->Row(y);
    const std::uint32_t* overlay = s.overlay->Row(y);
    std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y - area.top) * stride - area.left;
    for (int x = r.left; x < r.right; ++x) row[x] = screen[x] ^ overlay[x];
  }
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

}  // namespace platform
