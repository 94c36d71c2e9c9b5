#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/afx/AfxWnd.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/gdi/WinImages.h"
#include "platform/gdi/WinText.h"
#include "platform/kernel/MessagesInternal.h"
#include "platform/kernel/WinClock.h"

namespace {

struct Event {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Every window of these tests is of one class whose procedure notes what
// it gets and runs the test's own handler first.
std::vector<Event> g_events;
std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> g_handler;

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  g_events.push_back(Event{hwnd, message, wParam, lParam});
  LRESULT result = 0;
  if (g_handler && g_handler(hwnd, message, wParam, lParam, &result)) return result;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

const char* ClassName(bool dblclks) {
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    wc.lpszClassName = "WmTestPlain";
    RegisterClass(&wc);
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = "WmTestDbl";
    RegisterClass(&wc);
    registered = true;
  }
  return dblclks ? "WmTestDbl" : "WmTestPlain";
}

class WindowManager : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop_ = std::make_unique<platform::HeadlessDesktop>();
    g_events.clear();
    g_handler = nullptr;
  }
  void TearDown() override {
    for (HWND w : made_)
      if (IsWindow(w)) DestroyWindow(w);
    desktop_->Pump();
    g_handler = nullptr;
    EXPECT_EQ(desktop_->UnexpectedModals(), 0);
    desktop_.reset();
  }
  HWND Make(int x, int y, int cx, int cy, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, bool dbl = false,
            HWND parent = nullptr, int id = 0) {
    HWND w = CreateWindowEx(0, ClassName(dbl), "Test window", style, x, y, cx, cy, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    made_.push_back(w);
    return w;
  }
  std::vector<UINT> Messages(HWND hwnd, std::vector<UINT> only) const {
    std::vector<UINT> out;
    for (const Event& e : g_events)
      if (e.hwnd == hwnd && std::find(only.begin(), only.end(), e.message) != only.end()) out.push_back(e.message);
    return out;
  }
  std::unique_ptr<platform::HeadlessDesktop> desktop_;
  std::vector<HWND> made_;
};

TEST_F(WindowManager, ClientAreaSitsInsideTheFrameAndCaption) {
  HWND w = Make(100, 50, 300, 200);
  RECT window, client;
  GetWindowRect(w, &window);
  GetClientRect(w, &client);
  RECT expected{100, 50, 400, 250};
  EXPECT_TRUE(EqualRect(&window, &expected));
  RECT adjusted = client;
  AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, FALSE, 0);
  EXPECT_EQ(adjusted.right - adjusted.left, 300);
  EXPECT_EQ(adjusted.bottom - adjusted.top, 200);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  EXPECT_EQ(origin.x, 100 + GetSystemMetrics(SM_CXFRAME));
  EXPECT_EQ(origin.y, 50 + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION));
  HWND child = Make(10, 20, 50, 30, WS_CHILD | WS_VISIBLE, false, w, 7);
  RECT cr;
  GetWindowRect(child, &cr);
  EXPECT_EQ(cr.left, origin.x + 10);
  EXPECT_EQ(cr.top, origin.y + 20);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  RECT work;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.right, 1024);
}

// A window raised over another shows its own pixels where the other
// covered it, however it comes to the top.
TEST_F(WindowManager, ARaisedWindowRepaintsThePartThatWasCovered) {
  HWND lower = Make(100, 100, 300, 200);
  HWND upper = Make(250, 150, 300, 200);
  g_handler = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT*) {
    if (message != WM_PAINT) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH brush = CreateSolidBrush(hwnd == lower ? RGB(200, 0, 0) : RGB(0, 0, 200));
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
    return true;
  };
  struct Way {
    const char* name;
    std::function<void()> raise;
  } ways[] = {
      {"BringWindowToTop", [&] { BringWindowToTop(lower); }},
      {"SetForegroundWindow", [&] { SetForegroundWindow(lower); }},
      {"SetWindowPos", [&] { SetWindowPos(lower, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }},
      {"a click", [&] { desktop_->Click(POINT{150, 250}); }},
  };
  constexpr POINT kOverlap{300, 220};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    SetWindowPos(upper, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    desktop_->Pump();
    ASSERT_EQ(desktop_->Pixel(kOverlap.x, kOverlap.y), RGB(0, 0, 200));
    way.raise();
    desktop_->Pump();
    EXPECT_EQ(desktop_->Pixel(kOverlap.x, kOverlap.y), RGB(200, 0, 0));
  }
}

TEST_F(WindowManager, MouseInputIsHitTestedThenCursorThenTheMessage) {
  HWND w = Make(100, 100, 200, 150);
  desktop_->Pump();
  g_events.clear();
  POINT inside{200, 180};
  desktop_->Click(inside);
  std::vector<UINT> seen = Messages(w, {WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONDOWN, WM_LBUTTONUP});
  auto down = std::find(seen.begin(), seen.end(), static_cast<UINT>(WM_LBUTTONDOWN));
  ASSERT_NE(down, seen.end());
  ASSERT_GE(down - seen.begin(), 2);
  EXPECT_EQ(*(down - 2), static_cast<UINT>(WM_NCHITTEST));
  EXPECT_EQ(*(down - 1), static_cast<UINT>(WM_SETCURSOR));
  // The press activated the window and gave it the focus.
  EXPECT_EQ(GetActiveWindow(), w);
  EXPECT_EQ(GetFocus(), w);
  // The caption is HTCAPTION, the close box HTCLOSE, the left border HTLEFT.
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(r.left + 30, r.top + 10)), HTCAPTION);
  EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(r.right - 10, r.top + 12)), HTCLOSE);
  EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(r.left + 1, r.top + 60)), HTLEFT);
  EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(r.right - 1, r.bottom - 1)), HTBOTTOMRIGHT);
}

