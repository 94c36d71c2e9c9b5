/*
 * Popup menus are built, queried, changed and tracked on a headless desktop, and the messages
 * their owner window gets are checked along the way. The fixture creates the owner and points a
 * global log at its own record, which the window procedure fills while a menu is up. Tracking
 * blocks in a loop of its own, so a test first queues keys, clicks or a ready answer and then
 * opens the menu. Results come back as the chosen command, the owner's log and the desktop's
 * snapshot of the last menu. System menus and loading from resources are covered at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/HeadlessDesktop.h"
#include "platform/menu/WinMenus.h"
#include "platform/res/WinResourceLoad.h"

namespace {

// The owner's messages by kind, each list in order of arrival.
struct OwnerLog {
  // "M" or "D" followed by the item id, for measuring and drawing. Both share one list so that
  // their order can be compared.
  std::vector<std::string> events;
  std::vector<UINT> commands;
  std::vector<HELPINFO> help;
  std::vector<HMENU> initPopups;
};
OwnerLog* g_log = nullptr;

// WM_COMMAND, WM_HELP and WM_INITMENUPOPUP are logged and end here; messages without a case go to
// DefWindowProc.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // Every owner-drawn item gets the same fixed size, so the layout does not depend on fonts or
      // item data.
      mis->itemWidth = 100;
      mis->itemHeight = 20;
      g_log->events.push_back(std::string("M").append(std::to_string(mis->itemID)));
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      g_log->events.push_back(std::string("D").append(std::to_string(dis->itemID)));
      return TRUE;
    }
    case WM_COMMAND: g_log->commands.push_back(LOWORD(wParam)); return 0;
    // The structure is copied, since the pointer in lParam is good only while the message is
    // handled.
    case WM_HELP: g_log->help.push_back(*reinterpret_cast<HELPINFO*>(lParam)); return TRUE;
    case WM_INITMENUPOPUP: g_log->initPopups.push_back(reinterpret_cast<HMENU>(wParam)); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

class Menus : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop_ = std::make_unique<platform::HeadlessDesktop>();
    // Must come before CreateWindowEx, because OwnerProc writes through g_log without checking it.
    g_log = &log_;
    WNDCLASS wc{};
    wc.lpfnWndProc = &OwnerProc;
    wc.lpszClassName = "MenuOwner";
    RegisterClass(&wc);
    owner_ = CreateWindowEx(0, "MenuOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, nullptr,
                            nullptr, nullptr, nullptr);
    SetActiveWindow(owner_);
    desktop_->Pump();
  }
  void TearDown() override {
    DestroyWindow(owner_);
    desktop_->Pump();
    // Cleared only after the pump has delivered what was left for the owner window.
    g_log = nullptr;
    desktop_.reset();
  }
  // Owner-drawn 101, 102; an owner-drawn popup to {201 text, 202}; a
  // separator; text 103 "&Quit" greyed-free; text 104 disabled.
  HMENU Build(HMENU* sub = nullptr) {
    // The submenu belongs to the menu once appended: destroying the outer menu takes it along, so
    // tests destroy only the returned handle.
    HMENU s = CreatePopupMenu();
    AppendMenu(s, MF_STRING, 201, "&Alpha");
    AppendMenu(s, MF_STRING, 202, "Beta");
    SetMenuContextHelpId(s, 77);
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_OWNERDRAW, 101, reinterpret_cast<LPCSTR>(0x11));
    AppendMenu(m, MF_OWNERDRAW, 102, reinterpret_cast<LPCSTR>(0x12));
    // With MF_POPUP the id argument is the submenu's handle, which is why the popup is later
    // measured under a number made from that handle.
    AppendMenu(m, MF_OWNERDRAW | MF_POPUP, reinterpret_cast<UINT_PTR>(s), reinterpret_cast<LPCSTR>(0x13));
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, 103, "&Quit");
    AppendMenu(m, MF_STRING | MF_GRAYED, 104, "&Gone");
    SetMenuDefaultItem(m, 102, FALSE);
    SetMenuContextHelpId(m, 55);
    if (sub) *sub = s;
    return m;
  }
  // With TPM_RETURNCMD the result is the chosen command id, or 0 if nothing was chosen.
  UINT Track(HMENU m) {
    return static_cast<UINT>(TrackPopupMenu(m, TPM_RETURNCMD | TPM_RIGHTBUTTON, 100, 100, 0, owner_, nullptr));
  }

  std::unique_ptr<platform::HeadlessDesktop> desktop_;
  OwnerLog log_;
  HWND owner_ = nullptr;
};

TEST_F(Menus, ItemsByCommandAndByPositionWithTheirStates) {
  HMENU sub = nullptr;
  HMENU m = Build(&sub);
  EXPECT_EQ(GetMenuItemCount(m), 6);
  EXPECT_EQ(GetMenuItemID(m, 0), 101u);
  EXPECT_EQ(GetMenuItemID(m, 2), static_cast<UINT>(-1));  // a popup
  EXPECT_EQ(GetSubMenu(m, 2), sub);
  EXPECT_EQ(GetMenuItemID(m, 99), static_cast<UINT>(-1));
  EXPECT_EQ(GetMenuState(m, 104, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(m, 3, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
  // The count sits above the low byte: two items in the submenu give 2 after the shift by 8.
  EXPECT_EQ(GetMenuState(m, 2, MF_BYPOSITION) >> 8, 2u);  // a popup's state carries its item count
  EXPECT_EQ(GetMenuState(m, 999, MF_BYCOMMAND), static_cast<UINT>(-1));
  // By command searches the submenus too.
  EXPECT_EQ(CheckMenuItem(m, 202, MF_CHECKED), 0u);
  EXPECT_EQ(GetMenuState(sub, 1, MF_BYPOSITION) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(GetMenuDefaultItem(m, FALSE, 0), 102u);
  // TRUE asks for the position, and 102 is the second item, hence 1.
  EXPECT_EQ(GetMenuDefaultItem(m, TRUE, 0), 1u);
  EXPECT_TRUE(SetMenuDefaultItem(m, 4, TRUE));
  EXPECT_EQ(GetMenuDefaultItem(m, FALSE, 0), 103u);
  // The new item goes in front of 103 and takes its position 4, moving "&Quit" to 5.
  EXPECT_TRUE(InsertMenu(m, 103, MF_BYCOMMAND | MF_STRING, 105, "Before quit"));
  EXPECT_EQ(GetMenuItemID(m, 4), 105u);
  EXPECT_TRUE(ModifyMenu(m, 105, MF_BYCOMMAND | MF_STRING, 106, "Changed"));
  EXPECT_EQ(GetMenuItemID(m, 4), 106u);
  EXPECT_TRUE(RemoveMenu(m, 2, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(sub));  // removed, not destroyed
  EXPECT_TRUE(AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Sub"));
  // One item was inserted, one removed and one appended, so there are 7 and the last position is
  // 6. Unlike RemoveMenu, DeleteMenu destroys the submenu too.
  EXPECT_TRUE(DeleteMenu(m, GetMenuItemCount(m) - 1, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub));
  EXPECT_FALSE(DeleteMenu(m, 999, MF_BYCOMMAND));
  EXPECT_TRUE(DestroyMenu(m));
  EXPECT_FALSE(IsMenu(m));
}

TEST_F(Menus, StringCopiesAreBoundedByTheBufferAndTerminated) {
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 1, "Caf\xC3\xA9 menu");  // "Café menu"
  // Five bytes leave four for text after the terminator. "Caf" uses three and é needs two, so
  // copying stops at three.
  char buf[5];
  std::memset(buf, 'x', sizeof(buf));
  EXPECT_EQ(GetMenuString(m, 1, buf, 5, MF_BYCOMMAND), 3);  // never cut inside the é
  EXPECT_STREQ(buf, "Caf");
  char big[64];
  EXPECT_EQ(GetMenuString(m, 0, big, sizeof(big), MF_BYPOSITION), 10);
  EXPECT_STREQ(big, "Caf\xC3\xA9 menu");
  // Without a buffer the call gives the text's full length in bytes: 3 for "Caf", 2 for é, 5 for "
  // menu".
  EXPECT_EQ(GetMenuString(m, 0, nullptr, 0, MF_BYPOSITION), 10);
  EXPECT_EQ(GetMenuString(m, 7, big, sizeof(big), MF_BYPOSITION), 0);
  DestroyMenu(m);
}

TEST_F(Menus, OwnerDrawnItemsAreAllMeasuredBeforeTheFirstDrawAndThePopupByHandle) {
  HMENU sub = nullptr;
  HMENU m = Build(&sub);
  desktop_->Script([&] { desktop_->Key(VK_ESCAPE); });
  EXPECT_EQ(Track(m), 0u);
  // Item ids are UINT, so the handle is narrowed the same way before comparing.
  UINT subId = static_cast<UINT>(reinterpret_cast<UINT_PTR>(sub));
  std::vector<std::string> measures(log_.events.begin(), log_.events.begin() + 3);
  EXPECT_EQ(measures, (std::vector<std::string>{"M101", "M102", std::string("M").append(std::to_string(subId))}));
  ASSERT_GT(log_.events.size(), 3u);
  // No measuring may follow once drawing has begun; all later events must be draws.
  for (size_t i = 3; i < log_.events.size(); ++i) EXPECT_EQ(log_.events[i][0], 'D') << log_.events[i];
  const platform::MenuSnapshot& snap = desktop_->LastMenu();
  ASSERT_EQ(snap.items.size(), 6u);
  EXPECT_TRUE(snap.items[2].measured);
  EXPECT_EQ(snap.items[2].id, subId);
  EXPECT_EQ(snap.items[2].itemData, 0x13u);
  EXPECT_EQ(snap.items[2].submenu.size(), 2u);
  EXPECT_EQ(snap.items[2].submenuHelpId, 77u);
  EXPECT_TRUE(snap.items[1].isDefault);
  EXPECT_EQ(snap.defaultPosition, 1);
  EXPECT_EQ(snap.helpId, 55u);
  // The tracked menu itself is announced to the owner before any submenu.
  EXPECT_EQ(log_.initPopups.front(), m);
  DestroyMenu(m);
}

// Keys to press in order and the command expected, 0 for none. Letters stand for typed characters,
// other values for virtual keys.
struct KeyCase {
  const char* name;
  std::vector<UINT> keys;
  UINT expected;
};

TEST_F(Menus, KeysChooseACommandOrNothing) {
  const std::vector<KeyCase> cases = {
      {"down twice and enter", {VK_DOWN, VK_DOWN, VK_RETURN}, 102},
      {"up wraps to the last, greyed is not chosen, then esc", {VK_UP, VK_RETURN, VK_ESCAPE}, 0},
      {"right into the submenu", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}, 202},
      {"left leaves the submenu", {VK_HOME, VK_DOWN, VK_DOWN, VK_RIGHT, VK_LEFT, VK_DOWN, VK_RETURN}, 103},
      {"access key", {'Q'}, 103},
      {"esc", {VK_ESCAPE}, 0},
  };
  // In the submenu case three Downs reach the popup, Right opens it on 201, and Down moves to 202.
  // In the next one Left returns to the popup, and Down skips the separator to land on 103.
  for (const KeyCase& c : cases) {
    HMENU m = Build();
    for (UINT k : c.keys) {
      // Letters go through Type in lower case, 'Q' becoming "q", so the access key is matched
      // without regard to case.
      if (k >= 'A' && k <= 'Z')
        desktop_->Script([this, k] { desktop_->Type(std::string(1, static_cast<char>(k - 'A' + 'a'))); });
      else
        desktop_->Script([this, k] { desktop_->Key(k); });
    }
    EXPECT_EQ(Track(m), c.expected) << c.name;
    EXPECT_EQ(desktop_->LastMenu().result, c.expected) << c.name;
    // Once tracking has returned, no menu window may remain registered as the tracked one.
    EXPECT_EQ(platform::TrackedMenuWindow(), nullptr);
    DestroyMenu(m);
  }
  EXPECT_EQ(desktop_->UnexpectedModals(), 0);
}

TEST_F(Menus, MouseClickChoosesAndAClickOutsideChoosesNothing) {
  HMENU m = Build();
  // The item's rectangle can be asked for only while the menu is up, so the lookup is part of the
  // script and not done beforehand.
  desktop_->Script([this] {
    RECT r;
    ASSERT_TRUE(platform::TrackedItemRect(4, &r));
    desktop_->Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  });
  EXPECT_EQ(Track(m), 103u);
  // This point lies outside both the menu and the owner window.
  desktop_->Script([this] { desktop_->Click(POINT{900, 700}); });
  EXPECT_EQ(Track(m), 0u);
  // A greyed item clicked chooses nothing; the menu stays up until Esc.
  desktop_->Script([this] {
    RECT r;
    ASSERT_TRUE(platform::TrackedItemRect(5, &r));
    desktop_->Click(POINT{r.left + 5, r.top + 5});
  });
  desktop_->Script([this] { desktop_->Key(VK_ESCAPE); });
  EXPECT_EQ(Track(m), 0u);
  DestroyMenu(m);
}

TEST_F(Menus, WithoutReturnCmdTheCommandIsPostedToTheOwner) {
  HMENU m = Build();
  desktop_->Script([this] { desktop_->Type("q"); });
  EXPECT_TRUE(TrackPopupMenu(m, TPM_RIGHTBUTTON, 50, 50, 0, owner_, nullptr));
  // The command is posted, not sent, so it reaches OwnerProc only when the queue is pumped.
  desktop_->Pump();
  EXPECT_EQ(log_.commands, std::vector<UINT>{103});
  DestroyMenu(m);
}

TEST_F(Menus, F1OverAnItemGivesMenuItemHelp) {
  HMENU m = Build();
  // End selects the last item, 104, and Up moves to 103, the item F1 then asks about.
  desktop_->Script([this] { desktop_->Key(VK_END); });
  desktop_->Script([this] { desktop_->Key(VK_UP); });
  desktop_->Script([this] { desktop_->Key(VK_F1); });
  desktop_->Script([this] { desktop_->Key(VK_ESCAPE); });
  EXPECT_EQ(Track(m), 0u);
  ASSERT_EQ(log_.help.size(), 1u);
  EXPECT_EQ(log_.help[0].iContextType, HELPINFO_MENUITEM);
  EXPECT_EQ(log_.help[0].iCtrlId, 103);
  EXPECT_EQ(log_.help[0].hItemHandle, reinterpret_cast<HANDLE>(m));
  // The context id is the one set on the menu as a whole, 55.
  EXPECT_EQ(log_.help[0].dwContextId, 55u);
  DestroyMenu(m);
}

TEST_F(Menus, TheTestHookAnswersAMeasuredMenu) {
  HMENU m = Build();
  // The answer serves one tracking only, as the second Track shows by returning 0. Items are still
  // measured although no key is pressed.
  desktop_->AnswerMenu(101);
  EXPECT_EQ(Track(m), 101u);
  EXPECT_TRUE(desktop_->LastMenu().items[0].measured);
  EXPECT_EQ(desktop_->UnexpectedModals(), 0);
  // Without a script or an answer the loop ends choosing nothing.
  EXPECT_EQ(Track(m), 0u);
  DestroyMenu(m);
}

TEST_F(Menus, SystemMenuAndLoadedMenus) {
  HMENU sys = GetSystemMenu(owner_, FALSE);
  ASSERT_TRUE(IsMenu(sys));
  EXPECT_EQ(GetSystemMenu(owner_, FALSE), sys);
  EXPECT_NE(GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
  // TRUE resets the window to the standard system menu: the call returns null, and the old handle
  // stops being a menu.
  EXPECT_EQ(GetSystemMenu(owner_, TRUE), nullptr);
  EXPECT_FALSE(IsMenu(sys));
  EXPECT_EQ(LoadMenu(nullptr, MAKEINTRESOURCE(1)), nullptr);  // no such menu resource
}

}  // namespace
