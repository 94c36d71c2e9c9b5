// The multi-recipient send windows on the headless desktop: the recipient
// panel and its registry move, a pass with its marks per outcome, the
// delivered count, Retry, a lost connection, the contact list's old peers,
// the send-later warning and the list's upkeep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCIncomingEvents.h"
#include "core/BCLoginFlow.h"
#include "core/BCPeerEvents.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCWindowRegistry.h"
#include "messaging/BCMultiSendDialog.h"
#include "messaging/BCSendMessages.h"
#include "resources/ids.h"
#include "SendFixture.h"

namespace {

using sendtest::SendFixture;

constexpr DWORD kBob = 2002, kCarol = 2003, kDave = 2004, kEve = 2005;
// Combined with the outcome in the marks below. It is already set next to RCPT_SENDING, so it does
// not mean that the recipient has answered; a recipient the pass has not touched shows plain
// RCPT_CHOSEN.
constexpr DWORD kSettled = RCPT_DONE;

// Text ids of the boxes raised through MessageBoxById, in order. Boxes that carry their text
// directly are found in s_boxes instead.
std::vector<int> g_boxIds;

// Drives a send window with four listed contacts. A pass handles one recipient at a time, so the
// tests play the other side step by step: Ack reports how the request went, Reply brings the
// peer's answer, and only then does the next recipient start.
class MultiSendTest : public SendFixture {
 protected:
  void SetUp() override {
    SendFixture::SetUp();
    g_boxIds.clear();
    BCUiDialogOps windows = UiDialogOps();
    // Answers OK at once, so no real box waits for input and the id is all that a test has to
    // check.
    windows.MessageBoxById = [](int textId, int, UINT) {
      g_boxIds.push_back(textId);
      return static_cast<int>(IDOK);
    };
    InstallUiDialogOps(windows);
    m_bob = Listed(kBob, KIND_LISTED_ONLINE, "Bob");
    m_carol = Listed(kCarol, KIND_LISTED_ONLINE, "Carol");
    // Dave alone is off-line, which makes him the one whose message goes through the server
    // instead of directly.
    m_dave = Listed(kDave, KIND_LISTED_OFFLINE, "Dave");
    m_eve = Listed(kEve, KIND_LISTED_ONLINE, "Eve");
  }

  // The window of the kind for Bob with the recipient panel open and the
  // others ticked.
  HWND OpenWithPanel(int kind, const std::vector<BCContact*>& others, const std::string& text = "to all") {
    // The helper returns a handle, so it must use EXPECT: the ASSERT macros return without a value
    // and compile only in void functions.
    if (kind == WK_MESSAGE_SEND)
      EXPECT_EQ(OpenMessageSend(m_bob), 1);
    else
      EXPECT_EQ(OpenContactListSend(m_bob, nullptr), 1);
    m_desktop.Pump();
    // The window has to be found under Bob before the panel opens, because opening it moves the
    // registration to the owner. The handle itself stays valid through the move.
    HWND window = Window(m_bob, kind);
    EXPECT_NE(window, nullptr);
    if (!text.empty()) TypeInto(window, IDC_SEND_TEXT, text);
    Click(window, IDC_ALL_RECIPIENTS);
    // Opening the panel has already chosen Bob, so he must not be among the others: a tick is a
    // toggle and would take him out again.
    for (BCContact* c : others) Tick(window, c);
    return window;
  }
  BCMultiSendDialog* Multi(HWND window) { return dynamic_cast<BCMultiSendDialog*>(Dialog(window)); }
  // A click in the check-box strip of the contact's row.
  void Tick(HWND window, BCContact* contact) {
    BCRecipientListBox& list = Multi(window)->Recipients();
    int row = list.FindRow(contact);
    // FindRow gives a negative number for a contact without a row, and a click must not be aimed
    // at that.
    ASSERT_GE(row, 0);
    RECT r{};
    list.GetItemRect(row, &r);
    // Eight pixels from the left edge lies in the check-box strip, at half the row's height. The
    // rectangle is in the list's client coordinates while the desktop clicks in screen
    // coordinates, hence the conversion.
    POINT at{r.left + 8, (r.top + r.bottom) / 2};
    ClientToScreen(list.m_hWnd, &at);
    m_desktop.Click(at);
  }
  DWORD Mark(HWND window, BCContact* contact) { return Multi(window)->Recipients().EntryFlags(contact->m_number); }
  // The owner's window of the kind (the panel moved it there).
  HWND OwnerWindow(int kind) { return Window(m_owner, kind); }

