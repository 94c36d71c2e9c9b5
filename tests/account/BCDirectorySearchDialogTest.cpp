// The directory search window on the headless desktop, opened by its
// launcher: what it asks the server for, how it shows the users found and
// the end of a search, the not-found section and its invitation, and the
// close that waits for a window opened from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/BCAccountInstall.h"
#include "account/BCDirectorySearchDialog.h"
#include "account/BCOtherDirectoriesDialog.h"
#include "core/BCLoginFlow.h"
#include "core/BCRequests.h"
#include "core/CoreFixture.h"
#include "core/seams/BCDesktopSeam.h"
#include "core/seams/BCDirectoryLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "data/BCWindowRegistry.h"
#include "net/BCServerSession.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/gdi/WinGdi.h"
#include "resources/ids.h"
#include "support/ScopedOps.h"
#include "ui/AppDialogsFixture.h"

namespace {

using coretest::CommandSeen;

// The two lists keep the kinds of message box apart: g_boxes takes those raised through
// MessageBoxById, g_texts those that reach the platform handler. SetUp installs both recorders and
// empties both lists, because globals outlive a test.
std::vector<int> g_boxes;          // string ids of the boxes by id
std::vector<std::string> g_texts;  // texts of the platform's boxes

BCCoreOps Connection() {
  BCCoreOps ops;
  ops.IsConnected = [] { return 1; };
  return ops;
}

// Runs the search window against a recording session instead of a server. What the window sends
// lands in m_sink, and what a server would answer is sent to the window by the test as
// WM_SEARCH_RESULT and WM_REQUEST_DONE.
class DirectorySearchTest : public appdialogstest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    g_boxes.clear();
    g_texts.clear();
    // Taken before InstallAccountWindows, so that TearDown can put back the table that was there
    // when the test began.
    m_directory = DirectoryOps();
    InstallAccountWindows();
    // Starts from the installed table and replaces one entry, so the other dialog operations stay
    // as the base fixture left them.
    BCUiDialogOps windows = UiDialogOps();
    windows.MessageBoxById = [](int text, int, UINT) {
      g_boxes.push_back(text);
      return IDOK;
    };
    InstallUiDialogOps(windows);
    // Both recorders answer IDOK at once, so a box never waits for a user in the middle of a test.
    platform::SetMessageBoxHandler([](const char* text, const char*, UINT) {
      g_texts.emplace_back(text);
      return IDOK;
    });
    // A fatal failure here ends SetUp and keeps the test body from running, while TearDown still
    // runs.
    ASSERT_TRUE(coretest::OpenSinkSession(m_sink));
    m_owner->m_registrationState = 3;
    m_owner->m_searchWizard = 0;
    // Each test opens the window as the first time.
    for (const char* name : {"Place", "Type", "Width"}) Forget(g_OwnerKeyPath, "Search", name);
  }
  // The windows go first, while the session and the installed operations they may still use are in
  // place; the pump then delivers what their destruction left queued. The base fixture comes last,
  // as it was set up first.
  void TearDown() override {
    m_owner->m_windows.DestroyAll();
    m_desktop->Pump();
    platform::SetMessageBoxHandler({});
    coretest::CloseSinkSession(m_sink);
    InstallDirectoryOps(m_directory);
    Fixture::TearDown();
  }

  // Opens through the launcher, then looks the window up by its kind; the cast gives null when no
  // window of that kind is there. ASSERT macros need a function that returns void, so this one
  // only records the failure, and each caller has to check the pointer before using it.
  BCDirectorySearchDialog* Open() {
    EXPECT_EQ(OpenUserSearch(0, 0), 1);
    m_desktop->Pump();
    auto* dialog = dynamic_cast<BCDirectorySearchDialog*>(m_owner->m_windows.FindByKind(WK_SEARCH));
    EXPECT_NE(dialog, nullptr);
    return dialog;
  }
  // Setting the selection by message raises no TCN_SELCHANGE, so the notification a user's click
  // would cause is sent by hand. Tab 0 goes with the e-mail pane, 1 with the names and 2 with the
  // number.
  void Tab(BCDirectorySearchDialog* dialog, int tab) {
    dialog->m_tabs.SetCurSel(tab);
    NMHDR header{dialog->m_tabs.m_hWnd, IDC_DIR_TABS, TCN_SELCHANGE};
    dialog->SendMessage(WM_NOTIFY, IDC_DIR_TABS, reinterpret_cast<LPARAM>(&header));
  }
  // The command goes straight to the dialog and not through the button, so it arrives even if the
  // button is disabled. Whether a button could be pressed is therefore checked separately with
  // IsWindowEnabled.
  void Click(CWnd* dialog, int id) {
    dialog->SendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0);
    m_desktop->Pump();
  }
  // Picks the search commands out of everything sent since m_sink.commands was last cleared. The
  // result is a copy in sending order and does not follow later traffic.
  std::vector<CommandSeen> Searches() const {
    std::vector<CommandSeen> seen;
    for (const auto& c : m_sink.commands)
      if (c.command == 1050 || c.command == 1060) seen.push_back(c);
    return seen;
  }
  // Plays the server's part for one user found. The record is made on the heap and its pointer
  // travels in the message; nothing here deletes it, so it must not be touched after the call.
  static void Found(BCDirectorySearchDialog* dialog, DWORD number, const char* nick) {
    auto* record = new BCContact(KIND_FOUND, number, nick);
    record->SetNick(nick);
    record->SetEmail("kite@example.org");
    dialog->SendMessage(WM_SEARCH_RESULT, 1, reinterpret_cast<LPARAM>(record));
  }
  // A search by e-mail that the server ends without anybody found.
  void SearchNobody(BCDirectorySearchDialog* dialog, const char* address) {
    ::SetDlgItemText(dialog->m_emailPane.m_hWnd, IDC_DIR_EMAIL, address);
    Click(dialog, IDC_DIR_SEARCH);
    // No WM_SEARCH_RESULT comes before this end, and that is what makes the search one that found
    // nobody.
    dialog->SendMessage(WM_REQUEST_DONE, RESULT_DONE, 0);
  }
  // IsWindowVisible also looks at the parents, so this is true only while the dialog itself is
  // shown. A control that does not exist counts as not visible.
  static bool Visible(HWND dialog, int id) { return ::IsWindowVisible(::GetDlgItem(dialog, id)) != FALSE; }
  // The buffer holds 299 characters and the terminator; longer text is cut.
  static std::string Text(HWND dialog, int id) {
    char text[300] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
  }

  BCDirectoryOps m_directory;
  coretest::SessionSink m_sink;
  // A member rather than a step of SetUp: it is in place before SetUp runs and lasts until after
  // TearDown, so the program counts as connected the whole time.
  ScopedOps<BCCoreOps, InstallCoreOps> m_connection{Connection()};
};



