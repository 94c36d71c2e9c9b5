// The authorization request and added-you panes in the owner's window:
// Allow and Deny reach the server (a cancelled reason sends nothing),
// leaving an unanswered request asks first, Ignore and Add go to the
// contact operations, and a watched future user left unanswered is added.
#include <gtest/gtest.h>

#include <string>

#include "IncomingFixture.h"
#include "core/BCContactList.h"
#include "net/BCSessionCodes.h"
#include "resources/ids.h"

namespace {

using incomingtest::IncomingFixture;
using incomingtest::WithBasicInfo;

// Queues authorization and added-you events for the owner, opens the owner's incoming window and
// works the pane's buttons as a user would. What a click did is read from four places: the
// commands that went to the server, the event's m_result, the contact list and the buttons left
// enabled. The window closes by itself once nothing is left to answer, so cases keep its handle
// and test that with IsWindow instead of touching the window object afterwards. The fixture
// connects the session first, since the answers travel through the server.
class AuthPanes : public IncomingFixture {
 protected:
  void SetUp() override {
    IncomingFixture::SetUp();
    SetConnected(true);
    m_owner->m_logHistoryEvents = 1;
  }

  BCEventRecord* QueueRequest(DWORD from, const char* reason = "let me in") {
    return Queue(m_owner, EVT_AUTH_REQUEST, from, WithBasicInfo("Bob", "bob@example.org", reason).c_str());
  }

