// The floating windows on the headless desktop: made through the core's
// floating-window table, moved, clicked and dropped with the desktop's
// mouse; their paint read back from the paint log and the screen.
#include "ui/BCFloatingWnd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCFloatingWindows.h"
#include "core/BCNotify.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCMessagingSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "platform/ctl/WinControls.h"
#include "platform/menu/WinMenus.h"
#include "platform/shell/ShellHelp.h"
#include "platform/wm/WinPaint.h"
#include "support/TempHome.h"
#include "ui/BCContactPainter.h"
#include "ui/BCMenuHelp.h"
#include "ui/BCSharedGdi.h"
#include "AppDialogsFixture.h"

namespace {

// Numbers by which the tests open and look up the contacts' windows, and which the recording hooks
// write down to show whom a call was about.
constexpr DWORD kCarol = 4242;
constexpr DWORD kDave = 4343;

// One call to a menu hook. The field which is "window", "contact" or "novice"; uin stays 0 for the
// window menu, which is given no contact; arg holds the mode for the window menu and the flag for
// the other two.
struct MenuSeen {
  std::string which;
  CWnd* owner;
  int x, y;
  DWORD uin;
  int arg;
};
// These records are globals because the hooks installed in SetUp are lambdas without captures.
// SetUp empties them for each test, and a test that loops over cases has to empty what it compares
// again for each case.
std::vector<MenuSeen> g_menus;
std::vector<DWORD> g_messageWindows;
std::vector<DWORD> g_refreshed;
// The command the next contact menu is answered with (0: none).
UINT g_menuAnswer = 0;

// Stands in for the main window: records the commands posted to it.
class MainStandIn : public CWnd {
 public:
  // The whole wParam is kept, so a command that came with a notification code in its high word
  // would not compare equal to the bare number.
  std::vector<WPARAM> commands;

 protected:
  // TRUE marks the command as handled, so it is routed no further.
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(wParam);
    return TRUE;
  }
};

// Copies a piece of the screen row by row, one value a pixel, with the width as the row stride: an
// area of 20 by 10 gives 200 values. The right and bottom must not lie before the left and top, or
// the unsigned size becomes huge.
std::vector<std::uint32_t> Pixels(const RECT& area) {
  std::vector<std::uint32_t> out(static_cast<size_t>((area.right - area.left) * (area.bottom - area.top)));
  platform::ReadScreen(area, out.data(), area.right - area.left);
  return out;
}

RECT WindowRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

// The middle in screen coordinates, rounded by integer division. A window from 289 to 311 has its
// middle at 300.
POINT Centre(HWND window) {
  RECT r = WindowRect(window);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

POINT Offset(POINT p, int dx, int dy) { return POINT{p.x + dx, p.y + dy}; }

// Picks the picture indexes out of a paint log, in the order they were drawn, so an overlay comes
// after the picture it lies on. The log carries the index as text.
std::vector<int> IconsOf(const std::vector<platform::gdi::PaintEntry>& paint) {
  std::vector<int> out;
  for (const auto& e : paint)
    if (e.primitive == "ImageList_Draw") out.push_back(std::atoi(e.text.c_str()));
  return out;
}

// A contact list of one row, drawn by the row painter, beside the floating
// window: the same contact as the list shows him.
LRESULT CALLBACK RowHostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM) {
    auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    // An owner-drawn list box sends item -1 when it has no row to draw, only a focus to show;
    // there is no entry behind it for the painter to read.
    if (d->itemID != static_cast<UINT>(-1)) DrawContactItem(d->hDC, d);
    return TRUE;
  }
  // A list box with rows of variable height asks its parent for the height of each row as it is
  // added, so this must be answered before the first LB_ADDSTRING.
  if (message == WM_MEASUREITEM) {
    reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 20;
    return TRUE;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// The list box keeps the address of entry_, not a copy, so the object has to stay where it is for
// as long as the list exists. That is why copying is deleted: a copy would also destroy the same
// host a second time.
class ListRow {
 public:
  explicit ListRow(BCContact* contact) : entry_{contact, 0} {
    platform::ctl::RegisterControls();
    WNDCLASS existing{};
    // A window class stays registered after the window is gone, and registering the same name
    // again fails, so only the first ListRow of the process registers it.
    if (!GetClassInfo(nullptr, "ZelFloatingRowHost", &existing)) {
      WNDCLASS wc{};
      wc.lpfnWndProc = RowHostProc;
      wc.lpszClassName = "ZelFloatingRowHost";
      RegisterClass(&wc);
    }
    // Placed at y 600, well below the floating windows the tests open, so that neither covers the
    // other. Both the host and the list are visible because a hidden window gets no paint.
    host_ = CreateWindowEx(0, "ZelFloatingRowHost", "", WS_POPUP | WS_VISIBLE, 20, 600, 200, 40, nullptr, nullptr,
                           nullptr, nullptr);
    list_ = CreateWindowEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_NOINTEGRALHEIGHT, 0,
                           0, 200, 40, host_, nullptr, nullptr, nullptr);
    // Without LBS_HASSTRINGS the list stores this pointer as the item's data and hands it back in
    // the DRAWITEMSTRUCT, which is how the row painter reaches the contact.
    SendMessage(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(&entry_));
  }
  // Destroying the host takes its child list along. This happens before entry_ ends, as members
  // are destroyed after the destructor's body.
  ~ListRow() { DestroyWindow(host_); }
  ListRow(const ListRow&) = delete;
  ListRow& operator=(const ListRow&) = delete;
  HWND List() const { return list_; }

 private:
  BCRowEntry entry_;
  HWND host_ = nullptr;
  HWND list_ = nullptr;
};

