// The scroll bars of windows and of the SCROLLBAR control, the wheel's
// routing and ScrollWindowEx, on the headless desktop.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/ctl/WinControls.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/kernel/WinClock.h"
#include "platform/wm/WinScroll.h"

namespace {

// One WM_VSCROLL or WM_HSCROLL taken apart. The handle is null for a window's own bar and names
// the control for a SCROLLBAR.
struct Request {
  UINT message;
  int code;
  int pos;
  HWND from;
};

// What the scrolled window heard, and whether it follows its requests by
// moving its bar as an application does.
std::vector<Request> g_requests;
std::vector<std::pair<HWND, UINT>> g_wheels;
// When set, Scrolled answers the wheel itself; otherwise it hands it to DefWindowProc, which
// passes it up to the parent.
bool g_takeWheel = false;

// Works out the new position from the bar's present one and leaves the limits to SetScrollPos: a
// page down at 90 asks for 100 and stays at 90. The line and page codes have the same values for
// left and right, so one switch serves both directions. SB_ENDSCROLL falls to the default and
// moves nothing.
void Follow(HWND hwnd, int bar, int code, int pos) {
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(hwnd, bar, &info);
  int to = info.nPos;
  switch (code) {
    case SB_LINEUP: --to; break;
    case SB_LINEDOWN: ++to; break;
    // nPage is unsigned; the cast keeps the sum signed, so a position below zero stays negative
    // until it is clamped.
    case SB_PAGEUP: to -= static_cast<int>(info.nPage); break;
    case SB_PAGEDOWN: to += static_cast<int>(info.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: to = pos; break;
    default: return;
  }
  SetScrollPos(hwnd, bar, to, TRUE);
}

LRESULT CALLBACK Scrolled(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_VSCROLL:
    case WM_HSCROLL: {
      HWND from = reinterpret_cast<HWND>(lParam);
      g_requests.push_back({message, LOWORD(wParam), static_cast<int>(HIWORD(wParam)), from});
      // A control's bar is addressed by its own handle and SB_CTL, a window's own bar by the
      // window and its direction.
      Follow(from ? from : hwnd, from ? SB_CTL : (message == WM_VSCROLL ? SB_VERT : SB_HORZ), LOWORD(wParam),
             static_cast<int>(HIWORD(wParam)));
      return 0;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      g_wheels.push_back({hwnd, message});
      if (g_takeWheel) return 0;
      break;
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// The codes alone, in order of arrival, for tests that care about the sequence and not about the
// positions.
std::vector<int> Codes() {
  std::vector<int> out;
  for (const Request& r : g_requests) out.push_back(r.code);
  return out;
}

// Each test gets a fresh desktop and cleared records, since the window procedure can only report
// through globals. A test that destroys its window early must set hwnd_ back to null, or TearDown
// would destroy it a second time.
class ScrollBars : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop_ = std::make_unique<platform::HeadlessDesktop>();
    platform::ctl::RegisterControls();
    WNDCLASS wc{};
    wc.lpfnWndProc = Scrolled;
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    wc.lpszClassName = "ScrollBarsTest";
    RegisterClass(&wc);
    g_requests.clear();
    g_wheels.clear();
    g_takeWheel = false;
  }
  void TearDown() override {
    if (hwnd_) DestroyWindow(hwnd_);
    // Lets the messages left by the destruction run while the desktop still exists.
    desktop_->Pump();
    EXPECT_EQ(desktop_->UnexpectedModals(), 0);
    desktop_.reset();
  }
  // A window of the test's class: a popup without a parent, else a child.
  static HWND Window(HWND parent, int x, int y, int cx, int cy) {
    return CreateWindowEx(0, "ScrollBarsTest", "", (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE, x, y, cx, cy, parent,
                          nullptr, nullptr, nullptr);
  }
  // A 200 x 200 window at (100, 100) with both bars, 0..99 with a page of
  // 10 vertically.
  HWND Make() {
    hwnd_ = CreateWindowEx(0, "ScrollBarsTest", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 100, 100, 200, 200,
                           nullptr, nullptr, nullptr, nullptr);
    // The highest position is 99 - 10 + 1 = 90, where the last page ends at 99. Many numbers below
    // rest on it.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SetScrollInfo(hwnd_, SB_VERT, &info, TRUE);
    SetScrollInfo(hwnd_, SB_HORZ, &info, TRUE);
    desktop_->Pump();
    // A test should see only the requests it causes itself.
    g_requests.clear();
    return hwnd_;
  }
  // A press at a point held for ms of the clock, then let go.
  void Hold(POINT at, DWORD ms) {
    // The clock steps and the release are scripted before the press is made, in the order they are
    // to happen. The time is rounded up to tens: 25 ms makes three steps, and 0 makes none, so the
    // release comes straight after the press.
    for (DWORD t = 0; t < ms; t += 10) desktop_->Script([] { platform::AdvanceClock(10); });
    desktop_->Script([at] { platform::InjectMouseButton(platform::MouseButton::Left, false, at); });
    desktop_->Press(at);
  }
  std::unique_ptr<platform::HeadlessDesktop> desktop_;
  HWND hwnd_ = nullptr;
};

// The vertical bar of Make's window: x 284..300, y 100..284 on the screen;
// arrows of 16, a track of 152, a thumb of 15 over 137 pixels of travel.
constexpr int kBarX = 292, kTop = 100, kBottom = 284;

TEST_F(ScrollBars, TakeTheirRoomFromTheClientAreaAndAreHitTested) {
  HWND hwnd = Make();
  RECT client;
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(client.bottom, 200 - GetSystemMetrics(SM_CYHSCROLL));
  // WM_NCHITTEST takes screen coordinates, not client ones: x 292 is in the middle of the vertical
  // bar.
  EXPECT_EQ(SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(kBarX, 150)), HTVSCROLL);
  EXPECT_EQ(SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(150, 292)), HTHSCROLL);
  EXPECT_EQ(SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(150, 150)), HTCLIENT);
  // The thumb is drawn: a face-coloured button in the track.
  EXPECT_EQ(desktop_->Pixel(kBarX, 124), GetSysColor(COLOR_3DFACE));
  // At position 0 the thumb covers y 116 to 131, so 200 is bare track.
  EXPECT_EQ(desktop_->Pixel(kBarX, 200), GetSysColor(COLOR_SCROLLBAR));
}

