// The contact list boxes on the headless desktop with a client core: rows
// by group under their headings, the name order, keys, type-ahead, clicks
// and the click timer, the row menu's novice count, the rename stored on
// focus loss or ended by an arriving event, and moving a contact by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/BCNotify.h"
#include "core/CoreFixture.h"
#include "core/seams/BCMainWindowSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCRecordStore.h"
#include "platform/ctl/ListBoxRows.h"
#include "platform/ctl/WinControls.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"
#include "ui/BCContactListBox.h"
#include "ui/BCSharedGdi.h"

namespace {

constexpr UINT kListId = 3001;
constexpr UINT kKeyF2ForTests = 0x71;
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_SORT | LBS_NOTIFY |
                             LBS_WANTKEYBOARDINPUT;

// The main window's part: notes what the lists post and send, and starts a
// rename on the Rename command as the main window does.
class MainStandIn : public CWnd {
 public:
  struct Seen {
    UINT message;
    WPARAM wParam;
  };
  std::vector<Seen> seen;
  BCUserListBox* renameList = nullptr;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CLEAR_OTHER_SELECTION || message == WM_SHOW_WORK_MODE) seen.push_back({message, wParam});
    if (message == WM_COMMAND && (wParam == ID_CONTACT_DELETE || wParam == ID_CONTACT_RENAME)) {
      seen.push_back({message, wParam});
      if (wParam == ID_CONTACT_RENAME && renameList) renameList->StartRename();
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  int Count(UINT message) const {
    int n = 0;
    for (const Seen& s : seen) n += s.message == message;
    return n;
  }
};

int g_buttonPresses = 0;
int PressButton() { return ++g_buttonPresses; }

struct MenuOpened {
  DWORD number;
  int novice;
};
std::vector<MenuOpened> g_menus;
void RecordMenu(BCContactListBox*, BCContact* contact, POINT, int novice) {
  g_menus.push_back({contact->m_number, novice});
}

BCContactListBox* g_topList = nullptr;

class ContactListBoxTest : public coretest::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    ASSERT_TRUE(CreateSharedGdi());
    g_buttonPresses = 0;
    g_menus.clear();
    m_previousOpener = SetRowMenuOpener(RecordMenu);
    m_owner = MakeOwner(1001);
    m_owner->m_menuLeftClick = 0;
    m_owner->m_novice = 0;
    m_owner->m_allOptions = 0;
    ASSERT_TRUE(m_main.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400, 600, nullptr,
                                nullptr));
    m_main.ShowWindow(SW_SHOW);
    SetForegroundWindow(m_main.m_hWnd);
    m_desktop.Pump();
  }
  void TearDown() override {
    for (auto& list : m_lists) list.reset();
    m_main.DestroyWindow();
    m_desktop.Pump();
    SetRowMenuOpener(m_previousOpener);
    g_topList = nullptr;
    DeleteSharedGdi();
    CoreFixture::TearDown();
  }

  // A list of that kind with every group's heading registered.
  BCContactListBox& MakeList(int listKind, int height = 500) {
    m_lists.push_back(std::make_unique<BCContactListBox>(listKind));
    BCContactListBox& list = *m_lists.back();
    EXPECT_TRUE(list.Create(kListStyle, RECT{5, 5, 305, 5 + height}, &m_main, kListId + m_lists.size()));
    for (int group = 0; group <= 9; ++group) list.AddSeparator(new BCSeparatorItem(group));
    m_main.renameList = &list;
    ::SetFocus(list.m_hWnd);
    m_desktop.Pump();
    return list;
  }
  BCContact* Contact(DWORD uin, int kind, const char* nick) { return AddListed(uin, kind, nick); }

  // The rows as the list shows them: "[heading]", "<button>" or the name.
  static std::vector<std::string> Rows(const BCUserListBox& list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list.GetCount(); ++i) {
      BCListItem* item = list.ItemAt(i);
      std::string name = item->GetName() ? item->GetName() : "";
      if (item->m_tag == TAG_SEPR) name = "[" + name + "]";
      if (item->m_tag == TAG_BUTT) name = "<" + name + ">";
      rows.push_back(name);
    }
    return rows;
  }
  static std::string Selected(const BCUserListBox& list) {
    BCListItem* item = list.ItemAt(list.GetCurSel());
    return item ? item->GetName() : "";
  }
  POINT RowPoint(const BCUserListBox& list, int row) const {
    RECT r{};
    list.GetItemRect(row, &r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(list.m_hWnd, &p);
    return p;
  }
  void Click(const BCUserListBox& list, int row, platform::MouseButton button = platform::MouseButton::Left) {
    m_desktop.Click(RowPoint(list, row), button);
  }
  void Unread(BCContact* contact, const char* text) {
    contact->QueueUnreadEvent(new BCEventRecord(EVT_MESSAGE, contact->m_number, text));
  }

  platform::HeadlessDesktop m_desktop;
  MainStandIn m_main;
  BCOwner* m_owner = nullptr;
  std::vector<std::unique_ptr<BCContactListBox>> m_lists;
  BCRowMenuOpener m_previousOpener = nullptr;
  DWORD m_nextUin = 5000;
};

}  // namespace

