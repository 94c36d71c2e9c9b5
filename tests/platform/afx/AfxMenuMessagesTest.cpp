// CMenu's item records and the message-map entries of the menu messages,
// driven by real menus in the headless desktop.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/AfxMenu.h"
#include "platform/display/HeadlessDesktop.h"

namespace {

TEST(CMenuItemInfo, TheWrappersReadWriteAndInsertByCommandAndByPosition) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 10, "&Open");
  menu.AppendMenu(MF_STRING, 11, "&Close");

  // The mask names the fields the call reads, so each field set below needs its bit here. The size
  // has to be filled in too, as the refusals at the end of the test show.
  MENUITEMINFO add{};
  add.cbSize = sizeof add;
  add.fMask = MIIM_ID | MIIM_STRING | MIIM_DATA | MIIM_STATE;
  add.wID = 12;
  add.dwTypeData = const_cast<LPSTR>("R\xC3\xA9glages");
  add.dwItemData = 99;
  add.fState = MFS_CHECKED;
  // The menu holds 10, 11 at this point, so position 1 puts the new item between them: 10, 12, 11.
  ASSERT_TRUE(menu.InsertMenuItem(1, &add, TRUE));  // before position 1
  add.wID = 13;
  add.dwTypeData = const_cast<LPSTR>("Help");
  add.fState = 0;
  // With the third argument left out, 10 is read as a command, not as a position. The new item
  // goes before that command, which gives 13, 10, 12, 11.
  ASSERT_TRUE(menu.InsertMenuItem(10, &add));  // before command 10
  std::vector<UINT> ids;
  for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) ids.push_back(menu.GetMenuItemID(static_cast<int>(i)));
  EXPECT_EQ(ids, (std::vector<UINT>{13, 10, 12, 11}));

  // The size passed in cch counts bytes and includes the closing null. The accented text needs R,
  // two bytes for the letter after it and more, so with cch 3 only "R" comes back instead of half
  // a character.
  struct Case {
    UINT item;
    BOOL byPosition;
    UINT cch;
    const char* text;
    ULONG_PTR data;
  } cases[] = {{12, FALSE, 32, "R\xC3\xA9glages", 99}, {2, TRUE, 32, "R\xC3\xA9glages", 99},
               {12, FALSE, 3, "R", 99},  // the e-acute does not fit whole
               {1, TRUE, 32, "&Open", 0}};
  for (const Case& c : cases) {
    char buffer[40];
    // The filler makes a write past the given size visible: the byte at index cch must still be
    // 'x'. The buffer has 40 bytes, so index 32 is still inside it.
    std::memset(buffer, 'x', sizeof buffer);
    MENUITEMINFO get{};
    get.cbSize = sizeof get;
    get.fMask = MIIM_STRING | MIIM_DATA | MIIM_STATE;
    get.dwTypeData = buffer;
    get.cch = c.cch;
    ASSERT_TRUE(menu.GetMenuItemInfo(c.item, &get, c.byPosition)) << c.item;
    EXPECT_STREQ(buffer, c.text) << c.item;
    EXPECT_EQ(buffer[c.cch], 'x') << c.item;
    EXPECT_EQ(get.dwItemData, c.data) << c.item;
  }

  MENUITEMINFO set{};
  set.cbSize = sizeof set;
  set.fMask = MIIM_STATE;
  set.fState = MFS_GRAYED;
  // Position 0 is command 13 after the inserts above, which is why the state is read back through
  // 13.
  ASSERT_TRUE(menu.SetMenuItemInfo(0, &set, TRUE));
  EXPECT_TRUE(menu.GetMenuState(13, MF_BYCOMMAND) & MF_GRAYED);
  ASSERT_TRUE(menu.SetMenuItemInfo(11, &set));
  EXPECT_TRUE(menu.GetMenuState(11, MF_BYCOMMAND) & MF_GRAYED);

  // No such item, or a record of the wrong size: refused.
  MENUITEMINFO get{};
  get.cbSize = sizeof get;
  get.fMask = MIIM_ID;
  EXPECT_FALSE(menu.GetMenuItemInfo(77, &get));
  // Four items take positions 0 to 3, so 4 is the first one beyond the end.
  EXPECT_FALSE(menu.GetMenuItemInfo(4, &get, TRUE));
  EXPECT_FALSE(menu.SetMenuItemInfo(77, &set));
  set.cbSize = 7;
  EXPECT_FALSE(menu.SetMenuItemInfo(11, &set));
  // A refused insert must leave the menu as it was; the count of 4 below confirms it.
  EXPECT_FALSE(menu.InsertMenuItem(0, &set, TRUE));
  EXPECT_EQ(menu.GetMenuItemCount(), 4u);
}