// Puts recording hooks in place of the menus, the message window and the main window's refresh, so
// that a test can drive a floating window with the mouse and then read what it asked for.
class FloatingWndTest : public appdialogstest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    ASSERT_TRUE(CreateSharedGdi());
    InstallFloatingWindows();
    g_menus.clear();
    g_messageWindows.clear();
    g_refreshed.clear();
    g_menuAnswer = 0;
    // The table in force is copied and one hook replaced, so the others go on working. The table
    // that was installed before is kept for TearDown to put back.
    BCMainWindowOps mainOps = MainWindowOps();
    mainOps.RefreshContact = [](BCContact* c) { g_refreshed.push_back(c->m_number); };
    m_mainOps = InstallMainWindowOps(mainOps);
    BCFloatingMenus menus;
    menus.ShowWindowMenu = [](CWnd* owner, int x, int y, int mode) {
      g_menus.push_back({"window", owner, x, y, 0, mode});
    };
    menus.ShowContactMenu = [](CWnd* owner, int x, int y, BCContact* c, int flag) {
      g_menus.push_back({"contact", owner, x, y, c->m_number, flag});
      // Posted, not sent: the command reaches the floating window only after this hook has
      // returned and the queue is pumped, so a test must pump before it looks at the effect.
      if (g_menuAnswer) owner->PostMessage(WM_COMMAND, g_menuAnswer);
    };
    menus.ShowNoviceContactMenu = [](CWnd* owner, int x, int y, BCContact* c, int flag) {
      g_menus.push_back({"novice", owner, x, y, c->m_number, flag});
    };
    SetFloatingMenus(menus);
    BCMessagingOps makers = MessagingOps();
    makers.MakeSendMessageDialog = [](BCContact* c, BCEventRecord*) -> CWnd* {
      g_messageWindows.push_back(c->m_number);
      return nullptr;  // recorded; no window is made
    };
    InstallMessagingOps(makers);
    // The main window covers x 600 to 800 and y 100 to 500. The drop tests rely on this: (700,
    // 300) is on it and (400, 300) is not.
    ASSERT_TRUE(m_main.CreateEx(0, nullptr, "Main", WS_POPUP | WS_VISIBLE, 600, 100, 200, 400, nullptr, nullptr));
    g_MainWnd = &m_main;
    // With these three at 0 a window is not topmost, a right click opens the menu and the menu is
    // the ordinary one. Tests that need something else set it before they open the window.
    m_owner->m_floatTop = 0;
    m_owner->m_menuLeftClick = 0;
    m_owner->m_novice = 0;
    m_carol = new BCContact(KIND_LISTED_ONLINE, kCarol, "Carol");
    InsertContact(m_carol, 0, 1);
    m_savedBlink = g_BlinkPhase;
  }
  // The floating windows go first, while the main window, the hooks and the shared drawing objects
  // still exist. The pump lets the closing finish before the table is checked to be empty.
  void TearDown() override {
    CloseFloatingWindow(nullptr, FLOATING_ALL);
    m_desktop->Pump();
    EXPECT_EQ(g_FloatingWindows.GetCount(), 0);
    SetFloatingMenus(BCFloatingMenus{});
    InstallMainWindowOps(m_mainOps);
    g_MainWnd = nullptr;
    m_main.DestroyWindow();
    g_BlinkPhase = m_savedBlink;
    DeleteSharedGdi();
    Fixture::TearDown();
  }

  // The contact's (or the owner's) floating window, opened centred at the
  // point as a drop on the desktop opens it.
  HWND Float(DWORD uin, int x = 200, int y = 300) {
    ShowFloatingWindow(uin, x, y);
    m_desktop->Pump();
    // The owner is looked up apart from the listed contacts. The result is null when nobody has
    // this number or when his record holds no floating window, so callers assert on it.
    BCContact* record = uin == m_owner->m_number ? m_owner : FindListedContact(uin);
    return record && record->m_floatingWindow ? record->m_floatingWindow->m_hWnd : nullptr;
  }
  // Invalidates the whole window first, so the log read back is of a fresh and complete paint. To
  // prove that a window repaints by itself, read LastPaint directly instead.
  std::vector<int> PaintedIcons(HWND window) {
    InvalidateRect(window, nullptr, TRUE);
    m_desktop->Pump();
    return IconsOf(m_desktop->LastPaint(window));
  }

  MainStandIn m_main;
  BCMainWindowOps m_mainOps;
  BCContact* m_carol = nullptr;
  int m_savedBlink = 0;
};

