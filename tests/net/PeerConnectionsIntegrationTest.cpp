// Two clients in one process, each with its own sockets thread, object
// namespace and recording window, talking over loopback; and scripted peers
// that expect the bytes of a given protocol version.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "data/BCPrefs.h"
#include "net/BCPeerPacketCodec.h"
#include "net/BCTcpSocket.h"
#include "net/BCSocketsThread.h"
#include "net/BCSocketsWnd.h"
#include "net/PeerHarness.h"
#include "support/RawPeer.h"
#include "platform/kernel/WinClock.h"

using namespace peertest;

namespace {

// Drives real peer connections over loopback, between two clients or between a client and a raw
// socket that plays the peer. A test queues calls on a client's peers object, that client's
// sockets thread does the work, and its reports come back as window messages which the recorder
// keeps and PumpUntil waits for on the test's own thread. Nothing is finished when a call returns,
// so a test waits for a report before it relies on it, and uses PumpFor to show that nothing more
// comes. The later tests move a virtual clock and run the periodic sweeps by hand.
constexpr DWORD kUinA = 100001;
constexpr DWORD kUinB = 200002;

// Both clients run in this process and share its globals, above all g_AllowSecureClientsOnly, so
// setting that affects A and B alike.
class TwoClients : public testing::Test {
 protected:
  void SetUp() override {
    g_AllowSecureClientsOnly = 0;
    a.Start();
    b.Start();
    // Contact copies a client's port into the contact it makes, so both listeners must be open
    // before a test begins.
    ASSERT_GT(a.port, 0);
    ASSERT_GT(b.port, 0);
  }
  void TearDown() override { g_AllowSecureClientsOnly = 0; }

  // Takes over the bare record it is given and returns it loaded, so callers can pass new
  // directly.
  std::unique_ptr<BCEventRecord> LoadAs(const std::shared_ptr<BCPacket>& p, BCEventRecord* record) {
    std::unique_ptr<BCEventRecord> r(record);
    r->LoadFromPacket(p.get(), 0);
    return r;
  }

