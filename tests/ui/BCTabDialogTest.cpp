// The tabbed dialog: its OK stops at the first page whose entries are not
// valid and writes nothing back, or commits every page in order and stores
// its place; the tabs switch pages; a page with a sub-dialog open holds the
// close back once; a new process opens the window where it was left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "data/BCContact.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "data/BCWindowRegistry.h"
#include "platform/ctl/WinCommonControls.h"
#include "platform/system/WinFiles.h"
#include "platform/system/WinRegistry.h"
#include "platform/wm/WinWindowManager.h"
#include "support/ChildProcess.h"
#include "support/PrivateHome.h"
#include "ui/BCTabDialog.h"
#include "ui/DialogFixture.h"

using uitest::DialogFixture;
using uitest::g_deleted;
using uitest::g_pageLog;
using uitest::g_pagesDeleted;
using uitest::TestDialog;
using uitest::TestPage;

namespace {

// The dialog is created with this name and Stored() reads the value of the same name, so both must
// use the one constant.
constexpr const char* kWindowName = "Tabs Window";

// A tabbed dialog with three test pages; the indexes in the invalid set pick the pages that refuse
// OK. Its destructor counts in g_deleted, which lets a test see when a dialog made with new has
// been deleted.
class TestTabs : public BCTabDialog {
 public:
  explicit TestTabs(std::set<int> invalid = {}, BCContact* context = nullptr)
      : BCTabDialog(context, IDD_TEST_TABS, nullptr, kWindowName, 0), m_invalid(std::move(invalid)) {}
  ~TestTabs() override { ++g_deleted; }
  BOOL OnInitDialog() override {
    BCTabDialog::OnInitDialog();
    for (int i = 0; i < 3; ++i) {
      auto* page = new TestPage(i, m_context);
      // The page's answer when asked whether its entries are valid: 1 makes OK stop at it, 0 lets
      // OK pass.
      page->m_query = m_invalid.count(i) ? 1 : 0;
      AddPage(page, IDD_TEST_PAGE, ("Page " + std::to_string(i)).c_str());
    }
    // Called once after the loop, so that the layout covers all three pages.
    LayoutPages();
    return TRUE;
  }
  // Keeps the outcome so that a test can tell, right after the click, whether the dialog is still
  // open. Nothing else here ends the dialog: on success the close and the IDOK result come from
  // AcceptPages.
  void OnOK() override { m_accepted = AcceptPages(); }
  TestPage* Page(int i) const { return static_cast<TestPage*>(GetPage(i)); }
  std::set<int> m_invalid;
  BOOL m_accepted = FALSE;
};

// A sub-dialog of a page: it tells the page when it is gone.
class SubDialog : public TestDialog {
 public:
  explicit SubDialog(BCDialogPage* page) : TestDialog(nullptr), m_page(page) {}
  // Without this the page would keep a pointer to a deleted dialog. The page must outlive its
  // sub-dialog, since the destructor writes to it.
  ~SubDialog() override { m_page->m_subDialog = nullptr; }
  BCDialogPage* m_page;
};

class TabDialogTest : public DialogFixture {
 protected:
  // Gives 0xFFFFFFFF when no place is stored, so a test needs only one comparison to tell stored
  // from not stored.
  DWORD Stored() {
    DWORD value = 0;
    return RegReadDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Windows", kWindowName, &value) ? value : 0xFFFFFFFFu;
  }
  void TearDown() override {
    RegDeleteKeyTree(HKEY_CURRENT_USER, (std::string(g_OwnerKeyPath) + "Windows").c_str());
    DialogFixture::TearDown();
  }
};

// Reads the window's own style bit. IsWindowVisible would also need every parent to be visible,
// and so would not tell which page the dialog has chosen.
bool Visible(HWND h) { return (GetWindowLong(h, GWL_STYLE) & WS_VISIBLE) != 0; }

}  // namespace

