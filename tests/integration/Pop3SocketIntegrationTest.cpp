// The mail check through the Sockets Window: the server's address (dotted,
// looked up, or known from the last check), the connection to a mail server
// of the test's own on loopback, the failures and the stop.
#include <thread>

#include "core/BCMailHeaders.h"
#include "integration/MailCheckFixture.h"
#include "net/BCMailHeader.h"

using namespace mailtest;

namespace {

class MailCheck : public MailCheckFixture {
 protected:
  void SetUp() override {
    server = RawSocket::Listen(&port);
    StartClient(port);
  }
  // Waits for the checker's connection at the test's mail server.
  RawSocket Accepted() {
    RawSocket link;
    PumpUntil([&] {
      link = server.Accept(0);
      return link.Valid();
    });
    return link;
  }

  RawSocket server;
  int port = 0;
};

TEST_F(MailCheck, ADottedServerIsConnectedToAndAKnownOneAgainWithoutALookup) {
  client.peers.StartMailCheck("127.0.0.1", "joe", "secret", 1);
  RawSocket first = Accepted();
  ASSERT_TRUE(first.Valid());
  BCMailChecker* checker = Checker();
  ASSERT_NE(checker, nullptr);
  EXPECT_EQ(CheckerUser(), "joe");
  EXPECT_EQ(OnSocketsThread([checker] { return static_cast<BCPop3Socket*>(checker)->GetOption(); }), 1);
  first.Close();
  // The server hung up during the check: a network error in the greeting state.
  ASSERT_TRUE(PumpUntil([&] { return Results().size() == 1; }));
  EXPECT_EQ(Results()[0][1], static_cast<int>(RESULT_NETWORK_ERROR));
  EXPECT_EQ(Results()[0][2], BCPop3Socket::kGreeting);

  short id = client.peers.StartMailCheck("127.0.0.1", "ann", "other", 0);
  RawSocket second = Accepted();
  ASSERT_TRUE(second.Valid());
  EXPECT_EQ(Checker(), checker) << "one checker serves every check";
  EXPECT_EQ(CheckerUser(), "ann");
  // The server's accept comes before the checker's own connect report; QUIT
  // goes only on a connection the checker knows it has.
  ASSERT_TRUE(PumpUntil([&] { return CheckerState() == SOCKET_STATE_CONNECTED; }));
  client.peers.CancelMailCheck();
  auto quit = second.Read(6, 5000);
  EXPECT_EQ(std::string(quit.begin(), quit.end()), "QUIT\r\n");
  PumpFor(100);
  EXPECT_EQ(Results().size(), 1u) << "a stopped check reports nothing more";
  (void)id;
}

TEST_F(MailCheck, ANameIsLookedUpOnceAndItsAddressKept) {
  client.peers.StartMailCheck("localhost", "joe", "secret", 0);
  RawSocket first = Accepted();
  ASSERT_TRUE(first.Valid());
  EXPECT_EQ(OnSocketsThread([this] { return Window()->GetMailServerAddress(); }), Loopback());
  int before = platform::wsock::LookupsFinished();
  client.peers.StartMailCheck("localhost", "joe", "secret", 0);
  RawSocket second = Accepted();
  ASSERT_TRUE(second.Valid());
  EXPECT_EQ(platform::wsock::LookupsFinished(), before) << "no second lookup";
}

TEST_F(MailCheck, AFailedLookupAnswers102WithOneOnlyForAnUnknownHost) {
  const int finished = platform::wsock::LookupsFinished();
  platform::wsock::HoldLookups(true);
  struct Case {
    int error;
    int value;
  } cases[] = {{WSAHOST_NOT_FOUND, 1}, {WSATRY_AGAIN, 0}};
  for (const Case& c : cases) {
    short id = client.peers.StartMailCheck("localhost", "joe", "secret", 0);
    HANDLE lookup = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
      lookup = OnSocketsThread([this] { return Window()->GetMailLookup(); });
      return lookup != nullptr;
    }));
    PostMessage(client.SocketsWindow(), WM_MAIL_HOST_RESOLVED, reinterpret_cast<WPARAM>(lookup),
                WSAMAKEASYNCREPLY(0, c.error));
    ASSERT_TRUE(PumpUntil([&] { return !Results().empty() && Results().back()[0] == id; }));
    EXPECT_EQ(Results().back()[1], 102);
    EXPECT_EQ(Results().back()[2], c.value);
  }
  // The real lookups, answered here by hand, still write into the window's
  // buffer: they end before the window does.
  platform::wsock::HoldLookups(false);
  while (platform::wsock::LookupsFinished() < finished + 2) std::this_thread::yield();
}

TEST_F(MailCheck, NoServerThereAnswers102WithZero) {
  BCSocketsWnd::SetMailPort(1);  // nothing listens there
  short id = client.peers.StartMailCheck("127.0.0.1", "joe", "secret", 0);
  ASSERT_TRUE(PumpUntil([&] { return !Results().empty(); }));
  EXPECT_EQ(Results()[0][0], id);
  EXPECT_EQ(Results()[0][1], 102);
  EXPECT_EQ(Results()[0][2], 0);
}

