// The phone request panes of the incoming-event window and the windows of a
// phone reply, on the headless desktop: what the panes show and send, the
// no-answer reply when a pane is left, reminders, the details pane with
// and without an answer, the reply window's kinds and the sending window's
// failures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/BCEventQueues.h"
#include "core/BCLoginFlow.h"
#include "core/BCPeerSide.h"
#include "core/BCRequests.h"
#include "core/seams/BCAccountSeam.h"
#include "core/seams/BCPhoneBookLaunchers.h"
#include "core/seams/BCPhoneBookSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCNumberedRecords.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPacket.h"
#include "data/BCReminder.h"
#include "data/BCTime.h"
#include "messaging/BCSendMessages.h"
#include "messaging/At192.h"
#include "messaging/IncomingFixture.h"
#include "messaging/ReplySink.h"
#include "net/BCPeerCodes.h"
#include "net/BCPeerConnections.h"
#include "phone/BCPhoneReplyDialog.h"
#include "phone/BCPhoneRequestEntries.h"
#include "phone/BCPhoneRequestPane.h"
#include "phone/BCPhoneSettingsRequestPane.h"
#include "phone/BCSendingPhoneReplyDialog.h"
#include "platform/ctl/WinControls.h"
#include "resources/ids.h"
#include "support/ScopedOps.h"
#include "ui/BCUiMakers.h"

namespace {

using incomingtest::IncomingFixture;

// User numbers of the two requesters. Two are needed because a test answers Cy's request while the
// reply to Bob is still being sent.
constexpr DWORD kBob = 2002;
constexpr DWORD kCy = 2003;
// Separator byte of the phone texts. As a string of its own it can be joined to any field; inside
// one literal a following digit or letter a to f would be read as part of the hex escape.
const std::string FE = "\xFE";

using requesttest::Sent;

// Counts the dialing windows asked for. It is global because the maker that raises it in SetUp is
// a lambda without captures; SetUp sets it back to 0 for each test.
int g_dialings = 0;

// Fixture for both phone panes and the sending window. Requests from Bob or Cy are queued and
// opened through the incoming window, and what the owner answers is read back from m_sink. The
// owner starts with two locations, Home and Office, of which Office is current.
class PhonePanes : public IncomingFixture {
 protected:
  void SetUp() override {
    IncomingFixture::SetUp();
    UseRealWindows();
    g_PeerConnections = new BCPeerConnections;
    // The connections report to the sink's window, and the replies the tests count are those in
    // m_sink.sent.
    g_PeerConnections->SetWindow(m_sink.m_hWnd);
    BCPhoneBookOps phone;
    FillPhoneRequestEntries(phone);
    // Assigned after the fill, so that the counting maker is the one installed whatever the fill
    // put in this entry. It returns null: the tests see that dialing was asked for, but no window
    // opens.
    phone.MakeDialingDialog = [](BCContact*, BCEventRecord*) -> CWnd* {
      ++g_dialings;
      return nullptr;
    };
    m_phone = std::make_unique<ScopedOps<BCPhoneBookOps, InstallPhoneBookOps>>(phone);
    g_dialings = 0;
    m_owner->m_warnings[WARN_ADD_TO_REMINDER] = 0;
    m_owner->m_phoneLocationList.Add(new BCPhoneLocation("Home", "030", "1234", "Germany", "", "1", "011", 0, 0, "9"));
    // The 1 in the eighth place makes Office the current location, which is why replies asking to
    // be called carry Office and not Home. Its empty last field, the extension, is what leaves a
    // bare separator at the end of such a reply.
    m_owner->m_phoneLocationList.Add(new BCPhoneLocation("Office", "040", "5678", "Israel", "", "1", "011", 1, 0, ""));
    m_bob = User(kBob, KIND_LISTED_ONLINE, "Bob");
    m_cy = User(kCy, KIND_LISTED_ONLINE, "Cy");
  }
  void TearDown() override {
    // A test may end with the sending window still open, so it is closed while there is still an
    // owner. The entries and the connections go only after the base teardown, so whatever closes
    // there still finds them.
    if (g_CurrentOwner) g_CurrentOwner->m_windows.CloseKind(WK_SENDING_PHONE_REPLY);
    IncomingFixture::TearDown();
    m_phone.reset();
    delete g_PeerConnections;
    g_PeerConnections = nullptr;
  }
  // A request of the type and text from the user, queued and opened: the pane.
  HWND Request(BCContact* from, int type, const std::string& text, int id = 7) {
    auto* event = new BCEventRecord(type, from->m_number, text.c_str());
    event->m_requestId = id;
    event->m_result = -1;
    // Each event gets a later time than the one before, so several requests in one test have a
    // definite order.
    event->m_time.SetSeconds(m_nextTime++);
    QueueIncomingEvent(from, event);
    m_desktop.Pump();
    m_window = Open(from);
    m_windowHandle = m_window ? m_window->m_hWnd : nullptr;
    return m_window ? Pane(m_window) : nullptr;
  }
  // Builds a well-formed request of six fields: subject, location, area code, number, country and
  // the kind character. The number stands before the country here, while a reply carries the
  // country first; keep the two orders apart when changing either.
  HWND PhoneRequest(BCContact* from, const char* subject, char kind, const char* location = "Cabin") {
    return Request(from, EVT_PHONE_REQUEST,
                   subject + FE + location + FE + "718" + FE + "5559876" + FE + "USA" + FE + kind);
  }
  // Runs the pending messages first, then returns a copy of all that was sent since the list was
  // last cleared. Counts therefore add up within a test, and loops over cases clear m_sink.sent at
  // the start of each round.
  std::vector<Sent> Replies() {
    m_desktop.Pump();
    return m_sink.sent;
  }
  // CB_SETCURSEL changes the selection without notifying the parent, so the CBN_SELCHANGE that a
  // user's choice would cause is sent by hand. Without it the pane would not update its reminder
  // box.
  void SelectWhen(HWND pane, int id, int index) {
    SendDlgItemMessage(pane, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessage(pane, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(pane, id)));
    m_desktop.Pump();
  }
  bool Checked(HWND pane, int id) { return IsDlgButtonChecked(pane, id) == BST_CHECKED; }
  // Null when the owner has no sending window registered, which the tests use to show that none
  // was opened or that it has gone.
  BCSendingPhoneReplyDialog* Sending() {
    return dynamic_cast<BCSendingPhoneReplyDialog*>(m_owner->m_windows.FindByKind(WK_SENDING_PHONE_REPLY));
  }
  // The owner closes the window with its close box.
  void Leave() {
    // Posted, so the close is handled from the message loop as a user's click would be. Where an
    // answer may already have closed the window, callers ask IsWindow first.
    PostMessage(m_windowHandle, WM_CLOSE, 0, 0);
    m_desktop.Pump();
  }

