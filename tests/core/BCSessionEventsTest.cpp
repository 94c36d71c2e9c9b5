// The server's reports about others and about the owner, dispatched as the
// relay window hands them over: presence and the on-line list refresh, the
// on-line alert, authorization asked, registration answers, stored events,
// and bad input of every kind.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCOutbox.h"
#include "core/BCSessionEvents.h"
#include "core/CoreFixture.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCMessagingSeam.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCContact.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCRegKey.h"
#include "data/BCSoundPair.h"
#include "data/BCUtil.h"
#include "net/BCServerSession.h"
#include "net/BCSessionCodes.h"
#include "platform/kernel/WinClock.h"
#include "platform/system/WinRegistry.h"
#include "platform/system/WinSound.h"
#include "support/EventWindows.h"
#include "support/ScopedOps.h"

namespace coretest {
namespace {

// Feeds hand-built server packets to OnServerEvent and checks what they do to contact records,
// alerts, the outbox, registration windows and the commands sent back. The fixture puts recorders
// in place of the alert dialog, the send-file window and the sound output, and runs on a virtual
// clock so that intervals can be stepped. A test builds a packet with one of the helpers,
// dispatches it, and then reads contacts, global state and the recorders. Answers to windows
// arrive by posted message, so those tests call Pump before they look. Much of the state is global
// and outlives a test, so SetUp and TearDown must both reset it.
constexpr DWORD kOwner = 5001;
constexpr DWORD kFriend = 6001;
constexpr DWORD kOther = 6002;

// The replacement functions are lambdas without captures, so what they record has to live in
// static storage. That storage survives from test to test, which is why SetUp clears it.
struct Counters {
  static inline std::vector<DWORD> alerts;
  static inline std::vector<std::string> sounds;
  static inline int laterServed = 0;
};

class SessionEventsTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    // Started before any packet is dispatched: the alert tests step across the forty-second
    // interval with AdvanceClock, and real time running on would blur its edge.
    platform::UseVirtualClock(1700000000);
    InitSoundLock();
    Counters::alerts.clear();
    Counters::sounds.clear();
    Counters::laterServed = 0;
    // Starts from the table in force, so that the one entry replaced below is the only difference.
    BCUiDialogOps windows = UiDialogOps();
    windows.OpenOnlineAlert = [](BCContact* c) {
      Counters::alerts.push_back(c->m_number);
      // Registers as the alert would; the window is the test's.
      c->m_windows.Add(nullptr, WK_ONLINE_ALERT, KEY_NONE, 0);
      return 1;
    };
    // Installing returns the table that was in force before; TearDown needs it to put the dialogs
    // back.
    m_windowOps = InstallUiDialogOps(windows);
    // The outbox serving a contact reopens the send window of his queued
    // file request; the window is not made, so the request stays queued
    // (the fixture puts the makers back).
    BCMessagingOps makers = MessagingOps();
    // Counts the calls instead of making a window. The cast gives the lambda the return type
    // CWnd*, which a bare nullptr would not.
    makers.MakeSendFileDialog = [](BCContact*, HDROP, const char*, BCFileList*) {
      ++Counters::laterServed;
      return static_cast<CWnd*>(nullptr);
    };
    InstallMessagingOps(makers);
    // A null sound name is recorded as an empty string, because a std::string cannot be built from
    // a null pointer.
    platform::SetSoundRecorder([](const char* sound, DWORD, const void*, std::size_t) {
      Counters::sounds.push_back(sound ? sound : "");
    });
    // The scheme's on-line sound. The alert tests expect exactly this name from the recorder, so
    // it has to be in the registry before the first on-line report.
    RegWriteStringAt(HKEY_CURRENT_USER, "AppEvents\\Schemes\\Apps\\ZEL\\ZELOnline\\", ".current", nullptr,
                      "online.wav");
    owner = MakeOwner(kOwner);
    SetConnected(true);
    // Bit 4 lets the alert be heard: the table in the away test gets a sound with 4 and silence
    // with 0.
    owner->m_allOptions |= 4;
    friendContact = AddListed(kFriend, KIND_LISTED_OFFLINE, "friend");
    // The friend has his alert on and the other contact has not, so each test can choose a contact
    // with or without an alert.
    friendContact->m_onlineAlert = 1;
    other = AddListed(kOther, KIND_LISTED_OFFLINE, "other");
  }
  void TearDown() override {
    CollectUserListReply(nullptr, 0);
    platform::SetSoundRecorder({});
    // A contact's own sound leaves a pair behind here. It goes before the lock is deleted, and the
    // pointer is cleared so that the next test does not see a freed pair. Deleting null does
    // nothing, so no check is needed.
    delete g_PendingSoundPair;
    g_PendingSoundPair = nullptr;
    DeleteSoundLock();
    InstallUiDialogOps(m_windowOps);
    // These globals would otherwise carry a pending list reply or a connection state over into the
    // next test.
    g_PendingListReplies = 0;
    g_ConnectState = 0;
    g_StayOffline = 0;
    CoreFixture::TearDown();
    platform::UseRealClock();
  }