  // The tests do not free these while they are listed. A test that takes one off the list has to
  // delete it and clear the pointer.
  BCContact* m_bob = nullptr;
  BCContact* m_carol = nullptr;
  BCContact* m_dave = nullptr;
  BCContact* m_eve = nullptr;
};

TEST_F(MultiSendTest, ThePanelMovesTheWindowToTheOwnersRegistryAndBack) {
  EXPECT_EQ(OpenMessageSend(m_bob), 1);
  m_desktop.Pump();
  HWND window = Window(m_bob, WK_MESSAGE_SEND);
  RECT closed{};
  GetWindowRect(window, &closed);
  Click(window, IDC_ALL_RECIPIENTS);
  RECT open{};
  GetWindowRect(window, &open);
  // Only the width is compared with the closed state, so the panel's exact size is left open.
  EXPECT_GT(open.right - open.left, closed.right - closed.left);
  EXPECT_EQ(Window(m_bob, WK_MESSAGE_SEND), nullptr);
  // The same handle as before: the window is registered elsewhere, not made anew.
  EXPECT_EQ(OwnerWindow(WK_MESSAGE_SEND), window);
  EXPECT_EQ(ItemText(window, IDC_SEND_NUMBER), "Multiple");
  EXPECT_EQ(Caption(window), "Send To All Recipients Message");
  EXPECT_FALSE(Enabled(window, IDC_SEND_INFO));
  EXPECT_FALSE(Enabled(window, IDC_SEND_DIALOG));
  EXPECT_EQ(Mark(window, m_bob), RCPT_CHOSEN);
  EXPECT_EQ(Mark(window, m_carol), RCPT_NOT_CHOSEN);
  // The same button closes the panel again, and the registration, number and caption all return to
  // the single-recipient form.
  Click(window, IDC_ALL_RECIPIENTS);
  EXPECT_EQ(Window(m_bob, WK_MESSAGE_SEND), window);
  EXPECT_EQ(OwnerWindow(WK_MESSAGE_SEND), nullptr);
  EXPECT_EQ(ItemText(window, IDC_SEND_NUMBER), "2002");
  EXPECT_EQ(Caption(window), "Send Online Message");
}

// Covers both ways of sending and both ways of failing. Bob is reached directly, Carol's request
// fails before any answer, Dave goes through the server and Eve's peer refuses. The marks are read
// between the steps, so the order of Ack and Reply calls has to follow the pass.
TEST_F(MultiSendTest, APassMarksEachOutcomeAndRetriesOnlyTheFailed) {
  HWND window = OpenWithPanel(WK_MESSAGE_SEND, {m_carol, m_dave, m_eve});
  Click(window, IDC_SEND);
  EXPECT_EQ(ItemText(window, IDC_RECIPIENT_BOX), "Sending...");
  EXPECT_EQ(Mark(window, m_bob), RCPT_SENDING | kSettled);
  EXPECT_EQ(DirectSends(), 1u);
  Ack(window, RESULT_DONE);
  EXPECT_EQ(Mark(window, m_bob), RCPT_SENDING | kSettled) << "a direct send waits for the peer";
  Reply(window, static_cast<int>(PEER_STATUS_AWAY), "away");
  EXPECT_EQ(Mark(window, m_bob), RCPT_AWAY | kSettled);
  EXPECT_EQ(Mark(window, m_carol), RCPT_SENDING | kSettled);
  // A request that was not sent ends Carol's turn without a Reply, and the pass goes straight on
  // to Dave.
  Ack(window, RESULT_NOT_SENT);
  EXPECT_EQ(Mark(window, m_carol), RCPT_FAILED | kSettled);
  // Dave is off-line: through the server, which keeps it.
  auto events = ServerEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].command, CMD_SEND_THROUGH_SERVER);
  EXPECT_EQ(events[0].uin, kDave);
  EXPECT_EQ(events[0].type, EVT_MESSAGE | 0x8000) << "the multi-recipient mark";
  // For a send through the server the Ack is enough; no peer answers, so the next Ack already
  // belongs to Eve.
  Ack(window, RESULT_DONE);
  EXPECT_EQ(Mark(window, m_dave), RCPT_DELIVERED | kSettled);
  Ack(window, RESULT_DONE);
  Reply(window, static_cast<int>(PEER_STATUS_REFUSED), "no thanks");
  EXPECT_EQ(Mark(window, m_eve), RCPT_FAILED | kSettled);
  // Failures keep the window open, so that Retry can be pressed and the marks can still be read.
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(ItemText(window, IDC_RECIPIENT_BOX), "Can't Send");
  EXPECT_TRUE(Enabled(window, IDC_RETRY));
  EXPECT_FALSE(Enabled(window, IDC_SEND));
  // Carol, whose request was not sent, and Eve, whose peer refused.
  EXPECT_EQ(Multi(window)->Failures(), 2);
  Snapshot(window, "send-recipient-marks");
  EXPECT_EQ(m_owner->m_kindStats[EVT_MESSAGE].delivered, 2) << "Bob and Dave, once each";
  EXPECT_EQ(m_bob->GetListKind(), KIND_LISTED_ONLINE);
  EXPECT_EQ(m_dave->GetListKind(), KIND_LISTED_OFFLINE);

  // Retry takes the two failed ones only, in turn.
  const size_t before = DirectSends();
  Click(window, IDC_RETRY);
  // One more send, not two: Eve waits until Carol is settled, which the count of before + 2
  // further down confirms.
  EXPECT_EQ(DirectSends(), before + 1);
  EXPECT_EQ(Mark(window, m_carol), RCPT_SENDING | kSettled);
  EXPECT_EQ(Mark(window, m_bob), RCPT_AWAY | kSettled);
  Ack(window, RESULT_DONE);
  Reply(window, static_cast<int>(PEER_STATUS_QUEUED));
  EXPECT_EQ(Mark(window, m_carol), RCPT_QUEUED | kSettled);
  EXPECT_EQ(DirectSends(), before + 2);
  EXPECT_EQ(Mark(window, m_eve), RCPT_SENDING | kSettled);
  Ack(window, RESULT_DONE);
  Reply(window, static_cast<int>(PEER_STATUS_ACCEPTED));
  EXPECT_FALSE(IsWindow(window)) << "no failure left: the window closes";
  // Two from the first pass, then Carol as queued and Eve as accepted. An away or queued answer
  // counts as delivered just like an accepted one.
  EXPECT_EQ(m_owner->m_kindStats[EVT_MESSAGE].delivered, 4);
  EXPECT_TRUE(ServerEvents().size() == 1u) << "Dave is not sent to again";
}

