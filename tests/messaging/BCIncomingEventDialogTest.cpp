// The incoming-event window on the headless desktop: captions while events
// wait, the pane each type gets and when it is reused, the sender the
// header names, the more-events note, and how the window closes. Events are
// queued and opened the way the core does it; input goes through the
// desktop.
#include <gtest/gtest.h>

#include <string>

#include "IncomingFixture.h"
#include "core/BCMailHeaders.h"
#include "core/BCRequests.h"
#include "data/BCEventRecord.h"
#include "messaging/BCChatRequestPane.h"
#include "messaging/BCExternalRequestPane.h"
#include "messaging/BCFileRequestPane.h"
#include "messaging/BCIncomingPane.h"
#include "platform/wm/WinWindowManager.h"
#include "platform/shell/ShellHelp.h"
#include "resources/ids.h"

namespace {

using incomingtest::IncomingFixture;
using incomingtest::WithBasicInfo;

// Puts events into the unread queue of a contact or of the owner, opens the incoming-event window
// on that queue and checks what it shows. The window itself carries the sender's header and the
// Next button, while the controls for the event's content sit in a child pane reached through
// Pane. The event shown stays at the head of its queue until Next or a close removes it, so the
// counts in captions leave it out although the queue still holds it. Window handles are copied
// before a click that may close the window, because the object cannot be used afterwards.
class IncomingEventDialog : public IncomingFixture {};

TEST_F(IncomingEventDialog, CaptionCountsTheEventsLeftAndNextGoesOn) {
  BCContact* ann = User(4711, KIND_LISTED_ONLINE, "Ann");
  Queue(ann, EVT_MESSAGE, 4711, "first");
  Queue(ann, EVT_MESSAGE, 4711, "second");
  BCIncomingEventDialog* window = Open(ann);
  ASSERT_NE(window, nullptr);
  HWND w = window->m_hWnd;
  // Two events are queued and the one on show is not counted, which leaves one.
  EXPECT_EQ(Caption(w), "Incoming Message [1 Event(s) Left]");
  EXPECT_TRUE(Enabled(w, IDC_NEXT_EVENT));
  EXPECT_EQ(Text(Pane(window), IDC_MESSAGE_TEXT), "first");
  EXPECT_EQ(Text(w, IDC_SENDER_NICK), "Ann");
  EXPECT_EQ(Text(w, IDC_SENDER_NUMBER), "4711");
  // Remembered before the step, so that the comparison afterwards can tell a reused pane from a
  // new one.
  BCIncomingPane* pane = window->GetPane();
  Snapshot(w, "incoming-event-window");
  Click(w, IDC_NEXT_EVENT);
  EXPECT_EQ(Caption(w), "Incoming Message [No More Events]");
  EXPECT_FALSE(Enabled(w, IDC_NEXT_EVENT));
  EXPECT_EQ(window->GetPane(), pane);  // two messages in a row share one pane
  EXPECT_EQ(Text(Pane(window), IDC_MESSAGE_TEXT), "second");
}

TEST_F(IncomingEventDialog, AnEventOfAnotherTypeGetsItsOwnPane) {
  BCContact* ann = User(4711, KIND_LISTED_ONLINE, "Ann");
  Queue(ann, EVT_MESSAGE, 4711, "hello");
  // The part before the FE byte is the description and the part after it the address; the address
  // field must show the second part alone.
  Queue(ann, EVT_URL, 4711, "a page\xFEhttp://example.org/");
  BCIncomingEventDialog* window = Open(ann);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetPaneType(), EVT_MESSAGE);
  Click(window->m_hWnd, IDC_NEXT_EVENT);
  EXPECT_EQ(window->GetPaneType(), EVT_URL);
  EXPECT_EQ(Text(Pane(window), IDC_URL_ADDRESS), "http://example.org/");
  EXPECT_EQ(Caption(window->m_hWnd), "Incoming URL Message [No More Events]");
}