TEST_F(TabDialogTest, OkStopsAtTheFirstInvalidPageOrCommitsEveryPageInOrder) {
  struct Row {
    const char* name;
    std::set<int> invalid;
    int selected;  // the page shown after OK
    // Pages log "next" and their index when committed. The log stays empty even where page 0 is
    // valid and page 1 is not, so all pages must be checked before the first is committed.
    std::vector<std::string> log;
    bool closed;
  };
  const Row rows[] = {
      {"all valid", {}, 0, {"next 0", "next 1", "next 2"}, true},
      {"the second invalid", {1}, 1, {}, false},
      {"the second and third invalid", {1, 2}, 1, {}, false},
      {"only the first invalid", {0}, 0, {}, false},
  };
  for (const Row& row : rows) {
    g_pageLog.clear();
    // The first row stores a place; left there, it would make the later rows look as if they had
    // stored one too.
    RegDeleteKeyTree(HKEY_CURRENT_USER, (std::string(g_OwnerKeyPath) + "Windows").c_str());
    TestTabs tabs(row.invalid);
    bool open = false;
    int selected = -1;
    std::vector<bool> shown;
    m_desktop->OnModal(IDD_TEST_TABS, [&](HWND w) {
      m_desktop->Click(Inside(w, IDOK));
      open = !tabs.m_accepted;
      // After an accepted OK the dialog is ending, so its tab control and pages are not touched
      // again.
      if (!open) return;
      selected = static_cast<int>(SendMessage(GetDlgItem(w, IDC_TAB), TCM_GETCURSEL, 0, 0));
      for (int i = 0; i < 3; ++i) shown.push_back(Visible(tabs.GetPage(i)->m_hWnd));
      // A refused OK leaves the modal loop running; Escape ends it, with result 0, so that DoModal
      // returns.
      m_desktop->Key(VK_ESCAPE);
    });
    INT_PTR result = tabs.DoModal();
    EXPECT_EQ(g_pageLog, row.log) << row.name;
    EXPECT_EQ(result, row.closed ? IDOK : 0) << row.name;
    EXPECT_EQ(!open, row.closed) << row.name;
    EXPECT_EQ(Stored() != 0xFFFFFFFFu, row.closed) << row.name << ": the place is stored only when accepted";
    if (!row.closed) {
      EXPECT_EQ(selected, row.selected) << row.name;
      for (int i = 0; i < 3; ++i) EXPECT_EQ(shown[static_cast<size_t>(i)], i == row.selected) << row.name << " " << i;
    }
  }
  // Four rows of three pages each; the count is not reset between rows.
  EXPECT_EQ(g_pagesDeleted, 12) << "each dialog deletes its pages";
}

