// Peer events through the core: the owner's direct requests answered by a
// real peer over loopback (final and interim answers, withdrawals), the
// client-window table and the relayed connect requests, and packets that
// must change nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCOutbox.h"
#include "core/BCPeerEvents.h"
#include "core/BCPeerSide.h"
#include "core/BCSessionEvents.h"
#include "core/CoreFixture.h"
#include "data/BCContact.h"
#include "data/BCOwner.h"
#include "net/BCPeerConnections.h"
#include "net/BCSessionCodes.h"
#include "net/BCSocketMessages.h"
#include "net/PeerHarness.h"
#include "support/EventWindows.h"

namespace coretest {
namespace {

constexpr DWORD kOwner = 5001;
constexpr DWORD kPeer = 6001;

// Stands where the main window's relay window would.
class Relay : public CWnd {
 public:
  // The window is created at once because PeerSideStart is given its handle. Peer events are then
  // handled while the test pumps messages.
  Relay() { CreateEx(0, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr); }
  ~Relay() override {
    if (m_hWnd) DestroyWindow();
  }

 protected:
  // Passes both kinds of message straight to the core's handlers with wParam and lParam untouched,
  // and leaves the rest to CWnd.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PEER_EVENT) {
      OnPeerEvent(wParam, lParam);
      return 1;
    }
    if (message == WM_CLIENT_REGISTRY) {
      OnClientWindowMessage(wParam, lParam);
      return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A request record as it waits for the peer's answer.
BCEventRecord* Queued(DWORD uin, int requestId, int type, const char* text) {
  auto* event = new BCMessageEvent(type, uin, text);
  // The user, this number and the type together are what FindPendingPeerRequest looks a request up
  // by. The caller still has to add the record to g_PendingPeerRequests.
  event->m_requestId = requestId;
  // Stands for a request the owner sent; a test in which the peer asked sets the direction to
  // received itself.
  event->m_direction = EVENT_DIR_SENT;
  return event;
}

// A peer packet as the sockets thread delivers it.
BCPacket* PeerPacket(WORD command, DWORD connectionUin, DWORD sender, int type, DWORD status, int requestId,
                     const char* text = "answer") {
  auto* p = new BCPacket;
  p->m_command = command;
  p->m_version = 6;
  // The packet names its sender twice: here the user whose connection it came over, and in the
  // first integer of the body the user it claims to speak for. Tests set the two apart to check
  // that such packets are dropped.
  p->m_uin = connectionUin;
  p->WriteInt(static_cast<int>(sender));
  p->WriteShort(static_cast<short>(type));
  p->WriteString(text);
  // The order of the writes is the layout the handler reads: sender, type, text, three integers, a
  // byte, the status and, last, the request number. Any packet cut short therefore lacks at least
  // part of the number.
  for (int i = 0; i < 3; ++i) p->WriteInt(0);
  p->WriteByte(4);
  p->WriteInt(static_cast<int>(status));
  p->WriteInt(requestId);
  return p;
}

class PeerEventsTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    owner = MakeOwner(kOwner);
    SetConnected(true);
    contact = AddListed(kPeer, KIND_LISTED_ONLINE, "peer");
    ReleaseHeldLaterEvents(0);
  }
  void TearDown() override {
    // The peer side stops first, and Pump then delivers what it had already posted, while the
    // relay window, owner and contact are still there to take it. The base teardown comes last.
    PeerSideStop(0);
    Pump();
    ReleaseHeldLaterEvents(0);
    CoreFixture::TearDown();
  }

  // Our peer manager, listening, with the relay as its receiver; the peer
  // listed as on-line at his address.
  void StartPeers() {
    // Zeroed so that the wait below sees this start and not the flag left by an earlier test.
    g_PeerManagerStarted = 0;
    ASSERT_TRUE(PeerSideStart(relay.m_hWnd));
    owner->m_ip = owner->m_realIp = peertest::Loopback();
    owner->m_connection = 4;
    g_ListenerRequestId = PeerSideConfigure(kOwner, owner->m_ip, owner->m_realIp, testsupport::FreeLoopbackPort(),
                                            0, 4, -1, -1, -1, 0, 0, 0, 0, nullptr, nullptr);
    // The start completes through events that arrive while messages are pumped, so the flag cannot
    // be checked right after PeerSideConfigure.
    ASSERT_TRUE(peertest::PumpUntil([&] { return g_PeerManagerStarted != 0; }));
    ASSERT_GT(peer.Start(), 0);
    // The contact is filled in after peer.Start, because the port the peer listens on is not known
    // before. Without address and port a direct message would have nowhere to go.
    contact->m_ip = contact->m_realIp = peer.owner.m_ip;
    contact->m_port = peer.port;
    contact->m_connection = 4;
    contact->m_protocolVersion = 6;
  }
  // A direct message to the peer: its request number, once he has it and
  // the sent request waits for his answer.
  short SendToPeer(const char* text) {
    short id = PeerSideSendEvent(contact, EVT_MESSAGE, text, EVF_NORMAL);
    size_t before = peer.Arrived(PEER_REQUEST).size();
    // Waits for both ends: the peer must have the request before he can answer it, and the owner's
    // side must have it pending before an answer can be matched.
    peertest::PumpUntil([&] {
      return peer.Arrived(PEER_REQUEST).size() > before && FindPendingPeerRequest(kPeer, id, EVT_MESSAGE) >= 0;
    });
    return id;
  }

