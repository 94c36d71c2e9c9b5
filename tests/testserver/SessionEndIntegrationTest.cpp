// What the project's server owes when a session ends: commands it
// acknowledged are handled, events the client never acknowledged are stored
// for his next 1100, kept commands sent again after a new log-in are
// acknowledged but not relayed twice, and every event that may reach its
// receiver twice is listed. Bare clients on loopback, so that each datagram
// is the test's choice.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RawClient.h"
#include "testserver/TestServer.h"

namespace {

using testserver::Bytes;
using testserver::ListedEvent;
using testserver::ListedWhy;
using testserver::PayloadReader;
using testserver::PayloadWriter;
using testserver::TestServer;
using testserver::WaitUntil;
using testsupport::RawClient;
using testsupport::ServerPacket;

constexpr DWORD kAl = 8001;
constexpr DWORD kBea = 8002;

Bytes Event(DWORD to, const std::string& text, WORD type = 1) {
  return PayloadWriter().Dword(to).Word(type).Text(text).Data();
}

// A disconnect reason's data: its text (reason 0 has none), then its number.
testserver::Bytes DisconnectData(WORD reason) {
  PayloadWriter w;
  if (reason == 4) w.Text("B_MESSAGE_ACK");
  if (reason == 5) w.Text("B_USER_DISCONNECTED");
  return w.Word(reason).Data();
}

// The text of a relayed (270) or stored (220) event.
std::string TextOf(const ServerPacket& p) {
  PayloadReader r(p.data);
  DWORD from = 0;
  WORD year = 0, type = 0;
  BYTE part = 0;
  std::string text;
  r.Dword(from);
  if (p.command == 220) {  // dated: year, then month, day, hour and minute
    r.Word(year);
    for (int i = 0; i < 4; ++i) r.Byte(part);
  }
  r.Word(type);
  r.Text(text);
  return text;
}

std::vector<std::string> ListedTexts(const TestServer& server, ListedWhy why) {
  std::vector<std::string> out;
  for (const ListedEvent& e : server.ListedEvents())
    if (e.why == why) out.push_back(e.text);
  return out;
}

// A bare client with its own socket (so its own address) and its own
// sequence numbers.
struct Peer {
  Peer(WORD port, DWORD number) : raw(port), uin(number) {}

  ServerPacket LogIn(DWORD session, WORD first) {
    sessionId = session;
    sequence = first;
    raw.uin = uin;
    raw.sessionId = session;
    raw.SendCommand(uin, session, 1000, sequence++, 1, PayloadWriter().Dword(0).Dword(0).Text("pw").Data());
    auto reply = raw.ReceiveCommand(90);
    EXPECT_TRUE(reply) << uin << " was not logged in";
    if (!reply) return {};
    raw.Ack(*reply);
    return *reply;
  }
  // A sequenced command under the next number.
  void Send(WORD command, WORD requestId, const Bytes& data) {
    raw.SendCommand(uin, sessionId, command, sequence++, requestId, data);
  }
  void Disconnect(WORD reason = 4) { raw.SendCommand(uin, sessionId, 1080, 0, 0, DisconnectData(reason)); }
  // The texts of the next n events of that command, acknowledged or not.
  std::vector<std::string> Events(WORD command, std::size_t n, bool ack = true) {
    std::vector<std::string> texts;
    while (texts.size() < n) {
      auto e = raw.ReceiveCommand(command, ack, std::chrono::milliseconds(3000));
      if (!e) break;
      texts.push_back(TextOf(*e));
    }
    return texts;
  }

  RawClient raw;
  DWORD uin;
  DWORD sessionId = 0;
  WORD sequence = 0;
};

class SessionEndTest : public ::testing::Test {
 protected:
  void SetUp() override { Start({}); }

  void Start(testserver::ServerOptions options) {
    options.timers = {120, 20, 10, 7};
    options.resendAfter = std::chrono::milliseconds(100);
    server = std::make_unique<TestServer>(options);
    ASSERT_TRUE(server->Start());
  }

