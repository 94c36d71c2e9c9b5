// Window tree, frames, hit testing, input routing and the move and size loop.
#include <algorithm>
#include <cstdlib>

#include "platform/ctl/WinControls.h"
#include "platform/gdi/WinText.h"
#include "platform/kernel/WinClock.h"
#include "platform/menu/MenuBar.h"
#include "platform/menu/WinMenus.h"
#include "platform/wm/WinPaint.h"
#include "platform/wm/WinScroll.h"
#include "platform/wm/WmState.h"

namespace platform::wm {

// Fields of the one State are shared by the threads that run windows and input, and go through its
// mutex where they change. That mutex is not recursive, so callers copy what they need, let the
// lock go and only then send messages or call the display, whose handlers may come back into
// functions here that lock it again.
State& Wm() {
  static State* state = new State;  // outlives every thread's exit
  return *state;
}

namespace {

// Frame widths are fixed pixels, unlike the captions, and must agree with SM_CXFRAME and
// SM_CXDLGFRAME in GetSystemMetrics. kButton is how far a corner's grip reaches along the two
// edges in HitTest.
constexpr int kFrame = 4, kDialogFrame = 3, kButton = 16;
// Caption heights grow with the display's resolution, as the system's do.
int CaptionHeight() { return ScaleToDpi(18); }
int SmallCaptionHeight() { return ScaleToDpi(15); }

// Asks for all the bits at once. WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so a plain &
// would take a window with only a border for one with a caption.
bool Has(DWORD value, DWORD bits) { return (value & bits) == bits; }

// Gives the thickness of the frame on each side, without the menu row and scroll bars, which
// DefProc takes off in WM_NCCALCSIZE. With WS_THICKFRAME, WS_CAPTION and WS_EX_CLIENTEDGE and a
// caption of 18, the sides and bottom are 4 + 2 = 6 and the top is 6 + 18 = 24.
RECT Insets(DWORD style, DWORD exStyle, bool) {
  RECT r{0, 0, 0, 0};
  int frame = 0;
  // The widest frame wins. WS_CAPTION contains WS_DLGFRAME, so a captioned window without
  // WS_THICKFRAME gets the 3 pixels of a dialog frame, not the 1 of a border.
  if (style & WS_THICKFRAME) frame = kFrame;
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) frame = kDialogFrame;
  else if (style & WS_BORDER) frame = 1;
  if (exStyle & WS_EX_CLIENTEDGE) frame += 2;
  else if (exStyle & WS_EX_STATICEDGE) frame += 1;
  r.left = r.top = r.right = r.bottom = frame;
  if (Has(style, WS_CAPTION)) r.top += (exStyle & WS_EX_TOOLWINDOW) ? SmallCaptionHeight() : CaptionHeight();
  return r;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
DWORD ExStyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE)); }
// Both tests are needed: GetParent also answers with the owner of a popup, which is no parent to
// clip to, convert to or pass messages to.
bool IsChildStyle(HWND hwnd) { return (StyleOf(hwnd) & WS_CHILD) && GetParent(hwnd); }

// Stays all zero when the class name cannot be read, so callers test the brush, cursor or style
// bits they use and treat zero as "none".
WNDCLASS ClassOf(HWND hwnd) {
  WNDCLASS wc{};
  char name[256];
  if (GetClassName(hwnd, name, sizeof(name)) > 0) GetClassInfo(nullptr, name, &wc);
  return wc;
}

}  // namespace

RECT WindowRectOf(HWND hwnd) {
  RECT r{0, 0, 0, 0};
  GetWindowRect(hwnd, &r);
  return r;
}

RECT ClientScreenRect(HWND hwnd) {
  RECT c;
  platform::ScreenRects(hwnd, nullptr, &c);
  return c;
}

std::vector<HWND> Children(HWND parent) { return platform::ChildrenInZOrder(parent); }

// Works out, in screen coordinates, what can be seen of the window or of its client area: it
// starts from the full rectangle and only ever takes away, first at the screen's edge, then for
// children, covering siblings and parents.
gdi::Region VisibleRegion(HWND hwnd, bool client) {
  if (!IsWindowVisible(hwnd)) return gdi::Region();
  State& s = Wm();
  gdi::Region vis(client ? ClientScreenRect(hwnd) : WindowRectOf(hwnd));
  vis.Intersect(RECT{0, 0, s.width, s.height});
  // A window without WS_CLIPCHILDREN draws under its children (they
  // repaint after it). hwnd shows, and so do its parents: a child or a
  // sibling shows by its own style.
  if (client && (StyleOf(hwnd) & WS_CLIPCHILDREN))
    for (const RECT& child : platform::ShownChildRects(hwnd)) vis.Subtract(child);
  // Up the tree: clipped to each parent's client area, less the siblings
  // above, but for transparent ones, which show what is beneath them.
  for (HWND w = hwnd; w;) {
    // A popup ends the climb even when it has an owner, because an owner's client area does not
    // clip it.
    HWND parent = (StyleOf(w) & WS_CHILD) ? GetParent(w) : nullptr;
    // Done at each level, since a window lying over a parent covers that parent's children too.
    // For a top-level window this still runs before the break, so other top-level windows are
    // taken off as well.
    for (const RECT& sibling : platform::CoveringSiblingRects(w, WS_EX_TRANSPARENT)) vis.Subtract(sibling);
    if (!parent) break;
    vis.Intersect(ClientScreenRect(parent));
    w = parent;
  }
  return vis;
}

// Makes a screen area be drawn again: windows in it get the part added to their update region and
// their threads are woken, while bare desktop is filled here at once. The painting of windows
// happens later, on their own threads.
void ExposeScreen(const RECT& area) {
  ++platform::ScreenExposes();
  State& s = Wm();
  RECT a = gdi::Intersect(area, RECT{0, 0, s.width, s.height});
  if (gdi::Empty(a)) return;
  // Starts as the whole area and loses each visible top-level window; what is left has no window
  // over it.
  gdi::Region desktop(a);
  // Every visible window that the area touches repaints its part of it.
  std::vector<HWND> stack = Children(nullptr);
  // Collected before the lock is taken, so the mutex is held only for the marking and not for the
  // walk through the tree.
  std::vector<std::pair<HWND, RECT>> touched;
  while (!stack.empty()) {
    HWND w = stack.back();
    stack.pop_back();
    // Skipping a window here also skips its children, which are pushed only further down. The same
    // goes for one that does not touch the area.
    if (!IsWindowVisible(w)) continue;
    RECT wr = WindowRectOf(w);
    RECT hit = gdi::Intersect(wr, a);
    if (gdi::Empty(hit)) continue;
    if (!(StyleOf(w) & WS_CHILD)) desktop.Subtract(wr);
    // Update regions are kept relative to the window's own corner, so they stay right when it
    // moves. For a window at (100, 50), the screen part (120, 60)-(200, 90) becomes (20, 10)-(100,
    // 40).
    touched.push_back({w, RECT{hit.left - wr.left, hit.top - wr.top, hit.right - wr.left, hit.bottom - wr.top}});
    for (HWND c : Children(w)) stack.push_back(c);
  }
  std::vector<DWORD> wake;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    for (auto& [w, r] : touched) {
      auto it = s.windows.find(w);
      // The list was made without the lock, so a window may have lost its entry since; it then has
      // nothing to paint.
      if (it == s.windows.end()) continue;
      it->second.update.Union(r);
      it->second.erase = true;
      it->second.frame = true;
      MarkPaintDue(s, it->second.thread);
      wake.push_back(it->second.thread);
    }
  }
  std::uint32_t color = gdi::ToPixel(GetSysColor(COLOR_DESKTOP));
  for (const RECT& r : desktop.Rects())
    for (int y = r.top; y < r.bottom; ++y)
      std::fill(s.screen->Row(y) + r.left, s.screen->Row(y) + r.right, color);
  // Woken only after the update regions are in place and the lock is free, so a thread that runs
  // at once finds its work. A thread with several touched windows is woken once for each.
  for (DWORD t : wake) platform::WakeThreadQueue(t);
}