// A window disabled by a modal box takes no mouse input, neither itself
// nor its children; enabled again, both take it.
TEST_F(WindowManager, AChildOfADisabledWindowTakesNoClicks) {
  HWND w = Make(100, 100, 300, 200);
  HWND child = Make(10, 10, 100, 60, WS_CHILD | WS_VISIBLE, false, w, 7);
  desktop_->Pump();
  RECT r;
  GetWindowRect(child, &r);
  const POINT onChild{r.left + 20, r.top + 20};
  const POINT onParent{r.right + 40, r.bottom + 40};
  for (bool enabled : {false, true}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    EnableWindow(w, enabled ? TRUE : FALSE);
    g_events.clear();
    desktop_->Click(onChild);
    desktop_->Click(onParent);
    EXPECT_EQ(Messages(child, {WM_LBUTTONDOWN}).size(), enabled ? 1u : 0u);
    EXPECT_EQ(Messages(w, {WM_LBUTTONDOWN}).size(), enabled ? 1u : 0u);
  }
}

TEST_F(WindowManager, CapturedMouseGivesNegativeCoordinatesThatReadBackNegative) {
  HWND w = Make(300, 300, 200, 150);
  desktop_->Pump();
  SetCapture(w);
  g_events.clear();
  desktop_->Move(POINT{10, 20});  // far left of and above the client area
  ReleaseCapture();
  bool found = false;
  for (const Event& e : g_events)
    if (e.hwnd == w && e.message == WM_MOUSEMOVE) {
      POINT client{10, 20};
      ScreenToClient(w, &client);
      EXPECT_EQ(GET_X_LPARAM(e.lParam), client.x);
      EXPECT_EQ(GET_Y_LPARAM(e.lParam), client.y);
      EXPECT_LT(GET_X_LPARAM(e.lParam), 0);
      found = true;
    }
  EXPECT_TRUE(found);
  // A window moved off the left of the screen reports a negative position
  // (WM_MOVE tells where its client area is).
  SetWindowPos(w, nullptr, -40, -8, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  EXPECT_EQ(origin.x, -40 + GetSystemMetrics(SM_CXFRAME));
  int moves = 0;
  for (const Event& e : g_events) {
    if (e.hwnd != w || e.message != WM_MOVE) continue;
    EXPECT_EQ(GET_X_LPARAM(e.lParam), origin.x);
    EXPECT_EQ(GET_Y_LPARAM(e.lParam), origin.y);
    EXPECT_LT(GET_X_LPARAM(e.lParam), 0);
    ++moves;
  }
  EXPECT_EQ(moves, 1);
}

TEST_F(WindowManager, DoubleClicksNeedTheClassStyleInTheClientButNotInTheFrame) {
  HWND plain = Make(50, 50, 200, 150);
  HWND dbl = Make(400, 50, 200, 150, WS_OVERLAPPEDWINDOW | WS_VISIBLE, true);
  desktop_->Pump();
  g_events.clear();
  desktop_->DoubleClick(POINT{150, 150});
  desktop_->DoubleClick(POINT{500, 150});
  EXPECT_EQ(Messages(plain, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
  EXPECT_EQ(Messages(dbl, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));
  // Too slow is two clicks.
  g_events.clear();
  desktop_->Click(POINT{500, 150});
  desktop_->Advance(GetDoubleClickTime() + 1);
  desktop_->Click(POINT{500, 150});
  EXPECT_EQ(Messages(dbl, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
  // In the frame, double clicks always come (and the caption one maximises).
  g_handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT*) { return m == WM_SYSCOMMAND; };
  g_events.clear();
  RECT r;
  GetWindowRect(plain, &r);
  desktop_->DoubleClick(POINT{r.left + 40, r.top + 10});
  EXPECT_EQ(Messages(plain, {WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK}),
            (std::vector<UINT>{WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK}));
}

TEST_F(WindowManager, DraggedCaptionMovesThroughTheLoopWithTheHandlersRectangle) {
  HWND w = Make(100, 100, 200, 150);
  desktop_->Pump();
  // The handler keeps the window's top at 80 or lower.
  g_handler = [](HWND, UINT m, WPARAM, LPARAM l, LRESULT* result) {
    if (m != WM_MOVING) return false;
    RECT* r = reinterpret_cast<RECT*>(l);
    if (r->top < 80) OffsetRect(r, 0, 80 - r->top);
    *result = TRUE;
    return true;
  };
  g_events.clear();
  desktop_->Drag(POINT{150, 110}, POINT{250, 60});
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 200);
  EXPECT_EQ(r.top, 80);
  std::vector<UINT> loop = Messages(w, {WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE});
  EXPECT_EQ(loop, (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));
  EXPECT_FALSE(Messages(w, {WM_MOVING}).empty());
  EXPECT_FALSE(Messages(w, {WM_WINDOWPOSCHANGED}).empty());
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowManager, SizingBorderResizesWithinTheMinimumTrack) {
  HWND w = Make(100, 100, 200, 150);
  desktop_->Pump();
  g_handler = [](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    if (m == WM_GETMINMAXINFO) reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{180, 120};
    return false;
  };
  RECT r;
  GetWindowRect(w, &r);
  desktop_->Drag(POINT{r.right - 1, r.top + 70}, POINT{r.right - 100, r.top + 70});
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, 180);
  EXPECT_FALSE(Messages(w, {WM_SIZING}).empty());
}

TEST_F(WindowManager, PaintComesOnlyWhenTheQueueIsOtherwiseEmptyAndBeforeTimers) {
  HWND w = Make(10, 10, 100, 100);
  desktop_->Pump();
  g_events.clear();
  InvalidateRect(w, nullptr, TRUE);
  SetTimer(w, 5, 10, nullptr);
  PostMessage(w, WM_USER + 1, 0, 0);
  PostMessage(w, WM_USER + 2, 0, 0);
  PostMessage(w, WM_TIMER, 99, 0);  // a posted WM_TIMER is an ordinary message
  desktop_->Advance(10);
  KillTimer(w, 5);
  std::vector<Event> order;
  for (const Event& e : g_events)
    if (e.hwnd == w && (e.message == WM_PAINT || e.message == WM_TIMER || e.message >= WM_USER)) order.push_back(e);
  ASSERT_EQ(order.size(), 5u);
  EXPECT_EQ(order[0].message, static_cast<UINT>(WM_USER + 1));
  EXPECT_EQ(order[1].message, static_cast<UINT>(WM_USER + 2));
  EXPECT_EQ(order[2].message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(order[2].wParam, 99u);
  EXPECT_EQ(order[3].message, static_cast<UINT>(WM_PAINT));
  EXPECT_EQ(order[4].message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(order[4].wParam, 5u);
  // Painted means validated: nothing more to paint.
  EXPECT_FALSE(platform::PaintPending());
}

TEST_F(WindowManager, IdleLooksWithNothingToPaintTakeNoLockYetSeeAnInvalidationFromAnyThread) {
  HWND w = Make(10, 10, 100, 100);
  desktop_->Pump();
  MSG msg;
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));  // the look that finds nothing due
  const long long before = platform::IdleScans();
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(platform::PaintPending());
  EXPECT_EQ(platform::IdleScans() - before, 0);

  // Made due on another thread, the window paints with this thread's next look.
  std::thread other([w] { InvalidateRect(w, nullptr, FALSE); });
  other.join();
  EXPECT_TRUE(platform::PaintPending());
  g_events.clear();
  desktop_->Pump();
  EXPECT_EQ(Messages(w, {WM_PAINT}).size(), 1u);
  const long long painted = platform::IdleScans();
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_LE(platform::IdleScans() - painted, 1);  // at most the look that found it all painted

  // A window made and a frame asked for are due too.
  HWND second = Make(200, 10, 50, 50);
  g_events.clear();
  desktop_->Pump();
  EXPECT_EQ(Messages(second, {WM_PAINT}).size(), 1u);
  SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  g_events.clear();
  desktop_->Pump();
  EXPECT_FALSE(platform::PaintPending());

  // A hidden window waits without keeping the looks on the lock, and paints
  // once shown.
  HWND hidden = Make(300, 10, 50, 50, WS_OVERLAPPEDWINDOW);
  desktop_->Pump();
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  const long long waiting = platform::IdleScans();
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(platform::IdleScans() - waiting, 0);
  g_events.clear();
  ShowWindow(hidden, SW_SHOW);
  desktop_->Pump();
  EXPECT_EQ(Messages(hidden, {WM_PAINT}).size(), 1u);
}

// A round of paints goes through what was due at its first look: one walk
// of the windows for the shown ones, however many hidden ones (the other
// pages of a tabbed dialog) wait; shown, those paint in turn.
TEST_F(WindowManager, ARoundOfPaintsWalksTheWindowsOnceWhateverWaitsHidden) {
  HWND parent = Make(10, 10, 400, 300);
  std::vector<HWND> shown, hidden;
  for (int i = 0; i < 10; ++i) shown.push_back(Make(i * 30, 10, 20, 20, WS_CHILD | WS_VISIBLE, false, parent, 100 + i));
  HWND page = Make(0, 50, 300, 200, WS_CHILD, false, parent, 200);
  for (int i = 0; i < 100; ++i)
    hidden.push_back(Make(i % 10 * 30, i / 10 * 20, 20, 15, WS_CHILD | WS_VISIBLE, false, page, 300 + i));
  g_events.clear();
  const long long before = platform::IdleWalks();
  desktop_->Pump();
  EXPECT_EQ(platform::IdleWalks() - before, 1);
  EXPECT_EQ(Messages(parent, {WM_PAINT}).size(), 1u);
  for (HWND w : shown) EXPECT_EQ(Messages(w, {WM_PAINT}).size(), 1u);
  for (HWND w : hidden) EXPECT_TRUE(Messages(w, {WM_PAINT}).empty());
  ShowWindow(page, SW_SHOW);
  g_events.clear();
  desktop_->Pump();
  EXPECT_EQ(Messages(page, {WM_PAINT}).size(), 1u);
  for (HWND w : hidden) EXPECT_EQ(Messages(w, {WM_PAINT}).size(), 1u);
  EXPECT_FALSE(platform::PaintPending());
}

// What covers a child among its siblings is found in one hold of the
// window registry, not a look at each sibling: a DC and an invalidation of
// the bottom child take the registry as often beside 50 siblings as beside 5.
TEST_F(WindowManager, AChildsSiblingsAreLookedAtInOneHoldOfTheRegistry) {
  auto holds = [&](int siblings) {
    HWND parent = Make(10, 10, 600, 400);
    HWND bottom = Make(0, 0, 10, 10, WS_CHILD | WS_VISIBLE, false, parent, 1);
    for (int i = 0; i < siblings; ++i) Make(20 + i * 10, 0, 8, 8, WS_CHILD | WS_VISIBLE, false, parent, 2 + i);
    desktop_->Pump();
    const unsigned long before = platform::messages::WindowRegistry().mutex.Taken();
    ReleaseDC(bottom, GetDC(bottom));
    InvalidateRect(bottom, nullptr, FALSE);
    const unsigned long taken = platform::messages::WindowRegistry().mutex.Taken() - before;
    DestroyWindow(parent);
    desktop_->Pump();
    return taken;
  };
  EXPECT_EQ(holds(5), holds(50));
}

// Whether a window lies inside another is one look at the registry, however
// far down it lies; so is the client area on the screen that a window's
// update rectangle is measured from.
TEST_F(WindowManager, AncestryAndScreenRectsAreEachOneHoldOfTheRegistry) {
  HWND top = Make(10, 10, 400, 300, WS_OVERLAPPEDWINDOW);
  std::vector<HWND> chain{top};
  for (int i = 0; i < 8; ++i) chain.push_back(Make(2, 2, 300 - i * 20, 200 - i * 15, WS_CHILD | WS_VISIBLE, false, chain.back(), 1));
  auto holds = [](auto look) {
    const unsigned long before = platform::messages::WindowRegistry().mutex.Taken();
    look();
    return platform::messages::WindowRegistry().mutex.Taken() - before;
  };
  EXPECT_EQ(holds([&] { EXPECT_TRUE(IsChild(top, chain.back())); }), 1u);
  EXPECT_EQ(holds([&] { EXPECT_FALSE(IsChild(chain.back(), top)); }), 1u);
  RECT update{};
  EXPECT_EQ(holds([&] { GetUpdateRect(chain.back(), &update, FALSE); }), 1u);
  EXPECT_FALSE(IsChild(chain[3], nullptr));
  EXPECT_FALSE(IsChild(top, top));
}

// A parent's invalidation lists its children once for all of them: each
// child then lists only its own children, not its siblings again; each
// child still paints.
TEST_F(WindowManager, AParentsInvalidationListsItsChildrenOnceForThemAll) {
  HWND parent = Make(10, 10, 300, 200);
  constexpr int kChildren = 20;
  std::vector<HWND> children;
  for (int i = 0; i < kChildren; ++i)
    children.push_back(Make(i * 12, 10, 10, 10, WS_CHILD | WS_VISIBLE, false, parent, 100 + i));
  desktop_->Pump();
  const long long before = platform::ChildListings();
  InvalidateRect(parent, nullptr, TRUE);
  EXPECT_EQ(platform::ChildListings() - before, 1 + kChildren);
  g_events.clear();
  desktop_->Pump();
  for (HWND child : children) EXPECT_EQ(Messages(child, {WM_PAINT}).size(), 1u);
}

// On the screen a window owned by another is top-level and a child is its
// parent's: a style that gains or loses WS_CHILD, a child moved to another
// parent, and one whose parent is gone, move it between those listings.
TEST_F(WindowManager, TheTopLevelListingFollowsStylesParentsAndDestroyedParents) {
  auto topLevel = [](HWND w) {
    const std::vector<HWND> all = platform::ChildrenInZOrder(nullptr);
    return std::find(all.begin(), all.end(), w) != all.end();
  };
  auto childOf = [](HWND parent, HWND w) {
    const std::vector<HWND> all = platform::ChildrenInZOrder(parent);
    return std::find(all.begin(), all.end(), w) != all.end();
  };
  HWND owner = Make(10, 10, 300, 200), other = Make(40, 40, 300, 200);
  HWND owned = Make(20, 20, 50, 50, WS_POPUP | WS_VISIBLE, false, owner);
  EXPECT_TRUE(topLevel(owned));
  EXPECT_FALSE(childOf(owner, owned));
  SetWindowLongPtr(owned, GWL_STYLE, WS_CHILD | WS_VISIBLE);
  EXPECT_FALSE(topLevel(owned));
  EXPECT_TRUE(childOf(owner, owned));
  SetWindowLongPtr(owned, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(other));
  EXPECT_FALSE(childOf(owner, owned));
  EXPECT_TRUE(childOf(other, owned));
  SetWindowLongPtr(owned, GWL_STYLE, WS_POPUP | WS_VISIBLE);
  EXPECT_TRUE(topLevel(owned));
  EXPECT_FALSE(childOf(other, owned));
  EXPECT_TRUE(topLevel(owner));
  EXPECT_TRUE(topLevel(other));
  // A child whose parent is gone shows as top-level.
  HWND gone = Make(60, 60, 100, 100);
  DestroyWindow(gone);
  SetWindowLongPtr(owned, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(gone));
  SetWindowLongPtr(owned, GWL_STYLE, WS_CHILD | WS_VISIBLE);
  EXPECT_TRUE(topLevel(owned));
}

// A window destroyed with its children exposes the screen once, for its
// own area: its children's areas lie within it. What lay beneath repaints.
TEST_F(WindowManager, AWindowDestroyedWithItsChildrenExposesTheScreenOnce) {
  HWND beneath = Make(0, 0, 400, 300);
  HWND parent = Make(10, 10, 300, 200);
  for (int i = 0; i < 20; ++i) Make(i * 12, 10, 10, 10, WS_CHILD | WS_VISIBLE, false, parent, 100 + i);
  desktop_->Pump();
  g_events.clear();
  const long long before = platform::ScreenExposes();
  DestroyWindow(parent);
  EXPECT_EQ(platform::ScreenExposes() - before, 1);
  desktop_->Pump();
  EXPECT_EQ(Messages(beneath, {WM_PAINT}).size(), 1u);
}

TEST_F(WindowManager, TimersFireInDueOrderOnTheVirtualClock) {
  HWND w = Make(10, 10, 100, 100, WS_OVERLAPPEDWINDOW);
  std::vector<WPARAM> fired;
  g_handler = [&fired](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
    if (m == WM_TIMER) fired.push_back(wp);
    return m == WM_TIMER;
  };
  SetTimer(w, 1, 30, nullptr);
  SetTimer(w, 2, 20, nullptr);
  SetTimer(w, 3, 50, nullptr);
  desktop_->Advance(60);
  EXPECT_EQ(fired, (std::vector<WPARAM>{2, 1, 2, 3, 1, 2}));
}

TEST_F(WindowManager, SendInsideSendRunsAtOnceAndRedrawUpdateNowPaintsAtOnce) {
  HWND a = Make(10, 10, 100, 100), b = Make(200, 10, 100, 100);
  desktop_->Pump();
  std::vector<std::string> trace;
  g_handler = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_USER + 5) {
      trace.push_back(h == a ? "a in" : "b in");
      if (h == a) SendMessage(b, WM_USER + 5, 0, 0);
      trace.push_back(h == a ? "a out" : "b out");
      return true;
    }
    return false;
  };
  SendMessage(a, WM_USER + 5, 0, 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"a in", "b in", "b out", "a out"}));
  g_events.clear();
  RedrawWindow(a, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  EXPECT_EQ(Messages(a, {WM_PAINT}).size(), 1u);  // before any pump
}

