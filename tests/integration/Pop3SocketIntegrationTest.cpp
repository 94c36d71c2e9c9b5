// The mail check through the Sockets Window: the server's address (dotted,
// looked up, or known from the last check), the connection to a mail server
// of the test's own on loopback, the failures and the stop.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "integration/BCPop3Socket.h"
#include "net/BCSocketsThread.h"
#include "net/BCSocketsWnd.h"
#include "net/PeerHarness.h"
#include "support/RawPeer.h"
#include "support/WindowJobs.h"

using namespace peertest;

namespace {

// What the sockets thread owns (the window's and the checker's fields) is
// read on that thread.
class MailCheck : public testing::Test {
 protected:
  void SetUp() override {
    InstallMailChecker();
    server = RawSocket::Listen(&port);
    BCSocketsWnd::SetMailPort(port);
    client.Start();
    jobs = std::make_unique<testsupport::WindowJobs>(client.SocketsWindow());
  }
  void TearDown() override {
    jobs.reset();
    client.Stop();
    BCSocketsWnd::SetMailPort(110);
    InstallMailCheckOps(BCMailCheckOps{});
  }
  BCSocketsWnd* Window() { return client.peers.GetThread()->GetSocketsWindow(); }
  // fn's answer, computed on the sockets thread.
  template <typename F>
  auto OnSocketsThread(F fn) {
    return jobs->Run(fn);
  }
  BCMailChecker* Checker() {
    return OnSocketsThread([this] { return Window()->GetMailChecker(); });
  }
  std::string CheckerUser() {
    return OnSocketsThread([this] { return std::string(Window()->GetMailChecker()->GetUser()); });
  }
  int CheckerState() {
    return OnSocketsThread([this] { return Window()->GetMailChecker()->GetState(); });
  }
  // The mail-check results {code, value} with their request ids.
  std::vector<std::array<int, 3>> Results() {
    std::vector<std::array<int, 3>> out;
    for (const Seen* s : client.recorder.All(WM_MAIL_CHECK_RESULT, 0)) {
      s->packet->Seek(0);
      int code = s->packet->ReadInt();
      int value = s->packet->ReadInt();
      out.push_back({static_cast<short>(s->packet->m_requestId), code, value});
    }
    return out;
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

  SocketLibrary library;
  RawSocket server;
  int port = 0;
  Client client{123456, "mail"};
  std::unique_ptr<testsupport::WindowJobs> jobs;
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

}  // namespace