  // Declared first, so that it exists before the clients open sockets and goes only after they are
  // destroyed.
  SocketLibrary library;
  Client a{kUinA, "client-a"};
  Client b{kUinB, "client-b"};
};

// The four requests share one connection, so they arrive in the order they were made and can be
// told apart by index.
TEST_F(TwoClients, RequestsArriveWithTheirFieldsAndTheSendersUin) {
  BCContact* toB = a.Contact(b);
  toB->m_phoneLocations.m_lastUpdate = 31;
  short msg = a.peers.SendEvent(toB, EVT_MESSAGE, "hello", 0);
  short file = a.peers.SendFileRequest(toB, "files", "x.bin", 99, 0);
  short chat = a.peers.SendChatRequest(toB, "chat?", 4000, "Room", 40000, 0);
  short phone = a.peers.RequestPhoneDetails(toB, 0);
  // Waits for both ends: arrival at B does not mean that A's own report has been handled yet.
  ASSERT_TRUE(PumpUntil([&] { return b.Arrived().size() == 4 && a.Events(PEER_EVT_SENT) == 4; }));
  auto arrived = b.Arrived();
  for (auto& p : arrived) EXPECT_EQ(p->m_uin, kUinA) << "delivered with the connection's UIN";
  auto m = LoadAs(arrived[0], new BCMessageEvent);
  EXPECT_STREQ(m->m_text, "hello");
  EXPECT_EQ(m->m_requestId, msg);
  EXPECT_EQ(m->m_number, kUinA);
  auto f = LoadAs(arrived[1], new BCFileRequestEvent);
  EXPECT_STREQ(static_cast<BCFileRequestEvent&>(*f).m_fileNames, "x.bin");
  EXPECT_EQ(f->m_requestId, file);
  auto c = LoadAs(arrived[2], new BCChatRequestEvent);
  EXPECT_STREQ(static_cast<BCChatRequestEvent&>(*c).m_chatText, "Room");
  // 40000 is above 32767, so it would come back negative if it were cut to a signed short.
  EXPECT_EQ(static_cast<BCChatRequestEvent&>(*c).m_reply2, 40000);
  EXPECT_EQ(c->m_requestId, chat);
  auto d = LoadAs(arrived[3], new BCPhoneDetailsRequestEvent);
  EXPECT_EQ(static_cast<BCPhoneDetailsRequestEvent&>(*d).m_updateStamp, 31);
  EXPECT_EQ(d->m_requestId, phone);
  // B never connected to A; it finds the incoming connection by the UIN that A gave when it
  // connected.
  EXPECT_EQ(b.peers.FindConnection(kUinA), 1);

  // B answers on the connection the requests came on.
  BCContact* toA = b.Contact(a);
  b.peers.SendEventReply(kUinA, EVT_MESSAGE, "got it", 0, msg);
  b.peers.ReplyFileRequest(kUinA, "yes", 0, file, 5555, 7);
  b.peers.SendHoldReply(kUinA, EVT_CHAT_REQUEST, "wait", 0, chat);
  b.peers.SendPhoneDetails(toA, nullptr, 0, phone, "none", 1);
  // A cancel is posted as a reply, so B's window gets PEER_EVT_REPLIED for it where the four calls
  // above give PEER_EVT_SENT.
  b.peers.CancelChatRequest(kUinA, chat);
  // B's own reports come to its window on their own way.
  ASSERT_TRUE(PumpUntil([&] {
    // At least, not exactly, so that a surplus report fails the exact checks below with its count
    // instead of running into a timeout here.
    return a.Arrived().size() == 5 && b.Events(PEER_EVT_SENT) >= 4 && b.Events(PEER_EVT_REPLIED) >= 1;
  }));
  auto answers = a.Arrived();
  EXPECT_EQ(answers[0]->m_command, PEER_ACK);
  auto r = LoadAs(answers[0], new BCMessageEvent);
  EXPECT_EQ(r->m_requestId, msg);
  EXPECT_STREQ(r->m_text, "got it");
  auto rf = LoadAs(answers[1], new BCFileRequestEvent);
  EXPECT_EQ(static_cast<BCFileRequestEvent&>(*rf).m_port, 5555);
  EXPECT_EQ(answers[2]->m_command, PEER_REPLY_RECORD);
  auto pd = LoadAs(answers[3], new BCPhoneDetailsReplyEvent);
  EXPECT_EQ(static_cast<BCPhoneDetailsReplyEvent&>(*pd).m_noDetails, 1);
  EXPECT_EQ(answers[4]->m_command, PEER_CANCEL);
  EXPECT_EQ(b.Events(PEER_EVT_SENT), 4) << "the answers on the existing connection and the phone details";
  EXPECT_EQ(b.Events(PEER_EVT_REPLIED), 1) << "the cancel";
}

// The first send starts the connect and the others are made before it can be relied on to be done.
// Packets parked meanwhile must go out in the order they were queued.
TEST_F(TwoClients, SendsMadeWhileConnectingGoOutInOrder) {
  BCContact* toB = a.Contact(b);
  for (const char* text : {"one", "two", "three", "four"}) a.peers.SendEvent(toB, EVT_MESSAGE, text, 0);
  ASSERT_TRUE(PumpUntil([&] { return b.Arrived().size() == 4; }));
  const char* expected[] = {"one", "two", "three", "four"};
  auto arrived = b.Arrived();
  for (size_t i = 0; i < 4; ++i) EXPECT_STREQ(LoadAs(arrived[i], new BCMessageEvent)->m_text, expected[i]);
  // The sender's reports may still be on their way when the last one arrives.
  ASSERT_TRUE(PumpUntil([&] { return a.recorder.All(WM_PEER_EVENT, PEER_EVT_SENT).size() >= 4; }));
  // Each report brings back the packet it is about, so the order of the reports can be checked by
  // their texts as well.
  auto sent = a.recorder.All(WM_PEER_EVENT, PEER_EVT_SENT);
  ASSERT_EQ(sent.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_STREQ(LoadAs(sent[i]->packet, new BCMessageEvent)->m_text, expected[i]);
}

TEST_F(TwoClients, ARefusedConnectReturnsEachParkedPacket) {
  BCContact* nobody = a.Contact(b);
  int port = 0;
  { RawSocket gone = RawSocket::Listen(&port); }  // closed: nobody listens there
  // The port was free a moment ago and its listener is closed again, so the connect is refused at
  // once instead of timing out.
  nobody->m_port = port;
  a.peers.SendEvent(nobody, EVT_MESSAGE, "1", 0);
  a.peers.SendEvent(nobody, EVT_MESSAGE, "2", 0);
  // One report for each packet, not one for the failed connect, so the interface can deal with
  // every message by itself.
  ASSERT_TRUE(PumpUntil([&] { return a.Events(PEER_EVT_NOT_SENT) == 2; }));
  EXPECT_EQ(a.Events(PEER_EVT_SENT), 0);
  // That report is for a connection that was once open, and this one never was.
  EXPECT_EQ(a.Events(PEER_EVT_CONNECTION_FAILED), 0);
}

// A contact whose address is not known has zeros there. The send must fail with a report and not
// be tried.
TEST_F(TwoClients, AddressZeroIsNeverConnectedTo) {
  BCContact* zero = a.Contact(b);
  zero->m_ip = zero->m_realIp = 0;
  a.owner.m_ip = a.owner.m_realIp = Loopback(2);  // not equal, so the peer's own address is used
  a.peers.SendEvent(zero, EVT_MESSAGE, "x", 0);
  ASSERT_TRUE(PumpUntil([&] { return a.Events(PEER_EVT_NOT_SENT) == 1; }));
  // Gives a stray connection time to show itself before B is found empty.
  PumpFor(100);
  EXPECT_TRUE(b.Arrived().empty());
}

// Walks one parked request after another through the three ways it can end: a reply under its id,
// a cancel, and a stop. Only the stop hands the packet back to the interface.
TEST_F(TwoClients, AReplyToAParkedRequestFailsAndGivesUpTheHalfOpenConnection) {
  // A firewalled peer at another address: the attempt waits for him (code 11
  // reported), and the request stays parked.
  BCContact* fw = a.Contact(b, 1);
  fw->m_ip = fw->m_realIp = Loopback(3);
  // The id is kept because the reply below must carry it to be matched with the parked packet.
  short id = a.peers.SendEvent(fw, EVT_MESSAGE, "parked", 0);
  // The wait makes sure that the request is parked before the reply is posted.
  ASSERT_TRUE(PumpUntil([&] { return a.recorder.Count(WM_CLIENT_REGISTRY, 11) == 1; }));
  BCPeerPacket* reply = a.peers.MakePacket(fw->m_number, EVT_MESSAGE, "r", 0, PEER_ACK);
  a.peers.PostReply(reply, id);
  // The reply has no open connection to go out on, so it is reported as failed.
  ASSERT_TRUE(PumpUntil([&] { return a.Events(PEER_EVT_REPLY_FAILED) == 1; }));
  EXPECT_EQ(a.Events(PEER_EVT_NOT_SENT), 0) << "the parked request is deleted, not returned";
  // The half-open attempt went: a new send makes a new one.
  a.peers.SendEvent(fw, EVT_MESSAGE, "again", 0);
  // Code 11 is counted for each attempt. A second one proves that the first attempt was dropped,
  // since a live one would have taken the new packet without another report.
  ASSERT_TRUE(PumpUntil([&] { return a.recorder.Count(WM_CLIENT_REGISTRY, 11) == 2; }));
  // Cancelled: deleted without a report, and the attempt given up.
  a.peers.CancelRequest(static_cast<short>(id - 1));
  a.peers.SendEvent(fw, EVT_MESSAGE, "third", 0);
  ASSERT_TRUE(PumpUntil([&] { return a.recorder.Count(WM_CLIENT_REGISTRY, 11) == 3; }));
  // Ids run down by one and a reply uses none, so the second request had id - 1: if the first was
  // -3, the second was -4. Its cancel must have left no report.
  EXPECT_EQ(a.Events(PEER_EVT_NOT_SENT), 0);
  // Stopping returns what is still parked.
  a.peers.PostClose(0);
  // The third request is the only one still parked, so exactly one comes back.
  ASSERT_TRUE(PumpUntil([&] { return a.Events(PEER_EVT_NOT_SENT) == 1; }));
}

TEST_F(TwoClients, StopWithoutTheListenerFlagKeepsTheListener) {
  BCContact* toB = a.Contact(b);
  a.peers.SendEvent(toB, EVT_MESSAGE, "first", 0);
  ASSERT_TRUE(PumpUntil([&] { return b.Arrived().size() == 1; }));
  b.peers.PostClose(0);  // B drops every connection but keeps listening
  // A has to notice the close first; otherwise the second message might be written to the
  // connection that is just ending.
  ASSERT_TRUE(PumpUntil([&] { return a.Events(PEER_EVT_CONNECTION_FAILED) == 1; }));
  a.peers.SendEvent(toB, EVT_MESSAGE, "second", 0);
  ASSERT_TRUE(PumpUntil([&] { return b.Arrived().size() == 2; }));
  b.peers.PostClose(1);
  // B reports nothing that could be waited for here, so the pause gives its thread time to close
  // the listener.
  PumpFor(100);
  a.peers.SendEvent(toB, EVT_MESSAGE, "third", 0);
  // With B's listener gone the new connect is refused and the packet comes back.
  ASSERT_TRUE(PumpUntil([&] { return a.Events(PEER_EVT_NOT_SENT) == 1; }));
  EXPECT_EQ(b.Arrived().size(), 2u);
}

TEST_F(TwoClients, SecureOnlyRefusesOldPeers) {
  // The last two arguments are the connection kind and the protocol version. Version 3 counts as
  // old here.
  BCContact* old = a.Contact(b, 4, 3);
  g_AllowSecureClientsOnly = 1;
  a.peers.SendEvent(old, EVT_MESSAGE, "old", 0);
  // A refuses before anything is sent, and says so with a code of its own, not with
  // PEER_EVT_NOT_SENT.
  ASSERT_TRUE(PumpUntil([&] { return a.Events(PEER_EVT_DIRECT_DISABLED) == 1; }));
  EXPECT_TRUE(b.Arrived().empty());
}

// Every preferences read writes the setting again on the window thread while
// the sockets thread reads it at each send (a data race unless atomic; the
// ThreadSanitizer build reports one).
TEST_F(TwoClients, TheSecureSettingIsRewrittenWhileTheSocketsThreadSends) {
  BCContact* toB = a.Contact(b);
  // Atomic as well, or the flag that stops the loop would itself be a data race.
  std::atomic<bool> sending{true};
  std::thread preferences([&] {
    while (sending) {
      g_AllowSecureClientsOnly = 0;
      std::this_thread::yield();
    }
  });
  for (int i = 0; i < 20; ++i) a.peers.SendEvent(toB, EVT_MESSAGE, "m", 0);
  // The result is kept and checked after the join. An ASSERT here would leave the function with
  // the thread still running, and destroying a joinable std::thread ends the program.
  bool arrived = PumpUntil([&] { return b.Arrived().size() == 20; });
  sending = false;
  preferences.join();
  EXPECT_TRUE(arrived);
}

// An old peer's packet: UIN, its version word, command, sequence, data.
std::vector<uint8_t> OldFormPacket(DWORD uin, WORD version, WORD command) {
  // The header takes 4 + 2 + 2 + 2 = 10 bytes. The second UIN is the data, so a packet of 14 bytes
  // must leave 4.
  std::vector<uint8_t> b;
  Put32(b, uin);
  Put16(b, version);
  Put16(b, command);
  Put16(b, 0);
  Put32(b, uin);
  return b;
}

TEST_F(TwoClients, OldFormPacketsArriveUnlessOnlySecurePeersAreAllowed) {
  RawSocket old = RawSocket::Connect(b.port);
  // The hello comes first: it tells B which UIN and version this connection belongs to.
  ASSERT_TRUE(old.SendFrame(HelloFrame(kUinA, 3)));
  ASSERT_TRUE(old.SendFrame(OldFormPacket(kUinA, 3, PEER_REQUEST)));
  ASSERT_TRUE(PumpUntil([&] { return b.Arrived().size() == 1; }));
  EXPECT_EQ(b.Arrived()[0]->m_command, PEER_REQUEST);
  EXPECT_EQ(b.Arrived()[0]->m_version, 3);
  EXPECT_EQ(b.Arrived()[0]->GetSize(), 4) << "the data from offset 10";
  // Set only after the first packet has arrived, so that the same bytes are accepted once and
  // refused once on a single open connection.
  g_AllowSecureClientsOnly = 1;
  ASSERT_TRUE(old.SendFrame(OldFormPacket(kUinA, 3, PEER_REQUEST)));
  // The refusal costs the old peer his connection, not just the one packet.
  EXPECT_TRUE(old.SeesClose(5000));
  ASSERT_TRUE(PumpUntil([&] { return b.Events(PEER_EVT_CONNECTION_FAILED) == 1; }));
  // The second packet must not have reached the interface before the close.
  EXPECT_EQ(b.Arrived().size(), 1u);
}

TEST_F(TwoClients, OneCloseGivesOneReport) {
  BCContact* toB = a.Contact(b);
  a.peers.SendEvent(toB, EVT_MESSAGE, "hi", 0);
  ASSERT_TRUE(PumpUntil([&] { return b.Arrived().size() == 1; }));
  b.peers.CloseUserConnections(b.Contact(a));
  ASSERT_TRUE(PumpUntil([&] { return a.Events(PEER_EVT_CONNECTION_FAILED) == 1; }));
  // A second report would come late if at all, so the count is taken again after a pause.
  PumpFor(200);
  EXPECT_EQ(a.Events(PEER_EVT_CONNECTION_FAILED), 1);
  EXPECT_EQ(b.Events(PEER_EVT_CONNECTION_FAILED), 0) << "closed here: reported to nobody";
  EXPECT_EQ(a.peers.FindConnection(kUinB), 0);
}

namespace {

// The connection of the client to the UIN, as its sockets thread holds it;
// the thread has just answered a call, so what it did before is seen here.
const BCTcpSocket* LinkTo(Client& client, DWORD uin) {
  // FindConnection waits for the sockets thread to answer, and that brings this thread up to date
  // with what the other did. Without it the read below would be a race.
  if (!client.peers.FindConnection(uin)) return nullptr;
  return client.peers.GetThread()->GetSocketsWindow()->Active().FindByUin(uin, 1);
}

// What the calls ask of the client's sockets thread waits until they have
// all asked: the thread then finds it all in its queue.
template <typename Calls>
void WhileBusy(Client& client, Calls calls) {
  // The calls may only post. One that waits for an answer, such as FindConnection, would hang,
  // because the thread that should give it is suspended.
  client.peers.GetThread()->SuspendThread();
  calls();
  client.peers.GetThread()->ResumeThread();
}

}  // namespace

TEST_F(TwoClients, AnswersThatWaitForTheSocketsThreadTogetherGoOutInOneSend) {
  // This first exchange opens the connection and gets its own sends over with, so that they do not
  // count below.
  short id = a.peers.SendEvent(a.Contact(b), EVT_MESSAGE, "first", 0);
  ASSERT_TRUE(PumpUntil([&] { return b.Arrived().size() == 1; }));
  b.peers.SendEventReply(kUinA, EVT_MESSAGE, "ok", 0, id);
  ASSERT_TRUE(PumpUntil([&] { return a.Arrived(PEER_ACK).size() == 1; }));
  const BCTcpSocket* link = LinkTo(b, kUinA);
  ASSERT_NE(link, nullptr);
  // The counter runs for as long as the connection lives, so only differences from this value mean
  // anything.
  const long before = link->GetSendCalls();
  constexpr int kAnswers = 8;
  WhileBusy(b, [&] {
    for (int i = 0; i < kAnswers; ++i) b.peers.SendEventReply(kUinA, EVT_MESSAGE, "ok", 0, static_cast<short>(i));
  });
  // Nine in all: the ack from the opening exchange and the eight made while the thread was held.
  ASSERT_TRUE(PumpUntil([&] { return a.Arrived(PEER_ACK).size() == 1 + kAnswers; }));
  auto acks = a.Arrived(PEER_ACK);
  for (int i = 0; i < kAnswers; ++i) {
    // Index 0 is the earlier ack, so answer i is found at i + 1. Its id, the last four bytes of
    // the data, is i itself.
    auto& ack = acks[static_cast<size_t>(i) + 1];
    ack->Seek(ack->GetSize() - 4);
    EXPECT_EQ(ack->ReadInt(), i) << "in the order they were made";
  }
  // The call makes the newest count visible, and the comparison makes sure that it belongs to the
  // same connection; a new one would count from its own start.
  ASSERT_EQ(LinkTo(b, kUinA), link);
  EXPECT_EQ(link->GetSendCalls() - before, 1) << "sends for " << kAnswers << " answers";

  // One on its own goes as it is handled, in a send of its own.
  b.peers.SendEventReply(kUinA, EVT_MESSAGE, "ok", 0, id);
  ASSERT_TRUE(PumpUntil([&] { return a.Arrived(PEER_ACK).size() == 2 + kAnswers; }));
  ASSERT_EQ(LinkTo(b, kUinA), link);
  // One send for the batch of eight and one for the single answer. Gathering must not hold back an
  // answer that has no others behind it.
  EXPECT_EQ(link->GetSendCalls() - before, 2);
}

TEST_F(TwoClients, RequestsThatWaitForTheSocketsThreadTogetherGoOutInOneSend) {
  BCContact* toB = a.Contact(b);
  a.peers.SendEvent(toB, EVT_MESSAGE, "first", 0);
  // The report is awaited too, so that the first request's send is over before the counter is
  // read.
  ASSERT_TRUE(PumpUntil([&] { return b.Arrived().size() == 1 && a.Events(PEER_EVT_SENT) == 1; }));
  const BCTcpSocket* link = LinkTo(a, kUinB);
  ASSERT_NE(link, nullptr);
  const long before = link->GetSendCalls();
  constexpr int kRequests = 8;
  WhileBusy(a, [&] {
    for (int i = 0; i < kRequests; ++i) a.peers.SendEvent(toB, EVT_MESSAGE, "next", 0);
  });
  // Eight packets in one send must still give eight reports, one for each request.
  ASSERT_TRUE(PumpUntil([&] { return b.Arrived().size() == 1 + kRequests && a.Events(PEER_EVT_SENT) == 1 + kRequests; }));
  ASSERT_EQ(LinkTo(a, kUinB), link);
  EXPECT_EQ(link->GetSendCalls() - before, 1) << "sends for " << kRequests << " requests";
}

TEST_F(TwoClients, APacketTooLongForAFrameIsNotSentAndThoseAfterItArriveWhole) {
  BCContact* toB = a.Contact(b);
  a.peers.SendEvent(toB, EVT_MESSAGE, "first", 0);
  ASSERT_TRUE(PumpUntil([&] { return b.Arrived().size() == 1 && a.Events(PEER_EVT_SENT) == 1; }));
  // Its header and data come to more than a frame's length can say.
  BCPeerPacket* tooLong = a.peers.MakePacketFor(toB, EVT_MESSAGE, "", 0, PEER_REQUEST);
  // The filler alone is 65535 bytes, the most that 16 bits can hold, so with the header and the
  // fields before it the packet is over the limit.
  const std::vector<BYTE> filler(0xFFFF, 'x');
  tooLong->WriteBytes(filler.data(), static_cast<int>(filler.size()));
  a.peers.PostRequest(tooLong, PEER_REQ_SEND, 1);
  // The packet is given back whole. Had part of it been written, the peer would take the bytes
  // that follow for the rest of it.
  ASSERT_TRUE(PumpUntil([&] { return a.Events(PEER_EVT_NOT_SENT) == 1; }));
  a.peers.SendEvent(toB, EVT_MESSAGE, "after", 0);
  ASSERT_TRUE(PumpUntil([&] { return b.Arrived().size() == 2; }));
  auto after = LoadAs(b.Arrived()[1], new BCMessageEvent);
  EXPECT_STREQ(after->m_text, "after");
  // The failure concerns the packet only, and the connection stays open.
  EXPECT_EQ(b.peers.FindConnection(kUinA), 1);
}

TEST_F(TwoClients, PacketsThatCameBeforeTheCloseReachTheInterfaceBeforeItsReport) {
  BCContact* toB = a.Contact(b);
  a.peers.SendEvent(toB, EVT_MESSAGE, "first", 0);
  ASSERT_TRUE(PumpUntil([&] { return b.Arrived().size() == 1; }));
  constexpr int kLast = 50;
  for (int i = 0; i < kLast; ++i) a.peers.SendEvent(toB, EVT_MESSAGE, "last words", 0);
  // The close is queued right behind the fifty sends, so B may get the data and the end of the
  // connection almost together.
  a.peers.CloseUserConnections(toB);
  ASSERT_TRUE(PumpUntil([&] { return b.Events(PEER_EVT_CONNECTION_FAILED) == 1; }));
  PumpFor(100);
  int packets = 0, packetsAfter = 0;
  bool reported = false;
  // The recorder keeps messages in the order in which they came, so one pass can tell which
  // packets lie behind the report.
  for (const Seen& s : b.recorder.seen) {
    if (s.message != WM_PEER_EVENT) continue;
    if (s.code == PEER_EVT_CONNECTION_FAILED) reported = true;
    if (s.code == PEER_EVT_PACKET) (reported ? packetsAfter : packets) += 1;
  }
  // Fifty-one: the opening message and the fifty that were sent just before the close.
  EXPECT_EQ(packets, 1 + kLast) << "every packet that came, before the report of the end";
  EXPECT_EQ(packetsAfter, 0);
}

TEST_F(TwoClients, AConfigureWhoseRangeLeavesOutTheOpenPortReopensTheListener) {
  int wanted = testsupport::FreeLoopbackPort();
  ASSERT_NE(wanted, a.port);
  // The range holds one port, and it is not the one A listens on, so the listener has to move.
  short id = a.peers.Configure(kUinA, a.owner.m_ip, a.owner.m_realIp, 0, 0, 4, -1, wanted, wanted, 0, 0, 0, 0,
                               nullptr, nullptr);
  // The second such report; the first came when the client was started.
  ASSERT_TRUE(PumpUntil([&] { return a.Events(PEER_EVT_LISTENING) == 2; }));
  auto answer = a.recorder.All(WM_PEER_EVENT, PEER_EVT_LISTENING).back()->packet;
  answer->Seek(0);
  // The answer holds the id of the Configure call as a short and then the port, so they must be
  // read in this order.
  EXPECT_EQ(answer->ReadShort(), id);
  EXPECT_EQ(answer->ReadInt(), wanted);
  // The same range again keeps the port.
  a.peers.Configure(kUinA, a.owner.m_ip, a.owner.m_realIp, 0, 0, 4, -1, wanted, wanted, 0, 0, 0, 0, nullptr, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return a.Events(PEER_EVT_LISTENING) == 3; }));
  answer = a.recorder.All(WM_PEER_EVENT, PEER_EVT_LISTENING).back()->packet;
  answer->Seek(0);
  answer->ReadShort();
  // The port lies within the range this time, so the listener stays where it is, but the call is
  // still answered.
  EXPECT_EQ(answer->ReadInt(), wanted);
  // Reached there.
  a.port = wanted;
  // The contact is made after a.port was changed, so it holds the new port.
  b.peers.SendEvent(b.Contact(a), EVT_MESSAGE, "to the new port", 0);
  ASSERT_TRUE(PumpUntil([&] { return a.Arrived().size() == 1; }));
}

