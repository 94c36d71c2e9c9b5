// The contact menus as a right click on a row of a contact list opens
// them: the items in order, their flags and the default item, by list
// kind, number, unread and stored events, status, home page, browser and
// simple mode; and the simple-mode command's count across a restart.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCFloatingWindows.h"
#include "core/CoreFixture.h"
#include "core/seams/BCDesktopSeam.h"
#include "core/seams/BCMainWindowSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCListOfData.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPrefs.h"
#include "data/BCReminder.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/menu/WinMenus.h"
#include "ui/BCContactListBox.h"
#include "ui/BCContactDragDrop.h"
#include "ui/BCFloatingWnd.h"
#include "ui/BCMainWnd.h"
#include "ui/BCMenuHelp.h"
#include "ui/BCMenuItem.h"
#include "ui/BCMenuItems.h"
#include "ui/BCOwnerDrawMenu.h"
#include "ui/BCPopupMenus.h"
#include "ui/BCSharedGdi.h"

namespace {

// LBS_SORT lets the list choose where a row lands, so code that needs a row's position takes the
// index AddRecord answers and doesn't count insertions.
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_SORT | LBS_NOTIFY |
                             LBS_WANTKEYBOARDINPUT;

// The main window's part: measures the menu items it owns.
class MenuOwner : public CWnd {
 public:
  // Each helper answers whether the request was for one of its menu items; a request it declines
  // goes on to CWnd. The list in OpenMenu is an owner-drawn child of this window, so measure and
  // draw requests for list rows arrive here as well.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_MEASUREITEM && MeasureMenuItemRequest(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)))
      return TRUE;
    if (message == WM_DRAWITEM && CMenu::DispatchDrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam))) return TRUE;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// What the HasBrowser operation installed in SetUp answers. It is a global because that operation
// is a lambda without captures. SetUp doesn't reset it, so a test whose expected items depend on a
// browser sets it before opening the menu.
int g_browser = 0;

// One item: its id ("-" a separator, "id>" a popup), then "#" for a
// heading, "~" greyed, "+" checked.
std::string Describe(const platform::MenuItemSnapshot& item) {
  // An owner-drawn separator isn't reduced to "-": it goes on and is written with its id, as a
  // command is.
  if ((item.flags & MF_SEPARATOR) && !(item.flags & MF_OWNERDRAW)) return "-";
  std::string text;
  if (item.submenuHandle) {
    // A popup carries a menu handle where a command has its id, so its id is recovered by
    // comparing the item data with the shared menu items. A popup outside this set falls back to
    // its text, as in "Mode>" or "Quick Dial>"; an id added here changes the expected strings that
    // name the popup by text.
    for (int id : {61206, 61643, 61211, 61209, 61217, 61219, 61756, 61232}) {
      if (item.itemData == reinterpret_cast<ULONG_PTR>(FindMenuItem(id))) text = std::to_string(id) + ">";
    }
    if (text.empty()) text = item.text + ">";
  } else {
    text = std::to_string(item.id);
  }
  // Grey wins over disabled, so "#" means disabled without being greyed. The check mark is tested
  // apart from both and comes last, so a greyed, checked item would read "~+".
  if (item.flags & MF_GRAYED) {
    text += "~";
  } else if (item.flags & MF_DISABLED) {
    text += "#";
  }
  if (item.flags & MF_CHECKED) text += "+";
  return text;
}
// Joins the items with single spaces. An empty menu gives the empty string, which the tables use
// as a valid expectation. Submenus aren't descended into: a popup shows here as one word, and its
// contents need a call of their own.
std::string Describe(const std::vector<platform::MenuItemSnapshot>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : " ") + Describe(item);
  return out;
}

// "@" in an expected menu stands for the menu-data library's heading and
// links.
std::string WithWebLinks(std::string items) {
  // The heading comes first, then consecutive ids from GetMenuSystemStart(). With a start of S and
  // two links the text is the heading with "#", then S and S+1.
  std::string links = std::to_string(GetMenuSystemSeperator()) + "#";
  for (int i = 0; i < BCMenuConectedToURL::GetNumberOfMenus(); ++i)
    links += " " + std::to_string(GetMenuSystemStart() + static_cast<UINT>(i));
  const std::size_t at = items.find('@');
  // A text without "@" comes back unchanged, so the contact table can pass all its rows through
  // here, although just the owner's rows have the mark. One "@" is replaced, the first.
  if (at != std::string::npos) items.replace(at, 1, links);
  return items;
}

// One case of the contact table. Make turns kind, number, events, status and home page into a
// contact; browser and novice go to g_browser and the owner before the menu opens. A defaultItem
// of 0 means a menu was tracked without a default, which differs from the -1 OpenMenu leaves when
// it saw no tracked menu.
struct MenuRow {
  const char* what;
  int kind;
  DWORD number;
  bool unread;
  bool stored;
  DWORD status;
  const char* homepage;
  int browser;
  int novice;
  const char* items;
  int defaultItem;
};

