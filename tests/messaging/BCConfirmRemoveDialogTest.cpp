// The remove confirmation: its caption and text with the user's name, the
// check box by mode, and what Yes, No, Escape and the close box do, run
// modal and modeless through the launcher.
#include <gtest/gtest.h>

#include <string>

#include "IncomingFixture.h"
#include "core/BCContactList.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "data/BCOwnerStores.h"
#include "messaging/BCConfirmRemoveDialog.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"

namespace {

using incomingtest::IncomingFixture;

constexpr int kConfirmKind = 2032;
// A caption and a text with the name, and a check-box caption, of the
// notices' strings.
constexpr UINT kCaption = 61389;
constexpr UINT kText = 61390;
constexpr UINT kBox = 61466;

class ConfirmRemove : public IncomingFixture {
 protected:
  void SetUp() override {
    IncomingFixture::SetUp();
    UseRealWindows();
  }

  HWND OpenFor(BCContact* user, int mode) {
    OpenConfirmDialog(user, kCaption, kText, mode ? kBox : 0, kConfirmKind, mode);
    m_desktop.Pump();
    CWnd* window = user->m_windows.FindByKind(kConfirmKind);
    return window ? window->m_hWnd : nullptr;
  }
};

TEST_F(ConfirmRemove, TheCheckBoxFollowsTheModeAndYesRemoves) {
  // Without a box the removal is for good; with one, as it is ticked. A
  // user removed not for good stays in the address book.
  struct Row {
    int mode;
    bool box, ticked;
  };
  for (Row row : {Row{0, false, false}, Row{1, true, true}, Row{2, true, false}}) {
    SCOPED_TRACE(row.mode);
    const DWORD uin = 4700 + row.mode;
    BCContact* ann = User(uin, KIND_LISTED_OFFLINE, "Ann");
    HWND w = OpenFor(ann, row.mode);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Caption(w), "Request to Remove User !");
    EXPECT_EQ(Text(w, IDC_CONFIRM_TEXT), "Ann declined your request to be put on his or her contact list.");
    EXPECT_EQ(Visible(w, IDC_CONFIRM_CHECK), row.box);
    if (row.box) {
      EXPECT_EQ(Text(w, IDC_CONFIRM_CHECK), "User Added to the Ignore List");
      EXPECT_EQ(IsDlgButtonChecked(w, IDC_CONFIRM_CHECK) == BST_CHECKED, row.ticked);
    }
    const bool forGood = row.mode == 0 || row.ticked;
    EXPECT_TRUE(g_OwnerDatabase.HasKey(static_cast<std::int32_t>(uin)));
    Click(w, IDOK);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(FindListedContact(uin), nullptr);
    EXPECT_EQ(g_OwnerDatabase.HasKey(static_cast<std::int32_t>(uin)) != 0, !forGood);
    if (!forGood) {
      ASSERT_NE(FindAnyUser(uin), nullptr);
      EXPECT_EQ(FindAnyUser(uin)->GetListKind(), KIND_ADDRESS_BOOK);
    }
  }
}

TEST_F(ConfirmRemove, NoEscapeAndTheCloseBoxKeepTheUser) {
  enum Input { kNo, kEscape, kCloseBox, kEnter };
  DWORD uin = 4800;
  for (Input input : {kNo, kEscape, kCloseBox, kEnter}) {
    SCOPED_TRACE(input);
    BCContact* ann = User(++uin, KIND_LISTED_OFFLINE, "Ann");
    HWND w = OpenFor(ann, 1);
    ASSERT_NE(w, nullptr);
    SetForegroundWindow(w);
    if (input == kNo) Click(w, IDCANCEL);
    if (input == kEscape) m_desktop.Key(VK_ESCAPE);
    if (input == kEnter) m_desktop.Key(VK_RETURN);  // No is the default
    if (input == kCloseBox) {
      RECT r{};
      GetWindowRect(w, &r);
      m_desktop.Click(POINT{r.right - 10, r.top + 12});
    }
    m_desktop.Pump();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(FindListedContact(uin), ann);
    EXPECT_FALSE(ann->m_windows.HasKind(kConfirmKind));
  }
}

TEST_F(ConfirmRemove, RunModalItAnswersYesAsOne) {
  BCContact* ann = User(4711, KIND_LISTED_OFFLINE, "Ann");
  for (int button : {IDOK, IDCANCEL}) {
    BCConfirmRemoveDialog dialog(ann, kCaption, kText, 0, kConfirmKind, 0);
    m_desktop.OnModal(IDD_CONFIRM, [&](HWND d) { Click(d, button); });
    EXPECT_EQ(dialog.DoModal(), button == IDOK ? 1 : 0);
  }
  EXPECT_EQ(FindListedContact(4711), ann);
}

}  // namespace