// A peer's answer and the mark it must leave, given without the kSettled bit, which the test adds.
// The name becomes part of the test's name.
struct ReplyRow {
  const char* name;
  int status;
  DWORD mark;
};

// As a parameterized test, each row gets a fresh fixture, so the delivered count starts anew for
// every status.
class ReplyMarks : public MultiSendTest, public ::testing::WithParamInterface<ReplyRow> {};

TEST_P(ReplyMarks, OfTheOneRecipient) {
  const ReplyRow& row = GetParam();
  // Carol waits her turn, so the window stays to be read.
  HWND window = OpenWithPanel(WK_MESSAGE_SEND, {m_carol});
  Click(window, IDC_SEND);
  Ack(window, RESULT_DONE);
  Reply(window, row.status, "why");
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(Mark(window, m_bob), row.mark | kSettled);
  EXPECT_EQ(Mark(window, m_carol), RCPT_SENDING | kSettled);
  // RCPT_FAILED is the only mark that counts as a failure. Away, queued and not available add one
  // to the delivered count, so each row raises exactly one of the two counters.
  const bool failed = row.mark == RCPT_FAILED;
  EXPECT_EQ(Multi(window)->Failures(), failed ? 1 : 0);
  EXPECT_EQ(m_owner->m_kindStats[EVT_MESSAGE].delivered, failed ? 0 : 1);
}

