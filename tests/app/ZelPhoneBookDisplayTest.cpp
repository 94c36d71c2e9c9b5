// The phone-book window of the real zel on an X server of the test's own
// (Xvfb, the SDL display), opened as a person opens it: the main window's
// mode button to the advanced mode, its menu button, "Address Book". The
// window shows the owner's contacts under his book's root folder; a click
// on one shows his user information beside the tree. A contact's menu
// opens his dialing window and his phone details. Each step's screenshot is
// saved beside the test's output.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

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
// The "Right button" choice of the question which button opens the menus.
constexpr POINT kRightButtonChoice{34, 90};
// The first entry under the root in the phone-book window's tree.
constexpr POINT kFirstEntry{60, 72};

class ZelPhoneBook : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_x.Display().empty()) << "Xvfb did not start";
    ASSERT_FALSE(m_bus.Address().empty()) << "no private bus";
    ASSERT_FALSE(displaytest::Which("xdotool").empty());
    ASSERT_FALSE(displaytest::Which("xwd").empty());
    ASSERT_GT(m_server.Port(), 0);
    apptest::UseDisplayEnvironment(m_x.Display(), m_bus.Address(), ZEL_DISPLAY_LSAN);
    chmod(m_home.Path().c_str(), 0700);
    ASSERT_TRUE(Seed(m_home.Path(), 1001, m_server.Port(), {"1002:Bea", "1003:Cy"}));
  }
  void TearDown() override {
    apptest::StopZel(&m_zel);
    if (HasFailure()) std::printf("zel said:\n%s\n", m_zel.Stderr().c_str());
    apptest::ClearDisplayEnvironment();
  }
  std::string Await(const std::string& pattern) { return apptest::AwaitNamed(pattern); }
  // zel started, its main window shown and switched to the advanced mode;
  // the main window's X id.
  std::string StartAdvanced() {
    m_zel = apptest::Start(apptest::ZelPath(), {}, m_home.Path());
    const std::string main = Await("^1001$");
    EXPECT_FALSE(main.empty()) << "the main window shows";
    if (main.empty()) return main;
    Pause(1500);
    const POINT at = Position(main);
    ClickAt(at.x + kModeButton.x, at.y + kModeButton.y);
    const std::string choice = Await("^Simple or Advanced Mode$");
    EXPECT_FALSE(choice.empty()) << "the mode choice opens";
    Xdo("key Return");
    Pause(500);
    return main;
  }
  // Keys pressed one after another in an open menu.
  static void Keys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
      Xdo("key " + key);
      Pause(150);
    }
  }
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
  const std::string main = StartAdvanced();
  ASSERT_FALSE(main.empty());
  const POINT at = Position(main);
  ClickAt(at.x + kMenuButton.x, at.y + kMenuButton.y);
  Pause(700);
  // Find and Add Users, Advanced Search, Address Book.
  Keys({"Down", "Down", "Down", "Return"});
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
  // The window closes from its File menu's Close. A busy machine may take
  // the keys before the menu is up: then they are pressed again.
  bool closed = false;
  for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
    Xdo("key --window " + book + " alt+f");
    Pause(400);
    Xdo("key c");
    closed = apptest::AwaitGone("'s Address Book$", 5000);
  }
  EXPECT_TRUE(closed) << "the window closed";
}

// The contact menu's Phone submenu opens the dialing window and the phone
// details of the contact.
TEST_F(ZelPhoneBook, DialingAndPhoneDetailsFromTheContactMenu) {
  const std::string main = StartAdvanced();
  ASSERT_FALSE(main.empty());
  const POINT at = Position(main);
  const POINT bea{at.x + kListOrigin.x + 60, at.y + kListOrigin.y + 17 + 10};
  struct {
    std::vector<std::string> keys;  // in the Phone submenu
    const char* caption;
    const char* step;
    POINT close;  // its Close button, in the window
  } cases[] = {
      {{"Down", "Return"}, "^Dialing", "dialing", {477, 265}},
      {{"Down", "Down", "Down", "Return"}, "Phone Details$", "phone-details", {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    // The first time, the program asks which button opens the menus: the
    // right one, and the menu is asked for again. A click that only
    // brings the window forward is made again.
    std::string menu;
    for (int tries = 0; tries < 3 && menu.empty(); ++tries) {
      Xdo("mousemove " + std::to_string(bea.x) + " " + std::to_string(bea.y));
      Pause(200);
      Xdo("click 3");
      Pause(700);
      const std::string question = Xdo("search --onlyvisible --name '^Menu Mouse Button$'");
      if (!question.empty()) {
        const POINT q = Position(question.substr(0, question.find('\n')));
        ClickAt(q.x + kRightButtonChoice.x, q.y + kRightButtonChoice.y);
        Pause(300);
        Xdo("key Return");
        Pause(500);
        continue;
      }
      menu = apptest::NewWindowOf(main);
    }
    ASSERT_FALSE(menu.empty()) << "the contact menu opens";
    // Message, File, URL, Contacts, E-mail, Chat Request, Phone (the first
    // key only wakes the menu).
    Keys({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Right"});
    Keys(c.keys);
    const std::string window = Await(c.caption);
    ASSERT_FALSE(window.empty()) << "the window opens";
    Pause(800);
    const displaytest::Pixels pixels = Shot(window, c.step);
    EXPECT_GT(pixels.width, 200);
    if (!c.close.x) continue;
    // Closed with its Close button.
    const POINT corner = Position(window);
    ClickAt(corner.x + c.close.x, corner.y + c.close.y);
    Pause(800);
    EXPECT_TRUE(Xdo("search --onlyvisible --name '" + std::string(c.caption) + "'").empty()) << "the window closed";
  }
}