// A heading shows exactly while its group has a record in the list; the
// groups follow their display order and the button rows come last.
TEST_F(ContactListBoxTest, HeadingsShowWhileTheirGroupHasRecords) {
  BCContactListBox& list = MakeList(kAllListKind);
  list.AddButton(new BCButtonItem(100, "Add", "Add", PressButton));
  BCContact* ann = Contact(2001, KIND_LISTED_OFFLINE, "Ann");
  BCContact* bob = Contact(2002, KIND_LISTED_ONLINE, "Bob");
  BCContact* cy = Contact(2003, KIND_NOT_IN_LIST, "Cy");
  BCContact* dee = Contact(2004, KIND_RANDOM, "Dee");
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> rows;
  } steps[] = {
      {"empty", [] {}, {"<Add>"}},
      {"first offline", [&] { EXPECT_EQ(list.AddRecord(ann), 1); }, {"[Offline]", "Ann", "<Add>"}},
      {"online first", [&] { EXPECT_EQ(list.AddRecord(bob), 1); }, {"[Online]", "Bob", "[Offline]", "Ann", "<Add>"}},
      {"not in list, random",
       [&] {
         EXPECT_EQ(list.AddRecord(dee), 3);
         EXPECT_EQ(list.AddRecord(cy), 3);
       },
       {"[Online]", "Bob", "[Not In List]", "Cy", "[Random]", "Dee", "[Offline]", "Ann", "<Add>"}},
      {"last online leaves", [&] { list.RemoveRecord(bob); },
       {"[Not In List]", "Cy", "[Random]", "Dee", "[Offline]", "Ann", "<Add>"}},
      {"moved to online",
       [&] { list.MoveRecordToGroup(ann, KIND_LISTED_ONLINE); },
       {"[Online]", "Ann", "[Not In List]", "Cy", "[Random]", "Dee", "<Add>"}},
      {"a record without a row", [&] { EXPECT_EQ(list.RemoveRecord(bob), -1); },
       {"[Online]", "Ann", "[Not In List]", "Cy", "[Random]", "Dee", "<Add>"}},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(Rows(list), s.rows) << s.what;
  }
  EXPECT_EQ(list.FindItemByGroup(100)->GetName(), std::string("Add"));
  // The first row of a group in the rows' order; none for a group without rows.
  EXPECT_EQ(list.FindItemByGroup(ann->m_group), list.ItemAt(0));
  EXPECT_EQ(list.FindItemByGroup(dee->m_group), list.ItemAt(4));
  EXPECT_EQ(list.FindItemByGroup(bob->m_group + 1000), nullptr);
  EXPECT_EQ(list.FindRow(bob), -1);
}

// Without the name flag a group keeps no order by name; switching the flag
// on sorts once (case-blind), and rows added later go where the control's
// search puts them. Hidden button rows stay hidden through a re-sort.
TEST_F(ContactListBoxTest, NameOrderOnlyWithTheFlagAndHiddenButtonsStayHidden) {
  BCContactListBox& list = MakeList(kAllListKind);
  list.AddButton(new BCButtonItem(100, "Add", "Add", PressButton));
  for (auto [uin, nick] : {std::pair{2001u, "carl"}, {2002u, "Abe"}, {2003u, "bea"}})
    list.AddRecord(Contact(uin, KIND_LISTED_OFFLINE, nick));
  std::vector<std::string> unsorted = Rows(list);
  EXPECT_NE(unsorted, (std::vector<std::string>{"[Offline]", "Abe", "bea", "carl", "<Add>"}));
  list.SetButtonRowsHidden(1);
  list.SetSorted(1);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"[Offline]", "Abe", "bea", "carl"}));
  list.SetButtonRowsHidden(0);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"[Offline]", "Abe", "bea", "carl", "<Add>"}));
  EXPECT_EQ(list.AddRecord(Contact(2004, KIND_LISTED_OFFLINE, "Bart")), 2) << "the row the name order gave it";
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"[Offline]", "Abe", "Bart", "bea", "carl", "<Add>"}));
  list.RebuildRows();
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"<Add>"}));
}

struct KeyRow {
  const char* what;
  int listKind;
  const char* start;  // the selected name before the key
  UINT key;
  const char* selected;
  int clearPosts;  // WM_CLEAR_OTHER_SELECTION posts
  WPARAM command;  // WM_COMMAND sent to the main window, 0 none
};