// --- on the virtual clock ----------------------------------------------------------------

class VirtualClock : public TwoClients {
 protected:
  // The clock is switched before the clients start, so that no time stamp of theirs comes from the
  // real one.
  void SetUp() override {
    platform::UseVirtualClock(1700000000);
    TwoClients::SetUp();
  }
  // The sockets threads are stopped first; if one were still running, it would see the time jump
  // when the real clock returns.
  void TearDown() override {
    a.Stop();
    b.Stop();
    platform::UseRealClock();
  }
};

// Two conditions must both hold: the client has made at least forty-one sweeps, and the connection
// has been idle for longer than PEER_IDLE_MS.
TEST_F(VirtualClock, IdleConnectionsCloseFromTheFortyFirstSweep) {
  BCContact* toB = a.Contact(b);
  a.peers.SendEvent(toB, EVT_MESSAGE, "hi", 0);
  ASSERT_TRUE(PumpUntil([&] { return b.Arrived().size() == 1 && a.Events(PEER_EVT_SENT) == 1; }));
  platform::AdvanceClock(PEER_IDLE_MS);
  // Enough sweeps, but the idle time equals the limit and does not exceed it.
  for (int i = 0; i < 41; ++i) a.Sweep();
  PumpFor(50);
  EXPECT_EQ(a.Events(PEER_EVT_CONNECTION_FAILED), 0) << "idle for exactly the limit stays";
  platform::AdvanceClock(1);
  // Now the idle time is one over, but B counts its own sweeps and is one short. A's forty-one do
  // not help it.
  for (int i = 0; i < 40; ++i) b.Sweep();
  EXPECT_EQ(b.Events(PEER_EVT_CONNECTION_FAILED), 0) << "B's own forty sweeps come first";
  // A's forty-second sweep, with the time exceeded: both conditions are met and it closes.
  a.Sweep();
  ASSERT_TRUE(PumpUntil([&] { return a.Events(PEER_EVT_CONNECTION_FAILED) == 1; }));
  ASSERT_TRUE(PumpUntil([&] { return b.Events(PEER_EVT_CONNECTION_FAILED) == 1; })) << "B sees the close";
}

