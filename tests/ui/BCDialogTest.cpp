// The top-level dialog: how a modal one ends, how a modeless one closes
// through its record's registry and goes, its minimize box, its stored
// place, and F1 over a menu item.
#include <gtest/gtest.h>

#include <functional>

#include "data/BCContact.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "data/BCWindowRegistry.h"
#include "platform/shell/ShellHelp.h"
#include "platform/shell/WinShell.h"
#include "platform/wm/WinWindowManager.h"
#include "ui/DialogFixture.h"

using uitest::DialogFixture;
using uitest::g_deleted;
using uitest::TestDialog;

namespace {

class DialogTest : public DialogFixture {};

// One way to end the modal dialog: input runs while DoModal is still waiting and gets the desktop
// and the dialog's window; result is what DoModal must then return.
struct ModalEnding {
  const char* name;
  std::function<void(platform::HeadlessDesktop&, HWND)> input;
  INT_PTR result;
};

}  // namespace

TEST_F(DialogTest, AModalDialogEndsWithZeroUnlessOkIsChosen) {
  const ModalEnding rows[] = {
      {"Esc", [](platform::HeadlessDesktop& d, HWND) { d.Key(VK_ESCAPE); }, 0},
      {"close box", [](platform::HeadlessDesktop& d, HWND w) { d.Click(CloseBox(w)); }, 0},
      {"Cancel button",
       [](platform::HeadlessDesktop& d, HWND w) {
         // GetWindowRect answers in screen coordinates; 3 pixels in from the corner lands inside
         // the button, not on its edge.
         RECT r{};
         GetWindowRect(GetDlgItem(w, IDCANCEL), &r);
         d.Click({r.left + 3, r.top + 3});
       },
       0},
      {"Enter", [](platform::HeadlessDesktop& d, HWND) { d.Key(VK_RETURN); }, IDOK},
  };
  for (const ModalEnding& row : rows) {
    BCContact user(KIND_LISTED_ONLINE, 2001, nullptr);
    TestDialog dialog(&user);
    // Registered before DoModal, because that call does not return until the dialog has ended.
    m_desktop->OnModal(IDD_TEST_DIALOG, [&](HWND w) { row.input(*m_desktop, w); });
    EXPECT_EQ(dialog.DoModal(), row.result) << row.name;
    EXPECT_EQ(dialog.m_hWnd, nullptr) << row.name;
  }
  // The four dialogs are locals, one for each row, so each is destructed once at the end of its
  // pass. A dialog that also deleted itself would upset the count.
  EXPECT_EQ(g_deleted, 4) << "each modal object was deleted by its owner only";
}

TEST_F(DialogTest, AModalDialogShowsNoMinimizeBoxAndAModelessOneKeepsItsTemplates) {
  LONG modalStyle = 0;
  TestDialog modal(nullptr);
  // The style has to be read in here, since the window no longer exists once DoModal returns.
  m_desktop->OnModal(IDD_TEST_DIALOG, [&](HWND w) {
    modalStyle = GetWindowLong(w, GWL_STYLE);
    m_desktop->Key(VK_ESCAPE);
  });
  modal.DoModal();
  EXPECT_EQ(modalStyle & WS_MINIMIZEBOX, 0);

  // Made with new, since a modeless dialog deletes itself after its window is destroyed. The count
  // of 1 below is this one alone: the modal dialog is a local that is still alive at that point.
  auto* modeless = new TestDialog(nullptr);
  ASSERT_TRUE(modeless->CreateModeless(IDD_TEST_DIALOG));
  HWND w = modeless->m_hWnd;
  EXPECT_NE(GetWindowLong(w, GWL_STYLE) & WS_MINIMIZEBOX, 0);
  EXPECT_EQ(GetParent(w), nullptr);
  DestroyWindow(w);
  m_desktop->Pump();
  EXPECT_EQ(g_deleted, 1);
}

TEST_F(DialogTest, AModelessDialogClosesThroughItsRecordsRegistryAndDeletesItself) {
  BCContact user(KIND_LISTED_ONLINE, 2001, nullptr);
  auto* dialog = new TestDialog(&user);
  // Listing the dialog in the contact's registry is what lets the close box work: a dialog with a
  // contact that does not list it, as in the next test, stays open.
  user.m_windows.Add(dialog, 2013, KEY_NONE, 0);
  ASSERT_TRUE(dialog->CreateModeless(IDD_TEST_DIALOG));
  HWND w = dialog->m_hWnd;
  ShowWindow(w, SW_SHOW);
  g_PendingRequests.Add(dialog, 9, 77, 0);
  m_desktop->Pump();
  m_desktop->Click(CloseBox(w));
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(user.m_windows.GetCount(), 0);
  EXPECT_EQ(g_PendingRequests.GetCount(), 0) << "no request waits on a window that is gone";
  EXPECT_EQ(g_deleted, 1);
}

