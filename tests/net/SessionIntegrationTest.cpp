// The session thread against the project's server on loopback.
#include <atomic>
#include <map>

#include "SessionHarness.h"

namespace {

using sessiontest::Client;
using sessiontest::EventText;
using sessiontest::Pump;
using sessiontest::SessionTest;
using testserver::WaitUntil;

TEST_F(SessionTest, LogsInAndLogsOutWithItsReason) {
  StartServer({45, 5, 10, 5});
  Client& c = LoggedIn(7001);
  ASSERT_TRUE(WaitUntil([&] { return server->IsLoggedIn(7001); }));
  auto login = server->CommandsOf(1000);
  ASSERT_EQ(login.size(), 1u);
  // The log-in is the first command of the session and gets request id 1; the refusal tests below
  // rely on the same number.
  EXPECT_EQ(login[0].command.requestId, 1);
  EXPECT_EQ(login[0].command.uin, 7001u);
  c.session.Logout(0);
  ASSERT_TRUE(WaitUntil([&] { return !server->Disconnects().empty(); }));
  // Logout(0) reaches the server as reason 5 with this text.
  EXPECT_EQ(server->Disconnects()[0].reason, 5);
  EXPECT_EQ(server->Disconnects()[0].text, "B_USER_DISCONNECTED");
}

TEST_F(SessionTest, RelaysAUserEventToAnotherSession) {
  StartServer({45, 5, 10, 5});
  Client& a = LoggedIn(7002);
  Client& b = LoggedIn(7003);
  // The returned id is the one the acknowledged packet carries when it comes back, which is how a
  // caller matches the two. The event leaves as command 1110 and reaches the other client as 270.
  const WORD id = a.session.SendUserEvent(7003, 1, "hello there");
  // Both windows belong to the test's thread, so one Pump serves the two clients.
  ASSERT_TRUE(Pump([&] { return !b.Packets(270).empty() && !a.Sent(SESSION_EVT_COMMAND_ACKED, 1110).empty(); }));
  DWORD from = 0;
  EXPECT_EQ(EventText(b.Packets(270)[0], &from), "hello there");
  EXPECT_EQ(from, 7002u);
  EXPECT_EQ(a.Sent(SESSION_EVT_COMMAND_ACKED, 1110)[0]->m_requestId, id);
}

TEST_F(SessionTest, AServerGivenByNameIsLookedUp) {
  StartServer({45, 5, 10, 5});
  Client& c = AddClient(7009);
  ASSERT_TRUE(c.Connect(server->Port(), "localhost"));
  ASSERT_TRUE(c.LogIn());
  EXPECT_TRUE(server->IsLoggedIn(7009));
}

TEST_F(SessionTest, AnOwnHostNameThatCannotBeFoundDoesNotStopTheLogin) {
  // Replaced before AddClient starts the session thread that will call it.
  g_SocketApi.gethostname = [](char*, int) { return SOCKET_ERROR; };
  StartServer({45, 5, 10, 5});
  Client& c = AddClient(7010);
  ASSERT_TRUE(c.Connect(server->Port()));
  ASSERT_TRUE(c.LogIn());
  EXPECT_TRUE(server->IsLoggedIn(7010));
}

// Sends fail while the switch is on, as on a network that went down.
std::atomic<bool> g_sendsFail{false};
// The library's own function, to which SendThatMayFail passes calls on. It has to be filled before
// the replacement is installed, or the first send would call a null pointer.
decltype(g_SocketApi.send) g_realSend = nullptr;

// Runs on the session thread while the test's thread flips the switch, hence the atomic. It sets
// the error code as well, because a Winsock caller learns the cause of SOCKET_ERROR from there.
int SendThatMayFail(SOCKET s, const char* buffer, int length, int flags) {
  if (!g_sendsFail) return g_realSend(s, buffer, length, flags);
  g_SocketApi.WSASetLastError(WSAENETDOWN);
  return SOCKET_ERROR;
}

TEST_F(SessionTest, AFailedSendDropsTheSessionAndHandsTheCommandBack) {
  g_realSend = g_SocketApi.send;
  g_SocketApi.send = SendThatMayFail;  // before any session thread runs
  StartServer({45, 5, 10, 5});
  Client& c = LoggedIn(7012);
  g_sendsFail = true;
  c.session.SendUserEvent(1, 1, "never sent");
  // The result is kept instead of asserted on the spot: a failing ASSERT returns from the test,
  // and the switch would stay on. Both events are awaited, in whichever order they come.
  const bool dropped = Pump([&] {
    return c.Count(SESSION_EVT_CONNECTION_LOST) == 1 && c.Sent(SESSION_EVT_COMMAND_FAILED, 1110).size() == 1;
  });
  g_sendsFail = false;
  ASSERT_TRUE(dropped);
  // Command 1110 also starts with a number and a type before its text, so EventText can read it
  // too.
  EXPECT_EQ(EventText(c.Sent(SESSION_EVT_COMMAND_FAILED, 1110)[0]), "never sent");
}

TEST_F(SessionTest, APathGivenUpBeforeItWasReadyIsNotReported) {
  // No own host name to look up: the path is made while the connect request
  // is handled, and its report queues behind the log-out.
  g_SocketApi.gethostname = [](char*, int) { return SOCKET_ERROR; };
  StartServer({45, 5, 10, 5});
  Client& c = AddClient(7013);
  // Called on the session itself, since Client::Connect would wait for the very event that must
  // not come.
  c.session.Connect(0, "127.0.0.1", server->Port(), 4, 0, 0, nullptr, 0, 0, nullptr, nullptr);
  c.session.Logout(1);  // before the session thread has seen the path come up
  ASSERT_TRUE(c.Barrier());
  EXPECT_EQ(c.Count(SESSION_EVT_READY), 0);
}

TEST_F(SessionTest, WithSocks4ConfiguredTheDatagramsGoDirect) {
  StartServer({45, 5, 10, 5});
  Client& c = AddClient(7005);
  // No proxy listens on that port: only a direct path can work.
  ASSERT_EQ(c.ConnectThroughProxy(server->Port(), 9, 4), SESSION_EVT_READY);
  ASSERT_TRUE(c.LogIn());
  EXPECT_TRUE(server->IsLoggedIn(7005));
}

TEST_F(SessionTest, DisconnectWithZeroHandsBackEveryPendingCommand) {
  StartServer({45, 5, 10, 5});
  Client& c = LoggedIn(7006);
  // The silent server still counts what it receives but acknowledges nothing, so both commands
  // stay pending.
  server->SetSilent(true);
  c.session.SendUserEvent(1, 1, "one");
  c.session.SendUserEvent(1, 1, "two");
  // Makes sure that both have really been sent before the log-out, so the test covers commands
  // awaiting an acknowledgement.
  ASSERT_TRUE(WaitUntil([&] { return server->CountOf(1110) == 2; }));
  c.session.Logout(0);
  ASSERT_TRUE(Pump([&] { return c.Sent(SESSION_EVT_COMMAND_FAILED, 1110).size() == 2; }));
  // Last queued first.
  EXPECT_EQ(EventText(c.Sent(SESSION_EVT_COMMAND_FAILED, 1110)[0]), "two");
  EXPECT_EQ(EventText(c.Sent(SESSION_EVT_COMMAND_FAILED, 1110)[1]), "one");
}

TEST_F(SessionTest, ACommandTooLongForADatagramFailsAloneAndTheSessionGoesOn) {
  StartServer({45, 5, 10, 5});
  Client& a = LoggedIn(7007);
  Client& b = LoggedIn(7008);
  // 600 characters do not fit into a datagram. The command comes back as failed without being
  // sent, so the server counts one 1110, the short one.
  a.session.SendUserEvent(7008, 1, std::string(600, 'y').c_str());
  a.session.SendUserEvent(7008, 1, "short");
  ASSERT_TRUE(Pump([&] { return !b.Packets(270).empty() && a.Sent(SESSION_EVT_COMMAND_FAILED, 1110).size() == 1; }));
  EXPECT_EQ(EventText(b.Packets(270)[0]), "short");
  EXPECT_EQ(a.Count(SESSION_EVT_CONNECTION_LOST), 0);
  EXPECT_EQ(server->CountOf(1110), 1u);
}

// The data part of a datagram is never empty: a command without data
// carries 4 bytes of padding (28 bytes in all), one with data carries none.
struct DatagramSize {
  const char* name;
  void (*send)(BCServerSession& session);
  WORD command;
  // Size of the data part as the server receives it. With 28 bytes in all for 4 of padding, the
  // rest takes 24, so the command with 3 bytes makes a datagram of 27.
  size_t data;
};

// SessionTest is already a gtest fixture, so only the parameter interface is added to it.
class SessionDatagramSizeTest : public SessionTest, public ::testing::WithParamInterface<DatagramSize> {};

TEST_P(SessionDatagramSizeTest, ArrivesWithItsDataPart) {
  StartServer({45, 5, 10, 5});
  Client& c = LoggedIn(7011);
  GetParam().send(c.session);
  ASSERT_TRUE(WaitUntil([&] { return server->CountOf(GetParam().command) == 1; }));
  EXPECT_EQ(server->CommandsOf(GetParam().command)[0].command.data.size(), GetParam().data);
}

// The names become part of the test names, for which GoogleTest takes letters, digits and
// underscores only, and each must be unique.
INSTANTIATE_TEST_SUITE_P(
    Commands, SessionDatagramSizeTest,
    ::testing::Values(DatagramSize{"NoDataIsPadded", [](BCServerSession& s) { s.AckStoredMessages(); }, 1090, 4},
                      DatagramSize{"ThreeBytesAsTheyAre", [](BCServerSession& s) { s.SendSecurityOptions(1, 0, 1); },
                                   1300, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// An answer the server is told to give and the command it arrives as: 100 or 250, where an
// accepted log-in gets 90.
struct Refusal {
  testserver::LoginAnswer answer;
  WORD command;
};

class SessionRefusalTest : public SessionTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SessionRefusalTest, TheAnswerReachesTheUserInterface) {
  StartServer({45, 5, 10, 5});
  // Has to be set before the log-in is sent. LogIn then waits for the given command and, as it is
  // not 90, leaves the login state alone.
  server->SetLoginAnswer(GetParam().answer);
  Client& c = AddClient(7004);
  ASSERT_TRUE(c.Connect(server->Port()));
  ASSERT_TRUE(c.LogIn(GetParam().command));
  EXPECT_EQ(c.Packets(GetParam().command)[0]->m_requestId, 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, SessionRefusalTest,
                         ::testing::Values(Refusal{testserver::LoginAnswer::Refuse, 100},
                                           Refusal{testserver::LoginAnswer::Busy, 250}));

}  // namespace