// Rows: [Online] Bob Cy [Offline] Dee Eve <Add>.
TEST_F(ContactListBoxTest, ListKeys) {
  const KeyRow rows[] = {
      {"All: Home skips the heading", kAllListKind, "Eve", VK_HOME, "Bob", 1, 0},
      {"All: End skips the button", kAllListKind, "Bob", VK_END, "Eve", 1, 0},
      {"All: Down skips a heading", kAllListKind, "Cy", VK_DOWN, "Dee", 1, 0},
      {"All: Up skips a heading", kAllListKind, "Dee", VK_UP, "Cy", 1, 0},
      {"All: Up at the top stays", kAllListKind, "Bob", VK_UP, "Bob", 0, 0},
      {"All: Page Down does nothing", kAllListKind, "Bob", VK_NEXT, "Bob", 0, 0},
      {"Online: Home keeps its meaning", kOnlineListKind, "Eve", VK_HOME, "Online", 0, 0},
      {"Online: End keeps its meaning", kOnlineListKind, "Bob", VK_END, "Add", 0, 0},
      {"Online: Down skips a heading", kOnlineListKind, "Cy", VK_DOWN, "Dee", 0, 0},
      {"Online: Down at the last user stays", kOnlineListKind, "Eve", VK_DOWN, "Eve", 0, 0},
      {"Delete sends the Delete command", kAllListKind, "Cy", VK_DELETE, "Cy", 0, ID_CONTACT_DELETE},
      {"owner list: Delete has no command", kOwnerListKind, "Cy", VK_DELETE, "Cy", 0, 0},
  };
  for (const KeyRow& r : rows) {
    BCContactListBox& list = MakeList(r.listKind);
    list.AddButton(new BCButtonItem(100, "Add", "Add", PressButton));
    for (auto [kind, nick] : {std::pair{0, "Bob"}, {0, "Cy"}, {2, "Dee"}, {2, "Eve"}})
      list.AddRecord(Contact(++m_nextUin, kind, nick));
    list.SetSorted(1);
    ASSERT_EQ(Rows(list), (std::vector<std::string>{"[Online]", "Bob", "Cy", "[Offline]", "Dee", "Eve", "<Add>"}));
    for (int i = 0; i < list.GetCount(); ++i) {
      if (Selected(list).empty() && list.ItemAt(i)->GetName() == std::string(r.start)) list.SetCurSel(i);
    }
    m_desktop.Pump();
    m_main.seen.clear();
    m_desktop.Key(r.key);
    EXPECT_EQ(Selected(list), r.selected) << r.what;
    EXPECT_EQ(m_main.Count(WM_CLEAR_OTHER_SELECTION), r.clearPosts) << r.what;
    EXPECT_EQ(m_main.Count(WM_COMMAND), r.command ? 1 : 0) << r.what;
    if (r.command) {
      EXPECT_EQ(m_main.seen.back().wParam, r.command) << r.what;
    }
    m_lists.back().reset();
    m_lists.pop_back();
  }
}

struct TypeRow {
  const char* what;
  const char* start;  // selected before, "" none
  std::vector<std::pair<std::string, DWORD>> typed;  // text, then a pause in ms
  const char* selected;
};

// Rows (by name): [Online] Sam Sid Sue Tom [Offline] sal Ted; Sue and Ted
// have waiting events.
TEST_F(ContactListBoxTest, TypeAheadAndSpace) {
  const TypeRow rows[] = {
      {"a letter finds the next name after the caret", "Sam", {{"s", 600}}, "Sid"},
      {"from the top when nothing is selected", "", {{"t", 600}}, "Tom"},
      {"a name of two letters, within 500 ms", "", {{"s", 100}, {"i", 600}}, "Sid"},
      {"the same letter three times steps to the third", "", {{"s", 100}, {"s", 100}, {"s", 600}}, "Sue"},
      {"the fourth press goes on to the other group", "", {{"s", 100}, {"s", 100}, {"s", 100}, {"s", 600}}, "sal"},
      {"a pause starts a new search after the caret", "", {{"s", 100}, {"s", 600}, {"s", 600}}, "Sue"},
      {"wrapping to the top", "sal", {{"s", 600}}, "Sam"},
      {"case-blind", "Tom", {{"S", 600}}, "sal"},
      {"no match keeps the selection", "Sam", {{"x", 600}}, "Sam"},
      {"space: the next waiting events", "Sam", {{" ", 600}}, "Sue"},
      {"space again goes on", "Sue", {{" ", 600}}, "Ted"},
      {"space wraps to the top", "Ted", {{" ", 600}}, "Sue"},
  };
  BCContactListBox& list = MakeList(kAllListKind);
  std::vector<BCContact*> made;
  for (auto [kind, nick] : {std::pair{0, "Sam"}, {0, "Sue"}, {0, "Sid"}, {0, "Tom"}, {2, "sal"}, {2, "Ted"}})
    made.push_back(Contact(++m_nextUin, kind, nick));
  Unread(made[1], "hi");
  Unread(made[5], "hi");
  for (BCContact* c : made) list.AddRecord(c);
  list.SetSorted(1);
  const std::vector<std::string> order = Rows(list);
  ASSERT_EQ(order, (std::vector<std::string>{"[Online]", "Sam", "Sid", "Sue", "Tom", "[Offline]", "sal", "Ted"}));
  for (const TypeRow& r : rows) {
    list.SetCurSel(-1);
    for (int i = 0; i < list.GetCount(); ++i) {
      if (list.ItemAt(i)->GetName() == std::string(r.start)) list.SetCurSel(i);
    }
    m_desktop.Advance(600);
    for (const auto& [text, pause] : r.typed) {
      m_desktop.Type(text);
      m_desktop.Advance(pause);
    }
    EXPECT_EQ(Selected(list), r.selected) << r.what << " in " << ::testing::PrintToString(order);
  }
}

// Moving a row to its group's top keeps the groups in their order; a list
// without headings moves it to the first row.
TEST_F(ContactListBoxTest, MovingToTheTopKeepsGroupOrder) {
  BCContactListBox& list = MakeList(kAllListKind);
  std::vector<BCContact*> made;
  for (auto [kind, nick] : {std::pair{0, "A"}, {0, "B"}, {0, "C"}, {2, "D"}, {2, "E"}})
    made.push_back(Contact(++m_nextUin, kind, nick));
  for (BCContact* c : made) list.AddRecord(c);
  list.SetSorted(1);
  struct Step {
    BCContact* moved;
    std::vector<std::string> rows;
  } steps[] = {
      {made[4], {"[Online]", "A", "B", "C", "[Offline]", "E", "D"}},
      {made[2], {"[Online]", "C", "A", "B", "[Offline]", "E", "D"}},
      {made[2], {"[Online]", "C", "A", "B", "[Offline]", "E", "D"}},
  };
  for (const Step& s : steps) {
    list.MoveRecordToGroupTop(s.moved);
    EXPECT_EQ(Rows(list), s.rows) << s.moved->GetName();
  }
  BCContactListBox plain(kOwnerListKind);
  ASSERT_TRUE(plain.Create(kListStyle, RECT{5, 5, 100, 100}, &m_main, kListId + 50));
  plain.AddRecord(made[0]);
  plain.AddRecord(made[3]);
  plain.MoveRecordToGroupTop(made[3]);
  EXPECT_EQ(Rows(plain), (std::vector<std::string>{"D", "A"}));
}