// Esc has no effect here, so the test destroys the window itself; the object still deletes itself
// after that, registry or not.
TEST_F(DialogTest, AModelessDialogThatItsRecordDoesNotListStaysOpen) {
  BCContact user(KIND_LISTED_ONLINE, 2001, nullptr);
  auto* dialog = new TestDialog(&user);
  ASSERT_TRUE(dialog->CreateModeless(IDD_TEST_DIALOG));
  HWND w = dialog->m_hWnd;
  ShowWindow(w, SW_SHOW);
  m_desktop->Pump();
  m_desktop->Key(VK_ESCAPE);
  EXPECT_TRUE(IsWindow(w));
  EXPECT_EQ(g_deleted, 0);
  DestroyWindow(w);
  m_desktop->Pump();
  EXPECT_EQ(g_deleted, 1);
}

TEST_F(DialogTest, AModelessDialogWithoutARecordClosesByDestroyingItself) {
  auto* dialog = new TestDialog(nullptr);
  ASSERT_TRUE(dialog->CreateModeless(IDD_TEST_DIALOG));
  HWND w = dialog->m_hWnd;
  ShowWindow(w, SW_SHOW);
  m_desktop->Pump();
  m_desktop->Click(CloseBox(w));
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(g_deleted, 1);
}

TEST_F(DialogTest, ThePlaceIsStoredUnderTheNameAndTakenOnlyWhenOnTheScreen) {
  struct Row {
    const char* name;
    int left, top;
    bool moved;
  };
  const Row rows[] = {
      {"on the screen", 120, 90, true},
      {"left edge negative", -30, 90, false},
      {"below the screen", 10, 800, false},
  };
  for (const Row& row : rows) {
    auto* first = new TestDialog(nullptr, "Test Window");
    ASSERT_TRUE(first->CreateModeless(IDD_TEST_DIALOG));
    SetWindowPos(first->m_hWnd, nullptr, row.left, row.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(first->m_hWnd, SW_SHOW);
    m_desktop->Pump();
    m_desktop->Click(CloseBox(first->m_hWnd));
    DWORD stored = 0;
    ASSERT_TRUE(RegReadDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Windows", "Test Window", &stored)) << row.name;
    // The top is in the high word and the left in the low one: 120, 90 gives 0x005A0078. The mask
    // keeps the sign bits of a negative left out of the high word: -30 becomes 0xFFE2, so the
    // value is 0x005AFFE2.
    EXPECT_EQ(stored, (static_cast<DWORD>(row.top) << 16) | (static_cast<DWORD>(row.left) & 0xFFFF)) << row.name;

    // The second dialog has the same name and so meets the place just stored. In the rows off the
    // screen the value is stored as well, but the new dialog must not take it.
    auto* second = new TestDialog(nullptr, "Test Window");
    ASSERT_TRUE(second->CreateModeless(IDD_TEST_DIALOG));
    RECT r{};
    GetWindowRect(second->m_hWnd, &r);
    EXPECT_EQ(r.left == row.left && r.top == row.top, row.moved) << row.name;
    DestroyWindow(second->m_hWnd);
    m_desktop->Pump();
  }
  EXPECT_EQ(g_deleted, 6);
}

TEST_F(DialogTest, F1OverAMenuItemShowsThatCommandsTopicOrTheWindowsOwn) {
  struct Row {
    UINT command;
    ULONG_PTR topic;
  };
  // 61218 has topic 4; 61341 (a heading) has none, so the window's own.
  const Row rows[] = {{61218, 4}, {61341, 321}};
  auto* dialog = new TestDialog(nullptr, nullptr, 321);
  ASSERT_TRUE(dialog->CreateModeless(IDD_TEST_DIALOG));
  HWND w = dialog->m_hWnd;
  ShowWindow(w, SW_SHOW);
  m_desktop->Pump();
  for (const Row& row : rows) {
    // Requests of the row before would still be listed, and the check for exactly one would fail.
    platform::ClearHelpRequests();
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, row.command, "Item");
    // The keys are queued beforehand because TrackPopupMenu runs its own loop until the menu
    // closes. Down selects the only item, F1 asks for its help, and Esc closes the menu so that
    // the call returns.
    m_desktop->Script([this] { m_desktop->Key(VK_DOWN); });
    m_desktop->Script([this] { m_desktop->Key(VK_F1); });
    m_desktop->Script([this] { m_desktop->Key(VK_ESCAPE); });
    TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, 50, 50, 0, w, nullptr);
    DestroyMenu(menu);
    auto requests = platform::HelpRequests();
    ASSERT_EQ(requests.size(), 1u) << row.command;
    EXPECT_EQ(requests[0].command, HELP_CONTEXT);
    EXPECT_EQ(requests[0].data, row.topic) << row.command;
    EXPECT_EQ(requests[0].window, w);
  }
  DestroyWindow(w);
}