TEST_F(ScrollBars, KeepTheirStateAndTheirPositionInRange) {
  HWND hwnd = Make();
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(hwnd, SB_VERT, &info));
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax, 99);
  EXPECT_EQ(info.nPage, 10u);
  // SetScrollPos answers the position before the call.
  EXPECT_EQ(SetScrollPos(hwnd, SB_VERT, 500, TRUE), 0);
  EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 90);  // the last page shows the end
  // The answer is 90, so the clamped value was stored and not the 500 asked for.
  EXPECT_EQ(SetScrollPos(hwnd, SB_VERT, -4, TRUE), 90);
  EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 0);
  EXPECT_TRUE(SetScrollRange(hwnd, SB_HORZ, 5, 20, TRUE));
  int lo = 0, hi = 0;
  EXPECT_TRUE(GetScrollRange(hwnd, SB_HORZ, &lo, &hi));
  EXPECT_EQ(lo, 5);
  EXPECT_EQ(hi, 20);
}

TEST_F(ScrollBars, GoAwayWhenNothingScrollsUnlessAskedToStayGreyed) {
  HWND hwnd = Make();
  // Ten units, 0 to 9, and a page of ten: everything is in view and nothing is left to scroll.
  SCROLLINFO fits{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 9, 10, 0, 0};
  SetScrollInfo(hwnd, SB_VERT, &fits, TRUE);
  RECT client;
  GetClientRect(hwnd, &client);
  // The bar goes by losing its style bit, and the client area gets its width back.
  EXPECT_FALSE(GetWindowLong(hwnd, GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(client.right, 200);
  // 31 units against a page of 10 scroll again, so the bar must come back without being asked for.
  SCROLLINFO more{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 30, 10, 0, 0};
  SetScrollInfo(hwnd, SB_VERT, &more, TRUE);
  EXPECT_TRUE(GetWindowLong(hwnd, GWL_STYLE) & WS_VSCROLL);
  // The same figures that removed the bar before; only this flag makes it stay.
  fits.fMask |= SIF_DISABLENOSCROLL;
  SetScrollInfo(hwnd, SB_VERT, &fits, TRUE);
  EXPECT_TRUE(GetWindowLong(hwnd, GWL_STYLE) & WS_VSCROLL);
  desktop_->Pump();
  // Greyed: no thumb, and a press does nothing.
  EXPECT_EQ(desktop_->Pixel(kBarX, 124), GetSysColor(COLOR_SCROLLBAR));
  // 8 pixels above the bar's end is the middle of the down arrow, y 268 to 284.
  desktop_->Click(POINT{kBarX, kBottom - 8});
  EXPECT_TRUE(g_requests.empty());
  EXPECT_TRUE(ShowScrollBar(hwnd, SB_BOTH, FALSE));
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.bottom, 200);
  EXPECT_EQ(client.right, 200);
}

TEST_F(ScrollBars, GreyedByEnableScrollBarTheyTakeNoPresses) {
  HWND hwnd = Make();
  EXPECT_TRUE(EnableScrollBar(hwnd, SB_VERT, ESB_DISABLE_BOTH));
  desktop_->Click(POINT{kBarX, kBottom - 8});
  EXPECT_TRUE(g_requests.empty());
  // Only the down arrow is greyed now, and it is the part being pressed.
  EnableScrollBar(hwnd, SB_VERT, ESB_DISABLE_DOWN);
  desktop_->Click(POINT{kBarX, kBottom - 8});
  EXPECT_TRUE(g_requests.empty());
  // The same spot answers once enabled, so the silence before came from the greying and not from a
  // missed aim.
  EnableScrollBar(hwnd, SB_VERT, ESB_ENABLE_BOTH);
  Hold(POINT{kBarX, kBottom - 8}, 0);
  EXPECT_EQ(Codes(), (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
}

// A press on each part: its request once, and while held, again after the
// first delay and at each repeat.
TEST_F(ScrollBars, ArrowsAndTrackRepeatWhileHeldOnThePlatformClock) {
  struct Case {
    const char* what;
    POINT at;
    int startPos;
    DWORD held;
    int code;
    // Requests expected before the closing SB_ENDSCROLL.
    int times;
    int endPos;
  };
  const DWORD first = platform::kScrollFirstDelay, repeat = platform::kScrollRepeat;
  const Case cases[] = {
      {"down arrow, a click", {kBarX, kBottom - 8}, 0, 0, SB_LINEDOWN, 1, 1},
      {"up arrow, a click", {kBarX, kTop + 8}, 5, 0, SB_LINEUP, 1, 4},
      {"down arrow, held to the first repeat", {kBarX, kBottom - 8}, 0, first, SB_LINEDOWN, 2, 2},
      {"down arrow, held for three repeats more", {kBarX, kBottom - 8}, 0, first + 3 * repeat, SB_LINEDOWN, 5, 5},
      {"track below the thumb", {kBarX, kBottom - 20}, 0, 0, SB_PAGEDOWN, 1, 10},
      {"track above the thumb", {kBarX, kTop + 20}, 90, 0, SB_PAGEUP, 1, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND hwnd = Make();
    SetScrollPos(hwnd, SB_VERT, c.startPos, TRUE);
    Hold(c.at, c.held);
    // Held for first + 3 * repeat, the arrow sends one request at the press, one after the first
    // delay and three at the repeats: five in all, then SB_ENDSCROLL.
    std::vector<int> want(static_cast<size_t>(c.times), c.code);
    want.push_back(SB_ENDSCROLL);
    EXPECT_EQ(Codes(), want);
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), c.endPos);
    EXPECT_EQ(desktop_->UnexpectedModals(), 0);
    DestroyWindow(hwnd);
    // The next case makes its own window; null keeps TearDown off the one just destroyed.
    hwnd_ = nullptr;
  }
}

// The track stops repeating when the thumb comes under the mouse.
TEST_F(ScrollBars, PagingStopsAtTheMouse) {
  HWND hwnd = Make();
  // Time for far more pages than are needed. At position 20 the thumb spans y 146 to 161, still
  // above the mouse; at 30 it spans 161 to 176 and covers 170, so paging should end there.
  Hold(POINT{kBarX, 170}, platform::kScrollFirstDelay + 20 * platform::kScrollRepeat);
  int pos = GetScrollPos(hwnd, SB_VERT);
  // The thumb (15 pixels from 116 + pos * 137 / 90) reaches the mouse.
  EXPECT_GE(116 + pos * 137 / 90 + 15, 170);
  // The other side of the bound: the thumb's top must not have gone past the mouse.
  EXPECT_LE(116 + pos * 137 / 90, 170);
}

TEST_F(ScrollBars, TheThumbFollowsTheMouseAndEndsWhereLetGo) {
  struct Case {
    int by;
    int pos;
  };
  // 68 pixels of the 137 are 68 * 90 / 137 = 44.7, so 45. A drag of 300 runs past the end and
  // stops at 90; one of -50 runs past the start and stops at 0.
  for (const Case& c : {Case{68, 45}, Case{300, 90}, Case{-50, 0}}) {
    SCOPED_TRACE(c.by);
    HWND hwnd = Make();
    // The upward drag needs somewhere to come from: at 30 the thumb is 45 pixels down, less than
    // the 50 it is dragged.
    if (c.pos == 0) SetScrollPos(hwnd, SB_VERT, 30, TRUE);
    // The track starts 16 below the top, and 7 is half the thumb. At position 0 this is y 123, at
    // 30 it is 168.
    int thumbMiddle = kTop + 16 + GetScrollPos(hwnd, SB_VERT) * 137 / 90 + 7;
    desktop_->Drag(POINT{kBarX, thumbMiddle}, POINT{kBarX, thumbMiddle + c.by}, 4);
    // Only the last three requests are checked, as the moves on the way add tracking requests of
    // their own.
    ASSERT_GE(g_requests.size(), 3u);
    EXPECT_EQ(g_requests[g_requests.size() - 3].code, SB_THUMBTRACK);
    EXPECT_EQ(g_requests[g_requests.size() - 3].pos, c.pos);
    EXPECT_EQ(g_requests[g_requests.size() - 2].code, SB_THUMBPOSITION);
    EXPECT_EQ(g_requests[g_requests.size() - 2].pos, c.pos);
    EXPECT_EQ(g_requests.back().code, SB_ENDSCROLL);
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), c.pos);
    DestroyWindow(hwnd);
    hwnd_ = nullptr;
    g_requests.clear();
  }
}