// Gives each test a headless desktop, a main window that can own menus, a current owner and the
// installed menu code. Tests open a menu and then compare the snapshot the desktop kept of it.
// Owner, browser answer and prefs are shared state that the menu code reads at opening time, so
// they are set before the click or the Show call.
class PopupMenusTest : public coretest::CoreFixture {
 protected:
  // The GDI objects exist before the menu items are built, and TearDown releases the two in the
  // opposite order.
  void SetUp() override {
    CoreFixture::SetUp();
    ASSERT_TRUE(CreateSharedGdi());
    InitMenuItems();
    InstallPopupMenus();
    // Starts from the operations now in place and replaces one of them, so the rest of the desktop
    // service behaves as before.
    BCDesktopOps service = DesktopOps();
    service.HasBrowser = [] { return g_browser; };
    m_previousService = InstallDesktopOps(service);
    m_owner = MakeOwner(1001);
    m_owner->m_menuLeftClick = 0;
    m_owner->m_novice = 0;
    // The simple-mode command is added to the full menu while this count is below 10. Starting at
    // 10 keeps 61816 out of the expected menus; the test of that command sets the count back to 0.
    m_owner->m_noviceCounter = 10;
    ASSERT_TRUE(m_main.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400, 600, nullptr,
                                nullptr));
    SetForegroundWindow(m_main.m_hWnd);
    m_desktop.Pump();
  }
  // The window is destroyed and the queue drained while the contacts still exist, so no late
  // message can reach a freed contact. The row menu opener is cleared before the menu items are
  // freed.
  void TearDown() override {
    m_main.DestroyWindow();
    m_desktop.Pump();
    m_contacts.clear();
    InstallDesktopOps(m_previousService);
    SetRowMenuOpener(nullptr);
    FreeMenuItems();
    DeleteSharedGdi();
    CoreFixture::TearDown();
  }

  // Right-clicks the contact's row of a real list; answers the menu with
  // nothing after noting the default item the tracked menu draws bold.
  const platform::MenuSnapshot& OpenMenu(BCContact* contact, int* defaultItem) {
    // The list lives for just this call, as a child of m_main, which is why the menu of a row is
    // expected to have m_main as its owner.
    BCContactListBox list(kAllListKind);
    EXPECT_TRUE(list.Create(kListStyle, RECT{5, 5, 305, 505}, &m_main, 3001));
    // The ten group separators go in first, so the contact's row isn't index 0 by default; its
    // rectangle is looked up by the index AddRecord answers.
    for (int group = 0; group <= 9; ++group) list.AddSeparator(new BCSeparatorItem(group));
    const int row = list.AddRecord(contact);
    m_desktop.Pump();
    RECT r{};
    list.GetItemRect(row, &r);
    // The centre of the row, in the list's client coordinates. The click takes a desktop position,
    // so the point is converted before use.
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(list.m_hWnd, &at);
    *defaultItem = -1;
    // Queued before the click, because tracking doesn't return until the menu closes. The default
    // item has to be read inside the script: g_TrackedMenu is null again once tracking ends.
    // Escape then closes the menu without choosing a command.
    m_desktop.Script([this, defaultItem] {
      if (g_TrackedMenu) *defaultItem = g_TrackedMenu->m_defaultItem;
      m_desktop.Key(VK_ESCAPE);
    });
    m_desktop.Click(at, platform::MouseButton::Right);
    m_desktop.Advance(300);
    list.DestroyWindow();
    m_desktop.Pump();
    // A reference to the desktop's own record of the last menu, not a copy, so the caller reads it
    // before it opens another menu. It stays usable although the list is already destroyed.
    return m_desktop.LastMenu();
  }
  // The fixture keeps the contact until TearDown and the caller gets a plain pointer. Growth of
  // the vector moves the unique_ptrs and not the contacts, so earlier pointers stay valid.
  BCContact* Make(const MenuRow& r) {
    m_contacts.push_back(std::make_unique<BCContact>(r.kind, r.number, "Pat"));
    BCContact* contact = m_contacts.back().get();
    // Unread and stored events are separate conditions. For a listed contact an unread one puts
    // 61220 first and makes it the default, while a stored one takes the grey off 61221.
    if (r.unread) contact->QueueUnreadEvent(new BCEventRecord(EVT_MESSAGE, r.number, "hi"));
    if (r.stored) contact->AddStoredEvent(new BCEventRecord(EVT_MESSAGE, r.number, "old"));
    contact->m_statusFlags = r.status;
    // A null home page leaves the contact as constructed, without a call to the setter.
    if (r.homepage) contact->SetHomepage(r.homepage);
    return contact;
  }

  // Declared before the window and the contacts, so it is constructed ahead of them and destroyed
  // after them.
  platform::HeadlessDesktop m_desktop;
  MenuOwner m_main;
  // Not freed by this fixture. It is the first entry of g_Owners, as the test of the owners'
  // submenus checks.
  BCOwner* m_owner = nullptr;
  // The operations in place before SetUp, put back in TearDown so that the browser answer doesn't
  // outlive the test.
  BCDesktopOps m_previousService;
  std::vector<std::unique_ptr<BCContact>> m_contacts;
};

}  // namespace

// Opens one menu per row, each for a new contact, and checks items, default, owning window and
// that tracking has ended.
TEST_F(PopupMenusTest, ContactMenusByKind) {
  // Neighbouring rows differ by few conditions so that each rule shows. Status 0x11 gives 61399
  // and 0x10 alone gives 61436, so the low bit takes precedence. An unlisted number of 1000 gets
  // the short menu and 5005 the long one. 61207 needs both a home page and a browser: the 0x10 row
  // has the page but no browser, and its item stays grey.
  const MenuRow rows[] = {
      {"listed, no unread: message is the default, history greyed", 2, 5001, false, false, 0, nullptr, 0, 0,
       "61341# 61204 61208 61205 61597 61206> 61653# 61214 61643> 61211> - 61221~ - 61207~ 61210 61213 61212 - "
       "61209> 61388",
       61204},
      {"listed with unread: 61220 first and the default", 0, 5002, true, true, 0, "http://h", 1, 0,
       "61220 61341# 61204 61208 61205 61597 61206> 61653# 61214 61643> 61211> - 61221 - 61207 61210 61213 61212 - "
       "61209> 61388",
       61220},
      {"away and occupied at once: away only", 2, 5003, false, false, 0x11, nullptr, 0, 0,
       "61341# 61204 61208 61205 61597 61206> 61653# 61214 61643> 61211> 61399 - 61221~ - 61207~ 61210 61213 "
       "61212 - 61209> 61388",
       61204},
      {"occupied alone", 2, 5004, false, false, 0x10, "http://h", 0, 0,
       "61341# 61204 61208 61205 61597 61206> 61653# 61214 61643> 61211> 61436 - 61221~ - 61207~ 61210 61213 "
       "61212 - 61209> 61388",
       61204},
      {"not listed, above 1000", 1, 5005, false, false, 0, nullptr, 0, 0,
       "61215 61216 61470 61341# 61204 61205 61206> - 61221~ - 61207~ 61210 61213 61212 - 61209>", 61204},
      {"not listed, 1000 or below: unread, history, details, delete", 1, 1000, true, false, 0, nullptr, 0, 0,
       "61220 - - 61221~ - 61210 61212", 61220},
      {"random partner above 1000", 7, 5006, false, false, 0, nullptr, 0, 0,
       "61749 - 61215 61216 61470 61341# 61204 61205 61206> 61653# 61214 - 61221~ - 61207~ 61210 61213 61212 - "
       "61209>",
       61204},
      {"awaiting authorization", 3, 5007, false, true, 0, nullptr, 0, 0,
       "61341# 61204 61206> - 61221 - 61222 - 61207~ 61210 61213 61212 - 61209>", 61204},
      {"future user above 1000", 4, 5008, false, false, 0, nullptr, 0, 0, "61215 - 61298 61206> - 61212 61213",
       61215},
      {"address book only: empty", 5, 5009, true, false, 0, nullptr, 0, 0, "", 0},
      {"the owner without a browser", 6, 1001, false, false, 0, nullptr, 0, 0,
       "61227 61392# 61301 61393 61396# 61226~ 61394 61238~ 61395# 61228~ 61229~ 61230~ 61541~ @", 61226},
      {"the owner with unread and a browser", 6, 1001, true, true, 0, nullptr, 1, 0,
       "61225 61227 61392# 61301 61393 61396# 61226 61394 61238 61395# 61228 61229 61230 61541 @", 61225},
      {"the pager pseudo-contact", 8, 11, false, false, 0, nullptr, 0, 0,
       "61226 - 61212 61392# 61301 61393 - 61781", 61226},
      {"another pseudo-contact with unread", 8, 12, true, false, 0, nullptr, 0, 0, "61220 - 61226 - 61212 - 61780",
       61220},
      {"novice listed: no default", 2, 5010, false, false, 0, nullptr, 0, 1,
       "61341# 61204 61205 61214 - 61210 61213 61212 - 61817", 0},
      {"novice listed with unread", 0, 5011, true, false, 0, nullptr, 0, 1,
       "61220 61341# 61204 61205 61214 - 61210 61213 61212 - 61817", 61220},
      {"novice random partner", 7, 5012, false, false, 0, nullptr, 0, 1,
       "61749 - 61215 61341# 61204 - 61210 61213 61212 61205 61214 - 61817", 0},
      {"novice stranger 1000 or below", 1, 999, false, false, 0, nullptr, 0, 1, "- 61817", 0},
      {"novice awaiting", 3, 5013, false, false, 0, nullptr, 0, 1,
       "61341# 61204 - 61222 - 61210 61213 61212 - 61817", 0},
      {"novice future user", 4, 5014, false, false, 0, nullptr, 0, 1, "61212 61213 - 61817", 0},
      {"novice address book only: empty", 5, 5015, false, false, 0, nullptr, 0, 1, "", 0},
      {"novice owner", 6, 1001, false, false, 0, nullptr, 1, 1,
       "61227 61392# 61301 61393 61395# 61228 61229 61230 61541 @ - 61817", 0},
      {"novice pager", 8, 11, false, false, 0, nullptr, 0, 1, "61226 61212 61392# 61301 61393 61781 - 61817", 61226},
  };
  for (const MenuRow& r : rows) {
    g_browser = r.browser;
    m_owner->m_novice = r.novice;
    // Set again for each row, so that a row's items don't depend on how many menus were opened
    // before it.
    m_owner->m_noviceCounter = 10;
    BCContact* contact = Make(r);
    int defaultItem = -1;
    const platform::MenuSnapshot& menu = OpenMenu(contact, &defaultItem);
    EXPECT_EQ(Describe(menu.items), WithWebLinks(r.items)) << r.what;
    // An expected 0 also proves that a menu was being tracked when the script ran, even in the
    // rows whose menu is empty; without one the value would still be -1.
    EXPECT_EQ(defaultItem, r.defaultItem) << r.what;
    EXPECT_EQ(menu.owner, m_main.m_hWnd) << r.what;
    // The pointer is valid just while a menu is tracked; one left behind would refer to a menu
    // that is gone.
    EXPECT_EQ(g_TrackedMenu, nullptr) << r.what;
  }
}