// A queued event reaches the open window as WM_EVENT_QUEUED.
TEST_F(IncomingEventDialog, MoreEventsRaiseTheCountAndShowTheNoteOncePerWindow) {
  // Two answers wait: a second note in a window, or one without the
  // preference, would take the second.
  int notes = 0;
  for (int i = 0; i < 2; ++i)
    m_desktop.OnModal(IDD_WARNING, [&notes](HWND note) {
      ++notes;
      EndDialog(note, IDOK);
    });
  // The round with the note comes first. It uses up one of the two answers and leaves the other,
  // so a note shown wrongly in the second round would still be answered and counted.
  for (int preference : {1, 0}) {
    SCOPED_TRACE(preference);
    m_owner->m_warnings[WARN_MORE_EVENTS] = preference;
    // Contact 4712 in the first round and 4711 in the second, so each round starts with an empty
    // queue.
    BCContact* ann = User(4711 + preference, KIND_LISTED_ONLINE, "Ann");
    notes = 0;
    Queue(ann, EVT_MESSAGE, ann->m_number, "one");
    BCIncomingEventDialog* window = Open(ann);
    ASSERT_NE(window, nullptr);
    // A single event is on show and nothing waits behind it.
    EXPECT_FALSE(Enabled(window->m_hWnd, IDC_NEXT_EVENT));
    // Queued while the window is open: the caption and the Next button have to change without any
    // action by the user.
    Queue(ann, EVT_MESSAGE, ann->m_number, "two");
    EXPECT_EQ(Caption(window->m_hWnd), "Incoming Message [1 Event(s) Left]");
    EXPECT_TRUE(Enabled(window->m_hWnd, IDC_NEXT_EVENT));
    // A second arrival raises the count again but must not bring a second note.
    Queue(ann, EVT_MESSAGE, ann->m_number, "three");
    EXPECT_EQ(Caption(window->m_hWnd), "Incoming Message [2 Event(s) Left]");
    // The preference doubles as the expected count: with 1 there is one note for two arrivals,
    // with 0 there is none.
    EXPECT_EQ(notes, preference);
    Close(window->m_hWnd);
  }
}

TEST_F(IncomingEventDialog, TheOwnersQueueNamesTheSenderFromTheEventsText) {
  // The same number is listed under another name, so the header can show "Bob" only by reading the
  // event's text.
  User(5005, KIND_LISTED_OFFLINE, "Listed name");
  Queue(m_owner, EVT_AUTH_REQUEST, 5005, WithBasicInfo("Bob", "bob@example.org", "let me in").c_str());
  BCIncomingEventDialog* window = Open(m_owner);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Text(window->m_hWnd, IDC_SENDER_NICK), "Bob");
  EXPECT_EQ(Text(window->m_hWnd, IDC_SENDER_EMAIL), "bob@example.org");
  EXPECT_EQ(Text(window->m_hWnd, IDC_SENDER_NUMBER), "5005");
  // The event waits in the owner's queue, but the sender must be a record of its own and not the
  // owner.
  EXPECT_NE(window->GetSender(), static_cast<BCContact*>(m_owner));
  EXPECT_EQ(window->GetPaneType(), EVT_AUTH_REQUEST);
  EXPECT_EQ(Text(Pane(window), IDC_AUTH_REASON), "let me in");
}