// A row already at its group's top (the sender of one event after another)
// stays: no row is relinked, nothing waits to be repainted, and a selected
// row stays selected.
TEST_F(ContactListBoxTest, ARowAtItsGroupsTopStaysPut) {
  BCContactListBox& list = MakeList(kAllListKind);
  std::vector<BCContact*> made;
  for (const char* nick : {"A", "B", "C"}) made.push_back(Contact(++m_nextUin, 0, nick));
  for (BCContact* c : made) list.AddRecord(c);
  list.SetSorted(1);
  list.MoveRecordToGroupTop(made[2]);
  list.SelectRecord(made[2]);
  const std::vector<std::string> rows = Rows(list);
  ::ValidateRect(list.m_hWnd, nullptr);
  const long long moved = platform::ctl::ListBoxWorkDone().moved;
  list.MoveRecordToGroupTop(made[2]);
  EXPECT_EQ(Rows(list), rows);
  EXPECT_EQ(platform::ctl::ListBoxWorkDone().moved, moved);
  RECT due{};
  EXPECT_FALSE(::GetUpdateRect(list.m_hWnd, &due, FALSE));
  EXPECT_EQ(list.GetSelectedContact(), made[2]);
}

struct ClickRow {
  const char* what;
  int row;  // -1: below the last row
  platform::MouseButton button;
  bool doubleClick;
  const char* selected;
  int clearPosts;
  int menus;
  int buttonPresses;
  int messageWindows;
};

// Rows: [Online] Bob Cy [Offline] Dee <Add>.
TEST_F(ContactListBoxTest, Clicks) {
  using platform::MouseButton;
  const ClickRow rows[] = {
      {"a left click on a heading selects nothing", 0, MouseButton::Left, false, "", 0, 0, 0, 0},
      {"below the last row nothing", -1, MouseButton::Left, false, "", 0, 0, 0, 0},
      {"a left click on a user selects him", 2, MouseButton::Left, false, "Cy", 1, 0, 0, 0},
      {"a button row runs its callback and leaves no selection", 5, MouseButton::Left, false, "", 0, 0, 1, 0},
      {"a right click on a user opens his menu", 1, MouseButton::Right, false, "Bob", 1, 1, 0, 0},
      {"a right click on a heading opens none", 3, MouseButton::Right, false, "", 0, 0, 0, 0},
      {"a double click runs the default action", 4, MouseButton::Left, true, "Dee", 1, 0, 0, 1},
  };
  for (const ClickRow& r : rows) {
    BCContactListBox& list = MakeList(kAllListKind, 200);
    list.AddButton(new BCButtonItem(100, "Add", "Add", PressButton));
    for (auto [kind, nick] : {std::pair{0, "Bob"}, {0, "Cy"}, {2, "Dee"}}) list.AddRecord(Contact(++m_nextUin, kind, nick));
    list.SetSorted(1);
    ASSERT_EQ(Rows(list), (std::vector<std::string>{"[Online]", "Bob", "Cy", "[Offline]", "Dee", "<Add>"}));
    m_desktop.Pump();
    m_main.seen.clear();
    g_menus.clear();
    g_buttonPresses = 0;
    s_messageWindows.clear();
    POINT at = r.row >= 0 ? RowPoint(list, r.row) : RowPoint(list, 5);
    if (r.row < 0) at.y += 40;
    if (r.doubleClick) {
      m_desktop.DoubleClick(at);
    } else {
      m_desktop.Click(at, r.button);
    }
    m_desktop.Advance(300);
    EXPECT_EQ(Selected(list), r.selected) << r.what;
    EXPECT_EQ(m_main.Count(WM_CLEAR_OTHER_SELECTION), r.clearPosts) << r.what;
    EXPECT_EQ(static_cast<int>(g_menus.size()), r.menus) << r.what;
    EXPECT_EQ(g_buttonPresses, r.buttonPresses) << r.what;
    EXPECT_EQ(static_cast<int>(s_messageWindows.size()), r.messageWindows) << r.what;
    m_lists.back().reset();
    m_lists.pop_back();
  }
}

struct TimerRow {
  const char* what;
  bool unread;
  bool doubleClick;
  DWORD wait;
  int menus;
};