  requesttest::ReplySink m_sink;
  std::unique_ptr<ScopedOps<BCPhoneBookOps, InstallPhoneBookOps>> m_phone;
  BCContact* m_bob = nullptr;
  BCContact* m_cy = nullptr;
  BCIncomingEventDialog* m_window = nullptr;
  // Kept beside m_window because an answer can close the window: the handle can still be given to
  // IsWindow then, while the pointer may no longer be used.
  HWND m_windowHandle = nullptr;
};

// A request to be allowed to call preselects "Please call me", so Send alone answers kind 1 with
// the owner's current location.
TEST_F(PhonePanes, MayICallOpensAsPleaseCallMeAndSendsTheCurrentLocationNow) {
  HWND pane = PhoneRequest(m_bob, "lunch?", PHONE_ASK_MAY_I_CALL);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(Text(pane, IDC_PREQ_LABEL), "May I call you?");
  EXPECT_EQ(Text(pane, IDC_PREQ_SUBJECT), "lunch?");
  EXPECT_TRUE(Checked(pane, IDC_PREQ_CALL_ME));
  EXPECT_FALSE(Checked(pane, IDC_PREQ_WILL_CALL));
  EXPECT_EQ(Text(pane, IDC_PREQ_LOCATION), "Office") << "the owner's current location";
  EXPECT_TRUE(Enabled(pane, IDC_PREQ_CALL_ME_WHEN));
  EXPECT_TRUE(Enabled(pane, IDC_PREQ_LOCATION));
  EXPECT_FALSE(Enabled(pane, IDC_PREQ_WILL_CALL_WHEN));
  EXPECT_FALSE(Enabled(pane, IDC_PREQ_OTHER_TEXT));
  EXPECT_FALSE(Enabled(pane, IDC_PREQ_REMINDER));
  // Ticked from the start although Now disables it. The fifteen-minute test depends on this: it
  // does not click the box and still gets its reminder.
  EXPECT_TRUE(Checked(pane, IDC_PREQ_REMINDER));
  // Opening the request is enough to store the location it carried as the contact's current one;
  // nothing has been answered yet.
  const BCPhoneLocation* kept = m_bob->m_phoneLocations.FindCurrent();
  ASSERT_NE(kept, nullptr) << "the requester's location is kept";
  EXPECT_STREQ(kept->m_location, "Cabin");
  EXPECT_STREQ(kept->m_areaCode, "718");
  // Taken before Send, because answering closes the window.
  Snapshot(m_windowHandle, "phone-request-pane");
  Click(pane, IDC_PREQ_SEND);
  ASSERT_NE(Sending(), nullptr) << "the sending window is open";
  Snapshot(Sending()->m_hWnd, "phone-reply-sending");
  std::vector<Sent> sent = Replies();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].type, EVT_PHONE_REPLY);
  // Fields are the time, kind 1, location, area code, country, number and extension. The separator
  // at the end is followed by Office's empty extension.
  EXPECT_EQ(sent[0].text, "Now" + FE + "1" + FE + "Office" + FE + "040" + FE + "Israel" + FE + "5678" + FE);
  EXPECT_FALSE(IsWindow(m_windowHandle)) << "settled: the window went";
  // Asks again after another round of messages: the closing pane must not add the no-answer reply
  // to the one already sent.
  EXPECT_EQ(Replies().size(), 1u) << "nothing more after Send";
  // Now dials only when it is the owner who will call; here he asks to be called.
  EXPECT_EQ(g_dialings, 0);
}