TEST_F(WindowManager, CrossThreadSendsAreServedDuringTheMoveLoop) {
  HWND w = Make(100, 100, 200, 150);
  desktop_->Pump();
  std::thread other;
  std::atomic<LRESULT> answer{0};
  g_handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_USER + 9) return false;
    *r = 42;
    return true;
  };
  desktop_->Script([&] { other = std::thread([&] { answer = SendMessage(w, WM_USER + 9, 0, 0); }); });
  // The loop serves the send while it waits for the next step.
  desktop_->Script([&] {
    while (answer == 0) {
      platform::PumpMessages();
      std::this_thread::yield();
    }
  });
  desktop_->Script([] { platform::InjectMouseButton(platform::MouseButton::Left, false, POINT{150, 110}); });
  desktop_->Press(POINT{150, 110});
  other.join();
  EXPECT_EQ(answer.load(), 42);
}

TEST_F(WindowManager, XorOnTheDesktopTwiceErasesEvenOverRepaintedWindows) {
  HWND w = Make(100, 100, 200, 150);
  desktop_->Pump();
  platform::gdi::Surface before = platform::ScreenPixels();
  HDC screen = GetDC(nullptr);
  RECT tracker{120, 90, 260, 200};
  DrawFocusRect(screen, &tracker);
  HBRUSH gray = GetSysColorBrush(COLOR_3DSHADOW);
  HBRUSH old = SelectObject(screen, gray);
  PatBlt(screen, 150, 120, 4, 60, PATINVERT);
  EXPECT_NE(platform::ScreenPixels().pixels, before.pixels);
  InvalidateRect(w, nullptr, TRUE);  // the window repaints under the tracker
  desktop_->Pump();
  PatBlt(screen, 150, 120, 4, 60, PATINVERT);
  DrawFocusRect(screen, &tracker);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(platform::ScreenPixels().pixels, before.pixels);
}

