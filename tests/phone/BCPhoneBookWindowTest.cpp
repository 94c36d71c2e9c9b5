// The phone-book window on the headless desktop: opening over the owner's
// contacts, new folders by the selection, drags within the tree (and none
// from elsewhere), sorting, renaming, deleting with its confirmation, the
// close while that is open, the placement, and the tree file as a new
// process reads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/BCAddressBook.h"
#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/CoreFixture.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCPhoneBookLaunchers.h"
#include "core/seams/BCPhoneBookSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCRecordStore.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "data/BCWindowRegistry.h"
#include "phone/BCPhoneBookWindowEntries.h"
#include "phone/BCPhoneDetailsView.h"
#include "phone/BCPhoneFrame.h"
#include "phone/BCPhoneTreeView.h"
#include "account/BCUserInfoDialog.h"
#include "platform/ctl/WinTreeView.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/gdi/WinGdi.h"
#include "platform/system/WinFiles.h"
#include "resources/ids.h"
#include "support/ChildProcess.h"
#include "support/ScopedOps.h"
#include "ui/BCContactDragDrop.h"
#include "ui/BCSharedGdi.h"

namespace {

const POINT kOtherSource{900, 600};

std::vector<DWORD> g_refreshed;
// The tree file the new process reads.
constexpr char kTreeFileVariable[] = "ZEL_TEST_PHONE_TREE_FILE";

// Another program's window that drags a contact in the private format.
LRESULT CALLBACK OtherSourceProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_LBUTTONDOWN) return DefWindowProc(hwnd, message, wParam, lParam);
  COleDataSource source;
  source.CacheGlobalData(UserClipboardFormat(), MakeDraggedContactBlock(2001, KIND_LISTED_OFFLINE, "Ann"));
  source.DoDragDrop(DROPEFFECT_COPY);
  return 0;
}

BCPhoneBookOps WindowEntries() {
  BCPhoneBookOps ops;
  FillPhoneBookWindowEntries(ops);
  return ops;
}

BCMainWindowOps RecordingMainWindow() {
  BCMainWindowOps ops;
  ops.RefreshContact = [](BCContact* contact) { g_refreshed.push_back(contact->m_number); };
  return ops;
}

// The shape of a tree: names, '+' after an expanded folder, children in [].
std::string ModelShape(const BCAddressBookNode* node) {
  std::string out = node->m_item && node->m_item->GetName() ? node->m_item->GetName() : "?";
  if (node->m_item && node->m_item->m_tag == TAG_GRGR && node->m_expanded && node->m_firstChild) out += "+";
  if (!node->m_firstChild) return out;
  out += "[";
  for (const BCAddressBookNode* child = node->m_firstChild; child; child = child->m_next)
    out += ModelShape(child) + (child->m_next ? "," : "");
  return out + "]";
}

}  // namespace