TEST(MailCheckWithoutChecker, EndsAtOnce) {
  SocketLibrary library;
  InstallMailCheckOps(BCMailCheckOps{});
  Client client{654321, "mail-none"};
  client.Start();
  client.peers.StartMailCheck("127.0.0.1", "joe", "secret", 0);
  ASSERT_TRUE(PumpUntil([&] { return client.recorder.Count(WM_MAIL_CHECK_RESULT, 0) == 1; }));
}


// A server that says what a script says: each step reads one command
// (checking how it starts) and answers with pieces, written one by one.
struct Exchange {
  std::string command;  // empty: the greeting
  std::vector<std::string> pieces;
};

std::string ReadCommand(const RawSocket& link) {
  std::string line;
  while (line.size() < 200) {
    auto b = link.Read(1, 5000);
    if (b.empty()) break;
    line.push_back(static_cast<char>(b[0]));
    if (b[0] == '\n') break;
  }
  return line;
}

void Play(const RawSocket& link, const std::vector<Exchange>& script) {
  for (const Exchange& e : script) {
    if (!e.command.empty()) {
      std::string got = ReadCommand(link);
      EXPECT_EQ(got.rfind(e.command, 0), 0u) << "expected " << e.command << ", got " << got;
    }
    for (const std::string& piece : e.pieces) {
      link.SendBytes(std::vector<uint8_t>(piece.begin(), piece.end()));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

using Reports = std::vector<std::pair<int, int>>;

std::vector<Exchange> Login(std::vector<std::string> stat) {
  return {{"", {"+O", "K hello\r\n"}}, {"USER joe\r\n", {"+OK\r\n"}}, {"PASS secret\r\n", {"+OK\r", "\n"}},
          {"STAT\r\n", stat}};
}

std::vector<Exchange> With(std::vector<Exchange> a, const std::vector<Exchange>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(MailCheck, BadOrOddRepliesEndTheCheckAndKeepTheHeaders) {
  const std::string pad = "X-Pad: " + std::string(10240, 'p') + "\r\n";
  const std::string top = "+OK\r\nFrom: Ann <a@b>\r\nSubject: hi\r\n";
  struct Case {
    const char* name;
    std::vector<Exchange> script;
    bool hangUp;  // the server closes after the script
    Reports reports;
  } cases[] = {
      {"replies split across writes, a 10 KB header",
       With(Login({"+OK 1 ", "50\r\n"}),
            {{"TOP 1 0\r\n", {top, pad.substr(0, 5000), pad.substr(5000), "\r\n.", "\r\n"}},
             {"UIDL 1\r\n", {"+OK 1 id", "1\r\n"}},
             {"QUIT\r\n", {}}}),
       false, {{149, 1}, {146, 1}}},
      {"a count that is not a number", Login({"+OK many 50\r\n"}), false, {{112, 4}}},
      {"a negative count", Login({"+OK -3 50\r\n"}), false, {{112, 4}}},
      {"a UIDL line without an id",
       With(Login({"+OK 2 90\r\n"}), {{"TOP 1 0\r\n", {top + "\r\n.\r\n"}}, {"UIDL 1\r\n", {"+OK 1\r\n"}}}), false,
       {{149, 2}, {112, 6}}},
      // The same count and size as the failed check before: not taken as
      // unchanged, as that check's scan did not end.
      {"a TOP answer closed one byte short",
       With(Login({"+OK 2 90\r\n"}), {{"TOP 1 0\r\n", {top + "\r\n.\r"}}}), true, {{149, 2}, {112, 5}}},
      {"a greeting of 64 KB without a line end", {{"", {std::string(65536, '+')}}}, false, {{112, 1}}},
      {"a refused password", {{"", {"+OK\r\n"}}, {"USER", {"+OK\r\n"}}, {"PASS", {"-ERR no\r\n"}}}, false,
       {{112, 3}}},
  };
  for (const Case& c : cases) {
    std::thread play([&] {
      RawSocket link = server.Accept(10000);
      ASSERT_TRUE(link.Valid()) << c.name;
      Play(link, c.script);
      if (!c.hangUp) link.SeesClose(5000);
    });
    EXPECT_EQ(Check("joe", "secret", 1), c.reports) << c.name;
    play.join();
    auto kept = CopyMailHeaders();
    ASSERT_EQ(kept.size(), 1u) << c.name;
    EXPECT_STREQ(kept[0]->GetFrom(), "Ann <a@b>");
    EXPECT_STREQ(kept[0]->GetUidl(), "id1");
  }
}

TEST_F(MailCheck, AnAccountTooLongForItsCommandLineIsRefusedBeforeConnecting) {
  const std::string longName(96, 'u');  // "USER " + 96 + CR LF: 103 bytes
  EXPECT_EQ(Check(longName.c_str(), "secret", 1), (Reports{{102, 0}}));
  EXPECT_FALSE(server.Accept(200).Valid());
  EXPECT_EQ(Check("joe", std::string(94, 'p').c_str(), 1), (Reports{{102, 0}}));
  EXPECT_FALSE(server.Accept(200).Valid());
}

}  // namespace
