// The contacts pane: the rows a received list gives (also from texts that
// end early or claim too much), the buttons by the chosen row, and Add to
// List: the owner himself and a listed user get their notices, a new user
// is fetched and added, his row goes and the first row is chosen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IncomingFixture.h"
#include "core/BCContactList.h"
#include "core/BCLoginFlow.h"
#include "core/BCRequests.h"
#include "data/BCPacket.h"
#include "messaging/BCContactsPane.h"
#include "platform/ctl/WinListView.h"
#include "resources/ids.h"

namespace {

using incomingtest::IncomingFixture;

// Each test opens a received list with OpenList and works on the pane it returns. Rows are chosen
// with real mouse clicks, so the buttons change through the list's own selection messages.
class ContactsPane : public IncomingFixture {
 protected:
  // The text is a count followed by pairs of number and nick, with the byte 0xFE between the
  // fields. Returns null if no window opened or if it shows another kind of pane.
  BCContactsPane* OpenList(DWORD from, const std::string& text) {
    BCContact* user = User(from, KIND_LISTED_ONLINE, "Ann");
    Queue(user, EVT_CONTACTS, from, text.c_str());
    BCIncomingEventDialog* window = Open(user);
    return window ? dynamic_cast<BCContactsPane*>(window->GetPane()) : nullptr;
  }

  // The rows in the order shown, each as number and nick, such as "5002 Bea". Each row's item data
  // points to its contact; a missing nick reads as empty.
  std::vector<std::string> Numbers(BCContactsPane* pane) {
    std::vector<std::string> out;
    for (int i = 0; i < pane->GetList().GetItemCount(); ++i) {
      auto* c = reinterpret_cast<BCContact*>(pane->GetList().GetItemData(i));
      out.push_back(std::to_string(c->m_number) + " " + (c->m_nick ? c->m_nick : ""));
    }
    return out;
  }

