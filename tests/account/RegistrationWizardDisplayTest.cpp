// The real zel program on an X server of the test's own (Xvfb) at 96 and
// 192 dpi, started on an empty home with the project's server as its first
// server: the registration wizard opens by itself as a window of the
// desktop; Next leads to the next page and Cancel, before any
// registration, ends the program. Each page's screenshot is saved beside
// the test's output. The pointer is moved and clicked by xdotool.
#include <gtest/gtest.h>

#include <string>

#include "account/AccountOnX.h"
#include "support/ChildProcess.h"

namespace {

using apptest::Pause;
using apptest::Xdo;

// The wizard's buttons as parts of its window, which grows with the
// resolution: Next and Cancel on the line at the foot.
constexpr double kButtonsDown = 0.92;
constexpr double kNextAcross = 0.727;
constexpr double kCancelAcross = 0.902;

class RegistrationWizardOnX : public accounttest::AccountOnX {
 protected:
  RegistrationWizardOnX() : AccountOnX("registration") {}
  void SetUp() override {
    AccountOnX::SetUp();
    if (HasFatalFailure()) return;
    testsupport::Child seed(
        {apptest::SeedOwnerPath(), "--default-server", "127.0.0.1:" + std::to_string(m_server.Port())},
        m_home.Path());
    ASSERT_EQ(seed.Wait(30000), 0);
  }
  std::string AwaitWizard() {
    std::string id;
    testsupport::PumpUntil([&] {
      id = Xdo("search --onlyvisible --name 'Registration Wizard$'");
      return !id.empty();
    }, 60000);
    return id.substr(0, id.find('\n'));
  }
};

using accounttest::Drawn;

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