// With "Menu Left Click" a left click opens the row menu when its timer
// runs out: 100 ms, or 200 ms for a contact with waiting events; a double
// click stops it.
TEST_F(ContactListBoxTest, MenuOnLeftClickTimer) {
  const TimerRow rows[] = {
      {"not before 100 ms", false, false, 90, 0},
      {"at 100 ms", false, false, 110, 1},
      {"waiting events: not at 110 ms", true, false, 110, 0},
      {"waiting events: at 200 ms", true, false, 210, 1},
      {"a double click opens no menu", false, true, 400, 0},
  };
  m_owner->m_menuLeftClick = 1;
  for (const TimerRow& r : rows) {
    BCContactListBox& list = MakeList(kAllListKind, 200);
    BCContact* bob = Contact(++m_nextUin, 0, "Bob");
    if (r.unread) Unread(bob, "hi");
    list.AddRecord(bob);
    m_desktop.Advance(1000);
    g_menus.clear();
    if (r.doubleClick) {
      m_desktop.DoubleClick(RowPoint(list, 1));
    } else {
      m_desktop.Click(RowPoint(list, 1));
    }
    m_desktop.Advance(r.wait);
    EXPECT_EQ(static_cast<int>(g_menus.size()), r.menus) << r.what;
    EXPECT_EQ(list.m_clickPending, r.menus || r.doubleClick ? 0 : 1) << r.what;
    m_lists.back().reset();
    m_lists.pop_back();
  }
}

// With "Novice" every right-click menu is the short one and counts; the
// 41st posts the simple-mode hint and starts the count again at 0.
TEST_F(ContactListBoxTest, TheSimpleModeHintOnThe41stShortMenu) {
  m_owner->m_novice = 1;
  m_owner->m_noviceCounter = 0;
  BCContactListBox& list = MakeList(kAllListKind, 200);
  list.AddRecord(Contact(++m_nextUin, 0, "Bob"));
  for (int n = 1; n <= 41; ++n) {
    m_desktop.Click(RowPoint(list, 1), platform::MouseButton::Right);
    EXPECT_EQ(m_main.Count(WM_SHOW_WORK_MODE), n == 41 ? 1 : 0) << n;
  }
  EXPECT_EQ(m_owner->m_noviceCounter, 0);
  ASSERT_EQ(g_menus.size(), 41u);
  EXPECT_EQ(g_menus.back().novice, 1);
  m_owner->m_noviceReminder = 1;
  m_owner->m_noviceCounter = 40;
  m_desktop.Click(RowPoint(list, 1), platform::MouseButton::Right);
  EXPECT_EQ(m_main.Count(WM_SHOW_WORK_MODE), 1) << "the reminder is off";
  EXPECT_EQ(m_owner->m_noviceCounter, 41);
}

// F2 starts the rename; the typed name is kept when the edit loses the
// focus, and the store holds it when it is read again from its files.
TEST_F(ContactListBoxTest, RenameIsStoredOnFocusLoss) {
  BCContactListBox& list = MakeList(kAllListKind, 200);
  BCContact* bob = Contact(++m_nextUin, 0, "Bob");
  list.AddRecord(bob);
  Click(list, 1);
  m_desktop.Key(kKeyF2ForTests);
  ASSERT_EQ(list.RenameRow(), 1);
  m_desktop.Type("Robert");
  ::SetFocus(list.m_hWnd);
  m_desktop.Pump();
  EXPECT_EQ(list.RenameRow(), -1);
  EXPECT_STREQ(bob->GetDisplayName(), "Robert");
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"[Online]", "Robert"}));

  g_OwnerDatabase.Close();
  char base[MAX_PATH + 16];
  std::snprintf(base, sizeof base, "%s\\%u", g_DatabaseFolder, m_owner->m_number);
  BCRecordStore store;
  store.Open(base, m_owner->m_number, 1, 5);
  ASSERT_TRUE(store.LoadIndex());
  BCIndexEntry* entry = store.FirstOfKey(static_cast<int>(bob->m_number));
  ASSERT_NE(entry, nullptr);
  BCContact read;
  ASSERT_TRUE(store.BeginRead());
  EXPECT_TRUE(store.LoadObject(entry, &read));
  store.EndRead();
  entry->m_object = nullptr;
  EXPECT_STREQ(read.GetDisplayName(), "Robert");
  store.Close();
}

// The rename edit lies over its row and shows the name whole, as tall as
// a heading's text, with nothing cut at the top or the bottom.
TEST_F(ContactListBoxTest, TheRenameEditShowsTheNameWhole) {
  BCContactListBox& list = MakeList(kAllListKind, 200);
  list.AddRecord(Contact(++m_nextUin, 0, "Bob"));
  Click(list, 1);
  m_desktop.Key(kKeyF2ForTests);
  ASSERT_EQ(list.RenameRow(), 1);
  m_desktop.Type("\xC3\x91\xC3\x85gjy|");
  m_desktop.Key(VK_HOME);
  m_desktop.Pump();
  HWND edit = GetDlgItem(list.m_hWnd, kRenameEditId);
  RECT client{};
  GetClientRect(edit, &client);
  MapWindowPoints(edit, nullptr, reinterpret_cast<POINT*>(&client), 2);
  int top = client.bottom, bottom = client.top;
  for (int y = client.top; y < client.bottom; ++y)
    for (int x = client.left + 4; x < client.right; ++x)  // right of the caret
      if (GetRValue(m_desktop.Pixel(x, y)) < 96) {
        top = std::min<int>(top, y);
        bottom = std::max<int>(bottom, y + 1);
      }
  TEXTMETRIC heading{};
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetHeaderFont()->GetSafeHandle());
  GetTextMetrics(dc, &heading);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  EXPECT_GT(top, client.top) << "the accents stand below the edit's top";
  EXPECT_LT(bottom, client.bottom) << "the descenders stand above its bottom";
  EXPECT_GE(bottom - top, heading.tmHeight - 2) << "as tall as a heading's text";
  const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
  EXPECT_TRUE(m_desktop.Snapshot(list.m_hWnd, std::string(dir ? dir : ".") + "/rename-row.png"));
}