  // Members are built in this order and destroyed in reverse, so the socket library is there
  // before the peer client and outlasts it.
  peertest::SocketLibrary library;
  BCOwner* owner = nullptr;
  BCContact* contact = nullptr;
  Relay relay;
  peertest::Client peer{kPeer, "peer-events-b"};
};

// ---- answers to the owner's direct requests ---------------------------------------------

TEST_F(PeerEventsTest, AnAnswerReachesItsWaitingWindowAndFilesTheRequest) {
  StartPeers();
  WaitingWindow window;
  short id = SendToPeer("hello");
  // The window can be registered only now, since the number comes from the send. No answer can
  // slip in before, because the test itself makes the peer reply on the next line.
  g_PendingRequests.Add(&window, static_cast<int>(kPeer), id, 0);
  peer.peers.SendEventReply(kOwner, EVT_MESSAGE, "thanks", 4, id);
  ASSERT_TRUE(peertest::PumpUntil([&] { return window.Count(WM_PEER_REPLY) == 1; }));
  ASSERT_EQ(window.records.size(), 1u);
  EXPECT_STREQ(window.records[0]->m_text, "thanks");
  // A final answer clears both lists, the waiting windows and the pending requests, and files the
  // request with the peer's status 4 as its result.
  EXPECT_FALSE(g_PendingRequests.Contains(static_cast<int>(kPeer), id));
  EXPECT_EQ(FindPendingPeerRequest(kPeer, id, EVT_MESSAGE), -1);
  ASSERT_EQ(contact->CountStoredEvents(), 1) << "filed in his history";
  EXPECT_EQ(static_cast<BCEventRecord*>(contact->m_storedEvents->GetAt(0))->m_result, 4);
}

TEST_F(PeerEventsTest, AnAnswerAfterTheWindowClosedStillFilesTheRequestWithThePeersStatus) {
  StartPeers();
  short id = SendToPeer("hello");
  // Were the answer taken for the outbox's, his outbox would be served.
  Queue(contact, EVT_MESSAGE, "waiting", EVENT_DIR_SEND_LATER_DIRECT);
  // No window was ever registered for this number, so the filing has to come from the pending
  // request alone, with status 14 carried over as its result.
  peer.peers.SendEventReply(kOwner, EVT_MESSAGE, "", 14, id);
  ASSERT_TRUE(peertest::PumpUntil([&] { return contact->CountStoredEvents() == 1; }));
  EXPECT_EQ(static_cast<BCEventRecord*>(contact->m_storedEvents->GetAt(0))->m_result, 14);
  EXPECT_EQ(Find("waiting")->m_requestId, 0) << "his outbox was not served";
}

TEST_F(PeerEventsTest, AnAnswerToAnOutboxEventServesTheOutbox) {
  StartPeers();
  Queue(contact, EVT_MESSAGE, "from the outbox", EVENT_DIR_SEND_LATER_DIRECT);
  Queue(contact, EVT_MESSAGE, "next", EVENT_DIR_SEND_LATER_DIRECT);
  size_t before = peer.Arrived(PEER_REQUEST).size();
  // Of the two queued events the first one is sent and given a request number; the second has to
  // wait for the answer.
  SendLaterEventsToContact(contact);
  // The number is read now because the event leaves the outbox once the answer is handled, and
  // Find would then return null.
  short id = static_cast<short>(Find("from the outbox")->m_requestId);
  ASSERT_NE(id, 0);
  ASSERT_TRUE(peertest::PumpUntil([&] { return peer.Arrived(PEER_REQUEST).size() > before; }));
  peer.peers.SendEventReply(kOwner, EVT_MESSAGE, "", 0, id);
  // The answer settles the event and his next one goes.
  ASSERT_TRUE(peertest::PumpUntil([&] { return Find("from the outbox") == nullptr; }));
  EXPECT_EQ(Outbox(), std::vector<std::string>{"next"});
  EXPECT_NE(Find("next")->m_requestId, 0) << "the outbox was served";
  EXPECT_EQ(contact->CountStoredEvents(), 1);
}

TEST_F(PeerEventsTest, AnInterimAnswerLeavesTheRequestPendingUntilTheFinalOne) {
  StartPeers();
  WaitingWindow window;
  short id = SendToPeer("hello");
  g_PendingRequests.Add(&window, static_cast<int>(kPeer), id, 0);
  // A hold reply informs the window but takes nothing off either list, so the same number can
  // still be answered. The later final reply gives the window its second message, clears both
  // entries and files the request once.
  peer.peers.SendHoldReply(kOwner, EVT_MESSAGE, "later", 12, id);
  ASSERT_TRUE(peertest::PumpUntil([&] { return window.Count(WM_PEER_REPLY) == 1; }));
  EXPECT_TRUE(g_PendingRequests.Contains(static_cast<int>(kPeer), id));
  EXPECT_NE(FindPendingPeerRequest(kPeer, id, EVT_MESSAGE), -1);
  peer.peers.SendEventReply(kOwner, EVT_MESSAGE, "now", 0, id);
  ASSERT_TRUE(peertest::PumpUntil([&] { return window.Count(WM_PEER_REPLY) == 2; }));
  EXPECT_FALSE(g_PendingRequests.Contains(static_cast<int>(kPeer), id));
  EXPECT_EQ(contact->CountStoredEvents(), 1);
}

TEST_F(PeerEventsTest, AnAnswerRefusedAsBusyLeavesTheRequestForTheWindowToDecide) {
  StartPeers();
  WaitingWindow window;
  short id = SendToPeer("hello");
  g_PendingRequests.Add(&window, static_cast<int>(kPeer), id, 0);
  peer.peers.SendEventReply(kOwner, EVT_MESSAGE, "busy", PEER_STATUS_OCCUPIED_REFUSED, id);
  ASSERT_TRUE(peertest::PumpUntil([&] { return window.Count(WM_PEER_REPLY) == 1; }));
  // The window received the answer, yet the request is not filed: with this status the outcome is
  // left open until the window acts on it.
  EXPECT_EQ(contact->CountStoredEvents(), 0);
}

TEST_F(PeerEventsTest, AWithdrawalMarksTheRequestAndTellsTheWindowOnlyAtTheHead) {
  StartPeers();
  // The request itself is not looked at again; it is sent for the connection it opens.
  SendToPeer("so the peer has a connection to answer on");
  WaitingWindow events;
  contact->m_windows.Add(&events, WK_INCOMING_EVENT, KEY_NONE, 0);
  auto* head = new BCChatRequestEvent(kPeer, "first");
  // The numbers -5 and -6 tell the two requests apart for the withdrawals, and the times five
  // minutes apart agree with "first" standing at the head of the queue.
  head->m_requestId = -5;
  head->m_time = BCTime(2026, 5, 1, 10, 0, 0, -1);
  auto* behind = new BCChatRequestEvent(kPeer, "second");
  behind->m_requestId = -6;
  behind->m_time = BCTime(2026, 5, 1, 10, 5, 0, -1);
  contact->QueueUnreadEvent(head);
  contact->QueueUnreadEvent(behind);
  ASSERT_EQ(contact->GetFirstUnreadEvent(), head);

  // The request behind the head is withdrawn first, while the head still stands in front of it. It
  // gets its result, but the window, which concerns the head, hears nothing.
  peer.peers.CancelChatRequest(kOwner, -6);
  ASSERT_TRUE(peertest::PumpUntil([&] { return behind->m_result == EVENT_WITHDRAWN; }));
  EXPECT_EQ(head->m_result, -1);
  EXPECT_EQ(events.Count(WM_SEND_RESULT), 0) << "behind the head: marked only";

  peer.peers.CancelChatRequest(kOwner, -5);
  ASSERT_TRUE(peertest::PumpUntil([&] { return head->m_result == EVENT_WITHDRAWN; }));
  // The mark on the request may be seen before the window's message has been handled, so the
  // messages are pumped once more before counting.
  Pump();
  ASSERT_EQ(events.Count(WM_SEND_RESULT), 1);
  EXPECT_EQ(events.Last(WM_SEND_RESULT)->wParam, static_cast<WPARAM>(RESULT_CANCELLED));
  // The window is local to the test, so it leaves the contact's list before it is destroyed.
  contact->m_windows.Unregister(&events);
}

TEST_F(PeerEventsTest, ADirectMessageFromTheListedPeerIsQueuedAndAcknowledged) {
  StartPeers();
  SendToPeer("hello");
  // The owner as the peer would have him in his own list: a contact with the owner's number,
  // address and listening port, which is what the peer's SendEvent needs to reach him.
  BCContact us(KIND_LISTED_ONLINE, kOwner, "owner");
  us.m_port = owner->m_port;
  us.m_ip = us.m_realIp = owner->m_ip;
  us.m_connection = 4;
  us.m_protocolVersion = 6;
  peer.peers.SendEvent(&us, EVT_MESSAGE, "hi there", EVF_NORMAL);
  ASSERT_TRUE(peertest::PumpUntil([&] { return contact->HasUnreadEvents(); }));
  EXPECT_STREQ(contact->GetFirstUnreadEvent()->m_text, "hi there");
  ASSERT_TRUE(peertest::PumpUntil([&] { return !peer.Arrived(PEER_ACK).empty(); })) << "the sender hears back";
}

// ---- packets that change nothing -------------------------------------------------------------

TEST_F(PeerEventsTest, AnswersAndWithdrawalsSpeakingForAnotherUserAreDropped) {
  // No network is used here: packets go straight into OnPeerEvent. Window, pending request and
  // queued chat request all carry -7, so the wrong connection is the one thing that keeps the
  // packets from matching.
  WaitingWindow window;
  g_PendingRequests.Add(&window, static_cast<int>(kPeer), -7, 0);
  g_PendingRequests.Add(&window, 1, -7, 0);
  g_PendingPeerRequests.Add(Queued(kPeer, -7, EVT_MESSAGE, "hello"));
  auto* queued = new BCChatRequestEvent(kPeer, "chat");
  queued->m_requestId = -7;
  contact->QueueUnreadEvent(queued);
  // Each names the listed peer, but arrives over another user's connection.
  for (WORD command : {PEER_ACK, PEER_REPLY_RECORD, PEER_CANCEL}) {
    int type = command == PEER_CANCEL ? EVT_CHAT_REQUEST : EVT_MESSAGE;
    BCPacket* p = PeerPacket(command, 7777, kPeer, type, 0, -7);
    // A withdrawal has a longer layout than an answer, with a second text and two more integers
    // before the number. It is rebuilt in full, because a packet in the answer layout could be
    // dropped for being too short, and the sender check would go untested.
    if (command == PEER_CANCEL) {
      delete p;
      p = new BCPacket;
      p->m_command = PEER_CANCEL;
      p->m_uin = 7777;
      p->WriteInt(static_cast<int>(kPeer));
      p->WriteShort(EVT_CHAT_REQUEST);
      p->WriteString("");
      for (int i = 0; i < 3; ++i) p->WriteInt(0);
      p->WriteByte(4);
      p->WriteInt(0);
      p->WriteString("");
      p->WriteInt(0);
      p->WriteInt(0);
      p->WriteInt(-7);
    }
    OnPeerEvent(PEER_EVT_PACKET, reinterpret_cast<LPARAM>(p));
  }
  Pump();
  // Nothing was sent to the window, both lists still hold the number, and the queued request keeps
  // its initial result of -1.
  EXPECT_TRUE(window.seen.empty());
  EXPECT_TRUE(g_PendingRequests.Contains(static_cast<int>(kPeer), -7));
  EXPECT_NE(FindPendingPeerRequest(kPeer, -7, EVT_MESSAGE), -1);
  EXPECT_EQ(queued->m_result, -1);
  g_PendingRequests.Unregister(&window);
}

TEST_F(PeerEventsTest, AnInterimAnswerReachesOnlyWindowsWaitingOnThatPeer) {
  WaitingWindow server, other, mine;
  g_PendingRequests.Add(&server, 0, -8, 0);
  g_PendingRequests.Add(&other, 6002, -8, 0);
  g_PendingRequests.Add(&mine, static_cast<int>(kPeer), -8, 0);
  // The three windows wait on the same number, -8, under user 0, user 6002 and the peer.
  // Connection and body both name the peer, so the packet is valid and the user decides who hears
  // of it.
  OnPeerEvent(PEER_EVT_PACKET, reinterpret_cast<LPARAM>(PeerPacket(PEER_REPLY_RECORD, kPeer, kPeer, 1, 12, -8)));
  Pump();
  EXPECT_TRUE(server.seen.empty());
  EXPECT_TRUE(other.seen.empty());
  EXPECT_EQ(mine.Count(WM_PEER_REPLY), 1);
  for (CWnd* w : {static_cast<CWnd*>(&server), static_cast<CWnd*>(&other), static_cast<CWnd*>(&mine)})
    g_PendingRequests.Unregister(w);
}

TEST_F(PeerEventsTest, EveryAnswerCutShortChangesNothing) {
  WaitingWindow window;
  g_PendingRequests.Add(&window, static_cast<int>(kPeer), -9, 0);
  g_PendingPeerRequests.Add(Queued(kPeer, -9, EVT_MESSAGE, "hello"));
  for (WORD command : {PEER_ACK, PEER_REPLY_RECORD, PEER_CANCEL, PEER_REQUEST}) {
    std::unique_ptr<BCPacket> whole(PeerPacket(command, kPeer, kPeer, EVT_MESSAGE, 0, -9));
    int length = whole->Tell();
    // Tries each length from 0 to one byte short of the whole packet, so the cut falls once inside
    // or before every field.
    for (int n = 0; n < length; ++n) {
      // The command is set again on the copy, so that each cut is handled as the packet it was
      // taken from.
      BCPacket* cut = CutCopy(*whole, n);
      cut->m_command = command;
      OnPeerEvent(PEER_EVT_PACKET, reinterpret_cast<LPARAM>(cut));
    }
  }
  // Over-long texts.
  std::string longText(600, 'x');
  for (WORD command : {PEER_ACK, PEER_REPLY_RECORD, PEER_REQUEST})
    OnPeerEvent(PEER_EVT_PACKET,
                reinterpret_cast<LPARAM>(PeerPacket(command, kPeer, kPeer, EVT_MESSAGE, 0, -9, longText.c_str())));
  // Unknown peer commands and events.
  for (WORD command : {0, 1999, 2001, 2070, 65535})
    OnPeerEvent(PEER_EVT_PACKET, reinterpret_cast<LPARAM>(PeerPacket(command, kPeer, kPeer, 77, 0, -9)));
  OnPeerEvent(999, reinterpret_cast<LPARAM>(new BCPacket));
  Pump();
  EXPECT_TRUE(window.seen.empty());
  // The valid request is still waiting under -9 after all of this, so none of the packets was
  // taken for its answer.
  EXPECT_TRUE(g_PendingRequests.Contains(static_cast<int>(kPeer), -9));
  EXPECT_NE(FindPendingPeerRequest(kPeer, -9, EVT_MESSAGE), -1);
  EXPECT_FALSE(contact->HasUnreadEvents());
  g_PendingRequests.Unregister(&window);
}

TEST_F(PeerEventsTest, AStatusTextAnswerReachesTheWindowThatAskedForIt) {
  WaitingWindow asking;
  // Status text answers find their window through the contact's own list, under the type that was
  // asked for, and not through g_PendingRequests. The second packet has another type, so this
  // window must not get it.
  contact->m_windows.Add(&asking, EVT_NA_MESSAGE_REQUEST, KEY_NONE, 0);
  OnPeerEvent(PEER_EVT_PACKET,
              reinterpret_cast<LPARAM>(PeerPacket(PEER_ACK, kPeer, kPeer, EVT_NA_MESSAGE_REQUEST, 14, -11, "out")));
  OnPeerEvent(PEER_EVT_PACKET,
              reinterpret_cast<LPARAM>(PeerPacket(PEER_ACK, kPeer, kPeer, EVT_AWAY_MESSAGE_REQUEST, 4, -12, "none")));
  Pump();
  ASSERT_EQ(asking.records.size(), 1u) << "no window asked for the away text";
  EXPECT_STREQ(asking.records[0]->m_text, "out");
  contact->m_windows.Unregister(&asking);
}

TEST_F(PeerEventsTest, TheOwnersSentAnswerSettlesTheRequestItAnswered) {
  struct {
    int code;
    int filed;
  } cases[] = {{PEER_EVT_REPLIED, 1}, {PEER_EVT_REPLY_FAILED, 0}};
  for (const auto& c : cases) {
    // Counted anew in each round, because the first round files one request: the second starts at
    // 1 and must stay at 1.
    int before = contact->CountStoredEvents();
    auto* request = Queued(kPeer, -13, EVT_MESSAGE, "his request");
    // Here the peer asked and the owner answers, so the record is turned from sent to received.
    request->m_direction = EVENT_DIR_RECEIVED;
    g_PendingPeerRequests.Add(request);
    WaitingWindow window;
    g_PendingRequests.Add(&window, static_cast<int>(kPeer), -13, 0);
    // The packet is addressed to the peer while its body names the owner as sender, as it would be
    // for an answer going out.
    auto* sent = new BCPeerPacket(kPeer, PEER_ACK);
    sent->WriteInt(static_cast<int>(kOwner));
    sent->WriteShort(EVT_MESSAGE);
    sent->WriteString("my answer");
    for (int i = 0; i < 3; ++i) sent->WriteInt(0);
    sent->WriteByte(4);
    sent->WriteInt(0);
    sent->WriteInt(-13);
    OnPeerEvent(static_cast<WPARAM>(c.code), reinterpret_cast<LPARAM>(sent));
    // Whether the sending worked or failed, the request leaves both lists; only a sent answer
    // files it, with EVENT_ANSWERED as its result.
    EXPECT_EQ(FindPendingPeerRequest(kPeer, -13, EVT_MESSAGE), -1) << c.code;
    EXPECT_FALSE(g_PendingRequests.Contains(static_cast<int>(kPeer), -13));
    ASSERT_EQ(contact->CountStoredEvents(), before + c.filed) << c.code;
    if (c.filed) {
      EXPECT_EQ(static_cast<BCEventRecord*>(contact->m_storedEvents->GetAt(before))->m_result, EVENT_ANSWERED);
    }
  }
}

// ---- client windows and relayed connect requests ------------------------------------------------

class ClientWindowsTest : public PeerEventsTest {
 protected:
  static void Registry(WPARAM code, BCPacket* packet) {
    OnClientWindowMessage(code, reinterpret_cast<LPARAM>(packet));
  }
  static BCPacket* Registration(DWORD id, HWND window) {
    auto* p = new BCPacket;
    p->WriteInt(static_cast<int>(id));
    // The handle is narrowed to 32 bits because the packet field has four bytes; FindClientWindow
    // must still give back the same handle.
    p->WriteInt(static_cast<int>(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(window))));
    return p;
  }
  // Builds the server's relayed connect request: user, address, port, a byte, the id of the client
  // window meant, the manager port and the version. The last three decide which window gets it.
  static BCPacket* Relay350(DWORD uin, DWORD target, DWORD managerPort, WORD version) {
    BCPacket* p = ServerPacket(350);
    p->WriteInt(static_cast<int>(uin));
    p->WriteInt(0x0100007F);
    p->WriteInt(4100);
    p->WriteByte(4);
    p->WriteInt(static_cast<int>(target));
    p->WriteInt(static_cast<int>(managerPort));
    p->WriteShort(static_cast<short>(version));
    return p;
  }
  static void Dispatch(BCPacket* packet) { OnServerEvent(SESSION_EVT_PACKET, reinterpret_cast<LPARAM>(packet)); }
  // The connection-control requests a window got: (code, lParam).
  struct Control : public CWnd {
    Control() { CreateEx(0, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr); }
    // The window owns the packets that came with its connect requests and frees them here, so
    // tests may read them but not delete them.
    ~Control() override {
      for (BCPacket* p : packets) delete p;
      DestroyWindow();
    }
    std::vector<std::pair<WPARAM, LPARAM>> seen;
    std::vector<BCPacket*> packets;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message != WM_CONNECTION_CONTROL) return CWnd::WindowProc(message, wParam, lParam);
      seen.emplace_back(wParam, lParam);
      // Only a connect request carries a packet in lParam. For CLIENT_GIVE_UP it is the user's
      // number, which must not be kept and deleted as a pointer.
      if (wParam == CLIENT_CONNECT) packets.push_back(reinterpret_cast<BCPacket*>(lParam));
      return 0;
    }
  };
};