TEST_F(VirtualClock, AnAttemptThatNeverConnectsFailsAfterFourMinutes) {
  // A listener that never accepts a first frame's peer: the attempt waits
  // for the firewalled peer who never comes.
  BCContact* fw = a.Contact(b, 1);
  fw->m_ip = fw->m_realIp = Loopback(3);
  a.peers.SendEvent(fw, EVT_MESSAGE, "1", 0);
  a.peers.SendEvent(fw, EVT_MESSAGE, "2", 0);
  ASSERT_TRUE(PumpUntil([&] { return a.recorder.Count(WM_CLIENT_REGISTRY, 11) == 1; }));
  // One past the limit, as the attempt may last for exactly that long.
  platform::AdvanceClock(IDLE_ATTEMPT_MS + 1);
  // Posted behind the two sends, so that both are parked when it runs (a
  // sent sweep would overtake the second).
  PostMessage(a.SocketsWindow(), WM_CONNECTION_CONTROL, 20, 0);
  // Both parked packets come back, one report for each.
  ASSERT_TRUE(PumpUntil([&] { return a.Events(PEER_EVT_NOT_SENT) == 2; }));
}

TEST_F(VirtualClock, AnAttemptThroughASilentProxyFailsAfterFourMinutes) {
  int proxyPort = 0;
  RawSocket silent = RawSocket::Listen(&proxyPort);
  // A third client with its own UIN and address, so that it can be started with a proxy while the
  // fixture's clients have none.
  Client proxied{kUinA + 5, "silent-proxy", Loopback(2)};
  proxied.Start(2, -1, Loopback(), proxyPort, 5, 0);
  BCContact* toB = proxied.Contact(b);
  proxied.peers.SendEvent(toB, EVT_MESSAGE, "1", 0);
  RawSocket link;
  // The accept is polled without waiting, so that messages keep being handled between the tries.
  ASSERT_TRUE(PumpUntil([&] { return (link = silent.Accept(0)).Valid(); }));
  EXPECT_EQ(link.Read(3, 2000).size(), 3u) << "the greeting, never answered";
  // A sweep before the time is up must leave the attempt alone, although the proxy is silent.
  proxied.Sweep();
  PumpFor(50);
  EXPECT_EQ(proxied.Events(PEER_EVT_NOT_SENT), 0);
  platform::AdvanceClock(IDLE_ATTEMPT_MS + 1);
  proxied.Sweep();
  ASSERT_TRUE(PumpUntil([&] { return proxied.Events(PEER_EVT_NOT_SENT) == 1; }));
  // Stopped while the proxy's sockets are still open, so the end of the test adds no lost
  // connection to handle.
  proxied.Stop();
}