  // The packet passes to the receiver here: no test deletes a packet after dispatching it, and a
  // packet that is not dispatched has to be deleted by its maker.
  static void Dispatch(BCPacket* packet) {
    OnServerEvent(SESSION_EVT_PACKET, reinterpret_cast<LPARAM>(packet));
  }
  // Fields must be written in the order the handler reads them. The zero after the port is the
  // missing real address, in whose place the handler stores the ordinary one, and the short 6 is
  // the protocol version read back below. The command is a parameter because 970 has the same
  // layout.
  static BCPacket* Online(DWORD uin, DWORD flags, int port = 3000, DWORD ip = 0x0100007F, WORD command = 110) {
    BCPacket* p = ServerPacket(command);
    p->WriteInt(static_cast<int>(uin));
    p->WriteInt(static_cast<int>(ip));
    p->WriteInt(port);
    p->WriteInt(0);
    p->WriteByte(4);
    p->WriteInt(static_cast<int>(flags));
    p->WriteShort(6);
    p->WriteShort(0);
    return p;
  }
  static BCPacket* WithUin(WORD command, DWORD uin) {
    BCPacket* p = ServerPacket(command);
    p->WriteInt(static_cast<int>(uin));
    return p;
  }
  static BCPacket* Status(DWORD uin, DWORD flags) {
    BCPacket* p = WithUin(420, uin);
    p->WriteInt(static_cast<int>(flags));
    return p;
  }
  // A stored event from uin at that minute of 2026-05-01.
  static BCPacket* Stored(DWORD uin, int minute, const char* text, WORD command = 220, WORD type = EVT_MESSAGE) {
    BCPacket* p = WithUin(command, uin);
    p->WriteShort(2026);
    p->WriteByte(5);
    p->WriteByte(1);
    // The hour is fixed at 10, so the minute alone decides the order of stored events.
    p->WriteByte(10);
    p->WriteByte(static_cast<BYTE>(minute));
    p->WriteShort(static_cast<short>(type));
    p->WriteString(text);
    return p;
  }
  std::vector<std::string> QueuedTexts(BCContact* c) {
    std::vector<std::string> out;
    // A contact without unread events may have no queue at all, which counts as an empty list.
    for (int i = 0; c->m_unreadEvents && i < c->m_unreadEvents->GetCount(); ++i)
      out.push_back(static_cast<BCEventRecord*>(c->m_unreadEvents->GetAt(i))->m_text);
    return out;
  }
  // A session whose log-in or registration request is the current one.
  void CurrentLogin() {
    // The registration handlers compare the session's request with g_LoginRequestId, so the id
    // Connect returns has to be stored there; without this call they ignore the answers.
    g_LoginRequestId = g_Session->Connect(0, "127.0.0.1", 4000, 4, -1, 0, "", 0, 0, "", "");
    g_Session->SetConnected(1, 0);
  }

  BCOwner* owner = nullptr;
  BCContact* friendContact = nullptr;
  BCContact* other = nullptr;
  // The friend's queued file request, whose send window opens when his
  // outbox is served.
  void QueueFileRequestForFriend() {
    // The direct direction matters: this event is served by opening the send-file window, which
    // raises laterServed, and not by sending it through the server.
    Queue(friendContact, EVT_FILE_REQUEST, "file", EVENT_DIR_SEND_LATER_DIRECT);
  }

  BCUiDialogOps m_windowOps;
};

// ---- presence ------------------------------------------------------------------------

TEST_F(SessionEventsTest, StatusFlagsAreNormalised) {
  // Of the low status bits one survives: 0x01 gives way to 0x02, 0x04 or 0x10, and 0x10 gives way
  // to 0x02, so 0x13 becomes 0x02. Bits above them pass through, so 0x10011 becomes 0x10010 and
  // 0x101 stays as it is.
  struct {
    DWORD in, out;
  } cases[] = {{0x01, 0x01}, {0x03, 0x02}, {0x05, 0x04}, {0x11, 0x10}, {0x12, 0x02},
               {0x13, 0x02}, {0x20, 0x20}, {0x101, 0x101}, {0x104, 0x104}, {0x10011, 0x10010}};
  for (const auto& c : cases) EXPECT_EQ(NormaliseStatusFlags(c.in), c.out) << std::hex << c.in;
  // The same rule has to hold on the packet's way into the contact, not just in the function
  // called directly.
  Dispatch(Online(kFriend, 0x13));
  EXPECT_EQ(friendContact->m_statusFlags, 0x02u);
}