TEST_F(ScrollBars, TheHorizontalBarSendsWmHscroll) {
  Make();
  // The middle of the right arrow, which ends at x 284 where the corner between the bars begins.
  Hold(POINT{284 - 8, 292}, 0);
  ASSERT_EQ(g_requests.size(), 2u);
  EXPECT_EQ(g_requests[0].message, static_cast<UINT>(WM_HSCROLL));
  // SB_LINERIGHT equals SB_LINEDOWN, so only the message tells the two directions apart.
  EXPECT_EQ(g_requests[0].code, SB_LINERIGHT);
}

TEST_F(ScrollBars, TheControlTellsItsParentWithItsHandle) {
  // This window has no bars of its own, so a request can only come from the control.
  hwnd_ = CreateWindowEx(0, "ScrollBarsTest", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, nullptr, nullptr, nullptr,
                         nullptr);
  HWND bar = CreateWindowEx(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 10, 10, 16, 120, hwnd_, nullptr,
                            nullptr, nullptr);
  ASSERT_TRUE(bar);
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 20, 5, 0, 0};
  SendMessage(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
  desktop_->Pump();
  // The control stands at (110, 110) on the screen and is 120 high, so this is the middle of its
  // down arrow, y 222.
  Hold(POINT{118, 110 + 120 - 8}, 0);
  ASSERT_EQ(g_requests.size(), 2u);
  EXPECT_EQ(g_requests[0].message, static_cast<UINT>(WM_VSCROLL));
  EXPECT_EQ(g_requests[0].code, SB_LINEDOWN);
  EXPECT_EQ(g_requests[0].from, bar);
  // Follow moved the control through the handle that came with the message.
  EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), 1);
}

