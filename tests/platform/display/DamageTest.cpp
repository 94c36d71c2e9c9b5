// What the display backend presents: only the parts of the screen drawn on
// since it last looked.
#include <gtest/gtest.h>

#include "platform/display/HeadlessDesktop.h"
#include "platform/wm/WinPaint.h"

namespace {

// Filling just ps.rcPaint keeps the drawing to the invalidated part, which the tests below count
// on; BeginPaint also validates it, so WM_PAINT does not repeat.
LRESULT CALLBACK Paints(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_WINDOW));
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(ScreenDamage, IsWhatWasPaintedAndNoMore) {
  platform::HeadlessDesktop desktop;
  WNDCLASS wc{};
  wc.lpfnWndProc = Paints;
  wc.lpszClassName = "DamageTest";
  RegisterClass(&wc);
  HWND a = CreateWindowEx(0, "DamageTest", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr, nullptr, nullptr);
  HWND b = CreateWindowEx(0, "DamageTest", "", WS_POPUP | WS_VISIBLE, 250, 200, 200, 150, nullptr, nullptr, nullptr, nullptr);
  desktop.Pump();
  // Taking the damage empties it, so the first paint of both windows is dropped here and the next
  // take starts from nothing.
  platform::TakeScreenDamage();
  desktop.Pump();
  EXPECT_TRUE(platform::TakeScreenDamage().IsEmpty()) << "nothing drawn, nothing to present";

  RECT part{10, 20, 40, 50};
  // The rectangle is in client coordinates; a borderless popup at (100, 100) turns 10,20,40,50
  // into 110,120,140,150 on the screen.
  InvalidateRect(a, &part, FALSE);
  desktop.Pump();
  platform::gdi::Region damage = platform::TakeScreenDamage();
  EXPECT_TRUE(Same(damage.Box(), RECT{110, 120, 140, 150}));

  // Under the window above only the part that shows counts.
  RECT all{0, 0, 200, 150};
  InvalidateRect(a, &all, FALSE);
  desktop.Pump();
  damage = platform::TakeScreenDamage();
  // b starts at (250, 200) and hides just a's lower right corner, so the bounding box stays whole
  // and only the point checks can show the hole.
  EXPECT_TRUE(Same(damage.Box(), RECT{100, 100, 300, 250}));
  EXPECT_FALSE(damage.Contains(260, 210)) << "b covers it";
  EXPECT_TRUE(damage.Contains(120, 240));
  DestroyWindow(a);
  DestroyWindow(b);
}

}  // namespace