// A gateway's record stands for every sender: it is never overwritten.
TEST_F(IncomingEventDialog, AGatewayRecordIsNeverRefilledFromAnEvent) {
  BCContact* pager = User(11, KIND_WEB_MESSAGE, "Pager", "gateway@example.org");
  Queue(pager, EVT_PAGER_MESSAGE, 11, WithBasicInfo("Carol", "carol@example.org", "page text").c_str());
  BCIncomingEventDialog* window = Open(pager);
  ASSERT_NE(window, nullptr);
  // The record keeps its own name and address, while the header below shows those found in the
  // event.
  EXPECT_STREQ(pager->m_nick, "Pager");
  EXPECT_STREQ(pager->m_email, "gateway@example.org");
  EXPECT_EQ(Text(window->m_hWnd, IDC_SENDER_NICK), "Carol");
  EXPECT_EQ(Text(window->m_hWnd, IDC_SENDER_EMAIL), "carol@example.org");
  // The gateway's number is not the writer's, so the field stays empty and the details button is
  // disabled.
  EXPECT_EQ(Text(window->m_hWnd, IDC_SENDER_NUMBER), "");
  EXPECT_FALSE(Enabled(window->m_hWnd, IDC_SENDER_DETAILS));
  EXPECT_EQ(Text(Pane(window), IDC_GATEWAY_TEXT), "page text");
}

TEST_F(IncomingEventDialog, AnEmailNoticeShowsTheWaitingMailsInTheFrame) {
  // The event's text is empty; the number in the frame's title comes from this count, which is set
  // before the window opens.
  SetMailCount(3);
  Queue(m_owner, EVT_EMAIL_NOTICE, 1001, "");
  BCIncomingEventDialog* window = Open(m_owner);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Text(window->m_hWnd, IDC_PANE_FRAME), "Email Message - 3 message(s) waiting");
}

// Events whose panes belong to the peer applications and the phone show
// their history text, read-only, and never another type's pane. A chat
// request has its own pane.
TEST_F(IncomingEventDialog, AnEventWithoutAPaneOfItsOwnShowsItsTextReadOnly) {
  m_owner->m_warnings[WARN_FT] = 0;  // the file pane's virus warning is its own suite's
  {
    BCContact* user = User(5999, KIND_LISTED_ONLINE, "Dan");
    Queue(user, EVT_CHAT_REQUEST, 5999, "the text");
    BCIncomingEventDialog* window = Open(user);
    ASSERT_NE(window, nullptr);
    // The cast gives null for any other class of pane, so this checks which pane was made and not
    // merely that there is one.
    EXPECT_NE(dynamic_cast<BCChatRequestPane*>(window->GetPane()), nullptr);
    EXPECT_EQ(GetDlgItem(Pane(window), IDC_EVENT_TEXT), nullptr);
    HWND w = window->m_hWnd;
    Click(w, IDCANCEL);
    EXPECT_FALSE(IsWindow(w));
  }
  {
    BCContact* user = User(5998, KIND_LISTED_ONLINE, "Dan");
    Queue(user, EVT_EXTERNAL_REQUEST, 5998, "the text");
    BCIncomingEventDialog* window = Open(user);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(dynamic_cast<BCExternalRequestPane*>(window->GetPane()), nullptr);
    HWND w = window->m_hWnd;
    Click(w, IDCANCEL);
    EXPECT_FALSE(IsWindow(w));
  }
  {
    BCContact* user = User(5997, KIND_LISTED_ONLINE, "Dan");
    Queue(user, EVT_FILE_REQUEST, 5997, "the text");
    BCIncomingEventDialog* window = Open(user);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(dynamic_cast<BCFileRequestPane*>(window->GetPane()), nullptr);
    HWND w = window->m_hWnd;
    Click(w, IDCANCEL);
    EXPECT_FALSE(IsWindow(w));
  }
  // These types have no pane of their own. The bare 17 goes the same way as the two phone
  // requests.
  const int types[] = {EVT_PHONE_REQUEST, EVT_PHONE_DETAILS_REQUEST, 17};
  DWORD uin = 6000;
  for (int type : types) {
    SCOPED_TRACE(type);
    // The number is raised before use, giving 6001, 6002 and 6003: a fresh contact with an empty
    // queue for each type.
    BCContact* user = User(++uin, KIND_LISTED_ONLINE, "Dan");
    Queue(user, type, uin, "the text");
    BCIncomingEventDialog* window = Open(user);
    ASSERT_NE(window, nullptr);
    HWND pane = Pane(window);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(m_desktop.Control(pane, IDC_EVENT_TEXT).visible);
    // Tests the single style bit, whatever other styles the text field has.
    EXPECT_TRUE(GetWindowLong(GetDlgItem(pane, IDC_EVENT_TEXT), GWL_STYLE) & ES_READONLY);
    // The reply button belongs to the message pane, so its absence shows that this pane was not
    // borrowed.
    EXPECT_EQ(GetDlgItem(pane, IDC_MESSAGE_REPLY), nullptr);
    HWND w = window->m_hWnd;
    EXPECT_TRUE(Visible(w, IDC_NEXT_EVENT));
    Click(w, IDCANCEL);
    EXPECT_FALSE(IsWindow(w));
  }
}