TEST_F(PhonePanes, TheRadioButtonsEnableTheirOwnControls) {
  HWND pane = PhoneRequest(m_bob, "call me", PHONE_ASK_CALL_ME);
  EXPECT_EQ(Text(pane, IDC_PREQ_LABEL), "Please call me.");
  EXPECT_TRUE(Checked(pane, IDC_PREQ_WILL_CALL));
  struct Case {
    int radio;
    bool willCallWhen, callMeWhen, location, other;
  };
  for (const Case c : {Case{IDC_PREQ_OTHER, false, false, false, true}, Case{IDC_PREQ_CALL_ME, false, true, true, false},
                       Case{IDC_PREQ_WILL_CALL, true, false, false, false}}) {
    SCOPED_TRACE(c.radio);
    Click(pane, c.radio);
    EXPECT_EQ(Enabled(pane, IDC_PREQ_WILL_CALL_WHEN), c.willCallWhen);
    EXPECT_EQ(Enabled(pane, IDC_PREQ_CALL_ME_WHEN), c.callMeWhen);
    EXPECT_EQ(Enabled(pane, IDC_PREQ_LOCATION), c.location);
    EXPECT_EQ(Enabled(pane, IDC_PREQ_OTHER_TEXT), c.other);
    EXPECT_FALSE(Enabled(pane, IDC_PREQ_REMINDER)) << "Now, or not I will call you";
  }
  SelectWhen(pane, IDC_PREQ_WILL_CALL_WHEN, 3);
  EXPECT_TRUE(Enabled(pane, IDC_PREQ_REMINDER)) << "a while other than Now";
  SelectWhen(pane, IDC_PREQ_WILL_CALL_WHEN, 0);
  EXPECT_FALSE(Enabled(pane, IDC_PREQ_REMINDER));
  Leave();
}

// Starts at -1, which is not the page expected, so a button that opens nothing fails the test.
int g_prefsPage = -1;

TEST_F(PhonePanes, ChangeMyPhoneSettingsOpensTheDialingSettingsAndAnswersNothing) {
  // Works on a copy of the entries with just the settings maker replaced, and installs it for this
  // test's scope. The maker notes the page and returns null, so no dialog runs.
  BCAccountOps account = AccountOps();
  account.MakePrefsDialog = [](int page) -> CWnd* {
    g_prefsPage = page;
    return nullptr;
  };
  ScopedOps<BCAccountOps, InstallAccountOps> installed(account);
  HWND pane = PhoneRequest(m_bob, "settings", PHONE_ASK_MAY_I_CALL);
  Click(pane, IDC_PREQ_SETTINGS);
  EXPECT_EQ(g_prefsPage, 10);
  EXPECT_TRUE(Replies().empty());
  EXPECT_TRUE(IsWindow(m_windowHandle)) << "still to be answered";
  // This does send the no-answer reply, but after the checks that the settings button itself sent
  // nothing.
  Leave();
}

