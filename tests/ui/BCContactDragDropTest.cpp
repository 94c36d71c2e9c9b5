// Dragging contacts out of a list and dropping contacts, URLs and files on
// a list or a floating contact window, through the headless desktop's
// input and the drag loop.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/CoreFixture.h"
#include "core/seams/BCMessagingSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "platform/ctl/WinControls.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/kernel/WinMessages.h"
#include "platform/system/WinClipboardDrop.h"
#include "support/ScopedOps.h"
#include "ui/BCContactDragDrop.h"
#include "ui/BCContactListBox.h"
#include "ui/BCFloatingWnd.h"
#include "ui/BCSharedGdi.h"

namespace {

// There is no LBS_HASSTRINGS, so the list box holds item data instead of text, and LBS_SORT has to
// order rows through the list's own comparison. Row heights may differ, which is why RowPoint asks
// for each row's rectangle.
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_SORT | LBS_NOTIFY |
                             LBS_WANTKEYBOARDINPUT;
// Clear of the main window, which spans 20,20 to 420,620, and of the other program's window, which
// ends at 750,150. A release here must hit no window of the test.
const POINT kDesktop{900, 700};
// The centre of the other program's window: SetUp places that 100 by 100 window 50 pixels up and
// left of this point, so a press here reaches OtherSourceProc.
const POINT kOtherSource{700, 100};

// Takes the main window's place in g_MainWnd and notes each request for a floating contact window
// before passing the message on. The first of the pair is the contact's number, the second the
// drop point packed in an LPARAM.
class MainStandIn : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> floating;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_OPEN_FLOATING_CONTACT) floating.emplace_back(wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

struct Sent {
  DWORD uin;
  std::string what;  // the URL, or the file names joined by '|'
};
// These are globals because the makers are plain functions without captures. They keep growing
// until cleared, so SetUp clears them and a test that loops over sending cases does so again for
// each case.
std::vector<Sent> g_urlSends;
std::vector<Sent> g_fileSends;

// The send windows' makers record what they were given; no window is made.
BCMessagingOps RecordingMakers() {
  // Starts from the operations installed at the moment and replaces just two, so the others keep
  // working as the core fixture set them.
  BCMessagingOps makers = MessagingOps();
  makers.MakeSendUrlDialog = [](BCContact* contact, const char* url) -> CWnd* {
    g_urlSends.push_back({contact->m_number, url ? url : ""});
    return nullptr;
  };
  makers.MakeSendFileDialog = [](BCContact* contact, HDROP drop, const char*, BCFileList*) -> CWnd* {
    std::string names;
    // The names are copied out of the drop block here, during the call, so the record does not
    // depend on the block afterwards. Two files become "a|b"; the first name gets no separator.
    for (const std::string& name : platform::DropFileNames(reinterpret_cast<HGLOBAL>(drop)))
      names.append(names.empty() ? "" : "|").append(name);
    g_fileSends.push_back({contact->m_number, names});
    return nullptr;
  };
  return makers;
}

// What the other program's window drags when pressed.
struct Offer {
  std::string bookmark;            // a URL in the browser's bookmark format
  std::vector<std::string> files;  // CF_HDROP
  std::vector<unsigned char> user;  // a raw block of the private format
} g_offer;
DROPEFFECT g_otherEffect = DROPEFFECT_NONE;

// Returns a new movable block holding a copy of the bytes. The caller has to pass it on or free
// it: OtherSourceProc gives it to the data source, the block test frees it itself. Callers pass at
// least one byte.
HGLOBAL Bytes(const void* data, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(block), data, size);
  GlobalUnlock(block);
  return block;
}

