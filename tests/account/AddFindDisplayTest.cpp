// The real zel program on an X server of the test's own (Xvfb) at 96 and
// 192 dpi, with a seeded owner on the project's server: the main window's
// add/find strip opens the add/find window, the item under the pointer
// lights up, and a click on the first item opens the search wizard (the
// owner's preferred form). Each window's screenshot is saved beside the
// test's output. The pointer is moved and clicked by xdotool.
#include <gtest/gtest.h>

#include <string>

#include "account/AccountOnX.h"

namespace {

using apptest::Pause;
using apptest::Xdo;

// The add/find strip above the menu and status buttons, from the main
// window's foot (at 96 dpi; it grows with the resolution).
constexpr int kStripFromFoot = 38;
// The add/find window's items, as parts of the window: the second item's
// text, the first item's title.
constexpr double kItemsAcross = 0.45;
constexpr double kSecondItemDown = 0.25;
constexpr double kFirstItemDown = 0.1;

class AddFindOnX : public accounttest::AccountOnX {
 protected:
  AddFindOnX() : AccountOnX("add-find") {}
  void SetUp() override {
    AccountOnX::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(apptest::Seed(m_home.Path(), 1001, m_server.Port(), {}));
  }
  int Scaled(int at96) const { return at96 * GetParam() / 96; }
};

// How many pixels differ between two pictures of one window.
int Changed(const displaytest::Pixels& a, const displaytest::Pixels& b) {
  int changed = 0;
  for (int y = 0; y < a.height && y < b.height; ++y)
    for (int x = 0; x < a.width && x < b.width; ++x) changed += a.At(x, y) != b.At(x, y);
  return changed;
}

TEST_P(AddFindOnX, TheStripOpensTheWindowWhoseFirstItemOpensTheSearchWizard) {
  m_zel = apptest::Start(apptest::ZelPath(), {}, m_home.Path());
  const std::string main = apptest::AwaitNamed("^1001$");
  ASSERT_FALSE(main.empty()) << m_zel.Stderr();
  Pause(1000);
  const POINT corner = apptest::Position(main);
  const SIZE mainSize = apptest::Size(main);
  apptest::ClickAt(corner.x + mainSize.cx / 2, corner.y + mainSize.cy - Scaled(kStripFromFoot));
  const std::string window = apptest::AwaitNamed("^Add / Find Users$");
  ASSERT_FALSE(window.empty()) << m_zel.Stderr();
  Pause(500);
  const SIZE size = apptest::Size(window);
  EXPECT_GT(size.cx, 350 * GetParam() / 96) << "it grows with the resolution";
  const POINT at = apptest::Position(window);
  // The pointer well away from the items, then over the second.
  apptest::ClickAt(at.x + size.cx - Scaled(20), at.y + size.cy - Scaled(8));
  Xdo("mousemove " + std::to_string(at.x + size.cx - Scaled(30)) + " " + std::to_string(at.y + size.cy / 2));
  Pause(500);
  const displaytest::Pixels dark = Shot(window, "resting");
  Xdo("mousemove " + std::to_string(at.x + static_cast<int>(size.cx * kItemsAcross)) + " " +
      std::to_string(at.y + static_cast<int>(size.cy * kSecondItemDown)));
  Pause(500);
  const displaytest::Pixels lit = Shot(window, "second-item-lit");
  EXPECT_GT(Changed(dark, lit), 1000) << "the item under the pointer lights up";
  ClickPart(window, kItemsAcross, kFirstItemDown);
  const std::string wizard = apptest::AwaitNamed("^ZEL Global Directory - Search Wizard$");
  ASSERT_FALSE(wizard.empty()) << m_zel.Stderr();
  Pause(500);
  Shot(wizard, "search-wizard");
  EXPECT_TRUE(Xdo("search --onlyvisible --name '^Add / Find Users$'").empty()) << "the add/find window closed";
}

INSTANTIATE_TEST_SUITE_P(Dpi, AddFindOnX, ::testing::Values(96, 192),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

}  // namespace