// The requester is answered when the owner leaves his request unanswered.
TEST_F(IncomingEventDialog, ClosingOnAnUnansweredRequestRefusesIt) {
  m_owner->m_logHistoryEvents = 1;
  m_owner->m_warnings[WARN_FT] = 0;  // the file pane's virus warning is its own suite's
  for (int type : {EVT_CHAT_REQUEST, EVT_FILE_REQUEST}) {
    SCOPED_TRACE(type);
    BCContact* dan = User(type == EVT_CHAT_REQUEST ? 6101 : 6102, KIND_LISTED_ONLINE, "Dan");
    // The record is kept to watch its result, which is where the outcome of the request is
    // written.
    BCEventRecord* request = Queue(dan, type, dan->m_number, "join me");
    BCIncomingEventDialog* window = Open(dan);
    ASSERT_NE(window, nullptr);
    // Still -1 while the window is up: showing a request does not answer it.
    EXPECT_EQ(request->m_result, -1);
    Click(window->m_hWnd, IDCANCEL);
    // Closing turns -1 into 1, the refusal, without any button of the pane being pressed.
    EXPECT_EQ(request->m_result, 1);
  }
}

TEST_F(IncomingEventDialog, ASettledPaneClosesTheWindowUnlessMoreEventsWait) {
  for (int waiting : {1, 2}) {
    SCOPED_TRACE(waiting);
    BCContact* ann = User(7000 + waiting, KIND_LISTED_ONLINE, "Ann");
    for (int i = 0; i < waiting; ++i) Queue(ann, EVT_MESSAGE, ann->m_number, "hi");
    BCIncomingEventDialog* window = Open(ann);
    ASSERT_NE(window, nullptr);
    HWND w = window->m_hWnd;
    // Reply settles the event shown, after which the window decides by the queue whether to stay.
    Click(Pane(window), IDC_MESSAGE_REPLY);
    // IsWindow gives a BOOL, so it is compared with FALSE to get a plain bool. With one event the
    // window closes; with two it stays open.
    EXPECT_EQ(IsWindow(w) != FALSE, waiting > 1);
    EXPECT_EQ(s_messageWindows.back(), ann->m_number);
    // The shown event leaves its queue with Next or Close, not before.
    EXPECT_EQ(ann->m_unreadEvents ? ann->m_unreadEvents->GetCount() : 0, waiting == 1 ? 0 : 2);
  }
}

TEST_F(IncomingEventDialog, EscapeAndTheCloseBoxLeaveTheOtherEventsQueued) {
  for (bool escape : {true, false}) {
    BCContact* ann = User(escape ? 8001 : 8002, KIND_LISTED_ONLINE, "Ann");
    Queue(ann, EVT_MESSAGE, ann->m_number, "one");
    Queue(ann, EVT_MESSAGE, ann->m_number, "two");
    BCIncomingEventDialog* window = Open(ann);
    ASSERT_NE(window, nullptr);
    HWND w = window->m_hWnd;
    // Keys go to the foreground window, so this one has to be in front before Escape is pressed.
    SetForegroundWindow(w);
    // Escape in one round, a real click on the close box in the other. The point lies 10 pixels in
    // from the right edge and 12 below the top, inside the title bar.
    if (escape) m_desktop.Key(VK_ESCAPE);
    else m_desktop.Click(POINT{[&] { RECT r{}; GetWindowRect(w, &r); return r.right - 10; }(),
                               [&] { RECT r{}; GetWindowRect(w, &r); return r.top + 12; }()});
    m_desktop.Pump();
    EXPECT_FALSE(IsWindow(w));
    ASSERT_NE(ann->m_unreadEvents, nullptr);
    // Of two events the one shown is used up and the other is still waiting, to be offered again
    // later.
    EXPECT_EQ(ann->m_unreadEvents->GetCount(), 1);
    EXPECT_EQ(ann->m_eventWindowMark, 0);
  }
}