// ---- The frame ----

void DrawFrame(HWND hwnd) {
  DWORD style = StyleOf(hwnd), ex = ExStyleOf(hwnd);
  // The insets serve only to decide whether there is anything to draw. The drawing itself shrinks
  // r from the outside in: frame, caption, menu bar, then the client edge, so the order of the
  // steps fixes where each part lands.
  RECT in = Insets(style, ex, IsChildStyle(hwnd));
  if (in.left == 0 && in.top == 0 && !(style & (WS_VSCROLL | WS_HSCROLL))) return;
  HDC dc = GetWindowDC(hwnd);
  RECT wr = WindowRectOf(hwnd);
  // The window DC has its origin at the window's corner, so the rectangle starts at 0, 0 and not
  // at the screen position.
  RECT r{0, 0, wr.right - wr.left, wr.bottom - wr.top};
  if ((style & WS_THICKFRAME) || (style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
    int width = (style & WS_THICKFRAME) ? kFrame : kDialogFrame;
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    // The raised edge has already taken two pixels off each side through BF_ADJUST, so the loop
    // starts at 2: a sizing frame of 4 gets two more lines, a dialog frame of 3 gets one.
    for (int i = 2; i < width; ++i) {
      FrameRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
      InflateRect(&r, -1, -1);
    }
  } else if (style & WS_BORDER) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  if (Has(style, WS_CAPTION)) {
    bool tool = (ex & WS_EX_TOOLWINDOW) != 0;
    int h = tool ? SmallCaptionHeight() : CaptionHeight();
    // The last row of the caption's height is left out here and drawn below as a line in the face
    // colour, which parts the caption from what follows.
    RECT cap{r.left, r.top, r.right, r.top + h - 1};
    HWND top = GetAncestorTopLevel(hwnd);
    // Judged by the top-level window, so a child with a caption looks active whenever the window
    // it lies in is the active one.
    bool active = top && GetActiveWindow() == top;
    FillRect(dc, &cap, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    RECT line{r.left, r.top + h - 1, r.right, r.top + h};
    FillRect(dc, &line, GetSysColorBrush(COLOR_3DFACE));
    int right = cap.right - 2;
    // Buttons are laid out from the right, each h - 4 wide. With h = 18 and the caption ending at
    // x = 200, close spans 184 to 198, maximize 168 to 182 and minimize 154 to 168. HitTest
    // repeats this arithmetic, so change both together.
    if (style & WS_SYSMENU) {
      RECT b{right - (h - 4), cap.top + 2, right, cap.bottom - 2};
      DrawFrameControl(dc, &b, DFC_CAPTION, DFCS_CAPTIONCLOSE);
      right = b.left - 2;
      // Either style brings both buttons; the one whose style is absent is drawn inactive, so the
      // places do not shift.
      if (style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
        RECT mx{right - (h - 4), b.top, right, b.bottom};
        DrawFrameControl(dc, &mx, DFC_CAPTION,
                         (IsZoomed(hwnd) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX) |
                             ((style & WS_MAXIMIZEBOX) ? 0 : DFCS_INACTIVE));
        RECT mn{mx.left - (h - 4), b.top, mx.left, b.bottom};
        DrawFrameControl(dc, &mn, DFC_CAPTION, DFCS_CAPTIONMIN | ((style & WS_MINIMIZEBOX) ? 0 : DFCS_INACTIVE));
        // From here on right is where the title must end, so that a long one gets its ellipsis
        // before the buttons.
        right = mn.left - 2;
      }
    }
    char title[256];
    GetWindowText(hwnd, title, sizeof(title));
    // A negative height asks GDI for the character height, not the height of the whole cell.
    HFONT font = CreateFont(-ScaleToDpi(11), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    HFONT old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    RECT text{cap.left + 4, cap.top, right, cap.bottom};
    DrawText(dc, title, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The old font goes back in first, because a font must not be deleted while it is selected
    // into a DC.
    SelectObject(dc, old);
    DeleteObject(font);
    r.top += h;
  }
  // The menu bar returns the height it used, which moves the client edge below it; it returns into
  // r so the edge does not run around the menu.
  r.top += platform::menu::PaintMenuBar(hwnd, dc);
  if (ex & WS_EX_CLIENTEDGE) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
  else if (ex & WS_EX_STATICEDGE) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
  DrawScrollBars(hwnd, dc);
  ReleaseDC(hwnd, dc);
}

namespace {

// Names the part of the window under a point in screen coordinates. The tests run from the most
// specific to the least: client area, scroll bars, sizing edges, caption with its buttons, menu
// bar, and plain border for the rest.
LRESULT HitTest(HWND hwnd, POINT p) {
  RECT w = WindowRectOf(hwnd);
  if (!PtInRect(&w, p)) return HTNOWHERE;
  RECT c = ClientScreenRect(hwnd);
  if (PtInRect(&c, p)) return HTCLIENT;
  if (LRESULT bar = ScrollBarHit(hwnd, p); bar != HTNOWHERE) return bar;
  DWORD style = StyleOf(hwnd), ex = ExStyleOf(hwnd);
  RECT in = Insets(style, ex, IsChildStyle(hwnd));
  // Taken from Insets, so a client edge widens the grip: 4 pixels become 6 with WS_EX_CLIENTEDGE.
  int frame = in.left;
  // A maximized window has no sizing edges; its frame falls through to the caption, menu and
  // border tests.
  if ((style & WS_THICKFRAME) && !IsZoomed(hwnd)) {
    bool left = p.x < w.left + frame, right = p.x >= w.right - frame;
    bool top = p.y < w.top + frame, bottom = p.y >= w.bottom - frame;
    bool nearLeft = p.x < w.left + kButton, nearRight = p.x >= w.right - kButton;
    bool nearTop = p.y < w.top + kButton, nearBottom = p.y >= w.bottom - kButton;
    // Corners come before edges, because a corner point also lies on an edge. In a window at 0, 0
    // with a frame of 4, the point (10, 2) is on the top edge and within 16 of the left side, so
    // it is HTTOPLEFT; (20, 2) is HTTOP.
    if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
    if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
    if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
    if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
  }
  if (Has(style, WS_CAPTION)) {
    int h = (ex & WS_EX_TOOLWINDOW) ? SmallCaptionHeight() : CaptionHeight();
    // The caption begins right inside the outer frame, where DrawFrame puts it. Insets cannot be
    // used here, as it also counts the client edge, which lies below the caption.
    int frameOnly = (style & WS_THICKFRAME) ? kFrame : (style & WS_DLGFRAME) ? kDialogFrame : 1;
    int top = w.top + frameOnly;
    if (p.y >= top && p.y < top + h) {
      int right = w.right - frameOnly - 2;
      if (style & WS_SYSMENU) {
        // The tests look only at left limits and go from right to left, so the margin beside a
        // button counts as that button. The order matters: a point on the close button would pass
        // the next two tests as well.
        if (p.x >= right - (h - 4)) return HTCLOSE;
        right -= (h - 4) + 2;
        if (style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
          if (p.x >= right - (h - 4)) return HTMAXBUTTON;
          if (p.x >= right - 2 * (h - 4)) return HTMINBUTTON;
        }
      }
      return HTCAPTION;
    }
  }
  if (platform::menu::OnMenuBar(hwnd, p)) return HTMENU;
  return HTBORDER;
}

// ---- The move and size loop ----

void ClampTrack(HWND hwnd, RECT* r, LRESULT hit) {
  // Filled with the defaults first and then sent to the window, which may change the limits; the
  // size is clamped to what comes back.
  MINMAXINFO mmi{};
  State& s = Wm();
  mmi.ptMaxSize = POINT{s.width, s.height};
  mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi.ptMaxTrackSize = POINT{s.width + 12, s.height + 12};
  SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  int w = std::clamp<int>(r->right - r->left, mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x);
  int h = std::clamp<int>(r->bottom - r->top, mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y);
  // The edge under the mouse gives way and the opposite one stays. Dragging the left edge to make
  // 100..150 with a least width of 112 moves left to 150 - 112 = 38; without this the window would
  // creep to the right.
  bool fromLeft = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
  bool fromTop = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
  if (fromLeft) r->left = r->right - w;
  else r->right = r->left + w;
  if (fromTop) r->top = r->bottom - h;
  else r->bottom = r->top + h;
}

// These are the WMSZ_ numbers. They go out as the wParam of WM_SIZING and also in the low four
// bits of SC_SIZE, where the kHits table in DefProc turns them back, so table and switch must keep
// the same order.
WPARAM SizingEdge(LRESULT hit) {
  switch (hit) {
    case HTLEFT: return 1;
    case HTRIGHT: return 2;
    case HTTOP: return 3;
    case HTTOPLEFT: return 4;
    case HTTOPRIGHT: return 5;
    case HTBOTTOM: return 6;
    case HTBOTTOMLEFT: return 7;
    case HTBOTTOMRIGHT: return 8;
    default: return 0;
  }
}

}  // namespace

// Fetches the next message for a loop that lives as long as hwnd holds the capture. False ends the
// loop: on WM_QUIT, when the capture or the window is gone, or when ModalLoopStep gives up. The
// messages may be for other windows of the thread, so the caller has to dispatch them.
bool NextCapturedMessage(HWND hwnd, MSG* msg) {
  for (;;) {
    if (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg->message != WM_QUIT) return true;
      // Posted again, because this loop took it off the queue and the program's main loop still
      // has to see it.
      PostQuitMessage(static_cast<int>(msg->wParam));
      return false;
    }
    // Looked at only once the queue is empty, so messages already waiting are still handed out
    // after the capture has gone.
    if (GetCapture() != hwnd || !IsWindow(hwnd)) return false;
    if (!ModalLoopStep(hwnd)) return false;
  }
}

namespace {

// Runs the loop: follows the mouse until the button goes up (or the loop
// is cancelled), moving or sizing the window with every move. The handler
// of WM_MOVING or WM_SIZING may change the rectangle; a move goes on from
// the rectangle the handler gave (its place and size), so that a window
// that took another shape under the pointer keeps it there.
void MoveSizeLoop(HWND hwnd, LRESULT hit, POINT start) {
  RECT original = WindowRectOf(hwnd);
  // SetWindowPos places a child in its parent's client coordinates, while the loop works in screen
  // coordinates; parent tells whether to convert.
  HWND parent = (StyleOf(hwnd) & WS_CHILD) ? GetParent(hwnd) : nullptr;
  SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  // Must come before the loop, which ends as soon as hwnd does not hold the capture. It also
  // brings in mouse moves from outside the window.
  SetCapture(hwnd);
  bool moving = hit == HTCAPTION;
  RECT tracked = original;
  POINT last = start;
  MSG msg;
  while (NextCapturedMessage(hwnd, &msg)) {
    if (msg.message == WM_MOUSEMOVE && msg.hwnd == hwnd) {
      POINT p;
      // The screen position is asked for, because the message carries client coordinates, and
      // those are relative to a window that this very loop keeps moving.
      GetCursorPos(&p);
      int dx = p.x - start.x, dy = p.y - start.y;
      RECT r = original;
      if (moving) {
        r = tracked;
        // Only the step since the last move is added, on top of the rectangle the WM_MOVING
        // handler last gave back. Starting from the original each time would throw the handler's
        // change away.
        OffsetRect(&r, p.x - last.x, p.y - last.y);
        last = p;
        SendMessage(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
        tracked = r;
      } else {
        // Sizing does start from the original with the whole distance, so nothing builds up past a
        // limit. With a width of 200 and a minimum of 112, dragging the right edge by -150 holds
        // at 112, and coming back to -50 gives 150 at once.
        if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT) r.left += dx;
        if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT) r.right += dx;
        if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT) r.top += dy;
        if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT) r.bottom += dy;
        // Clamped before WM_SIZING goes out, so the handler sees a size within the limits and has
        // the last word on it.
        ClampTrack(hwnd, &r, hit);
        SendMessage(hwnd, WM_SIZING, SizingEdge(hit), reinterpret_cast<LPARAM>(&r));
      }
      POINT origin{r.left, r.top};
      if (parent) ScreenToClient(parent, &origin);
      SetWindowPos(hwnd, nullptr, origin.x, origin.y, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      continue;
    }
    if (msg.message == WM_LBUTTONUP || msg.message == WM_CANCELMODE) {
      // The window gets to see the cancellation too; its default handling lets the capture go.
      if (msg.message == WM_CANCELMODE) DispatchMessage(&msg);
      break;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      // Escape puts back the place and size from before the drag.
      POINT origin{original.left, original.top};
      if (parent) ScreenToClient(parent, &origin);
      SetWindowPos(hwnd, nullptr, origin.x, origin.y, original.right - original.left,
                   original.bottom - original.top, SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    }
    if (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MBUTTONDBLCLK) continue;  // the loop owns the mouse
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  // The capture may already have passed to another window, which must keep it.
  if (GetCapture() == hwnd) ReleaseCapture();
  // A handler called during the loop may have destroyed the window.
  if (IsWindow(hwnd)) SendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

// Default handling for window messages, reached through kHooks. A result of 0 is a real answer for
// many messages, so handled is what tells the caller whether the message was dealt with here.
LRESULT DefProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  *handled = true;
  switch (message) {
    case WM_NCHITTEST: return HitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCCALCSIZE: {  // after the kernel took the frame off
      // With wParam set, lParam points to NCCALCSIZE_PARAMS, whose first rectangle is the one to
      // shrink; otherwise it points to a plain RECT.
      RECT* client = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
      if (!client) return 0;
      // The menu row goes off first and the scroll bars share what is left, so the bars begin
      // below the menu.
      platform::menu::TakeMenuBarRow(hwnd, client);
      TakeScrollBars(hwnd, client);
      return 0;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // Not taken here: the parent may scroll.
      if (IsChildStyle(hwnd)) return SendMessage(GetParent(hwnd), message, wParam, lParam);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F10) platform::menu::SysKeyForMenuBar(hwnd, wParam);
      return 0;
    case WM_SYSCHAR: {
      // Alt and a letter or digit: the access key of the menu bar of the
      // top-level window, if it has one; never text.
      WPARAM c = wParam >= 'a' && wParam <= 'z' ? wParam - 'a' + 'A' : wParam;
      if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) platform::menu::SysKeyForMenuBar(hwnd, c);
      return 0;
    }
    case WM_NCPAINT:
      DrawFrame(hwnd);
      return 0;
    case WM_NCACTIVATE:
      DrawFrame(hwnd);
      // TRUE lets the change of activation go on.
      return TRUE;
    case WM_ERASEBKGND: {
      WNDCLASS wc = ClassOf(hwnd);
      // Without a class brush nothing is erased, and 0 reports that to the caller.
      if (!wc.hbrBackground) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, wc.hbrBackground);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Nothing is drawn, but the pair must run: it marks the update region as painted, and
      // without it WM_PAINT would keep coming.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETCURSOR: {
      // A child's parent is asked first and may take the cursor over.
      HWND parent = (StyleOf(hwnd) & WS_CHILD) ? GetParent(hwnd) : nullptr;
      if (parent && SendMessage(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      if (LOWORD(lParam) == HTCLIENT) {
        WNDCLASS wc = ClassOf(hwnd);
        if (wc.hCursor) SetCursor(wc.hCursor);
      }
      return FALSE;
    }
    case WM_MOUSEACTIVATE: return MA_ACTIVATE;
    case WM_ACTIVATE:
      platform::NotifyDisplay();
      // The high word is set for a minimized window, which is activated without taking the focus.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(hwnd);
      // Sent so that the caption is drawn again in the active or inactive colours.
      SendMessage(hwnd, WM_NCACTIVATE, LOWORD(wParam) != WA_INACTIVE, 0);
      return 0;
    // Presses on the caption and edges go on as WM_SYSCOMMAND, so the window's own procedure can
    // step in before a move or size begins. The caption buttons do nothing here; they act when the
    // button goes up, in WM_NCLBUTTONUP.
    case WM_NCLBUTTONDOWN: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      switch (wParam) {
        case HTCAPTION: SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam); break;
        case HTSYSMENU: SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + HTSYSMENU, lParam); break;
        case HTMENU: platform::menu::ClickMenuBar(hwnd, p); break;
        case HTVSCROLL: platform::TrackScrollBar(hwnd, SB_VERT, p); break;
        case HTHSCROLL: platform::TrackScrollBar(hwnd, SB_HORZ, p); break;
        case HTLEFT: case HTRIGHT: case HTTOP: case HTBOTTOM:
        case HTTOPLEFT: case HTTOPRIGHT: case HTBOTTOMLEFT: case HTBOTTOMRIGHT:
          // The edge travels in the low four bits of the command: HTBOTTOMRIGHT gives SC_SIZE + 8.
          SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE + SizingEdge(static_cast<LRESULT>(wParam)), lParam);
          break;
        default: break;
      }
      (void)p;
      return 0;
    }
    case WM_NCLBUTTONUP:
      if (wParam == HTCLOSE) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      else if (wParam == HTMAXBUTTON) SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      else if (wParam == HTMINBUTTON) SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam);
      return 0;
    case WM_NCLBUTTONDBLCLK:
      if (wParam == HTVSCROLL || wParam == HTHSCROLL) {  // a second press like the first
        platform::TrackScrollBar(hwnd, wParam == HTVSCROLL ? SB_VERT : SB_HORZ,
                                 POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
      }
      if (wParam == HTCAPTION && (StyleOf(hwnd) & WS_MAXIMIZEBOX))
        SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return 0;
    case WM_SYSCOMMAND: {
      // The low four bits may hold a hit code or an edge and must go before comparing: SC_MOVE +
      // HTCAPTION is 0xF012 and becomes 0xF010, which is SC_MOVE.
      UINT command = static_cast<UINT>(wParam) & 0xFFF0;
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (command == SC_MOVE) MoveSizeLoop(hwnd, HTCAPTION, p);
      else if (command == SC_SIZE) {
        // Indexed by the numbers of SizingEdge; the min below keeps the values 9 to 15 inside the
        // table.
        static const LRESULT kHits[] = {HTNOWHERE, HTLEFT, HTRIGHT, HTTOP, HTTOPLEFT, HTTOPRIGHT, HTBOTTOM, HTBOTTOMLEFT, HTBOTTOMRIGHT};
        MoveSizeLoop(hwnd, kHits[std::min<WPARAM>(wParam & 0xF, 8)], p);
      } else if (command == SC_KEYMENU && platform::menu::KeyMenuBar(hwnd, lParam)) {
      } else if (command == SC_MOUSEMENU || command == SC_KEYMENU) {
        // KeyMenuBar had the first try and did not take the key. Opened from the keyboard, the
        // system menu has no mouse point, so it is placed at the window's left edge under the
        // caption.
        if (command == SC_KEYMENU) {
          RECT r = WindowRectOf(hwnd);
          p = POINT{r.left, r.top + GetSystemMetrics(SM_CYCAPTION)};
        }
        platform::menu::TrackSystemMenu(hwnd, p);
      } else if (command == SC_CLOSE) SendMessage(hwnd, WM_CLOSE, 0, 0);
      else if (command == SC_MINIMIZE) ShowWindow(hwnd, SW_MINIMIZE);
      else if (command == SC_MAXIMIZE) ShowWindow(hwnd, SW_SHOWMAXIMIZED);
      else if (command == SC_RESTORE) ShowWindow(hwnd, SW_RESTORE);
      return 0;
    }
    case WM_CANCELMODE:
      // Checked first, so cancelling one window does not take the capture from another.
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_GETDLGCODE: return 0;
    // A parent that does not answer leaves the list box its own handling.
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: return -1;
    default:
      *handled = false;
      return 0;
  }
}

