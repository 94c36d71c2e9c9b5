// Items field by field, the owner's answer to a character no item takes,
// and the system menu reaching the window as WM_SYSCOMMAND.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/display/HeadlessDesktop.h"
#include "platform/menu/WinMenus.h"

namespace {

// Item 12 goes in through an info record, is read back with several buffer sizes, and then
// neighbouring items are queried, changed and refused. Each call passes cbSize and a mask, and the
// mask picks which fields take part.
TEST(MenuItemInfo, ReadsAndWritesItemsFieldByFieldWithinTheCallersSizes) {
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, 10, "&Open file");
  // For an owner-drawn item the text argument carries the owner's own value, read back below as
  // dwItemData.
  AppendMenu(menu, MF_OWNERDRAW, 11, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(0xABCD)));
  MENUITEMINFO info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_DATA;
  info.fState = MFS_CHECKED | MFS_GRAYED;
  info.wID = 12;
  // S takes one byte, ü and ß two each in UTF-8, so the whole text is 5 bytes long.
  info.dwTypeData = const_cast<LPSTR>("S\xC3\xBC\xC3\x9F");
  info.dwItemData = 77;
  // TRUE makes the 1 a position: the order becomes 10, 12, 11, and the submenu below joins at
  // position 3.
  ASSERT_TRUE(InsertMenuItem(menu, 1, TRUE, &info));
  MENUITEMINFO sm{};
  sm.cbSize = sizeof sm;
  sm.fMask = MIIM_SUBMENU | MIIM_STRING;
  sm.hSubMenu = sub;
  sm.dwTypeData = const_cast<LPSTR>("More");
  ASSERT_TRUE(InsertMenuItem(menu, 3, TRUE, &sm));
  EXPECT_EQ(GetMenuItemCount(menu), 4);
  EXPECT_EQ(GetSubMenu(menu, 3), sub);
  EXPECT_TRUE(GetMenuState(menu, 12, MF_BYCOMMAND) & MF_CHECKED);

  // cch counts the buffer with its terminator, length the text bytes reported back. With cch 3 two
  // bytes are left for text, which would split ü, so only "S" is copied; with cch 4 three bytes
  // hold "Sü".
  struct Case {
    UINT cch;
    const char* want;
    UINT length;
  } cases[] = {{0, nullptr, 5}, {1, "", 0}, {2, "S", 1}, {3, "S", 1}, {4, "S\xC3\xBC", 3}, {16, "S\xC3\xBC\xC3\x9F", 5}};
  for (const Case& c : cases) {
    char buffer[20];
    // The filler makes a write past cch visible: buffer[c.cch] must still be 'x'. The largest cch
    // is 16, so that index stays inside the 20 bytes.
    std::memset(buffer, 'x', sizeof buffer);
    MENUITEMINFO get{};
    get.cbSize = sizeof get;
    get.fMask = MIIM_STRING | MIIM_STATE | MIIM_DATA | MIIM_ID;
    // Without a buffer the call only reports the full length, 5.
    get.dwTypeData = c.cch ? buffer : nullptr;
    get.cch = c.cch;
    ASSERT_TRUE(GetMenuItemInfo(menu, 1, TRUE, &get));
    EXPECT_EQ(get.cch, c.length) << c.cch;
    if (c.want) {
      EXPECT_STREQ(buffer, c.want);
      EXPECT_EQ(buffer[c.cch], 'x');
    }
    EXPECT_EQ(get.wID, 12u);
    EXPECT_EQ(get.dwItemData, 77u);
    EXPECT_EQ(get.fState & MFS_CHECKED, static_cast<UINT>(MFS_CHECKED));
  }
  // The owner-drawn item's data, by the old form and the new.
  MENUITEMINFO od{};
  od.cbSize = sizeof od;
  od.fMask = MIIM_TYPE | MIIM_DATA;
  // FALSE makes 11 a command id instead of a position.
  ASSERT_TRUE(GetMenuItemInfo(menu, 11, FALSE, &od));
  EXPECT_EQ(od.fType & MFT_OWNERDRAW, static_cast<UINT>(MFT_OWNERDRAW));
  EXPECT_EQ(od.dwItemData, 0xABCDu);
  // Setting changes only what the mask names.
  MENUITEMINFO set{};
  set.cbSize = sizeof set;
  set.fMask = MIIM_STATE;
  set.fState = MFS_DEFAULT;
  ASSERT_TRUE(SetMenuItemInfo(menu, 10, FALSE, &set));
  // Setting MFS_DEFAULT in the state is enough to make item 10 the menu's default. The text is not
  // in the mask, so it must survive.
  EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), 10u);
  char text[32];
  GetMenuString(menu, 10, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&Open file");
  // Records too small, unknown items and submenus that are no menus fail.
  MENUITEMINFO small = set;
  // 8 bytes cannot hold the record, so both setting and getting must refuse it whatever its other
  // fields say.
  small.cbSize = 8;
  EXPECT_FALSE(SetMenuItemInfo(menu, 10, FALSE, &small));
  EXPECT_FALSE(GetMenuItemInfo(menu, 10, FALSE, &small));
  EXPECT_FALSE(GetMenuItemInfo(menu, 99, FALSE, &set));
  // The menu has four items, so position 9 is past the end.
  EXPECT_FALSE(GetMenuItemInfo(menu, 9, TRUE, &set));
  EXPECT_FALSE(GetMenuItemInfo(menu, 0, TRUE, nullptr));
  MENUITEMINFO bogus{};
  bogus.cbSize = sizeof bogus;
  bogus.fMask = MIIM_SUBMENU;
  bogus.hSubMenu = reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(0x7777));
  EXPECT_FALSE(SetMenuItemInfo(menu, 10, FALSE, &bogus));
  EXPECT_FALSE(InsertMenuItem(menu, 0, TRUE, &bogus));
  DestroyMenu(menu);
}

