// The real zel program on an X server of the test's own (Xvfb) at 96 and
// 192 dpi, with a seeded owner and one contact: the owner switches to the
// advanced mode, opens the contact's menu with a click on his row, and from its Options
// the contact's sound settings, which show as a window of the desktop with
// the contact's name in its caption; Escape closes them. The window's
// screenshot is saved beside the test's output. The pointer and keys are
// xdotool's.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "app/DesktopDriving.h"
#include "app/ZelProcess.h"
#include "platform/display/XServer.h"
#include "platform/display/XwdPng.h"
#include "support/DriverProcess.h"
#include "support/PrivateBus.h"
#include "support/TempHome.h"

namespace {

using apptest::Pause;
using apptest::Xdo;

// Places in the main window at 96 dpi, in its own coordinates: the "All"
// list's client area under the tab header, with the "Offline" heading (17
// pixels), the contact (20), the web guide's row (20) and the mode button.
constexpr POINT kListOrigin{8, 42};
constexpr POINT kContactRow{kListOrigin.x + 60, kListOrigin.y + 17 + 10};
constexpr POINT kModeButton{kListOrigin.x + 75, kListOrigin.y + 17 + 20 + 20 + 10};

class SoundSettingsOnX : public ::testing::TestWithParam<int> {
 protected:
  SoundSettingsOnX() : m_x(GetParam() > 96 ? "2560x1600x24" : "1280x800x24", {"-dpi", std::to_string(GetParam())}) {}
  void SetUp() override {
    ASSERT_FALSE(m_x.Display().empty()) << "Xvfb did not start";
    ASSERT_FALSE(m_bus.Address().empty());
    ASSERT_FALSE(displaytest::Which("xdotool").empty());
    ASSERT_GT(m_server.Port(), 0);
    setenv("DISPLAY", m_x.Display().c_str(), 1);
    setenv("ZEL_DISPLAY", "sdl", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", m_bus.Address().c_str(), 1);
    setenv("LSAN_OPTIONS", "suppressions=" ZEL_DISPLAY_LSAN, 1);
    chmod(m_home.Path().c_str(), 0700);
    ASSERT_TRUE(apptest::Seed(m_home.Path(), 1001, m_server.Port(), {"1002:Bea"}));
  }
  void TearDown() override {
    apptest::StopZel(&m_zel);
    if (HasFailure()) std::printf("zel said:\n%s\n", m_zel.Stderr().c_str());
    apptest::ClearDisplayEnvironment();
  }
  // A place of the main window as it is drawn at this resolution.
  POINT At(const std::string& window, POINT at96) const {
    const POINT origin = apptest::Position(window);
    return POINT{origin.x + at96.x * GetParam() / 96, origin.y + at96.y * GetParam() / 96};
  }
  void Click(POINT at, int button = 1) {
    Xdo("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
    Pause(300);
    Xdo("click " + std::to_string(button));
    Pause(700);
  }
  displaytest::Pixels Shot(const std::string& window, const std::string& step) {
    displaytest::Pixels pixels;
    const std::string xwd = m_home.Path() + "/shot.xwd";
    EXPECT_EQ(std::system(("xwd -silent -id " + window + " > " + xwd).c_str()), 0);
    EXPECT_TRUE(displaytest::ReadXwd(xwd, &pixels));
    const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
    displaytest::SavePng(pixels, std::string(dir ? dir : ".") + "/account-sounds-on-x-" + step + "-" +
                                     std::to_string(GetParam()) + "dpi.png");
    return pixels;
  }

  displaytest::XServer m_x;
  testsupport::PrivateBus m_bus;
  testsupport::ServerProcess m_server;
  testsupport::TempHome m_home;
  apptest::Child m_zel;
};

// Whether the rectangle holds more than one colour: something is drawn.
bool Drawn(const displaytest::Pixels& p, int left, int top, int right, int bottom) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (p.At(x, y) != p.At(left, top)) return true;
  return false;
}

TEST_P(SoundSettingsOnX, OpenFromTheContactsOptionsAndCloseByTheKeyboard) {
  m_zel = apptest::Start(apptest::ZelPath(), {}, m_home.Path());
  const std::string main = apptest::AwaitNamed("^1001$");
  ASSERT_FALSE(main.empty()) << m_zel.Stderr();
  Pause(1500);
  Click(At(main, kModeButton));
  ASSERT_FALSE(apptest::AwaitNamed("^Simple or Advanced Mode$").empty()) << m_zel.Stderr();
  Xdo("key Return");
  Pause(700);
  Shot(main, "main");
  // A single click on the row opens its menu (the menus are on the left
  // button unless the owner chose otherwise).
  Click(At(main, kContactRow));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !apptest::NewWindowOf(main).empty(); }, 10000))
      << "the contact's menu opens";
  // The contact's menu: from its end (the switch to the simple mode, then
  // "Float This Contact"), its Options, and the first entry of their
  // submenu ("Sound Events" under its heading).
  for (const char* key : {"Up", "Up", "Up", "Right", "Down", "Return"}) {
    Xdo(std::string("key ") + key);
    Pause(300);
  }
  const std::string sounds = apptest::AwaitNamed("Sound Settings for Bea");
  ASSERT_FALSE(sounds.empty()) << m_zel.Stderr();
  Pause(700);
  const SIZE size = apptest::Size(sounds);
  EXPECT_GT(size.cx, 450 * GetParam() / 96) << "it grows with the resolution";
  const displaytest::Pixels shot = Shot(sounds, "user");
  ASSERT_EQ(shot.width, size.cx);
  // The rows' pictures down the left edge and their names beside them.
  EXPECT_TRUE(Drawn(shot, size.cx / 80, size.cy / 8, size.cx / 20, size.cy * 3 / 4));
  EXPECT_TRUE(Drawn(shot, size.cx / 15, size.cy / 8, size.cx / 4, size.cy * 3 / 4));
  Xdo("key Escape");
  EXPECT_TRUE(testsupport::PumpUntil([&] { return Xdo("search --onlyvisible --name 'Sound Settings for Bea'").empty(); },
                                     10000))
      << "Escape closes the window";
}

INSTANTIATE_TEST_SUITE_P(Dpi, SoundSettingsOnX, ::testing::Values(96, 192),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

}  // namespace