  std::unique_ptr<Peer> LoggedIn(DWORD uin, DWORD session, WORD first) {
    auto p = std::make_unique<Peer>(server->Port(), uin);
    p->LogIn(session, first);
    return p;
  }

  std::unique_ptr<TestServer> server;
};

// ---- Kept commands sent again after a new log-in -------------------------------

constexpr WORD kNoReason = 0xFFFF;

struct KeptCase {
  const char* name;
  bool keepAliveFirst;  // the new session's first keep-alive comes before it
  WORD command;
  WORD requestId;
  const char* text;
  bool relayedAgain;
  // The disconnect reason that ended his last session. A client that ended
  // it itself (5) or whose attempt failed (0) handed every command back to
  // its user: the same one in the next session is a new message.
  WORD lastReason = kNoReason;
};

const KeptCase kKeptCases[] = {
    {"the same command, request id and payload", false, 1110, 7, "kept", false},
    {"another request id", false, 1110, 8, "kept", true},
    {"another payload", false, 1110, 7, "kept!", true},
    {"another command", false, 270, 7, "kept", true},
    {"after the new session's first keep-alive", true, 1110, 7, "kept", true},
    {"after his session gave up on an acknowledgement", false, 1110, 7, "kept", false, 4},
    {"after he logged out", false, 1110, 7, "kept", true, 5},
    {"after his attempt failed", false, 1110, 7, "kept", true, 0},
};


class KeptCommandTest : public SessionEndTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(KeptCommandTest, IsRelayedOnlyWhenItIsNotTheKeptOne) {
  const KeptCase& k = GetParam();
  auto bea = LoggedIn(kBea, 2, 900);
  auto al = LoggedIn(kAl, 1, 100);
  al->Send(1110, 7, Event(kBea, "kept"));
  ASSERT_EQ(bea->Events(270, 1), std::vector<std::string>{"kept"});
  if (k.lastReason != kNoReason) {
    al->Disconnect(k.lastReason);
    ASSERT_TRUE(WaitUntil([&] { return !server->IsLoggedIn(kAl); })) << k.name;
  }
  // Al's acknowledgement was lost and his session gave up: he logs in again
  // from a new socket and sends what he kept.
  Peer again(server->Port(), kAl);
  again.LogIn(11, 5000);
  if (k.keepAliveFirst) again.Send(1070, 0, {});
  again.Send(k.command, k.requestId, Event(kBea, k.text));
  again.Send(1110, 9, Event(kBea, "after"));  // the server handles in order: this comes next
  const std::vector<std::string> expected =
      k.relayedAgain ? std::vector<std::string>{k.text, "after"} : std::vector<std::string>{"after"};
  EXPECT_EQ(bea->Events(270, expected.size()), expected) << k.name;
  const auto records = server->CommandsOf(k.command, true);
  bool resent = false;
  for (const auto& r : records) resent = resent || r.resent;
  EXPECT_EQ(resent, !k.relayedAgain) << k.name;
}

INSTANTIATE_TEST_SUITE_P(Resends, KeptCommandTest, ::testing::ValuesIn(kKeptCases));

// ---- A session the server does not know ------------------------------------------

TEST(UnknownSessionTest, AKeepAliveOfASessionAStartedAgainServerNeverLoggedInIsToldToLogInAgain) {
  auto first = std::make_unique<TestServer>();
  ASSERT_TRUE(first->Start());
  const WORD port = first->Port();
  Peer al(port, kAl);
  al.LogIn(77, 100);
  first.reset();  // the server ends and starts again on its port
  testserver::ServerOptions options;
  options.port = port;
  TestServer again(options);
  ASSERT_TRUE(again.Start());
  al.Send(1070, 0, {});
  auto answer = al.raw.Receive();
  ASSERT_TRUE(answer) << "answered";
  EXPECT_EQ(answer->command, testserver::SRV_GO_AWAY);
  EXPECT_EQ(answer->uin, kAl) << "it names the user";
  EXPECT_EQ(answer->sessionId, 77u) << "under his session, so that his client takes it";
  EXPECT_TRUE(answer->checkOk);
  al.Send(270, 4, Event(kBea, "lost?"));
  auto told = al.raw.Receive();
  ASSERT_TRUE(told) << "a message of that session is answered too";
  EXPECT_EQ(told->command, testserver::SRV_GO_AWAY) << "and not taken, so that he sends it again once logged in";
  al.LogIn(78, 300);
  al.Send(1070, 0, {});
  auto ack = al.raw.Receive();
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->command, testserver::SRV_ACK) << "once logged in, a keep-alive is acknowledged";
}

