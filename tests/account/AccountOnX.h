#pragma once
// The account windows of the real zel program on an X server of the test's
// own (Xvfb) at the resolution of the parameter (96 or 192 dpi), with a
// private bus and the project's server, in an empty home that the test
// seeds. Windows are clicked by xdotool at parts of their size and their
// screenshots saved beside the test's output.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/DesktopDriving.h"
#include "app/ZelProcess.h"
#include "platform/display/XServer.h"
#include "platform/display/XwdPng.h"
#include "support/DriverProcess.h"
#include "support/PrivateBus.h"
#include "support/TempHome.h"

namespace accounttest {

class AccountOnX : public ::testing::TestWithParam<int> {
 protected:
  // The screenshots are named "account-<suite>-on-x-<step>-<dpi>dpi.png".
  explicit AccountOnX(std::string suite)
      : m_x(GetParam() > 96 ? "2560x1600x24" : "1280x800x24", {"-dpi", std::to_string(GetParam())}),
        m_suite(std::move(suite)) {}
  void SetUp() override {
    ASSERT_FALSE(m_x.Display().empty()) << "Xvfb did not start";
    ASSERT_FALSE(m_bus.Address().empty());
    for (const char* tool : {"xdotool", "xwd"}) ASSERT_FALSE(displaytest::Which(tool).empty()) << tool;
    ASSERT_GT(m_server.Port(), 0);
    apptest::UseDisplayEnvironment(m_x.Display(), m_bus.Address(), ZEL_DISPLAY_LSAN);
    chmod(m_home.Path().c_str(), 0700);
  }
  void TearDown() override {
    apptest::StopZel(&m_zel);
    if (HasFailure()) std::printf("zel said:\n%s\n", m_zel.Stderr().c_str());
    apptest::ClearDisplayEnvironment();
  }
  void ClickPart(const std::string& window, double across, double down) {
    const POINT at = apptest::Position(window);
    const SIZE size = apptest::Size(window);
    apptest::ClickAt(at.x + static_cast<int>(size.cx * across), at.y + static_cast<int>(size.cy * down));
    apptest::Pause(500);
  }
  // The window's pixels, saved as a PNG beside the test's output.
  displaytest::Pixels Shot(const std::string& window, const std::string& step) {
    displaytest::Pixels pixels;
    const std::string xwd = m_home.Path() + "/shot.xwd";
    EXPECT_EQ(std::system(("xwd -silent -id " + window + " > " + xwd).c_str()), 0);
    EXPECT_TRUE(displaytest::ReadXwd(xwd, &pixels));
    const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
    displaytest::SavePng(pixels, std::string(dir ? dir : ".") + "/account-" + m_suite + "-on-x-" + step + "-" +
                                     std::to_string(GetParam()) + "dpi.png");
    return pixels;
  }

  displaytest::XServer m_x;
  testsupport::PrivateBus m_bus;
  testsupport::ServerProcess m_server;
  testsupport::TempHome m_home;
  apptest::Child m_zel;

 private:
  std::string m_suite;
};

// Whether the rectangle holds more than one colour: something is drawn.
inline bool Drawn(const displaytest::Pixels& p, int left, int top, int right, int bottom) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (p.At(x, y) != p.At(left, top)) return true;
  return false;
}

}  // namespace accounttest