// The wheel goes to the focus window and up its parents until one takes it.
TEST_F(ScrollBars, TheWheelClimbsFromTheFocusUntilTaken) {
  UINT lines = 0;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
  EXPECT_EQ(lines, 3u);
  hwnd_ = Window(nullptr, 100, 100, 200, 200);
  HWND middle = Window(hwnd_, 0, 0, 150, 150);
  HWND inner = Window(middle, 0, 0, 50, 50);
  SetForegroundWindow(hwnd_);
  SetFocus(inner);
  desktop_->Pump();
  desktop_->Wheel(POINT{300, 300}, 1);  // over none of the windows: the focus
  // No window takes the wheel, so each hands it to its parent and all three hear it, innermost
  // first.
  EXPECT_EQ(g_wheels, (std::vector<std::pair<HWND, UINT>>{{inner, WM_MOUSEWHEEL}, {middle, WM_MOUSEWHEEL}, {hwnd_, WM_MOUSEWHEEL}}));
  g_wheels.clear();
  g_takeWheel = true;
  // The last argument turns the wheel sideways. The point lies inside the innermost window, which
  // now takes the message, so its parents hear nothing.
  desktop_->Wheel(POINT{120, 120}, -1, true);
  EXPECT_EQ(g_wheels, (std::vector<std::pair<HWND, UINT>>{{inner, WM_MOUSEHWHEEL}}));
}

