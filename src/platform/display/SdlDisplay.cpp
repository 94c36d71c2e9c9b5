#include "platform/display/SdlDisplay.h"

#include <SDL.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "platform/ctl/WinControls.h"
#include "platform/display/AppBar.h"
#include "platform/display/SdlX11.h"
#include "platform/gdi/WinText.h"
#include "platform/kernel/WinWaiter.h"
#include "platform/res/WinResourceLoad.h"
#include "platform/ctl/PrimarySelection.h"
#include "platform/system/WinClipboardDrop.h"
#include "platform/wm/WinPaint.h"

namespace platform {
namespace {

// What another program may hand us in one drop.
constexpr size_t kMaxDropName = 4096;
constexpr size_t kMaxDropFiles = 1024;
constexpr size_t kMaxDropText = 1u << 20;

struct Host {
  HWND hwnd = nullptr;
  SDL_Window* window = nullptr;
  Uint32 id = 0;
  bool decorated = false;
  bool shown = true;        // what we last asked: mapped (not minimised)
  RECT rect{};              // the screen area it shows
  std::deque<POINT> moves;  // positions asked for, the newest reported one first
  std::string title;
  bool topmost = false;
  bool repaint = false;     // the surface is new: present all of it
  x11::Connection x;
  bool docked = false;
  UINT dockEdge = 0;
  RECT dockRect{};
};

struct Dock {
  UINT edge;
  RECT rect;
};

struct Display {
  bool running = false;
  DWORD thread = 0;
  int wakeFd = -1;
  std::atomic<bool> wakePending{false};
  WatchId xWatch = 0, wakeWatch = 0;
  SDL_Window* anchor = nullptr;  // hidden: the X connection, the clipboard's owner
  x11::Connection x;
  bool wm = false;
  std::vector<std::unique_ptr<Host>> hosts;
  std::vector<HWND> order;  // hosted windows top first, as last mirrored
  HWND active = nullptr;    // the activation last mirrored either way
  HWND lostFocus = nullptr;
  // On a bare X server SDL gives the focus to each host it shows, and we
  // give it to the active window: the focus reports of those requests are
  // not the desktop's choice. A fence event queued behind them ends them.
  bool reassert = false;
  Uint32 fenceEvent = 0;
  int fences = 0;
  bool captured = false;
  HCURSOR cursor = nullptr;
  std::map<HCURSOR, SDL_Cursor*> cursors;
  std::map<HWND, Dock> docks;
  bool inService = false;
  std::vector<std::string> dropFiles;  // between SDL_DROPBEGIN and SDL_DROPCOMPLETE
  Uint32 dropWindow = 0;
  std::string lastClipboard;  // what we last gave the desktop
  OutsideDropHook dropHook = nullptr;
  void* dropContext = nullptr;
};

Display& D() {
  static auto* d = new Display;
  return *d;
}

bool OnDisplayThread() { return D().running && GetCurrentThreadId() == D().thread; }

void Wake() {
  Display& d = D();
  if (d.wakeFd < 0 || d.wakePending.exchange(true)) return;
  std::uint64_t one = 1;
  [[maybe_unused]] ssize_t r = ::write(d.wakeFd, &one, sizeof one);
}

void Changed(void*) { Wake(); }

int EventAdded(void*, SDL_Event*) {
  Wake();
  return 0;
}

Host* ByWindow(HWND hwnd) {
  for (auto& h : D().hosts)
    if (h->hwnd == hwnd) return h.get();
  return nullptr;
}

Host* ById(Uint32 id) {
  for (auto& h : D().hosts)
    if (h->id == id) return h.get();
  return nullptr;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
DWORD ExStyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE)); }

bool WantsDecorations(HWND hwnd) {
  DWORD style = StyleOf(hwnd), ex = ExStyleOf(hwnd);
  return D().wm && (style & WS_CAPTION) == WS_CAPTION && !(ex & WS_EX_TOOLWINDOW);
}

RECT ShownRect(HWND hwnd, bool decorated) {
  RECT r{0, 0, 0, 0};
  if (!decorated) {
    GetWindowRect(hwnd, &r);
    return r;
  }
  GetClientRect(hwnd, &r);
  POINT o{0, 0};
  ClientToScreen(hwnd, &o);
  OffsetRect(&r, o.x, o.y);
  return r;
}