struct NumberCase {
  const char* typed;
  bool sent;
  // Read only when sent is true; the refused rows leave it 0.
  DWORD asked;
};

// "12-345-67" loses its dashes and is asked for as 1234567, and the blanks around 4242 are
// dropped. 1001 is accepted and 1000 is not, which fixes the lower end of the range. A letter
// among the digits or an empty field is refused with one box and no command.
TEST_F(DirectorySearchTest, ANumberIsAskedForWithoutItsDashesWithinItsRange) {
  const NumberCase cases[] = {
      {"12-345-67", true, 1234567}, {"  4242 ", true, 4242}, {"1001", true, 1001},
      {"1000", false, 0},           {"12a4", false, 0},      {"", false, 0},
  };
  for (const NumberCase& row : cases) {
    SCOPED_TRACE(row.typed);
    BCDirectorySearchDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Tab(dialog, 2);
    // Drops what opening the window and earlier rows have sent, so the count below belongs to this
    // row alone.
    m_sink.commands.clear();
    g_texts.clear();
    ::SetDlgItemText(dialog->m_numberPane.m_hWnd, IDC_DIR_NUMBER, row.typed);
    Click(dialog, IDC_DIR_SEARCH);
    const auto searches = Searches();
    ASSERT_EQ(searches.size(), row.sent ? 1u : 0u);
    if (row.sent) {
      EXPECT_EQ(searches[0].command, 1050);
      EXPECT_EQ(searches[0].Dword(0), row.asked);
      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, IDC_DIR_SEARCH)));
      EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, IDC_DIR_STOP)));
    } else {
      EXPECT_EQ(g_texts.size(), 1u);
    }
    // Each row gets a window of its own: after a search was sent, this one has Search disabled and
    // Stop enabled, which would spoil the next row.
    dialog->SendMessage(WM_CLOSE);
    m_desktop->Pump();
  }
}