  // The user events sent through the server: "type:text" each.
  std::vector<std::string> Sent() {
    std::vector<std::string> out;
    const std::vector<coretest::CommandSeen> commands = Commands(CMD_USER_EVENT);
    const std::vector<std::string> texts = coretest::TextsThroughServer(commands);
    // The texts come in the same order as the commands, one for each, so one index serves both. A
    // grant shows as "8:" with no text, a refusal as "7:" and its reason.
    for (std::size_t i = 0; i < commands.size(); ++i)
      out.push_back(std::to_string(commands[i].Word(4)) + ":" + texts[i]);
    return out;
  }
};

TEST_F(AuthPanes, AllowGrantsThenAddSettles) {
  QueueRequest(5005);
  BCIncomingEventDialog* window = Open(m_owner);
  ASSERT_NE(window, nullptr);
  HWND w = window->m_hWnd;
  HWND pane = Pane(window);
  EXPECT_EQ(Text(pane, IDC_AUTH_REASON), "let me in");
  EXPECT_TRUE(Enabled(pane, IDC_AUTH_ADD));
  Snapshot(w, "incoming-authorization-request");
  Click(pane, IDC_AUTH_ALLOW);
  EXPECT_EQ(Sent(), std::vector<std::string>{"8:"});
  EXPECT_FALSE(Enabled(pane, IDC_AUTH_ALLOW));
  EXPECT_FALSE(Enabled(pane, IDC_AUTH_DENY));
  EXPECT_TRUE(IsWindow(w));  // Add is still offered
  Click(pane, IDC_AUTH_ADD);
  ASSERT_NE(FindListedContact(5005), nullptr);
  EXPECT_STREQ(FindListedContact(5005)->m_nick, "Bob");
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(AuthPanes, ADenyWhoseReasonIsCancelledSendsNothing) {
  BCEventRecord* event = QueueRequest(5005);
  BCIncomingEventDialog* window = Open(m_owner);
  ASSERT_NE(window, nullptr);
  HWND pane = Pane(window);
  // The answer to the reason dialog has to be set up before the click, because the click does not
  // return until that modal dialog has ended.
  m_desktop.OnModal(IDD_TEXT, [this](HWND reason) { Click(reason, IDCANCEL); });
  Click(pane, IDC_AUTH_DENY);
  EXPECT_TRUE(Sent().empty());
  // A cancelled reason leaves the request unanswered: m_result stays -1 and both buttons stay
  // enabled, so the second Deny below can still go through.
  EXPECT_EQ(event->m_result, -1);
  EXPECT_TRUE(Enabled(pane, IDC_AUTH_DENY));
  EXPECT_TRUE(Enabled(pane, IDC_AUTH_ALLOW));
  m_desktop.OnModal(IDD_TEXT, [this](HWND reason) {
    Click(reason, IDC_TEXT);
    m_desktop.Type("not now");
    Click(reason, IDOK);
  });
  Click(pane, IDC_AUTH_DENY);
  EXPECT_EQ(Sent(), std::vector<std::string>{"7:not now"});
  EXPECT_EQ(event->m_result, 1);
  EXPECT_FALSE(Enabled(pane, IDC_AUTH_DENY));
}

// Next goes on whatever the answer; Close with Cancel keeps the window.
TEST_F(AuthPanes, LeavingAnUnansweredRequestAsksFirst) {
  QueueRequest(5005);
  QueueRequest(5006);
  BCIncomingEventDialog* window = Open(m_owner);
  ASSERT_NE(window, nullptr);
  HWND w = window->m_hWnd;
  std::string asked;
  // Cancel in the box does not hold Next back, so the window moves on from 5005 to 5006. The same
  // answer on Close keeps the window open, and only OK lets it go.
  AnswerBox(IDCANCEL, &asked);
  Click(w, IDC_NEXT_EVENT);
  EXPECT_EQ(asked, "Authorization Request");
  EXPECT_EQ(Text(w, IDC_SENDER_NUMBER), "5006");
  // Emptied so that the next check cannot pass on the title left from the first box.
  asked.clear();
  AnswerBox(IDCANCEL, &asked);
  Click(w, IDCANCEL);
  EXPECT_EQ(asked, "Authorization Request");
  EXPECT_TRUE(IsWindow(w));
  AnswerBox(IDOK);
  Click(w, IDCANCEL);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_TRUE(Sent().empty());
}

// The registry closes the window while the reason is asked: the pane hands
// the close to the window once the reason dialog has gone, and sends nothing.
TEST_F(AuthPanes, ACloseRequestDuringTheReasonIsCarriedOutWhenItEnds) {
  QueueRequest(5005);
  BCIncomingEventDialog* window = Open(m_owner);
  ASSERT_NE(window, nullptr);
  HWND w = window->m_hWnd;
  // The close reaches the reason dialog first, which ends as cancelled.
  m_desktop.OnModal(IDD_TEXT, [this, window](HWND) {
    // The close is asked for while the Deny click is still on the stack. Destroying the window
    // right here would pull the pane away from under its own handler, so the close has to wait
    // until the reason dialog has returned.
    m_owner->m_windows.CloseWindowEntry(window);
    m_desktop.Pump();
  });
  Click(Pane(window), IDC_AUTH_DENY);
  m_desktop.Pump();
  EXPECT_FALSE(IsWindow(w));
  EXPECT_TRUE(Sent().empty());
}

TEST_F(AuthPanes, IgnorePutsTheSenderOnTheIgnoreListAndLeavesDeny) {
  QueueRequest(5005);
  BCIncomingEventDialog* window = Open(m_owner);
  ASSERT_NE(window, nullptr);
  HWND pane = Pane(window);
  Click(pane, IDC_AUTH_IGNORE);
  ASSERT_FALSE(s_notices.empty());
  EXPECT_EQ(s_notices.back().code, NOTICE_IGNORED);
  EXPECT_FALSE(Enabled(pane, IDC_AUTH_ADD));
  EXPECT_FALSE(Enabled(pane, IDC_AUTH_IGNORE));
  EXPECT_FALSE(Enabled(pane, IDC_AUTH_ALLOW));
  // Ignoring the sender settles Add and Allow, but the request itself can still be refused.
  EXPECT_TRUE(Enabled(pane, IDC_AUTH_DENY));
}

TEST_F(AuthPanes, TheAddedYouNoticesTextsAndAddButton) {
  struct Row {
    int type;
    bool listed;
    const char* text;
    bool add;
  };
  const Row rows[] = {
      {EVT_ADDED_YOU, false, "The user added you to his/her contact list", true},
      {EVT_ADDED_YOU, true, "The user added you to his/her contact list", false},
      {EVT_ASKED_TO_BE_ADDED, false, "The user requested to be added to your contact list", true},
      {EVT_FUTURE_USER_REGISTERED, true,
       "This user,who was on your \"Future Users Watch List\" has registered to the ZEL", true},
  };
  DWORD from = 6000;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // A number of its own for every row, 6001 to 6004, keeps a contact listed for one row from
    // counting as listed in another. Being listed turns Add off for an added-you notice, yet not
    // for a future user who has registered.
    ++from;
    if (row.listed) User(from, KIND_LISTED_OFFLINE, "Bob");
    Queue(m_owner, row.type, from, WithBasicInfo("Bob", "bob@example.org", "").c_str());
    BCIncomingEventDialog* window = Open(m_owner);
    ASSERT_NE(window, nullptr);
    HWND pane = Pane(window);
    EXPECT_EQ(Text(pane, IDC_ADDED_TEXT), row.text);
    EXPECT_EQ(Enabled(pane, IDC_ADDED_ADD), row.add);
    Click(window->m_hWnd, IDCANCEL);
  }
}

TEST_F(AuthPanes, AskedToBeAddedIsAddedWithoutAskingForAuthorization) {
  // The literal is split after every \xFE because a hex escape takes in all the hex digits that
  // follow: "\xFEF" would be read as one escape that is too large, not as the separator and an F.
  Queue(m_owner, EVT_ASKED_TO_BE_ADDED, 6001, "Bob\xFE" "F\xFE" "L\xFE" "b@x.org\xFE" "0\xFE");
  BCIncomingEventDialog* window = Open(m_owner);
  ASSERT_NE(window, nullptr);
  HWND w = window->m_hWnd;
  Click(Pane(window), IDC_ADDED_ADD);
  ASSERT_NE(FindListedContact(6001), nullptr);
  EXPECT_EQ(FindListedContact(6001)->GetListKind(), KIND_LISTED_OFFLINE);
  EXPECT_FALSE(IsWindow(w));  // settled
}

// The two notices differ when they are left unanswered. Next on the added-you notice marks it seen
// with 1 and adds nobody. Closing on the future user's notice puts 6002 on the contact list and
// leaves its m_result at 0.
TEST_F(AuthPanes, LeavingNoticesMarksThemSeenAndAddsAWatchedFutureUser) {
  BCEventRecord* added = Queue(m_owner, EVT_ADDED_YOU, 6001, WithBasicInfo("Ann", "a@x.org", "").c_str());
  BCEventRecord* future =
      Queue(m_owner, EVT_FUTURE_USER_REGISTERED, 6002, WithBasicInfo("Fay", "f@x.org", "").c_str());
  BCIncomingEventDialog* window = Open(m_owner);
  ASSERT_NE(window, nullptr);
  Click(window->m_hWnd, IDC_NEXT_EVENT);
  EXPECT_EQ(added->m_result, 1);
  EXPECT_EQ(FindListedContact(6001), nullptr);
  Click(window->m_hWnd, IDCANCEL);
  ASSERT_NE(FindListedContact(6002), nullptr);
  EXPECT_EQ(future->m_result, 0);
}

}  // namespace
