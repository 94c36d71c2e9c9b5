// The app-bar manager on the headless screen (1024 x 768): docked bars take
// their strips off the work area, bars on one edge stack, and the others
// hear ABN_POSCHANGED.
#include <gtest/gtest.h>

#include <vector>

#include "platform/display/AppBar.h"
#include "platform/display/HeadlessDesktop.h"

namespace {

// Each bar registers with this message number; the manager sends its notices under it, with the
// ABN_ code in wParam.
constexpr UINT kCallback = WM_USER + 40;
// Receiver and notice code in order of arrival. It outlives a single test, so SetUp empties it.
std::vector<std::pair<HWND, WPARAM>> g_notices;

LRESULT CALLBACK BarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kCallback) g_notices.push_back({hwnd, wParam});
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class AppBars : public testing::Test {
 protected:
  void SetUp() override {
    desktop_ = std::make_unique<platform::HeadlessDesktop>();
    WNDCLASS wc{};
    wc.lpfnWndProc = BarProc;
    wc.lpszClassName = "TestBar";
    RegisterClass(&wc);
    // Set afresh for each test, because one of them shrinks it.
    platform::SetDesktopUsableArea(RECT{0, 0, 1024, 768});
    g_notices.clear();
  }
  void TearDown() override {
    // Holds each bar ever made, including those a test has removed or destroyed already, so the
    // results of both calls are ignored. The desktop goes last, after the windows.
    for (HWND w : bars_) {
      APPBARDATA abd = Data(w, 0);
      SHAppBarMessage(ABM_REMOVE, &abd);
      DestroyWindow(w);
    }
    desktop_.reset();
  }

  // Registers the bar but takes no space; that happens with ABM_SETPOS.
  HWND Bar() {
    HWND w = CreateWindowEx(WS_EX_TOOLWINDOW, "TestBar", "bar", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    bars_.push_back(w);
    APPBARDATA abd = Data(w, 0);
    EXPECT_EQ(SHAppBarMessage(ABM_NEW, &abd), static_cast<UINT_PTR>(TRUE));
    return w;
  }

  static APPBARDATA Data(HWND w, UINT edge, RECT rc = RECT{0, 0, 0, 0}) {
    return APPBARDATA{sizeof(APPBARDATA), w, kCallback, edge, rc, 0};
  }

  // Asks the system call that applications use, so the tests see the work area as they would.
  static RECT Work() {
    RECT r{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
    return r;
  }

  std::unique_ptr<platform::HeadlessDesktop> desktop_;
  std::vector<HWND> bars_;
};

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct EdgeCase {
  UINT edge;
  RECT proposed;   // only its thickness counts
  RECT placed;
  RECT work;
};

TEST_F(AppBars, EachEdgeTakesItsStripOffTheWorkArea) {
  // The thickness is kept and the rest is stretched along the edge: the right bar proposes 900 to
  // 1000, which is 100 wide, and lands at 924 to 1024.
  const EdgeCase cases[] = {
      {ABE_LEFT, {5, 5, 105, 50}, {0, 0, 100, 768}, {100, 0, 1024, 768}},
      {ABE_TOP, {0, 0, 30, 40}, {0, 0, 1024, 40}, {0, 40, 1024, 768}},
      {ABE_RIGHT, {900, 0, 1000, 10}, {924, 0, 1024, 768}, {0, 0, 924, 768}},
      {ABE_BOTTOM, {0, 700, 10, 760}, {0, 708, 1024, 768}, {0, 0, 1024, 708}},
  };
  for (const EdgeCase& c : cases) {
    HWND bar = Bar();
    APPBARDATA abd = Data(bar, c.edge, c.proposed);
    // The query writes the adjusted rectangle back into abd, and ABM_SETPOS is then given that
    // same rectangle.
    ASSERT_TRUE(SHAppBarMessage(ABM_QUERYPOS, &abd));
    EXPECT_TRUE(Same(abd.rc, c.placed)) << "edge " << c.edge;
    EXPECT_TRUE(Same(Work(), RECT{0, 0, 1024, 768})) << "a query reserves nothing";
    ASSERT_TRUE(SHAppBarMessage(ABM_SETPOS, &abd));
    EXPECT_TRUE(Same(Work(), c.work)) << "edge " << c.edge;
    // Frees the strip so that the next edge starts from the full screen.
    SHAppBarMessage(ABM_REMOVE, &abd);
    EXPECT_TRUE(Same(Work(), RECT{0, 0, 1024, 768}));
  }
}

TEST_F(AppBars, BarsOnOneEdgeStackAndTheOthersHearOfTheMove) {
  HWND first = Bar(), second = Bar();
  APPBARDATA a = Data(first, ABE_LEFT, RECT{0, 0, 80, 0});
  SHAppBarMessage(ABM_SETPOS, &a);
  // Proposed at the very edge but pushed inward past the first bar: 80 + 50 puts its far side at
  // 130.
  APPBARDATA b = Data(second, ABE_LEFT, RECT{0, 0, 50, 0});
  SHAppBarMessage(ABM_SETPOS, &b);
  EXPECT_TRUE(Same(b.rc, RECT{80, 0, 130, 768}));
  EXPECT_TRUE(Same(Work(), RECT{130, 0, 1024, 768}));
  // Notices are looked for only once the message queue has been run.
  desktop_->Pump();
  ASSERT_FALSE(g_notices.empty());
  EXPECT_EQ(g_notices.back(), (std::pair<HWND, WPARAM>{first, ABN_POSCHANGED}));
  g_notices.clear();
  // The first goes: the second hears it, and the strip is free again.
  SHAppBarMessage(ABM_REMOVE, &a);
  desktop_->Pump();
  EXPECT_EQ(g_notices, (std::vector<std::pair<HWND, WPARAM>>{{second, ABN_POSCHANGED}}));
  EXPECT_TRUE(Same(Work(), RECT{130, 0, 1024, 768})) << "the second keeps its place until it asks again";
  // The rectangle still reads 80 to 130. Its thickness of 50 is kept, and with the first bar gone
  // it moves to 0 to 50.
  SHAppBarMessage(ABM_SETPOS, &b);
  EXPECT_TRUE(Same(b.rc, RECT{0, 0, 50, 768}));
  EXPECT_TRUE(Same(Work(), RECT{50, 0, 1024, 768}));
}

TEST_F(AppBars, ABarWhoseWindowIsGoneGivesItsStripBack) {
  HWND bar = Bar();
  APPBARDATA abd = Data(bar, ABE_TOP, RECT{0, 0, 0, 60});
  SHAppBarMessage(ABM_SETPOS, &abd);
  EXPECT_EQ(Work().top, 60);
  // Destroyed without ABM_REMOVE. The next bar is offered the strip from 0, not from 60, so the
  // dead bar no longer counts.
  DestroyWindow(bar);
  HWND other = Bar();
  APPBARDATA q = Data(other, ABE_TOP, RECT{0, 0, 0, 20});
  SHAppBarMessage(ABM_QUERYPOS, &q);
  EXPECT_TRUE(Same(q.rc, RECT{0, 0, 1024, 20}));
  EXPECT_EQ(Work().top, 0);
}

TEST_F(AppBars, RefusesWhatItCannotDo) {
  HWND bar = Bar();
  APPBARDATA abd = Data(bar, ABE_TOP);
  EXPECT_FALSE(SHAppBarMessage(ABM_NEW, &abd)) << "registered once";
  APPBARDATA stranger = Data(reinterpret_cast<HWND>(0x7777), ABE_TOP);
  EXPECT_FALSE(SHAppBarMessage(ABM_NEW, &stranger));
  EXPECT_FALSE(SHAppBarMessage(ABM_SETPOS, &stranger));
  // The ABE_ edges run from 0 to 3, so 7 names none.
  APPBARDATA edge = Data(bar, 7);
  EXPECT_FALSE(SHAppBarMessage(ABM_SETPOS, &edge));
  APPBARDATA small = abd;
  // A structure that claims to be smaller than APPBARDATA is refused, even for a request that
  // changes nothing.
  small.cbSize = 8;
  EXPECT_FALSE(SHAppBarMessage(ABM_GETSTATE, &small));
  EXPECT_FALSE(SHAppBarMessage(ABM_GETSTATE, nullptr));
  EXPECT_EQ(SHAppBarMessage(ABM_GETSTATE, &abd), static_cast<UINT_PTR>(ABS_ALWAYSONTOP));
  EXPECT_TRUE(SHAppBarMessage(ABM_ACTIVATE, &abd));
  EXPECT_TRUE(SHAppBarMessage(ABM_WINDOWPOSCHANGED, &abd));
}

TEST_F(AppBars, TheWorkAreaStartsFromWhatTheDesktopLeaves) {
  platform::SetDesktopUsableArea(RECT{0, 24, 1024, 768});  // a panel of the desktop's own at the top
  HWND bar = Bar();
  APPBARDATA abd = Data(bar, ABE_TOP, RECT{0, 0, 0, 30});
  SHAppBarMessage(ABM_SETPOS, &abd);
  // The strip starts below the reserved 24 pixels and keeps its thickness of 30, so it ends at 54.
  EXPECT_TRUE(Same(abd.rc, RECT{0, 24, 1024, 54}));
  EXPECT_TRUE(Same(Work(), RECT{0, 54, 1024, 768}));
}

}  // namespace
