// The send-window base on the headless desktop, through the message
// window: the failure choice by code, route and partner, what each choice
// does, the peer's replies and notices, and closing while a send waits.
#include <gtest/gtest.h>

#include <memory>

#include "core/BCContactList.h"
#include "core/BCIncomingEvents.h"
#include "core/BCLoginFlow.h"
#include "core/BCPeerEvents.h"
#include "core/BCResults.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCWindowRegistry.h"
#include "messaging/BCEventSendDialogs.h"
#include "messaging/BCSendMessages.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"
#include "SendFixture.h"

namespace {

using sendtest::SendFixture;

constexpr DWORD kBob = 2002;

// A peer request's window as the request windows are: it asks and waits
// for the peer's answer.
class RequestWindow : public BCSendMessageDialog {
 public:
  // The cast names the type of the null pointer, which picks the constructor taking an event and
  // passes none. The flag set in the body makes the window follow the rules for requests: no way
  // through the server, and a caption of its own for the failure choice.
  explicit RequestWindow(BCContact* contact) : BCSendMessageDialog(contact, static_cast<BCEventRecord*>(nullptr)) { m_request = 1; }
};

class SendDialogTest : public SendFixture {
 protected:
  // The message window of the contact, with a text typed and Send pressed.
  HWND SendTo(BCContact* contact, const std::string& text = "hello") {
    // Leaves the window waiting for the outcome of a direct send, which the tests then supply with
    // Ack and Reply. The ASSERT macros need a function returning void, so the checks here do not
    // stop the helper.
    EXPECT_EQ(OpenMessageSend(contact), 1);
    m_desktop.Pump();
    HWND window = Window(contact, WK_MESSAGE_SEND);
    EXPECT_NE(window, nullptr);
    TypeInto(window, IDC_SEND_TEXT, text);
    Click(window, IDC_SEND);
    return window;
  }
  HWND OpenRequestWindow(BCContact* contact) {
    // Built by hand because the launcher would make an ordinary message window. It is registered
    // with the contact under the same kind as a message window before its dialog is created.
    auto* window = new RequestWindow(contact);
    contact->m_windows.Add(window, WK_MESSAGE_SEND, KEY_NONE, 0);
    EXPECT_TRUE(window->CreateModeless(IDD_SEND_MESSAGE));
    window->ShowWindow(SW_SHOW);
    m_desktop.Pump();
    return window->m_hWnd;
  }
};

// One case of the failure choice: what went wrong, in which kind of window and for whom, and what
// the user is then shown.
struct FailureRow {
  // Also becomes part of the test's name in gtest, so it must be unique and made of letters and
  // digits. The test body looks for "NoDirectLink" by this name.
  const char* name;
  int code;
  int kind;          // the recipient's list kind
  bool request;      // a request window
  bool thruServerFirst;  // the first failure was answered with "Send Thru Server"
  const char* caption;
  // The four button places in order, an empty text for one that is not used. AnswerChoice counts
  // the same places from 1.
  std::vector<std::string> buttons;
};

// Asks the same function the window's text is expected to come from, with "Message" as the word
// for what was sent.
std::string TextFor(int code) { return static_cast<const char*>(FailureText(code, "Message")); }

class FailureChoice : public SendDialogTest, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(FailureChoice, ShowsTheButtonsOfItsCase) {
  const FailureRow& row = GetParam();
  BCContact* bob = Listed(kBob, row.kind);
  HWND window = nullptr;
  if (row.request) {
    window = OpenRequestWindow(bob);
    TypeInto(window, IDC_SEND_TEXT, "hello");
    Click(window, IDC_SEND);
  } else {
    window = SendTo(bob);
  }
  // The first button sends through the server. The first failure thus moves the window to that
  // route, and the row's own code then arrives as a failure there. The answer is set before Ack,
  // which brings up the choice.
  if (row.thruServerFirst) {
    AnswerChoice(1);
    Ack(window, RESULT_NOT_SENT);
  }
  // One row also takes the pictures, of the choice and of the window behind it. That uses up the
  // failure, so Cancel and a second Send bring the window back to waiting before the common
  // checks.
  if (std::string(row.name) == "NoDirectLink") {
    m_desktop.OnModal(IDD_CHOICE, [this](HWND choice) {
      Snapshot(choice, "send-failure-choice");
      Click(choice, IDC_CHOICE_4);
    });
    Ack(window, row.code);
    Snapshot(window, "send-message-window");
    AnswerChoice(4);
    Click(window, IDC_SEND);
  }
  // The fourth place is pressed in each row, even where it is empty and Cancel stands second or
  // third. The checks below expect the window back at composing either way.
  AnswerChoice(4);
  Ack(window, row.code);
  ASSERT_FALSE(m_choices.empty());
  // The last choice is the one to look at: rows that went through the server, and the one with
  // pictures, have seen another before it.
  const sendtest::ChoiceSeen& seen = m_choices.back();
  EXPECT_EQ(seen.caption, row.caption);
  EXPECT_EQ(seen.text, TextFor(row.code));
  EXPECT_EQ(seen.buttons, row.buttons);
  // Cancel (or the only button of code 152 in a request window, which
  // ends as Cancel) leaves the window composing.
  ASSERT_TRUE(IsWindow(window));
  EXPECT_TRUE(Enabled(window, IDC_SEND));
  EXPECT_FALSE(Dialog(window)->IsWaiting());
  EXPECT_EQ(bob->GetListKind(), row.kind) << "sending never changes the kind";
}

// The full set for a listed contact on line, shared by the rows where nothing rules a button out.
// An unknown code such as 4711 gets it too.
const std::vector<std::string> kOnlineButtons = {"Send Thru Server", "Send Later", "Retry", "Cancel"};

// A random partner cannot be sent to later, so Retry and Cancel move up. With direct sending
// disabled, only the server and Cancel remain, in places 1 and 4 with a gap between. After a
// failure at the server, and in request windows, the server is not offered again; a request with
// direct sending disabled keeps Cancel alone, in place 2.
INSTANTIATE_TEST_SUITE_P(
    Table, FailureChoice,
    ::testing::Values(
        FailureRow{"NoDirectLink", RESULT_NOT_SENT, KIND_LISTED_ONLINE, false, false, "Can't Send Online Message",
                   kOnlineButtons},
        FailureRow{"Firewalls", RESULT_UNREACHABLE, KIND_LISTED_ONLINE, false, false, "Can't Send Online Message",
                   kOnlineButtons},
        FailureRow{"RandomPartner", RESULT_NOT_SENT, KIND_RANDOM, false, false, "Can't Send Online Message",
                   {"Send Thru Server", "Retry", "Cancel", ""}},
        FailureRow{"DirectDisabled", RESULT_DIRECT_DISABLED, KIND_LISTED_ONLINE, false, false,
                   "Can't Send Online Message", {"Send Thru Server", "", "", "Cancel"}},
        FailureRow{"UnknownCode", 4711, KIND_LISTED_ONLINE, false, false, "Can't Send Online Message", kOnlineButtons},
        FailureRow{"NoSuchUser", RESULT_NO_SUCH_USER, KIND_LISTED_ONLINE, false, false, "Can't Send Online Message",
                   kOnlineButtons},
        FailureRow{"ThroughServerFailed", RESULT_CONNECTION_LOST, KIND_LISTED_ONLINE, false, true,
                   "Can't Send Offline Message", {"Auto-Send Later", "Retry", "Cancel", ""}},
        FailureRow{"ThroughServerNoSession", RESULT_NO_SESSION, KIND_LISTED_ONLINE, false, true,
                   "Can't Send Offline Message", {"Auto-Send Later", "Retry", "Cancel", ""}},
        FailureRow{"RequestWindow", RESULT_NOT_SENT, KIND_LISTED_ONLINE, true, false, "Can't Send Message",
                   {"Auto-Send Later", "Retry", "Cancel", ""}},
        FailureRow{"RequestWindowDirectDisabled", RESULT_DIRECT_DISABLED, KIND_LISTED_ONLINE, true, false,
                   "Can't Send Message", {"", "Cancel", "", ""}}),
    [](const ::testing::TestParamInfo<FailureRow>& info) { return std::string(info.param.name); });

TEST_F(SendDialogTest, TextsOfCodesWithoutTheirOwn) {
  // A code of the error boxes shows their text; any other the plain one.
  int textId = 0, captionId = 0;
  // Must succeed before the next line, as the text number is only filled in for a code the error
  // boxes know.
  ASSERT_TRUE(ErrorBoxTexts(RESULT_NO_SUCH_USER, &textId, &captionId));
  // The text may be missing from the resources. The check then expects the plain sentence instead,
  // the same one that 4711 gets.
  const std::string own = static_cast<const char*>(ResourceText(static_cast<UINT>(textId)));
  EXPECT_EQ(TextFor(RESULT_NO_SUCH_USER), own.empty() ? "The Message could not be sent." : own);
  EXPECT_EQ(TextFor(4711), "The Message could not be sent.");
  EXPECT_EQ(TextFor(RESULT_LOCAL_FAILURE), "The recipient is offline.");
}

TEST_F(SendDialogTest, ThruServerPreferenceAnswersWithoutAsking) {
  // Set before the send, yet the first try still goes directly. The preference only answers the
  // failure choice, so one direct send and one server event are expected and no choice is seen.
  m_owner->m_thruServer = 1;
  BCContact* bob = Listed(kBob, KIND_LISTED_ONLINE);
  HWND window = SendTo(bob, "via server");
  EXPECT_EQ(DirectSends(), 1u);
  Ack(window, RESULT_NOT_SENT);
  EXPECT_TRUE(m_choices.empty());
  auto events = ServerEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].command, CMD_SEND_THROUGH_SERVER);
  EXPECT_EQ(events[0].text, "via server");
  EXPECT_EQ(Caption(window), "Send Offline Message");
}

