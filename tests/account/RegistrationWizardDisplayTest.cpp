// The real zel program on an X server of the test's own (Xvfb) at 96 and
// 192 dpi, started on an empty home with the project's server as its first
// server: the registration wizard opens by itself as a window of the
// desktop; Next leads to the next page and Cancel, before any
// registration, ends the program. Each page's screenshot is saved beside
// the test's output. The pointer is moved and clicked by xdotool.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "app/DesktopDriving.h"
#include "app/ZelProcess.h"
#include "platform/display/XServer.h"
#include "platform/display/XwdPng.h"
#include "support/ChildProcess.h"
#include "support/DriverProcess.h"
#include "support/PrivateBus.h"
#include "support/TempHome.h"

namespace {

using apptest::Pause;
using apptest::Xdo;

// The wizard's buttons as parts of its window, which grows with the
// resolution: Next and Cancel on the line at the foot.
constexpr double kButtonsDown = 0.92;
constexpr double kNextAcross = 0.727;
constexpr double kCancelAcross = 0.902;

class RegistrationWizardOnX : public ::testing::TestWithParam<int> {
 protected:
  RegistrationWizardOnX()
      : m_x(GetParam() > 96 ? "2560x1600x24" : "1280x800x24", {"-dpi", std::to_string(GetParam())}) {}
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
    testsupport::Child seed(
        {apptest::SeedOwnerPath(), "--default-server", "127.0.0.1:" + std::to_string(m_server.Port())},
        m_home.Path());
    ASSERT_EQ(seed.Wait(30000), 0);
  }
  void TearDown() override {
    apptest::StopZel(&m_zel);
    if (HasFailure()) std::printf("zel said:\n%s\n", m_zel.Stderr().c_str());
    apptest::ClearDisplayEnvironment();
  }
  std::string AwaitWizard() {
    std::string id;
    testsupport::PumpUntil([&] {
      id = Xdo("search --onlyvisible --name 'Registration Wizard$'");
      return !id.empty();
    }, 60000);
    return id.substr(0, id.find('\n'));
  }
  void ClickPart(const std::string& window, double across, double down) {
    const POINT at = apptest::Position(window);
    const SIZE size = apptest::Size(window);
    apptest::ClickAt(at.x + static_cast<int>(size.cx * across), at.y + static_cast<int>(size.cy * down));
    Pause(500);
  }
  // The window's pixels, saved as a PNG beside the test's output.
  displaytest::Pixels Shot(const std::string& window, const std::string& step) {
    displaytest::Pixels pixels;
    const std::string xwd = m_home.Path() + "/shot.xwd";
    EXPECT_EQ(std::system(("xwd -silent -id " + window + " > " + xwd).c_str()), 0);
    EXPECT_TRUE(displaytest::ReadXwd(xwd, &pixels));
    const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
    displaytest::SavePng(pixels, std::string(dir ? dir : ".") + "/account-registration-on-x-" + step + "-" +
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

TEST_P(RegistrationWizardOnX, OpensByItselfOnAnEmptyHomeAndCancelEndsTheProgram) {
  m_zel = apptest::Start(apptest::ZelPath(), {}, m_home.Path());
  const std::string wizard = AwaitWizard();
  ASSERT_FALSE(wizard.empty()) << m_zel.Stderr();
  const SIZE size = apptest::Size(wizard);
  EXPECT_GT(size.cx, 500 * GetParam() / 96) << "it grows with the resolution";
  displaytest::Pixels welcome = Shot(wizard, "welcome");
  ASSERT_EQ(welcome.width, size.cx);
  // The side picture and the page's text.
  EXPECT_TRUE(Drawn(welcome, size.cx / 30, size.cy / 6, size.cx / 5, size.cy / 2));
  EXPECT_TRUE(Drawn(welcome, size.cx / 4, size.cy / 8, size.cx * 9 / 10, size.cy / 3));
  ClickPart(wizard, kNextAcross, kButtonsDown);
  displaytest::Pixels type = Shot(wizard, "user-type");
  int changed = 0;
  for (int y = 0; y < size.cy; ++y)
    for (int x = size.cx / 4; x < size.cx; ++x) changed += welcome.At(x, y) != type.At(x, y);
  EXPECT_GT(changed, 100) << "the next page shows";
  ClickPart(wizard, kCancelAcross, kButtonsDown);
  EXPECT_EQ(m_zel.Wait(60), 0) << m_zel.Stderr();
  EXPECT_NE(m_zel.Stderr().find("no owner is registered"), std::string::npos) << m_zel.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Dpi, RegistrationWizardOnX, ::testing::Values(96, 192),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

}  // namespace