// The full menu's first ten openings end with the simple-mode command, and
// the count is stored at each raise, so a restart goes on from it.
TEST_F(PopupMenusTest, TheSimpleModeCommandEndsTheFirstTenFullMenus) {
  // Starts the count from nothing: openings 1 to 10 find it at 0 to 9 and show the command, and
  // opening 11 finds 10 and doesn't.
  m_owner->m_noviceCounter = 0;
  m_contacts.push_back(std::make_unique<BCContact>(2, 5100, "Pat"));
  for (int opening = 1; opening <= 11; ++opening) {
    int defaultItem = -1;
    const platform::MenuSnapshot& menu = OpenMenu(m_contacts.back().get(), &defaultItem);
    // The next line indexes the item before the last, so a shorter menu has to stop the test here.
    ASSERT_GE(menu.items.size(), 2u);
    const std::string ending = Describe(menu.items[menu.items.size() - 2]) + " " + Describe(menu.items.back());
    // Compares two truth values, so it fails both when the command is absent in the first ten
    // openings and when it still appears in the eleventh.
    EXPECT_EQ(ending == "- 61816", opening <= 10) << opening;
  }
  // The value in memory is wiped before the prefs are read, so the 10 checked next can come from
  // the store alone. It also shows that the eleventh opening didn't raise the count to 11.
  m_owner->m_noviceCounter = 0;
  m_owner->ReadPrefs();
  EXPECT_EQ(m_owner->m_noviceCounter, 10);
}

// The submenus of a listed contact: mail greyed without an address and
// with its help id, the applications' help id, the options' headings.
TEST_F(PopupMenusTest, ContactSubmenus) {
  struct Row {
    const char* what;
    const char* email;
    const char* mail;
  } rows[] = {
      {"no address: both sends greyed", nullptr, "32907~ 32908~ - 32909"},
      {"empty address: both sends greyed", "", "32907~ 32908~ - 32909"},
      {"an address: all enabled", "pat@example.org", "32907 32908 - 32909"},
  };
  for (const Row& r : rows) {
    // The size is taken before the contact is added, so the first number is 5200, the next 5201,
    // and no two rows share one.
    m_contacts.push_back(std::make_unique<BCContact>(2, 5200 + m_contacts.size(), "Pat"));
    BCContact* contact = m_contacts.back().get();
    // A null address skips the setter and an empty one goes through it; the two rows show that
    // both leave the send commands grey.
    if (r.email) contact->SetEmail(r.email);
    int defaultItem = -1;
    const platform::MenuSnapshot& menu = OpenMenu(contact, &defaultItem);
    const platform::MenuItemSnapshot* mail = nullptr;
    const platform::MenuItemSnapshot* apps = nullptr;
    const platform::MenuItemSnapshot* options = nullptr;
    // Compares the whole description, flags included. A greyed popup would read "61206>~", would
    // not be found, and would fail the assertion below.
    for (const auto& item : menu.items) {
      const std::string text = Describe(item);
      if (text == "61206>") mail = &item;
      if (text == "61211>") apps = &item;
      if (text == "61209>") options = &item;
    }
    ASSERT_TRUE(mail && apps && options) << r.what;
    EXPECT_EQ(Describe(mail->submenu), r.mail) << r.what;
    // The help id belongs to the submenu, not to the item that opens it. Mail uses its own item
    // id, the applications use 34, and the options have none, which reads as 0.
    EXPECT_EQ(mail->submenuHelpId, 61206u) << r.what;
    EXPECT_EQ(apps->submenuHelpId, 34u) << r.what;
    EXPECT_EQ(options->submenuHelpId, 0u) << r.what;
    ASSERT_FALSE(options->submenu.empty()) << r.what;
    EXPECT_EQ(Describe(options->submenu.front()), "61805#") << r.what;
  }
}