TEST_F(ClientWindowsTest, TheSocketsWindowRegistersItselfUnderIdZero) {
  StartPeers();
  // The registration arrives as a message at the relay window, so it takes effect once messages
  // have been pumped.
  Pump();
  EXPECT_EQ(FindClientWindow(0), g_PeerConnections->GetWindow());
}

TEST_F(ClientWindowsTest, RegistrationsComeAndGo) {
  Control a, b;
  Registry(4, Registration(4200, a.m_hWnd));
  Registry(4, Registration(4201, b.m_hWnd));
  EXPECT_EQ(FindClientWindow(4200), a.m_hWnd);
  EXPECT_EQ(FindClientWindow(4201), b.m_hWnd);
  // Code 3 takes the id directly in lParam, whereas code 4 takes a packet with id and window.
  OnClientWindowMessage(3, 4200);
  EXPECT_EQ(FindClientWindow(4200), nullptr);
  EXPECT_EQ(FindClientWindow(4201), b.m_hWnd);
  OnClientWindowMessage(3, 9999);
  // Removing the unknown id 9999 leaves the table alone: of the two registered windows one was
  // removed, so one remains.
  EXPECT_EQ(g_ClientWindows.GetCount(), 1);
  Registry(4, new BCPacket);  // cut: nothing registered
  EXPECT_EQ(g_ClientWindows.GetCount(), 1);
}