class PhoneBookWindowTest : public coretest::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    ASSERT_TRUE(CreateSharedGdi());
    m_phone = std::make_unique<ScopedOps<BCPhoneBookOps, InstallPhoneBookOps>>(WindowEntries());
    m_main = std::make_unique<ScopedOps<BCMainWindowOps, InstallMainWindowOps>>(RecordingMainWindow());
    g_refreshed.clear();
    MakeOwner(1001)->SetNick("Olga");
  }
  void TearDown() override {
    if (m_other) ::DestroyWindow(m_other);
    CloseBook();
    m_main.reset();
    m_phone.reset();
    DeleteSharedGdi();
    CoreFixture::TearDown();
  }

  BCPhoneFrame* Open() {
    EXPECT_EQ(OpenAddressBook(), 1);
    m_desktop.Pump();
    m_frame = Frame();
    return m_frame;
  }
  static BCPhoneFrame* Frame() {
    return g_CurrentOwner ? dynamic_cast<BCPhoneFrame*>(g_CurrentOwner->m_windows.FindByKind(WK_ADDRESS_BOOK))
                          : nullptr;
  }
  void CloseBook() {
    if (BCPhoneFrame* frame = Frame()) {
      frame->SendMessage(WM_CLOSE);
      m_desktop.Pump();
    }
    m_frame = nullptr;
  }
  BCPhoneTreeView& Tree() const { return *m_frame->GetTree(); }
  CTreeCtrl& Ctrl() const { return Tree().GetTreeCtrl(); }

  // The view's shape, in the same form as the model's.
  std::string ViewShape(HTREEITEM item) const {
    std::string out(Ctrl().GetItemText(item));
    BCAddressBookNode* node = Tree().NodeOf(item);
    if (node->m_item->m_tag == TAG_GRGR && (Ctrl().GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED)) out += "+";
    HTREEITEM child = Ctrl().GetChildItem(item);
    if (!child) return out;
    out += "[";
    for (; child; child = Ctrl().GetNextSiblingItem(child))
      out += ViewShape(child) + (Ctrl().GetNextSiblingItem(child) ? "," : "");
    return out + "]";
  }
  // The view's shape, checked against the model's.
  std::string Shape() const {
    std::string view = ViewShape(Ctrl().GetRootItem());
    EXPECT_EQ(view, ModelShape(&g_AddressBookTree));
    return view;
  }
  HTREEITEM Item(const char* name, HTREEITEM from = nullptr) const {
    for (HTREEITEM item = from ? from : Ctrl().GetRootItem(); item; item = Ctrl().GetNextSiblingItem(item)) {
      if (Ctrl().GetItemText(item) == name) return item;
      if (HTREEITEM child = Ctrl().GetChildItem(item))
        if (HTREEITEM found = Item(name, child)) return found;
    }
    return nullptr;
  }
  POINT Point(HTREEITEM item) const {
    RECT r{};
    Ctrl().EnsureVisible(item);
    EXPECT_TRUE(Ctrl().GetItemRect(item, &r, TRUE));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(Tree().m_hWnd, &p);
    return p;
  }
  // A new folder placed by the selection, named.
  BCGroupItem* NewFolder(const char* name, const char* selected) {
    Ctrl().SelectItem(selected ? Item(selected) : nullptr);
    m_frame->SendMessage(WM_COMMAND, ID_PHONEBOOK_NEW_FOLDER, 0);
    BCAddressBookNode* node = Tree().NodeOf(Ctrl().GetSelectedItem());
    auto* folder = static_cast<BCGroupItem*>(node->m_item);
    folder->SetName(name);
    g_OwnerDatabase.Save(0, folder->m_groupId, folder);
    return folder;
  }
  // As the user collapses it: the left arrow on the selected folder.
  void Collapse(const char* name) {
    Ctrl().SelectItem(Item(name));
    ::SetFocus(Tree().m_hWnd);
    m_desktop.Key(VK_LEFT);
    m_desktop.Pump();
  }
  // The picture the tree is given when it draws the item.
  int Image(const char* name) const {
    NMTVDISPINFO info{};
    info.hdr.hwndFrom = Tree().m_hWnd;
    info.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(Tree().m_hWnd));
    info.hdr.code = TVN_GETDISPINFO;
    info.item.mask = TVIF_IMAGE;
    info.item.hItem = Item(name);
    info.item.lParam = reinterpret_cast<LPARAM>(Tree().NodeOf(info.item.hItem));
    ::SendMessage(::GetParent(Tree().m_hWnd), WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
    return info.item.iImage;
  }
  // A fresh owner (his own database and tree file) for the next case.
  void FreshOwner(DWORD uin) {
    CloseBook();
    FreeControllerGlobals();
    MakeOwner(uin)->SetNick("Olga");
  }
  // Far enough apart in time that two clicks are never a double click.
  void Wait() { m_desktop.Advance(1000); }
  // Ann and Bob listed, Cy only in the address book; folder Work with Dee
  // and a sub-folder Team holding Eve; folder Home holding Fay.
  void Populate() {
    for (auto [uin, nick] : {std::pair{2001u, "Ann"}, {2002u, "Bob"}, {2004u, "Dee"}, {2005u, "Eve"},
                             {2006u, "Fay"}})
      AddListed(uin, KIND_LISTED_OFFLINE, nick);
    auto* cy = new BCContact(KIND_ADDRESS_BOOK, 2003, nullptr);
    cy->SetNick("Cy");
    InsertContact(cy, 0, 1);
    Open();
    ASSERT_NE(m_frame, nullptr);
    NewFolder("Home", "Ann");
    NewFolder("Work", "Ann");
    NewFolder("Team", "Work");
    MoveInto("Eve", "Team");
    MoveInto("Dee", "Work");
    MoveInto("Fay", "Home");
  }
  void MoveInto(const char* entry, const char* folder) {
    Wait();
    m_desktop.Drag(Point(Item(entry)), Point(Item(folder)), 6);
    m_desktop.Pump();
  }

  // Room for the window at 192 dots per inch.
  platform::HeadlessDesktop m_desktop{2048, 1536};
  BCPhoneFrame* m_frame = nullptr;
  HWND m_other = nullptr;
  std::unique_ptr<ScopedOps<BCPhoneBookOps, InstallPhoneBookOps>> m_phone;
  std::unique_ptr<ScopedOps<BCMainWindowOps, InstallMainWindowOps>> m_main;
};