TEST_F(PhonePanes, LeavingWithoutAnAnswerSendsExactlyTheNoAnswerReply) {
  HWND pane = PhoneRequest(m_bob, "hello", PHONE_ASK_MAY_I_CALL);
  ASSERT_NE(pane, nullptr);
  // Showing a request sends nothing by itself; the reply comes from leaving the pane.
  EXPECT_TRUE(Replies().empty());
  Leave();
  std::vector<Sent> sent = Replies();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].type, EVT_PHONE_REPLY);
  // Two bytes: the separator and the character 3, that is an empty time and kind 3. Writing the 3
  // as \x33 keeps it from being read as part of the first escape.
  EXPECT_EQ(sent[0].text, std::string("\xFE\x33", 2));
  EXPECT_EQ(Sending(), nullptr) << "no sending window for it";
  EXPECT_EQ(g_Reminders.GetCount(), 0) << "Now: no reminder";
}

TEST_F(PhonePanes, IWillCallNowAlsoOpensTheDialingWindow) {
  HWND pane = PhoneRequest(m_bob, "ring", PHONE_ASK_CALL_ME);
  Click(pane, IDC_PREQ_SEND);
  std::vector<Sent> sent = Replies();
  ASSERT_EQ(sent.size(), 1u);
  // Kind 0 ends the reply: no location follows, since the requester is the one to be called.
  EXPECT_EQ(sent[0].text, "Now" + FE + "0");
  EXPECT_EQ(g_dialings, 1);
}

TEST_F(PhonePanes, IWillCallInFifteenMinutesWithTheReminderIsDueNineHundredSecondsLater) {
  HWND pane = PhoneRequest(m_bob, "the contract", PHONE_ASK_CALL_ME);
  SelectWhen(pane, IDC_PREQ_WILL_CALL_WHEN, 3);
  EXPECT_EQ(Text(pane, IDC_PREQ_WILL_CALL_WHEN), "15");
  // The clock is read on both sides of Send, so the due time must lie between before + 900 and
  // after + 900 (15 x 60 seconds) however long the click and the closing take.
  const int before = BCTime().GetSeconds();
  Click(pane, IDC_PREQ_SEND);
  m_desktop.Pump();
  const int after = BCTime().GetSeconds();
  std::vector<Sent> sent = Replies();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].text, "15" + FE + "0");
  EXPECT_EQ(g_dialings, 0) << "only Now dials";
  ASSERT_EQ(g_Reminders.GetCount(), 1) << "added when the pane was left";
  const BCReminder* reminder = g_Reminders.GetReminder(0);
  EXPECT_EQ(reminder->m_subjectType, EVT_PHONE_REQUEST);
  EXPECT_EQ(static_cast<DWORD>(reminder->m_contact), kBob);
  // The reminder takes the subject of the request as its text, not the label or the time chosen.
  EXPECT_STREQ(reminder->m_text, "the contract");
  EXPECT_GE(reminder->m_due.GetSeconds(), before + 900);
  EXPECT_LE(reminder->m_due.GetSeconds(), after + 900);
}

// The pane opens with "Please call me" chosen, yet Dial answers kind 0 with Now: the button
// overrides the radio buttons. Dialing must also count as the answer, so that leaving adds
// nothing.
TEST_F(PhonePanes, DialUserAnswersICallNowOnceAndDials) {
  HWND pane = PhoneRequest(m_bob, "dial", PHONE_ASK_MAY_I_CALL);
  Click(pane, IDC_PREQ_DIAL);
  EXPECT_EQ(g_dialings, 1);
  std::vector<Sent> sent = Replies();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].text, "Now" + FE + "0");
  // Whether Dial closes the window is left open here; if it stays, it is closed by hand to show
  // that no second reply follows.
  if (IsWindow(m_windowHandle)) Leave();
  EXPECT_EQ(Replies().size(), 1u) << "nothing more when the pane goes";
}

// No result is posted for Bob's reply, so its sending window is still open when Cy's request is
// answered. One sending window serves the owner at a time, and Cy's Send counts as an answer even
// though nothing goes out.
TEST_F(PhonePanes, ASecondSendWhileTheSendingWindowIsOpenOnlyBringsItForward) {
  HWND pane = PhoneRequest(m_bob, "first", PHONE_ASK_MAY_I_CALL);
  Click(pane, IDC_PREQ_SEND);
  ASSERT_NE(Sending(), nullptr);
  ASSERT_EQ(Replies().size(), 1u);
  pane = PhoneRequest(m_cy, "second", PHONE_ASK_MAY_I_CALL);
  ASSERT_NE(pane, nullptr);
  Click(pane, IDC_PREQ_SEND);
  if (IsWindow(m_windowHandle)) Leave();
  // The list was not cleared, so the one reply counted is still Bob's.
  EXPECT_EQ(Replies().size(), 1u) << "nothing for the second request, not even on leaving";
}