struct EndRow {
  const char* what;
  std::function<void(BCContactListBox& list, BCContact* bob, BCContact* cy)> arrive;
};

// A rename ends without storing when rows change under it: an arriving
// event that moves another row to its group's top, a rebuild, an added or
// removed row. Neither name changes when the focus then moves.
TEST_F(ContactListBoxTest, ARenameEndsWhenRowsChangeUnderIt) {
  const EndRow rows[] = {
      {"an event for another contact of the group",
       [](BCContactListBox&, BCContact*, BCContact* cy) {
         auto* event = new BCEventRecord(EVT_MESSAGE, cy->m_number, "hello");
         cy->QueueUnreadEvent(event);
         NotifyNewEvent(cy, event);
       }},
      {"the rows are rebuilt", [](BCContactListBox& list, BCContact*, BCContact*) { list.RebuildRows(); }},
      {"a row is removed", [](BCContactListBox& list, BCContact*, BCContact* cy) { list.RemoveRecord(cy); }},
      {"the record is selected again", [](BCContactListBox& list, BCContact* bob, BCContact*) { list.SelectRecord(bob); }},
  };
  BCMainWindowOps ops = MainWindowOps();
  ops.MoveContactToTop = [](BCContact* c) {
    if (g_topList) g_topList->MoveRecordToGroupTop(c);
  };
  BCMainWindowOps previous = InstallMainWindowOps(ops);
  m_owner->m_allOptions = 8;  // an arriving event moves its row to the top
  for (const EndRow& r : rows) {
    BCContactListBox& list = MakeList(kAllListKind, 200);
    g_topList = &list;
    BCContact* bob = Contact(++m_nextUin, 0, "Bob");
    BCContact* cy = Contact(++m_nextUin, 0, "Cy");
    list.AddRecord(bob);
    list.AddRecord(cy);
    list.SetSorted(1);
    ASSERT_EQ(Rows(list), (std::vector<std::string>{"[Online]", "Bob", "Cy"}));
    Click(list, 1);
    m_desktop.Key(kKeyF2ForTests);
    ASSERT_EQ(list.RenameRow(), 1) << r.what;
    m_desktop.Type("Robert");
    r.arrive(list, bob, cy);
    m_desktop.Pump();
    EXPECT_EQ(list.RenameRow(), -1) << r.what;
    EXPECT_FALSE(m_desktop.Control(list.m_hWnd, kRenameEditId).visible) << r.what;
    ::SetFocus(m_main.m_hWnd);
    m_desktop.Pump();
    EXPECT_STREQ(bob->GetDisplayName(), "Bob") << r.what;
    EXPECT_STREQ(cy->GetDisplayName(), "Cy") << r.what;
    g_topList = nullptr;
    m_lists.back().reset();
    m_lists.pop_back();
  }
  InstallMainWindowOps(previous);
}

struct DropRow {
  const char* what;
  bool dragging;
  const char* dragged;
  int onto;  // row
  int answer;
  std::vector<std::string> rows;
  const char* selected;
};

// Rows: [Online] Bob Cy [Offline] Dee Eve Fay.
TEST_F(ContactListBoxTest, DroppingAContactWithinItsGroup) {
  const DropRow rows[] = {
      {"onto a row of its own group: moved there", true, "Fay", 4, 1,
       {"[Online]", "Bob", "Cy", "[Offline]", "Fay", "Dee", "Eve"}, "Fay"},
      {"downwards", true, "Dee", 6, 1, {"[Online]", "Bob", "Cy", "[Offline]", "Eve", "Dee", "Fay"}, "Dee"},
      {"onto a row of another group: nothing", true, "Fay", 1, 0,
       {"[Online]", "Bob", "Cy", "[Offline]", "Dee", "Eve", "Fay"}, ""},
      {"onto a heading: nothing", true, "Fay", 3, 0, {"[Online]", "Bob", "Cy", "[Offline]", "Dee", "Eve", "Fay"}, ""},
      {"no drag of this list runs", false, "Fay", 4, 0,
       {"[Online]", "Bob", "Cy", "[Offline]", "Dee", "Eve", "Fay"}, ""},
  };
  for (const DropRow& r : rows) {
    BCContactListBox& list = MakeList(kAllListKind, 200);
    BCContact* dragged = nullptr;
    for (auto [kind, nick] : {std::pair{0, "Bob"}, {0, "Cy"}, {2, "Dee"}, {2, "Eve"}, {2, "Fay"}}) {
      BCContact* c = Contact(++m_nextUin, kind, nick);
      list.AddRecord(c);
      if (std::string(nick) == r.dragged) dragged = c;
    }
    list.SetSorted(1);
    list.m_dragging = r.dragging ? 1 : 0;
    POINT at = RowPoint(list, r.onto);
    EXPECT_EQ(list.DropUser(dragged->m_number, dragged->m_group, dragged->GetDisplayName(), at.x, at.y), r.answer)
        << r.what;
    EXPECT_EQ(Rows(list), r.rows) << r.what;
    EXPECT_EQ(Selected(list), r.selected) << r.what;
    m_lists.back().reset();
    m_lists.pop_back();
  }
}