TEST_F(SessionEventsTest, OnlineReportMovesAnOfflineContactAndStoresHisAddress) {
  QueueFileRequestForFriend();
  // Port and address differ from the helper's defaults, so the checks below cannot pass on values
  // left from elsewhere.
  Dispatch(Online(kFriend, 0x20, 4321, 0x0200007F));
  EXPECT_EQ(friendContact->GetListKind(), KIND_LISTED_ONLINE);
  EXPECT_EQ(friendContact->m_statusFlags, 0x20u);
  EXPECT_EQ(friendContact->m_port, 4321);
  EXPECT_EQ(friendContact->m_ip, 0x0200007Fu);
  EXPECT_EQ(friendContact->m_realIp, 0x0200007Fu) << "no real address: the address";
  EXPECT_EQ(friendContact->m_protocolVersion, 6);
  EXPECT_EQ(Counters::laterServed, 1) << "his outbox is served";
  // Already on-line: only the status changes.
  Dispatch(Online(kFriend, 0x01, 4321, 0x0200007F));
  EXPECT_EQ(friendContact->m_statusFlags, 0x01u);
  // The one alert belongs to the first report; the second found him on-line and added none.
  EXPECT_EQ(Counters::alerts.size(), 1u);
}

TEST_F(SessionEventsTest, OnlineReportsForUsersNotShownAsPresentChangeNothing) {
  // One number is in a list where presence is not shown, the other belongs to nobody.
  BCContact* waiting = AddListed(6003, KIND_AWAITING_AUTH, "waiting");
  Dispatch(Online(6003, 0));
  Dispatch(Online(7777, 0));
  EXPECT_EQ(waiting->GetListKind(), KIND_AWAITING_AUTH);
  EXPECT_EQ(waiting->m_port, 0);
  // Presence of a stranger must not create a contact, unlike a message from him, which does.
  EXPECT_EQ(FindContact(7777), nullptr);
}

TEST_F(SessionEventsTest, TheRefreshTakesOfflineWhoTheRepliesDidNotName) {
  Dispatch(Online(kFriend, 0));
  Dispatch(Online(kOther, 0));
  // The first record is kept because its request id is needed later to answer for it. Two events
  // are queued to show that they go one at a time.
  BCEventRecord* first = Queue(other, EVT_MESSAGE, "first", EVENT_DIR_SEND_LATER_SERVER);
  Queue(other, EVT_MESSAGE, "second", EVENT_DIR_SEND_LATER_SERVER);
  // The mark means not yet confirmed by the refresh. Whoever still carries it when the last reply
  // ends is taken off-line; the friend's on-line report below spares him.
  friendContact->m_refreshMark = other->m_refreshMark = 1;
  // Two replies are awaited: the 540 brings the count to 1 and the 970 to 0, and only at 0 may the
  // marked contacts be moved.
  g_PendingListReplies = 2;
  Dispatch(Online(kFriend, 0x01));
  Dispatch(ServerPacket(540));
  EXPECT_EQ(other->GetListKind(), KIND_LISTED_ONLINE) << "one list reply still to come";
  // The report names a stranger, so nothing in it touches a contact and what is seen afterwards
  // comes from its closing the reply.
  Dispatch(Online(7777, 0, 1, 1, 970));  // 970: a report that also ends a reply
  EXPECT_EQ(g_PendingListReplies, 0);
  EXPECT_EQ(friendContact->GetListKind(), KIND_LISTED_ONLINE);
  EXPECT_EQ(other->GetListKind(), KIND_LISTED_OFFLINE);
  EXPECT_EQ(ThroughServer(), std::vector<std::string>{"first"}) << "then the next outbox event goes";
  // The server delivered it: another call would send the second.
  ASSERT_EQ(OnSendLaterReply(first->m_requestId, RESULT_DONE), 1);
  // A reply no list asked for changes nothing.
  friendContact->m_refreshMark = 1;
  // The friend is marked again while no reply is awaited. If this packet were counted, the total
  // would fall below zero or the friend would be taken off-line.
  Dispatch(ServerPacket(540));
  EXPECT_EQ(g_PendingListReplies, 0);
  EXPECT_EQ(friendContact->GetListKind(), KIND_LISTED_ONLINE);
  // The second event is still waiting: a stray reply must not start another round of the outbox
  // either.
  EXPECT_EQ(ThroughServer(), std::vector<std::string>{"first"});
}

TEST_F(SessionEventsTest, StatusChangesReachOnlyOnlineContacts) {
  Dispatch(Online(kFriend, 0));
  struct {
    DWORD sent, kept;
  } cases[] = {{0x11, 0x10}, {0x12, 0x02}, {0x101, 0x101}, {0x00, 0x00}};
  // Each row starts from the status the row before left, so the final 0x00 also shows that a plain
  // on-line status clears the earlier bits.
  for (const auto& c : cases) {
    Dispatch(Status(kFriend, c.sent));
    EXPECT_EQ(friendContact->m_statusFlags, c.kept) << std::hex << c.sent;
    EXPECT_EQ(friendContact->GetListKind(), KIND_LISTED_ONLINE);
  }
  Dispatch(Status(kOther, 0x01));
  EXPECT_EQ(other->m_statusFlags, 0u) << "off-line contacts keep theirs";
  EXPECT_EQ(other->GetListKind(), KIND_LISTED_OFFLINE);
}