// Plays the other program: a button press on its window starts a drag offering whatever g_offer
// holds. A test therefore fills g_offer before it calls Drag from kOtherSource.
LRESULT CALLBACK OtherSourceProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_LBUTTONDOWN) return DefWindowProc(hwnd, message, wParam, lParam);
  COleDataSource source;
  // An empty field is not offered at all, so a target sees just the formats the case names. The
  // size + 1 takes the string's NUL along.
  if (!g_offer.bookmark.empty())
    source.CacheGlobalData(static_cast<CLIPFORMAT>(RegisterClipboardFormat("Netscape Bookmark")),
                           Bytes(g_offer.bookmark.c_str(), g_offer.bookmark.size() + 1));
  if (!g_offer.files.empty()) source.CacheGlobalData(CF_HDROP, platform::MakeDropFiles(g_offer.files, {}, false));
  // The private block goes out byte for byte with no NUL added, so that short and unended blocks
  // reach the target as the test wrote them.
  if (!g_offer.user.empty())
    source.CacheGlobalData(UserClipboardFormat(), Bytes(g_offer.user.data(), g_offer.user.size()));
  // DoDragDrop runs the whole drag loop and returns after the drop or refusal, so g_otherEffect is
  // settled once the test's Drag and Pump are done. Copy is the one effect permitted.
  g_otherEffect = source.DoDragDrop(DROPEFFECT_COPY);
  return 0;
}

// Sets the scene for a drag: a main window that logs requests, a second window acting as another
// program, recording send makers and a temporary directory. A test calls MakeList first, then Add,
// then drags between points from RowPoint, OpenFloating or the constants.
class ContactDragDropTest : public coretest::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    // Must follow CoreFixture::SetUp, because RecordingMakers copies the operations current at
    // this point. TearDown undoes it before the base class's own TearDown, keeping the two nested.
    m_launchers = std::make_unique<ScopedOps<BCMessagingOps, InstallMessagingOps>>(RecordingMakers());
    ASSERT_TRUE(CreateSharedGdi());
    g_urlSends.clear();
    g_fileSends.clear();
    g_offer = Offer{};
    MakeOwner(1001);
    ASSERT_TRUE(m_main.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400, 600, nullptr,
                                nullptr));
    m_previousMain = g_MainWnd;
    g_MainWnd = &m_main;
    // A window class name can be registered once per process, and SetUp runs for every test. The
    // static runs the registration the first time and keeps its result for later tests.
    static const bool registered = [] {
      WNDCLASS wc{};
      wc.lpfnWndProc = OtherSourceProc;
      wc.lpszClassName = "ZelOtherDragSource";
      return RegisterClass(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    m_other = CreateWindowEx(0, "ZelOtherDragSource", "", WS_POPUP | WS_VISIBLE, kOtherSource.x - 50,
                             kOtherSource.y - 50, 100, 100, nullptr, nullptr, nullptr, nullptr);
    m_desktop.Pump();
    // The process number keeps test processes running at the same time from sharing, and deleting,
    // each other's files.
    m_dir = std::filesystem::temp_directory_path() / ("zel-dragdrop-" + std::to_string(getpid()));
    std::filesystem::create_directories(m_dir);
  }
  // Undoes SetUp from the inside out: the list goes before its parent window, the windows before
  // the shared GDI objects and the recording makers before the base fixture. The list and floating
  // window are still present here only if a test stopped early at a failed ASSERT.
  void TearDown() override {
    m_list.reset();
    if (m_floating && ::IsWindow(m_floating)) ::DestroyWindow(m_floating);
    DestroyWindow(m_other);
    m_main.DestroyWindow();
    m_desktop.Pump();
    g_MainWnd = m_previousMain;
    std::filesystem::remove_all(m_dir);
    m_launchers.reset();
    DeleteSharedGdi();
    CoreFixture::TearDown();
  }

  // Builds a fresh list with headings for groups 0 to 9. The rows the tests expect show only
  // headings that have contacts below them, so row numbers depend on who is added afterwards.
  BCContactListBox& MakeList(int listKind) {
    m_list = std::make_unique<BCContactListBox>(listKind);
    EXPECT_TRUE(m_list->Create(kListStyle, RECT{5, 5, 305, 305}, &m_main, 3001));
    for (int group = 0; group <= 9; ++group) m_list->AddSeparator(new BCSeparatorItem(group));
    m_desktop.Pump();
    return *m_list;
  }
  // Needs a list from MakeList. The returned contact can be used to find its row or to open its
  // floating window.
  BCContact* Add(DWORD uin, int kind, const char* nick) {
    BCContact* contact = AddListed(uin, kind, nick);
    m_list->AddRecord(contact);
    return contact;
  }
  // Gives the list from top to bottom as text, headings in brackets: an on-line Bob alone under
  // his heading reads "[Online]", "Bob". A missing name becomes an empty string, since a
  // std::string cannot be built from null.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < m_list->GetCount(); ++i) {
      BCListItem* item = m_list->ItemAt(i);
      std::string name = item->GetName() ? item->GetName() : "";
      rows.push_back(item->m_tag == TAG_SEPR ? "[" + name + "]" : name);
    }
    return rows;
  }
  // GetItemRect answers in the list's client coordinates, whereas the desktop's mouse input is
  // given in screen coordinates, hence the conversion of the row's centre.
  POINT RowPoint(int row) const {
    RECT r{};
    m_list->GetItemRect(row, &r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(m_list->m_hWnd, &p);
    return p;
  }
  // Opens the contact's floating window and returns its centre on the screen as a drop target.
  // Only the latest handle is remembered, so each case destroys its window and clears m_floating
  // before another is opened.
  POINT OpenFloating(BCContact* contact) {
    auto* window = new BCContactFloatingWnd(contact);
    EXPECT_EQ(window->Create(600, 400, -1, -1, nullptr), 1);
    m_floating = window->m_hWnd;
    m_desktop.Pump();
    RECT r{};
    ::GetWindowRect(m_floating, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Writes a minimal Internet shortcut and returns its full path. The URL is read from the file's
  // content, so the file has to exist when the drop happens.
  std::string Shortcut(const char* name, const char* url) {
    std::string path = (m_dir / name).string();
    FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "[InternetShortcut]\nURL=%s\n", url);
    std::fclose(f);
    return path;
  }
  std::string File(const char* name) {
    std::string path = (m_dir / name).string();
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("data", f);
    std::fclose(f);
    return path;
  }

  // Members are destroyed in reverse order, so the desktop, declared first, outlives the windows
  // and the list below it.
  platform::HeadlessDesktop m_desktop;
  MainStandIn m_main;
  CWnd* m_previousMain = nullptr;
  HWND m_other = nullptr;
  HWND m_floating = nullptr;
  std::unique_ptr<BCContactListBox> m_list;
  std::filesystem::path m_dir;
  std::unique_ptr<ScopedOps<BCMessagingOps, InstallMessagingOps>> m_launchers;  // after the fixture's reset
};

}  // namespace