TEST_F(TabDialogTest, PagesSitInTheTabsDisplayAreaAndTheTabsSwitchThem) {
  auto* tabs = new TestTabs;
  ASSERT_TRUE(tabs->CreateModeless(IDD_TEST_TABS));
  HWND w = tabs->m_hWnd;
  ShowWindow(w, SW_SHOW);
  m_desktop->Pump();
  RECT area{};
  GetWindowRect(tabs->m_tab.m_hWnd, &area);
  // With FALSE the message turns the control's window rectangle into its display area. It only
  // moves the edges inwards, so screen coordinates stay screen coordinates.
  SendMessage(tabs->m_tab.m_hWnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  for (int i = 0; i < 3; ++i) {
    RECT page{};
    GetWindowRect(tabs->GetPage(i)->m_hWnd, &page);
    // Pages are shifted one pixel right but keep the full width: an area from 10 to 210 gives a
    // page from 11 to 211.
    EXPECT_EQ(page.left, area.left + 1) << i;
    EXPECT_EQ(page.top, area.top) << i;
    EXPECT_EQ(page.right - page.left, area.right - area.left) << i;
    EXPECT_EQ(page.bottom - page.top, area.bottom - area.top) << i;
    EXPECT_EQ(GetParent(tabs->GetPage(i)->m_hWnd), w);
  }
  for (int i = 0; i < 3; ++i) {
    bool above = false;
    // GW_HWNDNEXT walks down the Z order, so meeting the tab control on the way means that the
    // page lies above it.
    for (HWND h = GetWindow(tabs->GetPage(i)->m_hWnd, GW_HWNDNEXT); h; h = GetWindow(h, GW_HWNDNEXT))
      above = above || h == tabs->m_tab.m_hWnd;
    EXPECT_TRUE(above) << "page " << i << " lies above the tab control\n" << m_desktop->WindowTree();
  }
  RECT shown{};
  GetWindowRect(GetDlgItem(tabs->GetPage(0)->m_hWnd, IDC_TEST_PAGE_EDIT), &shown);
  EXPECT_EQ(WindowFromPoint(POINT{(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2}),
            GetDlgItem(tabs->GetPage(0)->m_hWnd, IDC_TEST_PAGE_EDIT))
      << "the page's controls take the mouse";
  EXPECT_TRUE(Visible(tabs->GetPage(0)->m_hWnd));
  EXPECT_FALSE(Visible(tabs->GetPage(1)->m_hWnd));
  EXPECT_TRUE(m_desktop->Snapshot(w, SnapshotPath("tabbed-dialog.png")));

  RECT item{};
  SendMessage(tabs->m_tab.m_hWnd, TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
  POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  // The item rectangle is in the tab control's client coordinates, while the click takes a screen
  // point.
  ClientToScreen(tabs->m_tab.m_hWnd, &at);
  m_desktop->Click(at);
  EXPECT_EQ(tabs->GetCurrentPage(), 2);
  EXPECT_TRUE(Visible(tabs->GetPage(2)->m_hWnd));
  EXPECT_FALSE(Visible(tabs->GetPage(0)->m_hWnd));

  // The other direction: a page selected by code must also move the tab control's own selection.
  tabs->SelectPage(1);
  EXPECT_EQ(SendMessage(tabs->m_tab.m_hWnd, TCM_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(Visible(tabs->GetPage(1)->m_hWnd));
  EXPECT_FALSE(Visible(tabs->GetPage(2)->m_hWnd));
  DestroyWindow(w);
  m_desktop->Pump();
  // The test never deletes the dialog itself; destroying its window does, and the pages go with
  // it.
  EXPECT_EQ(g_deleted, 1);
  EXPECT_EQ(g_pagesDeleted, 3);
}

TEST_F(TabDialogTest, APageWithASubDialogOpenNeedsTwoCloseRequestsThenNothingWaitsOnTheDialog) {
  BCContact user(KIND_LISTED_ONLINE, 2001, nullptr);
  auto* tabs = new TestTabs({}, &user);
  user.m_windows.Add(tabs, 2011, KEY_NONE, 0);
  ASSERT_TRUE(tabs->CreateModeless(IDD_TEST_TABS));
  HWND w = tabs->m_hWnd;
  ShowWindow(w, SW_SHOW);
  BCDialogPage* page = tabs->GetPage(1);
  auto* sub = new SubDialog(page);
  ASSERT_TRUE(sub->CreateModeless(IDD_TEST_DIALOG));
  HWND subWindow = sub->m_hWnd;
  ShowWindow(subWindow, SW_SHOW);
  page->m_subDialog = sub;
  // One request waits on the dialog and one on a page, so the final count of 0 shows that both
  // owners were cleared.
  g_PendingRequests.Add(tabs, 9, 71, 0);
  g_PendingRequests.Add(page, 9, 72, 0);
  SetActiveWindow(w);
  m_desktop->Pump();

  m_desktop->Click(CloseBox(w));
  EXPECT_TRUE(IsWindow(w)) << "the first request closes the sub-dialog only";
  EXPECT_TRUE(tabs->IsClosing());
  EXPECT_EQ(page->m_closing, 1);
  EXPECT_FALSE(IsWindow(subWindow));
  EXPECT_EQ(page->m_subDialog, nullptr);
  EXPECT_EQ(g_deleted, 1) << "the sub-dialog";
  EXPECT_EQ(user.m_windows.GetCount(), 0) << "the registry let the window go at the first request";

  m_desktop->Click(CloseBox(w));
  EXPECT_FALSE(IsWindow(w));
  // The sub-dialog from the first request plus the tabbed dialog.
  EXPECT_EQ(g_deleted, 2);
  EXPECT_EQ(g_pagesDeleted, 3);
  EXPECT_EQ(g_PendingRequests.GetCount(), 0) << "nothing waits on the dialog or its pages";
}

TEST_F(TabDialogTest, ANewProcessOpensTheWindowWhereItWasLeftUnlessItsLeftEdgeWasNegative) {
  struct Row {
    const char* name;
    int left, top;
    bool moved;
  };
  const Row rows[] = {{"on the screen", 140, 110, true}, {"left edge negative", -40, 110, false}};
  for (const Row& row : rows) {
    TestTabs tabs;
    m_desktop->OnModal(IDD_TEST_TABS, [&](HWND w) {
      // The window is moved before OK because accepting is what stores the place.
      SetWindowPos(w, nullptr, row.left, row.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      m_desktop->Click(Inside(w, IDOK));
    });
    ASSERT_EQ(tabs.DoModal(), IDOK) << row.name;
    // Starts this same test program for the one disabled test, which an ordinary run skips.
    testsupport::Child child({platform::RunningProgram(), "--gtest_also_run_disabled_tests",
                              "--gtest_filter=TabPlacementChild.DISABLED_SaysWhereTheWindowOpens"});
    std::string line = child.LineStarting("at ");
    EXPECT_EQ(child.Wait(), 0) << row.name;
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "at %d %d", &x, &y), 2) << row.name << ": " << line;
    // Both coordinates must match to count as restored. For the row at -40, 110 any other position
    // passes, even one with the same top.
    EXPECT_EQ(x == row.left && y == row.top, row.moved) << row.name << ": " << line;
  }
}

// Run by the test above as a new process on the same home.
TEST(TabPlacementChild, DISABLED_SaysWhereTheWindowOpens) {
  const char* home = std::getenv("ZEL_HOME");
  ASSERT_NE(home, nullptr);
  // Order matters: the file roots point at the parent's home before the registry is reopened from
  // it, and the owner's key path is set before the dialog looks up its place.
  platform::SetFileRoots(platform::RootsUnder(home));
  platform::ReopenRegistry();
  platform::HeadlessDesktop desktop;
  SetOwnerKeyPath(1001);
  auto* tabs = new TestTabs;
  ASSERT_TRUE(tabs->CreateModeless(IDD_TEST_TABS));
  RECT r{};
  GetWindowRect(tabs->m_hWnd, &r);
  // The parent looks for a line starting with "at " and scans two integers from it, so both sides
  // must keep this format.
  std::printf("at %ld %ld\n", static_cast<long>(r.left), static_cast<long>(r.top));
  std::fflush(stdout);
  DestroyWindow(tabs->m_hWnd);
  desktop.Pump();
}