// One button of the failure choice and the state it must leave behind.
struct ActionRow {
  const char* name;
  int button;
  // Includes the direct send that failed, so 1 means that nothing more was sent directly.
  size_t directSends;   // after the choice
  size_t serverEvents;
  size_t outbox;
  bool closes;
};

// The contact is a listed one on line and the failure an ordinary one, so the button numbers
// follow kOnlineButtons.
class FailureActions : public SendDialogTest, public ::testing::WithParamInterface<ActionRow> {};

TEST_P(FailureActions, CarryOutTheChoice) {
  const ActionRow& row = GetParam();
  BCContact* bob = Listed(kBob, KIND_LISTED_ONLINE);
  HWND window = SendTo(bob, "text");
  AnswerChoice(row.button);
  Ack(window, RESULT_NOT_SENT);
  // Lets work that the choice has queued finish before the counts are taken.
  m_desktop.Pump();
  EXPECT_EQ(DirectSends(), row.directSends);
  EXPECT_EQ(ServerEvents().size(), row.serverEvents);
  EXPECT_EQ(Outbox().size(), row.outbox);
  // IsWindow gives a BOOL; the comparison turns it into the bool the row holds.
  EXPECT_EQ(IsWindow(window) == FALSE, row.closes);
  if (!row.closes && row.button == 4) {
    EXPECT_TRUE(Enabled(window, IDC_SEND));
  }
  if (row.button == 1) {
    EXPECT_EQ(Caption(window), "Send Offline Message");
  }
}

