// Keep-alives, resends and drops of the session thread on the virtual clock,
// against the project's server on loopback.
#include "SessionHarness.h"

namespace {

using sessiontest::Client;
using sessiontest::Pump;
using sessiontest::SessionTest;
using testserver::WaitUntil;

class SessionClockTest : public SessionTest {
 protected:
  void SetUp() override {
    platform::UseVirtualClock(1700000000);
    SessionTest::SetUp();
  }
  void TearDown() override {
    SessionTest::TearDown();
    platform::UseRealClock();
  }

  // Logged in with a log-in that keeps the commands, the server falls
  // silent and an event waits for its acknowledgement.
  void KeepAnEventAtASilentServer(Client& a) {
    ASSERT_TRUE(a.Connect(server->Port()));
    ASSERT_TRUE(a.LogIn(90, 1));
    server->SetSilent(true);
    a.session.SendUserEvent(9999, 1, "keep me");
    ASSERT_TRUE(WaitUntil([&] { return server->CountOf(1110, true) == 1; }));
  }

  // One timer period on the virtual clock. Every session whose timer runs
  // serves it before the next tick, so that two ticks never merge into one.
  void Tick(DWORD ms) {
    std::vector<int> before;
    for (const auto& c : clients) before.push_back(c->TimerTicks());
    platform::AdvanceClock(ms);
    // A loaded machine can take seconds to serve a tick; one not served
    // before the next advance would merge with it.
    for (size_t i = 0; i < before.size(); ++i)
      EXPECT_TRUE(WaitUntil([&] { return clients[i]->TimerTicks() > before[i]; })) << "client " << i;
    Pump([] { return true; });
  }
};

TEST_F(SessionClockTest, KeepAlivesFollowTheIntervalTheLoginReplySet) {
  StartServer({3, 1, 1, 5});  // timer every second, a keep-alive every third tick
  Client& c = LoggedIn(7101);
  const size_t expected[] = {0, 0, 1, 1, 1, 2};
  for (size_t tick = 0; tick < std::size(expected); ++tick) {
    const int acks = c.AcksTaken();
    Tick(1000);
    ASSERT_TRUE(WaitUntil([&] { return server->CountOf(1070) >= expected[tick]; }, std::chrono::seconds(5)));
    EXPECT_EQ(server->CountOf(1070), expected[tick]) << "tick " << tick + 1;
    // A keep-alive still awaiting its acknowledgement at the next tick is
    // resent after the second's time-out, and the count starts again.
    if (tick > 0 && expected[tick] > expected[tick - 1]) {
      ASSERT_TRUE(WaitUntil([&] { return c.AcksTaken() > acks; }));
    }
  }
}

TEST_F(SessionClockTest, ZeroOrAbsurdTimersFromTheServerFallBackToTheDefaults) {
  for (const testserver::SessionTimers& timers : {testserver::SessionTimers{0, 0, 0, 0},
                                                  testserver::SessionTimers{65535, 65535, 65535, 65535}}) {
    StartServer(timers);
    Client& c = LoggedIn(static_cast<DWORD>(7110 + timers.tries % 7));
    // The defaults: a tick every 5 seconds, a keep-alive every ninth tick.
    for (int tick = 1; tick <= 8; ++tick) Tick(5000);
    EXPECT_EQ(server->CountOf(1070), 0u);
    Tick(5000);
    EXPECT_TRUE(WaitUntil([&] { return server->CountOf(1070) == 1; }));
    EXPECT_EQ(c.Count(SESSION_EVT_CONNECTION_LOST), 0);
    c.session.Logout(1);
    clients.clear();
    server->Stop();
  }
}

TEST_F(SessionClockTest, NoKeepAliveBeforeTheLoginReply) {
  StartServer({1, 1, 1, 5});
  Client& c = AddClient(7102);
  ASSERT_TRUE(c.Connect(server->Port()));
  for (int tick = 0; tick < 4; ++tick) Tick(5000);
  EXPECT_EQ(server->CountOf(1070, true), 0u);
}

struct SilentCase {
  const char* name;
  testserver::SessionTimers timers;
  DWORD tick;          // ms, the timer period those timers give
  bool sendEvent;      // a user event waits for its acknowledgement
  WORD resent;         // the command whose sends are counted
  size_t sends;        // how often it went out in all
  WORD reason;         // the disconnect reason
};

class SessionSilentServerTest : public SessionClockTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SessionSilentServerTest, DropsAfterTheTriesWithTheReason) {
  const SilentCase& p = GetParam();
  StartServer(p.timers);
  Client& a = LoggedIn(7103);
  server->SetSilent(true);
  if (p.sendEvent) a.session.SendUserEvent(9999, 1, "anyone there?");
  ASSERT_TRUE(WaitUntil([&] { return !p.sendEvent || server->CountOf(1110, true) == 1; }));
  for (int tick = 0; tick < 40 && a.Count(SESSION_EVT_CONNECTION_LOST) == 0; ++tick) Tick(p.tick);
  ASSERT_EQ(a.Count(SESSION_EVT_CONNECTION_LOST), 1);
  ASSERT_TRUE(WaitUntil([&] { return server->CountOf(1080) == 1; }));
  EXPECT_EQ(server->CountOf(p.resent, true), p.sends);
  const auto reason = server->CommandsOf(1080)[0].command.data;
  ASSERT_GE(reason.size(), 4u);
  const size_t tail = reason.size() - 2;
  EXPECT_EQ(reason[tail] | (reason[tail + 1] << 8), p.reason);
  if (p.sendEvent) {
    EXPECT_EQ(a.Sent(SESSION_EVT_COMMAND_FAILED, 1110).size(), 1u);
  }
  EXPECT_TRUE(a.Sent(SESSION_EVT_COMMAND_FAILED, 1070).empty());  // the keep-alive is never handed out
}

