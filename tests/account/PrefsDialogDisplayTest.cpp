// The preferences of the real zel on an X server of the test's own (Xvfb,
// the SDL display) at 96 and 192 dpi: the owner opens them from the main
// menu by the pointer (xdotool), chooses each of the eleven tabs with the
// arrow keys on the tab row, and its picture is saved beside the test's
// output; Escape closes the window, and Enter is OK.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "account/AccountOnX.h"
#include "app/DesktopDriving.h"
#include "app/ZelProcess.h"
#include "platform/display/XwdPng.h"
#include "support/ChildProcess.h"

namespace {

using apptest::Pause;
using apptest::Xdo;

constexpr int kTabs = 11;
// The menu button at the foot of the main window, as parts of its width,
// and its height above the window's bottom in 96-dpi pixels.
constexpr double kMenuButtonAcross = 0.15;
constexpr int kMenuButtonUp = 14;
// "Preferences" in the main menu of the simple mode, as parts of the
// menu's size: the fourth row of eight.
constexpr double kPreferencesAcross = 0.4;
constexpr double kPreferencesDown = 0.443;

class PrefsOnX : public accounttest::AccountOnX {
 protected:
  PrefsOnX() : AccountOnX("prefs") {}
  void SetUp() override {
    AccountOnX::SetUp();
    ASSERT_TRUE(apptest::Seed(m_home.Path(), 1001, m_server.Port(), {"1002:Bea"}));
  }

  // The preferences, opened from the main menu's "Preferences".
  std::string OpenFromMainMenu(const std::string& main) {
    const POINT at = apptest::Position(main);
    const SIZE size = apptest::Size(main);
    apptest::ClickAt(at.x + static_cast<int>(size.cx * kMenuButtonAcross),
                     at.y + size.cy - kMenuButtonUp * GetParam() / 96);
    std::string menu;
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !(menu = apptest::NewWindowOf(main)).empty(); }))
        << "the main menu opens";
    if (menu.empty()) return "";
    Shot(menu, "main-menu");
    const POINT corner = apptest::Position(menu);
    const SIZE extent = apptest::Size(menu);
    apptest::ClickAt(corner.x + static_cast<int>(extent.cx * kPreferencesAcross),
                     corner.y + static_cast<int>(extent.cy * kPreferencesDown));
    return apptest::AwaitNamed("^Owner Prefs For: ");
  }
};

using accounttest::Drawn;

TEST_P(PrefsOnX, OpenedFromTheMainMenuEachTabShowsAndTheKeysCloseIt) {
  m_zel = apptest::Start(apptest::ZelPath(), {}, m_home.Path());
  const std::string main = apptest::AwaitNamed("^1001$");
  ASSERT_FALSE(main.empty()) << m_zel.Stderr();
  Pause(1000);
  std::string prefs = OpenFromMainMenu(main);
  ASSERT_FALSE(prefs.empty()) << m_zel.Stderr();
  EXPECT_NE(m_zel.Stderr().find("zel: preferences opened"), std::string::npos);
  const SIZE size = apptest::Size(prefs);
  EXPECT_GT(size.cx, 600 * GetParam() / 96) << "it grows with the resolution";
  Pause(500);
  displaytest::Pixels before;
  for (int tab = 0; tab < kTabs; ++tab) {
    if (tab > 0) {
      Xdo("key Right");
      Pause(400);
    } else {
      // The tab row takes the keys once it has the focus.
      const POINT at = apptest::Position(prefs);
      apptest::ClickAt(at.x + 30 * GetParam() / 96, at.y + 40 * GetParam() / 96);
      Pause(400);
    }
    const displaytest::Pixels shot = Shot(prefs, "tab-" + std::to_string(tab));
    ASSERT_EQ(shot.width, size.cx);
    EXPECT_TRUE(Drawn(shot, size.cx / 20, size.cy / 10, size.cx * 19 / 20, size.cy * 8 / 10)) << tab;
    if (tab > 0) {
      int changed = 0;
      for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) changed += before.At(x, y) != shot.At(x, y);
      EXPECT_GT(changed, 50) << "tab " << tab << " shows";
    }
    before = shot;
  }
  // Escape closes the window without writing.
  Xdo("key Escape");
  EXPECT_TRUE(testsupport::PumpUntil([&] { return Xdo("search --onlyvisible --name '^Owner Prefs For: '").empty(); }))
      << "Escape closes the preferences";
  // Opened again, Enter is OK: the window applies and closes.
  prefs = OpenFromMainMenu(main);
  ASSERT_FALSE(prefs.empty());
  Pause(500);
  Xdo("key Return");
  EXPECT_TRUE(testsupport::PumpUntil([&] { return Xdo("search --onlyvisible --name '^Owner Prefs For: '").empty(); }))
      << "Enter is OK";
}

INSTANTIATE_TEST_SUITE_P(Dpi, PrefsOnX, ::testing::Values(96, 192),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

}  // namespace