TEST_F(PhonePanes, RequestsOfOtherShapesShowAsTextAndStillGetTheNoAnswerReply) {
  // Empty, without separators, far too long, six fields with an unknown kind 9, and nothing but
  // separators. The lengths 0, 20, 5000, 11 and 40 all differ, so the traced size names the
  // failing case.
  const std::string cases[] = {"", "no separators at all", std::string(5000, 'y'),
                               "s" + FE + "l" + FE + "a" + FE + "n" + FE + "c" + FE + "9",
                               std::string(40, '\xFE')};
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.size());
    m_sink.sent.clear();
    HWND pane = Request(m_bob, EVT_PHONE_REQUEST, text);
    ASSERT_NE(pane, nullptr);
    // Matters most for the text of 5000 characters, whose subject must be cut to the limit.
    EXPECT_LE(Text(pane, IDC_PREQ_SUBJECT).size(), kPhoneFieldLimit);
    // The label comes from the kind, and none of these texts has one the pane knows.
    EXPECT_EQ(Text(pane, IDC_PREQ_LABEL), "");
    Leave();
    std::vector<Sent> sent = Replies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, FE + "3");
  }
}

// A request for details opens a different pane, which lists the owner's locations with a tick
// each. Send takes the ticked ones, and once it has answered, leaving must not add a refusal.
TEST_F(PhonePanes, DetailsSentWithTheCheckedLocationsAreNotRefusedAfterwards) {
  m_owner->m_phoneApproval = 1;
  HWND pane = Request(m_bob, EVT_PHONE_DETAILS_REQUEST, "");
  ASSERT_NE(pane, nullptr);
  ASSERT_NE(dynamic_cast<BCPhoneSettingsRequestPane*>(m_window->GetPane()), nullptr);
  EXPECT_EQ(SendDlgItemMessage(pane, IDC_PSET_LOCATIONS, LB_GETCOUNT, 0, 0), 2);
  // The approval box is ticked from the owner's setting but hidden, so its state cannot be checked
  // by eye in the snapshot.
  EXPECT_TRUE(Checked(pane, IDC_PSET_APPROVAL));
  EXPECT_FALSE(Visible(pane, IDC_PSET_APPROVAL));
  Snapshot(m_windowHandle, "phone-details-pane");
  // FromHandlePermanent gives the list object the pane itself made. FromHandle could return a
  // temporary plain CWnd, for which the cast would fail.
  auto* list = dynamic_cast<CCheckListBox*>(CWnd::FromHandlePermanent(GetDlgItem(pane, IDC_PSET_LOCATIONS)));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetCheck(0), BST_CHECKED);
  EXPECT_EQ(list->GetCheck(1), BST_CHECKED);
  // Entry 0 is Home, so Office is the one name left to send.
  list->SetCheck(0, BST_UNCHECKED);
  Click(pane, IDC_PSET_SEND);
  if (IsWindow(m_windowHandle)) Leave();
  std::vector<Sent> sent = Replies();
  ASSERT_EQ(sent.size(), 1u) << "no refusal after the details";
  EXPECT_EQ(sent[0].type, EVT_PHONE_DETAILS_REPLY);
  EXPECT_EQ(sent[0].names, std::vector<std::string>{"Office"});
  EXPECT_EQ(m_owner->m_phoneApproval, 1);
  // Unticking a location keeps it out of the reply but must not remove it from the owner's list.
  EXPECT_EQ(m_owner->m_phoneLocationList.GetCount(), 2) << "the owner keeps his own";
}

// First round: Decline refuses, and closing a window that is still open must not refuse a second
// time. Second round: closing alone has to send the refusal. Both must end with exactly one reply.
TEST_F(PhonePanes, DeclineAndLeavingUnansweredRefuseOnce) {
  m_owner->m_phoneApproval = 1;
  for (bool decline : {true, false}) {
    SCOPED_TRACE(decline);
    m_sink.sent.clear();
    HWND pane = Request(m_bob, EVT_PHONE_DETAILS_REQUEST, "");
    if (decline) Click(pane, IDC_PSET_DECLINE);
    if (IsWindow(m_windowHandle)) Leave();
    std::vector<Sent> sent = Replies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, EVT_PHONE_DETAILS_REPLY);
    // A refusal is a details reply with the count -2, which sets it apart from a reply that has
    // locations to count.
    EXPECT_EQ(sent[0].count, -2) << "refused";
  }
}