// From a contact's floating window the menus end with its own stop items
// instead of rename, delete and float; the window owns the tracking.
TEST_F(PopupMenusTest, FromTheFloatingWindow) {
  struct Row {
    const char* what;
    int novice;
    const char* items;
  } rows[] = {
      {"full", 0,
       "61341# 61204 61208 61205 61597 61206> 61653# 61214 61643> 61211> - 61221~ - 61207~ 61210 - 61209> 61383 "
       "61387"},
      {"novice", 1, "61341# 61204 61205 61214 - 61210 - 61383 61387 - - 61817"},
  };
  InstallFloatingWindows();
  // The global main window points at the fixture's window for the length of this test and is
  // cleared at the end, before TearDown destroys that window.
  g_MainWnd = &m_main;
  // The floating window is asked for by number alone, so the contact has to be on the list and not
  // just in m_contacts, as Make would leave it.
  BCContact* contact = AddListed(5300, 2, "Flo");
  ShowFloatingWindow(5300, 200, 300);
  m_desktop.Pump();
  ASSERT_NE(contact->m_floatingWindow, nullptr);
  const HWND window = contact->m_floatingWindow->m_hWnd;
  for (const Row& r : rows) {
    m_owner->m_novice = r.novice;
    // Already in screen coordinates, so unlike a list row the centre of the window needs no
    // conversion for the click.
    RECT rect{};
    GetWindowRect(window, &rect);
    int defaultItem = -1;
    // Captures a local of this pass of the loop by reference, so it has to run before the pass
    // ends; the click below opens the menu that sets it off.
    m_desktop.Script([this, &defaultItem] {
      if (g_TrackedMenu) defaultItem = g_TrackedMenu->m_defaultItem;
      m_desktop.Key(VK_ESCAPE);
    });
    // Time is moved on before and after the click, so that the clicks of two rows don't fall
    // together.
    m_desktop.Advance(1000);
    m_desktop.Click(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}, platform::MouseButton::Right);
    m_desktop.Advance(1000);
    const platform::MenuSnapshot& menu = m_desktop.LastMenu();
    EXPECT_EQ(Describe(menu.items), r.items) << r.what;
    EXPECT_EQ(menu.owner, window) << r.what;
    // The novice menu has no default here, as for a listed contact without unread events in the
    // list; the full one has 61204.
    EXPECT_EQ(defaultItem, r.novice ? 0 : 61204) << r.what;
  }
  // The floating windows are closed and their messages handled while g_MainWnd is still set.
  CloseFloatingWindow(nullptr, FLOATING_ALL);
  m_desktop.Pump();
  g_MainWnd = nullptr;
}

// The owner's floating window opens the window menu: open, stop floating,
// check mail, the status and windows submenus, and the waiting event as
// the default when there is one, else the first item.
TEST_F(PopupMenusTest, TheWindowMenuFromTheOwnersFloatingWindow) {
  // The two rows use opposite option settings. Options 0x04 with auto-hide 1 check 61555 and
  // 61429; options 0x01 with auto-hide 0 check 61788 and neither of the others. A waiting event
  // adds a separator at position 6 and 61435 at position 7, hence the default position of 7.
  struct Row {
    const char* what;
    bool waiting;
    int novice;
    int allOptions;
    int autoHide;
    const char* items;
    const char* windows;
    int defaultPosition;
  } rows[] = {
      {"no waiting event: the first item is the default", false, 0, 0x04, 1, "61434 61463 - 61594 Mode> Windows/Events>",
       "61419# 61555+ 61428 61427# 61788 61429+ 61430", 0},
      {"a waiting event is the default", true, 0, 0x01, 0,
       "61434 61463 - 61594 Mode> Windows/Events> - 61435", "61419# 61555 61428 61427# 61788+ 61429 61430", 7},
  };
  InstallFloatingWindows();
  g_MainWnd = &m_main;
  ShowFloatingWindow(m_owner->m_number, 200, 300);
  m_desktop.Pump();
  ASSERT_NE(m_owner->m_floatingWindow, nullptr);
  const HWND window = m_owner->m_floatingWindow->m_hWnd;
  // Lives on the stack while g_PendingEvents holds its address, so it must be out of that list
  // before the test returns.
  BCEventRecord waiting(EVT_MESSAGE, 5400, "hi");
  for (const Row& r : rows) {
    m_owner->m_allOptions = r.allOptions;
    m_owner->m_autoHide = r.autoHide;
    if (r.waiting) g_PendingEvents.Add(&waiting);
    RECT rect{};
    GetWindowRect(window, &rect);
    // Arranged before the click, since tracking waits for an answer. Command 0 means nothing was
    // chosen. No script is needed here because the default is read from the snapshot as a
    // position.
    m_desktop.AnswerMenu(0);
    m_desktop.Advance(1000);
    m_desktop.Click(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}, platform::MouseButton::Right);
    m_desktop.Advance(1000);
    // Comes before the checks: a failed ASSERT returns from the test at once and would leave the
    // list pointing at a dead local.
    g_PendingEvents.RemoveLastOf(&waiting);
    const platform::MenuSnapshot& menu = m_desktop.LastMenu();
    EXPECT_EQ(Describe(menu.items), r.items) << r.what;
    EXPECT_EQ(menu.defaultPosition, r.defaultPosition) << r.what;
    EXPECT_EQ(menu.owner, m_main.m_hWnd) << r.what;
    // Positions 4 and 5, the mode and windows popups, are read below and must exist.
    ASSERT_EQ(menu.items.size() >= 6, true) << r.what;
    EXPECT_EQ(Describe(menu.items[5].submenu), r.windows) << r.what;
    EXPECT_EQ(menu.items[4].submenuHelpId, 208u) << r.what;
    EXPECT_EQ(Describe(menu.items[4].submenu), "61422 61704 61424 61671 61670 61425 61426 61423") << r.what;
  }
  CloseFloatingWindow(nullptr, FLOATING_ALL);
  m_desktop.Pump();
  g_MainWnd = nullptr;
}

// Stands for the main window's visibility; a global because the operation that answers it is a
// lambda without captures.
static int g_mainVisible = 0;