TEST_F(DirectorySearchTest, NamesNeedOneFieldAndNoSeparator) {
  BCDirectorySearchDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  // The pane carries its template's id as its child id, so it can be found in the dialog by that
  // id.
  EXPECT_EQ(::GetDlgItem(dialog->m_hWnd, IDD_SEARCH_BY_NAME), dialog->m_namePane.m_hWnd);
  Tab(dialog, 1);
  // With all name fields empty the refusal comes as a box by id, whereas the bad character below
  // is refused with a platform box. That is why the two checks look at different lists.
  Click(dialog, IDC_DIR_SEARCH);
  EXPECT_EQ(g_boxes, std::vector<int>{IDS_SEARCH_NO_CATEGORY});
  ::SetDlgItemText(dialog->m_namePane.m_hWnd, IDC_DIR_NICK, "ki\xFEte");
  // The nick now holds the byte 0xFE between "ki" and "te"; the hex escape ends at the t, which is
  // no hex digit. The whole search is refused, not sent with the byte removed.
  Click(dialog, IDC_DIR_SEARCH);
  EXPECT_EQ(g_texts.size(), 1u);
  EXPECT_TRUE(Searches().empty());
  ::SetDlgItemText(dialog->m_namePane.m_hWnd, IDC_DIR_NICK, " kite ");
  ::SetDlgItemText(dialog->m_namePane.m_hWnd, IDC_DIR_LAST, "Lynn");
  Click(dialog, IDC_DIR_SEARCH);
  // Two filled fields make one command, 1060, not one for each field.
  ASSERT_EQ(Searches().size(), 1u);
  EXPECT_EQ(Searches()[0].command, 1060);
}

TEST_F(DirectorySearchTest, UsersFoundAreListedAndTooManyIsToldAfterTheList) {
  BCDirectorySearchDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  RECT collapsed{};
  // Measured before any search, to show below that the first results make the window taller.
  dialog->GetWindowRect(&collapsed);
  ::SetDlgItemText(dialog->m_emailPane.m_hWnd, IDC_DIR_EMAIL, "kite@example.org");
  Click(dialog, IDC_DIR_SEARCH);
  ASSERT_EQ(Searches().size(), 1u);
  Found(dialog, 4242, "Carol");
  Found(dialog, 4343, "Dave");
  EXPECT_EQ(Text(dialog->m_hWnd, IDC_DIR_STATUS), "Found 2 User(s). Double click on a user in order to add him");
  EXPECT_EQ(dialog->m_results.GetItemCount(), 2);
  EXPECT_TRUE(Visible(dialog->m_hWnd, IDC_DIR_RESULTS));
  RECT grown{};
  dialog->GetWindowRect(&grown);
  EXPECT_GT(grown.bottom - grown.top, collapsed.bottom - collapsed.top);
  EXPECT_TRUE(g_boxes.empty());
  // The 1 in the last parameter tells that there were more users than were sent. The box must wait
  // for this message: g_boxes was still empty after both results.
  dialog->SendMessage(WM_REQUEST_DONE, RESULT_DONE, 1);
  EXPECT_EQ(g_boxes, std::vector<int>{IDS_SEARCH_TOO_MANY});
  // After the end both buttons are off. Search comes back only with New Search, which also empties
  // the list and the address.
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, IDC_DIR_STOP)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, IDC_DIR_SEARCH)));
  Click(dialog, IDC_DIR_NEW_SEARCH);
  EXPECT_EQ(dialog->m_results.GetItemCount(), 0);
  EXPECT_EQ(Text(dialog->m_emailPane.m_hWnd, IDC_DIR_EMAIL), "");
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, IDC_DIR_SEARCH)));
}