TEST_F(SessionEventsTest, OfflineReportClosesTheAlert) {
  Dispatch(Online(kFriend, 0));
  // The alert must be there first, or the check that it has gone would prove nothing. The replaced
  // opener registered it.
  ASSERT_TRUE(friendContact->m_windows.HasKind(WK_ONLINE_ALERT));
  Dispatch(WithUin(120, kFriend));
  EXPECT_EQ(friendContact->GetListKind(), KIND_LISTED_OFFLINE);
  EXPECT_FALSE(friendContact->m_windows.HasKind(WK_ONLINE_ALERT));
  // A second case: an off-line report about somebody already off-line leaves him where he is.
  Dispatch(WithUin(120, kOther));
  EXPECT_EQ(other->GetListKind(), KIND_LISTED_OFFLINE);
}

// ---- the on-line alert -----------------------------------------------------------------

TEST_F(SessionEventsTest, TheAlertAndItsSoundComeOnceAndNotAgainWithinFortySeconds) {
  Dispatch(Online(kFriend, 0));
  EXPECT_EQ(Counters::alerts, std::vector<DWORD>{kFriend});
  EXPECT_EQ(Counters::sounds, std::vector<std::string>{"online.wav"});
  Dispatch(Online(kFriend, 0));
  EXPECT_EQ(Counters::alerts.size(), 1u) << "already on-line";

  // He has to leave between reports, since a report about a contact already on-line does not reach
  // the alert at all.
  Dispatch(WithUin(120, kFriend));
  platform::AdvanceClock(39000);
  Dispatch(Online(kFriend, 0));
  EXPECT_EQ(Counters::alerts.size(), 1u) << "39 s after the last alert";
  EXPECT_EQ(Counters::sounds.size(), 1u);

  Dispatch(WithUin(120, kFriend));
  // The clock now stands 80 s after the alert that opened and 41 s after the one held back, so the
  // interval is over whichever of the two it is counted from.
  platform::AdvanceClock(41000);
  Dispatch(Online(kFriend, 0));
  EXPECT_EQ(Counters::alerts.size(), 2u) << "41 s after the last try";
  EXPECT_EQ(Counters::sounds.size(), 2u);

  Dispatch(Online(kOther, 0));
  EXPECT_EQ(Counters::alerts.size(), 2u) << "his alert is off";
}

TEST_F(SessionEventsTest, AnOpenAlertIsNotOpenedAgainNorSounded) {
  QueueFileRequestForFriend();
  // Registered by hand, not through the opener, so the alert list stays empty unless the handler
  // opens a second window.
  friendContact->m_windows.Add(nullptr, WK_ONLINE_ALERT, KEY_NONE, 0);
  Dispatch(Online(kFriend, 0));
  EXPECT_TRUE(Counters::alerts.empty());
  EXPECT_TRUE(Counters::sounds.empty());
  // Serving the outbox does not depend on the alert: his queued file request is taken up although
  // no alert was opened.
  EXPECT_EQ(Counters::laterServed, 1);
}

TEST_F(SessionEventsTest, AlertsWhileTheOwnerIsAwayFollowDisableOnlineAlert) {
  // With the alert disabled, away, not available, do not disturb and occupied hold it back. Free
  // for chat and plain on-line do not count as away, so their rows expect one alert even with
  // disable set. The last row turns sounds off and still expects the window.
  struct {
    DWORD ownerStatus;
    int disable;
    int sounds;
    size_t alerts;
  } cases[] = {
      {STATUS_AWAY, 1, 4, 0}, {STATUS_NA, 1, 4, 0}, {STATUS_DND, 1, 4, 0}, {STATUS_OCCUPIED, 1, 4, 0},
      {STATUS_AWAY, 0, 4, 1}, {STATUS_FREE_FOR_CHAT, 1, 4, 1}, {0, 1, 0, 1},
  };
  for (const auto& c : cases) {
    Counters::alerts.clear();
    Counters::sounds.clear();
    owner->m_statusFlags = c.ownerStatus;
    owner->m_disableOnlineAlert = c.disable;
    owner->m_allOptions = c.sounds;
    // A minute is more than the forty seconds between alerts, so the row before cannot be what
    // suppresses this one.
    platform::AdvanceClock(60000);
    friendContact->m_windows.CloseKind(WK_ONLINE_ALERT);
    Dispatch(Online(kFriend, 0));
    EXPECT_EQ(Counters::alerts.size(), c.alerts) << std::hex << c.ownerStatus << " disable " << c.disable;
    // A sound needs both the option and an alert that really opened, so a row with either missing
    // expects none.
    EXPECT_EQ(Counters::sounds.size(), c.sounds && c.alerts ? 1u : 0u) << std::hex << c.ownerStatus;
    EXPECT_EQ(friendContact->GetListKind(), KIND_LISTED_ONLINE);
    // Takes him off-line again so that the next row's report counts as an arrival.
    Dispatch(WithUin(120, kFriend));
  }
}