// The tray's and the status button's menus (their callers open them so,
// at the pointer, for the main window), by menu, mode and window state.
TEST_F(PopupMenusTest, StatusAndWindowMenusByMode) {
  // The mode says where the menu is opened from: 1 for the tray, -1 for the status button, 0 for
  // the owner's floating window. A hidden main window drops 61431 from the tray menu. The status
  // button shows the status items directly, without a popup and without a default, so its default
  // position is -1.
  struct Row {
    const char* what;
    bool simple;
    int mode;
    int visible;
    bool floating;
    const char* items;
    int defaultPosition;
  } rows[] = {
      {"tray, main window hidden", false, 1, 0, false, "61434 - 61594 Mode> Windows/Events>", 0},
      {"tray, main window shown", false, 1, 1, false, "61434 61431 - 61594 Mode> Windows/Events>", 0},
      {"status button", false, -1, 1, false, "61749 61421# 61422 61704 61424 61671 61670 61425 61426 61423", -1},
      {"simple tray", true, 1, 0, false, "61434 - Online Status>", 0},
      {"simple, owner's floating window", true, 0, 1, false, "61434 61431 61463 - Online Status>", 0},
      {"simple status button", true, -1, 0, false, "61422 61423", -1},
  };
  BCMainWindowOps mainOps = MainWindowOps();
  mainOps.IsVisible = [] { return g_mainVisible; };
  // The main window operations are global and the fixture doesn't put them back itself, so the
  // previous set is kept and reinstalled at the end.
  const BCMainWindowOps previous = InstallMainWindowOps(mainOps);
  for (const Row& r : rows) {
    g_mainVisible = r.visible;
    m_desktop.AnswerMenu(0);
    if (r.simple) {
      ShowStatusMenu(&m_main, 50, 60, r.mode);
    } else {
      ShowWindowMenu(&m_main, 50, 60, r.mode);
    }
    const platform::MenuSnapshot& menu = m_desktop.LastMenu();
    EXPECT_EQ(Describe(menu.items), r.items) << r.what;
    EXPECT_EQ(menu.defaultPosition, r.defaultPosition) << r.what;
    // From the status button the same items form the menu itself, so there is no last popup to
    // look into.
    if (r.simple && r.mode != -1) {
      EXPECT_EQ(Describe(menu.items.back().submenu), "61422 61423") << r.what;
      EXPECT_EQ(menu.items.back().submenuHelpId, 208u) << r.what;
    }
    // The first six characters are the heading "61419#". Opened from the tray, this submenu also
    // ends with 61482, which the one from the owner's floating window lacks.
    if (!r.simple && r.mode == 1) {
      EXPECT_EQ(Describe(menu.items.back().submenu).substr(0, 6), "61419#") << r.what;
      EXPECT_EQ(Describe(menu.items.back().submenu.back()), "61482") << r.what;
    }
  }
  InstallMainWindowOps(previous);
}

// The program's main window owns the menus of the lists, the tray and the
// owner's floating window: it measures and draws their items, opens the
// tray's window menu, and opens a contact dropped on the desktop as a
// floating window where he was let go.
TEST_F(PopupMenusTest, TheMainWindowAnswersTheMenusItOwnsAndTheDesktopDrop) {
  InstallFloatingWindows();
  // The real main window in place of MenuOwner, to check its own message handling. It is a local,
  // so g_MainWnd is cleared and the window destroyed before the test returns.
  BCMainWnd main;
  ASSERT_TRUE(main.CreateMain());
  g_MainWnd = &main;
  BCContact* ann = AddListed(5401, 0, "Ann");
  m_desktop.AnswerMenu(0);
  ShowContactMenu(&main, 50, 60, ann, 0);
  const platform::MenuSnapshot& shown = m_desktop.LastMenu();
  EXPECT_EQ(shown.owner, main.m_hWnd);
  // With no items the loop below would pass without checking anything.
  ASSERT_FALSE(shown.items.empty());
  // Items the system draws aren't measured by the owner, so the checks apply to owner-drawn ones.
  // A height above 0 shows that the owner answered the request with a size.
  for (const platform::MenuItemSnapshot& item : shown.items)
    if (item.flags & MF_OWNERDRAW) {
      EXPECT_TRUE(item.measured) << item.id;
      EXPECT_GT(item.height, 0u) << item.id << ": measured by the window that owns the menu";
    }

  m_desktop.AnswerMenu(0);
  // Sent and not posted, so the menu has been opened and answered by the time the call returns.
  // The last argument packs the screen position, x 70 and y 80.
  main.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(main.m_hWnd), MAKELPARAM(70, 80));
  EXPECT_EQ(m_desktop.LastMenu().at.x, 70) << "the tray's request opens the window menu there";
  EXPECT_EQ(m_desktop.LastMenu().owner, main.m_hWnd);

  BCContact* dropped = AddListed(5400, 2, "Dee");
  // Posted, so nothing happens until the queue is pumped. The first parameter is the contact's
  // number and the second packs the drop point.
  main.PostMessage(WM_OPEN_FLOATING_CONTACT, 5400, MAKELPARAM(300, 200));
  m_desktop.Pump();
  ASSERT_NE(dropped->m_floatingWindow, nullptr);
  RECT at{};
  GetWindowRect(dropped->m_floatingWindow->m_hWnd, &at);
  // The middle of the window, not its left edge, lies on the drop point's x of 300.
  EXPECT_EQ((at.left + at.right) / 2, 300);
  CloseFloatingWindow(nullptr, FLOATING_ALL);
  m_desktop.Pump();
  g_MainWnd = nullptr;
  main.DestroyWindow();
  m_desktop.Pump();
}

namespace {

// Answers the first item whose full description matches, flags included, or null. It looks at one
// level and doesn't enter submenus. The pointer leads into the given vector, so it is good as long
// as that snapshot is.
const platform::MenuItemSnapshot* FindItem(const std::vector<platform::MenuItemSnapshot>& items,
                                           const std::string& described) {
  for (const auto& item : items)
    if (Describe(item) == described) return &item;
  return nullptr;
}

// A menu shown only so that the next row can tell whether its own opened.
void ShowMarkerMenu(CWnd* window) {
  // Its one item has id 1, which is how EventRowMenus recognises this menu as the last one shown.
  CMenu marker;
  marker.CreatePopupMenu();
  marker.AppendMenu(MF_STRING, 1, "marker");
  // Answers the menu with command 0 and reports it handled, so tracking returns without any input.
  // The hook is taken out again below, which is why the caller arranges its own answer after this
  // call and not before.
  platform::SetMenuTrackHook(
      [](const platform::MenuSnapshot&, UINT* command, void*) {
        *command = 0;
        return true;
      },
      nullptr);
  marker.TrackPopupMenu(TPM_LEFTALIGN, 0, 0, window);
  platform::SetMenuTrackHook(nullptr, nullptr);
}

}  // namespace

