/*
 * Checks the test server and its building blocks, mostly by talking to it over UDP. The first
 * tests take parts that need no server: the datagram parser and builder against fixed bytes, the
 * payload reader, and the fault line that loses and reorders items. The rest start a server, send
 * it numbered commands through raw clients and compare the answers with the server's own record.
 * The server works while the test goes on, so checks on that record follow a received answer or a
 * wait; read sooner, it may not be filled yet.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "RawClient.h"
#include "testserver/TestServer.h"

namespace {

using testserver::Bytes;
using testserver::PayloadReader;
using testserver::PayloadWriter;
using testserver::TestServer;
using testsupport::RawClient;
using testsupport::ServerPacket;

// The user event of the fixed client datagrams (worked out by hand).
const Bytes kEventSent = {0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x0C, 0x0B, 0x0A, 0xAA, 0x98,
                          0x59, 0x5B, 0x03, 0x6D, 0x27, 0xAF, 0xF1, 0x16, 0xD2, 0xA9, 0x50, 0x22,
                          0xE6, 0xD3, 0xD8, 0x68, 0xA6, 0x91, 0xFE, 0x68, 0xCF, 0xF8, 0x59};
// The 90 reply of the fixed server datagram: p = 22, k = 0x10, C = 16CC1092.
const Bytes kReplyData = {0x7F, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                          0x78, 0x00, 0x00, 0x00, 0x2D, 0x00, 0x05, 0x00, 0x0A, 0x00, 0x05, 0x00};
// The first 21 bytes are the header, low byte first: version 5, a zero byte, session 11223344,
// command 5A (90), sequence 0, request 1, uin 40 E2 01 00 (123456) and the check 92 10 CC 16. The
// 24 bytes of kReplyData follow as they are.
const Bytes kReplySent = {
    0x05, 0x00, 0x00, 0x44, 0x33, 0x22, 0x11, 0x5A, 0x00, 0x00, 0x00, 0x01, 0x00, 0x40, 0xE2,
    0x01, 0x00, 0x92, 0x10, 0xCC, 0x16, 0x7F, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x78, 0x00, 0x00, 0x00, 0x2D, 0x00, 0x05, 0x00, 0x0A, 0x00, 0x05, 0x00};

// The 35 bytes are a 24-byte header and 11 bytes of payload. The uin stands in the clear at byte
// 6, while the payload has to be unscrambled: recipient 1000001 (41 42 0F 00), type 1, length 3
// and "hi" with its closing zero, which the length counts.
TEST(ServerDatagramTest, ParsesTheFixedClientDatagram) {
  auto c = testserver::ParseClientDatagram(kEventSent);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->uin, 0x0A0B0C0Du);
  EXPECT_EQ(c->sessionId, 0xCAFEF00Du);
  EXPECT_EQ(c->command, 1110);
  EXPECT_EQ(c->sequence, 0x3E80);
  EXPECT_EQ(c->requestId, 0x7FFE);
  EXPECT_EQ(c->data, (Bytes{0x41, 0x42, 0x0F, 0x00, 0x01, 0x00, 0x03, 0x00, 0x68, 0x69, 0x00}));
}

TEST(ServerDatagramTest, BuildsTheFixedServerDatagram) {
  testserver::ServerHeader h{0x11223344, 90, 0, 1, 123456};
  EXPECT_EQ(testserver::BuildServerDatagram(h, kReplyData, 22, 0x10), kReplySent);
}

TEST(ServerDatagramTest, NamesTheFaultOfARejectedDatagram) {
  Bytes wrongVersion = kEventSent;
  wrongVersion[0] = 4;
  Bytes badCheck = kEventSent;
  badCheck[CLIENT_CHECK_OFFSET] ^= 0x04;
  const struct {
    Bytes datagram;
    testserver::DatagramFault fault;
  } cases[] = {{Bytes(kEventSent.begin(), kEventSent.begin() + 24), testserver::DatagramFault::TooShort},
               {Bytes(701, 0), testserver::DatagramFault::TooLong},
               {wrongVersion, testserver::DatagramFault::WrongVersion},
               {badCheck, testserver::DatagramFault::BadCheck}};
  // The 701 zero bytes carry a wrong version as well, so TooLong shows that the length is judged
  // before the version. The 24-byte cut is a full header with nothing behind it, which is still
  // too short.
  for (const auto& c : cases) {
    testserver::DatagramFault fault = testserver::DatagramFault::None;
    EXPECT_FALSE(testserver::ParseClientDatagram(c.datagram, &fault));
    EXPECT_EQ(fault, c.fault);
  }
}

TEST(PayloadReaderTest, ReadsNothingPastTheEnd) {
  Bytes data = PayloadWriter().Word(40).Data();  // a text length with no text behind it
  PayloadReader r(data);
  std::string text;
  EXPECT_FALSE(r.Text(text));
  DWORD d;
  EXPECT_FALSE(r.Dword(d));
  EXPECT_FALSE(r.Ok());
}

TEST(FaultLineTest, SameSeedRepeatsTheRun) {
  auto run = [](unsigned seed) {
    testserver::FaultLine<int> line;
    line.Configure({0.2, 0.1, 0.1}, seed);
    std::vector<int> out;
    for (int i = 0; i < 2000; ++i)
      for (int v : line.Pass(i)) out.push_back(v);
    return out;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}

TEST(FaultLineTest, RatesAreRoughlyKept) {
  testserver::FaultLine<int> line;
  line.Configure({0.2, 0, 0}, 3);
  int passed = 0;
  // A loss rate of 0.2 should let about 8000 of 10000 through. Independent draws would spread by a
  // standard deviation of 40, so the bounds 400 either side leave ten of them, and the fixed seed
  // repeats the outcome.
  for (int i = 0; i < 10000; ++i) passed += static_cast<int>(line.Pass(i).size());
  EXPECT_GT(passed, 7600);
  EXPECT_LT(passed, 8400);
}

TEST(FaultLineTest, ReorderPutsAHeldItemBehindTheNext) {
  testserver::FaultLine<int> line;
  line.Configure({0, 0, 1.0}, 1);
  // At rate 1.0 item 1 is held back and the call gives nothing. Item 2 is not held in its turn, as
  // one is already waiting: it goes out first with 1 behind it.
  EXPECT_TRUE(line.Pass(1).empty());
  EXPECT_EQ(line.Pass(2), (std::vector<int>{2, 1}));
}

// Gives each test a running server of its own and a log-in helper. Tests that need other server
// options build their own TestServer.
class TestServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testserver::ServerOptions options;
    options.timers = {120, 20, 10, 7};
    // Short enough that a resend comes while a test waits, but it also means that a packet left
    // unacknowledged soon turns up again among the later ones.
    options.resendAfter = std::chrono::milliseconds(100);
    server = std::make_unique<TestServer>(options);
    ASSERT_TRUE(server->Start());
  }

  // Logs a raw client in and returns the 90 reply.
  ServerPacket LogIn(RawClient& c, DWORD uin, DWORD session, WORD sequence) {
    c.uin = uin;
    c.sessionId = session;
    c.SendCommand(uin, session, 1000, sequence, 1, PayloadWriter().Dword(0).Dword(0).Text("pw").Data());
    auto reply = c.ReceiveCommand(90);
    // An ASSERT macro needs a function returning void, so a missing reply is noted here and an
    // empty packet returned; the calling test goes on.
    EXPECT_TRUE(reply);
    if (!reply) return {};
    // Without this the server would send the 90 again after 100 ms.
    c.Ack(*reply);
    return *reply;
  }

  static Bytes Event(DWORD to, const std::string& text) {
    return PayloadWriter().Dword(to).Word(1).Text(text).Data();
  }

  std::unique_ptr<TestServer> server;
};

TEST_F(TestServerTest, AcceptsTheLogInWithTheTimersSet) {
  RawClient c(server->Port());
  c.uin = 5001;
  c.sessionId = 0xABCD1234;
  c.SendCommand(5001, 0xABCD1234, 1000, 700, 1, PayloadWriter().Dword(0).Data());
  // The server answers in two packets: a 10 that echoes the client's sequence 700, then the 90,
  // which has the server's own sequence 0 and echoes request id 1.
  auto ack = c.ReceiveCommand(10);
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->sequence, 700);
  EXPECT_TRUE(ack->checkOk);
  auto reply = c.ReceiveCommand(90);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->checkOk);
  EXPECT_EQ(reply->sessionId, 0xABCD1234u);
  EXPECT_EQ(reply->sequence, 0);
  EXPECT_EQ(reply->requestId, 1);
  EXPECT_EQ(reply->uin, 5001u);
  ASSERT_GE(reply->data.size(), 24u);
  // The timers are four words at bytes 16 to 23 of the reply: 120, 20, 10 and 7 become 78 00 14 00
  // 0A 00 07 00.
  Bytes words(reply->data.begin() + 16, reply->data.begin() + 24);
  EXPECT_EQ(words, PayloadWriter().Word(120).Word(20).Word(10).Word(7).Data());
  EXPECT_TRUE(server->IsLoggedIn(5001));
}

struct RefusalCase {
  testserver::LoginAnswer answer;
  WORD command;
};

class LoginAnswerTest : public TestServerTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LoginAnswerTest, AnswersAsAsked) {
  // SetReplies takes the whole set, so one field of a copy is changed and the others stay as they
  // were.
  testserver::ServerReplies replies = server->Replies();
  replies.loginCode = 777;
  server->SetReplies(replies);
  server->SetLoginAnswerFor(5002, GetParam().answer);
  RawClient c(server->Port());
  c.SendCommand(5002, 77, 1000, 10, 1, {});
  auto reply = c.ReceiveCommand(GetParam().command);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->requestId, 1);
  EXPECT_FALSE(server->IsLoggedIn(5002));
}

INSTANTIATE_TEST_SUITE_P(Refusals, LoginAnswerTest,
                         ::testing::Values(RefusalCase{testserver::LoginAnswer::Refuse, 100},
                                           RefusalCase{testserver::LoginAnswer::Busy, 250},
                                           RefusalCase{testserver::LoginAnswer::Code, 777}));

// A UDP port that was free a moment ago.
WORD FreeUdpPort() {
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  // Zeroed, so sin_port is 0 and bind lets the system choose a free port, which getsockname then
  // reads back. Closing the socket frees the port for the server.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t length = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  ::close(fd);
  return ntohs(a.sin_port);
}

// The second port answers as the first, from itself; the record says which
// port each command came to; a silent port records and answers nothing.
TEST(TestServerSecondPortTest, AnswersOnBothPortsAndRecordsWhich) {
  testserver::ServerOptions options;
  options.secondPort = FreeUdpPort();
  TestServer server(options);
  ASSERT_TRUE(server.Start());
  ASSERT_EQ(server.SecondPort(), options.secondPort);
  RawClient first(server.Port()), second(server.SecondPort());
  first.SendCommand(7001, 1, 1260, 1, 1, {});
  EXPECT_TRUE(first.ReceiveCommand(10)) << "answered on the first";
  second.SendCommand(7002, 2, 1260, 1, 1, {});
  EXPECT_TRUE(second.ReceiveCommand(10)) << "answered on the second, from it";
  server.SetSilentPort(server.Port(), true);
  first.SendCommand(7001, 1, 1260, 2, 2, {});
  EXPECT_FALSE(first.Receive(std::chrono::milliseconds(300)));
  std::vector<std::pair<WORD, DWORD>> ports;
  for (const auto& r : server.CommandsOf(1260)) ports.emplace_back(r.serverPort, r.command.uin);
  // The third entry is the command sent while the first port was silent: silence stops the answer,
  // not the record.
  const std::vector<std::pair<WORD, DWORD>> expected = {
      {server.Port(), 7001}, {server.SecondPort(), 7002}, {server.Port(), 7001}};
  EXPECT_EQ(ports, expected);
}

TEST_F(TestServerTest, AcknowledgesKeepAlives) {
  RawClient c(server->Port());
  LogIn(c, 5003, 9, 100);
  c.SendCommand(5003, 9, 1070, 101, 0, {});
  auto ack = c.ReceiveCommand(10);
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->sequence, 101);
  EXPECT_EQ(server->CountOf(1070), 1u);
}

TEST_F(TestServerTest, RelaysEventsOnceInTheSendersOrder) {
  RawClient a(server->Port()), b(server->Port());
  LogIn(a, 6001, 1, 500);
  LogIn(b, 6002, 2, 900);
  // This client logged in with 500, so 501 is due next. 502 arrives early and is held; 501 then
  // lets both go, in order.
  a.SendCommand(6001, 1, 1110, 502, 3, Event(6002, "second"));
  a.SendCommand(6001, 1, 1110, 501, 2, Event(6002, "first"));
  a.SendCommand(6001, 1, 1110, 501, 2, Event(6002, "first"));  // a resend
  std::vector<std::string> texts;
  for (int i = 0; i < 2; ++i) {
    auto e = b.ReceiveCommand(270, true);
    ASSERT_TRUE(e);
    PayloadReader r(e->data);
    DWORD from;
    WORD type;
    std::string text;
    ASSERT_TRUE(r.Dword(from) && r.Word(type) && r.Text(text));
    EXPECT_EQ(from, 6001u);
    EXPECT_EQ(type, 1);
    texts.push_back(text);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"first", "second"}));
  // The third datagram may still be on its way when both events have arrived, hence the wait. The
  // true counts resends too: three arrivals, of which two are separate commands.
  EXPECT_TRUE(testserver::WaitUntil([&] { return server->CountOf(1110, true) == 3; }));
  EXPECT_EQ(server->CountOf(1110), 2u);
  // No Ack is called for the events; the true given to ReceiveCommand acknowledges them as they
  // are read.
  EXPECT_TRUE(testserver::WaitUntil([&] { return server->Unacknowledged(6002) == 0; }));
}

TEST(TestServerGapTest, AHoleThatStaysIsSkippedAfterTheGapTimeout) {
  testserver::ServerOptions options;
  options.gapTimeout = std::chrono::milliseconds(200);
  TestServer server(options);
  ASSERT_TRUE(server.Start());
  RawClient a(server.Port()), b(server.Port());
  // Both clients log in with sequence 10 and use their uin as the session number, so 11 is due
  // next from each.
  for (auto [c, uin] : {std::pair<RawClient*, DWORD>{&a, 6101}, {&b, 6102}}) {
    c->uin = uin;
    c->sessionId = uin;
    c->SendCommand(uin, uin, 1000, 10, 1, {});
    auto reply = c->ReceiveCommand(90);
    ASSERT_TRUE(reply);
    c->Ack(*reply);
  }
  // 11 never comes (a lost periodic packet, say); 12 waits behind it.
  a.SendCommand(6101, 6101, 1110, 12, 2, PayloadWriter().Dword(6102).Word(1).Text("after the hole").Data());
  // The server holds 12 for the 200 ms gap timeout before passing it on; the 5 seconds are only a
  // generous limit.
  auto e = b.ReceiveCommand(270, true, std::chrono::milliseconds(5000));
  ASSERT_TRUE(e);
  EXPECT_EQ(server.CountOf(1110), 1u);
}

TEST_F(TestServerTest, ResendsUntilAcknowledged) {
  RawClient c(server->Port());
  LogIn(c, 6003, 3, 1);
  ASSERT_TRUE(server->SendTo(6003, 420, PayloadWriter().Dword(1).Dword(0).Data()));
  auto first = c.ReceiveCommand(420);
  // Nothing was acknowledged, so the same packet comes again after 100 ms. It keeps its sequence,
  // which is why acknowledging the second copy settles the first as well.
  auto again = c.ReceiveCommand(420);
  ASSERT_TRUE(first && again);
  EXPECT_EQ(first->sequence, again->sequence);
  c.Ack(*again);
  EXPECT_TRUE(testserver::WaitUntil([&] { return server->Unacknowledged(6003) == 0; }));
}

TEST_F(TestServerTest, RecordsTheDisconnectReason) {
  RawClient c(server->Port());
  LogIn(c, 6004, 4, 1);
  // Sequence 0 lies outside the numbering that began with the log-in at 1, and the command must
  // still be taken.
  c.SendCommand(6004, 4, 1080, 0, 0, PayloadWriter().Text("B_USER_DISCONNECTED").Word(5).Data());
  ASSERT_TRUE(testserver::WaitUntil([&] { return !server->Disconnects().empty(); }));
  auto d = server->Disconnects().front();
  EXPECT_EQ(d.uin, 6004u);
  EXPECT_EQ(d.reason, 5);
  EXPECT_EQ(d.text, "B_USER_DISCONNECTED");
  EXPECT_FALSE(server->IsLoggedIn(6004));
}

TEST_F(TestServerTest, ADisconnectReasonFromAnEarlierSessionEndsNothing) {
  RawClient c(server->Port());
  LogIn(c, 6005, 5, 1);
  LogIn(c, 6005, 6, 40);  // the same client logged in again
  // Session 5 gave way when the client logged in again as session 6, so this late notice must not
  // log out the new one.
  c.SendCommand(6005, 5, 1080, 0, 0, PayloadWriter().Text("B_MESSAGE_ACK").Word(4).Data());
  // Sent after the notice from the same client: its acknowledgement shows that the server has got
  // past the notice, so an empty list below means ignored and not merely unread.
  c.SendCommand(6005, 6, 1070, 41, 0, {});
  auto ack = c.ReceiveCommand(10);
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->sequence, 41);
  EXPECT_TRUE(server->Disconnects().empty());
  EXPECT_TRUE(server->IsLoggedIn(6005));
}

TEST_F(TestServerTest, DropsBadDatagramsAndKeepsServing) {
  RawClient c(server->Port());
  Bytes wrongVersion = kEventSent;
  wrongVersion[0] = 3;
  Bytes badCheck = kEventSent;
  badCheck[30] ^= 0xFF;  // the sampled byte
  for (const Bytes& d : {Bytes(10, 5), wrongVersion, badCheck}) c.SendBytes(d);
  ASSERT_TRUE(testserver::WaitUntil([&] { return server->RejectedDatagrams() == 3; }));
  EXPECT_TRUE(server->Commands().empty());
  LogIn(c, 6005, 5, 1);
  EXPECT_TRUE(server->IsLoggedIn(6005));
}

TEST_F(TestServerTest, SilentServerRecordsButAnswersNothing) {
  server->SetSilent(true);
  RawClient c(server->Port());
  c.SendCommand(6006, 6, 1000, 1, 1, {});
  EXPECT_FALSE(c.Receive(std::chrono::milliseconds(300)));
  EXPECT_EQ(server->CountOf(1000), 1u);
}

TEST_F(TestServerTest, OneHandlerAddsACommand) {
  // A handler gets a session even for uin 6007, which never logged in, and hands the request id
  // back so that the answer can be matched.
  server->Handle(1260, [](TestServer&, testserver::Session& s, const testserver::ClientCommand& c) {
    s.SendOnce(40, {}, c.requestId);
  });
  RawClient c(server->Port());
  c.SendCommand(6007, 0, 1260, 3, 9, {});
  auto answer = c.ReceiveCommand(40);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->requestId, 9);
}

}  // namespace

TEST_F(TestServerTest, AnAddedContactWhoIsLoggedInIsAnnouncedOnline) {
  RawClient a(server->Port()), b(server->Port());
  LogIn(a, 6101, 1, 500);
  a.SendCommand(6101, 1, 1340, 501, 2, PayloadWriter().Dword(6102).Data());  // not logged in yet
  LogIn(b, 6102, 2, 900);
  a.SendCommand(6101, 1, 1340, 502, 3, PayloadWriter().Dword(6102).Data());
  auto online = a.ReceiveCommand(110, true);
  ASSERT_TRUE(online);
  PayloadReader r(online->data);
  DWORD uin = 0;
  ASSERT_TRUE(r.Dword(uin));
  EXPECT_EQ(uin, 6102u);
  EXPECT_TRUE(testserver::WaitUntil([&] { return server->CountOf(1340) == 2; }));
}

// A client that adds a user again (he was taken off and comes back, or the
// client started afresh) is answered with his status each time, as the
// log-in's list is.
TEST_F(TestServerTest, AContactAddedAgainIsAnsweredWithHisStatusAgain) {
  RawClient a(server->Port()), b(server->Port());
  LogIn(a, 6111, 1, 500);
  LogIn(b, 6112, 2, 900);
  for (WORD sequence : {501, 502}) {
    a.SendCommand(6111, 1, 1340, sequence, sequence, PayloadWriter().Dword(6112).Data());
    // Reading with true acknowledges the 110. Left unacknowledged, it would come again after 100
    // ms and could pass for the answer to the second add.
    auto online = a.ReceiveCommand(110, true);
    ASSERT_TRUE(online) << "answer to the add numbered " << sequence;
    PayloadReader r(online->data);
    DWORD uin = 0;
    ASSERT_TRUE(r.Dword(uin));
    EXPECT_EQ(uin, 6112u);
  }
}

TEST_F(TestServerTest, AnEventSentThroughTheServerIsDeliveredAsA1110Is) {
  RawClient a(server->Port()), b(server->Port());
  LogIn(a, 6201, 1, 500);
  LogIn(b, 6202, 2, 900);
  // The recipient 6202 goes in, the sender 6201 comes out in its place, and type 12 passes through
  // unchanged.
  a.SendCommand(6201, 1, 270, 501, 2, PayloadWriter().Dword(6202).Word(12).Text("hi").Data());
  auto e = b.ReceiveCommand(270, true);
  ASSERT_TRUE(e);
  PayloadReader r(e->data);
  DWORD from = 0;
  WORD type = 0;
  std::string text;
  ASSERT_TRUE(r.Dword(from) && r.Word(type) && r.Text(text));
  EXPECT_EQ(from, 6201u);
  EXPECT_EQ(type, 12);
  EXPECT_EQ(text, "hi");
}

TEST(TestServerLostTest, AUserWhoAnswersNothingGoesOffLineForHisWatchers) {
  testserver::ServerOptions options;
  options.resendAfter = std::chrono::milliseconds(50);
  options.resendTries = 3;
  TestServer server(options);
  ASSERT_TRUE(server.Start());
  RawClient w(server.Port()), u(server.Port());
  w.uin = 6301;
  w.sessionId = 1;
  w.SendCommand(6301, 1, 1000, 10, 1, PayloadWriter().Dword(0).Dword(0).Text("pw").Data());
  ASSERT_TRUE(w.ReceiveCommand(90, true));
  // This client must be watching 6302 before that user logs in, so the list goes first and its 540
  // answer is waited for. Its packets are read with true, and so acknowledged, or the server would
  // give it up too.
  w.SendCommand(6301, 1, 1030, 11, 2, PayloadWriter().Byte(1).Dword(6302).Data());
  ASSERT_TRUE(w.ReceiveCommand(540, true));
  u.SendCommand(6302, 2, 1000, 20, 1, PayloadWriter().Dword(0).Dword(0).Text("pw").Data());  // never acknowledges
  auto online = w.ReceiveCommand(110, true);
  ASSERT_TRUE(online);
  auto offline = w.ReceiveCommand(120, true, std::chrono::milliseconds(5000));
  ASSERT_TRUE(offline);
  PayloadReader r(offline->data);
  DWORD uin = 0;
  ASSERT_TRUE(r.Dword(uin));
  EXPECT_EQ(uin, 6302u);
  EXPECT_FALSE(server.IsLoggedIn(6302));
}

namespace {

// A whole payload of each command the server reads.
std::vector<std::pair<WORD, Bytes>> WholePayloads() {
  const Bytes uin = PayloadWriter().Dword(6402).Data();
  // Each entry has to be complete: the test below cuts it at every length short of the whole, so a
  // field left out here would never be cut.
  return {
      {1000, PayloadWriter().Dword(1).Dword(2).Text("pw").Word(3).Word(2).Dword(0).Byte(4).Dword(0).Word(4).Word(0).Data()},
      {1010, PayloadWriter().Dword(6402).Text("pw").Dword(1).Data()},
      {1020, PayloadWriter().Text("pw").Dword(1).Dword(2).Dword(3).Dword(4).Data()},
      {1030, PayloadWriter().Byte(2).Dword(6402).Dword(6403).Data()},
      {1050, uin},
      {1060, PayloadWriter().Text("n").Text("f").Text("l").Text("e").Data()},
      {1110, PayloadWriter().Dword(6402).Word(1).Text("hi").Data()},
      {270, PayloadWriter().Dword(6402).Word(1).Text("hi").Data()},
      {1120, uin},
      {1130, uin},
      {1180, PayloadWriter().Text("pw").Data()},
      {1190, PayloadWriter().Text("n").Text("f").Text("l").Text("e").Byte(1).Byte(0).Byte(0).Data()},
      {1200, PayloadWriter().Text("c").Word(1).Byte(2).Text("s").Word(3).Byte(1).Text("p").Text("h").Text("a").Dword(4).Data()},
      {1210, PayloadWriter().Dword(0).Data()},
      {1220, PayloadWriter().Dword(0).Data()},
      {1230, PayloadWriter().Dword(0).Data()},
      {1240, PayloadWriter().Dword(1).Data()},
      {1270, PayloadWriter().Dword(0).Data()},
      {1280, PayloadWriter().Dword(6401).Text("nope").Data()},
      {1290, PayloadWriter().Text("n").Text("f").Text("l").Text("e").Data()},
      {1300, PayloadWriter().Byte(1).Byte(0).Byte(1).Data()},
      {1340, uin},
      {1380, PayloadWriter().Dword(3).Data()},
      {1390, PayloadWriter().Dword(3).Data()},
      {1600, PayloadWriter().Word(100).Dword(0).Data()},
      {1700, PayloadWriter().Byte(1).Dword(6402).Data()},
      {1710, PayloadWriter().Byte(1).Dword(6402).Data()},
      {1720, PayloadWriter().Dword(6402).Byte(1).Byte(1).Data()},
      {350, PayloadWriter().Dword(6402).Dword(1).Dword(2).Byte(4).Dword(3).Dword(4).Word(4).Data()},
      {360, PayloadWriter().Dword(6402).Dword(1).Dword(2).Data()},
  };
}

}  // namespace

TEST_F(TestServerTest, CommandsCutAtEveryFieldAreDroppedAndServingGoesOn) {
  RawClient a(server->Port()), b(server->Port());
  LogIn(a, 6401, 1, 100);
  LogIn(b, 6402, 2, 100);
  WORD sequence = 101;
  for (const auto& [command, whole] : WholePayloads()) {
    if (command == 1000) continue;  // a cut log-in is still a log-in
    // The loop stops short of the whole, so a 4-byte payload goes out with 0, 1, 2 and 3 bytes.
    // Each cut takes a fresh sequence number, or the server would take it for a resend.
    for (std::size_t n = 0; n < whole.size(); ++n) {
      // Padded past the header like the client's datagrams, with bytes that
      // are no part of the payload read.
      a.SendCommand(6401, 1, command, sequence++, 7, Bytes(whole.begin(), whole.begin() + static_cast<long>(n)));
    }
  }
  // sequence - 101 is the number of cuts sent, and the 2 are the log-ins. The checks below need
  // all of them on record.
  ASSERT_TRUE(testserver::WaitUntil([&] { return server->Commands().size() >= 2 + sequence - 101u; }));
  EXPECT_TRUE(server->IsLoggedIn(6401));
  EXPECT_TRUE(server->IsLoggedIn(6402));
  EXPECT_EQ(server->StoredEvents(6402), 0u);
  // One whole command after the cuts shows that the server still answers; its request id 8 sets it
  // apart from the cuts, which used 7.
  a.SendCommand(6401, 1, 1050, sequence++, 8, PayloadWriter().Dword(6402).Data());
  // An empty payload is padded to four bytes, which some commands read whole.
  std::optional<testsupport::ServerPacket> done;
  // Skips 160 answers that belong to cuts. A timeout gives an empty result, which ends the loop
  // and fails the assertion.
  do done = a.ReceiveCommand(160, true);
  while (done && done->requestId != 8);
  ASSERT_TRUE(done);
}

TEST_F(TestServerTest, MailAndStatisticsRequestsAreOnlyAcknowledged) {
  RawClient c(server->Port());
  LogIn(c, 6501, 1, 100);
  WORD sequence = 101;
  for (WORD command : {1150, 1170, 1250, 1330, 1140, 1260}) {
    c.SendCommand(6501, 1, command, sequence, 3, PayloadWriter().Text("x").Data());
    auto ack = c.Receive();
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->command, 10);
    EXPECT_EQ(ack->sequence, sequence);
    ++sequence;
  }
  // 200 ms is longer than the 100 ms resend delay, so an unacknowledged reply to one of the six
  // commands would show up here, at the latest as a resend.
  EXPECT_FALSE(c.Receive(std::chrono::milliseconds(200)));
}