// The last argument builds the test names from the rows; GoogleTest accepts only letters, digits
// and underscores there, so the names have no spaces.
INSTANTIATE_TEST_SUITE_P(Table, ReplyMarks,
                         ::testing::Values(ReplyRow{"Accepted", 0, RCPT_DELIVERED}, ReplyRow{"Refused", 1, RCPT_FAILED},
                                           ReplyRow{"Away", 4, RCPT_AWAY}, ReplyRow{"OccupiedRefused", 9, RCPT_FAILED},
                                           ReplyRow{"DndRefused", 10, RCPT_FAILED}, ReplyRow{"Queued", 12, RCPT_QUEUED},
                                           ReplyRow{"NotAvailable", 14, RCPT_NA}),
                         [](const ::testing::TestParamInfo<ReplyRow>& info) { return std::string(info.param.name); });

// Unlike a single request that was not sent, going off-line ends the whole pass: only Bob's send
// had started, but Carol and Eve are marked failed as well and Retry covers all three.
TEST_F(MultiSendTest, GoingOfflineFailsEveryQueuedRecipient) {
  HWND window = OpenWithPanel(WK_MESSAGE_SEND, {m_carol, m_eve});
  Click(window, IDC_SEND);
  PostMessage(window, WM_REQUEST_FAILED, static_cast<WPARAM>(RESULT_OFFLINE), 0);
  // The failure is posted, not sent, so nothing has changed until the desktop has pumped the
  // message.
  m_desktop.Pump();
  for (BCContact* c : {m_bob, m_carol, m_eve}) EXPECT_EQ(Mark(window, c), RCPT_FAILED | kSettled) << c->m_number;
  EXPECT_EQ(Multi(window)->Failures(), 3);
  // No request is outstanding any more, so the window does not wait for an Ack that cannot come.
  EXPECT_FALSE(Multi(window)->IsWaiting());
  EXPECT_TRUE(Enabled(window, IDC_RETRY));
  EXPECT_EQ(ItemText(window, IDC_RECIPIENT_BOX), "Can't Send");
}

TEST_F(MultiSendTest, AnInvalidTextStopsThePass) {
  HWND window = OpenWithPanel(WK_MESSAGE_SEND, {m_carol}, "");
  // Four blanks count as an empty message. The helper was given no text, so these are all that the
  // field holds.
  TypeInto(window, IDC_SEND_TEXT, "    ");
  Click(window, IDC_SEND);
  ASSERT_EQ(s_boxes.size(), 1u);
  EXPECT_EQ(s_boxes[0].text, "Can't send an empty message");
  // Still plain RCPT_CHOSEN without kSettled: the pass stopped before it touched her, and Send
  // stays enabled for another try.
  EXPECT_EQ(Mark(window, m_carol), RCPT_CHOSEN);
  EXPECT_EQ(ItemText(window, IDC_RECIPIENT_BOX), "Recipients");
  EXPECT_EQ(DirectSends(), 0u);
  EXPECT_TRUE(Enabled(window, IDC_SEND));
}

TEST_F(MultiSendTest, NoRecipientChosenSendsNothing) {
  HWND window = OpenWithPanel(WK_MESSAGE_SEND, {});
  // Opening the panel chose Bob, so this click takes the only recipient away.
  Tick(window, m_bob);  // unticked again
  EXPECT_EQ(Mark(window, m_bob), RCPT_NOT_CHOSEN);
  Click(window, IDC_SEND);
  // Comparing the whole vector also proves that no second box came up.
  EXPECT_EQ(g_boxIds, std::vector<int>{61412});
  EXPECT_EQ(DirectSends(), 0u);
}