// Makes the window's entry. The thread recorded here is the one ExposeScreen wakes later, and the
// whole window starts out due for painting, in coordinates relative to its own corner.
void Created(HWND hwnd) {
  State& s = Wm();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    WindowState& w = s.windows[hwnd];
    w.thread = GetCurrentThreadId();
    w.order = s.nextOrder++;
    w.frame = true;
    w.erase = true;
    RECT r = WindowRectOf(hwnd);
    w.update = gdi::Region(RECT{0, 0, r.right - r.left, r.bottom - r.top});
    MarkPaintDue(s, w.thread);
  }
  platform::menu::TakeCreationMenu(hwnd);
  // Nothing to expose: a window is made hidden, and showing it afterwards
  // exposes it.
  platform::NotifyDisplay();
}

// A window the program opens comes up above those it keeps on top (its
// main window, when that stays on top): it joins them. Menus, tips and
// dropped lists, kept on top as tool windows, do not count.
void ComeOverTheKeptOnTop(HWND hwnd) {
  // Children live inside their parent's order, and a window that is already topmost has nothing to
  // join.
  if ((StyleOf(hwnd) & WS_CHILD) || (ExStyleOf(hwnd) & WS_EX_TOPMOST)) return;
  for (HWND w : Children(nullptr)) {
    DWORD ex = ExStyleOf(w);
    if (w == hwnd || !IsWindowVisible(w) || !(ex & WS_EX_TOPMOST) || (ex & WS_EX_TOOLWINDOW)) continue;
    // Raised without activation, move or resize. One such window is reason enough, so the search
    // stops.
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return;
  }
}