struct CaretKeyRow {
  const char* what;
  int menuLeftClick;
  UINT key;
  std::vector<UINT> modifiers;
  int messageWindows;
  int menus;
};

// Keys that act on the caret row as the mouse would there: Enter runs the
// default action, the Applications key and Shift+F10 open the row menu
// (with "Menu Left Click" the Applications key opens none).
TEST_F(ContactListBoxTest, KeysThatActAtTheCaretRow) {
  const CaretKeyRow rows[] = {
      {"Enter: the default action", 0, VK_RETURN, {}, 1, 0},
      {"Applications: the row menu", 0, 0x5D, {}, 0, 1},
      {"Applications with Menu Left Click: no row menu", 1, 0x5D, {}, 0, 0},
      {"Shift+F10: the row menu", 0, 0x79, {VK_SHIFT}, 0, 1},
  };
  for (const CaretKeyRow& r : rows) {
    m_owner->m_menuLeftClick = r.menuLeftClick;
    BCContactListBox& list = MakeList(kAllListKind, 200);
    list.AddRecord(Contact(++m_nextUin, 0, "Bob"));
    list.AddRecord(Contact(++m_nextUin, 2, "Dee"));
    m_desktop.Move(RowPoint(list, 3));
    list.SetCurSel(3);
    m_desktop.Pump();
    g_menus.clear();
    s_messageWindows.clear();
    m_desktop.Key(r.key, r.modifiers);
    m_desktop.Advance(300);
    EXPECT_EQ(static_cast<int>(s_messageWindows.size()), r.messageWindows) << r.what;
    EXPECT_EQ(static_cast<int>(g_menus.size()), r.menus) << r.what;
    if (!g_menus.empty()) {
      EXPECT_EQ(std::string(Selected(list)), "Dee") << r.what;
    }
    m_lists.back().reset();
    m_lists.pop_back();
  }
}

// With bit 0x08 of "All Options" a contact with waiting events goes before
// those without, in his group only.
TEST_F(ContactListBoxTest, WaitingEventsFirstWithTheOption) {
  struct {
    int options;
    std::vector<std::string> rows;
  } cases[] = {
      {0, {"[Online]", "Amy", "Ben", "Cal", "[Offline]", "Dan", "Eli"}},
      {8, {"[Online]", "Cal", "Amy", "Ben", "[Offline]", "Eli", "Dan"}},
  };
  for (const auto& c : cases) {
    m_owner->m_allOptions = c.options;
    BCContactListBox& list = MakeList(kAllListKind);
    std::vector<BCContact*> made;
    for (auto [kind, nick] : {std::pair{0, "Amy"}, {0, "Ben"}, {0, "Cal"}, {2, "Dan"}, {2, "Eli"}})
      made.push_back(Contact(++m_nextUin, kind, nick));
    Unread(made[2], "x");
    Unread(made[4], "y");
    for (BCContact* contact : made) list.AddRecord(contact);
    list.SetSorted(1);
    EXPECT_EQ(Rows(list), c.rows) << c.options;
    m_lists.back().reset();
    m_lists.pop_back();
  }
}

// A URL or files over a row: a contact whose list kind takes the action is
// selected and answered; anything else clears the selection.
TEST_F(ContactListBoxTest, DropTargetsForURLsAndFiles) {
  BCContactListBox& list = MakeList(kAllListKind, 200);
  list.AddRecord(Contact(++m_nextUin, KIND_LISTED_ONLINE, "Bob"));
  list.AddRecord(Contact(++m_nextUin, KIND_NOT_IN_LIST, "Cy"));
  ASSERT_EQ(Rows(list), (std::vector<std::string>{"[Online]", "Bob", "[Not In List]", "Cy"}));
  struct {
    const char* what;
    int row;
    int action;
    const char* answered;  // "" none
  } cases[] = {
      {"a listed contact takes files", 1, 0, "Bob"},
      {"one not in the list does not", 3, 0, ""},
      {"but he takes the other action", 3, 4, "Cy"},
      {"a heading takes nothing", 0, 4, ""},
  };
  for (const auto& c : cases) {
    list.SetCurSel(-1);
    POINT at = RowPoint(list, c.row);
    BCContact* answered = list.FindDropTarget(at.x, at.y, c.action);
    EXPECT_EQ(answered ? answered->GetDisplayName() : std::string(), c.answered) << c.what;
    EXPECT_EQ(Selected(list), c.answered) << c.what;
  }
  list.SetCurSel(1);
  list.DragLeft();
  EXPECT_EQ(Selected(list), "");
}

// A list that counts the rows it draws.
class CountingList : public BCContactListBox {
 public:
  CountingList() : BCContactListBox(kAllListKind) {}
  int drawn = 0;
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    ++drawn;
    BCContactListBox::DrawItem(item);
  }
};