// The window rectangle whose shown part is at r.
RECT WindowRectFor(HWND hwnd, bool decorated, const RECT& shown) {
  if (!decorated) return shown;
  RECT window{0, 0, 0, 0}, client = ShownRect(hwnd, true);
  GetWindowRect(hwnd, &window);
  return RECT{shown.left - (client.left - window.left), shown.top - (client.top - window.top),
              shown.right + (window.right - client.right), shown.bottom + (window.bottom - client.bottom)};
}

int Width(const RECT& r) { return std::max<int>(1, r.right - r.left); }
int Height(const RECT& r) { return std::max<int>(1, r.bottom - r.top); }

// ---- Presenting ----

void Present(Host& h, const gdi::Region& area) {
  SDL_Surface* surface = SDL_GetWindowSurface(h.window);
  if (!surface) return;
  gdi::Region part = area;
  part.Intersect(h.rect);
  part.Intersect(RECT{h.rect.left, h.rect.top, h.rect.left + surface->w, h.rect.top + surface->h});
  if (part.IsEmpty()) return;
  bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888 || surface->format->format == SDL_PIXELFORMAT_ARGB8888;
  std::vector<SDL_Rect> rects;
  std::vector<std::uint32_t> row;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  for (const RECT& r : part.Rects()) {
    int x = r.left - h.rect.left, y = r.top - h.rect.top, w = r.right - r.left, hh = r.bottom - r.top;
    auto* target = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch +
                   static_cast<std::ptrdiff_t>(x) * surface->format->BytesPerPixel;
    if (direct) {
      ReadScreen(r, reinterpret_cast<std::uint32_t*>(target), surface->pitch / 4);
    } else {
      row.assign(static_cast<size_t>(w) * static_cast<size_t>(hh), 0);
      ReadScreen(r, row.data(), w);
      SDL_ConvertPixels(w, hh, SDL_PIXELFORMAT_RGB888, row.data(), w * 4, surface->format->format, target, surface->pitch);
    }
    rects.push_back(SDL_Rect{x, y, w, hh});
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurfaceRects(h.window, rects.data(), static_cast<int>(rects.size()));
}

void PresentAll(Host& h) { Present(h, gdi::Region(h.rect)); }

// ---- Hosts ----

SDL_HitTestResult HitTest(SDL_Window* window, const SDL_Point* at, void*) {
  Host* h = ById(SDL_GetWindowID(window));
  if (!h || !IsWindow(h->hwnd)) return SDL_HITTEST_NORMAL;
  POINT p{h->rect.left + at->x, h->rect.top + at->y};
  switch (SendMessage(h->hwnd, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y))) {
    case HTCAPTION: return SDL_HITTEST_DRAGGABLE;
    case HTLEFT: return SDL_HITTEST_RESIZE_LEFT;
    case HTRIGHT: return SDL_HITTEST_RESIZE_RIGHT;
    case HTTOP: return SDL_HITTEST_RESIZE_TOP;
    case HTBOTTOM: return SDL_HITTEST_RESIZE_BOTTOM;
    case HTTOPLEFT: return SDL_HITTEST_RESIZE_TOPLEFT;
    case HTTOPRIGHT: return SDL_HITTEST_RESIZE_TOPRIGHT;
    case HTBOTTOMLEFT: return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    case HTBOTTOMRIGHT: return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    default: return SDL_HITTEST_NORMAL;
  }
}

void ApplyDock(Host& h) {
  Display& d = D();
  auto it = d.docks.find(h.hwnd);
  bool want = it != d.docks.end();
  if (!want && !h.docked) return;
  if (want && h.docked && h.dockEdge == it->second.edge && EqualRect(&h.dockRect, &it->second.rect)) return;
  int w = GetSystemMetrics(SM_CXSCREEN), hh = GetSystemMetrics(SM_CYSCREEN);
  if (want) {
    const RECT& r = it->second.rect;
    x11::SetDock(h.x.display, h.x.window, true, static_cast<int>(it->second.edge), r.left, r.top, r.right, r.bottom, w, hh);
    h.dockEdge = it->second.edge;
    h.dockRect = r;
  } else {
    x11::SetDock(h.x.display, h.x.window, false, 0, 0, 0, 0, 0, w, hh);
  }
  h.docked = want;
}