// On this desktop the wheel turns the window under the pointer, whichever
// has the focus; a window a modal box disabled turns nothing.
TEST_F(ScrollBars, TheWheelGoesToTheWindowUnderThePointer) {
  hwnd_ = Window(nullptr, 100, 100, 200, 200);
  HWND left = Window(hwnd_, 0, 0, 100, 200);
  HWND right = Window(hwnd_, 100, 0, 100, 200);
  SetForegroundWindow(hwnd_);
  SetFocus(left);
  desktop_->Pump();
  g_takeWheel = true;
  // x 250 is over the right child, 200 to 300, while the left one has the focus.
  desktop_->Wheel(POINT{250, 150}, -1);
  EXPECT_EQ(g_wheels, (std::vector<std::pair<HWND, UINT>>{{right, WM_MOUSEWHEEL}}));
  g_wheels.clear();
  desktop_->Wheel(POINT{150, 150}, -1);
  EXPECT_EQ(g_wheels, (std::vector<std::pair<HWND, UINT>>{{left, WM_MOUSEWHEEL}}));
  g_wheels.clear();
  // Only the top window is disabled; the child under the pointer is not, yet it must hear nothing
  // either.
  EnableWindow(hwnd_, FALSE);
  desktop_->Wheel(POINT{250, 150}, -1);
  EXPECT_TRUE(g_wheels.empty());
}