  // A click on the list's row.
  void ClickRow(BCContactsPane* pane, int row) {
    HWND list = pane->GetList().m_hWnd;
    RECT r{};
    // LVM_GETITEMRECT reads the wanted part of the row from left and then overwrites the whole
    // rectangle. The result is in the list's client coordinates, hence the conversion before the
    // click: bounds of 0, 20, 200, 36 give the point (100, 28).
    r.left = LVIR_BOUNDS;
    SendMessage(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(list, &at);
    m_desktop.Click(at);
    m_desktop.Pump();
  }
};

TEST_F(ContactsPane, RowsAreReadUpToTheTextsEnd) {
  struct Row {
    const char* name;
    std::string text;
    std::vector<std::string> rows;  // sorted by nick
  };
  // The count is an upper limit, not a promise: 3 with a single pair gives one row, and -2 gives
  // none although a pair follows. The literals are split after each separator because a digit
  // behind it would be read as part of the escape.
  const Row rows[] = {
      {"two users", "2\xFE" "5001\xFE" "Zed\xFE" "5002\xFE" "Bea\xFE", {"5002 Bea", "5001 Zed"}},
      {"fewer pairs than the count", "3\xFE" "5001\xFE" "Zed", {"5001 Zed"}},
      {"a negative count", "-2\xFE" "5001\xFE" "Zed", {}},
      {"no count", "", {}},
  };
  DWORD from = 4700;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new sender for each text, 4701 to 4704, keeps the lists apart.
    BCContactsPane* pane = OpenList(++from, row.text);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(Numbers(pane), row.rows);
    // No row is chosen in a freshly opened list, so both buttons start disabled, with rows or
    // without.
    EXPECT_FALSE(Enabled(pane->m_hWnd, IDC_CONTACT_INFO));
    EXPECT_FALSE(Enabled(pane->m_hWnd, IDC_CONTACT_ADD));
    Close(GetParent(pane->m_hWnd));
  }
}

TEST_F(ContactsPane, TheChosenRowEnablesItsButtons) {
  BCContactsPane* pane = OpenList(4711, "2\xFE" "1001\xFE" "Me\xFE" "5002\xFE" "Bea");
  ASSERT_NE(pane, nullptr);
  ClickRow(pane, 0);  // Bea
  EXPECT_TRUE(Enabled(pane->m_hWnd, IDC_CONTACT_INFO));
  EXPECT_TRUE(Enabled(pane->m_hWnd, IDC_CONTACT_ADD));
  EXPECT_TRUE(Enabled(pane->m_hWnd, IDC_CONTACT_MESSAGE));
  ClickRow(pane, 1);  // the owner's own number
  // Add stays enabled even for the owner; the click is what turns him down, as the next test
  // shows.
  EXPECT_TRUE(Enabled(pane->m_hWnd, IDC_CONTACT_ADD));
  EXPECT_FALSE(Enabled(pane->m_hWnd, IDC_CONTACT_MESSAGE));
}

TEST_F(ContactsPane, TheOwnerAndAListedUserGetTheirNoticesAndStay) {
  // Listed before the pane opens, so that row 0, Bea after sorting, is already on the list. Row 1
  // is the owner.
  User(5002, KIND_LISTED_OFFLINE, "Bea");
  BCContactsPane* pane = OpenList(4711, "2\xFE" "1001\xFE" "Me\xFE" "5002\xFE" "Bea");
  ASSERT_NE(pane, nullptr);
  struct Row {
    int row;
    int notice;
  };
  for (Row row : {Row{0, NOTICE_ALREADY_LISTED}, Row{1, NOTICE_CANNOT_ADD}}) {
    SCOPED_TRACE(row.notice);
    s_notices.clear();
    ClickRow(pane, row.row);
    Click(pane->m_hWnd, IDC_CONTACT_ADD);
    ASSERT_EQ(s_notices.size(), 1u);
    EXPECT_EQ(s_notices[0].code, row.notice);
    EXPECT_EQ(s_notices[0].modal, 1);
    EXPECT_EQ(pane->GetList().GetItemCount(), 2);
    // Both are turned down before any user information is fetched, and their rows stay.
    EXPECT_EQ(s_fetchOpened, 0);
  }
}

TEST_F(ContactsPane, ANewUserIsFetchedAddedAndHisRowGoes) {
  BCContactsPane* pane = OpenList(4711, "3\xFE" "4242\xFE" "Caz\xFE" "5003\xFE" "Dee\xFE" "5004\xFE" "Eve");
  ASSERT_NE(pane, nullptr);
  ClickRow(pane, 0);  // Caz, 4242
  // Stands in for the server's answer. The fetch dialog runs inside the Add click, so the handler
  // is set up first.
  m_desktop.OnModal(IDD_FETCH_USER, [](HWND fetch) {
    auto* packet = new BCPacket;
    packet->WriteInt(4242);
    packet->WriteString("Caz");
    packet->WriteString("Caro");
    packet->WriteString("Lynn");
    packet->WriteString("caz@example.org");
    packet->WriteByte(AUTH_ALWAYS);
    // Back to the start, so that the dialog reads from the number on and not from behind the last
    // byte written.
    packet->Seek(0);
    PostMessage(fetch, WM_USER_INFO_REPLY, RESULT_DONE, reinterpret_cast<LPARAM>(packet));
  });
  Click(pane->m_hWnd, IDC_CONTACT_ADD);
  BCContact* added = FindListedContact(4242);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetListKind(), KIND_LISTED_OFFLINE);
  EXPECT_EQ(Numbers(pane), (std::vector<std::string>{"5003 Dee", "5004 Eve"}));
  // With Caz gone, Dee moves up to row 0 and is selected, ready for the next Add.
  EXPECT_EQ(pane->GetList().GetSelectedIndex(), 0);
  ASSERT_FALSE(s_notices.empty());
  EXPECT_EQ(s_notices.back().code, NOTICE_ADDED);
}

}  // namespace