Host* MakeHost(HWND hwnd) {
  Display& d = D();
  auto h = std::make_unique<Host>();
  h->hwnd = hwnd;
  h->decorated = WantsDecorations(hwnd);
  h->rect = ShownRect(hwnd, h->decorated);
  DWORD style = StyleOf(hwnd), ex = ExStyleOf(hwnd);
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (!h->decorated) flags |= SDL_WINDOW_BORDERLESS;
  else if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  if (ex & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  if (ex & WS_EX_TOOLWINDOW) flags |= SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_UTILITY;
  char title[256] = "";
  GetWindowText(hwnd, title, sizeof title);
  h->title = title;
  h->topmost = (ex & WS_EX_TOPMOST) != 0;
  h->window = SDL_CreateWindow(title, h->rect.left, h->rect.top, Width(h->rect), Height(h->rect), flags);
  if (!h->window) {
    std::fprintf(stderr, "zel: the desktop refused a window: %s\n", SDL_GetError());
    return nullptr;
  }
  h->id = SDL_GetWindowID(h->window);
  SDL_GetWindowSurface(h->window);  // before the X window is taken: a surface may remake it
  x11::Of(h->window, &h->x);
  if (!h->decorated && d.wm) SDL_SetWindowHitTest(h->window, &HitTest, nullptr);
  if (h->decorated && (style & WS_THICKFRAME)) {
    MINMAXINFO mmi{};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    RECT w{0, 0, mmi.ptMinTrackSize.x, mmi.ptMinTrackSize.y};
    RECT c = ShownRect(hwnd, true), full{0, 0, 0, 0};
    GetWindowRect(hwnd, &full);
    int dx = Width(full) - Width(c), dy = Height(full) - Height(c);
    SDL_SetWindowMinimumSize(h->window, std::max(1, Width(w) - dx), std::max(1, Height(w) - dy));
  }
  ApplyDock(*h);
  h->shown = !IsIconic(hwnd);
  if (h->shown) SDL_ShowWindow(h->window);
  d.reassert = true;
  Host* raw = h.get();
  d.hosts.push_back(std::move(h));
  if (raw->shown) PresentAll(*raw);
  return raw;
}

void DropHost(size_t index) {
  Display& d = D();
  SDL_DestroyWindow(d.hosts[index]->window);
  d.hosts.erase(d.hosts.begin() + static_cast<long>(index));
}

SDL_Cursor* CursorFor(HCURSOR cursor) {
  Display& d = D();
  if (auto it = d.cursors.find(cursor); it != d.cursors.end()) return it->second;
  static const std::pair<LPCSTR, SDL_SystemCursor> kStock[] = {
      {IDC_ARROW, SDL_SYSTEM_CURSOR_ARROW},   {IDC_IBEAM, SDL_SYSTEM_CURSOR_IBEAM},
      {IDC_WAIT, SDL_SYSTEM_CURSOR_WAIT},     {IDC_CROSS, SDL_SYSTEM_CURSOR_CROSSHAIR},
      {IDC_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENWSE}, {IDC_SIZENESW, SDL_SYSTEM_CURSOR_SIZENESW},
      {IDC_SIZEWE, SDL_SYSTEM_CURSOR_SIZEWE}, {IDC_SIZENS, SDL_SYSTEM_CURSOR_SIZENS},
      {IDC_SIZEALL, SDL_SYSTEM_CURSOR_SIZEALL}, {IDC_NO, SDL_SYSTEM_CURSOR_NO},
      {IDC_HAND, SDL_SYSTEM_CURSOR_HAND}};
  SDL_SystemCursor kind = SDL_SYSTEM_CURSOR_ARROW;
  for (const auto& [id, sdl] : kStock)
    if (LoadCursor(nullptr, id) == cursor) kind = sdl;
  SDL_Cursor* made = SDL_CreateSystemCursor(kind);
  d.cursors[cursor] = made;
  return made;
}

// The desktop minimised or restored a host and the window has yet to answer
// the WM_SYSCOMMAND posted for it: until then the host stays as the desktop
// left it (put back at once, it would undo the desktop's change, and a map
// or unmap by another client meanwhile would be lost).
bool DesktopCommandWaiting(HWND hwnd) {
  return PostedMessageWaiting(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0) ||
         PostedMessageWaiting(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
}

// Brings the hosts in line with the windows: which exist and show, where,
// how large, the title, z-order, activation, capture and cursor; then
// presents what was painted.
void Sync() {
  Display& d = D();
  std::vector<HWND> wanted;
  for (HWND top : ChildrenInZOrder(nullptr))
    if (IsWindowVisible(top)) wanted.push_back(top);
  for (size_t i = d.hosts.size(); i-- > 0;)
    if (std::find(wanted.begin(), wanted.end(), d.hosts[i]->hwnd) == wanted.end() ||
        WantsDecorations(d.hosts[i]->hwnd) != d.hosts[i]->decorated)
      DropHost(i);
  gdi::Region damage = TakeScreenDamage();
  for (HWND hwnd : wanted) {
    Host* h = ByWindow(hwnd);
    if (!h) {
      h = MakeHost(hwnd);
      if (!h) continue;
    }
    bool iconic = IsIconic(hwnd) != FALSE;
    if (DesktopCommandWaiting(hwnd)) {
      if (!h->shown) continue;
    } else if (iconic && h->shown) {
      h->shown = false;
      if (d.wm) SDL_MinimizeWindow(h->window);
      else SDL_HideWindow(h->window);
    } else if (!iconic && !h->shown) {
      h->shown = true;
      if (d.wm) SDL_RestoreWindow(h->window);
      else SDL_ShowWindow(h->window);
      d.reassert = true;
      PresentAll(*h);
    }
    if (iconic) continue;  // a minimised window keeps its place for its return
    RECT want = ShownRect(hwnd, h->decorated);
    if (Width(want) != Width(h->rect) || Height(want) != Height(h->rect)) {
      SDL_SetWindowSize(h->window, Width(want), Height(want));
      // The size alone: a new place is asked for below.
      h->rect.right = h->rect.left + Width(want);
      h->rect.bottom = h->rect.top + Height(want);
      PresentAll(*h);
    }
    if (want.left != h->rect.left || want.top != h->rect.top) {
      SDL_SetWindowPosition(h->window, want.left, want.top);
      h->moves.push_back(POINT{want.left, want.top});
      if (h->moves.size() > 64) h->moves.pop_front();
      h->rect = want;
    }
    char title[256] = "";
    GetWindowText(hwnd, title, sizeof title);
    if (h->title != title) {
      h->title = title;
      SDL_SetWindowTitle(h->window, title);
    }
    bool topmost = (ExStyleOf(hwnd) & WS_EX_TOPMOST) != 0;
    if (topmost != h->topmost) {
      h->topmost = topmost;
      SDL_SetWindowAlwaysOnTop(h->window, topmost ? SDL_TRUE : SDL_FALSE);
    }
    ApplyDock(*h);
    if (h->repaint) {
      h->repaint = false;
      PresentAll(*h);
    } else {
      Present(*h, damage);
    }
  }
  // Z-order: a bare X server stacks exactly as we do; a window manager
  // is asked to raise the active window only.
  std::vector<HWND> order;
  for (HWND hwnd : wanted)
    if (Host* h = ByWindow(hwnd); h && h->shown) order.push_back(hwnd);
  HWND active = GetActiveWindow();
  if (order != d.order && !d.wm) {
    std::vector<unsigned long> stack;
    for (HWND hwnd : order) stack.push_back(ByWindow(hwnd)->x.window);
    x11::Restack(d.x.display, stack);
  }
  d.order = order;
  if (active != d.active || (d.reassert && !d.wm)) {
    d.active = active;
    d.reassert = false;
    Host* h = ByWindow(active);
    if (h && h->shown) SDL_RaiseWindow(h->window);
    if (!d.wm) {
      if (h && h->shown) SDL_SetWindowInputFocus(h->window);
      else x11::FocusRoot(d.x.display);
      // Every report those requests cause is read before the fence.
      x11::Sync(d.x.display);
      SDL_PumpEvents();
      SDL_Event fence{};
      fence.type = d.fenceEvent;
      if (SDL_PushEvent(&fence) == 1) ++d.fences;
    }
  }
  bool captured = GetCapture() != nullptr;
  if (captured != d.captured) {
    d.captured = captured;
    SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE);
  }
  HCURSOR cursor = GetCursor();
  if (cursor != d.cursor) {
    d.cursor = cursor;
    if (cursor) SDL_SetCursor(CursorFor(cursor));
  }
  POINT warp;
  if (TakeCursorWarp(&warp)) SDL_WarpMouseGlobal(warp.x, warp.y);
}

// ---- Input ----

UINT VirtualKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<UINT>('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<UINT>('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<UINT>(VK_F1 + (k - SDLK_F1));
  switch (k) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_TAB: return VK_TAB;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    default: return 0;
  }
}

