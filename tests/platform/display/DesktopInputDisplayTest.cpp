// The desktop's screen saver and last input, as the X server's screen-saver
// extension tells them: input to any program counts, not only to ours.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "XServer.h"
#include "platform/display/ScreenSaver.h"

#include <X11/Xlib.h>

namespace {

TEST(DesktopInput, InputToAnyProgramMovesTheLastInputAndTheSaverIsTheServers) {
  displaytest::XServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  ASSERT_FALSE(displaytest::Which("xdotool").empty());
  LASTINPUTINFO info{sizeof info, 0};
  EXPECT_FALSE(GetLastInputInfo(&info)) << "nothing watches the desktop yet";

  ASSERT_TRUE(platform::WatchDesktopInput(server.Display().c_str()));
  ASSERT_TRUE(GetLastInputInfo(&info));
  const DWORD before = info.dwTime;
  // Let the clock move on, so that the new input is told apart from the old.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string move = "DISPLAY=" + server.Display() + " xdotool mousemove 17 23";
  ASSERT_EQ(std::system(move.c_str()), 0);
  ASSERT_TRUE(GetLastInputInfo(&info));
  EXPECT_GT(static_cast<int32_t>(info.dwTime - before), 200);

  EXPECT_FALSE(platform::IsScreenSaverRunning());
  Display* other = XOpenDisplay(server.Display().c_str());
  ASSERT_NE(other, nullptr);
  XForceScreenSaver(other, ScreenSaverActive);
  XSync(other, False);
  EXPECT_TRUE(platform::IsScreenSaverRunning());
  HDESK saver = OpenDesktop("Screen-saver", 0, FALSE, DESKTOP_READOBJECTS | DESKTOP_WRITEOBJECTS);
  EXPECT_NE(saver, nullptr);
  CloseDesktop(saver);
  XForceScreenSaver(other, ScreenSaverReset);
  XSync(other, False);
  EXPECT_FALSE(platform::IsScreenSaverRunning());
  XCloseDisplay(other);

  platform::StopWatchingDesktopInput();
  EXPECT_FALSE(GetLastInputInfo(&info));
}

TEST(DesktopInput, ADisplayThatDoesNotAnswerIsNotWatched) {
  EXPECT_FALSE(platform::WatchDesktopInput(":999"));
  LASTINPUTINFO info{sizeof info, 0};
  EXPECT_FALSE(GetLastInputInfo(&info));
  info.cbSize = 0;
  EXPECT_FALSE(GetLastInputInfo(&info)) << "a record of another size is refused";
}

}  // namespace