TEST(CMenuItemInfo, FromHandleGivesTheOwnObjectOrATemporaryThatLeavesTheMenu) {
  CMenu own;
  ASSERT_TRUE(own.CreatePopupMenu());
  HMENU sub = ::CreatePopupMenu();
  // With MF_POPUP the id argument carries the submenu's handle. The submenu then belongs to the
  // parent menu, so the test does not destroy it itself.
  own.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "More");
  EXPECT_EQ(CMenu::FromHandle(own), &own);
  EXPECT_EQ(CMenu::FromHandle(nullptr), nullptr);
  CMenu* temp = own.GetSubMenu(0);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->m_hMenu, sub);
  EXPECT_EQ(CMenu::FromHandle(sub), temp);  // one temporary per handle
  EXPECT_EQ(CMenu::FromHandlePermanent(sub), nullptr);
  EXPECT_EQ(own.GetSubMenu(5), nullptr);
  // From here on temp must not be used, so the checks below go through the raw handles.
  CWnd::DeleteTempMap();  // the loop does this when idle
  // An empty menu counts 0 while an invalid handle gives -1, so 0 tells the two apart.
  EXPECT_EQ(::GetMenuItemCount(sub), 0);  // the menu is still there
  EXPECT_NE(::GetMenuState(own, 0, MF_BYPOSITION), static_cast<UINT>(-1));
}

// A window whose map takes the four menu messages.
class MenuWnd : public CWnd {
 public:
  std::vector<std::string> heard;
  LRESULT menuCharAnswer = 0;

 protected:
  // Greying command 2 here lets a test see that the handler was given the real menu, since the
  // change can be read back after tracking.
  afx_msg void OnInitMenu(CMenu* menu) {
    heard.push_back("init " + Name(menu));
    menu->EnableMenuItem(2, MF_BYCOMMAND | MF_GRAYED);
  }
  afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) {
    heard.push_back("popup " + Name(popup) + " " + std::to_string(index) + (sysMenu ? " system" : ""));
  }
  afx_msg void OnSysCommand(UINT id, LPARAM lParam) {
    // The system uses the low four bits of the id for itself, so they are masked off before
    // comparing. For example, 0xF022 is recorded as 0xF020, which is SC_MINIMIZE.
    heard.push_back("syscommand " + std::to_string(id & 0xFFF0));
    CWnd::OnSysCommand(id, lParam);  // the default handling goes on
  }
  afx_msg LRESULT OnMenuChar(UINT ch, UINT flags, CMenu* menu) {
    heard.push_back(std::string("char ") + static_cast<char>(ch) + (flags & MF_POPUP ? " popup " : " ") + Name(menu));
    return menuCharAnswer;
  }

 public:
  HMENU main = nullptr, sub = nullptr;

 private:
  // Handles are compared, not object addresses, because the map may pass a temporary CMenu that
  // stands for the same menu.
  std::string Name(CMenu* menu) const {
    if (!menu) return "none";
    if (menu->m_hMenu == main) return "main";
    if (menu->m_hMenu == sub) return "sub";
    if (menu->m_hMenu == ::GetSystemMenu(m_hWnd, FALSE)) return "system";
    return "other";
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MenuWnd, CWnd)
  ON_WM_INITMENU()
  ON_WM_INITMENUPOPUP()
  ON_WM_SYSCOMMAND()
  ON_WM_MENUCHAR()
END_MESSAGE_MAP()

class MenuMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop_ = std::make_unique<platform::HeadlessDesktop>();
    ASSERT_TRUE(wnd_.CreateEx(0, nullptr, "menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                              nullptr));
    SetForegroundWindow(wnd_);
    desktop_->Pump();
    menu_.CreatePopupMenu();
    sub_.CreatePopupMenu();
    menu_.AppendMenu(MF_STRING, 1, "&One");
    menu_.AppendMenu(MF_STRING, 2, "&Two");
    sub_.AppendMenu(MF_OWNERDRAW, 5, nullptr);
    menu_.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub_.m_hMenu), "&More");
    wnd_.main = menu_;
    wnd_.sub = sub_;
  }
  void TearDown() override {
    // The window goes first, while the desktop it lives on still exists. The pump then clears what
    // is left in the queue before the desktop is ended.
    wnd_.DestroyWindow();
    desktop_->Pump();
    EXPECT_EQ(desktop_->UnexpectedModals(), 0);
    desktop_.reset();
  }
  // TPM_RETURNCMD makes the call return the chosen command, or 0 if the menu closes without a
  // choice.
  UINT Track() {
    return static_cast<UINT>(menu_.TrackPopupMenu(TPM_RETURNCMD, 150, 150, &wnd_));
  }
  std::unique_ptr<platform::HeadlessDesktop> desktop_;
  MenuWnd wnd_;
  CMenu menu_, sub_;
};

TEST_F(MenuMessages, InitMenuAndInitMenuPopupReachTheMapBeforeTheMenuShows) {
  // The steps are queued first because Track does not return until the menu has closed. One escape
  // closes the submenu and the next closes the main menu.
  desktop_->Script([&] { desktop_->Type("m"); });  // opens More
  desktop_->Script([&] { desktop_->Key(VK_ESCAPE); });
  desktop_->Script([&] { desktop_->Key(VK_ESCAPE); });
  EXPECT_EQ(Track(), 0u);
  // The 2 is the position of More, after One and Two.
  EXPECT_EQ(wnd_.heard, (std::vector<std::string>{"init main", "popup main 0", "popup sub 2"}));
  EXPECT_TRUE(menu_.GetMenuState(2, MF_BYCOMMAND) & MF_GRAYED);
}

// The letter q is no item's mnemonic, so the menu asks its owner. MNC_EXECUTE with 0 in the low
// word picks position 0, which is command 1; MNC_CLOSE ends the menu with no choice, so Track
// gives 0.
TEST_F(MenuMessages, MenuCharAsksTheMapAndItsAnswerChooses) {
  struct Case {
    LRESULT answer;
    UINT chosen;
  } cases[] = {{MAKELRESULT(0, MNC_EXECUTE), 1}, {MAKELRESULT(0, MNC_CLOSE), 0}};
  for (const Case& c : cases) {
    wnd_.heard.clear();
    wnd_.menuCharAnswer = c.answer;
    desktop_->Script([&] { desktop_->Type("q"); });
    EXPECT_EQ(Track(), c.chosen);
    // Each run hears the init and popup messages before the character, so the size is asserted
    // before index 2 is read.
    ASSERT_EQ(wnd_.heard.size(), 3u);
    EXPECT_EQ(wnd_.heard[2], "char q popup main");
  }
}

TEST_F(MenuMessages, TheSystemMenuComesAsSysCommandThroughTheMap) {
  // The choice must be set up before the message is sent, because handling SC_KEYMENU opens the
  // system menu, which then takes it.
  desktop_->AnswerMenu(SC_MINIMIZE);
  wnd_.SendMessage(WM_SYSCOMMAND, SC_KEYMENU, 0);
  desktop_->Pump();
  EXPECT_EQ(wnd_.heard, (std::vector<std::string>{"syscommand " + std::to_string(SC_KEYMENU), "init system",
                                                  "popup system 0 system",
                                                  "syscommand " + std::to_string(SC_MINIMIZE)}));
  EXPECT_TRUE(wnd_.IsIconic());  // the default handling ran
}

}  // namespace