// The main menus of the menu button by mode, connection type and browser:
// their items, the submenus of the advanced one and the help submenu.
TEST_F(PopupMenusTest, MainMenusByModeConnectionAndBrowser) {
  // Three conditions vary. The mode decides the overall set, with 61725 in the advanced menu and
  // 61726 in the simple one. A dial-up connection adds 61249 before the last item. Without a
  // browser 32864, 32895 and 32896 in the help submenu are grey.
  struct Row {
    const char* what;
    bool simple;
    int connection;
    int browser;
    const char* items;
    const char* help;
  } rows[] = {
      {"advanced, permanent connection, no browser", false, CONNECTION_PERMANENT, 0,
       "61217> 61251 61299 61586# 61725 61219> 61572 61218 61756> 61573# 61232> 61223",
       "32869 32870 32873 32924 61827# 32864~ 32895~ 33134 32896~ - 33136 - 32871 - 32890"},
      {"advanced, dial-up: sleep", false, CONNECTION_DYNAMIC, 1,
       "61217> 61251 61299 61586# 61725 61219> 61572 61218 61756> 61573# 61232> 61249 61223",
       "32869 32870 32873 32924 61827# 32864 32895 33134 32896 - 33136 - 32871 - 32890"},
      {"simple, permanent", true, CONNECTION_PERMANENT, 1, "61251 61586# 61726 61218 61232> 61573# 61223",
       "32869 32870 32873 32924 61827# 32864 32895 33134 32896 - 33136 - 32871 - 32890"},
      {"simple, dial-up", true, CONNECTION_DYNAMIC, 0, "61251 61586# 61726 61218 61232> 61573# 61249 61223",
       "32869 32870 32873 32924 61827# 32864~ 32895~ 33134 32896~ - 33136 - 32871 - 32890"},
  };
  // The connection type is a program-wide global, so its value is kept and put back after the
  // loop.
  const int connection = g_ConnectionType;
  // The same settings as the first row of the window menu test, giving the same check marks on
  // 61555 and 61429 in the windows submenu.
  m_owner->m_allOptions = 0x04;
  m_owner->m_autoHide = 1;
  for (const Row& r : rows) {
    g_ConnectionType = r.connection;
    g_browser = r.browser;
    m_desktop.AnswerMenu(0);
    if (r.simple)
      ShowSimpleMainMenu(&m_main, 40, 50);
    else
      ShowAdvancedMainMenu(&m_main, 40, 50);
    const platform::MenuSnapshot& menu = m_desktop.LastMenu();
    EXPECT_EQ(Describe(menu.items), r.items) << r.what;
    EXPECT_EQ(menu.helpId, 0u) << r.what;
    EXPECT_EQ(menu.owner, m_main.m_hWnd) << r.what;
    EXPECT_EQ(g_TrackedMenu, nullptr) << r.what;
    const platform::MenuItemSnapshot* help = FindItem(menu.items, "61232>");
    ASSERT_NE(help, nullptr) << r.what;
    EXPECT_EQ(Describe(help->submenu), r.help) << r.what;
    EXPECT_EQ(help->submenuHelpId, 202u) << r.what;
    // Help is the one popup of the simple menus, so the remaining checks apply to the advanced
    // menu.
    if (r.simple) continue;
    const platform::MenuItemSnapshot* find = FindItem(menu.items, "61217>");
    const platform::MenuItemSnapshot* details = FindItem(menu.items, "61219>");
    const platform::MenuItemSnapshot* windows = FindItem(menu.items, "61756>");
    ASSERT_TRUE(find && details && windows) << r.what;
    EXPECT_EQ(Describe(find->submenu), "61773 61774 - 61775 61776 61777 61813 61812 - 61778") << r.what;
    // "Change User>" and the removal popup appear by text, because their ids aren't among those
    // Describe looks up.
    EXPECT_EQ(Describe(details->submenu),
              "61792# 61750 61814 61815 61745# Change User> 61755 Remove a Number from This Computer> 61744# 61751 "
              "61752")
        << r.what;
    EXPECT_EQ(Describe(windows->submenu), "61419# 61555+ 61428 61427# 61788 61429+ 61430 61482") << r.what;
  }
  g_ConnectionType = connection;
}

// The owners' submenus: every local owner by name, the current one
// checked, at most 101 so that no switch command takes an unregister id.
TEST_F(PopupMenusTest, TheOwnersSubmenusStopAt101) {
  // Switch commands count up from 33348 and the removal commands lie 110 higher, from 33458. With
  // 101 rows the last switch id is 33448, still below that start; 110 owners must give the same
  // 101 rows.
  struct Row {
    int owners;
    const char* first;
    const char* last;
    std::size_t rows;
  } rows[] = {
      {1, "33348+", "33348+", 1},
      {3, "33348+", "33350", 3},
      {101, "33348+", "33448", 101},
      {110, "33348+", "33448", 101},
  };
  for (const Row& r : rows) {
    while (g_Owners.GetCount() < r.owners) g_Owners.Add(new BCOwner(static_cast<DWORD>(30000 + g_Owners.GetCount())));
    // Owners are added until the row's count is reached and stay for the next row, so the counts
    // in the table have to rise. The current owner must come first, since the first row is the one
    // expected to be checked.
    ASSERT_EQ(g_Owners.GetAt(0), m_owner);
    m_desktop.AnswerMenu(0);
    ShowAdvancedMainMenu(&m_main, 40, 50);
    const platform::MenuItemSnapshot* details = FindItem(m_desktop.LastMenu().items, "61219>");
    ASSERT_NE(details, nullptr);
    const platform::MenuItemSnapshot* change = FindItem(details->submenu, "Change User>");
    const platform::MenuItemSnapshot* remove = FindItem(details->submenu, "Remove a Number from This Computer>");
    ASSERT_TRUE(change && remove) << r.owners;
    ASSERT_EQ(change->submenu.size(), r.rows) << r.owners;
    ASSERT_EQ(remove->submenu.size(), r.rows) << r.owners;
    EXPECT_EQ(Describe(change->submenu.front()), r.first) << r.owners;
    EXPECT_EQ(Describe(change->submenu.back()), r.last) << r.owners;
    // For 101 rows this is 33448 + 110 = 33558: a row has the same offset in both submenus.
    EXPECT_EQ(remove->submenu.back().id, change->submenu.back().id + 110) << r.owners;
    EXPECT_EQ(change->submenu.front().text, m_owner->GetDisplayName()) << r.owners;
  }
}