// A contact dragged out of a list: within its group it moves, onto another
// group nothing happens, onto the desktop a floating window is asked for
// (only for list kinds 0 and 2), onto a floating contact window the drop is
// taken with nothing done.
TEST_F(ContactDragDropTest, DraggingAContactOutOfAList) {
  // The from and onto numbers below index these rows: 0 and 3 are headings, 1 and 2 on-line
  // contacts, 4 and 5 off-line ones. The first case drags row 5, Eve, onto row 4, Dee, and Eve
  // ends up above Dee.
  const std::vector<std::string> unchanged{"[Online]", "Bob", "Cy", "[Offline]", "Dee", "Eve"};
  struct {
    const char* what;
    int from;
    int onto;  // a row, -1 the desktop, -2 a floating contact window
    std::vector<std::string> rows;
    int floating;
  } cases[] = {
      {"in its group: moved there", 5, 4, {"[Online]", "Bob", "Cy", "[Offline]", "Eve", "Dee"}, 0},
      {"onto another group: nothing", 4, 1, unchanged, 0},
      {"onto a heading: nothing", 4, 3, unchanged, 0},
      {"an off-line contact onto the desktop: a floating window", 4, -1, unchanged, 1},
      {"an on-line contact onto the desktop: a floating window", 1, -1, unchanged, 1},
      {"onto a floating contact window: taken, nothing done", 4, -2, unchanged, 0},
  };
  for (const auto& c : cases) {
    MakeList(kAllListKind);
    BCContact* bob = Add(5001, KIND_LISTED_ONLINE, "Bob");
    Add(5002, KIND_LISTED_ONLINE, "Cy");
    Add(5003, KIND_LISTED_OFFLINE, "Dee");
    Add(5004, KIND_LISTED_OFFLINE, "Eve");
    m_list->SetSorted(1);
    ASSERT_EQ(Rows(), unchanged);
    // Read before the drag, because a move changes which contact stands in the row. The cast holds
    // since no case drags from a heading.
    const DWORD dragged = static_cast<BCContact*>(m_list->ItemAt(c.from))->m_number;
    POINT to = c.onto >= 0 ? RowPoint(c.onto) : c.onto == -1 ? kDesktop : OpenFloating(bob);
    // Cleared after the target is ready, so that only messages caused by the drag itself are
    // counted.
    m_main.floating.clear();
    m_desktop.Drag(RowPoint(c.from), to, 6);
    m_desktop.Pump();
    EXPECT_EQ(Rows(), c.rows) << c.what;
    // An ASSERT, because the next lines read element 0 and would run past the end of an empty
    // vector.
    ASSERT_EQ(static_cast<int>(m_main.floating.size()), c.floating) << c.what;
    if (c.floating) {
      EXPECT_EQ(m_main.floating[0].first, dragged) << c.what;
      // The request carries the release point in screen coordinates, x in the low word and y in
      // the high one: 900 and 700 pack to 0x02BC0384.
      EXPECT_EQ(m_main.floating[0].second, static_cast<LPARAM>(MAKELPARAM(kDesktop.x, kDesktop.y))) << c.what;
    }
    EXPECT_TRUE(g_urlSends.empty() && g_fileSends.empty()) << c.what;
    if (m_floating) ::DestroyWindow(m_floating);
    m_floating = nullptr;
    m_list.reset();
  }
}

