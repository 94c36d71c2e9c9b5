// The phone-book window of the real zel on an X server of the test's own
// (Xvfb, the SDL display), opened as a person opens it: the main window's
// mode button to the advanced mode, its menu button, "Address Book". The
// window shows the owner's contacts under his book's root folder; a click
// on one shows his user information beside the tree. Each step's
// screenshot is saved beside the test's output.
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

using apptest::ClickAt;
using apptest::Pause;
using apptest::Position;
using apptest::Seed;
using apptest::Xdo;

// Places in the main window, in its own coordinates: the "All" list under
// the tab header ("Offline", Bea, Cy, "ZEL Web Guide", then the mode
// button), and the menu button at the bottom left.
constexpr POINT kListOrigin{8, 42};
constexpr POINT kModeButton{kListOrigin.x + 75, kListOrigin.y + 17 + 20 + 20 + 20 + 10};
constexpr POINT kMenuButton{24, 426};
// The first entry under the root in the phone-book window's tree.
constexpr POINT kFirstEntry{60, 72};

class ZelPhoneBook : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_x.Display().empty()) << "Xvfb did not start";
    ASSERT_FALSE(m_bus.Address().empty()) << "no private bus";
    setenv("DBUS_SESSION_BUS_ADDRESS", m_bus.Address().c_str(), 1);
    ASSERT_FALSE(displaytest::Which("xdotool").empty());
    ASSERT_FALSE(displaytest::Which("xwd").empty());
    ASSERT_GT(m_server.Port(), 0);
    setenv("DISPLAY", m_x.Display().c_str(), 1);
    setenv("ZEL_DISPLAY", "sdl", 1);
    setenv("LSAN_OPTIONS", "suppressions=" ZEL_DISPLAY_LSAN, 1);
    chmod(m_home.Path().c_str(), 0700);
    ASSERT_TRUE(Seed(m_home.Path(), 1001, m_server.Port(), {"1002:Bea", "1003:Cy"}));
  }
  void TearDown() override {
    apptest::StopZel(&m_zel);
    if (HasFailure()) std::printf("zel said:\n%s\n", m_zel.Stderr().c_str());
    apptest::ClearDisplayEnvironment();
  }
  std::string Await(const std::string& pattern) { return apptest::AwaitNamed(pattern); }
  displaytest::Pixels Shot(const std::string& window, const std::string& step) {
    return apptest::Shot(window, m_home.Path(), "ZelPhoneBook", step);
  }

  displaytest::XServer m_x;
  testsupport::PrivateBus m_bus;
  testsupport::ServerProcess m_server;
  testsupport::TempHome m_home;
  apptest::Child m_zel;
};

}  // namespace

TEST_F(ZelPhoneBook, OpensFromTheMainMenuAndShowsTheChosenEntry) {
  m_zel = apptest::Start(apptest::ZelPath(), {}, m_home.Path());
  const std::string main = Await("^1001$");
  ASSERT_FALSE(main.empty()) << "the main window shows";
  Pause(1500);
  const POINT at = Position(main);
  ClickAt(at.x + kModeButton.x, at.y + kModeButton.y);
  const std::string choice = Await("^Simple or Advanced Mode$");
  ASSERT_FALSE(choice.empty()) << "the mode choice opens";
  Xdo("key Return");
  Pause(500);
  ClickAt(at.x + kMenuButton.x, at.y + kMenuButton.y);
  Pause(700);
  // Find and Add Users, Advanced Search, Address Book.
  for (int i = 0; i < 3; ++i) {
    Xdo("key Down");
    Pause(150);
  }
  Xdo("key Return");
  const std::string book = Await("'s Address Book$");
  ASSERT_FALSE(book.empty()) << "the phone-book window opens";
  Pause(800);
  const displaytest::Pixels opened = Shot(book, "opened");
  const POINT corner = Position(book);
  ClickAt(corner.x + kFirstEntry.x, corner.y + kFirstEntry.y);
  Pause(800);
  const displaytest::Pixels chosen = Shot(book, "entry");
  ASSERT_EQ(chosen.width, opened.width);
  ASSERT_EQ(chosen.height, opened.height);
  // The entry's pages filled the right-hand pane.
  int changed = 0;
  for (int y = 0; y < chosen.height; ++y)
    for (int x = chosen.width / 2; x < chosen.width; ++x) changed += chosen.At(x, y) != opened.At(x, y);
  EXPECT_GT(changed, 100);
  // The window closes from its File menu's Close.
  Xdo("key --window " + book + " alt+f");
  Pause(400);
  Xdo("key c");
  Pause(800);
  EXPECT_TRUE(Xdo("search --onlyvisible --name \"'s Address Book$\"").empty()) << "the window closed";
}