// These two are globals because the replaced operations are lambdas without captures and could not
// reach variables of the test.
DWORD g_detailsOf = 0;
BCIncomingEventDialog* g_closing = nullptr;

// The details of the sender, from the window's button and from the
// added-you pane's Information; a close request while they are up is
// carried out once they end.
TEST_F(IncomingEventDialog, TheSendersDetailsAndACloseRequestMeanwhile) {
  // A copy of the installed operations with one replaced; the rest keep working as before.
  BCAccountOps details = AccountOps();
  details.MakeUserInfoDialog = [](BCContact* user, int) {
    g_detailsOf = user ? user->m_number : 0;
    return MadeWindow();
  };
  InstallAccountOps(details);
  BCUiDialogOps makers = UiDialogOps();
  // Stands for the time the details are up. If g_closing is set, the window's registry is asked to
  // close it from inside this call, while the window is still busy with its own button; it must
  // not be destroyed until the call has returned.
  makers.RunModal = [](CWnd*, UINT) {
    if (g_closing) g_closing->GetContext()->m_windows.CloseWindowEntry(g_closing);
    return 0;
  };
  InstallUiDialogOps(makers);
  Queue(m_owner, EVT_ADDED_YOU, 5005, WithBasicInfo("Bob", "bob@example.org", "").c_str());
  BCIncomingEventDialog* window = Open(m_owner);
  ASSERT_NE(window, nullptr);
  HWND w = window->m_hWnd;
  // The first way to the details, through the pane. No close is requested in this round, so the
  // window must still be there afterwards.
  Click(Pane(window), IDC_ADDED_INFO);
  EXPECT_EQ(g_detailsOf, 5005u);
  EXPECT_TRUE(IsWindow(w));
  // Reset, so the second check cannot be met by the number left from the first.
  g_detailsOf = 0;
  g_closing = window;
  Click(w, IDC_SENDER_DETAILS);
  // Cleared before the window goes away, so that no later call can use a dead pointer.
  g_closing = nullptr;
  // By the end of this the close put off during the details must have been carried out.
  m_desktop.Pump();
  EXPECT_EQ(g_detailsOf, 5005u);
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(IncomingEventDialog, HelpIsTheTopicOfThePanesType) {
  for (int type : {EVT_MESSAGE, EVT_URL, EVT_CONTACTS}) {
    SCOPED_TRACE(type);
    BCContact* ann = User(9000 + type, KIND_LISTED_ONLINE, "Ann");
    // Two fields parted by an FE byte, so the same text can be queued for all three types.
    Queue(ann, type, ann->m_number, "x\xFEy");
    BCIncomingEventDialog* window = Open(ann);
    ASSERT_NE(window, nullptr);
    // Empties the record of help requests, so the last entry read below must come from this
    // round's F1.
    platform::ClearHelpRequests();
    SetForegroundWindow(window->m_hWnd);
    m_desktop.Key(VK_F1);
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(platform::HelpRequests().empty());
    // The topic is worked out from the type by adding 80, so each type of pane leads to a topic of
    // its own.
    EXPECT_EQ(platform::HelpRequests().back().data, static_cast<ULONG_PTR>(80 + type));
    Close(window->m_hWnd);
  }
}

}  // namespace