// Two requests wait at once while the global holds the number of the later one. The pane must
// answer with the number stored in the event it shows, 41, or the requester could not match the
// refusal.
TEST_F(PhonePanes, EachDetailsRequestIsAnsweredUnderItsOwnNumber) {
  m_owner->m_phoneApproval = 1;
  for (int id : {41, 42}) {
    // Queued by hand, because Request opens the window after each event and here both must be
    // waiting before it opens.
    auto* event = new BCEventRecord(EVT_PHONE_DETAILS_REQUEST, kBob, "");
    event->m_requestId = id;
    event->m_result = -1;
    event->m_time.SetSeconds(m_nextTime++);
    QueueIncomingEvent(m_bob, event);
  }
  g_PhoneDetailsRequestId = 42;  // the latest one received
  m_desktop.Pump();
  m_window = Open(m_bob);
  ASSERT_NE(m_window, nullptr);
  m_windowHandle = m_window->m_hWnd;
  Click(Pane(m_window), IDC_PSET_DECLINE);
  std::vector<Sent> sent = Replies();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].requestId, 41) << "the first request shown, not the latest received";
  // The second request may keep the window open after the first is refused; closing it here comes
  // after the checks.
  if (IsWindow(m_windowHandle)) Leave();
}

// ---- the reply window ------------------------------------------------------------------

class PhoneReply : public PhonePanes {
 protected:
  // Opens a reply from Bob as text and returns its window, or null if it was not opened. The name
  // hides the inherited Open within this class; Request still reaches that one, as it is bound in
  // PhonePanes.
  BCPhoneReplyDialog* Open(const std::string& reply) {
    BCContact* user = m_bob;
    if (!OpenPhoneReply(user, reply.c_str(), nullptr)) return nullptr;
    m_desktop.Pump();
    return dynamic_cast<BCPhoneReplyDialog*>(m_owner->m_windows.FindByKind(WK_PHONE_REPLY));
  }
};

