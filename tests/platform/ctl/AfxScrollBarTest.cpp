// The class library's scroll bars: CScrollBar, CWnd's bar calls, and the
// scroll and wheel entries of a message map.
#include <gtest/gtest.h>

#include <vector>

#include "AfxFixture.h"
#include "platform/afx/AfxControls.h"
#include "platform/ctl/WinControls.h"

namespace {

// Records what its message map delivers: the scroll code with the bar object it came from, and the
// wheel distance.
class Scrolled : public CWnd {
 public:
  std::vector<UINT> codes;
  std::vector<CScrollBar*> bars;
  std::vector<short> wheels;
  afx_msg void OnVScroll(UINT code, UINT, CScrollBar* bar) {
    codes.push_back(code);
    bars.push_back(bar);
  }
  afx_msg BOOL OnMouseWheel(UINT, short delta, CPoint) {
    wheels.push_back(delta);
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Scrolled, CWnd)
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

class AfxScrollBars : public AfxFixture {};

TEST_F(AfxScrollBars, AControlsRequestsReachTheMapWithItsObject) {
  Scrolled window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent_.m_hWnd, nullptr));
  CScrollBar bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, RECT{10, 10, 26, 150}, &window, 5));
  bar.SetScrollRange(0, 40);
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_PAGE, 0, 0, 10, 0, 0};
  bar.SetScrollInfo(&info);
  bar.SetScrollPos(12);
  EXPECT_EQ(bar.GetScrollPos(), 12);
  // The last reachable position leaves a full page in view: 40 - 10 + 1 = 31.
  EXPECT_EQ(bar.GetScrollLimit(), 31);
  int lo = -1, hi = -1;
  bar.GetScrollRange(&lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 40);
  desktop_->Pump();
  // The bar covers x 10 to 26 and y 10 to 150 in the window, so (18, 142) lies on its lower arrow.
  POINT down = Screen(window.m_hWnd, 18, 150 - 8);
  // The release is scripted before the press, because a pressed bar tracks the mouse until the
  // button comes up.
  desktop_->Script([down] { platform::InjectMouseButton(platform::MouseButton::Left, false, down); });
  desktop_->Press(down);
  ASSERT_EQ(window.codes, (std::vector<UINT>{SB_LINEDOWN, SB_ENDSCROLL}));
  EXPECT_EQ(window.bars[0], &bar);
  ::SetFocus(window.m_hWnd);
  desktop_->Wheel(down, 2);
  // Two notches arrive as one message with the combined distance.
  EXPECT_EQ(window.wheels, (std::vector<short>{2 * WHEEL_DELTA}));
  window.DestroyWindow();
}

TEST_F(AfxScrollBars, AWindowsOwnBarsThroughCWnd) {
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 300, 200, parent_.m_hWnd, nullptr));
  window.SetScrollRange(SB_VERT, 0, 99);
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_PAGE, 0, 0, 20, 0, 0};
  EXPECT_TRUE(window.SetScrollInfo(SB_VERT, &info));
  // 200 is cut back to 99 - 20 + 1 = 80, and the call returns the previous position, 0.
  EXPECT_EQ(window.SetScrollPos(SB_VERT, 200), 0);
  EXPECT_EQ(window.GetScrollPos(SB_VERT), 80);
  EXPECT_EQ(window.GetScrollLimit(SB_VERT), 80);
  SCROLLINFO got{};
  ASSERT_TRUE(window.GetScrollInfo(SB_VERT, &got, SIF_PAGE));
  EXPECT_EQ(got.nPage, 20u);
  window.ShowScrollBar(SB_VERT, FALSE);
  RECT client;
  window.GetClientRect(&client);
  // Hiding the bar gives its strip back to the client area, which is then as wide as the window.
  EXPECT_EQ(client.right, 300);
  window.DestroyWindow();
}

}  // namespace