// The first opening makes the root folder, named after the owner, and shows
// every listed contact (not kinds 1, 4, 7 and 8) and every address-book
// contact under it; the root is selected and the caption names the owner.
TEST_F(PhoneBookWindowTest, FirstOpeningShowsEveryEntryUnderTheRoot) {
  AddListed(2001, KIND_LISTED_OFFLINE, "Ann");
  AddListed(2002, KIND_NOT_IN_LIST, "Temp");
  AddListed(2007, KIND_FUTURE_USER, "Later");
  auto* cy = new BCContact(KIND_ADDRESS_BOOK, 2003, nullptr);
  cy->SetNick("Cy");
  InsertContact(cy, 0, 1);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Shape(), "Olga's Address Book+[Cy,Ann]");
  EXPECT_EQ(Ctrl().GetSelectedItem(), Ctrl().GetRootItem());
  char caption[128] = {};
  ::GetWindowText(m_frame->m_hWnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "Olga's Address Book");
  EXPECT_EQ(Image("Cy"), kPhoneBookOnlyImage);
  EXPECT_EQ(Image("Ann"), kPhoneContactImage);
  EXPECT_TRUE(g_OwnerDatabase.HasKey(kAddressBookRootId));
  // A second opening brings the same window forward.
  EXPECT_EQ(OpenAddressBook(), 1);
  EXPECT_EQ(Frame(), m_frame);
}