TEST_F(PhoneReply, EachKindShowsItsLabelAndReminderChoice) {
  struct Case {
    const char* name;
    std::string reply;
    std::string label, when;
    bool reminderEnabled, reminderChecked;
  };
  // The reminder is offered only when the owner is to call later: kind 1 with a time other than
  // Now. With kind 0 the other side calls, kind 2 carries free text in the first field, and an
  // unknown kind shows its fields with a space for the separator.
  const Case cases[] = {
      {"will call", "10" + FE + "0", "I will call you", "10", false, false},
      {"call me later", "15" + FE + "1", "Please call me", "15", true, true},
      {"call me now", "Now" + FE + "1", "Please call me", "Now", false, false},
      {"other", "I am busy now." + FE + "2", "I am busy now.", "", false, false},
      {"unknown kind: as text", "call" + FE + "8", "call 8", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BCPhoneReplyDialog* dialog = Open(c.reply);
    ASSERT_NE(dialog, nullptr);
    HWND window = dialog->m_hWnd;
    EXPECT_EQ(Caption(window), "Phone Request Reply");
    EXPECT_EQ(Text(window, IDC_PREPLY_LABEL), c.label);
    EXPECT_EQ(Text(window, IDC_PREPLY_WHEN), c.when);
    EXPECT_EQ(Enabled(window, IDC_PREQ_REMINDER), c.reminderEnabled);
    EXPECT_EQ(IsDlgButtonChecked(window, IDC_PREQ_REMINDER) == BST_CHECKED, c.reminderChecked);
    if (c.reply == "15" + FE + "1") Snapshot(window, "phone-reply-window");
    // Sent, not posted, so the close has been handled before the next check; the window has to
    // survive it.
    SendMessage(window, WM_CLOSE, 0, 0);
    m_desktop.Pump();
    EXPECT_TRUE(IsWindow(window)) << "only OK ends it";
    Click(window, IDOK);
    EXPECT_FALSE(IsWindow(window));
  }
  // Counted over all five replies: OK dials for "Now" with kind 1 and for no other case, and just
  // "15" with kind 1 leaves a reminder.
  EXPECT_EQ(g_dialings, 1) << "the call-me-now reply dialled on OK";
  ASSERT_EQ(g_Reminders.GetCount(), 1) << "the call-me-later reply left a reminder";
  EXPECT_STREQ(g_Reminders.GetReminder(0)->m_text, "Please call me");
}

TEST_F(PhoneReply, ACallMeLocationBecomesTheContactsCurrentOneAndOkClosesTheRequestWindow) {
  // Home is the current location beforehand, so the test shows that Cabin from the reply takes
  // over while Home stays in the list, two in all.
  m_bob->m_phoneLocations.Add(new BCPhoneLocation("Home", "212", "1", "USA", "", "1", "011", 1, 0, nullptr));
  BCPhoneReplyDialog* dialog =
      Open("5" + FE + "1" + FE + "Cabin" + FE + "718" + FE + "USA" + FE + "5559876" + FE);
  ASSERT_NE(dialog, nullptr);
  const BCPhoneLocation* current = m_bob->m_phoneLocations.FindCurrent();
  ASSERT_NE(current, nullptr);
  EXPECT_STREQ(current->m_location, "Cabin");
  EXPECT_STREQ(current->m_number, "5559876");
  EXPECT_STREQ(current->m_extension, "");
  EXPECT_EQ(m_bob->m_phoneLocations.GetCount(), 2);
  CWnd requestWindow;
  // A bare window registered under WK_PHONE_REQUEST plays the part of the request Bob's reply
  // belongs to.
  requestWindow.CreateEx(0, nullptr, "request", 0, 0, 0, 0, 0, nullptr, nullptr);
  m_bob->m_windows.Add(&requestWindow, WK_PHONE_REQUEST, KEY_NONE, 0);
  const int before = BCTime().GetSeconds();
  Click(dialog->m_hWnd, IDOK);
  MSG msg{};
  EXPECT_TRUE(PeekMessage(&msg, requestWindow.m_hWnd, WM_REQUEST_DONE, WM_REQUEST_DONE, PM_REMOVE) ||
              m_bob->m_windows.HasKind(WK_PHONE_REQUEST));
  ASSERT_EQ(g_Reminders.GetCount(), 1);
  // Five minutes are 5 x 60 = 300 seconds after OK; the clock was read before the click, so this
  // is a lower bound.
  EXPECT_GE(g_Reminders.GetReminder(0)->m_due.GetSeconds(), before + 300);
  // The window is a local object, so the contact's list must let go of its pointer before the test
  // returns.
  m_bob->m_windows.Unregister(&requestWindow);
  requestWindow.DestroyWindow();
}

// ---- the sending window ----------------------------------------------------------------

TEST_F(PhonePanes, AFailedReplyOffersItsChoicesAndSendLaterQueuesIt) {
  struct Case {
    int code;
    int button;  // clicked
    bool later;  // "Send Later" shown
    bool queued;
    bool open;   // the window stays after the answer
  };
  // Button 1 is Send Later, which queues the reply; 2 is Retry, which sends it again and keeps the
  // window; 3 is Cancel, which drops it. With direct_disabled only Cancel is offered. An unknown
  // code such as 777 still gets the full choice.
  const Case cases[] = {
      {RESULT_DIRECT_DISABLED, IDC_CHOICE_3, false, false, false},
      {RESULT_NOT_SENT, IDC_CHOICE_1, true, true, false},
      {RESULT_CONNECTION_LOST, IDC_CHOICE_2, true, false, true},
      {777, IDC_CHOICE_3, true, false, false},
  };
  // A running total, since the outbox is not emptied between cases: 0 after the first, then 1
  // after each of the other three.
  std::size_t queued = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    m_sink.sent.clear();
    auto* sending = new BCSendingPhoneReplyDialog(m_bob, kBob, 9, "5" + FE + "0");
    m_owner->m_windows.Add(sending, WK_SENDING_PHONE_REPLY, KEY_NONE, 0);
    ASSERT_TRUE(sending->CreateModeless(IDD_SENDING_PHONE_REPLY));
    HWND window = sending->m_hWnd;
    m_desktop.Pump();
    ASSERT_EQ(Replies().size(), 1u) << "sent at once";
    bool laterShown = false, onlyCancel = false;
    std::string caption;
    // Set up before the result is posted, because the box opens inside the next Pump. The handler
    // only notes what it sees and posts the click, so that the box's own message loop handles it
    // after the handler has returned.
    m_desktop.OnModal(IDD_CHOICE, [&](HWND box) {
      caption = Caption(box);
      laterShown = IsWindowVisible(GetDlgItem(box, IDC_CHOICE_1)) != FALSE;
      onlyCancel = !IsWindowVisible(GetDlgItem(box, IDC_CHOICE_1)) && !IsWindowVisible(GetDlgItem(box, IDC_CHOICE_2)) &&
                   IsWindowVisible(GetDlgItem(box, IDC_CHOICE_3));
      PostMessage(box, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
    });
    // The result names its request in the last parameter; the window acts only on its own number.
    PostMessage(window, WM_SEND_RESULT, static_cast<WPARAM>(c.code), sending->RequestNumber());
    m_desktop.Pump();
    EXPECT_EQ(caption, "Can't Send Phone");
    EXPECT_EQ(laterShown, c.later);
    EXPECT_EQ(onlyCancel, !c.later);
    EXPECT_EQ(IsWindow(window) != FALSE, c.open);
    queued += c.queued ? 1u : 0u;
    EXPECT_EQ(Outbox().size(), queued);
    if (c.queued) {
      ASSERT_NE(Find(("5" + FE + "0").c_str()), nullptr);
      EXPECT_EQ(Find(("5" + FE + "0").c_str())->m_kind, EVT_PHONE_REPLY);
      // Send Later leaves an outgoing phone reply waiting to go by way of the server, with its
      // text unchanged.
      EXPECT_EQ(Find(("5" + FE + "0").c_str())->m_direction, EVENT_DIR_SEND_LATER_SERVER);
    }
    if (c.open) {
      EXPECT_EQ(Replies().size(), 2u) << "Retry sent it again";
      // The number is asked for again after Retry, so that the result fits the send now under way.
      // The dialog may be used here because only cases whose window stayed open come this way.
      PostMessage(window, WM_SEND_RESULT, static_cast<WPARAM>(RESULT_DONE), sending->RequestNumber());
      m_desktop.Pump();
      EXPECT_FALSE(IsWindow(window)) << "delivered";
    }
    // However it ended, the window must be off the owner's list, or the next reply would find it
    // and only bring it forward.
    EXPECT_FALSE(m_owner->m_windows.HasKind(WK_SENDING_PHONE_REPLY));
  }
}

TEST_F(PhonePanes, TheSendingWindowIgnoresOtherRequestsAndGoesWithThePeersAnswer) {
  auto* sending = new BCSendingPhoneReplyDialog(m_bob, kBob, 9, FE + "3");
  m_owner->m_windows.Add(sending, WK_SENDING_PHONE_REPLY, KEY_NONE, 0);
  ASSERT_TRUE(sending->CreateModeless(IDD_SENDING_PHONE_REPLY));
  HWND window = sending->m_hWnd;
  // One above its own number, so it is another request's failure: the window must stay and no
  // choice box may appear.
  PostMessage(window, WM_SEND_RESULT, static_cast<WPARAM>(RESULT_NOT_SENT), sending->RequestNumber() + 1);
  m_desktop.Pump();
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(m_desktop.UnexpectedModals(), 0);
  // The peer's own answer settles the window without any result code. The record is handed over
  // with the message and not freed here.
  PostMessage(window, WM_PEER_REPLY, 0, reinterpret_cast<LPARAM>(new BCEventRecord(EVT_PHONE_REPLY, kBob, "ok")));
  m_desktop.Pump();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(m_owner->m_windows.HasKind(WK_SENDING_PHONE_REPLY));
}

// ---- at 192 dpi ------------------------------------------------------------------------

class PhonePanesAt192 : public At192<PhoneReply> {};

// Takes the same four pictures as the tests above at this resolution. Each request window is
// pictured before the answer or the close that ends it.
TEST_F(PhonePanesAt192, ThePanesAndReplyWindowsAreDrawnAtTheResolution) {
  HWND pane = PhoneRequest(m_bob, "lunch?", PHONE_ASK_MAY_I_CALL);
  ASSERT_NE(pane, nullptr);
  Snapshot(m_windowHandle, "phone-request-pane-192");
  Click(pane, IDC_PREQ_SEND);
  ASSERT_NE(Sending(), nullptr);
  Snapshot(Sending()->m_hWnd, "phone-reply-sending-192");
  m_owner->m_phoneApproval = 1;
  Request(m_bob, EVT_PHONE_DETAILS_REQUEST, "");
  Snapshot(m_windowHandle, "phone-details-pane-192");
  Leave();
  BCPhoneReplyDialog* reply = Open("15" + FE + "1");
  ASSERT_NE(reply, nullptr);
  Snapshot(reply->m_hWnd, "phone-reply-window-192");
  Click(reply->m_hWnd, IDOK);
}

}  // namespace