TEST_F(ClientWindowsTest, ReverseRequestsGoToTheServerOrGiveUpAtTheirWindow) {
  Control chat;
  Registry(4, Registration(4300, chat.m_hWnd));
  // A request with a sequence word and number 0 or 1: the window gives up.
  auto* giveUp = new BCPacket;
  // The sequence word names the window to tell, here 4300, and the body names the peer, who comes
  // back as the message's lParam.
  giveUp->m_sequence = 4300;
  giveUp->m_requestId = 1;
  giveUp->WriteInt(static_cast<int>(kPeer));
  Registry(11, giveUp);
  Pump();
  ASSERT_EQ(chat.seen.size(), 1u);
  EXPECT_EQ(chat.seen[0], std::make_pair(CLIENT_GIVE_UP, static_cast<LPARAM>(kPeer)));
  // Otherwise it is relayed to the server as 350.
  auto* reverse = new BCPacket;
  // With number 2 the request is past the give-up values 0 and 1, so the same window does not hear
  // of it and the server gets it instead.
  reverse->m_requestId = 2;
  reverse->WriteInt(static_cast<int>(kPeer));
  reverse->WriteInt(0x0100007F);
  reverse->WriteInt(4100);
  reverse->WriteByte(4);
  reverse->WriteInt(0);
  reverse->WriteInt(4300);
  reverse->WriteShort(4);
  Registry(11, reverse);
  auto sent = Commands(CMD_CLIENT_RELAY_REQUEST);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Dword(0), kPeer);
  // Code 12 (and any other): the refusal 360 with the three values.
  auto* failed = new BCPacket;
  // The three values must reach the server in the order written: peer, 4400, 4300, found at
  // offsets 0, 4 and 8.
  for (DWORD v : {kPeer, 4400u, 4300u}) failed->WriteInt(static_cast<int>(v));
  Registry(12, failed);
  auto refused = Commands(CMD_CLIENT_RELAY_REFUSAL);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].Dword(0), kPeer);
  EXPECT_EQ(refused[0].Dword(4), 4400u);
  EXPECT_EQ(refused[0].Dword(8), 4300u);
}