// Runs after a window was moved, sized, shown or hidden. Both the old and the new place are
// exposed: the first gives back what was underneath, the second draws the window where it is now.
void Changed(HWND hwnd, const RECT& oldRect, bool wasVisible) {
  bool visible = IsWindowVisible(hwnd) != 0;
  const RECT now = visible ? WindowRectOf(hwnd) : RECT{0, 0, 0, 0};
  if (visible && !wasVisible) {
    ComeOverTheKeptOnTop(hwnd);
    // It and its children may have waited to be painted while hidden.
    std::lock_guard<std::mutex> lock(Wm().mutex);
    MarkAllPaintDue(Wm());
  }
  if (wasVisible) ExposeScreen(oldRect);
  if (visible) ExposeScreen(now);
  if (!visible) {
    State& s = Wm();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A hidden window cannot keep the keyboard, nor can a child in it. No WM_KILLFOCUS is sent;
    // with no focus, InjectKey and InjectChar fall back to the active window.
    if (s.focus == hwnd || (s.focus && IsChild(hwnd, s.focus))) s.focus = nullptr;
  }
  platform::NotifyDisplay();
}

// Clears what refers to the window while its rectangle and visibility can still be read, and then
// exposes the place it leaves.
void Destroyed(HWND hwnd) {
  platform::menu::ForgetMenuBar(hwnd);
  ForgetScrollBars(hwnd);
  RECT r = WindowRectOf(hwnd);
  bool visible = IsWindowVisible(hwnd) != 0;
  State& s = Wm();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.windows.erase(hwnd);
    if (s.capture == hwnd) s.capture = nullptr;
    if (s.focus == hwnd) s.focus = nullptr;
    // Forgotten so that a later press cannot be paired with one on a window that is gone.
    if (s.lastClick.hwnd == hwnd) s.lastClick = Click{};
  }
  // A child that goes with its parent shows nothing the parent's own
  // exposure, which follows, does not give back.
  if (visible && !platform::ParentBeingDestroyed(hwnd)) ExposeScreen(r);
  platform::NotifyDisplay();
}