TEST_F(DirectorySearchTest, NobodyFoundOffersTheInvitationAndARegisteredAddressIsListed) {
  BCDirectorySearchDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  SearchNobody(dialog, "new@example.org");
  EXPECT_EQ(Text(dialog->m_hWnd, IDC_DIR_STATUS), "Unable to Locate User(s)");
  EXPECT_TRUE(Visible(dialog->m_hWnd, IDC_DIR_EXECUTE));
  // The address that was searched for is carried over into the invitation field.
  EXPECT_EQ(Text(dialog->m_hWnd, IDC_DIR_INVITE_EMAIL), "new@example.org");
  // Nothing checked: only the no-action box.
  m_sink.commands.clear();
  Click(dialog, IDC_DIR_EXECUTE);
  ASSERT_EQ(g_texts.size(), 1u);
  EXPECT_EQ(g_texts[0], "No action selected\nPress 'New Search' to cancel");
  EXPECT_TRUE(Searches().empty());
  // An address with a blank never reaches the mailer.
  ::CheckDlgButton(dialog->m_hWnd, IDC_DIR_WATCH, BST_CHECKED);
  ::SetDlgItemText(dialog->m_hWnd, IDC_DIR_INVITE_EMAIL, "a@b.org RCPT TO:<x@y.org>");
  Click(dialog, IDC_DIR_EXECUTE);
  EXPECT_TRUE(Searches().empty());
  // The confirming search finds him: listed, not invited.
  ::SetDlgItemText(dialog->m_hWnd, IDC_DIR_INVITE_EMAIL, "old@example.org");
  Click(dialog, IDC_DIR_EXECUTE);
  ASSERT_EQ(Searches().size(), 1u);
  // Execute does not invite at once. It first searches for the address again, and this flag marks
  // that the end of that search decides what follows.
  EXPECT_EQ(dialog->m_invitePending, 1);
  Found(dialog, 5151, "Old");
  dialog->SendMessage(WM_REQUEST_DONE, RESULT_DONE, 0);
  EXPECT_EQ(dialog->m_invitePending, 0);
  EXPECT_EQ(dialog->m_results.GetItemCount(), 1);
  // Still the one confirming search: finding him ended the matter without another.
  EXPECT_EQ(Searches().size(), 1u);
}

TEST_F(DirectorySearchTest, AWatchWithoutInvitationGoesThroughTheServerAndStartsOver) {
  BCDirectorySearchDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  SearchNobody(dialog, "new@example.org");
  ::CheckDlgButton(dialog->m_hWnd, IDC_DIR_WATCH, BST_CHECKED);
  Click(dialog, IDC_DIR_EXECUTE);
  // Throws away the confirming search that Execute sent, so that the list below holds only what
  // its empty result sets off.
  m_sink.commands.clear();
  dialog->SendMessage(WM_REQUEST_DONE, RESULT_DONE, 0);
  m_desktop->Pump();
  // Collects every command word instead of using Searches(), which would pass over 1140 and any
  // unexpected extra command.
  std::vector<WORD> sent;
  for (const auto& c : m_sink.commands) sent.push_back(c.command);
  EXPECT_EQ(sent, std::vector<WORD>{1140});  // the watch request only
  EXPECT_EQ(dialog->m_invitePending, 0);
  EXPECT_EQ(dialog->m_section, BCDirectorySearchDialog::kNoSection);
}