TEST_F(ClientWindowsTest, ARelayedRequestReachesItsClientWindowOrIsRefused) {
  Control chat, sockets;
  Registry(4, Registration(4500, chat.m_hWnd));
  struct {
    DWORD target, managerPort;
    WORD version;
    bool withSocketsWindow;
    Control* reached;  // null: refused
  } cases[] = {
      {4500, 4600, 4, true, &chat},      // a chat window's own id
      {4500, 4600, 1, true, &sockets},   // an old peer: the Sockets Window (id 0)
      {4500, 0, 4, true, &sockets},      // no manager port: the same
      {4500, 4600, 1, false, nullptr},   // no id 0 registered: refused at once
      {4999, 4600, 4, true, nullptr},    // nobody has that id
  };
  for (const auto& c : cases) {
    // The windows and the sink are shared by the cases, so what the previous case left is cleared
    // before counting.
    chat.seen.clear();
    sockets.seen.clear();
    m_sink.commands.clear();
    // Id 0 is registered for the cases that want it and removed at the end of the round, so the
    // fourth case really finds no sockets window.
    if (c.withSocketsWindow) Registry(4, Registration(0, sockets.m_hWnd));
    Dispatch(Relay350(kPeer, c.target, c.managerPort, c.version));
    Pump();
    if (c.reached) {
      ASSERT_EQ(c.reached->seen.size(), 1u) << c.target << " v" << c.version;
      EXPECT_EQ(c.reached->seen[0].first, CLIENT_CONNECT);
      BCPacket* request = c.reached->packets.back();
      // Reading starts from the beginning, so the whole body is checked in order.
      request->Seek(0);
      EXPECT_EQ(static_cast<DWORD>(request->ReadInt()), kPeer);
      EXPECT_EQ(request->ReadInt(), 0x0100007F);
      EXPECT_EQ(request->ReadInt(), 4100);
      EXPECT_EQ(request->ReadByte(), 4);
      // A chat window gets the target and manager port as sent, 4500 and 4600. When the request
      // falls to the sockets window both are replaced by 0, even where the packet named 4500; the
      // version passes unchanged.
      EXPECT_EQ(static_cast<DWORD>(request->ReadInt()), c.reached == &chat ? c.target : 0u);
      EXPECT_EQ(static_cast<DWORD>(request->ReadInt()), c.reached == &chat ? c.managerPort : 0u);
      EXPECT_EQ(request->ReadShort(), static_cast<short>(c.version));
      EXPECT_TRUE(Commands(CMD_CLIENT_RELAY_REFUSAL).empty());
    } else {
      EXPECT_TRUE(chat.seen.empty());
      EXPECT_TRUE(sockets.seen.empty());
      auto refused = Commands(CMD_CLIENT_RELAY_REFUSAL);
      ASSERT_EQ(refused.size(), 1u) << c.target << " v" << c.version;
      EXPECT_EQ(refused[0].Dword(0), kPeer);
    }
    if (c.withSocketsWindow) OnClientWindowMessage(3, 0);
  }
}