// What the window procedure saw, plus the answer a test wants it to give to WM_MENUCHAR.
struct Owner {
  std::vector<WPARAM> menuChars;
  LRESULT answer = 0;
  std::vector<WPARAM> sysCommands;
  std::vector<HMENU> initMenus;
};
// The window procedure is a free function and reaches the running test's record through this
// pointer, so it must be set for as long as the window can receive messages.
Owner* g_owner = nullptr;

// WM_MENUCHAR and WM_INITMENU are answered here; WM_SYSCOMMAND is only noted and goes on to
// DefWindowProc, which carries the command out.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MENUCHAR: g_owner->menuChars.push_back(wParam); return g_owner->answer;
    case WM_INITMENU:
      g_owner->initMenus.push_back(reinterpret_cast<HMENU>(wParam));
      EnableMenuItem(reinterpret_cast<HMENU>(wParam), SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);
      return 0;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of a system command internally, so they are masked off
      // before comparing with SC_ values.
      g_owner->sysCommands.push_back(wParam & 0xFFF0);
      break;
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class MenuOwners : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before CreateWindowEx, which already sends messages to OwnerProc.
    g_owner = &owner_;
    desktop_ = std::make_unique<platform::HeadlessDesktop>();
    WNDCLASS wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "MenuInfoOwner";
    RegisterClass(&wc);
    hwnd_ = CreateWindowEx(0, "MenuInfoOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                           nullptr, nullptr, nullptr);
    SetForegroundWindow(hwnd_);
    desktop_->Pump();
  }
  void TearDown() override {
    DestroyWindow(hwnd_);
    // Messages left over from the destruction are delivered while both the desktop and g_owner
    // still exist.
    desktop_->Pump();
    desktop_.reset();
    g_owner = nullptr;
  }
  Owner owner_;
  std::unique_ptr<platform::HeadlessDesktop> desktop_;
  HWND hwnd_ = nullptr;
};

// Owner-drawn items have no access keys: the owner's WM_MENUCHAR answer
// decides, by the table below.
TEST_F(MenuOwners, ACharacterNoItemTakesIsTheOwnersToAnswer) {
  // The answer's low word is an item position, its high word the action. MNC_EXECUTE with position
  // 1 picks the second item, id 21.
  struct Case {
    LRESULT answer;
    UINT result;
    bool staysOpen;
  } cases[] = {{MAKELRESULT(1, MNC_EXECUTE), 21, false},
               {MAKELRESULT(0, MNC_CLOSE), 0, false},
               {MAKELRESULT(9, MNC_EXECUTE), 0, true}};  // no such item: the menu stays
  for (const Case& c : cases) {
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_OWNERDRAW, 20, nullptr);
    AppendMenu(menu, MF_OWNERDRAW, 21, nullptr);
    owner_.answer = c.answer;
    owner_.menuChars.clear();
    // TrackPopupMenu runs its own loop until the menu closes, so input must be queued before the
    // call.
    desktop_->Script([&] { desktop_->Type("q"); });
    if (c.staysOpen) desktop_->Script([&] { desktop_->Key(VK_ESCAPE); });
    UINT got = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, hwnd_, nullptr));
    EXPECT_EQ(got, c.result) << HIWORD(c.answer);
    ASSERT_FALSE(owner_.menuChars.empty());
    EXPECT_EQ(LOWORD(owner_.menuChars[0]), 'q');
    // The high word names the kind of menu: MF_POPUP for a popup, not the system menu.
    EXPECT_EQ(HIWORD(owner_.menuChars[0]), static_cast<WORD>(MF_POPUP));
    DestroyMenu(menu);
    desktop_->Pump();
  }
}

// The system menu: its own WM_INITMENU (the owner greys an item), and the
// chosen command as WM_SYSCOMMAND, which closes the window for SC_CLOSE.
TEST_F(MenuOwners, TheSystemMenuChoosesAsWmSysCommand) {
  // Queued first, because the SendMessage below opens the menu and returns only after a choice.
  desktop_->AnswerMenu(SC_MINIMIZE);
  SendMessage(hwnd_, WM_SYSCOMMAND, SC_KEYMENU, 0);
  desktop_->Pump();
  HMENU system = GetSystemMenu(hwnd_, FALSE);
  EXPECT_EQ(owner_.initMenus, (std::vector<HMENU>{system}));
  EXPECT_EQ(desktop_->LastMenu().menu, system);
  EXPECT_TRUE(GetMenuState(system, SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED);
  // SC_KEYMENU is the request that opened the menu, SC_MINIMIZE the choice made in it; both pass
  // through OwnerProc.
  EXPECT_EQ(owner_.sysCommands, (std::vector<WPARAM>{SC_KEYMENU, SC_MINIMIZE}));
  EXPECT_TRUE(IsIconic(hwnd_));
}

}  // namespace