// A new folder goes by the selection: into an expanded folder first, behind
// an entry or a collapsed folder, first under the root when the root or
// nothing is selected; with every folder id taken none is made.
TEST_F(PhoneBookWindowTest, NewFolderPlacedByTheSelection) {
  Populate();
  ASSERT_EQ(Shape(), "Olga's Address Book+[Cy,Bob,Ann,Work+[Dee,Team+[Eve]],Home+[Fay]]");
  Collapse("Home");
  struct {
    const char* selected;  // null: nothing
    const char* shape;
  } cases[] = {
      {"Work", "Olga's Address Book+[Cy,Bob,Ann,Work+[New,Dee,Team+[Eve]],Home[Fay]]"},
      {"Bob", "Olga's Address Book+[Cy,Bob,New,Ann,Work+[Dee,Team+[Eve]],Home[Fay]]"},
      {"Home", "Olga's Address Book+[Cy,Bob,Ann,Work+[Dee,Team+[Eve]],Home[Fay],New]"},
      {"Olga's Address Book", "Olga's Address Book+[New,Cy,Bob,Ann,Work+[Dee,Team+[Eve]],Home[Fay]]"},
      {nullptr, "Olga's Address Book+[New,Cy,Bob,Ann,Work+[Dee,Team+[Eve]],Home[Fay]]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selected ? c.selected : "nothing");
    const std::int32_t id = NewFolder("New", c.selected)->m_groupId;
    EXPECT_EQ(Shape(), c.shape);
    EXPECT_TRUE(g_OwnerDatabase.HasKey(id));
    EXPECT_TRUE(IsAddressBookFolderId(id));
    // Deleted again, confirmed.
    m_desktop.OnModal(IDD_CONFIRM, [](HWND dialog) { ::SendMessage(dialog, WM_COMMAND, IDOK, 0); });
    Ctrl().SelectItem(Item("New"));
    Tree().SendMessage(WM_COMMAND, ID_CONTACT_DELETE, 0);
    m_desktop.Pump();
    EXPECT_FALSE(g_OwnerDatabase.HasKey(id));
  }
}

TEST_F(PhoneBookWindowTest, NoFreeFolderIdMakesNoFolder) {
  Open();
  const int before = g_AddressBookFolders.GetCount();
  for (std::int32_t id = kAddressBookFirstFolderId; id <= kAddressBookLastFolderId; ++id)
    g_AddressBookFolders.Add(new BCGroupItem(id, "Taken"));
  const std::string shape = Shape();
  m_frame->SendMessage(WM_COMMAND, ID_PHONEBOOK_NEW_FOLDER, 0);
  EXPECT_EQ(Shape(), shape);
  EXPECT_EQ(g_AddressBookFolders.GetCount(), before + (kAddressBookLastFolderId - kAddressBookFirstFolderId + 1));
  // The stand-ins were never stored.
  while (g_AddressBookFolders.GetCount() > before)
    delete static_cast<BCGroupItem*>(g_AddressBookFolders.RemoveAt(g_AddressBookFolders.GetCount() - 1));
}

// Drags inside the tree move nodes and items alike; a drop onto the node
// itself, into its own sub-tree or outside any item changes nothing; the
// last entry moved out of a folder collapses it (its closed picture).
TEST_F(PhoneBookWindowTest, DragsWithinTheTree) {
  const std::string start = "Olga's Address Book+[Cy,Bob,Ann,Work+[Dee,Team+[Eve]],Home+[Fay]]";
  struct {
    const char* what;
    const char* dragged;
    const char* onto;  // null: below every item
    const char* shape;
  } cases[] = {
      {"a folder onto an entry: behind it in its folder", "Team", "Bob",
       "Olga's Address Book+[Cy,Bob,Team+[Eve],Ann,Work+[Dee],Home+[Fay]]"},
      {"a folder onto its own sub-folder: nothing", "Work", "Team", start.c_str()},
      {"a folder onto an entry of its own sub-tree: nothing", "Work", "Eve", start.c_str()},
      {"onto itself: nothing", "Work", "Work", start.c_str()},
      {"outside any item: nothing", "Ann", nullptr, start.c_str()},
      {"an entry onto a folder: its first child", "Ann", "Team",
       "Olga's Address Book+[Cy,Bob,Work+[Dee,Team+[Ann,Eve]],Home+[Fay]]"},
      {"the last entry out of a folder: the folder collapses", "Fay", "Bob",
       "Olga's Address Book+[Cy,Bob,Fay,Ann,Work+[Dee,Team+[Eve]],Home]"},
      {"onto the root: its first child", "Eve", "Olga's Address Book",
       "Olga's Address Book+[Eve,Cy,Bob,Ann,Work+[Dee,Team],Home+[Fay]]"},
  };
  DWORD owner = 1100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FreshOwner(++owner);
    Populate();
    ASSERT_EQ(Shape(), start);
    RECT client{};
    ::GetClientRect(Tree().m_hWnd, &client);
    POINT below{client.right / 2, client.bottom - 4};
    ::ClientToScreen(Tree().m_hWnd, &below);
    Wait();
    m_desktop.Drag(Point(Item(c.dragged)), c.onto ? Point(Item(c.onto)) : below, 6);
    m_desktop.Pump();
    EXPECT_EQ(Shape(), c.shape);
    EXPECT_EQ(Ctrl().GetDropHilightItem(), nullptr);
    if (std::strcmp(c.dragged, "Fay") == 0) {
      EXPECT_EQ(Image("Home"), kPhoneFolderClosedImage);
      EXPECT_EQ(Ctrl().GetSelectedItem(), Item("Fay"));
    }
  }
}