TEST_F(ClientWindowsTest, ARefusalReachesTheClientWindowItNames) {
  Control chat, sockets;
  Registry(4, Registration(4700, chat.m_hWnd));
  Registry(4, Registration(0, sockets.m_hWnd));
  auto refusal = [](DWORD id, DWORD second) {
    BCPacket* p = ServerPacket(360);
    for (DWORD v : {kPeer, id, second}) p->WriteInt(static_cast<int>(v));
    return p;
  };
  // The refusal holds the peer, an id and a second value. With a second value of 1 it goes to the
  // named id 4700; with 0 the id is passed over and window 0 is told.
  Dispatch(refusal(4700, 1));
  Dispatch(refusal(4700, 0));  // no second port: id 0
  Pump();
  ASSERT_EQ(chat.seen.size(), 1u);
  EXPECT_EQ(chat.seen[0], std::make_pair(CLIENT_GIVE_UP, static_cast<LPARAM>(kPeer)));
  ASSERT_EQ(sockets.seen.size(), 1u);
  EXPECT_EQ(sockets.seen[0].first, CLIENT_GIVE_UP);
  // A 350 the server never took: the asking window gives up.
  BCPacket* sent = ServerPacket(350);
  for (DWORD v : {kPeer, 1u, 2u}) sent->WriteInt(static_cast<int>(v));
  sent->WriteByte(4);
  sent->WriteInt(0);
  // The asking window's id stands after three integers, a byte and one more integer. It is how the
  // failed command finds its way back to the chat window.
  sent->WriteInt(4700);
  sent->WriteShort(4);
  OnServerEvent(SESSION_EVT_COMMAND_FAILED, reinterpret_cast<LPARAM>(sent));
  Pump();
  ASSERT_EQ(chat.seen.size(), 2u);
  EXPECT_EQ(chat.seen[1], std::make_pair(CLIENT_GIVE_UP, static_cast<LPARAM>(kPeer)));
}

