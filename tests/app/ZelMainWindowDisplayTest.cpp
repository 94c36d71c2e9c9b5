// The real zel on an X server of the test's own (Xvfb, the SDL display),
// started as scripts/run starts it: its own ZEL_HOME, a seeded owner and the
// project's server. Al's main window shows and logs in with his contacts
// drawn under their group; Bea, a second zel, logs in and her row moves
// under Al's Online group; she picks Away from her status button's menu and
// Al's row of her shows the away overlay; she quits and Al's list is drawn
// as before. The tray registers with the desktop's watcher and answers it;
// the window docks at the left edge and floats again under the pointer, as
// an ordinary window, with Ctrl held or without; moved by another program it
// stays where the X server put it and takes clicks there. Each
// step's screenshot is saved beside the test's output. Everything is done
// with the pointer and keys, as a person would (xdotool).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/DesktopDriving.h"
#include "app/ZelProcess.h"
#include "platform/display/XServer.h"
#include "platform/display/XwdPng.h"
#include "support/DriverProcess.h"
#include "support/PrivateBus.h"
#include "support/TrayWatcher.h"
#include "support/TempHome.h"

namespace {

using displaytest::Pixels;

// Places in the main window, in the window's own coordinates (the frame,
// the caption and the tab header above the "All" list; its rows 17 pixels
// high for a separator, 20 for a contact or a button).
constexpr RECT kRowsArea{10, 50, 150, 190};  // the first seven rows
constexpr POINT kListOrigin{8, 42};          // the "All" list's client area
constexpr POINT kCaption{46, 10};
// Further along the caption, where a docked window is grabbed.
constexpr POINT kGrip{80, 10};
constexpr POINT kStatusButton{108, 426};
// The second row's 16 x 16 picture (one pixel in, centred in 20).
constexpr RECT kSecondRowPicture{kListOrigin.x + 1, kListOrigin.y + 17 + 2, kListOrigin.x + 17,
                                 kListOrigin.y + 17 + 18};
// Bea alone: "Online", Al, "ZEL Web Guide", then the mode button.
constexpr POINT kBeasModeButton{kListOrigin.x + 75, kListOrigin.y + 17 + 20 + 20 + 10};
// Al alone: "Offline", Bea, then Cy.
constexpr POINT kAlsThirdRow{kListOrigin.x + 60, kListOrigin.y + 17 + 20 + 10};
constexpr RECT kAlsThirdRowArea{kListOrigin.x, kListOrigin.y + 17 + 20, kRowsArea.right, kListOrigin.y + 17 + 40};
// "Away" in the status button's menu of the advanced mode, from the menu's
// corner: "Random Chat Partner", the "Online Status" heading, "Online",
// "Free For Chat", then "Away".
constexpr POINT kAwayInMenu{40, 83};

using apptest::ClickAt;
using apptest::DragFromTo;
using apptest::Height;
using apptest::NewWindowOf;
using apptest::Pause;
using apptest::Plus;
using apptest::Position;
using apptest::Seed;
using apptest::Shell;
using apptest::Size;
using apptest::Xdo;

class ZelMainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_x.Display().empty()) << "Xvfb did not start";
    ASSERT_FALSE(m_bus.Address().empty()) << "no private bus";
    m_watcher = std::make_unique<testsupport::TrayWatcher>(m_bus.Address());
    ASSERT_FALSE(displaytest::Which("xdotool").empty());
    ASSERT_FALSE(displaytest::Which("xwd").empty());
    ASSERT_GT(m_server.Port(), 0);
    apptest::UseDisplayEnvironment(m_x.Display(), m_bus.Address(), ZEL_DISPLAY_LSAN);
    for (const testsupport::TempHome* home : {&m_homeAl, &m_homeBea}) chmod(home->Path().c_str(), 0700);
    ASSERT_TRUE(Seed(m_homeAl.Path(), 1001, m_server.Port(), {"1002:Bea", "1003:Cy", "1004:Dot"}));
    ASSERT_TRUE(Seed(m_homeBea.Path(), 1002, m_server.Port(), {"1001:Al"}));
  }

  void TearDown() override {
    for (apptest::Child* zel : {&m_al, &m_bea}) apptest::StopZel(zel);
    if (HasFailure()) std::printf("Al said:\n%s\n", m_al.Stderr().c_str());
    apptest::ClearDisplayEnvironment();
  }

  // The X window captioned with the owner's number, once it is shown.
  std::string AwaitWindow(unsigned uin) {
    const std::string search = "xdotool search --onlyvisible --name '^" + std::to_string(uin) + "$' 2>/dev/null";
    for (int i = 0; i < 300; ++i) {
      std::string id = Shell(search);
      if (!id.empty()) return id.substr(0, id.find('\n'));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
  }

  static bool AwaitSaid(const apptest::Child& zel, const std::string& text) {
    for (int i = 0; i < 300; ++i) {
      if (zel.Stderr().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The window's pixels, saved as a PNG named after the step beside the
  // test's output.
  Pixels Shot(const std::string& window, const std::string& step) {
    return apptest::Shot(window, m_homeAl.Path(), "ZelMainWindow", step);
  }

  // Whether every pixel of the area that differs lies inside the rectangle
  // (and some do).
  static bool DiffersOnlyInside(const Pixels& a, const Pixels& b, const RECT& r, const RECT& area = kRowsArea) {
    int inside = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) {
        if (a.At(x, y) == b.At(x, y)) continue;
        if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return false;
        ++inside;
      }
    return inside > 0;
  }

  // A separator row's etched line (shadow over highlight) left of its
  // heading, the row starting at top in the list.
  static bool SeparatorLines(const Pixels& p, int top) {
    const int y = kListOrigin.y + top + 8;
    for (int x = kListOrigin.x + 4; x < kListOrigin.x + 30; ++x)
      if (p.At(x, y) != 0x808080 || p.At(x, y + 1) != 0xFFFFFF) return false;
    return true;
  }

  static bool SameRows(const Pixels& a, const Pixels& b) {
    for (int y = kRowsArea.top; y < kRowsArea.bottom; ++y)
      for (int x = kRowsArea.left; x < kRowsArea.right; ++x)
        if (a.At(x, y) != b.At(x, y)) return false;
    return true;
  }

  // Distinct colours among the rows: more than the background when
  // something is drawn there.
  static int Colours(const Pixels& p) {
    std::vector<std::uint32_t> seen;
    for (int y = kRowsArea.top; y < kRowsArea.bottom; ++y)
      for (int x = kRowsArea.left; x < kRowsArea.right; ++x)
        if (std::find(seen.begin(), seen.end(), p.At(x, y)) == seen.end()) seen.push_back(p.At(x, y));
    return static_cast<int>(seen.size());
  }

  // Screenshots until the rows differ from before (another client's news
  // takes a round trip through the server); the last one.
  Pixels AwaitRowsChange(const std::string& window, const Pixels& before, const std::string& step) {
    Pixels now = Shot(window, step);
    for (int i = 0; i < 150 && SameRows(now, before); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      now = Shot(window, step);
    }
    return now;
  }

  // Screenshots until two in a row show the same rows (no paint under
  // way); the last one.
  Pixels Settled(const std::string& window, const std::string& step) {
    Pixels last = Shot(window, step);
    for (int i = 0; i < 50; ++i) {
      Pause(100);
      Pixels now = Shot(window, step);
      if (SameRows(now, last)) return now;
      last = now;
    }
    return last;
  }

  // Bea switches to advanced mode (her list's mode button; the choice's
  // focus starts on the advanced mode) and picks Away from her status
  // button's menu.
  void BeaPicksAway(const std::string& bea) {
    const POINT at = Position(bea);
    ClickAt(at.x + kBeasModeButton.x, at.y + kBeasModeButton.y);
    std::string choice;
    for (int i = 0; i < 100 && choice.empty(); ++i, Pause(100))
      choice = Xdo("search --onlyvisible --name '^Simple or Advanced Mode$'");
    ASSERT_FALSE(choice.empty()) << "the mode choice opens";
    Xdo("key Return");
    ClickAt(at.x + kStatusButton.x, at.y + kStatusButton.y);
    std::string menu;
    for (int i = 0; i < 100 && menu.empty(); ++i, Pause(100)) menu = NewWindowOf(bea);
    ASSERT_FALSE(menu.empty()) << "the status menu opens";
    const POINT corner = Position(menu);
    ClickAt(corner.x + kAwayInMenu.x, corner.y + kAwayInMenu.y);
    EXPECT_TRUE(AwaitSaid(m_bea, "zel: status away"));
  }

  // Al's zel started and his window shown and logged in; its X id.
  std::string StartAl() {
    m_al = apptest::Start(apptest::ZelPath(), {}, m_homeAl.Path());
    const std::string al = AwaitWindow(1001);
    EXPECT_FALSE(al.empty()) << "Al's main window shows";
    EXPECT_TRUE(AwaitSaid(m_al, "zel: 1001 on-line")) << "Al logs in";
    return al;
  }

  // The top-level windows' X ids, bottom first.
  static std::vector<std::string> Stacking() {
    std::istringstream tree(Shell("xwininfo -root -children"));
    std::vector<std::string> ids;
    for (std::string line; std::getline(tree, line);) {
      size_t at = line.find("0x");
      if (line.rfind("     0x", 0) == 0 && at != std::string::npos)
        ids.push_back(std::to_string(std::stoul(line.substr(at), nullptr, 16)));
    }
    std::reverse(ids.begin(), ids.end());  // xwininfo lists the top first
    return ids;
  }

  static size_t StackPlace(const std::string& window) {
    std::vector<std::string> ids = Stacking();
    return static_cast<size_t>(std::find(ids.begin(), ids.end(), window) - ids.begin());
  }

  static std::string Strut(const std::string& window) {
    return Shell("xprop -id " + window + " _NET_WM_STRUT_PARTIAL");
  }

  static std::string WindowType(const std::string& window) {
    return Shell("xprop -id " + window + " _NET_WM_WINDOW_TYPE");
  }

  displaytest::XServer m_x;
  testsupport::PrivateBus m_bus;
  std::unique_ptr<testsupport::TrayWatcher> m_watcher;
  testsupport::ServerProcess m_server;
  testsupport::TempHome m_homeAl, m_homeBea;
  apptest::Child m_al, m_bea;
};

TEST_F(ZelMainWindow, ShowsTheContactsByGroupAndFollowsTheOtherClient) {
  const std::string al = StartAl();
  ASSERT_FALSE(al.empty());
  // The rows settle once the server's answers are in.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const Pixels alone = Shot(al, "1-logged-in");
  EXPECT_GT(Colours(alone), 2) << "a separator and names are drawn";
  EXPECT_TRUE(SeparatorLines(alone, 0)) << "\"Offline\" heads the list";

  m_bea = apptest::Start(apptest::ZelPath(), {}, m_homeBea.Path());
  ASSERT_TRUE(AwaitSaid(m_bea, "zel: 1002 on-line")) << "Bea logs in";
  // Both windows start at the same place, on top: Bea drags hers aside.
  const std::string bea = AwaitWindow(1002);
  ASSERT_FALSE(bea.empty());
  const POINT beaAt = Position(bea);
  DragFromTo(Plus(beaAt, kCaption), Plus(POINT{beaAt.x - 500, beaAt.y}, kCaption));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return Position(bea).x == beaAt.x - 500; }))
      << "Bea's window follows her drag: " << Position(bea).x;
  const Pixels withBea = AwaitRowsChange(al, alone, "2-bea-online");
  EXPECT_FALSE(SameRows(withBea, alone)) << "Bea's row moves under the Online group";
  // "Online" (17), Bea (20), then "Offline".
  EXPECT_TRUE(SeparatorLines(withBea, 0) && SeparatorLines(withBea, 37)) << "two groups";

  ASSERT_NO_FATAL_FAILURE(BeaPicksAway(bea));
  const Pixels away = AwaitRowsChange(al, withBea, "3-bea-away");
  EXPECT_TRUE(DiffersOnlyInside(withBea, away, kSecondRowPicture)) << "the overlay on Bea's picture, nothing else";

  apptest::StopZel(&m_bea);
  const Pixels after = AwaitRowsChange(al, away, "4-bea-gone");
  EXPECT_TRUE(SameRows(after, alone)) << "Al's rows are drawn as before Bea came";
}