TEST_F(DirectorySearchTest, ClosingWithAWindowOpenFromItClosesThatWindowFirst) {
  BCDirectorySearchDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  CWnd sub;
  ASSERT_TRUE(sub.CreateEx(0, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr));
  // Stands in for a window opened from the search. It is a local object, so the pointer is cleared
  // again before it is destroyed.
  dialog->m_subDialog = &sub;
  EXPECT_EQ(dialog->CanClose(), 0);
  MSG msg{};
  // The filter takes only WM_CLOSE_DIALOG queued for that window: CanClose refuses for now and
  // asks the other window to go, without waiting for it.
  EXPECT_TRUE(::PeekMessage(&msg, sub.m_hWnd, WM_CLOSE_DIALOG, WM_CLOSE_DIALOG, PM_REMOVE));
  dialog->m_subDialog = nullptr;
  EXPECT_EQ(dialog->CanClose(), 1);
  sub.DestroyWindow();
}

TEST_F(DirectorySearchTest, TheChosenTabPlaceAndWidthComeBackAtTheNextOpening) {
  BCDirectorySearchDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  Tab(dialog, 2);
  RECT r{};
  dialog->GetWindowRect(&r);
  const int wider = r.right - r.left + 40;
  // The place and the extra 40 pixels of width differ from the first opening, so defaults could
  // not pass for remembered values. The height stays as it was.
  dialog->SetWindowPos(nullptr, 30, 20, wider, r.bottom - r.top, SWP_NOZORDER);
  dialog->SendMessage(WM_CLOSE);
  m_desktop->Pump();
  // SetUp forgets the stored values once per test, so this second opening finds what the first
  // left. The old pointer is replaced because that window was closed.
  dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->m_tabs.GetCurSel(), 2);
  dialog->GetWindowRect(&r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right - r.left, wider);
  // The pane must follow the restored tab, not just the tab's selection.
  EXPECT_TRUE(::IsWindowVisible(dialog->m_numberPane.m_hWnd));
}

// The window may grow wider but not narrower than it opened; its height is
// that of the section it shows.
TEST_F(DirectorySearchTest, TheWindowKeepsItsWidthAtLeastAndTheHeightOfItsSection) {
  BCDirectorySearchDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  RECT opened{};
  dialog->GetWindowRect(&opened);
  // Asks the window for its limits as the system does. 5000 stands for the proposed maximum, so a
  // value still 5000 afterwards is one the window left alone, and that holds for the largest
  // width.
  auto limits = [&] {
    MINMAXINFO info{};
    info.ptMaxTrackSize = POINT{5000, 5000};
    dialog->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return info;
  };
  MINMAXINFO collapsed = limits();
  EXPECT_EQ(collapsed.ptMinTrackSize.x, opened.right - opened.left);
  EXPECT_EQ(collapsed.ptMinTrackSize.y, opened.bottom - opened.top);
  EXPECT_EQ(collapsed.ptMaxTrackSize.y, opened.bottom - opened.top);
  EXPECT_EQ(collapsed.ptMaxTrackSize.x, 5000);
  SearchNobody(dialog, "new@example.org");
  RECT grown{};
  dialog->GetWindowRect(&grown);
  MINMAXINFO notFound = limits();
  EXPECT_GT(grown.bottom - grown.top, opened.bottom - opened.top);
  // Smallest and largest height are equal again, now at the grown size, so the limits are worked
  // out from the section shown and not kept from the opening.
  EXPECT_EQ(notFound.ptMinTrackSize.y, grown.bottom - grown.top);
  EXPECT_EQ(notFound.ptMaxTrackSize.y, grown.bottom - grown.top);
}

// The other directories: the main directory or the service chosen in the
// combo box opens in the browser.
std::vector<std::string> g_urls;

// Records the address and reports success, so no browser is started.
BCDesktopOps Browser() {
  BCDesktopOps ops;
  ops.OpenUrl = [](const char* url) {
    g_urls.emplace_back(url);
    return 1;
  };
  return ops;
}

struct DirectoryChoice {
  int radio;    // the radio clicked, 0 for none
  int service;  // the combo box's selection
  const char* url;
};