// The phone submenu of the contact menu: the quick-dial popup is greyed
// without phone locations, else one row per location (at most 11), the
// current one checked.
TEST_F(PopupMenusTest, TheQuickDialRows) {
  // Row ids count up from 33568 in the order of the locations, so 13 locations end at 33578, the
  // eleventh row. A current of -1 matches no location.
  struct Row {
    int locations;
    int current;
    const char* phone;
    const char* quickDial;
  } rows[] = {
      {0, -1, "32901 - 32900 Quick Dial>~ - 32905 - 33137", ""},
      {2, 1, "32901 - 32900 Quick Dial> - 32905 - 33137", "33568 33569+"},
      {13, 0, "32901 - 32900 Quick Dial> - 32905 - 33137",
       "33568+ 33569 33570 33571 33572 33573 33574 33575 33576 33577 33578"},
  };
  for (const Row& r : rows) {
    m_contacts.push_back(std::make_unique<BCContact>(2, 5600 + m_contacts.size(), "Pat"));
    BCContact* contact = m_contacts.back().get();
    // Each location gets its own name and number, Place0 with 5550, Place1 with 5551, and the one
    // whose index equals the row's current is marked as such.
    for (int i = 0; i < r.locations; ++i) {
      const std::string name = "Place" + std::to_string(i);
      const std::string number = "555" + std::to_string(i);
      contact->m_phoneLocations.Add(new BCPhoneLocation(name.c_str(), nullptr, number.c_str(), nullptr, nullptr,
                                                        nullptr, nullptr, i == r.current, 0, nullptr));
    }
    int defaultItem = -1;
    const platform::MenuSnapshot& menu = OpenMenu(contact, &defaultItem);
    const platform::MenuItemSnapshot* phone = FindItem(menu.items, "61643>");
    ASSERT_NE(phone, nullptr) << r.locations;
    EXPECT_EQ(Describe(phone->submenu), r.phone) << r.locations;
    // The quick-dial popup is read by position: 32901, a separator, 32900 and then the popup at
    // index 3. The size check covers that access.
    ASSERT_EQ(phone->submenu.size(), 8u);
    EXPECT_EQ(Describe(phone->submenu[3].submenu), r.quickDial) << r.locations;
    // Without locations the submenu is empty and has no front item to read. The text of a row is
    // the location's name, a space and its number.
    if (r.locations > 0) {
      EXPECT_EQ(phone->submenu[3].submenu.front().text, "Place0 5550") << r.locations;
    }
  }
}

// A chat participant's menu: add only when he is not on the list, mail
// greyed without an address, his home page without one or a browser.
TEST_F(PopupMenusTest, TheParticipantsMenu) {
  // The record handed to the menu and the contact on the list are separate objects that share a
  // number.
  struct Row {
    const char* what;
    bool listed;
    const char* email;
    const char* homepage;
    int browser;
    const char* items;
  } rows[] = {
      {"a stranger with mail and a page", false, "g@example.org", "http://g", 1,
       "61215 61341# 61204 61208 61205 61597 61653# 61214 61643> 61211> - 61206 - 61207 61210"},
      {"on the list, nothing of his own", true, nullptr, nullptr, 1,
       "61341# 61204 61208 61205 61597 61653# 61214 61643> 61211> - 61206~ - 61207~ 61210"},
      {"a page but no browser", false, nullptr, "http://g", 0,
       "61215 61341# 61204 61208 61205 61597 61653# 61214 61643> 61211> - 61206~ - 61207~ 61210"},
  };
  // Raised for each row, so a number listed by one row isn't taken for listed in the next.
  DWORD number = 5700;
  for (const Row& r : rows) {
    ++number;
    if (r.listed) AddListed(number, 2, "Guest");
    // The record has a listed kind in all three rows, yet the strangers still get 61215. Adding is
    // therefore offered by whether the number is on the contact list, not by the kind of the
    // record.
    BCContact record(KIND_LISTED_ONLINE, number, "Guest");
    record.SetEmail(r.email);
    record.SetHomepage(r.homepage);
    g_browser = r.browser;
    m_desktop.AnswerMenu(0);
    ShowParticipantMenu(&m_main, 40, 50, &record);
    const platform::MenuSnapshot& menu = m_desktop.LastMenu();
    EXPECT_EQ(Describe(menu.items), r.items) << r.what;
    EXPECT_EQ(menu.owner, m_main.m_hWnd) << r.what;
    const platform::MenuItemSnapshot* apps = FindItem(menu.items, "61211>");
    ASSERT_NE(apps, nullptr) << r.what;
    EXPECT_EQ(apps->submenuHelpId, 34u) << r.what;
  }
}

// An event's row: by its reminder flag, type and direction; some open no
// menu at all.
TEST_F(PopupMenusTest, EventRowMenus) {
  // A null items means that no menu opens, while an empty text means that a menu opens with
  // nothing in it; the queued message is the case of the second. Direction 0 is received, 1 sent
  // and 2 queued.
  struct Row {
    const char* what;
    int kind;
    int direction;
    bool reminder;
    bool due;
    const char* folder;
    int browser;
    DWORD sender;
    const char* items;  // null: no menu
  } rows[] = {
      {"a received message: reply, reply to all, copy", EVT_MESSAGE, 0, false, false, nullptr, 0, 5001,
       "61691 61692 - 61379"},
      {"a sent message: reply to all only", EVT_MESSAGE, 1, false, false, nullptr, 0, 5001, "61692 - 61379"},
      {"a queued message: an empty menu", EVT_MESSAGE, 2, false, false, nullptr, 0, 5001, ""},
      {"a reminder due at its time", EVT_MESSAGE, 0, true, true, nullptr, 0, 5001, "61782"},
      {"a reminder no longer due", EVT_MESSAGE, 0, true, false, nullptr, 0, 5001, "61782~"},
      {"a file request with its folder", EVT_FILE_REQUEST, 0, false, false, "C:\\in", 0, 5001, "61402"},
      {"a file request without one: no menu", EVT_FILE_REQUEST, 0, false, false, nullptr, 0, 5001, nullptr},
      {"a URL without a browser", EVT_URL, 0, false, false, nullptr, 0, 5001, "61357~ 61358"},
      {"a URL with one", EVT_URL, 0, false, false, nullptr, 1, 5001, "61357 61358"},
      {"an authorization request from a stranger", EVT_AUTH_REQUEST, 0, false, false, nullptr, 0, 5801,
       "61215 61250"},
      {"'added you' from a listed user", EVT_ADDED_YOU, 0, false, false, nullptr, 0, 5802, "61215~ 61250~"},
      {"a pager message: copy", EVT_PAGER_MESSAGE, 0, false, false, nullptr, 0, 11, "61379"},
      {"a chat request: no menu", EVT_CHAT_REQUEST, 0, false, false, nullptr, 0, 5001, nullptr},
  };
  // Makes 5802 the listed sender, for whom 61215 and 61250 are greyed; 5801 stays a stranger.
  AddListed(5802, 2, "Known");
  for (const Row& r : rows) {
    std::unique_ptr<BCEventRecord> event;
    // The save folder is a field of the file request's own class, so this kind can't be built as a
    // plain event record. The folder is a heap copy, not the table's literal.
    if (r.kind == EVT_FILE_REQUEST) {
      auto* request = new BCFileRequestEvent;
      request->m_kind = static_cast<short>(r.kind);
      request->m_number = r.sender;
      if (r.folder) request->m_saveFolder = strdup(r.folder);
      event.reset(request);
    } else {
      event = std::make_unique<BCEventRecord>(r.kind, r.sender, "text");
    }
    event->m_direction = r.direction;
    event->m_reminderFlag = r.reminder ? 1 : 0;
    event->m_time.SetSeconds(100000);
    // Each row adds one reminder, also where the event isn't a reminder. It counts as due for the
    // event when the times agree: 100000 against 100000 leaves 61782 enabled, 200000 greys it.
    auto* reminder = new BCReminder;
    reminder->m_due.SetSeconds(r.due ? 100000 : 200000);
    g_Reminders.Add(reminder);
    g_browser = r.browser;
    // LastMenu keeps its old value when no menu opens, so a known menu is shown first. AnswerMenu
    // follows it, because the marker clears the tracking hook when it is done.
    ShowMarkerMenu(&m_main);
    m_desktop.AnswerMenu(0);
    ShowEventPopupMenu(&m_main, 40, 50, event.get());
    const platform::MenuSnapshot& menu = m_desktop.LastMenu();
    // The marker has one item with id 1. A last menu that is empty or starts with another id must
    // therefore have come from the event.
    const bool opened = menu.items.empty() || menu.items.front().id != 1;
    EXPECT_EQ(opened, r.items != nullptr) << r.what;
    // A null expectation can't be compared as text, so a menu that opened unexpectedly is reported
    // by the check above alone.
    if (opened && r.items) {
      EXPECT_EQ(Describe(menu.items), r.items) << r.what;
    }
    // Reminder rows are left out because their menu holds 61782 and nothing else.
    if (r.kind == EVT_MESSAGE && r.direction == 0 && !r.reminder) {
      EXPECT_EQ(menu.items.back().text, "Copy") << r.what;
    }
    // The list holds plain pointers, so the row's reminder is taken off the end and deleted here;
    // left in, it could match the time of a later row's event.
    delete static_cast<BCReminder*>(g_Reminders.RemoveAt(g_Reminders.GetCount() - 1));
    m_desktop.AnswerMenu(0);
  }
  platform::SetMenuTrackHook(nullptr, nullptr);
}