// The tray registers with the desktop's watcher; its activation brings the
// window forward (over Bea's, which starts on top of it) and its menu
// request opens the window menu where it was asked.
TEST_F(ZelMainWindow, TheTrayRegistersBringsTheWindowForwardAndOpensTheWindowMenu) {
  const std::string al = StartAl();
  ASSERT_FALSE(al.empty());
  ASSERT_TRUE(testsupport::PumpUntil([&] { return m_watcher->Items().size() == 1; })) << "Al's tray registers";
  const std::string alsTray = m_watcher->Items()[0];
  m_bea = apptest::Start(apptest::ZelPath(), {}, m_homeBea.Path());
  const std::string bea = AwaitWindow(1002);
  ASSERT_FALSE(bea.empty());
  ASSERT_TRUE(testsupport::PumpUntil([&] { return m_watcher->Items().size() == 2; }));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return StackPlace(bea) > StackPlace(al); })) << "Bea's window on top";
  Shot(al, "1-under-bea");

  m_watcher->Click(alsTray, "Activate", 600, 700);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return StackPlace(al) > StackPlace(bea); }))
      << "Al's window comes forward";
  Shot(al, "2-forward");

  m_watcher->Click(alsTray, "ContextMenu", 600, 700);
  std::string menu;
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !(menu = NewWindowOf(al)).empty(); })) << "a menu opens";
  const POINT at = Position(menu);
  Shot(menu, "3-window-menu");
  EXPECT_LE(std::abs(at.x - 600) + std::abs(at.y - 700), 400) << "near where it was asked, on the screen";
  Xdo("key Escape");
}