// With no radio clicked the main directory opens, although the second service is selected in the
// combo box. The selection counts only after the service radio is clicked, and clicking the main
// radio ignores it again.
TEST_F(DirectorySearchTest, OtherDirectoriesOpenTheChosenSearchPage) {
  ScopedOps<BCDesktopOps, InstallDesktopOps> browser{Browser()};
  const DirectoryChoice cases[] = {
      {0, 1, "https://directory.zel.example/search"},
      {IDC_OTHER_SERVICE, 1, "https://people.zel.example/find"},
      {IDC_OTHER_SERVICE, 0, "https://whitepages.zel.example/search"},
      {IDC_OTHER_MAIN, 1, "https://directory.zel.example/search"},
  };
  for (const DirectoryChoice& row : cases) {
    SCOPED_TRACE(row.url);
    g_urls.clear();
    ASSERT_EQ(OpenOtherDirectories(), 1);
    m_desktop->Pump();
    auto* dialog = dynamic_cast<BCOtherDirectoriesDialog*>(m_owner->m_windows.FindByKind(WK_OTHER_DIRECTORIES));
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->m_services.GetCount(), 2);
    EXPECT_EQ(Text(dialog->m_hWnd, IDC_OTHER_MAIN), "ZEL Global Directory");
    dialog->m_services.SetCurSel(row.service);
    if (row.radio) Click(dialog, row.radio);
    Click(dialog, IDOK);
    EXPECT_EQ(g_urls, std::vector<std::string>{row.url});
    // OK must also close the window, or the next row would find this one instead of a new one.
    EXPECT_EQ(m_owner->m_windows.FindByKind(WK_OTHER_DIRECTORIES), nullptr);
  }
}

// Pictures for people: the criteria, the users found and the not-found
// section, at 96 dpi and at 192.
class DirectorySearchPicturesTest : public DirectorySearchTest, public ::testing::WithParamInterface<int> {
 protected:
  // The scale is set before the base opens anything, so every window is laid out at it. TearDown
  // goes the other way and returns to 96 only after the windows are gone, which keeps later tests
  // at the usual scale.
  void SetUp() override {
    platform::SetDisplayDpi(GetParam());
    DirectorySearchTest::SetUp();
  }
  void TearDown() override {
    DirectorySearchTest::TearDown();
    platform::SetDisplayDpi(96);
  }
};

TEST_P(DirectorySearchPicturesTest, CriteriaResultsAndNotFound) {
  const std::string dpi = std::to_string(GetParam());
  BCDirectorySearchDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  // Moves the window to the corner and keeps its size and its place in the stacking order.
  dialog->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Tab(dialog, 1);
  Snapshot(dialog->m_hWnd, "directory-search-names-" + dpi);
  Tab(dialog, 0);
  ::SetDlgItemText(dialog->m_emailPane.m_hWnd, IDC_DIR_EMAIL, "kite@example.org");
  Click(dialog, IDC_DIR_SEARCH);
  Found(dialog, 4242, "Carol");
  Found(dialog, 4343, "Dave");
  dialog->SendMessage(WM_REQUEST_DONE, RESULT_DONE, 0);
  m_desktop->Pump();
  Snapshot(dialog->m_hWnd, "directory-search-results-" + dpi);
  // Clears the two users listed, so the next picture shows the not-found section alone.
  Click(dialog, IDC_DIR_NEW_SEARCH);
  SearchNobody(dialog, "new@example.org");
  m_desktop->Pump();
  Snapshot(dialog->m_hWnd, "directory-search-not-found-" + dpi);
  ASSERT_EQ(OpenOtherDirectories(), 1);
  m_desktop->Pump();
  CWnd* others = m_owner->m_windows.FindByKind(WK_OTHER_DIRECTORIES);
  ASSERT_NE(others, nullptr);
  others->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Snapshot(others->m_hWnd, "other-directories-" + dpi);
}

// The whole sequence runs once per scale. The scale is part of each picture's name, so the second
// run does not overwrite the first.
INSTANTIATE_TEST_SUITE_P(Dpi, DirectorySearchPicturesTest, ::testing::Values(96, 192));

}  // namespace