// Where a mouse event happened, on our screen. While we hold the capture
// (the move loop moves the host under the pointer) the pointer's own
// position serves, so that a host's move in flight cannot skew it.
POINT MousePoint(Uint32 windowId, int x, int y) {
  if (D().captured) {
    int gx = 0, gy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    return POINT{gx, gy};
  }
  Host* h = ById(windowId);
  return h ? POINT{h->rect.left + x, h->rect.top + y} : POINT{x, y};
}

void Key(const SDL_KeyboardEvent& e) {
  UINT vk = VirtualKey(e.keysym.sym);
  if (!vk) return;
  bool down = e.type == SDL_KEYDOWN;
  InjectKey(vk, down);
  // These type a character of their own; the rest comes as text.
  bool chord = (e.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0;
  if (down && !chord) {
    char32_t c = vk == VK_RETURN ? U'\r' : vk == VK_TAB ? U'\t' : vk == VK_ESCAPE ? 0x1B : vk == VK_BACK ? 8 : 0;
    if (c) InjectChar(c);
  }
}

void Text(const char* utf8) {
  size_t n = strnlen(utf8, SDL_TEXTINPUTEVENT_TEXT_SIZE);
  size_t pos = 0;
  while (pos < n) InjectChar(NextCodePoint(utf8, n, &pos));
}

// The desktop moved or sized a host: our window follows, as the move and
// size loop would have it (WM_MOVING, WM_SIZING with the limits of
// WM_GETMINMAXINFO); where our answer differs the host is put back by the
// next Sync.
void Moved(Host& h, int x, int y) {
  // One of ours: the X server has done every move asked before it. The
  // place itself stays known, since a later size change reports it again.
  for (size_t i = 0; i < h.moves.size(); ++i)
    if (h.moves[i].x == x && h.moves[i].y == y) {
      h.moves.erase(h.moves.begin(), h.moves.begin() + static_cast<long>(i));
      return;
    }
  if (x == h.rect.left && y == h.rect.top) return;
  h.moves.clear();  // the new place supersedes those asked before
  RECT shown = h.rect;
  OffsetRect(&shown, x - h.rect.left, y - h.rect.top);
  RECT r = WindowRectFor(h.hwnd, h.decorated, shown);
  HWND hwnd = h.hwnd;
  h.rect = shown;
  SendMessage(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
  SetWindowPos(hwnd, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Wake();
}

void Sized(Host& h, int w, int hh) {
  h.repaint = true;
  Wake();
  if (w == Width(h.rect) && hh == Height(h.rect)) return;
  RECT shown{h.rect.left, h.rect.top, h.rect.left + w, h.rect.top + hh};
  RECT r = WindowRectFor(h.hwnd, h.decorated, shown);
  HWND hwnd = h.hwnd;
  h.rect = shown;
  MINMAXINFO mmi{};
  mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  r.right = r.left + std::clamp<LONG>(r.right - r.left, mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x);
  r.bottom = r.top + std::clamp<LONG>(r.bottom - r.top, mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y);
  SendMessage(hwnd, WM_SIZING, 8 /* WMSZ_BOTTOMRIGHT */, reinterpret_cast<LPARAM>(&r));
  SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Whether the X server's keyboard focus is on one of the hosts.
bool FocusIsOurs() {
  const unsigned long focus = x11::FocusWindow(D().x.display);
  for (const auto& h : D().hosts)
    if (focus && h->x.window == focus) return true;
  return false;
}

void Activated(Host& h) {
  Display& d = D();
  d.lostFocus = nullptr;
  if (GetActiveWindow() == h.hwnd && d.order.size() && d.order.front() == h.hwnd) return;
  d.active = h.hwnd;
  if (GetWindowThreadProcessId(h.hwnd, nullptr) != GetCurrentThreadId()) return;
  SetWindowPos(h.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void Window(const SDL_WindowEvent& e) {
  Display& d = D();
  Host* h = ById(e.windowID);
  if (!h) return;
  HWND hwnd = h->hwnd;
  switch (e.event) {
    case SDL_WINDOWEVENT_MOVED: Moved(*h, e.data1, e.data2); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: Sized(*h, e.data1, e.data2); break;
    case SDL_WINDOWEVENT_EXPOSED: PresentAll(*h); break;
    case SDL_WINDOWEVENT_MINIMIZED:
      if (!h->shown) break;
      h->shown = false;
      PostMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      if (h->shown || !d.wm) break;
      h->shown = true;
      PostMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      if (!IsZoomed(hwnd)) PostMessage(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
      break;
    // Without a window manager, another client's unmap or map of a host
    // is its minimise or restore.
    case SDL_WINDOWEVENT_HIDDEN:
      if (d.wm || !h->shown) break;
      h->shown = false;
      PostMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      break;
    case SDL_WINDOWEVENT_SHOWN:
      if (d.wm || h->shown) break;
      h->shown = true;
      PostMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
      break;
    case SDL_WINDOWEVENT_CLOSE: PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (!d.fences) Activated(*h);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (!d.fences) d.lostFocus = hwnd;
      break;
    default: break;
  }
}

// Text or a name from another program: checked for its end and its size
// before it is taken.
bool Foreign(const char* bytes, size_t limit, std::string* out) {
  if (!bytes) return false;
  size_t n = strnlen(bytes, limit + 1);
  if (n > limit || n == 0) return false;
  out->assign(bytes, n);
  return true;
}

void DropDone(Uint32 windowId, std::vector<std::string> files, const std::string* text) {
  OutsideDrop drop;
  int gx = 0, gy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  drop.at = POINT{gx, gy};
  drop.under = WindowFromPoint(drop.at);
  if (!drop.under)
    if (Host* h = ById(windowId)) drop.under = h->hwnd;
  drop.files = std::move(files);
  if (text) {
    drop.text = *text;
    drop.isText = true;
  }
  DeliverOutsideDrop(drop);
}

void Drop(const SDL_DropEvent& e) {
  Display& d = D();
  switch (e.type) {
    case SDL_DROPBEGIN:
      d.dropFiles.clear();
      d.dropWindow = e.windowID;
      break;
    case SDL_DROPFILE: {
      std::string name;
      if (Foreign(e.file, kMaxDropName, &name) && d.dropFiles.size() < kMaxDropFiles) d.dropFiles.push_back(name);
      if (d.dropWindow == 0) {  // a drop without its begin and end
        DropDone(e.windowID, std::move(d.dropFiles), nullptr);
        d.dropFiles.clear();
      }
      break;
    }
    case SDL_DROPTEXT: {
      std::string text;
      if (Foreign(e.file, kMaxDropText, &text)) DropDone(e.windowID, {}, &text);
      break;
    }
    case SDL_DROPCOMPLETE:
      if (!d.dropFiles.empty()) DropDone(e.windowID, std::move(d.dropFiles), nullptr);
      d.dropFiles.clear();
      d.dropWindow = 0;
      break;
    default: break;
  }
  SDL_free(e.file);
}

// A wheel turn at the pointer: up (away from the user) and right are
// positive, WHEEL_DELTA a notch; a wheel that reports itself flipped is
// turned back first.
void Wheel(const SDL_MouseWheelEvent& e) {
  if (e.which == SDL_TOUCH_MOUSEID) return;
  int flip = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
  int dy = static_cast<int>(std::lround(e.preciseY * WHEEL_DELTA)) * flip;
  int dx = static_cast<int>(std::lround(e.preciseX * WHEEL_DELTA)) * flip;
  POINT at = MousePoint(e.windowID, e.mouseX, e.mouseY);
  if (dy != 0) InjectMouseWheel(dy, false, at);
  if (dx != 0) InjectMouseWheel(dx, true, at);
}

void Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID) InjectMouseMove(MousePoint(e.motion.windowID, e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      MouseButton b = e.button.button == SDL_BUTTON_RIGHT ? MouseButton::Right
                      : e.button.button == SDL_BUTTON_MIDDLE ? MouseButton::Middle : MouseButton::Left;
      if (e.button.button > SDL_BUTTON_RIGHT) break;
      POINT p = MousePoint(e.button.windowID, e.button.x, e.button.y);
      InjectMouseMove(p);
      InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, p);
      break;
    }
    case SDL_MOUSEWHEEL: Wheel(e.wheel); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: Key(e.key); break;
    case SDL_TEXTINPUT: Text(e.text.text); break;
    case SDL_WINDOWEVENT: Window(e.window); break;
    case SDL_DROPBEGIN:
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPCOMPLETE: Drop(e.drop); break;
    default:
      if (e.type == D().fenceEvent && D().fences > 0) --D().fences;
      break;
  }
}

// The callback of the thread's wait: reads what is waiting, then, once the
// thread has painted, brings the hosts in line and presents.
void Service() {
  Display& d = D();
  if (!d.running) return;
  std::uint64_t count;
  [[maybe_unused]] ssize_t r = ::read(d.wakeFd, &count, sizeof count);
  d.wakePending = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
  if (d.lostFocus) {
    // The focus went to another program: nothing of ours is active. SDL
    // may report a host's loss late, once the focus has already moved on
    // to another host of ours; the X server says where it is.
    HWND lost = d.lostFocus;
    d.lostFocus = nullptr;
    if (!FocusIsOurs() && GetActiveWindow() == lost && GetWindowThreadProcessId(lost, nullptr) == GetCurrentThreadId()) {
      d.active = nullptr;
      SetActiveWindow(nullptr);
    }
  }
  if (d.inService) return;  // a handler's own loop: the outer round syncs
  if (PaintPending()) {
    Wake();  // present once the paints are done
    return;
  }
  d.inService = true;
  Sync();
  d.inService = false;
  if (x11::EventsBuffered(d.x.display)) Wake();
}

// ---- The desktop's clipboard ----

bool SetDesktopText(const std::string& utf8, void*) {
  if (!OnDisplayThread()) return false;
  D().lastClipboard = utf8;
  bool ok = SDL_SetClipboardText(utf8.c_str()) == 0;
  if (x11::EventsBuffered(D().x.display)) Wake();
  return ok;
}

// Another program's text as SDL handed it, which is freed here; false
// when there is none.
bool TakeSdlText(char* text, std::string* got) {
  if (x11::EventsBuffered(D().x.display)) Wake();
  bool ok = text && TakeForeignText(text, std::strlen(text), got);
  SDL_free(text);
  return ok && !got->empty();
}

bool GetDesktopText(std::string* utf8, void*) {
  if (!OnDisplayThread() || !SDL_HasClipboardText()) return false;
  std::string got;
  if (!TakeSdlText(SDL_GetClipboardText(), &got) || got == D().lastClipboard) return false;
  *utf8 = std::move(got);
  return true;
}

const DesktopClipboardOps kClipboard{&SetDesktopText, &GetDesktopText, nullptr};

// ---- The primary selection ----

bool SetPrimaryText(const std::string& utf8, void*) {
  if (!OnDisplayThread()) return false;
  bool ok = SDL_SetPrimarySelectionText(utf8.c_str()) == 0;
  if (x11::EventsBuffered(D().x.display)) Wake();
  return ok;
}

bool GetPrimaryText(std::string* utf8, void*) {
  if (!OnDisplayThread() || !SDL_HasPrimarySelectionText()) return false;
  std::string got;
  if (!TakeSdlText(SDL_GetPrimarySelectionText(), &got)) return false;
  *utf8 = std::move(got);
  return true;
}

const PrimarySelectionOps kPrimary{&SetPrimaryText, &GetPrimaryText, nullptr};

}  // namespace

bool StartSdlDisplay() {
  Display& d = D();
  if (d.running) return true;
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Our pixels go to X as they are; no renderer behind the window surface.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The desktop's screen saver stays free to start (SDL would inhibit it
  // while the video runs): automatic away listens for it.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "zel: no display: %s\n", SDL_GetError());
    return false;
  }
  d.anchor = SDL_CreateWindow("zel", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  if (!d.anchor || !x11::Of(d.anchor, &d.x)) {
    std::fprintf(stderr, "zel: the display is not an X11 display\n");
    if (d.anchor) SDL_DestroyWindow(d.anchor);
    d.anchor = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  d.wm = x11::HasWindowManager(d.x.display);
  SetDisplayDpi(x11::Dpi(d.x.display));
  d.fenceEvent = SDL_RegisterEvents(1);
  SDL_Rect bounds{0, 0, 1024, 768}, usable{0, 0, 0, 0};
  SDL_GetDisplayBounds(0, &bounds);
  if (WindowManagerStarted()) std::fprintf(stderr, "zel: the windows started before the display\n");
  StartWindowManager(bounds.w, bounds.h);
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0) usable = bounds;
  SetDesktopUsableArea(RECT{usable.x - bounds.x, usable.y - bounds.y, usable.x - bounds.x + usable.w,
                            usable.y - bounds.y + usable.h});
  d.thread = GetCurrentThreadId();
  d.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  d.running = true;
  d.wakeWatch = WatchDescriptor(d.wakeFd, POLLIN, [](int, short) { Service(); });
  d.xWatch = WatchDescriptor(x11::Descriptor(d.x.display), POLLIN, [](int, short) { Service(); });
  SDL_AddEventWatch(&EventAdded, nullptr);
  SDL_StartTextInput();
  SetDisplayOps(DisplayOps{nullptr, nullptr, &Changed});
  SetDesktopClipboardOps(&kClipboard);
  SetPrimarySelectionOps(&kPrimary);
  Wake();
  return true;
}

void StopSdlDisplay() {
  Display& d = D();
  if (!d.running || !OnDisplayThread()) return;
  SetDesktopClipboardOps(nullptr);
  SetPrimarySelectionOps(nullptr);
  SetDisplayOps(DisplayOps{nullptr, nullptr, nullptr});
  SDL_DelEventWatch(&EventAdded, nullptr);
  UnwatchDescriptor(d.wakeWatch);
  UnwatchDescriptor(d.xWatch);
  while (!d.hosts.empty()) DropHost(d.hosts.size() - 1);
  for (auto& [h, c] : d.cursors) SDL_FreeCursor(c);
  d.cursors.clear();
  SDL_DestroyWindow(d.anchor);
  d.anchor = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  ::close(d.wakeFd);
  d.wakeFd = -1;
  d.running = false;
  d.order.clear();
  d.active = nullptr;
}

bool SdlDisplayRunning() { return D().running; }
bool DesktopHasWindowManager() { return D().running && D().wm; }

std::vector<HostInfo> DisplayHosts() {
  std::vector<HostInfo> out;
  for (auto& h : D().hosts) out.push_back(HostInfo{h->hwnd, h->x.window, h->decorated, h->shown, h->rect});
  return out;
}

void FlushDisplay() {
  if (!OnDisplayThread()) return;
  Wake();
  Service();
}

void SetHostDock(HWND hwnd, UINT edge, const RECT* rect) {
  Display& d = D();
  if (!OnDisplayThread()) return;
  if (rect) d.docks[hwnd] = Dock{edge, *rect};
  else d.docks.erase(hwnd);
  Wake();
}

void SetOutsideDropHook(OutsideDropHook hook, void* context) {
  D().dropHook = hook;
  D().dropContext = context;
}

void DeliverOutsideDrop(const OutsideDrop& drop) {
  Display& d = D();
  if (d.dropHook && d.dropHook(drop, d.dropContext)) return;
  if (drop.isText) {
    char cls[32] = "";
    if (drop.under && GetClassName(drop.under, cls, sizeof cls) && strcasecmp(cls, "Edit") == 0)
      SendMessage(drop.under, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(drop.text.c_str()));
    return;
  }
  for (HWND w = drop.under; w; w = (StyleOf(w) & WS_CHILD) ? GetParent(w) : nullptr) {
    if (!(ExStyleOf(w) & WS_EX_ACCEPTFILES)) continue;
    POINT at = drop.at;
    ScreenToClient(w, &at);
    RECT client{0, 0, 0, 0};
    GetClientRect(w, &client);
    HGLOBAL block = MakeDropFiles(drop.files, at, !PtInRect(&client, at));
    if (block && !PostMessage(w, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0)) GlobalFree(block);
    return;
  }
}

}  // namespace platform