// The desktop takes a contact only where the drag offers files: list kinds
// 0 and 2, and the owner's row whatever its kind.
TEST_F(ContactDragDropTest, WhoCanBeDroppedOnTheDesktop) {
  // The last row shows that the owner's list decides for itself: kind 5 is neither 0 nor 2, yet
  // the contact can be dropped on the desktop.
  struct {
    int listKind;
    int kind;
    bool floating;
  } cases[] = {
      {kAllListKind, 0, true},  {kAllListKind, 2, true},  {kAllListKind, 1, false}, {kAllListKind, 3, false},
      {kAllListKind, 4, false}, {kAllListKind, 7, false}, {kAllListKind, 8, false}, {kOwnerListKind, 5, true},
  };
  for (const auto& c : cases) {
    MakeList(c.listKind);
    // The number follows the kind, 6007 for kind 7, so the cases use different contacts.
    Add(6000 + c.kind, c.kind, "Ann");
    // Takes the first row that is a contact and skips the headings, so the test does not rely on
    // how many stand above it. It stays -1 if the contact is not shown, which the ASSERT catches
    // before RowPoint is asked for it.
    int row = -1;
    for (int i = 0; i < m_list->GetCount() && row < 0; ++i)
      if (m_list->ItemAt(i)->m_tag == TAG_USER) row = i;
    ASSERT_GE(row, 0);
    m_main.floating.clear();
    m_desktop.Drag(RowPoint(row), kDesktop, 6);
    m_desktop.Pump();
    EXPECT_EQ(m_main.floating.size(), c.floating ? 1u : 0u) << "list " << c.listKind << " kind " << c.kind;
    m_list.reset();
  }
}