INSTANTIATE_TEST_SUITE_P(
    Silent, SessionSilentServerTest,
    ::testing::Values(SilentCase{"DefaultsSendACommandSixTimes", {45, 5, 10, 5}, 5000, true, 1110, 6, 4},
                      SilentCase{"TriesFromTheLoginReply", {60, 1, 1, 3}, 1000, true, 1110, 4, 4},
                      SilentCase{"UnansweredKeepAlive", {2, 1, 1, 2}, 1000, false, 1070, 3, 3},
                      SilentCase{"KeepAliveAsOftenAsItsTimeOut", {1, 1, 1, 2}, 1000, false, 1070, 3, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionClockTest, AnyServerPacketRestartsThePendingTimeouts) {
  StartServer({60, 1, 1, 2});
  Client& a = LoggedIn(7104);
  server->SetSilent(true);
  a.session.SendUserEvent(9999, 1, "waiting");
  ASSERT_TRUE(WaitUntil([&] { return server->CountOf(1110, true) == 1; }));
  Tick(1000);  // resend 1
  ASSERT_TRUE(WaitUntil([&] { return server->CountOf(1110, true) == 2; }));
  // A server packet (an unsequenced notice) clears the tries of the pending event.
  server->SetSilent(false);
  server->SendTo(7104, 240, {}, false);
  server->SetSilent(true);
  ASSERT_TRUE(Pump([&] { return !a.Packets(240).empty(); }));
  // Without the restart the second of these ticks would drop the session.
  for (int tick = 0; tick < 2; ++tick) Tick(1000);
  EXPECT_EQ(a.Count(SESSION_EVT_CONNECTION_LOST), 0);
  EXPECT_TRUE(WaitUntil([&] { return server->CountOf(1110, true) == 4; }));
  Tick(1000);
  EXPECT_TRUE(Pump([&] { return a.Count(SESSION_EVT_CONNECTION_LOST) == 1; }));
}

TEST_F(SessionClockTest, CommandsParkedAfterADropComeBackAtTheUsersDisconnect) {
  StartServer({2, 1, 1, 1});  // an unanswered keep-alive drops the session
  Client& a = LoggedIn(7106);
  server->SetSilent(true);
  for (int tick = 0; tick < 10 && a.Count(SESSION_EVT_CONNECTION_LOST) == 0; ++tick) Tick(1000);
  ASSERT_EQ(a.Count(SESSION_EVT_CONNECTION_LOST), 1);
  a.session.SendUserEvent(1, 1, "parked");  // no path: the window holds it
  ASSERT_TRUE(a.Barrier());
  EXPECT_TRUE(a.Sent(SESSION_EVT_COMMAND_FAILED, 1110).empty());
  a.session.Logout(0);
  EXPECT_TRUE(Pump([&] { return a.Sent(SESSION_EVT_COMMAND_FAILED, 1110).size() == 1; }));
}

TEST_F(SessionClockTest, ALogInASilentServerNeverAnswersComesBackFailedWhileTheOtherCommandsAreKept) {
  StartServer({60, 1, 1, 1});
  Client& a = AddClient(7107);
  ASSERT_NO_FATAL_FAILURE(KeepAnEventAtASilentServer(a));
  // A quiet new attempt: its log-in keeps the commands, and nobody answers.
  ASSERT_TRUE(a.Connect(server->Port()));
  a.session.Login(1);
  ASSERT_TRUE(WaitUntil([&] { return server->CountOf(1000, true) >= 2; }));
  for (int tick = 0; tick < 40 && a.Count(SESSION_EVT_CONNECTION_LOST) == 0; ++tick) Tick(1000);
  ASSERT_EQ(a.Count(SESSION_EVT_CONNECTION_LOST), 1);
  EXPECT_TRUE(Pump([&] { return a.Sent(SESSION_EVT_COMMAND_FAILED, 1000).size() == 1; }))
      << "the log-in's failure is what the user interface waits for";
  ASSERT_TRUE(a.Barrier());
  EXPECT_TRUE(a.Sent(SESSION_EVT_COMMAND_FAILED, 1110).empty()) << "the rest is kept";
}

TEST_F(SessionClockTest, KeptCommandsGoOutAgainAfterTheNextLogin) {
  StartServer({60, 1, 1, 1});
  Client& a = AddClient(7105);
  ASSERT_NO_FATAL_FAILURE(KeepAnEventAtASilentServer(a));
  for (int tick = 0; tick < 10 && a.Count(SESSION_EVT_CONNECTION_LOST) == 0; ++tick) Tick(1000);
  ASSERT_EQ(a.Count(SESSION_EVT_CONNECTION_LOST), 1);
  ASSERT_TRUE(a.Barrier());
  EXPECT_TRUE(a.Sent(SESSION_EVT_COMMAND_FAILED, 1110).empty());  // held, not handed back
  const auto first = server->CommandsOf(1110, true);
  server->SetSilent(false);
  ASSERT_TRUE(a.Connect(server->Port()));
  ASSERT_TRUE(a.LogIn(90, 1));
  const size_t seen = first.size();
  ASSERT_TRUE(WaitUntil([&] { return server->CountOf(1110, true) > seen; }));
  const auto again = server->CommandsOf(1110, true).back().command;
  EXPECT_NE(again.sequence, first.front().command.sequence);
  EXPECT_EQ(again.sequence, static_cast<WORD>(server->CommandsOf(1000).back().command.sequence + 1));
  EXPECT_TRUE(Pump([&] { return a.Sent(SESSION_EVT_COMMAND_ACKED, 1110).size() == 1; }));
}

// Told that the server does not know the session, the client ends it
// keeping what awaits an acknowledgement, though its log-in kept nothing:
// the next log-in sends it again.
TEST_F(SessionClockTest, ALogoutKeepingCommandsSendsThemAgainAfterTheNextLogin) {
  StartServer({60, 1, 1, 1});
  Client& a = AddClient(7108);
  ASSERT_TRUE(a.Connect(server->Port()));
  ASSERT_TRUE(a.LogIn(90, 0));
  server->SetSilent(true);
  a.session.SendUserEvent(9999, 1, "keep me");
  ASSERT_TRUE(WaitUntil([&] { return server->CountOf(1110, true) == 1; }));
  a.session.LogoutKeepingCommands();
  ASSERT_TRUE(a.Barrier());
  EXPECT_TRUE(a.Sent(SESSION_EVT_COMMAND_FAILED, 1110).empty()) << "kept, not handed back";
  server->SetSilent(false);
  ASSERT_TRUE(a.Connect(server->Port()));
  ASSERT_TRUE(a.LogIn(90, 1));
  ASSERT_TRUE(WaitUntil([&] { return server->CountOf(1110, true) == 2; }));
  EXPECT_TRUE(Pump([&] { return a.Sent(SESSION_EVT_COMMAND_ACKED, 1110).size() == 1; }));
  EXPECT_TRUE(a.Sent(SESSION_EVT_COMMAND_FAILED, 1110).empty());
}

}  // namespace