TEST_F(SessionEndTest, AKeptCommandIsRecognisedOnceAndOnlyFromTheLastSession) {
  auto bea = LoggedIn(kBea, 2, 900);
  auto al = LoggedIn(kAl, 1, 100);
  al->Send(1110, 7, Event(kBea, "once"));
  al->Send(1110, 8, Event(kBea, "twice"));
  ASSERT_EQ(bea->Events(270, 2), (std::vector<std::string>{"once", "twice"}));
  al->LogIn(3, 200);  // a new session on the same socket
  al->Send(1110, 7, Event(kBea, "once"));  // the kept copy: not relayed
  al->Send(1110, 7, Event(kBea, "once"));  // his user sent it again: relayed
  al->Send(1110, 10, Event(kBea, "mark"));
  EXPECT_EQ(bea->Events(270, 2), (std::vector<std::string>{"once", "mark"}));
  // The session that relayed "twice" is not the last one any more.
  al->LogIn(4, 300);
  al->LogIn(5, 400);
  al->Send(1110, 8, Event(kBea, "twice"));
  EXPECT_EQ(bea->Events(270, 1), std::vector<std::string>{"twice"});
  EXPECT_EQ(server->CountOf(1110), 5u);
  EXPECT_EQ(server->CountOf(1110, true), 6u);
}