// URLs and files from another program dropped on a list's row or on a
// floating contact window go to that contact when his list kind takes them.
TEST_F(ContactDragDropTest, URLsAndFilesDroppedOnAContact) {
  struct {
    const char* what;
    bool floating;
    int kind;
    std::string bookmark;
    std::vector<std::string> files;  // names in the temporary directory; "*.url" are shortcuts
    std::string urlSent;             // "" none
    std::string filesSent;           // "" none
  } cases[] = {
      {"a URL on a row", false, 0, "http://example.org/a", {}, "http://example.org/a", ""},
      {"a URL on a floating contact window", true, 2, "http://example.org/b", {}, "http://example.org/b", ""},
      {"one file on a row", false, 2, "", {"one.txt"}, "", "one.txt"},
      {"two files on a row", false, 0, "", {"one.txt", "two.txt"}, "", "one.txt|two.txt"},
      {"two files on a contact of list kind 1: refused", false, 1, "", {"one.txt", "two.txt"}, "", ""},
      {"one shortcut on a contact of list kind 1: its URL", false, 1, "", {"site.url"}, "http://example.org/c", ""},
      {"one plain file on a contact of list kind 1: refused", false, 1, "", {"one.txt"}, "", ""},
      {"two files on a floating window of list kind 1: refused", true, 1, "", {"one.txt", "two.txt"}, "", ""},
      {"a URL on a floating window of list kind 3: refused", true, 3, "http://example.org/d", {}, "", ""},
  };
  for (const auto& c : cases) {
    g_urlSends.clear();
    g_fileSends.clear();
    MakeList(kAllListKind);
    BCContact* ann = Add(7001, c.kind, "Ann");
    g_offer = Offer{};
    g_offer.bookmark = c.bookmark;
    std::string expectedFiles;
    for (const std::string& name : c.files) {
      // The length check comes first because name.size() - 4 would wrap round for a name under
      // four characters. For "site.url" the comparison starts at 4 and matches; for "one.txt" it
      // starts at 3 and sees ".txt".
      const bool shortcut = name.size() > 4 && name.compare(name.size() - 4, 4, ".url") == 0;
      g_offer.files.push_back(shortcut ? Shortcut(name.c_str(), "http://example.org/c") : File(name.c_str()));
    }
    // filesSent only says whether files are expected; the text compared is built from full paths,
    // since those are what the drop carries. With two files it is the directory plus one.txt, a
    // '|', then the directory plus two.txt.
    for (const std::string& name : c.filesSent.empty() ? std::vector<std::string>{} : c.files)
      expectedFiles.append(expectedFiles.empty() ? "" : "|").append((m_dir / name).string());
    POINT to = c.floating ? OpenFloating(ann) : RowPoint(m_list->FindRow(ann));
    m_desktop.Drag(kOtherSource, to, 6);
    m_desktop.Pump();
    // Both kinds of send are checked in every case, so a shortcut that opens as a URL must not be
    // sent as a file too, and a refused drop must leave both records empty.
    if (c.urlSent.empty()) {
      EXPECT_TRUE(g_urlSends.empty()) << c.what;
    } else {
      ASSERT_EQ(g_urlSends.size(), 1u) << c.what;
      EXPECT_EQ(g_urlSends[0].uin, 7001u) << c.what;
      EXPECT_EQ(g_urlSends[0].what, c.urlSent) << c.what;
    }
    if (c.filesSent.empty()) {
      EXPECT_TRUE(g_fileSends.empty()) << c.what;
    } else {
      ASSERT_EQ(g_fileSends.size(), 1u) << c.what;
      EXPECT_EQ(g_fileSends[0].what, expectedFiles) << c.what;
    }
    if (m_floating) ::DestroyWindow(m_floating);
    m_floating = nullptr;
    m_list.reset();
  }
}

// A block of the private format is read only when it holds the two words
// and a name ended by a NUL; anything shorter is refused.
TEST_F(ContactDragDropTest, ShortOrUnendedContactBlocksAreRefused) {
  // The words are little-endian: 0x89, 0x13, 0, 0 is 0x1389, or 5001, and the second word is group
  // 2. The name starts at offset 8, so the shortest readable block has nine bytes, the last a NUL.
  struct {
    const char* what;
    std::vector<unsigned char> block;
    bool read;
  } cases[] = {
      {"four bytes", {1, 2, 3, 4}, false},
      {"the two words only", {0x89, 0x13, 0, 0, 2, 0, 0, 0}, false},
      {"a name without its NUL", {0x89, 0x13, 0, 0, 2, 0, 0, 0, 'A', 'n', 'n'}, false},
      {"an empty name", {0x89, 0x13, 0, 0, 2, 0, 0, 0, 0}, true},
      {"a name", {0x89, 0x13, 0, 0, 2, 0, 0, 0, 'A', 'n', 'n', 0}, true},
  };
  for (const auto& c : cases) {
    HGLOBAL block = Bytes(c.block.data(), c.block.size());
    BCDraggedContact dragged;
    EXPECT_EQ(ReadDraggedContact(block, &dragged), c.read) << c.what;
    // The fields are compared only after a successful read; for a refused block nothing is
    // expected of their content.
    if (c.read) {
      EXPECT_EQ(dragged.number, 5001u) << c.what;
      EXPECT_EQ(dragged.group, 2) << c.what;
    }
    GlobalFree(block);

    // The same block dragged from another window onto a row of its group.
    MakeList(kAllListKind);
    // Ann has the number in the block, so a list that accepted the drop would have a real contact
    // to act on. Row 0 is the heading, which makes row 2, the target, the second contact. The rows
    // must stay put for readable blocks as well.
    Add(5001, KIND_LISTED_OFFLINE, "Ann");
    Add(5002, KIND_LISTED_OFFLINE, "Bo");
    const std::vector<std::string> before = Rows();
    g_offer = Offer{};
    g_offer.user = c.block;
    m_desktop.Drag(kOtherSource, RowPoint(2), 6);
    m_desktop.Pump();
    EXPECT_EQ(Rows(), before) << c.what;
    m_list.reset();
  }
}