TEST_F(ClientWindowsTest, RelayPacketsCutShortChangeNothing) {
  Control chat;
  // The window takes id 0 and the request below has version 1, so the complete packet would have
  // reached it. Its silence therefore shows that the cut ones were turned down.
  Registry(4, Registration(0, chat.m_hWnd));
  std::unique_ptr<BCPacket> request(Relay350(kPeer, 0, 0, 1));
  for (int n = 0; n < request->Tell(); ++n) Dispatch(CutCopy(*request, n));
  // The body is three integers, 12 bytes, so the loop covers every length short of a whole
  // refusal.
  for (int n = 0; n < 12; ++n) {
    BCPacket* p = ServerPacket(360);
    for (DWORD v : {kPeer, 0u, 0u}) p->WriteInt(static_cast<int>(v));
    Dispatch(CutCopy(*p, n));
    delete p;
  }
  for (int n = 0; n < 12; ++n) {
    auto* p = new BCPacket;
    for (DWORD v : {kPeer, 1u, 2u}) p->WriteInt(static_cast<int>(v));
    // The handler is given the cut copy; the original stays with the test and is deleted on the
    // next line.
    Registry(12, CutCopy(*p, n));
    delete p;
  }
  Pump();
  EXPECT_TRUE(chat.seen.empty());
  // The third loop would have sent refusals to the server had a cut packet been accepted, so the
  // sink is checked as well as the window.
  EXPECT_TRUE(Commands(CMD_CLIENT_RELAY_REFUSAL).empty());
}

}  // namespace
}  // namespace coretest