// Keep-alives to a scripted peer of each version, in the bytes it expects.
class KeepAlive : public testing::TestWithParam<int> {};

TEST_P(KeepAlive, GoesOutInThePeersFormAndKeepsTheLinkUsable) {
  platform::UseVirtualClock(1700000000);
  WORD version = static_cast<WORD>(GetParam());
  {
    // The inner block ends the client, and its thread with it, before the real clock is put back
    // below.
    SocketLibrary library;
    Client a{kUinA, "keepalive-a"};
    a.Start(4, 60);
    int port = 0;
    RawSocket listener = RawSocket::Listen(&port);
    // Never started: it only lends its UIN and the raw listener's port to the contact.
    Client fake{kUinB, "unused"};
    fake.port = port;
    BCContact* peer = a.Contact(fake, 4, version);
    a.peers.SendEvent(peer, EVT_MESSAGE, "hi", 0);
    RawSocket link;
    ASSERT_TRUE(PumpUntil([&] {
      // Accepts once only; without the test, a later round would replace the open link with an
      // empty one.
      if (!link.Valid()) link = listener.Accept(0);
      return link.Valid() && a.Events(PEER_EVT_SENT) == 1;
    }));
    // A version 1 peer gets no hello frame, so his first frame is already the message.
    if (version > 1) {
      auto hello = link.ReadFrame(2000);
      ASSERT_EQ(hello.size(), 26u);
      EXPECT_EQ(hello[0], 0xFF);
    }
    auto first = link.ReadFrame(2000);
    ASSERT_GE(first.size(), 10u);
    // The clock has not moved since the start, so the first keep-alive is due without any waiting.
    a.Sweep();  // the first sweep finds the keep-alive due
    auto ka = link.ReadFrame(2000);
    std::vector<uint8_t> expected;
    Put32(expected, kUinA);
    Put16(expected, 4);
    if (version > 3) {
      ASSERT_EQ(ka.size(), 15u);
      // From version 4 on, the body is encoded. It is decoded in place, and the four check bytes
      // at offset 6 are cut out, which turns 15 bytes into the 11 that version 3 gets in plain
      // form.
      ASSERT_TRUE(DecodePeerBody(ka.data(), static_cast<int>(ka.size())));
      ka.erase(ka.begin() + 6, ka.begin() + 10);  // the check field
      Put16(expected, PEER_HELLO_V2);
      Put16(expected, 1);
      expected.push_back(1);
    } else if (version > 1) {
      Put16(expected, PEER_HELLO_V2);
      Put16(expected, 1);
      expected.push_back(1);
    } else {
      // Version 1 has no keep-alive of its own, so it gets an ordinary request whose data is a
      // whole event record; 36 bytes in all.
      Put16(expected, PEER_REQUEST);
      Put16(expected, 1);
      Put32(expected, kUinA);
      Put16(expected, 1005);
      Put16(expected, 1);
      expected.push_back(0);
      for (int i = 0; i < 3; ++i) Put32(expected, kUinA);
      expected.push_back(1);
      Put32(expected, kUinA);
    }
    EXPECT_EQ(ka, expected);
    a.Sweep();
    EXPECT_TRUE(link.ReadFrame(100).empty()) << "not due again yet";
    a.peers.SendEvent(peer, EVT_MESSAGE, "still there", 0);
    EXPECT_FALSE(link.ReadFrame(2000).empty()) << "the link is still usable";
    // Keep-alives are no use of the link: the idle close still comes.
    for (int i = 0; i < 40; ++i) a.Sweep();
    // With the two sweeps above this makes forty-two, past the forty-one needed, and only the idle
    // time was missing. Had the keep-alive counted as use, the limit would run from it as well.
    platform::AdvanceClock(PEER_IDLE_MS + 1);
    a.Sweep();
    EXPECT_TRUE(link.SeesClose(5000));
    EXPECT_TRUE(PumpUntil([&] { return a.Events(PEER_EVT_CONNECTION_FAILED) == 1; }));
  }
  platform::UseRealClock();
}

// One version for each branch: 1 gets a request, 3 the short form in plain bytes, and 4 the short
// form encoded.
INSTANTIATE_TEST_SUITE_P(Versions, KeepAlive, testing::Values(1, 3, 4));

}  // namespace