// A contact dragged from another window is refused: the tree is unchanged.
TEST_F(PhoneBookWindowTest, DropsFromOtherWindowsAreRefused) {
  Populate();
  const std::string before = Shape();
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = OtherSourceProc;
    wc.lpszClassName = "ZelPhoneOtherSource";
    return RegisterClass(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  m_other = CreateWindowEx(0, "ZelPhoneOtherSource", "", WS_POPUP | WS_VISIBLE, kOtherSource.x - 40,
                           kOtherSource.y - 40, 80, 80, nullptr, nullptr, nullptr, nullptr);
  m_desktop.Pump();
  for (const char* onto : {"Work", "Bob", "Olga's Address Book"}) {
    m_desktop.Drag(kOtherSource, Point(Item(onto)), 6);
    m_desktop.Pump();
    EXPECT_EQ(Shape(), before) << onto;
    EXPECT_EQ(Tree().HitTestDropTarget(Point(Item(onto)).x, Point(Item(onto)).y), nullptr);
  }
}

// Sorting orders the root's children by name, case-blind, in the model
// (what closing stores) and then in the view; deeper levels stay.
TEST_F(PhoneBookWindowTest, SortOrdersTheRootsChildrenInModelAndView) {
  struct {
    std::vector<const char*> nicks;  // listed in this order
    const char* sorted;
  } cases[] = {
      {{"bob", "Ann", "carl"}, "Olga's Address Book+[Ann,bob,carl]"},
      {{"Zed", "zed", "alf"}, "Olga's Address Book+[alf,zed,Zed]"},
      {{"b"}, "Olga's Address Book+[b]"},
  };
  DWORD owner = 1100;
  for (const auto& c : cases) {
    FreshOwner(++owner);
    DWORD uin = 3000;
    for (const char* nick : c.nicks) AddListed(++uin, KIND_LISTED_OFFLINE, nick);
    Open();
    m_frame->SendMessage(WM_COMMAND, ID_PHONEBOOK_SORT, 0);
    EXPECT_EQ(Shape(), c.sorted);
  }
  // Sub-folders keep their order; the stored tree follows the sort.
  FreshOwner(1001);
  Populate();
  m_frame->SendMessage(WM_COMMAND, ID_PHONEBOOK_SORT, 0);
  EXPECT_EQ(Shape(), "Olga's Address Book+[Ann,Bob,Cy,Home+[Fay],Work+[Dee,Team+[Eve]]]");
  CloseBook();
  Open();
  EXPECT_EQ(Shape(), "Olga's Address Book+[Ann,Bob,Cy,Home+[Fay],Work+[Dee,Team+[Eve]]]");
}

// A label edit renames the item edited (not the selected one): a contact's
// alias, which the main list is told of and the database keeps, or a
// folder's name; a text with the field separator is refused.
TEST_F(PhoneBookWindowTest, RenameSetsTheEditedRecordsName) {
  Populate();
  struct {
    const char* edited;
    const char* selected;
    std::string text;
    const char* shown;  // afterwards
    DWORD refreshed;    // the contact the main list redrew, 0 none
  } cases[] = {
      {"Bob", "Bob", "Robert", "Robert", 2002},
      {"Ann", "Work", "Annie", "Annie", 2001},
      {"Home", "Home", "House", "House", 0},
      {"Cy", "Cy", std::string("C\xFE" "y"), "Cy", 0},
      {"House", "Cy", std::string("\xFE"), "House", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    g_refreshed.clear();
    HTREEITEM item = Item(c.edited);
    ASSERT_NE(item, nullptr);
    Ctrl().SelectItem(Item(c.selected));
    CWnd* edit = Ctrl().EditLabel(item);
    ASSERT_NE(edit, nullptr);
    ::SetWindowText(edit->m_hWnd, c.text.c_str());
    Ctrl().SendMessage(TVM_ENDEDITLABELNOW, FALSE, 0);
    m_desktop.Pump();
    EXPECT_EQ(std::string(Ctrl().GetItemText(item)), c.shown);
    EXPECT_EQ(g_refreshed, c.refreshed ? std::vector<DWORD>{c.refreshed} : std::vector<DWORD>{});
  }
  // The database keeps the alias and the folder's name.
  BCContact* bob = FindListedContact(2002);
  EXPECT_STREQ(bob->GetDisplayName(), "Robert");
  CloseBook();
  FreeControllerGlobals();
  MakeOwner(1001);
  EXPECT_STREQ(FindListedContact(2002)->GetDisplayName(), "Robert");
  Open();
  EXPECT_NE(Item("House"), nullptr);
}

// Deleting: the root is refused; a folder goes with every record below it
// after the confirmation; No keeps everything.
TEST_F(PhoneBookWindowTest, DeleteAsksAndTakesTheWholeSubTree) {
  Populate();
  Ctrl().SelectItem(Ctrl().GetRootItem());
  Tree().SendMessage(WM_COMMAND, ID_CONTACT_DELETE, 0);
  EXPECT_EQ(m_desktop.UnexpectedModals(), 0);
  const std::string before = Shape();
  m_desktop.OnModal(IDD_CONFIRM, [](HWND dialog) { ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
  Ctrl().SelectItem(Item("Work"));
  Tree().SendMessage(WM_COMMAND, ID_CONTACT_DELETE, 0);
  EXPECT_EQ(Shape(), before);
  std::string text;
  m_desktop.OnModal(IDD_CONFIRM, [&text](HWND dialog) {
    char shown[256] = {};
    ::GetWindowText(dialog, shown, sizeof shown);
    text = shown;
    ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  Ctrl().SelectItem(Item("Work"));
  Tree().SendMessage(WM_COMMAND, ID_CONTACT_DELETE, 0);
  m_desktop.Pump();
  EXPECT_EQ(text, "Delete Folder");
  EXPECT_EQ(Shape(), "Olga's Address Book+[Cy,Bob,Ann,Home+[Fay]]");
  for (DWORD gone : {2004u, 2005u}) {
    EXPECT_EQ(FindListedContact(gone), nullptr) << gone;
    EXPECT_FALSE(g_OwnerDatabase.HasKey(static_cast<std::int32_t>(gone))) << gone;
  }
  // The last entry of Home deleted with the Delete key: Home collapses.
  m_desktop.OnModal(IDD_CONFIRM, [](HWND dialog) { ::SendMessage(dialog, WM_COMMAND, IDOK, 0); });
  Ctrl().SelectItem(Item("Fay"));
  ::SetFocus(Tree().m_hWnd);
  m_desktop.Key(VK_DELETE);
  m_desktop.Pump();
  EXPECT_EQ(Shape(), "Olga's Address Book+[Cy,Bob,Ann,Home]");
  EXPECT_EQ(Image("Home"), kPhoneFolderClosedImage);
  EXPECT_EQ(m_frame->GetDetails()->GetEntry(), nullptr);
}

// Closing while the confirmation is open closes the confirmation first
// (nothing deleted) and the window right after.
TEST_F(PhoneBookWindowTest, ClosingWhileTheConfirmationIsOpen) {
  Populate();
  bool stillOpen = false;
  m_desktop.OnModal(IDD_CONFIRM, [this, &stillOpen](HWND) {
    m_frame->SendMessage(WM_CLOSE);
    m_desktop.Pump();
    stillOpen = Frame() == nullptr && ::IsWindow(m_frame->m_hWnd) && Tree().ClosePending();
  });
  Ctrl().SelectItem(Item("Bob"));
  HWND frame = m_frame->m_hWnd;
  Tree().SendMessage(WM_COMMAND, ID_CONTACT_DELETE, 0);
  m_desktop.Pump();
  EXPECT_TRUE(stillOpen);
  EXPECT_FALSE(::IsWindow(frame));
  EXPECT_NE(FindListedContact(2002), nullptr);
  m_frame = nullptr;
  // The tree was saved: reopened it is as it was.
  Open();
  EXPECT_EQ(Shape(), "Olga's Address Book+[Cy,Bob,Ann,Work+[Dee,Team+[Eve]],Home+[Fay]]");
}

// The contact the confirmation is about is removed meanwhile (deleted from
// the main list), and then Yes is pressed: the node lives until the
// question has closed, and nothing else is deleted.
TEST_F(PhoneBookWindowTest, ANodeRemovedWhileItsConfirmationIsOpen) {
  Populate();
  m_desktop.OnModal(IDD_CONFIRM, [](HWND dialog) {
    DeleteContact(FindListedContact(2002), 1, 0);
    ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  Ctrl().SelectItem(Item("Bob"));
  Tree().SendMessage(WM_COMMAND, ID_CONTACT_DELETE, 0);
  m_desktop.Pump();
  EXPECT_EQ(Shape(), "Olga's Address Book+[Cy,Ann,Work+[Dee,Team+[Eve]],Home+[Fay]]");
  EXPECT_EQ(Tree().OpenSubDialog(), nullptr);
  for (DWORD kept : {2001u, 2004u, 2005u, 2006u}) EXPECT_NE(FindListedContact(kept), nullptr) << kept;
  EXPECT_NE(FindAddressBookContact(2003), nullptr);
}

// An entry that a stored tree gave an entry of its own below it goes
// from the list: what lay below it shows first under the root.
TEST_F(PhoneBookWindowTest, WhatLayBelowARemovedEntryComesBackUnderTheRoot) {
  Populate();
  CloseBook();
  ASSERT_TRUE(LoadAddressBookTree());
  BCAddressBookNode* fay = g_AddressBookTree.FindById(2006);
  BCAddressBookNode::Unlink(fay);
  g_AddressBookTree.FindById(2002)->InsertChild(fay, nullptr);
  SaveAddressBookTree();
  FreeAddressBookTree(&g_AddressBookTree);
  Open();
  ASSERT_EQ(Shape(), "Olga's Address Book+[Cy,Bob[Fay],Ann,Work+[Dee,Team+[Eve]],Home]");
  DeleteContact(FindListedContact(2002), 1, 0);
  EXPECT_EQ(Shape(), "Olga's Address Book+[Fay,Cy,Ann,Work+[Dee,Team+[Eve]],Home]");
}

// The placement "Phone": kept at closing, used at opening unless it lies
// beyond the screen.
TEST_F(PhoneBookWindowTest, PlacementOffTheScreenIsIgnored) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  struct {
    int left, top;
    POINT expected;
  } cases[] = {
      {40, 50, {40, 50}},
      {width, 50, {10, 10}},
      {width + 5, 50, {10, 10}},
      {40, height, {10, 10}},
      {width - 1, height - 1, {width - 1, height - 1}},
  };
  for (const auto& c : cases) {
    RegWriteDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Windows", "Phone",
                    (static_cast<DWORD>(c.top) << 16) | static_cast<DWORD>(c.left));
    Open();
    RECT r{};
    ::GetWindowRect(m_frame->m_hWnd, &r);
    EXPECT_EQ(r.left, c.expected.x) << c.left << "," << c.top;
    EXPECT_EQ(r.top, c.expected.y) << c.left << "," << c.top;
    CloseBook();
  }
  Open();
  ::SetWindowPos(m_frame->m_hWnd, nullptr, 70, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  CloseBook();
  DWORD value = 0;
  ASSERT_TRUE(RegReadDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Windows", "Phone", &value));
  EXPECT_EQ(value, (80u << 16) | 70u);
}

// Selecting an entry shows its pages beside the tree; a folder shows none.
TEST_F(PhoneBookWindowTest, SelectionShowsTheEntrysDetails) {
  Populate();
  Wait();
  m_desktop.Click(Point(Item("Bob")));
  EXPECT_EQ(m_frame->GetDetails()->GetEntry(), FindListedContact(2002));
  Wait();
  m_desktop.Click(Point(Item("Work")));
  EXPECT_EQ(m_frame->GetDetails()->GetEntry(), nullptr);
  Wait();
  m_desktop.Click(Point(Item("Dee")));
  BCContact* dee = FindListedContact(2004);
  EXPECT_EQ(m_frame->GetDetails()->GetEntry(), dee);
  // Removed from the list elsewhere: the pane lets it go with its node.
  DeleteContact(dee, 1, 0);
  EXPECT_EQ(m_frame->GetDetails()->GetEntry(), nullptr);
  EXPECT_EQ(Item("Dee"), nullptr);
}

// The tree file written at closing, read by a process of its own.
TEST_F(PhoneBookWindowTest, TheTreeFileIsReadByANewProcess) {
  Populate();
  Collapse("Home");
  CloseBook();
  std::string output;
  const std::string path = AddressBookTreePath();
  setenv(kTreeFileVariable, path.c_str(), 1);
  const int code = testsupport::RunProgram(
      {platform::RunningProgram(), "--gtest_filter=PhoneBookTreeFile.DISABLED_Print", "--gtest_also_run_disabled_tests"},
      &output);
  unsetenv(kTreeFileVariable);
  ASSERT_EQ(code, 0) << output;
  const std::string root = std::to_string(kAddressBookRootId);
  const std::string work = std::to_string(kAddressBookFirstFolderId + 1);
  const std::string home = std::to_string(kAddressBookFirstFolderId);
  const std::string team = std::to_string(kAddressBookFirstFolderId + 2);
  const std::string expected = "tree " + root + "+[2003,2002,2001," + work + "+[2004," + team + "+[2005]]," + home +
                               "[2006]]";
  EXPECT_NE(output.find(expected), std::string::npos) << output;
}

namespace {

std::string StoredShape(const BCAddressBookNode* node) {
  std::string out = std::to_string(node->m_id) + (node->m_expanded && node->m_firstChild ? "+" : "");
  if (!node->m_firstChild) return out;
  out += "[";
  for (const BCAddressBookNode* child = node->m_firstChild; child; child = child->m_next)
    out += StoredShape(child) + (child->m_next ? "," : "");
  return out + "]";
}

}  // namespace

// Run only as the new process of the test above.
TEST(PhoneBookTreeFile, DISABLED_Print) {
  const char* path = std::getenv(kTreeFileVariable);
  ASSERT_NE(path, nullptr);
  BCAddressBookNode root;
  BCRecordStore reader;
  ASSERT_TRUE(reader.LoadSingle(path, &root, 0));
  std::printf("tree %s\n", StoredShape(&root).c_str());
  FreeAddressBookTree(&root);
}

// The window drawn at 96 and 192 dots per inch, with an entry chosen:
// pictures beside the test output for people to look at.
TEST_F(PhoneBookWindowTest, DrawnAtBothResolutions) {
  for (int dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    platform::SetDisplayDpi(dpi);
    // The fonts are made for the resolution, as at the program's start.
    DeleteSharedGdi();
    ASSERT_TRUE(CreateSharedGdi());
    FreshOwner(dpi == 96 ? 1201 : 1202);
    Populate();
    BCContact* bob = FindListedContact(2002);
    bob->SetNick("Bob");
    bob->SetFirstName("Robert");
    bob->SetLastName("Brown");
    bob->SetEmail("bob@example.org");
    Wait();
    m_desktop.Click(Point(Item("Bob")));
    m_desktop.Pump();
    // The pages are whole in their pane.
    RECT pane{}, info{};
    ::GetClientRect(m_frame->GetDetails()->m_hWnd, &pane);
    ::GetWindowRect(m_frame->GetDetails()->GetInfoDialog()->m_hWnd, &info);
    EXPECT_GE(pane.right, m_frame->GetDetails()->InfoSize().cx);
    EXPECT_GE(pane.bottom, m_frame->GetDetails()->InfoSize().cy);
    RECT tree{}, details{};
    ::GetWindowRect(Tree().m_hWnd, &tree);
    ::GetWindowRect(m_frame->GetDetails()->m_hWnd, &details);
    EXPECT_LE(tree.right, details.left);
    EXPECT_GT(tree.right - tree.left, 0);
    EXPECT_GT(details.right - details.left, 0);
    const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
    const std::string path = std::string(dir ? dir : ".") + (dpi == 96 ? "/phone-book.png" : "/phone-book-192.png");
    EXPECT_TRUE(m_desktop.Snapshot(m_frame->m_hWnd, path));
    CloseBook();
  }
  platform::SetDisplayDpi(96);
  DeleteSharedGdi();
  ASSERT_TRUE(CreateSharedGdi());
}

// "Add to contact list" on an address-book-only entry: his details are
// fetched first (a fetch that does not end with OK adds nobody), then he is
// added as a search's find is, and his picture becomes a listed contact's.
TEST_F(PhoneBookWindowTest, AddingABookOnlyEntryToTheList) {
  Populate();
  BCContact* cy = FindAddressBookContact(2003);
  ASSERT_NE(cy, nullptr);
  EXPECT_EQ(Image("Cy"), kPhoneBookOnlyImage);
  m_desktop.OnModal(IDD_FETCH_USER, [](HWND dialog) { ::EndDialog(dialog, IDCANCEL); });
  Ctrl().SelectItem(Item("Cy"));
  Tree().SendMessage(WM_COMMAND, ID_ADD_TO_CONTACT_LIST, 0);
  m_desktop.Pump();
  EXPECT_EQ(FindListedContact(2003), nullptr);
  EXPECT_EQ(Tree().OpenSubDialog(), nullptr);
  m_desktop.OnModal(IDD_FETCH_USER, [cy](HWND dialog) {
    cy->m_authorization = AUTH_ALWAYS;  // as the fetched details say
    ::EndDialog(dialog, IDOK);
  });
  s_notices.clear();
  Tree().SendMessage(WM_COMMAND, ID_ADD_TO_CONTACT_LIST, 0);
  m_desktop.Pump();
  ASSERT_NE(FindListedContact(2003), nullptr);
  EXPECT_EQ(FindListedContact(2003)->GetListKind(), KIND_LISTED_OFFLINE);
  ASSERT_FALSE(s_notices.empty());
  EXPECT_EQ(s_notices.back().code, NOTICE_ADDED);
  EXPECT_EQ(Image("Cy"), kPhoneContactImage);
  EXPECT_EQ(Tree().OpenSubDialog(), nullptr);
}

// The file commands' failures are named in their boxes.
TEST_F(PhoneBookWindowTest, ImportAndExportFailuresAreShown) {
  Open();
  struct {
    bool import;
    std::string path;
    const char* caption;
  } cases[] = {
      {true, Home() + "/no-such.export", "Import Address Book"},
      {true, Home(), "Import Address Book"},
      {false, Home() + "/no-such-folder/book.export", "Export Address Book"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string caption;
    m_desktop.OnModal(0, [&caption](HWND box) {
      char text[128] = {};
      ::GetWindowText(box, text, sizeof text);
      caption = text;
      ::EndDialog(box, IDOK);
    });
    EXPECT_EQ(c.import ? m_frame->ImportFrom(c.path.c_str()) : m_frame->ExportTo(c.path.c_str()), 0);
    EXPECT_EQ(caption, c.caption);
  }
  EXPECT_EQ(m_frame->ExportTo((Home() + "/book.export").c_str()), 1);
  EXPECT_EQ(m_desktop.UnexpectedModals(), 0);
}