// The entries are matched to the members of WindowManagerHooks by position alone. The table is
// handed over by address in StartWindowManager, so it has to last as long as the program.
const WindowManagerHooks kHooks = {Insets, DefProc, TakeIdle, Created, Changed, Destroyed};

// Routing: the deepest visible, enabled window under the point.
HWND Deepest(HWND parent, POINT p) {
  // The children come topmost first, so the first one containing the point is the one on top.
  // Disabled windows are returned like others; RouteMouse drops their events through TakesInput.
  for (HWND w : Children(parent)) {
    if (!IsWindowVisible(w)) continue;
    RECT r = WindowRectOf(w);
    if (!PtInRect(&r, p)) continue;
    // On the frame, the window itself is the answer; its children lie in the client area and are
    // searched only there.
    RECT c = ClientScreenRect(w);
    if (PtInRect(&c, p))
      if (HWND inner = Deepest(w, p)) return inner;
    return w;
  }
  return nullptr;
}


// The async key state, copied under the lock.
platform::KeyboardState KeysNow() {
  State& s = Wm();
  platform::KeyboardState keys;
  std::lock_guard<std::mutex> lock(s.mutex);
  std::copy(std::begin(s.keys), std::end(s.keys), keys.begin());
  return keys;
}

// Turns the key states into the MK_ flags of a mouse message. Bit 0x80 means "down"; 0x04 is the
// middle button, the same index InjectMouseButton sets.
WPARAM KeyFlags(const platform::KeyboardState& keys) {
  WPARAM f = 0;
  if (keys[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
  if (keys[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
  if (keys[0x04] & 0x80) f |= MK_MBUTTON;
  if (keys[VK_SHIFT] & 0x80) f |= MK_SHIFT;
  if (keys[VK_CONTROL] & 0x80) f |= MK_CONTROL;
  return f;
}

// Input reaches a window only while it and every window it lies in are
// enabled: a modal box disables its owner, and with it the owner's
// children.
bool TakesInput(HWND hwnd) {
  for (HWND w = hwnd; w; w = (StyleOf(w) & WS_CHILD) ? GetParent(w) : nullptr)
    if (!IsWindowEnabled(w)) return false;
  return true;
}

// Delivers one mouse event: message is the client message (WM_MOUSEMOVE,
// WM_LBUTTONDOWN, ...).
void RouteMouse(UINT message, POINT p) {
  State& s = Wm();
  HWND capture;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.cursor = p;
    s.messagePos = static_cast<DWORD>(MAKELONG(static_cast<SHORT>(p.x), static_cast<SHORT>(p.y)));
    capture = s.capture;
  }
  // With a capture the event goes to that window wherever the pointer is. There is then no hit
  // test, no WM_SETCURSOR and no activation, and the event counts as a client one.
  HWND target = capture;
  LRESULT hit = HTCLIENT;
  if (!target) {
    target = Deepest(nullptr, p);
    while (target) {
      // The event is dropped altogether and not offered to a window behind, which is what keeps a
      // modal box's owner quiet.
      if (!TakesInput(target)) return;
      hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
      if (hit != HTTRANSPARENT) break;
      // A transparent answer passes the event up to the parent, which is tested in turn; a
      // transparent top-level window ends the search.
      target = (StyleOf(target) & WS_CHILD) ? GetParent(target) : nullptr;
    }
    if (!target) return;
    SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, message));
  }
  bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
  if (down && !capture) {
    HWND top = GetAncestorTopLevel(target);
    bool inactive = GetActiveWindow() != top;
    // A child is asked on every press, also inside the active window (views
    // become their frame's active view so).
    if (top && (inactive || target != top)) {
      LRESULT ma = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(hit, message));
      // Activated by a click, it comes to the top as well.
      if (inactive && (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT))
        SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      // The window wants the press swallowed. Returning here also keeps it out of lastClick, so it
      // cannot become the first half of a double click.
      if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return;
    }
  }
  // Double clicks: the second press of a button on the same window, soon
  // enough and near enough.
  bool client = hit == HTCLIENT;
  if (down) {
    DWORD now = GetTickCount();
    bool dbl;
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      const Click& c = s.lastClick;
      // The subtraction is unsigned, so it stays right when the tick count wraps round to zero.
      // The size from the metrics is halved: 4 allows 2 pixels to each side of the first press.
      dbl = c.hwnd == target && c.message == message && now - c.time <= GetDoubleClickTime() &&
            std::abs(c.at.x - p.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
            std::abs(c.at.y - p.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
      // A double click empties the record, so a third press starts afresh: presses at 1000, 1300
      // and 1500 ms give single, double, single.
      s.lastClick = dbl ? Click{} : Click{target, message, now, p};
    }
    // Client windows get double clicks only if their class has CS_DBLCLKS, and otherwise a second
    // plain press; outside the client area they come regardless. For each button the message
    // numbers run down, up, double, hence the 2.
    if (dbl && (!client || (ClassOf(target).style & CS_DBLCLKS))) message += 2;  // ..DOWN -> ..DBLCLK
  }
  platform::KeyboardState keys = KeysNow();
  if (client) {
    POINT c = p;
    ScreenToClient(target, &c);
    platform::PostInputMessage(target, message, KeyFlags(keys), MAKELPARAM(c.x, c.y), keys);
  } else {
    // The non-client mouse messages stand in the same order as the client ones, so shifting by the
    // two bases is enough: 0x201, WM_LBUTTONDOWN, becomes 0xA1, WM_NCLBUTTONDOWN. These carry the
    // hit code and screen coordinates in place of key flags and client ones.
    platform::PostInputMessage(target, message - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit),
                               MAKELPARAM(p.x, p.y), keys);
  }
}

}  // namespace
}  // namespace platform::wm