TEST_F(FloatingWndTest, AContactWindowIsOneRowHighAndCentredOnThePoint) {
  HWND window = Float(kCarol, 200, 300);
  ASSERT_NE(window, nullptr);
  RECT r = WindowRect(window);
  // 22 is a row of 20 pixels and one pixel of border above and below it.
  EXPECT_EQ(r.bottom - r.top, 22) << "a row and its border";
  EXPECT_EQ((r.left + r.right) / 2, 200);
  EXPECT_EQ((r.top + r.bottom) / 2, 300);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(GetWindowLong(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "\"FloatTop\" is off";
  auto style = static_cast<DWORD>(GetWindowLong(window, GWL_STYLE));
  EXPECT_EQ(style & (WS_POPUP | WS_BORDER), static_cast<DWORD>(WS_POPUP | WS_BORDER));
  bool named = false;
  // The left edge is compared as well as the text, so the name has to begin past the picture and
  // not merely appear somewhere.
  for (const auto& e : m_desktop->LastPaint(window))
    if (e.primitive == "TextOut" && e.text == "Carol" && e.rect.left == 22) named = true;
  EXPECT_TRUE(named);
  // The snapshot is written for a person to look at; nothing compares it.
  m_desktop->Snapshot(window, ::testing::TempDir() + "floating-contact.png");
}

// At twice the resolution the picture is drawn twice as large and the
// name starts past it, in a window grown to hold both.
TEST_F(FloatingWndTest, AtTwiceTheResolutionThePictureAndTheNameKeepTheirPlaces) {
  // The width at 96 dpi, the measure for the check at the end. It has to be taken before the
  // windows are closed and the resolution changes.
  const int width96 = WindowRect(Float(kCarol, 200, 300)).right - WindowRect(Float(kCarol, 200, 300)).left;
  // The old window must be gone before the switch, so that the next Float makes a new one, laid
  // out at 192 dpi.
  CloseFloatingWindow(nullptr, FLOATING_ALL);
  m_desktop->Pump();
  platform::SetDisplayDpi(192);
  HWND window = Float(kCarol, 200, 300);
  ASSERT_NE(window, nullptr);
  bool pictured = false, named = false;
  for (const auto& e : m_desktop->LastPaint(window)) {
    // The picture runs from 4 to 36 and the name begins at 44, which is twice the 22 it has at 96
    // dpi and leaves a gap of 8.
    if (e.primitive == "ImageList_Draw" && e.rect.left == 4 && e.rect.right - e.rect.left == 32) pictured = true;
    if (e.primitive == "TextOut" && e.text == "Carol" && e.rect.left == 44) named = true;
  }
  const RECT r = WindowRect(window);
  m_desktop->Snapshot(window, ::testing::TempDir() + "floating-contact-192.png");
  CloseFloatingWindow(nullptr, FLOATING_ALL);
  m_desktop->Pump();
  // The resolution belongs to the display and not to the window, so it is put back for the tests
  // that follow.
  platform::SetDisplayDpi(96);
  EXPECT_TRUE(pictured);
  EXPECT_TRUE(named);
  EXPECT_GE(r.right - r.left, width96 + 28) << "room for the wider picture and gap";
}

// Where Create puts the window against the point, by alignment.
TEST_F(FloatingWndTest, TheAlignmentPlacesAnEdgeOrTheCentreOnThePoint) {
  // An alignment of -1 puts the left or top edge on the point, 1 the right or bottom edge. With
  // (-1, 1) at (300, 200) the left is 300 and the bottom is 200. The false entries count too: the
  // opposite edge must not be there.
  const struct {
    int alignX, alignY;
    bool leftAt, topAt, rightAt, bottomAt;
  } cases[] = {{-1, -1, true, true, false, false}, {1, 1, false, false, true, true}, {-1, 1, true, false, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.alignX) + "," + std::to_string(c.alignY));
    // Made directly and not through the core's table, because only Create takes the alignment.
    auto* window = new BCContactFloatingWnd(m_carol);
    ASSERT_EQ(window->Create(300, 200, c.alignX, c.alignY, nullptr), 1);
    RECT r = WindowRect(window->m_hWnd);
    EXPECT_EQ(r.left == 300, c.leftAt);
    EXPECT_EQ(r.top == 200, c.topAt);
    EXPECT_EQ(r.right == 300, c.rightAt);
    EXPECT_EQ(r.bottom == 200, c.bottomAt);
    EXPECT_EQ(r.right - r.left, window->GetWidth());
    // The pointer must not be used after this line.
    window->DestroyWindow();  // it deletes itself
    m_desktop->Pump();
  }
}

TEST_F(FloatingWndTest, WithFloatTopTheWindowStaysOnTop) {
  m_owner->m_floatTop = 1;
  HWND window = Float(kCarol);
  ASSERT_NE(window, nullptr);
  EXPECT_NE(GetWindowLong(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

// A press, moves and a release at an offset from the window's centre.
struct DragCase {
  int dx, dy;
  bool moves;
};

TEST_F(FloatingWndTest, ADragMovesTheWindowOnlyPastThreePixels) {
  // The limit holds for each axis by itself: (-3, 3) does not move the window although the pointer
  // travelled more than 4 pixels in a straight line. Once one axis passes 3 the other counts as
  // well, so (-4, 2) moves it by both.
  const DragCase cases[] = {{0, 0, false}, {3, 0, false},  {0, -3, false}, {-3, 3, false},
                            {4, 0, true},  {0, -4, true}, {-4, 2, true},  {40, 60, true}};
  for (const DragCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    HWND window = Float(kCarol);
    ASSERT_NE(window, nullptr);
    RECT before = WindowRect(window);
    POINT at = Centre(window);
    m_desktop->Drag(at, Offset(at, c.dx, c.dy));
    RECT after = WindowRect(window);
    // A drag that counts moves the window by the full distance, without taking off the 3 pixels:
    // (4, 0) shifts it by 4.
    int mx = c.moves ? c.dx : 0, my = c.moves ? c.dy : 0;
    EXPECT_EQ(after.left, before.left + mx);
    EXPECT_EQ(after.top, before.top + my);
    EXPECT_EQ(after.right - after.left, before.right - before.left) << "the size stays";
    EXPECT_TRUE(HasFloatingWindow(kCarol)) << "the main window is not on top";
    // Each case begins with a new window at the default place, so the moves do not add up.
    CloseFloatingWindow(nullptr, FLOATING_CONTACTS);
    m_desktop->Pump();
  }
}

TEST_F(FloatingWndTest, TheDragFrameFollowsThePointerAndLeavesTheDesktopClean) {
  HWND window = Float(kCarol, 200, 300);
  ASSERT_NE(window, nullptr);
  RECT home = WindowRect(window);
  // Where the frame is drawn halfway: clear of the window's old and new place.
  RECT halfway = home;
  // The window is 22 high around y 300, so it covers 289 to 311. Halfway is 339 to 361, and the
  // place after the drop is 389 to 411; the three do not overlap.
  OffsetRect(&halfway, 0, 50);
  // Reaches from 279 to 431 and so takes in the old place, the halfway place and the new one, with
  // a margin for the frame.
  RECT desk{home.left - 10, home.top - 10, home.right + 10, home.bottom + 120};
  std::vector<std::uint32_t> clean = Pixels(halfway);
  std::vector<std::uint32_t> start = Pixels(desk);
  POINT at = Centre(window);
  m_desktop->Press(at);
  m_desktop->Move(Offset(at, 0, 50));
  EXPECT_NE(Pixels(halfway), clean) << "the frame shows where the window would go";
  EXPECT_EQ(WindowRect(window).top, home.top) << "the window itself waits for the release";
  m_desktop->Move(Offset(at, 0, 100));
  EXPECT_EQ(Pixels(halfway), clean) << "the old frame is erased";
  m_desktop->Release(Offset(at, 0, 100));
  EXPECT_EQ(Pixels(halfway), clean);
  EXPECT_EQ(WindowRect(window).top, home.top + 100);
  // Put back where it was, the window leaves the desktop as it found it:
  // no frame remains where it went.
  SetWindowPos(window, nullptr, home.left, home.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Lets the window and the uncovered desktop repaint before the pixels are compared.
  m_desktop->Pump();
  EXPECT_EQ(Pixels(desk), start);
}

TEST_F(FloatingWndTest, AFrameDrawnAndTakenBackWithoutAMoveLeavesTheScreenAsItWas) {
  HWND window = Float(kCarol, 200, 300);
  ASSERT_NE(window, nullptr);
  RECT area = WindowRect(window);
  // The margin catches traces of a frame just outside the window's edges.
  InflateRect(&area, 20, 20);
  std::vector<std::uint32_t> before = Pixels(area);
  POINT at = Centre(window);
  m_desktop->Press(at);
  // The press alone draws the frame, before the pointer has moved.
  EXPECT_NE(Pixels(area), before) << "the frame shows at the window";
  // Two pixels are within the limit, so the release has to take the frame away and leave the
  // window in its place.
  m_desktop->Move(Offset(at, 2, 2));
  m_desktop->Release(Offset(at, 2, 2));
  EXPECT_EQ(Pixels(area), before);
}

// Dropping a floating window where the main window is.
struct DropCase {
  const char* name;
  bool mainOnTop;
  bool mainVisible;
  bool onMain;
  bool closes;
};

TEST_F(FloatingWndTest, DroppedOnTheMainWindowItClosesOnlyWhileThatStaysOnTop) {
  // The first case meets all three conditions, and each of the others drops exactly one of them:
  // being on top, being under the drop, being visible. Only the first may close the window.
  const DropCase cases[] = {
      {"on a main window on top", true, true, true, true},
      {"on a main window not on top", false, true, true, false},
      {"beside a main window on top", true, true, false, false},
      {"where a hidden main window on top is", true, false, true, false},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_main.SetWindowPos(c.mainOnTop ? &CWnd::wndTopMost : &CWnd::wndNoTopMost, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_main.ShowWindow(c.mainVisible ? SW_SHOWNOACTIVATE : SW_HIDE);
    HWND window = Float(kCarol, 200, 300);
    ASSERT_NE(window, nullptr);
    POINT at = Centre(window);
    POINT to = c.onMain ? POINT{700, 300} : POINT{400, 300};
    m_desktop->Drag(at, to);
    m_desktop->Pump();
    // The core's table, the window handle and the contact's own pointer must agree; a window that
    // is gone but still noted in one of them would show here.
    EXPECT_EQ(HasFloatingWindow(kCarol) == 0, c.closes);
    EXPECT_EQ(IsWindow(window) == FALSE, c.closes);
    EXPECT_EQ(m_carol->m_floatingWindow == nullptr, c.closes);
    // For the cases in which the window stayed open.
    CloseFloatingWindow(nullptr, FLOATING_CONTACTS);
    m_desktop->Pump();
  }
}

// A click, a right click and a double click, with and without "Menu Left
// Click", on the owner's and on a contact's window.
struct ClickCase {
  // The field wait is how far the desktop's clock is advanced after the gesture, in milliseconds.
  // An empty menu means that no menu may open, and action says whether the double click's action
  // is expected.
  const char* name;
  bool owner;
  int menuLeftClick;
  int novice;
  const char* gesture;  // "click", "right", "double"
  DWORD wait;
  const char* menu;  // "" none
  bool action;
};

TEST_F(FloatingWndTest, ClicksOpenTheMenuOrTheDefaultAction) {
  // The waits of 99 and 100 enclose the delay of a left click. The double clicks wait 300, well
  // past it, so a menu still pending from the first press would be caught. The right clicks that
  // open a menu wait 0, as they have no delay.
  const ClickCase cases[] = {
      {"contact: a left click opens the menu after 100 ms", false, 1, 0, "click", 100, "contact", false},
      {"contact: not before", false, 1, 0, "click", 99, "", false},
      {"contact: a novice's menu", false, 1, 1, "click", 100, "novice", false},
      {"contact: a right click does nothing then", false, 1, 0, "right", 300, "", false},
      {"contact: without the preference a click only ends the move", false, 0, 0, "click", 300, "", false},
      {"contact: and a right click opens the menu", false, 0, 0, "right", 0, "contact", false},
      {"contact: a double click runs the default action and no menu", false, 1, 0, "double", 300, "", true},
      {"owner: a left click opens the window menu after 100 ms", true, 1, 0, "click", 100, "window", false},
      {"owner: a right click without the preference", true, 0, 0, "right", 0, "window", false},
      {"owner: a double click is the tray's double click", true, 1, 0, "double", 300, "", true},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All three records are emptied, since each case compares them whole.
    g_menus.clear();
    g_messageWindows.clear();
    m_main.commands.clear();
    m_owner->m_menuLeftClick = c.menuLeftClick;
    m_owner->m_novice = c.novice;
    HWND window = Float(c.owner ? m_owner->m_number : kCarol);
    ASSERT_NE(window, nullptr);
    POINT at = Centre(window);
    RECT before = WindowRect(window);
    std::string gesture = c.gesture;
    if (gesture == "click") m_desktop->Click(at);
    if (gesture == "right") m_desktop->Click(at, platform::MouseButton::Right);
    if (gesture == "double") m_desktop->DoubleClick(at);
    m_desktop->Advance(c.wait);
    if (*c.menu) {
      // Asserted and not merely expected, as the lines below read the first entry.
      ASSERT_EQ(g_menus.size(), 1u);
      EXPECT_EQ(g_menus[0].which, c.menu);
      EXPECT_EQ(g_menus[0].x, at.x);
      EXPECT_EQ(g_menus[0].y, at.y);
      // The owner's menu belongs to the main window, which therefore gets its commands. A
      // contact's menu belongs to the floating window itself.
      if (c.owner) {
        EXPECT_EQ(g_menus[0].owner, &m_main);
        EXPECT_EQ(g_menus[0].arg, 0) << "mode: the owner's floating window";
      } else {
        EXPECT_EQ(g_menus[0].owner->m_hWnd, window);
        EXPECT_EQ(g_menus[0].uin, kCarol);
        EXPECT_EQ(g_menus[0].arg, 1) << "from a floating window";
      }
    } else {
      EXPECT_TRUE(g_menus.empty());
    }
    // The two actions end in different places: the owner's double click arrives at the main window
    // as command 106, while the contact's asks the messaging hook for a message window.
    if (c.owner)
      EXPECT_EQ(m_main.commands, c.action ? std::vector<WPARAM>{106} : std::vector<WPARAM>{});
    else
      EXPECT_EQ(g_messageWindows, c.action ? std::vector<DWORD>{kCarol} : std::vector<DWORD>{});
    RECT after = WindowRect(window);
    EXPECT_TRUE(EqualRect(&before, &after)) << "a click never moves the window";
    CloseFloatingWindow(nullptr, FLOATING_ALL);
    m_desktop->Pump();
  }
}

TEST_F(FloatingWndTest, TheOwnersWindowShowsTheTrayPictureAndTakesItsChanges) {
  HWND window = Float(m_owner->m_number);
  ASSERT_NE(window, nullptr);
  auto* floating = static_cast<BCOwnerFloatingWnd*>(m_owner->m_floatingWindow);
  EXPECT_EQ(floating->GetIcon(), CurrentTrayIcon());
  EXPECT_EQ(PaintedIcons(window), std::vector<int>{CurrentTrayIcon()});
  // Goes through the queue to the owner's window alone, with the new picture in wParam.
  PostToFloatingWindows(WM_POPUP_SET_STATE, ICON_AWAY, 0, FLOATING_OWNER);
  m_desktop->Pump();
  // Read without invalidating first, so the repaint can only come from the message.
  EXPECT_EQ(IconsOf(m_desktop->LastPaint(window)), std::vector<int>{ICON_AWAY}) << "repainted at once";
  bool named = false;
  // The same paint must also hold the name: the change redraws the row and not just its picture.
  for (const auto& e : m_desktop->LastPaint(window))
    if (e.primitive == "TextOut" && e.text == "ZEL" && e.rect.left == 22) named = true;
  EXPECT_TRUE(named);
}

TEST_F(FloatingWndTest, UnderDoNotDisturbTheWaitingEventBlinksWithTheTicksButNotInTheList) {
  m_owner->m_statusFlags = STATUS_DND;
  auto* event = new BCEventRecord(EVT_MESSAGE, kCarol, "hello");
  // The flag is set before the event is queued, so the contact takes it in with its flags
  // complete.
  event->m_flags |= EVF_URGENT;
  m_carol->QueueUnreadEvent(event);
  HWND window = Float(kCarol);
  ASSERT_NE(window, nullptr);
  ListRow row(m_carol);
  const int eventIcon = GetEventTypeIcon(m_carol->m_firstEventKind);
  // Two full turns, to show that the picture comes back after it has gone.
  for (int phase : {1, 0, 1, 0}) {
    SCOPED_TRACE(phase);
    // Set by hand in place of the main timer; TearDown restores the value.
    g_BlinkPhase = phase;
    // The main timer's tick, as the core posts it to every floating window.
    PostToFloatingWindows(WM_TIMER, 12345, 0, FLOATING_ALL);
    // The tick goes to floating windows only, so the list row has to be invalidated here to be
    // painted in the same phase.
    InvalidateRect(row.List(), nullptr, TRUE);
    m_desktop->Pump();
    // In phase 0 nothing at all is drawn in the picture's place, not even the status picture.
    EXPECT_EQ(IconsOf(m_desktop->LastPaint(window)), phase ? std::vector<int>{eventIcon} : std::vector<int>{});
    EXPECT_EQ(IconsOf(m_desktop->LastPaint(row.List())), std::vector<int>{eventIcon}) << "steady in the list";
  }
}

TEST_F(FloatingWndTest, WithoutEventsTheStatusOverlayShows) {
  m_carol->m_statusFlags = STATUS_AWAY | STATUS_INVISIBLE;
  HWND window = Float(kCarol);
  ASSERT_NE(window, nullptr);
  std::vector<int> icons = PaintedIcons(window);
  // The status picture and a single overlay, although two flags are set. The count is asserted
  // because the next line reads the second entry.
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[1], ICON_OVERLAY_AWAY) << "away comes before invisible";
}

TEST_F(FloatingWndTest, CloseCommandsAndMessagesLeaveTheTable) {
  BCContact* dave = new BCContact(KIND_LISTED_OFFLINE, kDave, "Dave");
  InsertContact(dave, 0, 1);
  HWND carol = Float(kCarol);
  // Each window has its own height on the screen, so none lies over another.
  HWND daveWindow = Float(kDave, 200, 400);
  HWND owner = Float(m_owner->m_number, 200, 500);
  ASSERT_TRUE(carol && daveWindow && owner);
  ::SendMessage(carol, WM_COMMAND, 61383, 0);
  m_desktop->Pump();
  EXPECT_FALSE(IsWindow(carol));
  EXPECT_FALSE(HasFloatingWindow(kCarol));
  // Opening again after a close also shows that the table kept no stale entry for the contact.
  carol = Float(kCarol);
  ::SendMessage(carol, WM_COMMAND, 61387, 0);
  m_desktop->Pump();
  // The command was sent to Carol's window only, yet Dave's has to close too.
  EXPECT_FALSE(IsWindow(carol) || IsWindow(daveWindow)) << "every contact's window";
  EXPECT_EQ(dave->m_floatingWindow, nullptr);
  EXPECT_TRUE(IsWindow(owner)) << "not the owner's";
  ::PostMessage(owner, WM_CLOSE, 0, 0);
  m_desktop->Pump();
  EXPECT_FALSE(IsWindow(owner));
  EXPECT_EQ(m_owner->m_floatingWindow, nullptr);
  carol = Float(kCarol);
  ::SendMessage(carol, WM_CLOSE_DIALOG, 0, 0);
  m_desktop->Pump();
  EXPECT_FALSE(IsWindow(carol));
  EXPECT_FALSE(HasFloatingWindow(kCarol)) << "a destroyed window leaves the table";
  EXPECT_EQ(m_carol->m_floatingWindow, nullptr);
}

// A command of the contact menu, answered through the menu that a right
// click opens, and what it changes for the window's contact.
struct CommandCase {
  // The option is a pointer to a member, so one loop can read whichever setting the command
  // toggles.
  UINT command;
  int BCUserSettings::*option;  // toggled
  bool refreshes;
};

TEST_F(FloatingWndTest, TheContactMenusOptionCommandsToggleTheContactsOptions) {
  // Only the first command changes something the contact list has to redraw; for the others a
  // refresh of the row would be a failure.
  const CommandCase cases[] = {
      {32874, &BCUserSettings::m_awayToUser, true},        {32887, &BCUserSettings::m_contactListPopup, false},
      {32847, &BCUserSettings::m_accessFileServer, false}, {32848, &BCUserSettings::m_autoAcceptChat, false},
      {32849, &BCUserSettings::m_autoAddUrl, false},       {32850, &BCUserSettings::m_autoReceiveFile, false},
      {32888, &BCUserSettings::m_acceptInDnd, false},      {32906, &BCUserSettings::m_acceptInOccupied, false},
      {32889, &BCUserSettings::m_acceptInAway, false},     {33133, &BCUserSettings::m_acceptInNa, false},
      {32846, &BCUserSettings::m_onlineAlert, false},
  };
  HWND window = Float(kCarol);
  ASSERT_NE(window, nullptr);
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.command);
    // The first round toggles the option and the second puts it back, so the contact leaves each
    // case as he entered it.
    for (int round : {1, 2}) {
      g_refreshed.clear();
      int before = m_carol->*c.option;
      g_menuAnswer = c.command;
      m_desktop->Advance(1000);  // apart from the last click: not a double click
      // A right click opens the menu here because SetUp left m_menuLeftClick at 0. The hook then
      // posts the command in g_menuAnswer, and the pump delivers it.
      m_desktop->Click(Centre(window), platform::MouseButton::Right);
      m_desktop->Pump();
      EXPECT_EQ(m_carol->*c.option, before ? 0 : 1) << "round " << round;
      EXPECT_EQ(g_refreshed, c.refreshes ? std::vector<DWORD>{kCarol} : std::vector<DWORD>{});
    }
  }
  g_menuAnswer = 61204;
  m_desktop->Advance(1000);
  m_desktop->Click(Centre(window), platform::MouseButton::Right);
  m_desktop->Pump();
  EXPECT_EQ(g_messageWindows, std::vector<DWORD>{kCarol}) << "the message send window";
}

TEST_F(FloatingWndTest, InvisibleAndVisibleToUserPutTheContactOnTheListAndTakeHimOff) {
  testsupport::TempHome home;
  // Both stores are opened on files in the temporary home, so the lists the commands change are
  // kept there. They have to be open before the first command is answered.
  for (auto [store, suffix] : {std::pair{&g_InvisibleStore, "inv"}, std::pair{&g_VisibleStore, "vis"}}) {
    store->Open((home.Path() + "/1001" + suffix).c_str(), 1001, 1, 5);
    store->LoadIndex();
  }
  HWND window = Float(kCarol);
  ASSERT_NE(window, nullptr);
  for (UINT command : {32899u, 32903u}) {
    SCOPED_TRACE(command);
    // Asks the list that belongs to the command under test: 32899 is for the invisible list, 32903
    // for the visible one.
    auto listed = [&] {
      return command == 32899 ? m_owner->IsInInvisibleList(kCarol) : m_owner->IsInVisibleList(kCarol);
    };
    g_menuAnswer = command;
    // The same command is given twice; the first puts the contact on the list and the second takes
    // him off.
    for (bool on : {true, false}) {
      g_refreshed.clear();
      m_desktop->Advance(1000);
      m_desktop->Click(Centre(window), platform::MouseButton::Right);
      m_desktop->Pump();
      EXPECT_EQ(listed(), on);
      EXPECT_EQ(g_refreshed, std::vector<DWORD>{kCarol}) << "the row shows it";
    }
  }
  // Closed before home goes out of scope at the end of the test, as the files lie in it.
  g_InvisibleStore.Close();
  g_VisibleStore.Close();
}

// URLs (action 4) and files (3) dropped on a floating window go to its
// contact as his list kind allows.
TEST_F(FloatingWndTest, DroppedUrlsAndFilesGoToTheContactWhenHisKindTakesThem) {
  HWND window = Float(kCarol);
  ASSERT_NE(window, nullptr);
  auto* floating = static_cast<BCContactFloatingWnd*>(m_carol->m_floatingWindow);
  const struct {
    int kind, action;
    bool taken;
  } cases[] = {{KIND_LISTED_ONLINE, 3, true},  {KIND_LISTED_ONLINE, 4, true},  {KIND_LISTED_OFFLINE, 3, true},
               {KIND_NOT_IN_LIST, 3, false},   {KIND_NOT_IN_LIST, 4, true},    {KIND_AWAITING_AUTH, 3, false},
               {KIND_AWAITING_AUTH, 4, false}, {KIND_RANDOM, 4, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.action));
    // The kind changes while the window stays open, so the answer has to follow the contact as he
    // is at the time of the drop. A contact not in the list, for example, takes a URL but no file.
    m_carol->SetListKind(c.kind);
    EXPECT_EQ(floating->FindDropTarget(c.action), c.taken ? m_carol : nullptr);
  }
  m_carol->SetListKind(KIND_LISTED_ONLINE);
  EXPECT_EQ(floating->FindDropTarget(4), m_carol);
}

// F1 in the window's menu: an item with a help topic shows it, another the
// menu's context.
TEST_F(FloatingWndTest, HelpOnAMenuItemShowsItsTopicOrTheMenusContext) {
  BCFloatingMenus menus;
  // Only this hook is filled in, as the test makes nothing but right clicks on a contact's window.
  // It opens a real menu, since the help request comes out of the menu's own loop.
  menus.ShowContactMenu = [](CWnd* owner, int x, int y, BCContact*, int) {
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 32874, "Away To User");
    AppendMenu(menu, MF_STRING, 40000, "Other");
    SetMenuContextHelpId(menu, 77);
    TrackPopupMenu(menu, 0, x, y, 0, owner->m_hWnd, nullptr);
    DestroyMenu(menu);
  };
  SetFloatingMenus(menus);
  HWND window = Float(kCarol);
  ASSERT_NE(window, nullptr);
  // One step down selects the first item, which has a topic of its own. Two steps select "Other",
  // which has none, so the menu's context 77 is expected.
  const struct {
    int downs;
    ULONG_PTR topic;
  } cases[] = {{1, GetMenuHelpId(32874)}, {2, 77}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.downs);
    platform::ClearHelpRequests();
    // The keys are scripted before the click because TrackPopupMenu does not return while the menu
    // is open; they are played into its loop. Escape comes last and ends it.
    for (int i = 0; i < c.downs; ++i) m_desktop->Script([this] { m_desktop->Key(VK_DOWN); });
    m_desktop->Script([this] { m_desktop->Key(VK_F1); });
    m_desktop->Script([this] { m_desktop->Key(VK_ESCAPE); });
    m_desktop->Advance(1000);
    m_desktop->Click(Centre(window), platform::MouseButton::Right);
    m_desktop->Pump();
    std::vector<platform::HelpRequest> asked = platform::HelpRequests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].data, c.topic);
    EXPECT_EQ(asked[0].window, window);
  }
  // Makes sure that the first case compared a real topic and not two zeros.
  EXPECT_NE(GetMenuHelpId(32874), 0u);
}

}  // namespace
