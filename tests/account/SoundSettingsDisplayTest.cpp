// The real zel program on an X server of the test's own (Xvfb) at 96 and
// 192 dpi, with a seeded owner and one contact: the owner switches to the
// advanced mode, opens the contact's menu with a click on his row, and from its Options
// the contact's sound settings, which show as a window of the desktop with
// the contact's name in its caption; Escape closes them. The window's
// screenshot is saved beside the test's output. The pointer and keys are
// xdotool's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "account/AccountOnX.h"
#include "app/DesktopDriving.h"
#include "app/ZelProcess.h"
#include "platform/display/XwdPng.h"

namespace {

using apptest::Pause;
using apptest::Xdo;

// Places in the main window at 96 dpi, in its own coordinates: the "All"
// list's client area under the tab header, with the "Offline" heading (17
// pixels), the contact (20), the web guide's row (20) and the mode button.
constexpr POINT kListOrigin{8, 42};
constexpr POINT kContactRow{kListOrigin.x + 60, kListOrigin.y + 17 + 10};
constexpr POINT kModeButton{kListOrigin.x + 75, kListOrigin.y + 17 + 20 + 20 + 10};

class SoundSettingsOnX : public accounttest::AccountOnX {
 protected:
  SoundSettingsOnX() : AccountOnX("sounds") {}
  void SetUp() override {
    AccountOnX::SetUp();
    ASSERT_TRUE(apptest::Seed(m_home.Path(), 1001, m_server.Port(), {"1002:Bea"}));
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
};

using accounttest::Drawn;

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