// Carol's version is lowered before the window opens. Her turn needs neither Ack nor Reply: once
// Bob has accepted, she is marked failed at once, and the box caption counts her as the one with
// too old a program.
TEST_F(MultiSendTest, AContactListSkipsOldPeersAsFailuresAndSaysWhy) {
  m_carol->m_protocolVersion = 2;
  HWND window = OpenWithPanel(WK_CONTACTS, {m_carol}, "");
  // One contact to send: the owner's own row is first in the pick list.
  RECT r{};
  HWND pick = GetDlgItem(window, IDC_CONTACTS_PICK);
  SendMessage(pick, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(pick, &at);
  // The double click puts the row into the list to send, so that the pass has something to
  // deliver.
  m_desktop.DoubleClick(at);
  Click(window, IDC_SEND);
  EXPECT_EQ(Mark(window, m_bob), RCPT_SENDING | kSettled);
  Ack(window, RESULT_DONE);
  Reply(window, static_cast<int>(PEER_STATUS_ACCEPTED));
  EXPECT_EQ(Mark(window, m_bob), RCPT_DELIVERED | kSettled);
  EXPECT_EQ(Mark(window, m_carol), RCPT_FAILED | kSettled);
  EXPECT_EQ(DirectSends(), 1u) << "nothing went to Carol";
  EXPECT_EQ(ItemText(window, IDC_RECIPIENT_BOX), "Can't Send (1 with a program too old for contact lists)");
  EXPECT_TRUE(Enabled(window, IDC_RETRY));
}

TEST_F(MultiSendTest, TheSendLaterWarningComesOncePerWindow) {
  EXPECT_EQ(OpenMessageSend(m_bob), 1);
  m_desktop.Pump();
  HWND window = Window(m_bob, WK_MESSAGE_SEND);
  int warnings = 0;
  // Registered before the first click, because the warning is modal and has to be answered while
  // that click is still being handled.
  m_desktop.OnModal(IDD_WARNING, [&](HWND warning) {
    ++warnings;
    Click(warning, IDOK);
  });
  RECT closed{};
  GetWindowRect(window, &closed);
  Click(window, IDC_SEND_MORE);
  RECT open{};
  GetWindowRect(window, &open);
  EXPECT_GT(open.bottom - open.top, closed.bottom - closed.top) << "the option area shows";
  EXPECT_TRUE(Enabled(window, IDC_SEND_LATER));
  // These four clicks make five in all and go over the option area again, yet the handler must
  // have run only once.
  Click(window, IDC_SEND_MORE);
  Click(window, IDC_SEND_MORE);
  Click(window, IDC_SEND_MORE);
  Click(window, IDC_SEND_MORE);
  EXPECT_EQ(warnings, 1);
}

// Moves Carol to the off-line group and back while the panel is open. The move back must keep the
// status and reply text she got in between, and her mark must still be not chosen.
TEST_F(MultiSendTest, AMovedRowKeepsTheContactsStatusAndReplyTexts) {
  HWND window = OpenWithPanel(WK_MESSAGE_SEND, {});
  BCRecipientListBox& list = Multi(window)->Recipients();
  SetContactKind(m_carol, KIND_LISTED_OFFLINE);
  // Walks up from the contact's row to the nearest separator, whose group is the one the row
  // stands in. Without a separator above, or without a row at all, the answer is -1.
  auto groupOfRow = [&](BCContact* c) {
    int row = list.FindRow(c);
    for (int i = row; i >= 0; --i)
      if (list.ItemAt(i)->m_tag == TAG_SEPR) return list.ItemAt(i)->m_group;
    return -1;
  };
  EXPECT_EQ(groupOfRow(m_carol), KIND_LISTED_OFFLINE);
  m_carol->m_statusFlags = STATUS_OCCUPIED;
  m_carol->SetChatReply("in a meeting");
  SetContactKind(m_carol, KIND_LISTED_ONLINE);
  EXPECT_EQ(groupOfRow(m_carol), KIND_LISTED_ONLINE);
  EXPECT_EQ(m_carol->m_statusFlags, STATUS_OCCUPIED);
  // The text given through SetChatReply is read back from the reply kept for the occupied status,
  // which was set just before it.
  EXPECT_STREQ(m_carol->m_occupiedReply, "in a meeting");
  EXPECT_EQ(m_carol->GetListKind(), KIND_LISTED_ONLINE);
  EXPECT_EQ(Mark(window, m_carol), RCPT_NOT_CHOSEN);
}

TEST_F(MultiSendTest, ANewContactJoinsTheListOnlyWhileComposing) {
  HWND window = OpenWithPanel(WK_MESSAGE_SEND, {});
  auto* fay = new BCContact(KIND_LISTED_ONLINE, 2006, "Fay");
  // Listing the contact is not what the test relies on to update the panel; the window is told by
  // the posted message, which carries the contact's pointer.
  InsertContact(fay, 0, 0);
  PostMessage(window, WM_ADD_RECIPIENT, 0, reinterpret_cast<LPARAM>(fay));
  m_desktop.Pump();
  EXPECT_EQ(Mark(window, fay), RCPT_NOT_CHOSEN);
  // No Ack follows, so the pass is still waiting on Bob when Gil is announced below.
  Click(window, IDC_SEND);
  auto* gil = new BCContact(KIND_LISTED_ONLINE, 2007, "Gil");
  InsertContact(gil, 0, 0);
  PostMessage(window, WM_ADD_RECIPIENT, 0, reinterpret_cast<LPARAM>(gil));
  m_desktop.Pump();
  EXPECT_LT(Multi(window)->Recipients().FindRow(gil), 0) << "not while a pass runs";
}

TEST_F(MultiSendTest, ARemovedFirstRecipientLeavesThePanelForGood) {
  HWND window = OpenWithPanel(WK_MESSAGE_SEND, {m_carol});
  // Takes Bob out of the contact list while the window, opened for him, is registered under the
  // owner. His row goes, and the panel button is disabled, so the window cannot be folded back
  // into one for Bob alone.
  DeleteContact(m_bob, 0, 1);
  m_desktop.Pump();
  EXPECT_LT(Multi(window)->Recipients().FindRow(m_bob), 0);
  EXPECT_FALSE(Enabled(window, IDC_ALL_RECIPIENTS));
  EXPECT_FALSE(Enabled(window, IDC_SEND_MORE));
  delete m_bob;  // no longer listed: the test's to free
  // Cleared so that nothing can reach the freed contact through the fixture.
  m_bob = nullptr;
}

TEST_F(MultiSendTest, SendLaterPutsEachRecipientsEventInTheOutbox) {
  HWND window = OpenWithPanel(WK_MESSAGE_SEND, {m_dave}, "for later");
  // The answer must be in place before the click on Send More, which brings up the modal warning.
  AnswerModal(IDD_WARNING, IDOK);
  Click(window, IDC_SEND_MORE);
  Click(window, IDC_SEND_LATER);
  Click(window, IDC_SEND);
  m_desktop.Pump();
  // One entry for Bob and one for Dave: with Send Later ticked, being on-line makes no difference
  // and nothing goes out directly.
  EXPECT_EQ(Outbox(), (std::vector<std::string>{"for later", "for later"}));
  EXPECT_EQ(DirectSends(), 0u);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(m_owner->m_kindStats[EVT_MESSAGE].delivered, 0) << "waiting in the outbox is not delivered";
}

TEST_F(MultiSendTest, AQuotedReplyOpensWithThePanelForTheOwnersChoice) {
  ASSERT_EQ(OpenQuotedReply(m_bob, "see you", 0), 1);
  m_desktop.Pump();
  // This window opens with the panel already shown, so it is found under the owner and never
  // looked for under Bob.
  HWND window = OwnerWindow(WK_MESSAGE_SEND);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ItemText(window, IDC_SEND_TEXT), "Bob Wrote:\r\nsee you");
  EXPECT_TRUE(Multi(window)->IsPanelShown());
  EXPECT_FALSE(Enabled(window, IDC_ALL_RECIPIENTS));
  EXPECT_FALSE(Enabled(window, IDC_SEND_MORE));
  // Unlike in a window opened for Bob, the quoted sender is not chosen beforehand; the owner has
  // to tick him.
  EXPECT_EQ(Mark(window, m_bob), RCPT_NOT_CHOSEN);
  // Without a recipient the window starts as an outbox one, which the
  // owner may change.
  EXPECT_TRUE(IsDlgButtonChecked(window, IDC_SEND_LATER));
  EXPECT_TRUE(Enabled(window, IDC_SEND_LATER));
  Tick(window, m_bob);
  Tick(window, m_carol);
  // Takes the tick for Send Later off again, which turns the outbox window into one that sends at
  // once.
  Click(window, IDC_SEND_LATER);
  Click(window, IDC_SEND);
  // Two recipients are ticked but only one send has gone out, because Carol's turn waits for Bob's
  // answer.
  EXPECT_EQ(DirectSends(), 1u);
  EXPECT_TRUE(Outbox().empty());
}

}  // namespace