TEST_F(SessionEventsTest, TheContactsOwnOnlineSoundPlaysInsteadOfTheSchemes) {
  friendContact->m_sounds.SetString(SOUND_ONLINE_ALERT, "mine.wav");
  friendContact->m_sounds.SetInt(SOUND_ONLINE_ALERT, 1);
  Dispatch(Online(kFriend, 0));
  EXPECT_TRUE(Counters::sounds.empty()) << "not the scheme's";
  // His own sound is handed over through this global pair and does not reach the recorder. The
  // check stops the test before the next line would read through a null pointer.
  ASSERT_NE(g_PendingSoundPair, nullptr);
  EXPECT_STREQ(g_PendingSoundPair->m_first, "mine.wav");
}

// ---- authorization asked ------------------------------------------------------------------

TEST_F(SessionEventsTest, AuthorizationAskedMovesTheContactAndShowsTheNotice) {
  // He comes on-line first so that an alert is open; the move to the awaiting list then has a
  // window to close.
  Dispatch(Online(kFriend, 0));
  Dispatch(WithUin(440, kFriend));
  EXPECT_EQ(friendContact->GetListKind(), KIND_AWAITING_AUTH);
  EXPECT_FALSE(friendContact->m_windows.HasKind(WK_ONLINE_ALERT));
  ASSERT_EQ(s_notices.size(), 1u);
  EXPECT_EQ(s_notices[0].uin, kFriend);
  EXPECT_EQ(s_notices[0].code, NOTICE_AUTH_ASKED);
  EXPECT_EQ(s_notices[0].modal, 0);
  // A repeated request finds him already in the awaiting list, and 7777 has no record to move, so
  // the count stays at one.
  Dispatch(WithUin(440, kFriend));
  Dispatch(WithUin(440, 7777));
  EXPECT_EQ(s_notices.size(), 1u) << "kind 3 and strangers: no notice";
}

// ---- registration answers ------------------------------------------------------------------

TEST_F(SessionEventsTest, NewNumberAcceptedLogsTheOwnerInUnderIt) {
  // An answer with a new number is taken only while the owner has none, so the number the fixture
  // gave him is removed.
  owner->SetNumber(0);
  CurrentLogin();
  WaitingWindow wizard;
  // The window waits under request 77, and the answer below carries the same id; that pair is how
  // the answer finds its window.
  g_PendingRequests.Add(&wizard, 0, 77, 0);
  Dispatch(ServerPacket(70, 77, 9100));
  Pump();
  ASSERT_EQ(wizard.Count(WM_NEW_UIN_REPLY), 1);
  EXPECT_EQ(wizard.Last(WM_NEW_UIN_REPLY)->wParam, static_cast<WPARAM>(RESULT_DONE));
  EXPECT_EQ(wizard.Last(WM_NEW_UIN_REPLY)->lParam, 0);
  EXPECT_EQ(owner->m_number, 9100u);
  EXPECT_EQ(Commands(CMD_LOGIN).size(), 1u);
  // The waiting entry is used up by the answer, so the wizard can be destroyed at the end of the
  // test without leaving a pointer to it behind.
  EXPECT_FALSE(g_PendingRequests.Contains(0, 77));
  // A second answer finds a numbered owner and changes nothing.
  Dispatch(ServerPacket(70, 77, 9200));
  EXPECT_EQ(owner->m_number, 9100u);
}

TEST_F(SessionEventsTest, RefusedRegistrationAnswersStopTheSession) {
  struct {
    WORD command;
    UINT message;
    int numberless;
  } cases[] = {{80, WM_NEW_UIN_REPLY, 1}, {60, WM_VERIFY_UIN_REPLY, 0}};
  for (const auto& c : cases) {
    // A refused new number applies to an owner without one, a refused verification to an owner who
    // has his.
    owner->SetNumber(c.numberless ? 0 : kOwner);
    CurrentLogin();
    // Both are reset for every row, so that the 1 and the 3 expected below come from this answer
    // and not from the row before.
    g_StayOffline = 0;
    g_ConnectState = 2;
    WaitingWindow wizard;
    g_PendingRequests.Add(&wizard, 0, 78, 0);
    Dispatch(ServerPacket(c.command, 78, 0));
    Pump();
    ASSERT_EQ(wizard.Count(c.message), 1) << c.command;
    EXPECT_EQ(wizard.Last(c.message)->lParam, 1);
    EXPECT_EQ(g_StayOffline, 1);
    EXPECT_EQ(g_ConnectState, 3);
    EXPECT_FALSE(g_PendingRequests.Contains(0, 78));
  }
}

