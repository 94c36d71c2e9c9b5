// Requests that can no longer be answered: the owner goes off-line, the
// requester goes away, the server does not answer in time; and filing the
// events they leave in the history.
#include <gtest/gtest.h>

#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCPeerSide.h"
#include "core/BCRequestFailures.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/CoreFixture.h"
#include "core/RequestFixture.h"
#include "core/seams/BCMessagingSeam.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "net/BCPeerConnections.h"
#include "platform/kernel/WinClock.h"
#include "support/ScopedOps.h"

namespace coretest {
namespace {

// Sets up requests that can get no answer and checks the outcome in three places: the messages a
// RequestWaiter window receives, the global lists g_PendingRequests and g_PendingPeerRequests, and
// the contact's stored history. A test fills the lists through the request functions or by hand,
// calls one failing function, then pumps the message queue before it compares answers. The lists,
// the messaging ops and g_RequestTimeout outlive a test, so each change to them has to be undone.
// Waiters are locals, so tests that enter one in a contact's m_windows clear that list before they
// return.
constexpr DWORD kOwner = 5300;
constexpr DWORD kPeer = 5400;

// Events passed to the replaced HistoryEventAdded op, in call order. The pointers are not owned
// here. It sits at namespace scope so that the lambda needs no capture.
std::vector<BCEventRecord*> g_historyTold;

class RequestFailuresTest : public RequestFixture {
 protected:
  void SetUp() override {
    RequestFixture::SetUp();
    StartOwner(kOwner);
    g_historyTold.clear();
    // Starts from a copy of the installed table, so the other messaging ops keep working and just
    // this one is replaced.
    BCMessagingOps ops = MessagingOps();
    ops.HistoryEventAdded = [](CWnd*, BCEventRecord* event) { g_historyTold.push_back(event); };
    m_previousOps = InstallMessagingOps(ops);
  }
  // Messages still queued are delivered first, while the recording op is installed. The base
  // fixture goes last because it was set up first.
  void TearDown() override {
    Pump();
    g_PendingPeerRequests.DeleteAll<BCEventRecord>();
    InstallMessagingOps(m_previousOps);
    RequestFixture::TearDown();
  }

  // Makes a heap record for the unread queue or g_PendingPeerRequests. The default result,
  // unanswered, is the state the failing functions look for; any other result shows that an event
  // is left alone.
  static BCEventRecord* Request(int type, DWORD from, int result = EVENT_RESULT_UNANSWERED) {
    auto* event = new BCEventRecord(type, from, "");
    event->m_result = result;
    return event;
  }