using namespace platform::wm;

namespace platform {

// Only the first call counts; a later one leaves size and surfaces as they are. The hooks go in
// last, when the state they use is ready and the lock is free.
void StartWindowManager(int width, int height) {
  State& s = Wm();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.started) return;
    s.started = true;
    s.width = width;
    s.height = height;
    s.workArea = RECT{0, 0, width, height};
    s.screen = std::make_shared<gdi::Surface>(width, height, gdi::ToPixel(GetSysColor(COLOR_DESKTOP)));
    s.overlay = std::make_shared<gdi::Surface>(width, height, 0);
  }
  SetWindowManagerHooks(&kHooks);
}

bool WindowManagerStarted() {
  std::lock_guard<std::mutex> lock(Wm().mutex);
  return Wm().started;
}

void SetDisplayOps(const DisplayOps& ops) {
  std::lock_guard<std::mutex> lock(Wm().mutex);
  Wm().display = ops;
}

// Calls a copy of the callback with the lock released, because the display may answer by calling
// TakeScreenDamage or TakeCursorWarp, which lock the same mutex.
void NotifyDisplay() {
  DisplayOps ops;
  {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    ops = Wm().display;
  }
  if (ops.changed) ops.changed(ops.context);
}

// Hands out each due warp once. Several SetCursorPos calls in between leave only the last
// position, and on false the caller's point is not touched.
bool TakeCursorWarp(POINT* at) {
  std::lock_guard<std::mutex> lock(Wm().mutex);
  if (!Wm().warpDue) return false;
  Wm().warpDue = false;
  *at = Wm().warp;
  return true;
}

gdi::Region TakeScreenDamage() {
  std::lock_guard<std::mutex> lock(Wm().mutex);
  gdi::Region out;
  // The swap hands the collected damage over and leaves an empty region, so damage is neither
  // reported twice nor lost between two calls.
  std::swap(out, Wm().damage);
  return out;
}

// Waits until a modal loop has something to do. A waiting message is only peeked at and left for
// NextCapturedMessage to take; false means the loop should end.
bool ModalLoopStep(HWND) {
  DisplayOps ops;
  {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    ops = Wm().display;
  }
  MSG msg;
  if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) return true;
  if (ops.waitInput) return ops.waitInput(ops.context);
  return WaitMessage() != FALSE;
}

void InjectMouseMove(POINT screen) { RouteMouse(WM_MOUSEMOVE, screen); }

void InjectMouseButton(MouseButton button, bool down, POINT screen) {
  int vk = button == MouseButton::Left ? VK_LBUTTON : button == MouseButton::Right ? VK_RBUTTON : 0x04;
  {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    // Set before routing, so the flags sent along show the button as down on its press and as up
    // on its release.
    Wm().keys[vk] = down ? 0x80 : 0;
    if (down) Wm().pressedSince[vk] = 1;
  }
  UINT base = button == MouseButton::Left ? WM_LBUTTONDOWN : button == MouseButton::Right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
  RouteMouse(down ? base : base + 1, screen);
}

// Bit 29 of a key message's lParam, the context code: Alt is down.
constexpr LPARAM kAltContext = LPARAM{1} << 29;

void InjectKey(UINT vk, bool down) {
  State& s = Wm();
  HWND target;
  bool alt;
  platform::KeyboardState keys;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    BYTE& k = s.keys[vk & 0xFF];
    // Bit 0x80 is "down" and bit 1 is the toggle, which flips on each press and survives the
    // release. From 0, down, up, down, up give 0x81, 0x01, 0x80, 0x00, which is how a lock key
    // keeps its state.
    k = down ? static_cast<BYTE>(0x80 | ((k & 1) ^ 1)) : static_cast<BYTE>(k & 1);
    if (down) s.pressedSince[vk & 0xFF] = 1;
    target = s.focus;
    // Read after the key itself was recorded, so pressing Alt already counts. When Alt is released
    // this is false, and the test on vk below still makes it a system key.
    alt = (s.keys[VK_MENU] & 0x80) != 0;
    std::copy(std::begin(s.keys), std::end(s.keys), keys.begin());
  }
  if (!target) target = GetActiveWindow();
  if (!target) return;
  bool sys = alt || vk == VK_MENU || vk == VK_F10;
  UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // The low bits are a repeat count of 1. A release also sets bits 30 and 31, which say that the
  // key was down before and is now going up.
  LPARAM lp = 1 | (alt ? kAltContext : 0) | (down ? 0 : static_cast<LPARAM>(0xC0000000u));
  // The key states go along with the message, since the thread may take it only after more input
  // has changed them; GetKeyState answers from that moment.
  platform::PostInputMessage(target, message, vk, lp, keys);
}

// A character typed with Alt (and not Ctrl: Ctrl+Alt is AltGr, which types
// text) is WM_SYSCHAR, for access keys.
void InjectChar(char32_t character) {
  HWND target;
  platform::KeyboardState keys;
  {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    target = Wm().focus;
    std::copy(std::begin(Wm().keys), std::end(Wm().keys), keys.begin());
  }
  if (!target) target = GetActiveWindow();
  if (!target) return;
  bool sys = (keys[VK_MENU] & 0x80) && !(keys[VK_CONTROL] & 0x80);
  platform::PostInputMessage(target, sys ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(character),
                             1 | (sys ? kAltContext : 0), keys);
}

}  // namespace platform