TEST_F(SessionEventsTest, RegistrationAnswersNeedTheCurrentLogInAndAWaitingWindow) {
  owner->SetNumber(0);
  WaitingWindow wizard;
  g_PendingRequests.Add(&wizard, 0, 79, 0);
  // A window does wait for 79 here, so the missing log-in is the one thing that can stop these
  // answers.
  for (WORD command : {50, 60, 70, 80}) Dispatch(ServerPacket(command, 79, 9100));
  Pump();
  EXPECT_TRUE(wizard.seen.empty()) << "no log-in in progress";
  CurrentLogin();
  Dispatch(ServerPacket(70, 80, 9100));
  // Now window and log-in both fit, and the zero in place of the new number is what makes the
  // answer useless.
  Dispatch(ServerPacket(70, 79, 0));
  Pump();
  EXPECT_TRUE(wizard.seen.empty()) << "no window waits for 80; number 0 is no number";
  EXPECT_EQ(owner->m_number, 0u);
  // The window was still registered after the answers that were dropped. A verification answer
  // needs no number, so here the zero does no harm.
  Dispatch(ServerPacket(50, 79, 0));
  Pump();
  ASSERT_EQ(wizard.Count(WM_VERIFY_UIN_REPLY), 1);
  EXPECT_EQ(wizard.Last(WM_VERIFY_UIN_REPLY)->lParam, 0);
}