// Dragged by its caption to the left edge the window docks there and takes
// its strip off the work area (the strut), keeping its type; dragged away again,
// with Ctrl held or without, it floats under the pointer as an ordinary
// window without a strut.
TEST_F(ZelMainWindow, DockedAtTheLeftEdgeByADragAndFloatedAgain) {
  const std::string al = StartAl();
  ASSERT_FALSE(al.empty());
  for (const bool ctrl : {true, false}) {
    SCOPED_TRACE(ctrl ? "Ctrl-drag" : "drag away");
    const POINT at = Position(al);
    DragFromTo(Plus(at, kCaption), POINT{1, 300});
    std::string strut;
    ASSERT_TRUE(testsupport::PumpUntil([&] { return (strut = Strut(al)).find("= 1") != std::string::npos; }))
        << "docked: " << strut;
    EXPECT_TRUE(testsupport::PumpUntil([&] { return Height(al) == 800; })) << "the slide ends at the edge's height";
    EXPECT_EQ(Position(al).x, 0);
    EXPECT_NE(strut.find(", 0, 0, 0, 0, 799, 0, 0, 0, 0, 0, 0"), std::string::npos) << "the left strip: " << strut;
    Shot(al, ctrl ? "1-docked" : "3-docked");

    EXPECT_NE(WindowType(al).find("_NET_WM_WINDOW_TYPE_NORMAL"), std::string::npos)
        << "docked, the window keeps its type: " << WindowType(al);

    const POINT drop{600, 300};
    DragFromTo(Plus(Position(al), kGrip), drop, ctrl);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return (strut = Strut(al)).find("not found") != std::string::npos; }))
        << "the strut goes with the dock: " << strut;
    EXPECT_NE(WindowType(al).find("_NET_WM_WINDOW_TYPE_NORMAL"), std::string::npos)
        << "an ordinary window again: " << WindowType(al);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return Height(al) < 800; })) << "its floating size again";
    // The floating size, centred under the pointer with its top there.
    const POINT placed = Position(al);
    EXPECT_EQ(placed.y, drop.y);
    EXPECT_LE(std::abs(placed.x + Size(al).cx / 2 - drop.x), 1) << placed.x << "," << placed.y;
    Shot(al, ctrl ? "2-floating" : "4-floating");
  }
}

