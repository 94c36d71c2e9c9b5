// The outbox: events wait for their target and go out one at a time,
// directly to an on-line contact or through the server; a failed attempt
// waits behind the others until the next occasion.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCOutbox.h"
#include "core/BCRequestFailures.h"
#include "core/BCRequestReplies.h"
#include "core/BCResults.h"
#include "core/CoreFixture.h"
#include "core/RequestFixture.h"
#include "core/seams/BCMessagingSeam.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPacket.h"
#include "net/BCPeerCodes.h"
#include "net/BCSessionCodes.h"
#include "support/ScopedOps.h"

namespace coretest {
namespace {

constexpr DWORD kOwner = 6100;
constexpr DWORD kAnn = 6200;
constexpr DWORD kBob = 6300;

std::vector<std::string> g_removed;

class OutboxDelivery : public RequestFixture {
 protected:
  void SetUp() override {
    RequestFixture::SetUp();
    g_removed.clear();
    StartOwner(kOwner);
    ReleaseHeldLaterEvents(0);
  }
  void TearDown() override {
    ReleaseHeldLaterEvents(0);
    RequestFixture::TearDown();
  }

  // The server's answer to the outbox event with that text, routed as the
  // session's reply.
  void ServerAnswers(const char* text, int code) {
    BCEventRecord* e = Find(text);
    ASSERT_NE(e, nullptr) << text;
    BCPacket sent(CMD_SEND_THROUGH_SERVER, 0);
    sent.WriteInt(static_cast<int>(e->m_number));
    sent.WriteShort(e->m_kind);
    sent.WriteString(e->m_text);
    sent.m_requestId = static_cast<WORD>(e->m_requestId);
    RouteEventReply(&sent, code, ROUTE_MARK_SERVER);
  }
  // A direct attempt's outcome as the reply routing hands it over: a peer's
  // answer counts as 114, a failure keeps its code.
  void PeerAnswers(BCContact* from, const char* text, int code) {
    BCEventRecord* e = Find(text);
    ASSERT_NE(e, nullptr) << text;
    if (code == RESULT_DONE) {
      if (OnSendLaterReply(e->m_requestId, RESULT_DONE)) SendLaterEventsToContact(from);
      return;
    }
    BCPacket sent(PEER_REQUEST, 0);
    sent.WriteInt(static_cast<int>(from->m_number));
    sent.WriteShort(e->m_kind);
    sent.WriteString(e->m_text);
    sent.m_uin = from->m_number;
    sent.m_requestId = static_cast<WORD>(e->m_requestId);
    RouteEventReply(&sent, code, ROUTE_MARK_DIRECT);
  }
};

TEST_F(OutboxDelivery, ServerEventsGoOneAtATimeAndEachOnce) {
  BCContact* ann = AddListed(kAnn, KIND_LISTED_OFFLINE);
  BCContact* bob = AddListed(kBob, KIND_LISTED_OFFLINE);
  Queue(ann, EVT_MESSAGE, "a1", EVENT_DIR_SEND_LATER_SERVER);
  Queue(bob, EVT_URL, "b1", EVENT_DIR_SEND_LATER_SERVER);
  Queue(ann, EVT_MESSAGE, "direct only", EVENT_DIR_SEND_LATER_DIRECT);
  SendNextLaterEvent();
  SendNextLaterEvent();
  EXPECT_EQ(ThroughServer(), (std::vector<std::string>{"a1"}));
  ServerAnswers("a1", RESULT_DONE);
  EXPECT_EQ(ThroughServer(), (std::vector<std::string>{"a1", "b1"}));
  ServerAnswers("b1", RESULT_DONE);
  EXPECT_EQ(ThroughServer(), (std::vector<std::string>{"a1", "b1"}));
  EXPECT_EQ(Outbox(), (std::vector<std::string>{"direct only"}));
  EXPECT_EQ(g_SendLaterStore.CountKey(static_cast<int>(kAnn)), 1);
  EXPECT_EQ(g_SendLaterStore.CountKey(static_cast<int>(kBob)), 0);
}

TEST_F(OutboxDelivery, NothingGoesThroughTheServerWhileOffline) {
  Queue(AddListed(kAnn, KIND_LISTED_OFFLINE), EVT_MESSAGE, "a1", EVENT_DIR_SEND_LATER_SERVER);
  SetConnected(false);
  SendNextLaterEvent();
  EXPECT_TRUE(ThroughServer().empty());
}

// Whatever the failure, the event is not sent again on its own reply: it
// moves behind the others and waits for the next occasion.
TEST_F(OutboxDelivery, AFailedAttemptWaitsBehindTheOthersUntilTheNextOccasion) {
  for (int code : {RESULT_NO_SESSION, RESULT_TIMEOUT, RESULT_CONNECTION_LOST, RESULT_OFFLINE}) {
    SCOPED_TRACE(code);
    m_sink.commands.clear();
    BCContact* ann = AddListed(kAnn + static_cast<DWORD>(code), KIND_LISTED_OFFLINE);
    Queue(ann, EVT_MESSAGE, "a1", EVENT_DIR_SEND_LATER_SERVER);
    Queue(ann, EVT_MESSAGE, "a2", EVENT_DIR_SEND_LATER_SERVER);
    SendNextLaterEvent();
    ServerAnswers("a1", code);
    EXPECT_EQ(ThroughServer(), (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(Outbox(), (std::vector<std::string>{"a2", "a1"}));
    ServerAnswers("a2", code);
    EXPECT_EQ(ThroughServer().size(), 2u);
    EXPECT_TRUE(IsLaterEventHeld(Find("a1")));
    // The order holds in the store too.
    BCPtrVector stored;
    ann->CollectSendLaterEvents(&stored, EVENT_DIR_SEND_LATER_SERVER);
    ASSERT_EQ(stored.GetCount(), 2);
    EXPECT_STREQ(static_cast<BCEventRecord*>(stored.GetAt(0))->m_text, "a1");
    // The flush (and the 12-hour resend through it) is an occasion.
    FlushSendLaterEvents();
    EXPECT_EQ(ThroughServer(), (std::vector<std::string>{"a1", "a2", "a1"}));
    ServerAnswers("a1", RESULT_DONE);
    ServerAnswers("a2", RESULT_DONE);
    EXPECT_EQ(ThroughServer().size(), 4u);
    EXPECT_TRUE(Outbox().empty());
  }
}

// What the outbox remembers of an attempt goes with the owner's events: a
// new owner's event that takes an old one's place in memory starts afresh.
TEST_F(OutboxDelivery, AnAttemptDoesNotOutliveItsEventOverAnOwnerSwitch) {
  BCContact* ann = AddListed(kAnn, KIND_LISTED_OFFLINE);
  BCEventRecord* event = Queue(ann, EVT_MESSAGE, "a1", EVENT_DIR_SEND_LATER_SERVER);
  SendNextLaterEvent();
  ServerAnswers("a1", RESULT_TIMEOUT);
  ASSERT_TRUE(IsLaterEventHeld(event));
  // The record is kept where it is, as the allocator may give it again.
  g_SendLaterEvents->RemoveLastOf(event);
  std::unique_ptr<BCEventRecord> place(event);
  ResetOwnerState();
  MakeOwner(kOwner + 1);
  BCContact* bob = AddListed(kBob, KIND_LISTED_OFFLINE);
  place->m_requestId = 0;
  AddSendLaterEvent(place.release(), bob, EVENT_DIR_SEND_LATER_SERVER);
  EXPECT_FALSE(IsLaterEventHeld(event));
  size_t sent = ThroughServer().size();
  SendNextLaterEvent();
  EXPECT_EQ(ThroughServer().size(), sent + 1) << "not held: it goes at the first occasion";
}

TEST_F(OutboxDelivery, ALogInReleasesHeldEventsAndForgetsTheOldSessionsAttempts) {
  BCContact* ann = AddListed(kAnn, KIND_LISTED_OFFLINE);
  Queue(ann, EVT_MESSAGE, "a1", EVENT_DIR_SEND_LATER_SERVER);
  Queue(ann, EVT_MESSAGE, "a2", EVENT_DIR_SEND_LATER_SERVER);
  SendNextLaterEvent();
  ServerAnswers("a1", RESULT_NO_SESSION);  // a2 goes, its answer never comes
  ReleaseHeldLaterEvents(0);
  SendNextLaterEvent();
  EXPECT_EQ(ThroughServer(), (std::vector<std::string>{"a1", "a2", "a2"}));
}

TEST_F(OutboxDelivery, AnOnlineContactGetsHisEventsDirectlyOneAfterTheOther) {
  BCContact* ann = Online(kAnn);
  Queue(ann, EVT_MESSAGE, "m", EVENT_DIR_SEND_LATER_DIRECT);
  Queue(ann, EVT_URL, "u", EVENT_DIR_SEND_LATER_SERVER);
  SendLaterEventsToContact(ann);
  SendLaterEventsToContact(ann);
  EXPECT_EQ(DirectSends(), 1u);
  PeerAnswers(ann, "m", RESULT_DONE);
  EXPECT_EQ(DirectSends(), 2u);
  EXPECT_EQ(Outbox(), (std::vector<std::string>{"u"}));
  PeerAnswers(ann, "u", RESULT_DONE);
  EXPECT_TRUE(Outbox().empty());
  EXPECT_TRUE(ThroughServer().empty());
}

// A log-in offers the outbox to a contact when he shows on-line and again
// at the end of the contact list: he still gets one event at a time, while
// another target's event may go through the server.
TEST_F(OutboxDelivery, TheListEndSendsNothingToAContactWhoseEventIsInFlight) {
  BCContact* ann = Online(kAnn);
  BCContact* bob = AddListed(kBob, KIND_LISTED_OFFLINE);
  Queue(ann, EVT_MESSAGE, "m1", EVENT_DIR_SEND_LATER_SERVER);
  Queue(ann, EVT_MESSAGE, "m2", EVENT_DIR_SEND_LATER_SERVER);
  Queue(bob, EVT_MESSAGE, "b1", EVENT_DIR_SEND_LATER_SERVER);
  SendLaterEventsToContact(ann);
  SendNextLaterEvent();
  EXPECT_EQ(DirectSends(), 1u);
  EXPECT_EQ(ThroughServer(), (std::vector<std::string>{"b1"}));
  PeerAnswers(ann, "m1", RESULT_DONE);
  EXPECT_EQ(DirectSends(), 2u);
  PeerAnswers(ann, "m2", RESULT_DONE);
  ServerAnswers("b1", RESULT_DONE);
  EXPECT_TRUE(Outbox().empty());
}

// The connection goes before his answer: the attempt fails, so that it goes
// through the server and his direct-only event is not held up behind it.
TEST_F(OutboxDelivery, AContactsConnectionGoingFailsHisDirectAttemptInFlight) {
  BCContact* ann = Online(kAnn);
  Queue(ann, EVT_MESSAGE, "m", EVENT_DIR_SEND_LATER_SERVER);
  Queue(ann, EVT_MESSAGE, "d", EVENT_DIR_SEND_LATER_DIRECT);
  SendLaterEventsToContact(ann);
  EXPECT_EQ(DirectSends(), 1u);
  FailContactRequests(kAnn);
  EXPECT_EQ(ThroughServer(), (std::vector<std::string>{"m"}));
  ServerAnswers("m", RESULT_DONE);
  SendLaterEventsToContact(ann);
  EXPECT_EQ(DirectSends(), 2u);
  PeerAnswers(ann, "d", RESULT_DONE);
  EXPECT_TRUE(Outbox().empty());
}

TEST_F(OutboxDelivery, AfterAFailedDirectAttemptAServerEventGoesThroughTheServer) {
  BCContact* ann = Online(kAnn);
  Queue(ann, EVT_MESSAGE, "m", EVENT_DIR_SEND_LATER_SERVER);
  SendNextLaterEvent();  // an on-line target: the direct way first
  EXPECT_EQ(DirectSends(), 1u);
  EXPECT_TRUE(ThroughServer().empty());
  PeerAnswers(ann, "m", RESULT_PEER_DISCONNECTED);
  EXPECT_EQ(DirectSends(), 1u);
  EXPECT_EQ(ThroughServer(), (std::vector<std::string>{"m"}));
  ServerAnswers("m", RESULT_DONE);
  EXPECT_TRUE(Outbox().empty());
}

TEST_F(OutboxDelivery, AFailedDirectOnlyEventWaitsForTheContactToComeOnlineAgain) {
  BCContact* ann = Online(kAnn);
  Queue(ann, EVT_MESSAGE, "m", EVENT_DIR_SEND_LATER_DIRECT);
  SendLaterEventsToContact(ann);
  PeerAnswers(ann, "m", RESULT_PEER_DISCONNECTED);
  SendLaterEventsToContact(ann);
  EXPECT_EQ(DirectSends(), 1u);
  EXPECT_TRUE(ThroughServer().empty());
  ReleaseHeldLaterEvents(kBob);
  SendLaterEventsToContact(ann);
  EXPECT_EQ(DirectSends(), 1u);
  ReleaseHeldLaterEvents(kAnn);  // he came on-line again
  SendLaterEventsToContact(ann);
  EXPECT_EQ(DirectSends(), 2u);
}

TEST_F(OutboxDelivery, DirectModeBecomesServerModeForTargetsOutOfDirectReach) {
  const struct {
    int kind;
    int mode;
  } rows[] = {{KIND_LISTED_OFFLINE, EVENT_DIR_SEND_LATER_DIRECT}, {KIND_NOT_IN_LIST, EVENT_DIR_SEND_LATER_SERVER},
              {KIND_RANDOM, EVENT_DIR_SEND_LATER_SERVER},         {KIND_WEB_MESSAGE, EVENT_DIR_SEND_LATER_SERVER},
              {KIND_AWAITING_AUTH, EVENT_DIR_SEND_LATER_SERVER},  {KIND_LISTED_ONLINE, EVENT_DIR_SEND_LATER_DIRECT}};
  for (const auto& row : rows) {
    BCContact target(row.kind, kAnn);
    BCEventRecord* e = Queue(&target, EVT_MESSAGE, "x", EVENT_DIR_SEND_LATER_DIRECT);
    EXPECT_EQ(e->m_direction, row.mode) << row.kind;
    EXPECT_EQ(e->m_number, kAnn);
  }
}

TEST_F(OutboxDelivery, QueuedRequestsReopenTheirSendWindowsAndDirectOnesCanBeDropped) {
  static std::vector<std::string> opened;
  opened.clear();
  // The chat request window opens with the request's text; the file
  // request's is not made, so that request stays queued.
  BCMessagingOps makers = MessagingOps();
  makers.MakeSendChatDialog = [](BCContact*, const char* text) { return opened.push_back(text), MadeWindow(); };
  makers.MakeSendFileDialog = [](BCContact*, HDROP, const char*, BCFileList*) { return static_cast<CWnd*>(nullptr); };
  ScopedOps<BCMessagingOps, InstallMessagingOps> scopedMakers(makers);
  BCMessagingOps windows = MessagingOps();
  windows.HistoryEventRemoved = [](CWnd*, BCEventRecord* e) { g_removed.push_back(e->m_text); };
  ScopedOps<BCMessagingOps, InstallMessagingOps> scoped(windows);
  BCContact* ann = Online(kAnn);
  CWnd history;
  history.CreateEx(0, nullptr, "History", 0, 0, 0, 0, 0, nullptr, nullptr);
  g_CurrentOwner->m_windows.Add(&history, WK_HISTORY, KEY_NONE, 1);
  Queue(ann, EVT_FILE_REQUEST, "file", EVENT_DIR_SEND_LATER_DIRECT);
  Queue(ann, EVT_CHAT_REQUEST, "chat", EVENT_DIR_SEND_LATER_DIRECT);
  Queue(ann, EVT_AUTH_REQUEST, "auth", EVENT_DIR_SEND_LATER_DIRECT);
  SendLaterEventsToContact(ann);
  EXPECT_EQ(opened, (std::vector<std::string>{"chat"}));
  EXPECT_EQ(Outbox(), (std::vector<std::string>{"file", "auth"}));
  DropDirectSendLaterEvents(ann);
  EXPECT_EQ(g_removed, (std::vector<std::string>{"chat", "file", "auth"}));
  EXPECT_TRUE(Outbox().empty());
  EXPECT_EQ(g_SendLaterStore.CountKey(static_cast<int>(kAnn)), 0);
  g_CurrentOwner->m_windows.Unregister(&history);
  history.DestroyWindow();
}

}  // namespace
}  // namespace coretest