// The main window's 500 ms tick redraws the picture strip of a list that
// holds records, so the event pictures blink; other lists and other ticks
// draw nothing.
TEST_F(ContactListBoxTest, TheBlinkTickRedrawsOnlyListsWithRecords) {
  struct {
    const char* what;
    bool record;
    UINT_PTR timer;
    bool drawn;
  } cases[] = {
      {"records, the blink tick", true, kBlinkTimerId, true},
      {"records, another tick", true, 777, false},
      {"buttons only", false, kBlinkTimerId, false},
  };
  for (const auto& c : cases) {
    CountingList list;
    ASSERT_TRUE(list.Create(kListStyle, RECT{5, 5, 305, 205}, &m_main, kListId + 60));
    list.AddSeparator(new BCSeparatorItem(0));
    list.AddButton(new BCButtonItem(100, "Add", "Add", PressButton));
    if (c.record) list.AddRecord(Contact(++m_nextUin, 0, "Bob"));
    m_desktop.Pump();
    list.drawn = 0;
    list.PostMessage(WM_TIMER, c.timer, 0);
    m_desktop.Pump();
    EXPECT_EQ(list.drawn > 0, c.drawn) << c.what;
  }
}

// An event's work on a long list, as the main window does it (the sender
// to his group's top, selected, his row redrawn): the next paint draws the
// rows that changed and looks at no other. The same sender again draws his
// row alone; another sender draws the rows from the group's top to the
// place he left, which moved down a row.
TEST_F(ContactListBoxTest, AnEventRepaintsOnlyTheRowsItChanged) {
  CountingList list;
  ASSERT_TRUE(list.Create(kListStyle, RECT{5, 5, 305, 505}, &m_main, kListId + 61));
  for (int group = 0; group <= 9; ++group) list.AddSeparator(new BCSeparatorItem(group));
  std::vector<std::string> names;
  for (int i = 0; i < 200; ++i) names.push_back("C" + std::to_string(1000 + i));
  std::vector<BCContact*> made;
  for (const std::string& name : names) made.push_back(Contact(++m_nextUin, 0, name.c_str()));
  for (BCContact* c : made) list.AddRecord(c);
  list.SetSorted(1);
  m_desktop.Pump();
  auto event = [&](BCContact* sender) {
    list.MoveRecordToGroupTop(sender);
    list.SelectRecord(sender);
    list.RedrawRecord(sender);
    list.drawn = 0;
    const long long looked = platform::ctl::ListBoxWorkDone().painted;
    m_desktop.Pump();
    return std::pair<int, long long>{list.drawn, platform::ctl::ListBoxWorkDone().painted - looked};
  };
  event(made[0]);
  EXPECT_EQ(event(made[0]), (std::pair<int, long long>{1, 1}));
  const int from = list.FindRow(made[5]);
  const int top = list.FindRow(made[0]);
  ASSERT_GT(from, top);
  const auto [drawn, looked] = event(made[5]);
  EXPECT_EQ(drawn, from - top + 1);
  EXPECT_EQ(looked, drawn);
  EXPECT_EQ(list.FindRow(made[5]), top);
  EXPECT_EQ(Selected(list), "C1005");
}

// The main window's calls: selecting a record announces the list kind;
// opening a row runs the default action for a user row only.
TEST_F(ContactListBoxTest, SelectingAndOpeningRows) {
  BCContactListBox& list = MakeList(kOnlineListKind, 200);
  BCContact* bob = Contact(++m_nextUin, 0, "Bob");
  BCContact* away = Contact(++m_nextUin, 2, "Off");
  list.AddRecord(bob);
  m_main.seen.clear();
  EXPECT_EQ(list.SelectRecord(bob), 1);
  EXPECT_EQ(list.SelectRecord(away), 0);
  m_desktop.Pump();
  ASSERT_EQ(m_main.Count(WM_CLEAR_OTHER_SELECTION), 1);
  EXPECT_EQ(m_main.seen[0].wParam, static_cast<WPARAM>(kOnlineListKind));
  EXPECT_EQ(list.GetSelectedContact(), bob);
  struct {
    int row;
    size_t opened;
  } cases[] = {{0, 0}, {5, 0}, {-1, 0}, {1, 1}};
  for (const auto& c : cases) {
    s_messageWindows.clear();
    list.OpenRow(c.row);
    EXPECT_EQ(s_messageWindows.size(), c.opened) << c.row;
  }
  RECT r{};
  EXPECT_EQ(list.GetSelectionScreenRect(&r), 1);
  EXPECT_EQ(r.bottom - r.top, 20);
  list.SetCurSel(0);
  EXPECT_EQ(list.GetSelectedContact(), nullptr) << "a heading row";
  EXPECT_EQ(list.RedrawRecord(away), -1);
  EXPECT_EQ(list.RedrawRecord(bob), 1);
}

// Future users have no number: the dragged one is found by his shown name,
// and only in the future users' group.
TEST_F(ContactListBoxTest, AFutureUserIsDroppedByName) {
  BCContactListBox& list = MakeList(kAllListKind, 200);
  BCContact first(KIND_FUTURE_USER, 0u, "Ann");
  BCContact second(KIND_FUTURE_USER, 0u, "Zed");
  list.AddRecord(&first);
  list.AddRecord(&second);
  list.SetSorted(1);
  ASSERT_EQ(Rows(list), (std::vector<std::string>{"[Future Users Watch]", "Ann", "Zed"}));
  list.m_dragging = 1;
  POINT onAnn = RowPoint(list, 1);
  EXPECT_EQ(list.DropUser(0, KIND_FUTURE_USER, "Nobody", onAnn.x, onAnn.y), 0);
  EXPECT_EQ(list.DropUser(0, KIND_FUTURE_USER, "Zed", onAnn.x, onAnn.y), 1);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"[Future Users Watch]", "Zed", "Ann"}));
  EXPECT_EQ(Selected(list), "Zed");
  list.RemoveRecord(&first);
  list.RemoveRecord(&second);
}
