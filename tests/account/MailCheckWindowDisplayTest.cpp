// The real zel program on an X server of the test's own (Xvfb) at 96 and
// 192 dpi: the tray menu's Check Mail opens the mail check window as a
// window of the desktop; with no mail server on the owner's address it
// says to check the mail server settings and its button reads "OK", which
// closes it. Its screenshot is saved beside the test's output; the keys
// are pressed by xdotool.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/DesktopDriving.h"
#include "app/ZelProcess.h"
#include "platform/display/XServer.h"
#include "platform/display/XwdPng.h"
#include "support/ChildProcess.h"
#include "support/DriverProcess.h"
#include "support/PrivateBus.h"
#include "support/TempHome.h"
#include "support/TrayWatcher.h"

namespace {

using apptest::Pause;
using apptest::Xdo;

class MailCheckWindowOnX : public ::testing::TestWithParam<int> {
 protected:
  MailCheckWindowOnX()
      : m_x(GetParam() > 96 ? "2560x1600x24" : "1280x800x24", {"-dpi", std::to_string(GetParam())}) {}
  void SetUp() override {
    ASSERT_FALSE(m_x.Display().empty()) << "Xvfb did not start";
    ASSERT_FALSE(m_bus.Address().empty());
    ASSERT_FALSE(displaytest::Which("xdotool").empty());
    ASSERT_GT(m_server.Port(), 0);
    apptest::UseDisplayEnvironment(m_x.Display(), m_bus.Address(), ZEL_DISPLAY_LSAN);
    m_watcher = std::make_unique<testsupport::TrayWatcher>(m_bus.Address());
    chmod(m_home.Path().c_str(), 0700);
    // Nothing answers POP3 on the loopback's port 110.
    ASSERT_EQ(apptest::Run(apptest::SeedOwnerPath(),
                           {"1001", "--server", "127.0.0.1:" + std::to_string(m_server.Port()), "--pop",
                            "127.0.0.1,alice,secret"},
                           m_home.Path(), "secret\n"),
              0);
  }
  void TearDown() override {
    apptest::StopZel(&m_zel);
    if (HasFailure()) std::printf("zel said:\n%s\n", m_zel.Stderr().c_str());
    apptest::ClearDisplayEnvironment();
  }

  displaytest::XServer m_x;
  testsupport::PrivateBus m_bus;
  std::unique_ptr<testsupport::TrayWatcher> m_watcher;
  testsupport::ServerProcess m_server;
  testsupport::TempHome m_home;
  apptest::Child m_zel;
};

TEST_P(MailCheckWindowOnX, TheTrayMenusCheckMailOpensTheWindow) {
  m_zel = apptest::Start(apptest::ZelPath(), {}, m_home.Path());
  ASSERT_FALSE(apptest::AwaitNamed("^1001$").empty()) << m_zel.Stderr();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return m_watcher->Items().size() == 1; })) << "the tray registers";
  m_watcher->Click(m_watcher->Items()[0], "ContextMenu", 300, 300);
  Pause(1000);
  // From the foot of the window menu: "Windows/Events", "Mode", "Check Mail".
  Xdo("key Up Up Up Return");
  const std::string window = apptest::AwaitNamed("^Mail Check$");
  ASSERT_FALSE(window.empty()) << m_zel.Stderr();
  Pause(3000);  // the refused connection's report
  displaytest::Pixels shot;
  const std::string xwd = m_home.Path() + "/shot.xwd";
  ASSERT_EQ(std::system(("xwd -silent -id " + window + " > " + xwd).c_str()), 0);
  ASSERT_TRUE(displaytest::ReadXwd(xwd, &shot));
  const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
  EXPECT_TRUE(displaytest::SavePng(shot, std::string(dir ? dir : ".") + "/account-mail-check-on-x-failed-" +
                                             std::to_string(GetParam()) + "dpi.png"));
  const SIZE size = apptest::Size(window);
  EXPECT_GT(size.cx, 300 * GetParam() / 96) << "it grows with the resolution";
  EXPECT_EQ(shot.width, size.cx);
  Xdo("key Return");  // its button, "OK" now, closes it
  EXPECT_TRUE(testsupport::PumpUntil([&] { return apptest::Xdo("search --onlyvisible --name '^Mail Check$'").empty(); },
                                     10000));
}

INSTANTIATE_TEST_SUITE_P(Dpi, MailCheckWindowOnX, ::testing::Values(96, 192),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

}  // namespace