// Sending through the server adds one server event and keeps the window open. Sending later puts
// the text in the outbox and is the only choice that closes the window. Retry raises the direct
// sends from 1 to 2, and Cancel changes none of the counts.
INSTANTIATE_TEST_SUITE_P(Table, FailureActions,
                         ::testing::Values(ActionRow{"ThruServer", 1, 1, 1, 0, false},
                                           ActionRow{"SendLater", 2, 1, 0, 1, true},
                                           ActionRow{"Retry", 3, 2, 0, 0, false},
                                           ActionRow{"Cancel", 4, 1, 0, 0, false}),
                         [](const ::testing::TestParamInfo<ActionRow>& info) { return std::string(info.param.name); });

TEST_F(SendDialogTest, RecipientGoneOfflineFailsAtOnceWithoutSending) {
  BCContact* bob = Listed(kBob, KIND_LISTED_ONLINE);
  ASSERT_EQ(OpenMessageSend(bob), 1);
  m_desktop.Pump();
  HWND window = Window(bob, WK_MESSAGE_SEND);
  // The window was opened while he was on line, so it still holds the online route and caption.
  // Only the attempt to send finds that he has gone.
  SetContactKind(bob, KIND_LISTED_OFFLINE);
  TypeInto(window, IDC_SEND_TEXT, "are you there");
  // Set before the keystroke because no Ack is involved here: the failure arises while sending.
  AnswerChoice(4);
  CtrlEnter();
  m_desktop.Pump();
  ASSERT_EQ(m_choices.size(), 1u);
  EXPECT_EQ(m_choices[0].caption, "Can't Send Online Message");
  EXPECT_EQ(m_choices[0].text, "The recipient is offline.");
  EXPECT_EQ(DirectSends(), 0u);
  EXPECT_TRUE(ServerEvents().empty());
}

