// The message pane in the incoming-event window: its buttons by the
// sender's list kind and number, the event's type and the multi-recipient
// mark, what each button opens and when the pane is settled, and the commit
// of a granted authorization. Input goes through the desktop.
#include <gtest/gtest.h>

#include <string>

#include "IncomingFixture.h"
#include "core/BCContactList.h"
#include "data/BCEventRecord.h"
#include "resources/ids.h"

namespace {

using incomingtest::IncomingFixture;
using incomingtest::WithBasicInfo;

// Text passed to the most recent quoted-reply dialog. It lives outside the fixture because the
// maker lambda in SetUp captures nothing and can only write to a variable with static storage.
std::string g_quoted;

class MessagePane : public IncomingFixture {
 protected:
  // The base set-up runs first, then a copy of the current makers gets one entry replaced and is
  // installed again, so the other makers stay as they were. The replaced entry records the text
  // and answers with a made window.
  void SetUp() override {
    IncomingFixture::SetUp();
    g_quoted.clear();
    BCMessagingOps makers = MessagingOps();
    makers.MakeQuotedReplyDialog = [](const char* text) {
      // A null text is stored as an empty string, since building a std::string from a null pointer
      // is undefined.
      g_quoted = text ? text : "";
      return MadeWindow();
    };
    InstallMessagingOps(makers);
  }

  // Opens one event from a new user and answers the pane's window.
  HWND OpenOne(DWORD uin, int kind, int type, const std::string& text, bool multi = false) {
    // The multi-recipient mark is set on the queued record before the window opens, so the pane
    // already finds it when it loads the event. A window that did not open gives nullptr, which
    // callers check before they use the pane.
    BCContact* user = User(uin, kind, "Ann");
    BCEventRecord* event = Queue(user, type, uin, text.c_str());
    event->m_highFlag = multi ? 0x8000 : 0;
    BCIncomingEventDialog* window = Open(user);
    return window ? Pane(window) : nullptr;
  }
};

// One event and the state expected of the four buttons. A null shown means that the pane must show
// the queued text unchanged, basic info included.
struct ButtonRow {
  const char* name;
  int kind;
  DWORD uin;
  int type;
  bool multi;
  bool chat, reply, dialog, quote;
  const char* shown;  // the text the pane shows
};

// Against the first row, the next three change one thing each and lose one button each: off-line
// loses Chat, number 1000 loses Reply, the multi-recipient mark loses Quote. The numbers differ
// from row to row, so each event comes from a user of its own.
const ButtonRow kRows[] = {
    {"a message from a listed on-line user", KIND_LISTED_ONLINE, 4711, EVT_MESSAGE, false, 1, 1, 1, 1, "hello"},
    {"a message from a listed off-line user", KIND_LISTED_OFFLINE, 4712, EVT_MESSAGE, false, 0, 1, 1, 1, "hello"},
    {"a message from number 1000", KIND_LISTED_ONLINE, 1000, EVT_MESSAGE, false, 1, 0, 1, 1, "hello"},
    {"a message to several recipients", KIND_LISTED_ONLINE, 4713, EVT_MESSAGE, true, 1, 1, 1, 0, "hello"},
    {"a random partner's message", KIND_RANDOM, 4714, EVT_MESSAGE, false, 1, 1, 1, 0, "hello"},
    {"a random partner's system message", KIND_RANDOM, 4715, EVT_SYSTEM_MESSAGE, false, 1, 1, 1, 0, nullptr},
    {"a system message shown first", KIND_LISTED_ONLINE, 4716, EVT_SYSTEM_MESSAGE, false, 0, 0, 0, 0, "notice"},
};

TEST_F(MessagePane, ButtonsFollowTheSenderAndTheEvent) {
  for (const ButtonRow& row : kRows) {
    SCOPED_TRACE(row.name);
    const std::string text = row.type == EVT_SYSTEM_MESSAGE ? WithBasicInfo("Ann", "a@b.c", "notice") : "hello";
    HWND pane = OpenOne(row.uin, row.kind, row.type, text, row.multi);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(Enabled(pane, IDC_MESSAGE_CHAT), row.chat);
    EXPECT_EQ(Enabled(pane, IDC_MESSAGE_REPLY), row.reply);
    EXPECT_EQ(Enabled(pane, IDC_MESSAGE_DIALOG), row.dialog);
    EXPECT_EQ(Enabled(pane, IDC_QUOTE_TO_ALL), row.quote);
    EXPECT_EQ(Text(pane, IDC_MESSAGE_TEXT), row.shown ? row.shown : text);
  }
}

// The last row of kRows shows the same notice with Dialog disabled when it comes first. Here the
// message before it has enabled Dialog and the notice leaves that alone, while it does switch
// Reply and Chat off.
TEST_F(MessagePane, ASystemMessageAfterAMessageKeepsDialogEnabled) {
  BCContact* ann = User(4711, KIND_LISTED_ONLINE, "Ann");
  Queue(ann, EVT_MESSAGE, 4711, "hello");
  Queue(ann, EVT_SYSTEM_MESSAGE, 4711, WithBasicInfo("Ann", "a@b.c", "notice").c_str());
  BCIncomingEventDialog* window = Open(ann);
  ASSERT_NE(window, nullptr);
  Click(window->m_hWnd, IDC_NEXT_EVENT);
  // Looked up only after the click, so that the checks read the pane the window shows for the
  // second event.
  HWND pane = Pane(window);
  EXPECT_EQ(Text(pane, IDC_MESSAGE_TEXT), "notice");
  EXPECT_TRUE(Enabled(pane, IDC_MESSAGE_DIALOG));
  EXPECT_FALSE(Enabled(pane, IDC_MESSAGE_REPLY));
  EXPECT_FALSE(Enabled(pane, IDC_MESSAGE_CHAT));
}

TEST_F(MessagePane, AuthorizationNoticesShowTheirHistoryText) {
  for (int type : {EVT_AUTH_DENIED, EVT_AUTH_GRANTED}) {
    SCOPED_TRACE(type);
    HWND pane = OpenOne(type == EVT_AUTH_DENIED ? 4801 : 4802, KIND_LISTED_ONLINE, type, "because");
    ASSERT_NE(pane, nullptr);
    // Only a non-empty text is required, so the wording of the notices can change without breaking
    // this test.
    EXPECT_NE(Text(pane, IDC_MESSAGE_TEXT), "");
    EXPECT_FALSE(Enabled(pane, IDC_MESSAGE_REPLY));
    EXPECT_FALSE(Enabled(pane, IDC_MESSAGE_CHAT));
    EXPECT_FALSE(Enabled(pane, IDC_QUOTE_TO_ALL));
  }
}

// Which button settles the pane (the window then closes: one event waits).
TEST_F(MessagePane, ReplyChatAndQuoteOpenTheirWindowsAndSettleByTheRules) {
  struct Row {
    const char* name;
    bool multi;
    int first, second;  // buttons pressed (0: none)
    bool closed;
  };
  // Reply settles the pane by itself. Chat settles it only when quoting is no longer open, either
  // because the mark switched it off or because Quote was pressed too. Quote alone leaves the
  // window open.
  const Row rows[] = {
      {"Reply", false, IDC_MESSAGE_REPLY, 0, true},
      {"Chat while quoting is still possible", false, IDC_MESSAGE_CHAT, 0, false},
      {"Chat with quoting off", true, IDC_MESSAGE_CHAT, 0, true},
      {"Quote while Chat and Reply wait", false, IDC_QUOTE_TO_ALL, 0, false},
      {"Chat, then Quote", false, IDC_MESSAGE_CHAT, IDC_QUOTE_TO_ALL, true},
  };
  DWORD uin = 5000;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The recorded windows and the quoted text pile up across rows, and the counts below expect
    // those of one row only.
    s_messageWindows.clear();
    s_chatWindows.clear();
    g_quoted.clear();
    HWND pane = OpenOne(++uin, KIND_LISTED_ONLINE, EVT_MESSAGE, "hi there", row.multi);
    ASSERT_NE(pane, nullptr);
    // Taken before any click: once the window closes, the pane is destroyed with it and could no
    // longer be asked for its parent.
    HWND window = GetParent(pane);
    for (int button : {row.first, row.second})
      if (button) Click(pane, button);
    EXPECT_EQ(!IsWindow(window), row.closed);
    const bool quoted = row.first == IDC_QUOTE_TO_ALL || row.second == IDC_QUOTE_TO_ALL;
    EXPECT_EQ(s_messageWindows.size(), row.first == IDC_MESSAGE_REPLY ? 1u : 0u);
    EXPECT_EQ(s_chatWindows.size(), row.first == IDC_MESSAGE_CHAT ? 1u : 0u);
    EXPECT_EQ(g_quoted, quoted ? "Ann Wrote:\r\nhi there" : "");
  }
}