// Moved by another program, the window stays where the X server put it,
// wherever the pointer is, and a click there reaches it: a click on a
// contact selects his row and opens his menu at the pointer.
TEST_F(ZelMainWindow, MovedFromOutsideItStaysThereAndTakesClicks) {
  const std::string al = StartAl();
  ASSERT_FALSE(al.empty());
  Xdo("mousemove 2 400");  // near the left edge, where a drag would dock
  Pause(300);
  Xdo("windowmove " + al + " 400 10");
  ASSERT_TRUE(testsupport::PumpUntil([&] { return Position(al).x == 400 && Position(al).y == 10; }))
      << Position(al).x << "," << Position(al).y;
  Pause(1000);  // nothing puts it back
  EXPECT_EQ(Position(al).x, 400);
  EXPECT_EQ(Position(al).y, 10);
  EXPECT_EQ(Strut(al).find("= 1"), std::string::npos) << "not docked: " << Strut(al);

  const Pixels before = Settled(al, "1-moved");
  const POINT row = Plus(POINT{400, 10}, kAlsThirdRow);
  ClickAt(row.x, row.y);
  const Pixels selected = AwaitRowsChange(al, before, "2-cy-selected");
  // (Left of the pointer, where his menu opens a moment later.)
  const RECT leftOfPointer{kRowsArea.left, kRowsArea.top, kAlsThirdRow.x - 2, kRowsArea.bottom};
  EXPECT_TRUE(DiffersOnlyInside(before, selected, kAlsThirdRowArea, leftOfPointer))
      << "Cy's row is selected, nothing else";
  std::string menu;
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !(menu = NewWindowOf(al)).empty(); })) << "Cy's menu opens";
  const POINT at = Position(menu);
  Shot(menu, "3-contact-menu");
  EXPECT_LE(std::abs(at.x - row.x) + std::abs(at.y - row.y), 40) << "at the pointer: " << at.x << "," << at.y;
  Xdo("key Escape");
}

// A contact dragged out of the list and let go over the desktop opens his
// floating window there.
TEST_F(ZelMainWindow, AContactDroppedOnTheDesktopFloatsThere) {
  const std::string al = StartAl();
  ASSERT_FALSE(al.empty());
  const POINT at = Position(al);
  const POINT drop{400, 400};
  DragFromTo(Plus(at, kAlsThirdRow), drop);
  std::string floating;
  // (A floating window is a small frameless one without a caption.)
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !(floating = NewWindowOf(al)).empty(); }))
      << "Cy's floating window opens";
  const POINT placed = Position(floating);
  EXPECT_LE(std::abs(placed.x - drop.x) + std::abs(placed.y - drop.y), 100) << placed.x << "," << placed.y;
  Shot(floating, "1-floating-contact");
}

}  // namespace