// Takes no lock, and must not: RouteMouse calls it while holding the mutex.
int GetSystemMetrics(int index) {
  State& s = Wm();
  switch (index) {
    case SM_CXSCREEN: case SM_CXFULLSCREEN: case SM_CXMAXIMIZED: return s.width;
    case SM_CYSCREEN: return s.height;
    case SM_CYFULLSCREEN: return s.height - CaptionHeight();
    case SM_CYMAXIMIZED: return s.height;
    // The same 12 pixels beyond the screen that ClampTrack offers as its default maximum.
    case SM_CXMAXTRACK: return s.width + 12;
    case SM_CYMAXTRACK: return s.height + 12;
    // Bars, captions, menus and their buttons follow the display's resolution.
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return platform::ScaleToDpi(16);
    case SM_CYVTHUMB: case SM_CXHTHUMB: return platform::ScaleToDpi(16);
    case SM_CYCAPTION: return CaptionHeight();
    case SM_CYSMCAPTION: return SmallCaptionHeight();
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    // Must match kDialogFrame above, as the next line must match kFrame: programs work out window
    // sizes from these, and Insets from the constants.
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYMENU: case SM_CYMENUSIZE: case SM_CXMENUSIZE: return platform::ScaleToDpi(18);
    case SM_CXSIZE: case SM_CYSIZE: return platform::ScaleToDpi(18);
    case SM_CXSMSIZE: case SM_CYSMSIZE: return platform::ScaleToDpi(12);
    case SM_CXMIN: return platform::ScaleToDpi(112);
    case SM_CYMIN: return platform::ScaleToDpi(27);
    case SM_CXMINTRACK: return platform::ScaleToDpi(112);
    case SM_CYMINTRACK: return platform::ScaleToDpi(27);
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_SWAPBUTTON: return 0;
    default: return 0;
  }
}

BOOL SystemParametersInfo(UINT action, UINT param, LPVOID data, UINT) {
  State& s = Wm();
  std::lock_guard<std::mutex> lock(s.mutex);
  switch (action) {
    case SPI_GETWORKAREA:
      if (!data) return FALSE;
      *static_cast<RECT*>(data) = s.workArea;
      return TRUE;
    case SPI_SETWORKAREA:
      if (!data) return FALSE;
      s.workArea = *static_cast<RECT*>(data);
      return TRUE;
    case SPI_GETWHEELSCROLLLINES:
    case SPI_GETWHEELSCROLLCHARS:
      if (!data) return FALSE;
      *static_cast<UINT*>(data) = action == SPI_GETWHEELSCROLLLINES ? s.wheelLines : s.wheelChars;
      return TRUE;
    case SPI_SETWHEELSCROLLLINES:
      s.wheelLines = param;
      return TRUE;
    // Always on, in keeping with MoveSizeLoop, which moves the window itself with every mouse move
    // and draws no outline.
    case SPI_GETDRAGFULLWINDOWS:
      if (!data) return FALSE;
      *static_cast<BOOL*>(data) = TRUE;
      return TRUE;
    default: return FALSE;
  }
}

UINT GetDoubleClickTime() { return 500; }

HWND GetWindow(HWND hwnd, UINT command) {
  if (!IsWindow(hwnd)) return nullptr;
  if (command == GW_CHILD) {
    std::vector<HWND> c = Children(hwnd);
    return c.empty() ? nullptr : c.front();
  }
  // GetParent gives a popup's owner, but a child's parent, so a child has to be answered with null
  // here.
  if (command == GW_OWNER) return (StyleOf(hwnd) & WS_CHILD) ? nullptr : GetParent(hwnd);
  // For a top-level window parent is null, and its siblings are then all top-level windows.
  HWND parent = (StyleOf(hwnd) & WS_CHILD) ? GetParent(hwnd) : nullptr;
  std::vector<HWND> sibs = Children(parent);
  auto it = std::find(sibs.begin(), sibs.end(), hwnd);
  if (it == sibs.end()) return nullptr;
  switch (command) {
    case GW_HWNDFIRST: return sibs.front();
    case GW_HWNDLAST: return sibs.back();
    case GW_HWNDNEXT: return it + 1 == sibs.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == sibs.begin() ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

// The desktop is a window of its own that covers the screen, hidden so that
// it never paints over or takes input from the windows on it; it is made
// when first asked for (again if its thread has ended).
HWND GetDesktopWindow() {
  static std::mutex mutex;
  static HWND desktop = nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (IsWindow(desktop)) return desktop;
  // The class is registered once, and the outcome is kept: if it failed, later calls return null
  // as well. Only the window is made again.
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "#32769";
    return RegisterClass(&wc) != 0;
  }();
  if (!registered) return nullptr;
  desktop = CreateWindowEx(0, "#32769", "", WS_POPUP | WS_DISABLED, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                           GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, nullptr, nullptr);
  return desktop;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  for (HWND c : Children(parent)) {
    // The list is a copy made before the callbacks ran, and one of them may have destroyed a
    // window still on it.
    if (!IsWindow(c)) continue;
    if (!proc(c, lParam)) return FALSE;
    // Goes depth first, and a FALSE from the callback at any depth ends the whole enumeration.
    if (!EnumChildWindows(c, proc, lParam)) return FALSE;
  }
  return TRUE;
}

BOOL IsChild(HWND parent, HWND hwnd) { return platform::ChildOf(parent, hwnd) ? TRUE : FALSE; }

// Returns the previous parent, so null may mean failure or that there was none before.
HWND SetParent(HWND hwnd, HWND parent) {
  if (!IsWindow(hwnd) || (parent && !IsWindow(parent)) || hwnd == parent) return nullptr;
  HWND old = GetParent(hwnd);
  RECT area{};
  // Taken before the change, while the window still stands where the old parent will have to
  // repaint.
  GetWindowRect(hwnd, &area);
  bool shown = IsWindowVisible(hwnd);
  SetWindowLongPtr(hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(parent));
  if (GetParent(hwnd) != parent) return nullptr;  // it would have become its own ancestor
  if (shown && old) {
    // Invalidation works in client coordinates, so the two corners are moved from the screen into
    // the old parent.
    MapWindowPoints(nullptr, old, reinterpret_cast<LPPOINT>(&area), 2);
    InvalidateRect(old, &area, TRUE);
  }
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (IsWindowVisible(hwnd)) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  return old;
}

// Climbs only through child windows, so it stops at a popup and does not go on to the popup's
// owner.
HWND GetAncestorTopLevel(HWND hwnd) {
  HWND w = hwnd;
  while (w && (StyleOf(w) & WS_CHILD) && GetParent(w)) w = GetParent(w);
  return IsWindow(w) ? w : nullptr;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT p) {
  if (!IsWindow(hwnd) || !p) return FALSE;
  RECT c = ClientScreenRect(hwnd);
  p->x += c.left;
  p->y += c.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT p) {
  if (!IsWindow(hwnd) || !p) return FALSE;
  RECT c = ClientScreenRect(hwnd);
  p->x -= c.left;
  p->y -= c.top;
  return TRUE;
}

// Shifts points by the distance between two client origins, where null stands for the screen. From
// an origin of (100, 80) to one of (30, 50) the shift is (70, 30), and (5, 5) becomes (75, 35).
// The shift comes back packed, also when no points are given.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (from) ClientToScreen(from, &a);
  if (to) ClientToScreen(to, &b);
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(static_cast<SHORT>(dx), static_cast<SHORT>(dy));
}

HWND WindowFromPoint(POINT p) { return Deepest(nullptr, p); }