  BCMessagingOps m_previousOps;
};

TEST_F(RequestFailuresTest, GoingOffLineFailsEveryPendingServerRequestWith104) {
  BCContact* peer = AddListed(kPeer, KIND_LISTED_ONLINE);
  RequestWaiter first, second, direct;
  WORD a = RequestUserInfo(7001, &first);
  WORD b = RequestChangePassword("x", &second);
  WORD c = SendChatRequest(peer, "talk", 0, "room", 0, &direct);
  g_ConnectState = 1;
  // With a first argument of 0 the request to the peer survives; the next test passes 1 and that
  // one fails too.
  GoOffline(0, 0, 0);
  Pump();
  EXPECT_EQ(first.answers, (std::vector<Answer>{{WM_REQUEST_FAILED, RESULT_OFFLINE, static_cast<LPARAM>(a)}}));
  EXPECT_EQ(second.answers, (std::vector<Answer>{{WM_REQUEST_FAILED, RESULT_OFFLINE, static_cast<LPARAM>(b)}}));
  // A request to a peer who is still there stays pending.
  EXPECT_TRUE(direct.answers.empty());
  // Entries are found by a pair: 0 and the request number for server requests, the peer's number
  // and the request number for this one.
  EXPECT_TRUE(g_PendingRequests.Contains(static_cast<int>(kPeer), static_cast<short>(c)));
  EXPECT_FALSE(g_PendingRequests.Contains(0, static_cast<short>(a)));
  EXPECT_FALSE(g_PendingRequests.Contains(0, static_cast<short>(b)));
}

TEST_F(RequestFailuresTest, StoppingFailsEveryRequestAndForgetsThePeerRequests) {
  BCContact* peer = AddListed(kPeer, KIND_LISTED_ONLINE);
  RequestWaiter server, direct;
  WORD a = RequestUserInfo(7001, &server);
  WORD c = SendChatRequest(peer, "talk", 0, "room", 0, &direct);
  g_PendingPeerRequests.Add(Request(EVT_CHAT_REQUEST, kPeer, 1));
  g_ConnectState = 1;
  GoOffline(1, 0, 0);
  Pump();
  EXPECT_EQ(server.answers, (std::vector<Answer>{{WM_REQUEST_FAILED, RESULT_OFFLINE, static_cast<LPARAM>(a)}}));
  // Here lParam carries the request's own number. When a peer goes away, in the next test, it
  // carries his user number instead.
  EXPECT_EQ(direct.answers, (std::vector<Answer>{{WM_REQUEST_FAILED, RESULT_OFFLINE, static_cast<LPARAM>(c)}}));
  EXPECT_EQ(g_PendingRequests.GetCount(), 0);
  EXPECT_EQ(g_PendingPeerRequests.GetCount(), 0);
  // The owner's sent request was filed as failed off-line.
  ASSERT_EQ(peer->CountStoredEvents(), 1);
}

TEST_F(RequestFailuresTest, ARequesterWhoGoesAwayFailsHisRequestsWith105) {
  BCContact* peer = AddListed(kPeer, KIND_LISTED_ONLINE);
  RequestWaiter file, chat, incoming, history;
  WORD f = SendFileRequest(peer, "files", "a.txt", 3, 0, &file);
  WORD c = SendChatRequest(peer, "talk", 0, "room", 0, &chat);
  peer->m_windows.Add(&incoming, WK_INCOMING_EVENT, KEY_NONE, 1);
  peer->m_windows.Add(&history, WK_HISTORY, KEY_NONE, 1);
  // His chat request waits unanswered first in the queue, a file request
  // already answered behind it.
  BCEventRecord* waiting = Request(EVT_CHAT_REQUEST, kPeer);
  BCEventRecord* answered = Request(EVT_FILE_REQUEST, kPeer, EVENT_RESULT_ANSWERED);
  // Both records are made at nearly the same moment, so ten seconds are added to give them a
  // definite order.
  answered->m_time.SetSeconds(waiting->m_time.GetSeconds() + 10);
  peer->QueueUnreadEvent(waiting);
  peer->QueueUnreadEvent(answered);
  BCEventRecord* sent = Request(EVT_FILE_REQUEST, kPeer, 1);
  sent->m_direction = EVENT_DIR_SENT;
  g_PendingPeerRequests.Add(sent);
  // A request of user 9999, who is not the one leaving. It is the single record counted in the
  // list at the end.
  g_PendingPeerRequests.Add(Request(EVT_CHAT_REQUEST, 9999, 1));

  FailContactRequests(kPeer);
  Pump();
  // Both windows get the same answer, because lParam names the contact and not the request.
  std::vector<Answer> gone = {{WM_REQUEST_FAILED, RESULT_PEER_DISCONNECTED, static_cast<LPARAM>(kPeer)}};
  EXPECT_EQ(file.answers, gone);
  EXPECT_EQ(chat.answers, gone);
  EXPECT_FALSE(g_PendingRequests.Contains(static_cast<int>(kPeer), static_cast<short>(f)));
  EXPECT_FALSE(g_PendingRequests.Contains(static_cast<int>(kPeer), static_cast<short>(c)));
  // The window showing the incoming event hears WM_SEND_RESULT, not the WM_REQUEST_FAILED that the
  // requesting windows get.
  EXPECT_EQ(incoming.answers,
            (std::vector<Answer>{{WM_SEND_RESULT, RESULT_PEER_DISCONNECTED, static_cast<LPARAM>(kPeer)}}));
  EXPECT_EQ(waiting->m_result, EVENT_RESULT_REQUESTER_GONE);
  EXPECT_EQ(answered->m_result, EVENT_RESULT_ANSWERED);
  // His queued peer request went into his history; another user's stayed.
  EXPECT_EQ(sent->m_result, EVENT_RESULT_REQUESTER_GONE);
  // The two unread events are marked or skipped where they are; just the queued peer request is
  // moved to the history.
  EXPECT_EQ(g_historyTold, std::vector<BCEventRecord*>{sent});
  EXPECT_EQ(peer->CountStoredEvents(), 1);
  EXPECT_EQ(g_PendingPeerRequests.GetCount(), 1);
  peer->m_windows.Clear();
}

TEST_F(RequestFailuresTest, AUserNotOnTheListFailsNothing) {
  RequestWaiter waiter;
  // The entry is added by hand because there is no contact for 7777. The pending entry alone must
  // not be enough for a failure.
  g_PendingRequests.Add(&waiter, 7777, 5, 0);
  FailContactRequests(7777);
  Pump();
  EXPECT_TRUE(waiter.answers.empty());
  g_PendingRequests.Clear();
}

// Marking and telling are separate: the request is marked with either flag, while the window is
// told when the flag is 1 and the first unread event is a request.
TEST_F(RequestFailuresTest, GoingOffLineMarksUnansweredRequestsAndTellsTheWindowOnlyWhenAsked) {
  BCContact* peer = AddListed(kPeer, KIND_LISTED_OFFLINE);
  RequestWaiter incoming;
  peer->m_windows.Add(&incoming, WK_INCOMING_EVENT, KEY_NONE, 1);
  BCEventRecord* message = Request(EVT_MESSAGE, kPeer);
  BCEventRecord* external = Request(EVT_EXTERNAL_REQUEST, kPeer);
  external->m_time.SetSeconds(message->m_time.GetSeconds() + 10);
  peer->QueueUnreadEvent(message);
  peer->QueueUnreadEvent(external);
  FailQueuedPeerRequests(peer, 0);
  Pump();
  EXPECT_EQ(external->m_result, EVENT_RESULT_OWNER_OFFLINE);
  EXPECT_EQ(message->m_result, EVENT_RESULT_UNANSWERED);
  // The first event is a message, so the window hears nothing either way.
  FailQueuedPeerRequests(peer, 1);
  Pump();
  EXPECT_TRUE(incoming.answers.empty());
  BCContact* other = AddListed(kPeer + 1, KIND_LISTED_OFFLINE);
  other->m_windows.Add(&incoming, WK_INCOMING_EVENT, KEY_NONE, 1);
  other->QueueUnreadEvent(Request(EVT_FILE_REQUEST, kPeer + 1));
  FailQueuedPeerRequests(other, 0);
  Pump();
  EXPECT_TRUE(incoming.answers.empty());
  // The call with 0 has already marked this event, so it is put back to unanswered for the call
  // with 1 to find.
  other->GetFirstUnreadEvent()->m_result = EVENT_RESULT_UNANSWERED;
  FailQueuedPeerRequests(other, 1);
  Pump();
  EXPECT_EQ(incoming.answers, (std::vector<Answer>{{WM_SEND_RESULT, RESULT_OFFLINE, 0}}));
  peer->m_windows.Clear();
  other->m_windows.Clear();
}

TEST_F(RequestFailuresTest, FilingMarksOnlyEventsTheOwnerDidNotSendAndRespectsTheLogPreference) {
  BCContact* peer = AddListed(kPeer, KIND_LISTED_OFFLINE);
  RequestWaiter history;
  peer->m_windows.Add(&history, WK_HISTORY, KEY_NONE, 1);
  // log is the owner's preference and mark the third argument of FileEventInHistory; stored is the
  // expected growth of the history and marked the expected m_storedEventMark.
  struct Case {
    int log;
    int direction;
    int mark;
    int stored;
    int marked;
  } cases[] = {
      {1, EVENT_DIR_RECEIVED, 1, 1, 1},
      {1, EVENT_DIR_SENT, 1, 1, 0},
      {1, EVENT_DIR_RECEIVED, 0, 1, 0},
      {0, EVENT_DIR_RECEIVED, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.log << c.direction << c.mark);
    g_CurrentOwner->m_logHistoryEvents = c.log;
    peer->m_storedEventMark = 0;
    g_historyTold.clear();
    // Events from earlier rows stay stored, so the growth is compared and not the total.
    int before = peer->CountStoredEvents();
    BCEventRecord* event = Request(EVT_MESSAGE, kPeer);
    event->m_direction = c.direction;
    // The result is 1 even in the last row, where logging is off and nothing is stored.
    EXPECT_EQ(FileEventInHistory(peer, event, c.mark), 1);
    EXPECT_EQ(peer->CountStoredEvents() - before, c.stored);
    EXPECT_EQ(g_historyTold.size(), static_cast<size_t>(c.stored));
    EXPECT_EQ(peer->m_storedEventMark, c.marked);
  }
  peer->m_windows.Clear();
}

TEST_F(RequestFailuresTest, AServerRequestTimesOutOnTheCheckAfterThirtySecondsAndAPeerRequestNever) {
  BCContact* peer = AddListed(kPeer, KIND_LISTED_ONLINE);
  RequestWaiter old, young, direct, unstamped;
  WORD a = RequestUserInfo(7001, &old);
  WORD d = SendChatRequest(peer, "talk", 0, "room", 0, &direct);
  g_PendingRequests.Add(&unstamped, 0, 4000, 0);
  WORD b = RequestUserDetails(7001, &young);
  auto now = BCTime().m_seconds;  // the client's seconds, as the entries are stamped
  // With a limit of 120 seconds, 121 is too old and 100 is not. The peer request is just as old as
  // the failing one, and a time of 0 stands for an entry without a stamp; neither may time out.
  for (int i = 0; i < g_PendingRequests.GetCount(); ++i) {
    BCWindowEntry* entry = g_PendingRequests.GetEntry(i);
    if (entry->m_window == &old || entry->m_window == &direct) entry->SetSeconds(now - 121);
    if (entry->m_window == &unstamped) entry->SetSeconds(0);
    if (entry->m_window == &young) entry->SetSeconds(now - 100);
  }
  // 60 ticks make 30 s: not yet beyond.
  for (int tick = 0; tick < 60; ++tick) CheckPendingRequests(500);
  Pump();
  EXPECT_TRUE(old.answers.empty());
  // The 61st tick brings the sum to 61 x 500 = 30500 ms, past the 30000 ms after which the entries
  // are looked at.
  CheckPendingRequests(500);
  Pump();
  EXPECT_EQ(old.answers, (std::vector<Answer>{{WM_REQUEST_FAILED, RESULT_TIMEOUT, a}})) << "under its request number";
  EXPECT_TRUE(young.answers.empty());
  EXPECT_TRUE(direct.answers.empty());
  EXPECT_TRUE(unstamped.answers.empty());
  EXPECT_FALSE(g_PendingRequests.Contains(0, static_cast<short>(a)));
  EXPECT_TRUE(g_PendingRequests.Contains(0, static_cast<short>(b)));
  EXPECT_TRUE(g_PendingRequests.Contains(static_cast<int>(kPeer), static_cast<short>(d)));
  // The server's own time-out from its log-in reply counts from then on.
  g_RequestTimeout = 60;
  // The tick sum began again after the last check, so another 61 ticks are needed. The young
  // entry, at 100 seconds, is now over the limit of 60.
  for (int tick = 0; tick < 61; ++tick) CheckPendingRequests(500);
  Pump();
  EXPECT_EQ(young.answers, (std::vector<Answer>{{WM_REQUEST_FAILED, RESULT_TIMEOUT, b}}));
  g_RequestTimeout = 120;
  // The peer request and the unstamped one are still listed and point at local windows.
  g_PendingRequests.Clear();
}

}  // namespace
}  // namespace coretest