// Reading the screen combines with the desktop overlay only the rows the
// overlay holds something in: none while it is empty, the tracker's rows
// while it is drawn (and every row while a desktop DC is open), none again
// once it is drawn twice; what is read is the screen XOR the overlay
// throughout.
TEST_F(WindowManager, ReadingTheScreenCombinesOnlyTheOverlaysUsedRows) {
  Make(100, 100, 200, 150);
  desktop_->Pump();
  const platform::gdi::Surface plain = platform::ScreenPixels();
  const RECT area{0, 0, plain.width, plain.height};
  std::vector<std::uint32_t> read(plain.pixels.size());
  auto combined = [&] {
    const long long before = platform::OverlayRowsCombined();
    platform::ReadScreen(area, read.data(), plain.width);
    return platform::OverlayRowsCombined() - before;
  };
  EXPECT_EQ(combined(), 0);
  EXPECT_EQ(read, plain.pixels);
  const RECT bar{150, 120, 154, 180};
  auto invert = [&] {
    HDC screen = GetDC(nullptr);
    HBRUSH old = SelectObject(screen, GetSysColorBrush(COLOR_3DSHADOW));
    PatBlt(screen, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top, PATINVERT);
    EXPECT_EQ(combined(), plain.height) << "a desktop DC is open";
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
  };
  invert();
  EXPECT_EQ(combined(), bar.bottom - bar.top);
  EXPECT_NE(read, plain.pixels);
  EXPECT_EQ(read, platform::ScreenPixels().pixels);
  invert();
  EXPECT_EQ(combined(), 0);
  EXPECT_EQ(read, plain.pixels);
}