// The limit covers the whole text, heading included: "Ann Wrote:" and the line break take 12
// characters, so 437 of the 600 q's remain. The rfind from position 0 can only match at the start,
// so it checks the prefix.
TEST_F(MessagePane, AQuotedReplyIsCutAt449Characters) {
  HWND pane = OpenOne(4711, KIND_LISTED_ONLINE, EVT_MESSAGE, std::string(600, 'q'));
  ASSERT_NE(pane, nullptr);
  Click(pane, IDC_QUOTE_TO_ALL);
  EXPECT_EQ(g_quoted.size(), 449u);
  EXPECT_EQ(g_quoted.rfind("Ann Wrote:\r\n", 0), 0u);
}

// The window is left with Cancel and no button of the pane is pressed, yet the sender still moves
// from awaiting authorization to the off-line list, with a modal notice.
TEST_F(MessagePane, LeavingAGrantedAuthorizationListsItsSender) {
  BCContact* ann = User(4711, KIND_AWAITING_AUTH, "Ann");
  Queue(ann, EVT_AUTH_GRANTED, 4711, "");
  BCIncomingEventDialog* window = Open(ann);
  ASSERT_NE(window, nullptr);
  Click(window->m_hWnd, IDCANCEL);
  EXPECT_EQ(ann->GetListKind(), KIND_LISTED_OFFLINE);
  // Must stop the test when it fails, because back() on an empty container is undefined.
  ASSERT_FALSE(s_notices.empty());
  EXPECT_EQ(s_notices.back().code, NOTICE_ADDED);
  EXPECT_EQ(s_notices.back().modal, 1);
}

}  // namespace