TEST_F(ContactDragDropTest, TheBlockHoldsNumberKindAndName) {
  HGLOBAL block = MakeDraggedContactBlock(0x01020304, 7, "Ann");
  ASSERT_NE(block, nullptr);
  // Two words of four bytes, three letters and the NUL: 4 + 4 + 3 + 1 = 12.
  ASSERT_EQ(GlobalSize(block), 12u);
  const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
  // Comparing raw bytes fixes the layout itself; a round trip alone would still pass if writer and
  // reader changed together. The number 0x01020304 lies lowest byte first, as 4, 3, 2, 1.
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 12),
            (std::vector<unsigned char>{4, 3, 2, 1, 7, 0, 0, 0, 'A', 'n', 'n', 0}));
  GlobalUnlock(block);
  BCDraggedContact dragged;
  ASSERT_TRUE(ReadDraggedContact(block, &dragged));
  EXPECT_EQ(dragged.number, 0x01020304u);
  // The kind given when the block was made comes back as the group.
  EXPECT_EQ(dragged.group, 7);
  EXPECT_EQ(dragged.displayName, "Ann");
  GlobalFree(block);
}

// A contact dragged from elsewhere onto a floating contact window shows the
// copy effect and is taken with nothing done; a list takes contacts only
// from its own drag.
TEST_F(ContactDragDropTest, AContactDraggedFromElsewhere) {
  // The number is 5001, which Ann has in the list below, while the name says "Dee". The block is
  // complete and readable, so a refusal by the list is not due to its form.
  const std::vector<unsigned char> dee{0x89, 0x13, 0, 0, 2, 0, 0, 0, 'D', 'e', 'e', 0};
  struct {
    const char* what;
    bool floating;
    DROPEFFECT effect;
  } cases[] = {
      {"onto a floating contact window: copy", true, DROPEFFECT_COPY},
      {"onto a row of its group in a list: none", false, DROPEFFECT_NONE},
  };
  for (const auto& c : cases) {
    MakeList(kAllListKind);
    BCContact* ann = Add(5001, KIND_LISTED_OFFLINE, "Ann");
    Add(5002, KIND_LISTED_OFFLINE, "Bo");
    const std::vector<std::string> before = Rows();
    g_offer = Offer{};
    g_offer.user = dee;
    // A value that neither case expects. If the drag never ran, it would remain and fail the
    // check, where a leftover DROPEFFECT_NONE would look like a refusal.
    g_otherEffect = 0xFFFF;
    POINT to = c.floating ? OpenFloating(ann) : RowPoint(2);
    m_desktop.Drag(kOtherSource, to, 6);
    m_desktop.Pump();
    EXPECT_EQ(g_otherEffect, c.effect) << c.what;
    EXPECT_EQ(Rows(), before) << c.what;
    EXPECT_TRUE(g_urlSends.empty() && g_fileSends.empty() && m_main.floating.empty()) << c.what;
    if (m_floating) ::DestroyWindow(m_floating);
    m_floating = nullptr;
    m_list.reset();
  }
}