TEST_F(WindowManager, PaintLogKeepsTheLastPaint) {
  HWND w = Make(100, 100, 200, 150);
  g_handler = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r{5, 5, 60, 25};
    FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 8, 8, "Hello", 5);
    EndPaint(h, &ps);
    return true;
  };
  desktop_->Pump();
  std::vector<platform::gdi::PaintEntry> log = desktop_->LastPaint(w);
  // The background erase of BeginPaint, then the handler's calls.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].primitive, "FillRect");
  EXPECT_EQ(log[0].color, GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(log[1].primitive, "FillRect");
  EXPECT_EQ(log[1].color, GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(log[1].rect.left, 5);
  EXPECT_EQ(log[2].text, "Hello");
  POINT o{5, 5};
  ClientToScreen(w, &o);
  EXPECT_EQ(desktop_->Pixel(o.x, o.y), GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(WindowManager, AWindowDestroyedWhileItPaintsDropsTheRestOfItsPaint) {
  HWND w = Make(100, 100, 200, 150);
  desktop_->Pump();
  static HWND painted;
  painted = w;
  desktop_->OnModal(0, [](HWND box) {
    DestroyWindow(painted);
    EndDialog(box, IDOK);
  });
  g_handler = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m != WM_PAINT || h != painted) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    MessageBox(nullptr, "Busy", "Paint", MB_OK);  // a nested loop: the window goes meanwhile
    RECT r{5, 5, 60, 25};
    FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    TextOut(dc, 8, 8, "After", 5);
    EndPaint(h, &ps);
    return true;
  };
  InvalidateRect(w, nullptr, TRUE);
  desktop_->Pump();
  EXPECT_FALSE(IsWindow(w));
  EXPECT_TRUE(desktop_->LastPaint(w).empty());
}

TEST_F(WindowManager, TheDesktopWindowIsAWindowCoveringTheScreen) {
  HWND desktop = GetDesktopWindow();
  ASSERT_TRUE(IsWindow(desktop));
  EXPECT_EQ(GetDesktopWindow(), desktop);
  RECT w{}, c{};
  ASSERT_TRUE(GetWindowRect(desktop, &w));
  ASSERT_TRUE(GetClientRect(desktop, &c));
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  for (const RECT& r : {w, c}) {
    EXPECT_EQ(r.left, screen.left);
    EXPECT_EQ(r.top, screen.top);
    EXPECT_EQ(r.right, screen.right);
    EXPECT_EQ(r.bottom, screen.bottom);
  }
  // It stands beneath the windows on it and takes none of their input.
  EXPECT_FALSE(IsWindowVisible(desktop));
  EXPECT_EQ(WindowFromPoint(POINT{500, 400}), nullptr);
  HWND on = Make(100, 100, 200, 150);
  desktop_->Pump();
  EXPECT_EQ(WindowFromPoint(POINT{150, 150}), on);
}

// A window of the class library that destroys itself, and deletes itself
// afterwards, from inside a nested modal loop run by its own handler.
class SelfDestroying : public CWnd {
 public:
  static int deleted;
  void PostNcDestroy() override {
    ++deleted;
    delete this;
  }
};
int SelfDestroying::deleted = 0;

TEST_F(WindowManager, WindowDestroyedInsideItsNestedModalLoopIsDeletedAfterItsHandlersReturn) {
  auto* wnd = new SelfDestroying;
  ASSERT_TRUE(wnd->CreateEx(0, nullptr, "Self", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr));
  HWND hwnd = wnd->m_hWnd;
  desktop_->Pump();
  SelfDestroying::deleted = 0;
  // The caption press runs the move loop inside the window's own
  // WM_NCLBUTTONDOWN handling; the script destroys the window meanwhile.
  desktop_->Script([hwnd] { DestroyWindow(hwnd); });
  desktop_->Press(POINT{150, 110});
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(SelfDestroying::deleted, 1);
  // The stale handle reaches nothing, even when a new window takes its slot.
  HWND fresh = Make(10, 10, 50, 50);
  EXPECT_NE(fresh, hwnd);
  EXPECT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 0);
}