TEST_F(SendDialogTest, RandomPartnerKeepsHisKindAndStatusOnEveryPath) {
  BCContact* partner = Listed(kBob, KIND_RANDOM);
  // An away status is set so that a path which reset or replaced the flags would show.
  partner->m_statusFlags = STATUS_AWAY;
  HWND window = SendTo(partner, "hi stranger");
  EXPECT_EQ(partner->GetListKind(), KIND_RANDOM);
  EXPECT_EQ(partner->m_statusFlags, STATUS_AWAY);
  EXPECT_EQ(partner->m_directOnly, 0) << "the window remembers, the record is left alone";
  // That he is a random partner is kept in the window's own flags, which is why the record can
  // stay as it is.
  EXPECT_EQ(Dialog(window)->Flags(), STATUS_RANDOM_PARTNER);
  EXPECT_FALSE(Enabled(window, IDC_SEND_LATER));
  EXPECT_EQ(ItemText(window, IDC_SEND_EMAIL), "Random User");
  // His choice has no "Send Later", so Retry is the second button and not the third. Retry leaves
  // the window waiting again, which lets the next Ack deliver a second failure and try the way
  // through the server.
  AnswerChoice(2);  // Retry
  Ack(window, RESULT_NOT_SENT);
  AnswerChoice(1);  // Send Thru Server
  Ack(window, RESULT_NOT_SENT);
  EXPECT_EQ(partner->GetListKind(), KIND_RANDOM);
  EXPECT_EQ(partner->m_statusFlags, STATUS_AWAY);
}