TEST_F(ScrollBars, AWheelNotchIsThreeLinesAndPartsAddUp) {
  hwnd_ = CreateWindowEx(0, "ScrollBarsTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // A positive turn means up, towards smaller positions, so the vertical answer is negative;
  // sideways, positive means right and keeps its sign.
  EXPECT_EQ(platform::WheelLines(hwnd_, WHEEL_DELTA, false, 10), -3);
  EXPECT_EQ(platform::WheelLines(hwnd_, -WHEEL_DELTA, false, 10), 3);
  EXPECT_EQ(platform::WheelLines(hwnd_, WHEEL_DELTA, true, 10), 3);
  // 20 of 120 at three lines a notch is half a line: nothing yet, but it is kept for the window.
  // The next call relies on it, and the whole notches before leave no remainder to disturb the
  // sum.
  EXPECT_EQ(platform::WheelLines(hwnd_, -20, false, 10), 0);
  EXPECT_EQ(platform::WheelLines(hwnd_, -20, false, 10), 1);  // 40 of 120 make a line
}

// Bands of 10 pixels, each its own colour.
LRESULT CALLBACK Bands(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Everything but painting takes the default path, so the pixels come only from the bands below.
  if (message != WM_PAINT) return DefWindowProc(hwnd, message, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  for (int i = 0; i < 10; ++i) {
    RECT r{0, i * 10, 100, i * 10 + 10};
    // The red part names the band: 20 is the second, 180 the last. A pixel read back thus tells
    // where it came from.
    HBRUSH b = CreateSolidBrush(RGB(i * 20, 100, 0));
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  EndPaint(hwnd, &ps);
  return 0;
}

TEST_F(ScrollBars, ScrollWindowExMovesThePixelsAndLeavesTheUncoveredBand) {
  WNDCLASS wc{};
  wc.lpfnWndProc = Bands;
  wc.lpszClassName = "ScrollBands";
  RegisterClass(&wc);
  hwnd_ = CreateWindowEx(0, "ScrollBands", "", WS_POPUP | WS_VISIBLE, 100, 100, 100, 100, nullptr, nullptr, nullptr, nullptr);
  // The bands must be painted before the scroll, which moves the pixels that are there.
  desktop_->Pump();
  RECT uncovered{};
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  // Without rectangles the whole client area moves up by 10, which leaves one plain strip, 90 to
  // 100, to be painted.
  EXPECT_EQ(ScrollWindowEx(hwnd_, 0, -10, nullptr, nullptr, update, &uncovered, SW_INVALIDATE), SIMPLEREGION);
  EXPECT_EQ(uncovered.top, 90);
  EXPECT_EQ(uncovered.bottom, 100);
  EXPECT_EQ(desktop_->Pixel(150, 100), RGB(20, 100, 0));   // the second band is on top now
  // Client y 85 now shows what stood at 95.
  EXPECT_EQ(desktop_->Pixel(150, 185), RGB(180, 100, 0));  // the last moved up
  RECT due{};
  // SW_INVALIDATE adds the strip to the window's own update region, besides reporting it through
  // the arguments.
  EXPECT_TRUE(GetUpdateRect(hwnd_, &due, FALSE));
  EXPECT_EQ(due.top, 90);
  EXPECT_EQ(due.bottom, 100);
  DeleteObject(update);
  // Down: the top is uncovered. Only the bottom band was painted again, so
  // the second band still stood on top and now comes down.
  desktop_->Pump();
  ScrollWindowEx(hwnd_, 0, 20, nullptr, nullptr, nullptr, &uncovered, 0);
  EXPECT_EQ(uncovered.top, 0);
  EXPECT_EQ(uncovered.bottom, 20);
  // Client y 25 shows what stood at 5, where the first scroll had put the second band.
  EXPECT_EQ(desktop_->Pixel(150, 125), RGB(20, 100, 0));
  EXPECT_FALSE(GetUpdateRect(hwnd_, &due, FALSE));  // without SW_INVALIDATE
}

}  // namespace

namespace {

// Needs no window or desktop: the drawing goes to a bitmap in memory, so the fixture is not used.
TEST(ScrollDC, MovesAMemoryDCsPixelsAndAnswersWhatIsUncovered) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bits = CreateBitmap(40, 40, 1, 32, nullptr);
  HBITMAP old = SelectObject(dc, bits);
  for (int i = 0; i < 4; ++i) {
    RECT band{0, i * 10, 40, i * 10 + 10};
    // The bands are red 0, 60, 120 and 180, so a colour again names the row it came from.
    HBRUSH b = CreateSolidBrush(RGB(i * 60, 0, 0));
    FillRect(dc, &band, b);
    DeleteObject(b);
  }
  RECT uncovered{};
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  ASSERT_TRUE(ScrollDC(dc, 0, -10, nullptr, nullptr, update, &uncovered));
  // Row 5 now holds what was in row 15, the second band; row 25 below holds what was in row 35,
  // the last.
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(60, 0, 0));
  EXPECT_EQ(GetPixel(dc, 5, 25), RGB(180, 0, 0));
  EXPECT_EQ(uncovered.top, 30);
  EXPECT_EQ(uncovered.bottom, 40);
  RECT box{};
  // The region must describe the same strip as the rectangle.
  EXPECT_EQ(GetRgnBox(update, &box), SIMPLEREGION);
  EXPECT_EQ(box.top, 30);
  DeleteObject(update);
  // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(bits);
  DeleteDC(dc);
}

}  // namespace