TEST_F(WindowManager, SnapshotOfASampleWindowIsWrittenToTheBuildFolder) {
  HWND w = Make(40, 40, 320, 200, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
  SetWindowText(w, "Sample");
  HWND ok = Make(230, 140, 70, 24, WS_CHILD | WS_VISIBLE, false, w, IDOK);
  g_handler = [ok](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m != WM_PAINT || h != ok) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, "OK", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    EndPaint(h, &ps);
    return true;
  };
  desktop_->Pump();
  const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
  std::string path = std::string(dir ? dir : ".") + "/sample-window.png";
  ASSERT_TRUE(desktop_->Snapshot(w, path));
  platform::DibImage image;
  ASSERT_TRUE(platform::ReadPng(path.c_str(), &image));
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.height, 200);
  platform::ControlInfo info = desktop_->Control(w, IDOK);
  EXPECT_EQ(info.hwnd, ok);
  EXPECT_EQ(info.rect.left, 230);
  EXPECT_TRUE(info.visible);
  EXPECT_NE(desktop_->WindowTree().find("\"Sample\""), std::string::npos);
}

TEST_F(WindowManager, ShowingATopLevelWindowActivatesAndFocusesIt) {
  HWND first = Make(100, 100, 200, 150);
  desktop_->Pump();
  HWND second = Make(150, 150, 200, 150, WS_OVERLAPPEDWINDOW);
  g_events.clear();
  ShowWindow(second, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), second);
  EXPECT_EQ(GetFocus(), second);
  EXPECT_EQ(Messages(second, {WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS}),
            (std::vector<UINT>{WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS}));
  EXPECT_EQ(GetTopWindow(nullptr), second) << "an activated window comes to the top";
  // Shown without activation, a window leaves the focus where it was.
  HWND third = Make(200, 200, 200, 150, WS_OVERLAPPEDWINDOW);
  ShowWindow(third, SW_SHOWNA);
  EXPECT_EQ(GetActiveWindow(), second);
  EXPECT_EQ(GetFocus(), second);
  (void)first;
}