TEST_F(SendDialogTest, DeliveredDirectlyClosesOnThePeersReply) {
  BCContact* bob = Listed(kBob, KIND_LISTED_ONLINE);
  HWND window = SendTo(bob, "direct");
  // Counted as sent as soon as the send begins. The delivered count follows only with the Ack.
  EXPECT_EQ(m_owner->m_kindStats[EVT_MESSAGE].sent, 1);
  EXPECT_EQ(DirectSends(), 1u);
  // Delivery and the peer's answer are two steps: the Ack leaves the window open and the Reply
  // closes it.
  Ack(window, RESULT_DONE);
  EXPECT_TRUE(IsWindow(window)) << "the peer's answer closes it";
  EXPECT_EQ(m_owner->m_kindStats[EVT_MESSAGE].delivered, 1);
  Reply(window, static_cast<int>(PEER_STATUS_ACCEPTED));
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(SendDialogTest, ASecondHoldUpdatesTheOpenHoldDialog) {
  BCContact* bob = Listed(kBob, KIND_LISTED_ONLINE);
  HWND window = SendTo(bob);
  Ack(window, RESULT_DONE);
  std::string textDuringHold;
  // Runs inside the first Reply below, while the hold dialog is up. The second Reply therefore
  // arrives in the middle of the first, and its text has to show in the dialog that is already
  // open.
  m_desktop.OnModal(IDD_CHOICE, [&](HWND hold) {
    Reply(window, PEER_STATUS_WAIT, "second");
    textDuringHold = ItemText(hold, IDC_CHOICE_TEXT);
    Click(hold, IDC_CHOICE_1);  // Wait
  });
  Reply(window, PEER_STATUS_WAIT, "first");
  EXPECT_EQ(textDuringHold, "second");
  // A second dialog would have had no handler and been counted here.
  EXPECT_EQ(m_desktop.UnexpectedModals(), 0) << "no second hold dialog";
  ASSERT_TRUE(IsWindow(window));
  EXPECT_TRUE(Dialog(window)->IsWaiting());
  // Wait keeps the request alive, so a later acceptance still closes the window.
  Reply(window, static_cast<int>(PEER_STATUS_ACCEPTED));
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(SendDialogTest, AwayReplyToAnAnswerShowsNoNoticeAndKeepsTheStatus) {
  BCContact* bob = Listed(kBob, KIND_LISTED_ONLINE);
  // A window given a received event is an answer to it. SendTo opens one without an event, hence
  // the steps by hand.
  BCEventRecord received(EVT_MESSAGE, kBob, "hi");
  auto* window = new BCSendMessageDialog(bob, &received);
  bob->m_windows.Add(window, WK_MESSAGE_SEND, KEY_NONE, 0);
  ASSERT_TRUE(window->CreateModeless(IDD_SEND_MESSAGE));
  window->ShowWindow(SW_SHOW);
  HWND hwnd = window->m_hWnd;
  TypeInto(hwnd, IDC_SEND_TEXT, "answer");
  Click(hwnd, IDC_SEND);
  Ack(hwnd, RESULT_DONE);
  Reply(hwnd, static_cast<int>(PEER_STATUS_AWAY), "out for lunch");
  // An ordinary message with the same reply marks the contact as away, as the next test shows. An
  // answer leaves his flags at 0 and closes without the notice.
  EXPECT_EQ(bob->m_statusFlags, 0u);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(SendDialogTest, AwayReplyShowsTheNoticeAndMarksTheContact) {
  BCContact* bob = Listed(kBob, KIND_LISTED_ONLINE);
  HWND window = SendTo(bob);
  Ack(window, RESULT_DONE);
  std::string shown;
  // Registered before the reply, since the notice runs inside it. The box is ticked first, because
  // Cancel ends the notice; the tick is what turns m_showAwayNotice to 0.
  m_desktop.OnModal(IDD_STATUS_NOTICE, [&](HWND notice) {
    shown = ItemText(notice, IDC_STATUS_TEXT);
    Click(notice, IDC_DONT_SHOW_STATUS);
    Click(notice, IDCANCEL);
  });
  Reply(window, static_cast<int>(PEER_STATUS_AWAY), "out for lunch");
  EXPECT_EQ(shown, "out for lunch");
  // Only the away bit is compared, so other flags would not disturb the test.
  EXPECT_EQ(bob->m_statusFlags & STATUS_AWAY, STATUS_AWAY);
  EXPECT_EQ(bob->m_showAwayNotice, 0);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(SendDialogTest, BusyNoticeUrgentResendsAndKeepsTheWindow) {
  BCContact* bob = Listed(kBob, KIND_LISTED_ONLINE);
  // The contact is known to be occupied beforehand, with his reply text and the kind of his last
  // reply. The notice can then come up from the send itself, without an answer from the peer.
  bob->m_statusFlags = STATUS_OCCUPIED;
  bob->SetChatReply("in a meeting");
  bob->m_lastReplyKind = PEER_STATUS_OCCUPIED_REFUSED;
  bool urgentEnabled = false;
  // Has to be in place before SendTo, because the notice appears while Send is still being
  // handled. Its third button is the urgent send.
  m_desktop.OnModal(IDD_STATUS_NOTICE, [&](HWND notice) {
    urgentEnabled = m_desktop.Control(notice, IDC_STATUS_THIRD).enabled;
    Click(notice, IDC_STATUS_THIRD);
  });
  HWND window = SendTo(bob);
  EXPECT_EQ(Caption(window), "Send Online Message (User is Occupied)");
  EXPECT_TRUE(urgentEnabled);
  ASSERT_TRUE(IsWindow(window));
  // The urgent mark stands in the window's flags; the contact's own status is left at occupied.
  EXPECT_EQ(Dialog(window)->Flags(), DELIVERY_URGENT);
  EXPECT_EQ(Dialog(window)->Route(), ROUTE_ONLINE);
  // The total for the whole test: one send, and the window's flags mark it urgent.
  EXPECT_EQ(DirectSends(), 1u);
  EXPECT_EQ(bob->m_statusFlags, STATUS_OCCUPIED);
}

TEST_F(SendDialogTest, DndReplyOffersNoUrgentSend) {
  BCContact* bob = Listed(kBob, KIND_LISTED_ONLINE);
  HWND window = SendTo(bob);
  Ack(window, RESULT_DONE);
  // Starts as true, so a notice that did not come up would fail the check below.
  bool urgentEnabled = true;
  m_desktop.OnModal(IDD_STATUS_NOTICE, [&](HWND notice) {
    urgentEnabled = m_desktop.Control(notice, IDC_STATUS_THIRD).enabled;
    // Cancelling the notice does not bring the message back for editing: the send window closes as
    // well.
    Click(notice, IDCANCEL);
  });
  Reply(window, PEER_STATUS_DND_REFUSED, "do not disturb");
  EXPECT_FALSE(urgentEnabled);
  // The refusal's text is stored with the contact, in the place for this status.
  EXPECT_STREQ(bob->m_dndReply, "do not disturb");
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(SendDialogTest, ClosingAWaitingWindowAsksFirst) {
  BCContact* bob = Listed(kBob, KIND_LISTED_ONLINE);
  HWND window = SendTo(bob);
  // Read now, because the window is gone by the time the cancel request is looked for.
  const short id = Dialog(window)->RequestId();
  // No has to leave the window and its wait as they were. The same click is then repeated with
  // Yes.
  AnswerBox(IDNO);
  Click(window, IDCANCEL);
  ASSERT_TRUE(IsWindow(window));
  EXPECT_TRUE(Dialog(window)->IsWaiting());
  ASSERT_EQ(s_boxes.size(), 1u);
  EXPECT_EQ(s_boxes[0].caption, "Warning");
  EXPECT_EQ(s_boxes[0].text, "Are you sure you want to cancel this Message?");
  AnswerBox(IDYES);
  Click(window, IDCANCEL);
  m_desktop.Pump();
  EXPECT_FALSE(IsWindow(window));
  // The desktop's pump above closes the window. The fixture's own pump runs before the peer's
  // record is read.
  Pump();
  bool cancelled = false;
  // Other requests may be in the record, so one entry that has both the cancel code and this
  // window's number is enough.
  for (const coretest::PeerSeen& s : m_peers.seen) cancelled |= s.code == PEER_REQ_CANCEL && s.id == id;
  EXPECT_TRUE(cancelled) << "the peer hears that the request is off";
}

TEST_F(SendDialogTest, ClosingAfterAServerSendCancelsNothingTowardsThePeer) {
  BCContact* bob = Listed(kBob, KIND_LISTED_ONLINE);
  HWND window = SendTo(bob);
  AnswerChoice(1);  // Send Thru Server
  Ack(window, RESULT_NOT_SENT);
  // The rest of the test means something only on the server route, so it stops here if the window
  // did not change over.
  ASSERT_EQ(Dialog(window)->Route(), ROUTE_OFFLINE);
  AnswerBox(IDYES);
  Click(window, IDCANCEL);
  m_desktop.Pump();
  EXPECT_FALSE(IsWindow(window));
  Pump();
  // The direct try failed before the change of route, so the peer holds no request that would have
  // to be called off.
  for (const coretest::PeerSeen& s : m_peers.seen) EXPECT_NE(s.code, PEER_REQ_CANCEL);
}

TEST_F(SendDialogTest, ALostRequestBecomesTheOfflineFailure) {
  BCContact* bob = Listed(kBob, KIND_LISTED_ONLINE);
  HWND window = SendTo(bob);
  AnswerChoice(4);
  // The code travels in wParam and the number of the request in lParam, so the window can match
  // the notice to what it waits for. No Ack is given: this message alone has to end the wait.
  PostMessage(window, WM_REQUEST_FAILED, static_cast<WPARAM>(RESULT_OFFLINE), Dialog(window)->RequestId());
  m_desktop.Pump();
  ASSERT_EQ(m_choices.size(), 1u);
  EXPECT_EQ(m_choices[0].text, "The recipient is offline.");
}

TEST_F(SendDialogTest, CloseRequestDuringTheCancelQuestionIsCarriedOut) {
  BCContact* bob = Listed(kBob, KIND_LISTED_ONLINE);
  // Static because the lambda below captures nothing and can only reach variables of this kind.
  static HWND s_window;
  static BCContact* s_bob;
  s_window = SendTo(bob);
  s_bob = bob;
  // Runs while the question is up. It asks for the close and then dispatches the waiting messages
  // itself, so the request reaches the window before the question is answered.
  s_duringBox = [] {
    CloseUserWindow(s_bob, CWnd::FromHandlePermanent(s_window));
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  };
  // On its own, No would keep the window open, as ClosingAWaitingWindowAsksFirst shows.
  AnswerBox(IDNO);
  Click(s_window, IDCANCEL);
  m_desktop.Pump();
  EXPECT_FALSE(IsWindow(s_window)) << "the close asked for meanwhile wins over No";
}

TEST_F(SendDialogTest, CloseRequestDuringTheFailureChoiceIsCarriedOut) {
  BCContact* bob = Listed(kBob, KIND_LISTED_ONLINE);
  HWND window = SendTo(bob);
  // Runs inside the Ack. The pump delivers the close request while the choice is still open over
  // the window, and the window has to outlast it because it is still needed when the choice
  // returns.
  m_desktop.OnModal(IDD_CHOICE, [&](HWND choice) {
    CloseUserWindow(bob, CWnd::FromHandlePermanent(window));
    m_desktop.Pump();
    EXPECT_TRUE(IsWindow(window)) << "not while the choice is up";
    // The third button is Retry. Had it been carried out, the direct sends would stand at 2 and
    // not at 1.
    if (IsWindow(choice)) Click(choice, IDC_CHOICE_3);
  });
  Ack(window, RESULT_NOT_SENT);
  m_desktop.Pump();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(DirectSends(), 1u) << "the choice made is not carried out";
}

TEST_F(SendDialogTest, SendLaterGoesToTheOutboxAndCloses) {
  // Off line from the start, unlike the contact who leaves while the window is open. The window
  // opens for sending later, so the Send button itself puts the text in the outbox and no failure
  // choice is needed.
  BCContact* bob = Listed(kBob, KIND_LISTED_OFFLINE);
  ASSERT_EQ(OpenMessageSend(bob), 1);
  m_desktop.Pump();
  HWND window = Window(bob, WK_MESSAGE_SEND);
  EXPECT_EQ(Caption(window), "Send Message Later");
  EXPECT_FALSE(Enabled(window, IDC_SEND_LATER)) << "an off-line recipient's event can only wait";
  TypeInto(window, IDC_SEND_TEXT, "later");
  Click(window, IDC_SEND);
  m_desktop.Pump();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(Outbox(), std::vector<std::string>{"later"});
  EXPECT_EQ(DirectSends(), 0u);
}

}  // namespace