TEST_F(SessionEventsTest, InformationAnswersFollowTheRegistrationState) {
  // While registering, 180 moves state 1 to 2 and sends the owner's details, and 200 or 210 moves
  // 2 to 3. In state 3 the same commands answer a window waiting for a save and leave the state
  // alone. A 210 in state 1 is ignored.
  struct {
    WORD command;
    int state;
    int stateAfter;
    UINT message;  // 0: none
    WPARAM code;
    size_t detailsSent;
  } cases[] = {
      {180, 1, 2, 0, 0, 1},
      {180, 3, 3, WM_BASIC_INFO_SAVED, 114, 0},
      {200, 2, 3, 0, 0, 0},
      {200, 3, 3, WM_DETAILS_SAVED, 114, 0},
      {210, 3, 3, WM_DETAILS_SAVED, 112, 0},
      {210, 2, 3, 0, 0, 0},
      {210, 1, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // Cleared for every row so that the number of commands found is this row's own.
    m_sink.commands.clear();
    owner->m_registrationState = c.state;
    WaitingWindow window;
    g_PendingRequests.Add(&window, 0, 90, 0);
    Dispatch(ServerPacket(c.command, 90));
    Pump();
    EXPECT_EQ(owner->m_registrationState, c.stateAfter) << c.command << " in state " << c.state;
    EXPECT_EQ(Commands(CMD_OWNER_DETAILS).size(), c.detailsSent) << c.command << " in state " << c.state;
    if (c.message) {
      ASSERT_EQ(window.seen.size(), 1u) << c.command << " in state " << c.state;
      EXPECT_EQ(window.seen[0].message, c.message);
      EXPECT_EQ(window.seen[0].wParam, c.code);
      EXPECT_FALSE(g_PendingRequests.Contains(0, 90));
    } else {
      EXPECT_TRUE(window.seen.empty()) << c.command << " in state " << c.state;
    }
    // Rows without a message leave the window registered, and it is destroyed at the end of this
    // pass, so the entry has to go first. Where a message was posted the entry has gone already.
    g_PendingRequests.Unregister(&window);
  }
}

// ---- stored events ------------------------------------------------------------------------

TEST_F(SessionEventsTest, StoredEventsAreQueuedThenAcknowledgedOnce) {
  // Sent with the later minute first, so that the queue shows whether the end sorted them.
  Dispatch(Stored(kFriend, 20, "second"));
  Dispatch(Stored(kFriend, 10, "first"));
  EXPECT_EQ(HeldStoredEventCount(), 2);
  EXPECT_TRUE(QueuedTexts(friendContact).empty()) << "held until the end";
  Dispatch(ServerPacket(230));
  EXPECT_EQ(QueuedTexts(friendContact), (std::vector<std::string>{"first", "second"}));
  // One acknowledgement covers the whole batch, however many events were held.
  EXPECT_EQ(Commands(CMD_STORED_EVENTS_ACK).size(), 1u);
  EXPECT_EQ(g_UnreadEventStore.CountKey(static_cast<int>(kFriend)), 2) << "both saved";
  EXPECT_EQ(HeldStoredEventCount(), 0);
  EXPECT_EQ(g_PendingEvents.GetCount(), 2);
}

TEST_F(SessionEventsTest, StoredEventsAreHandledInTheirTimeOrder) {
  // Equal times keep the order they came in.
  Dispatch(Stored(kFriend, 30, "c"));
  Dispatch(Stored(kFriend, 10, "a"));
  // Sent with minutes 30, 10 and 10. Sorting gives a, b, c; a sort that did not keep equal times
  // in order could give b before a.
  Dispatch(Stored(kFriend, 10, "b"));
  // Each handled event files itself among the waiting events, then its
  // user's row is refreshed: each refresh finds the one just handled.
  static std::vector<std::string> handled;
  // Remembers which records were already seen. Both statics are used by a lambda without captures
  // and are cleared because they outlive the test.
  static std::set<const void*> filed;
  handled.clear();
  filed.clear();
  BCMainWindowOps rows = MainWindowOps();
  rows.RefreshContact = [](BCContact*) {
    for (int i = 0; i < g_PendingEvents.GetCount(); ++i) {
      auto* e = static_cast<BCEventRecord*>(g_PendingEvents.GetAt(i));
      // The insert reports true just the first time a record is met, so each text is noted once,
      // at the refresh that followed its handling.
      if (filed.insert(e).second) handled.push_back(e->m_text);
    }
  };
  // Restores the former main window functions when the test ends, also when an assertion leaves it
  // early.
  ScopedOps<BCMainWindowOps, InstallMainWindowOps> scoped(rows);
  Dispatch(ServerPacket(230));
  EXPECT_EQ(handled, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(SessionEventsTest, AnEndWithNothingHeldSendsNoAcknowledgement) {
  Dispatch(ServerPacket(230));
  EXPECT_TRUE(Commands(CMD_STORED_EVENTS_ACK).empty());
}

TEST_F(SessionEventsTest, A980IsDeliveredAtOnceWithTheOnesHeldBefore) {
  Dispatch(Stored(kFriend, 10, "held"));
  // A 980 brings an event and closes the batch in one packet: the friend's held event is delivered
  // with it, and a single acknowledgement answers for both.
  Dispatch(Stored(kOther, 11, "alone", 980));
  EXPECT_EQ(QueuedTexts(friendContact), std::vector<std::string>{"held"});
  EXPECT_EQ(QueuedTexts(other), std::vector<std::string>{"alone"});
  EXPECT_EQ(Commands(CMD_STORED_EVENTS_ACK).size(), 1u);
}

TEST_F(SessionEventsTest, StoredEventsThatCannotBeSavedAreNotAcknowledged) {
  Dispatch(Stored(kFriend, 10, "kept in memory only"));
  // With the store closed the save fails. The user still gets the event, but acknowledging it
  // would tell the server to let go of an event that exists in memory alone.
  g_UnreadEventStore.Close();
  Dispatch(ServerPacket(230));
  EXPECT_EQ(QueuedTexts(friendContact).size(), 1u);
  EXPECT_TRUE(Commands(CMD_STORED_EVENTS_ACK).empty()) << "the server keeps them for the next log-in";
}

TEST_F(SessionEventsTest, GoingOfflineDropsHeldStoredEvents) {
  Dispatch(Stored(kFriend, 10, "x"));
  g_ConnectState = 1;
  GoOffline(1, 0, 0);
  EXPECT_EQ(HeldStoredEventCount(), 0);
  // The late end finds nothing held, so it can neither deliver the dropped event nor acknowledge
  // it.
  Dispatch(ServerPacket(230));
  EXPECT_TRUE(QueuedTexts(friendContact).empty());
  EXPECT_TRUE(Commands(CMD_STORED_EVENTS_ACK).empty());
}

TEST_F(SessionEventsTest, UserEventsThroughTheServerQueueOnListedContactsOnly) {
  struct {
    WORD command;
    DWORD from;
    WORD type;
    bool queued;
  } cases[] = {{260, kFriend, EVT_MESSAGE, true}, {270, kFriend, EVT_URL, true},
               {930, kFriend, EVT_CONTACTS, true}, {270, 7777, EVT_MESSAGE, false},
               {270, kFriend, EVT_CHAT_REQUEST, false}, {270, kFriend, 1002, false}};
  int expected = 0;
  for (const auto& c : cases) {
    BCPacket* p = WithUin(c.command, c.from);
    p->WriteShort(static_cast<short>(c.type));
    p->WriteString("hello");
    Dispatch(p);
    // Adds 1 for a row that should queue and 0 otherwise. The column speaks of the friend's queue,
    // so the row from 7777 must leave that queue alone.
    expected += c.queued;
    EXPECT_EQ(static_cast<int>(QueuedTexts(friendContact).size()), expected) << c.command << " type " << c.type;
  }
  // A sender who is not listed gets a record of his own (list kind 1).
  ASSERT_NE(FindContact(7777), nullptr);
  EXPECT_EQ(FindContact(7777)->GetListKind(), KIND_NOT_IN_LIST);
  auto* first = friendContact->GetFirstUnreadEvent();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->m_flags, EVF_NORMAL);
  EXPECT_EQ(first->m_result, -1);
}

TEST_F(SessionEventsTest, A520IsAStoredEventDeliveredAtOnce) {
  // No 230 follows: unlike 220 it is not held, and unlike 980 it asks for no acknowledgement.
  Dispatch(Stored(kFriend, 10, "now", 520));
  EXPECT_EQ(QueuedTexts(friendContact), std::vector<std::string>{"now"});
  auto* event = friendContact->GetFirstUnreadEvent();
  // The fixture's clock starts well before this date, so a time taken from the clock in place of
  // the packet would not match.
  EXPECT_EQ(event->m_time.m_seconds, BCTime(2026, 5, 1, 10, 10, 0, -1).m_seconds) << "its stored date";
  EXPECT_TRUE(Commands(CMD_STORED_EVENTS_ACK).empty());
}

// ---- bad input ------------------------------------------------------------------------------

// What a bad packet must not change.
struct Snapshot {
  // For each contact: number, list kind, status, port, address and count of unread events. Tuples
  // compare field by field, so one changed field makes the snapshots differ.
  std::vector<std::tuple<DWORD, int, DWORD, int, DWORD, int>> contacts;
  int pending = 0, held = 0, notices = 0, alerts = 0;
  size_t commands = 0;
};

TEST_F(SessionEventsTest, EveryPayloadCutShortChangesNothing) {
  // The other contact is on-line, so that a status, off-line or authorization packet wrongly
  // accepted would visibly change him.
  Dispatch(Online(kOther, 0));
  g_PendingListReplies = 0;
  auto snapshot = [&] {
    Snapshot s;
    for (int i = 0; i < g_Contacts.GetCount(); ++i) {
      auto* c = static_cast<BCContact*>(g_Contacts.GetAt(i));
      s.contacts.emplace_back(c->m_number, c->GetListKind(), c->m_statusFlags, c->m_port, c->m_ip,
                              c->m_unreadEvents ? c->m_unreadEvents->GetCount() : 0);
    }
    s.pending = g_PendingListReplies;
    s.held = HeldStoredEventCount();
    s.notices = static_cast<int>(s_notices.size());
    s.alerts = static_cast<int>(Counters::alerts.size());
    // Posted work is run to its end before the commands are counted, so that a late one is charged
    // to the packet that caused it.
    Pump();
    s.commands = m_sink.commands.size();
    return s;
  };
  std::vector<BCPacket*> wholes = {Online(kFriend, 0x01), Online(kOther, 0x01, 3000, 1, 970), Status(kOther, 0x10),
                                   WithUin(120, kOther), WithUin(440, kOther), Stored(kFriend, 10, "text"),
                                   Stored(kFriend, 10, "text", 980), Stored(kFriend, 10, "text", 520)};
  for (WORD command : {260, 270, 930, 2040}) {
    BCPacket* p = WithUin(command, kFriend);
    p->WriteShort(EVT_MESSAGE);
    p->WriteString("text");
    wholes.push_back(p);
  }
  for (BCPacket* whole : wholes) {
    int length = whole->Tell();
    // Stops one short of the full length: a payload of length 8 is cut to 0 through 7 bytes, and
    // the whole one is not sent.
    for (int n = 0; n < length; ++n) {
      Snapshot before = snapshot();
      // A copy is cut and given away, so the whole packet remains for the next length.
      Dispatch(CutCopy(*whole, n));
      // Ends the batch at once. If the cut packet had been held as a stored event, it would now
      // show up in a queue and as an acknowledgement.
      Dispatch(ServerPacket(230));
      Snapshot after = snapshot();
      EXPECT_EQ(after.contacts, before.contacts) << whole->m_command << " cut to " << n;
      EXPECT_EQ(after.held, 0) << whole->m_command << " cut to " << n;
      EXPECT_EQ(after.pending, before.pending);
      EXPECT_EQ(after.notices, before.notices);
      EXPECT_EQ(after.alerts, before.alerts);
      EXPECT_EQ(after.commands, before.commands) << whole->m_command << " cut to " << n;
    }
    // The whole packets were not dispatched, so they still belong to the test.
    delete whole;
  }
}

TEST_F(SessionEventsTest, OverLongTextsAndUnknownCommandsAreDropped) {
  // Longer than an event text may be. A text that comes in a packet is dropped entirely, not cut,
  // on all three roads tried here: held, delivered at once and passed on by the server.
  std::string longText(600, 'x');
  Dispatch(Stored(kFriend, 10, longText.c_str()));
  Dispatch(Stored(kFriend, 10, longText.c_str(), 520));
  BCPacket* p = WithUin(270, kFriend);
  p->WriteShort(EVT_MESSAGE);
  p->WriteString(longText.c_str());
  Dispatch(p);
  EXPECT_EQ(HeldStoredEventCount(), 0);
  Dispatch(ServerPacket(230));
  for (WORD command : {0, 1, 999, 2041, 9999, 65535}) {
    // Number and integer make a well-formed payload, so the command itself is the one thing wrong
    // with the packet.
    BCPacket* p = WithUin(command, kFriend);
    p->WriteInt(0);
    Dispatch(p);
  }
  EXPECT_TRUE(QueuedTexts(friendContact).empty());
  EXPECT_EQ(friendContact->GetListKind(), KIND_LISTED_OFFLINE);
  EXPECT_TRUE(s_notices.empty());
}

}  // namespace
}  // namespace coretest