// A window the program opens comes up above its main window kept on top;
// a tip or a menu kept on top lifts nothing.
TEST_F(WindowManager, AWindowOpenedComesUpAboveTheMainWindowKeptOnTop) {
  HWND tip = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, ClassName(false), "", WS_POPUP | WS_VISIBLE, 600, 600, 50,
                            20, nullptr, nullptr, nullptr, nullptr);
  made_.push_back(tip);
  HWND plain = Make(100, 100, 200, 150);
  EXPECT_EQ(GetWindowLong(plain, GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "nothing but a tip kept on top";
  HWND main = Make(100, 100, 300, 300);
  SetWindowPos(main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  desktop_->Pump();
  POINT inside{200, 200};
  HWND shownLater = Make(150, 150, 200, 150, WS_OVERLAPPEDWINDOW);
  EXPECT_EQ(WindowFromPoint(inside), main);
  ShowWindow(shownLater, SW_SHOW);
  desktop_->Pump();
  EXPECT_EQ(GetAncestorTopLevel(WindowFromPoint(inside)), shownLater);
  HWND madeVisible = Make(180, 180, 200, 150);
  desktop_->Pump();
  EXPECT_EQ(GetAncestorTopLevel(WindowFromPoint(inside)), madeVisible);
  HWND quiet = Make(190, 190, 200, 150, WS_OVERLAPPEDWINDOW);
  ShowWindow(quiet, SW_SHOWNA);
  EXPECT_EQ(GetAncestorTopLevel(WindowFromPoint(inside)), quiet) << "shown without activation too";
  EXPECT_EQ(GetActiveWindow(), madeVisible);
  EXPECT_EQ(GetAncestorTopLevel(WindowFromPoint(POINT{620, 610})), tip) << "the tip stays above";
}

TEST_F(WindowManager, AnOwnedWindowShowsByItsOwnStateAndHidesWhileItsOwnerIsMinimised) {
  HWND owner = Make(100, 100, 300, 200);
  HWND owned = Make(150, 150, 120, 80, WS_POPUP | WS_CAPTION | WS_VISIBLE, false, owner);
  HWND hiddenOwned = Make(160, 160, 120, 80, WS_POPUP | WS_CAPTION, false, owner);
  desktop_->Pump();
  ShowWindow(owner, SW_HIDE);
  EXPECT_TRUE(IsWindowVisible(owned)) << "hiding an owner leaves its owned windows alone";
  ShowWindow(owner, SW_SHOW);
  g_events.clear();
  ShowWindow(owner, SW_MINIMIZE);
  EXPECT_FALSE(IsWindowVisible(owned));
  ShowWindow(owner, SW_RESTORE);
  EXPECT_TRUE(IsWindowVisible(owned));
  EXPECT_FALSE(IsWindowVisible(hiddenOwned)) << "a window hidden by itself stays hidden";
  std::vector<std::pair<WPARAM, LPARAM>> told;
  for (const Event& e : g_events)
    if (e.hwnd == owned && e.message == WM_SHOWWINDOW) told.push_back({e.wParam, e.lParam});
  EXPECT_EQ(told, (std::vector<std::pair<WPARAM, LPARAM>>{{FALSE, SW_PARENTCLOSING}, {TRUE, SW_PARENTOPENING}}));
  EXPECT_TRUE(Messages(hiddenOwned, {WM_SHOWWINDOW}).empty());
  desktop_->Pump();
  POINT inside{200, 180};
  EXPECT_EQ(WindowFromPoint(inside), owned) << "shown again on the screen too";
}

TEST_F(WindowManager, KeyStateIsAsOfTheMessageAndAsyncStateAsOfNow) {
  HWND w = Make(100, 100, 200, 150);
  desktop_->Pump();
  SetFocus(w);
  std::vector<std::pair<bool, bool>> shiftAtKey;  // (GetKeyState, GetAsyncKeyState) down
  g_handler = [&shiftAtKey](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
    if (m == WM_KEYDOWN && wp == 'A')
      shiftAtKey.push_back({GetKeyState(VK_SHIFT) < 0, GetAsyncKeyState(VK_SHIFT) < 0});
    return false;
  };
  // All queued before any is handled: shift is up again by the time 'A'
  // is handled, but it was down when 'A' was pressed.
  platform::InjectKey(VK_SHIFT, true);
  platform::InjectKey('A', true);
  platform::InjectKey('A', false);
  platform::InjectKey(VK_SHIFT, false);
  platform::InjectKey('A', true);
  platform::InjectKey(VK_SHIFT, true);
  desktop_->Pump();
  EXPECT_EQ(shiftAtKey, (std::vector<std::pair<bool, bool>>{{true, true}, {false, true}}));
  platform::InjectKey('A', false);
  platform::InjectKey(VK_SHIFT, false);
  desktop_->Pump();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(WindowManager, AParentWithoutClipChildrenPaintsUnderItsChildrenWhichRepaint) {
  for (DWORD clip : {DWORD{0}, static_cast<DWORD>(WS_CLIPCHILDREN)}) {
    HWND parent = Make(100, 100, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE | clip);
    // The child paints nothing of its own, so what is under it shows.
    HWND child = Make(20, 20, 60, 40, WS_CHILD | WS_VISIBLE, false, parent, 5);
    g_handler = [parent, child](HWND h, UINT m, WPARAM, LPARAM, LRESULT* result) {
      if (h == child && m == WM_ERASEBKGND) {
        *result = 1;
        return true;
      }
      if (h != parent || m != WM_PAINT) return false;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT all;
      GetClientRect(h, &all);
      FillRect(dc, &all, GetSysColorBrush(COLOR_HIGHLIGHT));
      EndPaint(h, &ps);
      return true;
    };
    desktop_->Pump();
    POINT under{30, 30};
    ClientToScreen(parent, &under);
    HDC screen = GetDC(child);
    RECT mark{0, 0, 60, 40};
    FillRect(screen, &mark, GetSysColorBrush(COLOR_INFOBK));  // what the child showed
    ReleaseDC(child, screen);
    g_events.clear();
    InvalidateRect(parent, nullptr, TRUE);
    desktop_->Pump();
    bool repainted = !Messages(child, {WM_PAINT}).empty();
    if (clip) {
      EXPECT_EQ(desktop_->Pixel(under.x, under.y), GetSysColor(COLOR_INFOBK)) << "clipped: the child's pixels stay";
      EXPECT_FALSE(repainted);
    } else {
      EXPECT_EQ(desktop_->Pixel(under.x, under.y), GetSysColor(COLOR_HIGHLIGHT)) << "the parent painted under it";
      EXPECT_TRUE(repainted);
    }
    g_handler = nullptr;
    DestroyWindow(parent);
    desktop_->Pump();
  }
}

TEST_F(WindowManager, ATransparentSiblingShowsTheSiblingsBeneathItAndPaintsAfterThem) {
  HWND parent = Make(100, 100, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN);
  // Made first, so above the other, which is made and painted after it.
  HWND frame = CreateWindowEx(WS_EX_TRANSPARENT, ClassName(false), "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 120,
                              parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(6)), nullptr, nullptr);
  HWND inside = Make(40, 40, 50, 30, WS_CHILD | WS_VISIBLE, false, parent, 7);
  SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  g_handler = [frame, inside](HWND h, UINT m, WPARAM, LPARAM, LRESULT* result) {
    if (h == frame && m == WM_ERASEBKGND) {
      *result = 1;  // nothing of its own but its edge
      return true;
    }
    if (h == inside && m == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT all{0, 0, 50, 30};
      FillRect(dc, &all, GetSysColorBrush(COLOR_HIGHLIGHT));
      EndPaint(h, &ps);
      return true;
    }
    return false;
  };
  g_events.clear();
  desktop_->Pump();
  POINT in{5, 5};
  ClientToScreen(inside, &in);
  EXPECT_EQ(desktop_->Pixel(in.x, in.y), GetSysColor(COLOR_HIGHLIGHT)) << "not clipped by the transparent window";
  std::vector<HWND> painted;
  for (const Event& e : g_events)
    if (e.message == WM_PAINT && (e.hwnd == frame || e.hwnd == inside)) painted.push_back(e.hwnd);
  EXPECT_EQ(painted, (std::vector<HWND>{inside, frame}));
  // Repainting what is beneath repaints the transparent window over it.
  g_events.clear();
  InvalidateRect(inside, nullptr, TRUE);
  desktop_->Pump();
  EXPECT_FALSE(Messages(frame, {WM_PAINT}).empty());
}

}  // namespace