TEST_F(SessionEndTest, RelayedEventsShortlyBeforeTheSendersLastWordAreListed) {
  auto bea = LoggedIn(kBea, 2, 900);
  auto al = LoggedIn(kAl, 1, 100);
  al->Send(1110, 2, Event(kBea, "first"));
  al->Send(270, 3, Event(kBea, "second", 4));
  ASSERT_EQ(bea->Events(270, 2), (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(server->ListedEvents().empty()) << "nothing is listed while the session lasts";
  al->Disconnect();
  ASSERT_TRUE(WaitUntil([&] { return !server->IsLoggedIn(kAl); }));
  EXPECT_EQ(ListedTexts(*server, ListedWhy::SenderDropped), (std::vector<std::string>{"first", "second"}));
  const ListedEvent first = server->ListedEvents().front();
  EXPECT_EQ(first.to, kBea);
  EXPECT_EQ(first.from, kAl);
  EXPECT_EQ(first.type, 1);
}

TEST(SessionEndWindowTest, EventsLongBeforeTheSendersLastWordAreNeitherListedNorRecognised) {
  testserver::ServerOptions options;
  options.timers = {120, 20, 1, 0};  // a client resends for two seconds at most
  TestServer server(options);
  ASSERT_TRUE(server.Start());
  Peer bea(server.Port(), kBea), al(server.Port(), kAl);
  bea.LogIn(2, 900);
  al.LogIn(1, 100);
  al.Send(1110, 7, Event(kBea, "old"));
  ASSERT_EQ(bea.Events(270, 1), std::vector<std::string>{"old"});
  std::this_thread::sleep_for(std::chrono::milliseconds(2300));
  al.Send(1070, 0, {});  // his last word
  ASSERT_TRUE(al.raw.ReceiveCommand(10));
  al.LogIn(3, 200);
  al.Send(1110, 7, Event(kBea, "old"));
  EXPECT_EQ(bea.Events(270, 1), std::vector<std::string>{"old"});
  EXPECT_TRUE(server.ListedEvents().empty());
}

// ---- Events a dropped receiver never acknowledged --------------------------------

struct DropCase {
  const char* name;
  // Ends Bea's first session; answers the client that logs in next.
  std::function<Peer*(TestServer&, Peer& bea, std::unique_ptr<Peer>& other)> end;
};

const DropCase kDropCases[] = {
    {"he logs in again elsewhere",
     [](TestServer& server, Peer&, std::unique_ptr<Peer>& other) {
       other = std::make_unique<Peer>(server.Port(), kBea);
       return other.get();
     }},
    {"he logs in again on the same socket", [](TestServer&, Peer& bea, std::unique_ptr<Peer>&) { return &bea; }},
    {"his disconnect reason comes",
     [](TestServer& server, Peer& bea, std::unique_ptr<Peer>&) {
       bea.Disconnect();
       EXPECT_TRUE(WaitUntil([&] { return !server.IsLoggedIn(kBea); }));
       return &bea;
     }},
};

class ReceiverDropTest : public SessionEndTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(ReceiverDropTest, UnacknowledgedEventsAreStoredForHisNext1100AndListed) {
  auto bea = LoggedIn(kBea, 2, 900);
  auto al = LoggedIn(kAl, 1, 100);
  for (const char* text : {"one", "two", "three"}) al->Send(1110, 2, Event(kBea, text));
  auto one = bea->raw.ReceiveCommand(270);
  ASSERT_TRUE(one);
  bea->raw.Ack(*one);  // only the first is acknowledged
  ASSERT_TRUE(WaitUntil([&] { return server->Unacknowledged(kBea) == 2; }));
  std::unique_ptr<Peer> other;
  Peer* next = GetParam().end(*server, *bea, other);
  next->LogIn(12, 3000);
  EXPECT_EQ(ListedTexts(*server, ListedWhy::Unacknowledged), (std::vector<std::string>{"two", "three"}))
      << GetParam().name;
  EXPECT_EQ(server->StoredEvents(kBea), 2u);
  al->Send(1110, 3, Event(kBea, "four"));  // to the new session, not the old one
  EXPECT_EQ(next->Events(270, 1), std::vector<std::string>{"four"});
  next->Send(1100, 2, {});
  EXPECT_EQ(next->Events(220, 2), (std::vector<std::string>{"two", "three"}));
  ASSERT_TRUE(next->raw.ReceiveCommand(230, true));
  next->Send(1090, 3, {});
  EXPECT_TRUE(WaitUntil([&] { return server->StoredEvents(kBea) == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Ends, ReceiverDropTest, ::testing::ValuesIn(kDropCases));

TEST_F(SessionEndTest, EventsAcknowledgedBehindOneNeverAcknowledgedAreStoredToo) {
  auto bea = LoggedIn(kBea, 2, 900);
  auto al = LoggedIn(kAl, 1, 100);
  for (const char* text : {"lost", "held one", "held two"}) al->Send(1110, 2, Event(kBea, text));
  // Her client acknowledges what it receives but hands packets on in order:
  // the two behind the lost one wait in its receive queue, which goes with
  // the drop.
  std::map<WORD, ServerPacket> got;  // by sequence: resends come too
  while (got.size() < 3) {
    auto e = bea->raw.ReceiveCommand(270);
    ASSERT_TRUE(e);
    got.emplace(e->sequence, *e);
  }
  for (auto it = std::next(got.begin()); it != got.end(); ++it) bea->raw.Ack(it->second);
  ASSERT_TRUE(WaitUntil([&] { return server->Unacknowledged(kBea) == 1; }));
  Peer again(server->Port(), kBea);
  again.LogIn(12, 3000);
  EXPECT_EQ(ListedTexts(*server, ListedWhy::Unacknowledged), (std::vector<std::string>{"lost", "held one", "held two"}));
  again.Send(1100, 2, {});
  EXPECT_EQ(again.Events(220, 3), (std::vector<std::string>{"lost", "held one", "held two"}));
}

TEST_F(SessionEndTest, ARelayedCommandSentBeforeALogInIsTakenOnceAfterIt) {
  auto bea = LoggedIn(kBea, 2, 900);
  Peer al(server->Port(), kAl);
  // A quiet new attempt: the command goes out under the old session's id
  // before the log-in, and again under the new one after it.
  al.raw.SendCommand(kAl, 1, 1110, 50, 2, Event(kBea, "early"));
  auto answer = al.raw.Receive(std::chrono::milliseconds(300));
  EXPECT_TRUE(!answer || answer->command != testserver::SRV_ACK) << "not acknowledged";
  al.LogIn(3, 51);
  for (int i = 0; i < 2; ++i) al.raw.SendCommand(kAl, 3, 1110, 50, 2, Event(kBea, "early"));
  al.Send(1110, 3, Event(kBea, "after"));
  EXPECT_EQ(bea->Events(270, 2), (std::vector<std::string>{"early", "after"}));
  EXPECT_EQ(server->CountOf(1110), 2u);
}

TEST(ReceiverGiveUpTest, UnacknowledgedEventsAreStoredWhenTheServerGivesUpResending) {
  testserver::ServerOptions options;
  options.resendAfter = std::chrono::milliseconds(50);
  options.resendTries = 3;
  TestServer server(options);
  ASSERT_TRUE(server.Start());
  Peer bea(server.Port(), kBea), al(server.Port(), kAl);
  bea.LogIn(2, 900);
  al.LogIn(1, 100);
  al.Send(1110, 2, Event(kBea, "never acknowledged"));
  ASSERT_TRUE(WaitUntil([&] { return !server.IsLoggedIn(kBea); }));
  EXPECT_EQ(server.StoredEvents(kBea), 1u);
  ASSERT_EQ(server.ListedEvents().size(), 1u);
  EXPECT_EQ(server.ListedEvents()[0].why, ListedWhy::Unacknowledged);
}

TEST_F(SessionEndTest, StoredEventsHandedOutBeforeADropAreListedAndTheKept1090StillForgetsThem) {
  server->WithState([](TestServer& s) {
    s.Store().Put(kBea, {kAl, 1, "stored one", 0});
    s.Store().Put(kBea, {kAl, 1, "stored two", 0});
  });
  auto bea = LoggedIn(kBea, 2, 900);
  bea->Send(1100, 2, {});
  EXPECT_EQ(bea->Events(220, 2), (std::vector<std::string>{"stored one", "stored two"}));
  ASSERT_TRUE(bea->raw.ReceiveCommand(230, true));
  // His 1090 was lost; he logs in again and sends it as a kept command.
  bea->LogIn(3, 950);
  EXPECT_EQ(ListedTexts(*server, ListedWhy::HandedOut), (std::vector<std::string>{"stored one", "stored two"}));
  bea->Send(1090, 3, {});
  EXPECT_TRUE(WaitUntil([&] { return server->StoredEvents(kBea) == 0; }));
}

TEST_F(SessionEndTest, CommandsHeldBehindAHoleAreHandledWhenTheSessionEnds) {
  auto bea = LoggedIn(kBea, 2, 900);
  auto al = LoggedIn(kAl, 1, 100);
  al->sequence = 102;  // 101 never comes
  al->Send(1110, 3, Event(kBea, "acknowledged, held"));
  ASSERT_TRUE(al->raw.ReceiveCommand(10));
  EXPECT_FALSE(bea->raw.Receive(std::chrono::milliseconds(300))) << "it waits behind the hole";
  al->Disconnect();
  EXPECT_EQ(bea->Events(270, 1), std::vector<std::string>{"acknowledged, held"});
}

TEST_F(SessionEndTest, AnUnheardUserIsSentNothingUntilHeardAgain) {
  auto bea = LoggedIn(kBea, 2, 900);
  auto al = LoggedIn(kAl, 1, 100);
  server->SetUnheard(kBea, true);
  al->Send(1110, 2, Event(kBea, "later"));
  bea->Send(1070, 0, {});
  EXPECT_FALSE(bea->raw.Receive(std::chrono::milliseconds(400)));
  EXPECT_EQ(server->CountOf(1070), 0u) << "his keep-alive went unheard";
  server->SetUnheard(kBea, false);
  EXPECT_EQ(bea->Events(270, 1), std::vector<std::string>{"later"});
}

}  // namespace