// The security lists, the search results and the phone book rows.
TEST_F(PopupMenusTest, ListAndBookRowMenus) {
  // One contact for each state: on no security list, ignored, invisible and visible. The
  // assertions below confirm the memberships first, since the greyed items in the table follow
  // from them.
  AddListed(5901, 2, "Known");
  AddToIgnoreList(AddListed(5902, 2, "Ignored"), nullptr, nullptr);
  AddToInvisibleList(AddListed(5903, 2, "Hidden from"), nullptr, nullptr);
  AddToVisibleList(AddListed(5904, 2, "Seen by"), nullptr, nullptr);
  ASSERT_TRUE(IsIgnored(5902));
  ASSERT_TRUE(m_owner->IsInInvisibleList(5903));
  ASSERT_TRUE(m_owner->IsInVisibleList(5904));
  struct Row {
    const char* what;
    // Lambdas without captures turn functions with different parameters into one pointer type; a
    // row's number or flag is ignored where the menu takes none. For the security lists a flag of
    // 1 is the side that adds and 0 the list itself; for the folder 1 leaves 61212 enabled.
    void (*show)(CWnd*, DWORD, int);
    DWORD number;
    int flag;
    const char* items;
  } rows[] = {
      {"ignore, add side", [](CWnd* w, DWORD n, int f) { ShowIgnoreListMenu(w, 40, 50, n, f); }, 5901, 1, "61470 61210"},
      {"ignore, add side, ignored already", [](CWnd* w, DWORD n, int f) { ShowIgnoreListMenu(w, 40, 50, n, f); },
       5902, 1, "61470~ 61210"},
      {"ignore, add side, the owner", [](CWnd* w, DWORD n, int f) { ShowIgnoreListMenu(w, 40, 50, n, f); }, 1001, 1,
       "61470~ 61210"},
      {"ignore, list side", [](CWnd* w, DWORD n, int f) { ShowIgnoreListMenu(w, 40, 50, n, f); }, 5902, 0,
       "61473 61210"},
      {"invisible, add side, on it", [](CWnd* w, DWORD n, int f) { ShowInvisibleListMenu(w, 40, 50, n, f); }, 5903,
       1, "61634~ 61210"},
      {"invisible, list side", [](CWnd* w, DWORD n, int f) { ShowInvisibleListMenu(w, 40, 50, n, f); }, 5903, 0,
       "61641 61210"},
      {"visible, add side", [](CWnd* w, DWORD n, int f) { ShowVisibleListMenu(w, 40, 50, n, f); }, 5901, 1,
       "61639 61210"},
      {"visible, list side", [](CWnd* w, DWORD n, int f) { ShowVisibleListMenu(w, 40, 50, n, f); }, 5904, 0,
       "61642 61210"},
      {"search result, a stranger", [](CWnd* w, DWORD n, int) { ShowAddressBookRowMenu(w, 40, 50, n); }, 5999, 0,
       "61215 61250 61210 61204"},
      {"search result, listed", [](CWnd* w, DWORD n, int) { ShowAddressBookRowMenu(w, 40, 50, n); }, 5901, 0,
       "61215~ 61250~ 61210 61204"},
      {"search result, the owner", [](CWnd* w, DWORD n, int) { ShowAddressBookRowMenu(w, 40, 50, n); }, 1001, 0,
       "61215~ 61250~ 61210 61204~"},
      {"phone book folder", [](CWnd* w, DWORD, int f) { ShowPhoneBookFolderMenu(w, 40, 50, f); }, 0, 0,
       "61300 - 61213 61212~"},
      {"phone book folder that may go", [](CWnd* w, DWORD, int f) { ShowPhoneBookFolderMenu(w, 40, 50, f); }, 0, 1,
       "61300 - 61213 61212"},
  };
  for (const Row& r : rows) {
    m_desktop.AnswerMenu(0);
    r.show(&m_main, r.number, r.flag);
    EXPECT_EQ(Describe(m_desktop.LastMenu().items), r.items) << r.what;
  }
  // The address book kind is offered 61215 and the listed one isn't. Neither entry has an e-mail
  // address, yet the mail popup itself stays enabled.
  struct EntryRow {
    int kind;
    const char* homepage;
    const char* items;
  } entries[] = {
      {KIND_ADDRESS_BOOK, nullptr, "61215 - 61300 - 61206> - 61207~ 61213 61212"},
      {KIND_LISTED_OFFLINE, "http://p", "61300 - 61206> - 61207 61213 61212"},
  };
  // With a browser present in both rows, whether 61207 is grey depends on the home page alone.
  g_browser = 1;
  for (const EntryRow& e : entries) {
    BCContact entry(e.kind, 6001, "Pat");
    entry.SetHomepage(e.homepage);
    m_desktop.AnswerMenu(0);
    ShowPhoneBookEntryMenu(&m_main, 40, 50, &entry);
    EXPECT_EQ(Describe(m_desktop.LastMenu().items), e.items) << e.kind;
    EXPECT_EQ(g_TrackedMenu, nullptr);
  }
}
