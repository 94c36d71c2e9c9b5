// The input state that the activity poll reads, and the screen saver the
// headless desktop keeps: the saver's desktop opens only while it runs; a
// key pressed and let go between two reads shows once in the low bit.
#include <gtest/gtest.h>

#include "platform/display/HeadlessDesktop.h"
#include "platform/display/ScreenSaver.h"

namespace {

TEST(ScreenSaver, ItsDesktopOpensOnlyWhileItRuns) {
  platform::HeadlessDesktop desktop;
  const DWORD access = DESKTOP_READOBJECTS | DESKTOP_WRITEOBJECTS;
  EXPECT_EQ(OpenDesktop("Screen-saver", 0, FALSE, access), nullptr);
  desktop.ScreenSaver(true);
  HDESK open = OpenDesktop("Screen-saver", 0, FALSE, access);
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(CloseDesktop(open));
  EXPECT_EQ(OpenDesktop("Default", 0, FALSE, access), nullptr) << "no other desktop is known";
  desktop.ScreenSaver(false);
  EXPECT_EQ(OpenDesktop("Screen-saver", 0, FALSE, access), nullptr);
}

TEST(InputState, InjectedInputMovesTheCursorAndTheAsynchronousKeyStates) {
  platform::HeadlessDesktop desktop;
  desktop.Move(POINT{40, 50});
  POINT at{};
  ASSERT_TRUE(GetCursorPos(&at));
  EXPECT_EQ(at.x, 40);
  EXPECT_EQ(at.y, 50);

  GetAsyncKeyState('Q');
  desktop.Key('Q');
  EXPECT_EQ(GetAsyncKeyState('Q'), 1) << "up again, pressed since the last read";
  EXPECT_EQ(GetAsyncKeyState('Q'), 0) << "told once";

  platform::InjectKey(VK_SHIFT, true);
  EXPECT_EQ(static_cast<WORD>(GetAsyncKeyState(VK_SHIFT)), 0x8001);
  EXPECT_EQ(static_cast<WORD>(GetAsyncKeyState(VK_SHIFT)), 0x8000) << "held";
  platform::InjectKey(VK_SHIFT, false);
  EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);

  desktop.Click(POINT{10, 10});
  EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 1);
}

}  // namespace