// Looks at direct children only and, unlike WindowFromPoint, finds hidden ones too. A point in the
// client area but on no child gives the parent itself; a point outside gives null.
HWND ChildWindowFromPoint(HWND parent, POINT p) {
  POINT s = p;
  ClientToScreen(parent, &s);
  RECT c = ClientScreenRect(parent);
  if (!PtInRect(&c, s)) return nullptr;
  for (HWND w : Children(parent)) {
    RECT r = WindowRectOf(w);
    if (PtInRect(&r, s)) return w;
  }
  return parent;
}

// Grows a client rectangle to the window rectangle around it with the same Insets that make the
// frame. With a sizing frame, a caption of 18 and no menu, (0, 0, 200, 100) becomes (-4, -22, 204,
// 104). A menu counts as a single row.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  RECT in = Insets(style, exStyle, (style & WS_CHILD) != 0);
  if (menu && !(style & WS_CHILD)) in.top += GetSystemMetrics(SM_CYMENU);
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

// A handle that is no window clears the capture. The old holder is told only after the change and
// outside the lock, so its handler already sees the new state and may call back in.
HWND SetCapture(HWND hwnd) {
  State& s = Wm();
  HWND old;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    old = s.capture;
    s.capture = IsWindow(hwnd) ? hwnd : nullptr;
  }
  if (old && old != hwnd && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  platform::NotifyDisplay();
  return old;
}

BOOL ReleaseCapture() {
  State& s = Wm();
  HWND old;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    old = s.capture;
    s.capture = nullptr;
  }
  if (old && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  platform::NotifyDisplay();
  return TRUE;
}

HWND GetCapture() {
  std::lock_guard<std::mutex> lock(Wm().mutex);
  return Wm().capture;
}

HWND SetFocus(HWND hwnd) {
  State& s = Wm();
  if (hwnd && !IsWindow(hwnd)) return nullptr;
  HWND old;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    old = s.focus;
    // No messages when nothing changes. This also ends the round trip when a top-level window
    // takes the focus and its WM_ACTIVATE handling sets the same focus again.
    if (old == hwnd) return old;
    // Stored before the messages go out, so a handler that asks GetFocus gets the new window.
    s.focus = hwnd;
  }
  if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd) {
    HWND top = GetAncestorTopLevel(hwnd);
    if (top && GetActiveWindow() != top) SetActiveWindow(top);
    SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
  return old;
}

HWND GetFocus() {
  std::lock_guard<std::mutex> lock(Wm().mutex);
  return IsWindow(Wm().focus) ? Wm().focus : nullptr;
}

// The result says whether the window was disabled before, not whether the call worked; asking for
// the state it already has sends nothing.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  if (!IsWindow(hwnd)) return FALSE;
  DWORD style = StyleOf(hwnd);
  bool wasDisabled = (style & WS_DISABLED) != 0;
  if (wasDisabled == !enable) return wasDisabled;
  SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(enable ? (style & ~static_cast<DWORD>(WS_DISABLED)) : (style | WS_DISABLED)));
  if (!enable) {
    // A disabled window must not go on receiving keys or captured mouse events. The style is
    // changed first, so handlers run from here already see the window as disabled.
    if (GetFocus() == hwnd) SetFocus(nullptr);
    if (GetCapture() == hwnd) ReleaseCapture();
  }
  SendMessage(hwnd, WM_ENABLE, enable, 0);
  InvalidateRect(hwnd, nullptr, TRUE);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) { return IsWindow(hwnd) && !(StyleOf(hwnd) & WS_DISABLED); }

BOOL GetCursorPos(LPPOINT p) {
  if (!p) return FALSE;
  std::lock_guard<std::mutex> lock(Wm().mutex);
  *p = Wm().cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    Wm().cursor = POINT{x, y};
    // The new position counts at once for GetCursorPos; the display fetches the warp through
    // TakeCursorWarp to move the real pointer.
    Wm().warp = POINT{x, y};
    Wm().warpDue = true;
  }
  platform::NotifyDisplay();
  return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old;
  {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    old = Wm().cursorShape;
    Wm().cursorShape = cursor;
  }
  if (old != cursor) platform::NotifyDisplay();
  return old;
}

HCURSOR GetCursor() {
  std::lock_guard<std::mutex> lock(Wm().mutex);
  return Wm().cursorShape;
}

// As of the input message the thread took last.
SHORT GetKeyState(int key) {
  // Uses the snapshot that came with the thread's last input message, while GetAsyncKeyState reads
  // the keys as they are now. The 0x8000 makes the result negative while the key is down.
  BYTE k = platform::ThreadKeyboardState()[key & 0xFF];
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

// The high bit while the key is down, the low bit when it was pressed since
// the last call asked about it.
SHORT GetAsyncKeyState(int key) {
  std::lock_guard<std::mutex> lock(Wm().mutex);
  BYTE& since = Wm().pressedSince[key & 0xFF];
  SHORT state = static_cast<SHORT>(((Wm().keys[key & 0xFF] & 0x80) ? 0x8000 : 0) | since);
  since = 0;
  return state;
}

DWORD GetMessagePos() {
  std::lock_guard<std::mutex> lock(Wm().mutex);
  return Wm().messagePos;
}

namespace {
struct Deferred {
  std::vector<WINDOWPOS> moves;
};
std::mutex& DeferMutex() {
  static std::mutex m;
  return m;
}
std::map<HDWP, std::unique_ptr<Deferred>>& DeferTable() {
  static auto* t = new std::map<HDWP, std::unique_ptr<Deferred>>;
  return *t;
}
}  // namespace

HDWP BeginDeferWindowPos(int) {
  // Starts at 1, so that no handle is null, which callers take as failure. It is counted up under
  // the lock.
  static std::uintptr_t next = 1;
  std::lock_guard<std::mutex> lock(DeferMutex());
  HDWP h = reinterpret_cast<HDWP>(next++);
  DeferTable()[h] = std::make_unique<Deferred>();
  return h;
}

// Only records the move; no window changes before EndDeferWindowPos. On null the batch stays in
// the table, so the moves recorded so far can still be carried out with the old handle.
HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  std::lock_guard<std::mutex> lock(DeferMutex());
  auto it = DeferTable().find(info);
  if (it == DeferTable().end() || !IsWindow(hwnd)) return nullptr;
  it->second->moves.push_back(WINDOWPOS{hwnd, insertAfter, x, y, cx, cy, flags});
  return info;
}

BOOL EndDeferWindowPos(HDWP info) {
  std::unique_ptr<Deferred> d;
  {
    std::lock_guard<std::mutex> lock(DeferMutex());
    auto it = DeferTable().find(info);
    if (it == DeferTable().end()) return FALSE;
    // Taken out of the table before anything moves, so SetWindowPos runs without the mutex and a
    // handler can build a batch of its own. It also makes a second call with the same handle
    // return FALSE.
    d = std::move(it->second);
    DeferTable().erase(it);
  }
  BOOL ok = TRUE;
  // Applied in the order they were added. A window destroyed in the meantime is passed over and
  // does not count as a failure, and one failed move does not stop the rest.
  for (const WINDOWPOS& p : d->moves)
    if (IsWindow(p.hwnd) && !SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags)) ok = FALSE;
  return ok;
}
