// The log-in road on the real session and sockets threads against the
// project's server: the road itself, a refused password, a busy server, a
// silent server and its return, the catch-ups of the server's lists, and a
// redirect.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCOwners.h"
#include "core/BCServerConfig.h"
#include "core/LoginFixture.h"
#include "data/BCNumberedRecords.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "net/BCServerSession.h"
#include "net/BCSessionThread.h"
#include "net/BCSessionWnd.h"
#include "platform/kernel/WinClock.h"
#include "testserver/TestServer.h"

using coretest::LoginFixture;
using coretest::LoginWindows;

namespace {

// Drives the client through GoOnline, pumps the main thread's messages until a condition holds,
// then compares the client's globals and owner record with the commands the test server recorded.
// The fixture starts the server first, because the owner is built with its port, and stops the
// client's threads before the server. Later tests repeat the road on a clock they move by hand, so
// that waits of many seconds pass quickly. Conditions look at both ends, since the client's
// threads and the server change state independently.
constexpr DWORD kUin = 4321;

testserver::ServerOptions QuickOptions() {
  testserver::ServerOptions options;
  // A keep-alive every ten seconds, answered within one, two tries: a
  // silent server is noticed within about thirteen seconds.
  options.timers = {10, 1, 1, 2};
  return options;
}

class LoginRoadTest : public LoginFixture {
 protected:
  // The server must be running before Owner() is called, because Owner() reads its port. If
  // Start() fails, the ASSERT leaves SetUp and GoogleTest skips the test body but still runs
  // TearDown.
  void SetUp() override {
    LoginFixture::SetUp();
    ASSERT_TRUE(m_server.Start());
    m_server.AddUser(testserver::MakeUser(kUin, "secret"));
  }
  // The session and sockets threads end first, and messages they had already posted are then
  // thrown away, so none is handled while the fixture is taken down or in the next test. The
  // server goes last, so the client never stops against a closed port.
  void TearDown() override {
    StopNetworking(1);
    DiscardNetworkMessages();
    LoginFixture::TearDown();
    m_server.Stop();
  }
  // Prepares the client but doesn't log in: the test can still change the owner or the server's
  // answers before it calls GoOnline. A stored password other than the server's "secret" leads to
  // the refusal road.
  BCOwner* Owner(const char* stored = "secret") {
    BCOwner* owner = MakeLoginOwner(kUin, stored, {m_server.Port()});
    EXPECT_TRUE(StartNetworking(0, 0));
    m_main->StartTimer();
    return owner;
  }
  // Keeps messages flowing for the whole span, where a plain sleep would block the main thread's
  // part of the work. The span is real time even when the virtual clock is in use, and must stay
  // under the 60 second limit given to PumpUntil.
  void PumpFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    PumpUntil([&] { return std::chrono::steady_clock::now() >= end; }, std::chrono::seconds(60));
  }
  // Acknowledgements and keep-alives are left out because their number depends on timing; what
  // remains is the order of requests, fit for comparing and for failure messages.
  std::vector<WORD> Words() const {
    std::vector<WORD> words;
    for (const auto& c : m_server.Commands())
      if (c.command.command != testserver::CLI_ACK && c.command.command != testserver::CLI_KEEPALIVE)
        words.push_back(c.command.command);
    return words;
  }
  // Reads the lowest byte first: E1 10 00 00 gives 0x10E1, which is 4321. The caller must make
  // sure four bytes exist from the offset on. The top byte is widened before its shift so that a
  // value of 0x80 or more doesn't run into the sign bit of an int.
  static DWORD DwordAt(const testserver::Bytes& data, size_t at) {
    return data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) | (static_cast<DWORD>(data[at + 3]) << 24);
  }
  // The client's flag alone could still be set after the server has dropped the user, and the
  // server's record alone could run ahead of the client, so both must agree.
  bool Online() const { return g_ConnectState == 1 && m_server.IsLoggedIn(kUin); }
  // Gives -1 when the session, its thread or its window is absent, which a failure message can
  // tell apart from a timer that has not ticked yet.
  int SessionTicks() const {
    BCSessionThread* thread = g_Session ? g_Session->GetThread() : nullptr;
    return thread && thread->GetSessionWindow() ? thread->GetSessionWindow()->GetTimerTicks() : -1;
  }

  // GoogleTest builds a new fixture for each test, so the recorded commands and counts start from
  // nothing every time.
  testserver::TestServer m_server{QuickOptions()};
};

}  // namespace

TEST_F(LoginRoadTest, ReadyThenListenerThenLogInWithItsPortThenOnLine) {
  BCOwner* owner = Owner();
  GoOnline(g_MainWnd, 1, 0);
  // Being on line isn't enough to stop waiting: the requests checked below follow the log-in, and
  // 1030 is the later of the two.
  ASSERT_TRUE(PumpUntil([&] { return Online() && m_server.CountOf(1030) > 0; })) << ::testing::PrintToString(Words());
  ASSERT_GT(owner->m_port, 0) << "the listener reported its port";
  auto logins = m_server.CommandsOf(testserver::CLI_LOGIN);
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(DwordAt(logins[0].command.data, 4), static_cast<DWORD>(owner->m_port)) << "the log-in carries that port";
  EXPECT_EQ(MainStatus(), 1);
  EXPECT_EQ(g_WasOnline, 1);
  EXPECT_TRUE(LoginWindows::passwordDialogs.empty());
  // The requests that follow, in the server's order.
  std::vector<WORD> words = Words();
  auto login = std::find(words.begin(), words.end(), static_cast<WORD>(testserver::CLI_LOGIN));
  ASSERT_NE(login, words.end());
  std::vector<WORD> after(login + 1, words.end());
  std::vector<WORD> firsts;
  // Other requests may come between these two without failing the test, but a repeated 1100 or
  // 1030, or the reverse order, makes the comparison fail.
  for (WORD w : after)
    if (w == 1100 || w == 1030) firsts.push_back(w);
  EXPECT_EQ(firsts, (std::vector<WORD>{1100, 1030}));
}

TEST_F(LoginRoadTest, RefusedPasswordAsksAndTheTypedOneLogsIn) {
  Owner("wrong");
  // The dialog's answer and the typed text are laid out before GoOnline, as the dialog is answered
  // from them while messages are pumped.
  LoginWindows::passwordAnswers = {IDOK};
  LoginWindows::typedPasswords = {"secret"};
  GoOnline(g_MainWnd, 1, 0);
  ASSERT_TRUE(PumpUntil([&] { return Online(); })) << ::testing::PrintToString(Words());
  EXPECT_EQ(LoginWindows::passwordDialogs.size(), 1u);
  EXPECT_EQ(m_server.CountOf(testserver::CLI_LOGIN), 2u);
  // The password that logged in is the one kept.
  EXPECT_STREQ(g_CurrentOwner->m_storedPassword, "secret");
}

TEST_F(LoginRoadTest, FourthBusyAnswerShowsItsBoxAndStaysOffLine) {
  Owner();
  m_server.SetLoginAnswer(testserver::LoginAnswer::Busy);
  GoOnline(g_MainWnd, 1, 0);
  ASSERT_TRUE(PumpUntil([&] { return !LoginWindows::messageBoxes.empty(); })) << ::testing::PrintToString(Words());
  EXPECT_EQ(LoginWindows::messageBoxes, std::vector<int>{61247});
  EXPECT_EQ(m_server.CountOf(testserver::CLI_LOGIN), 4u);
  EXPECT_EQ(g_ConnectState, 0);
  EXPECT_EQ(g_StayOffline, 1);
  // The count of four could be right only for the moment, so messages are pumped for two more
  // seconds to give a late retry the chance to show itself.
  PumpFor(std::chrono::milliseconds(2000));
  EXPECT_EQ(m_server.CountOf(testserver::CLI_LOGIN), 4u) << "no fifth try";
}

TEST_F(LoginRoadTest, SilentServerGivesQuietRetriesAndItsReturnAQuietLogIn) {
  Owner();
  GoOnline(g_MainWnd, 1, 0);
  ASSERT_TRUE(PumpUntil([&] { return Online() && m_server.CountOf(1030) > 0; }));
  // Both counts are taken before the silence, so that the requests of the second log-in can be
  // told from those of the first.
  const size_t stored = m_server.CountOf(1100);
  const size_t lists = m_server.CountOf(1030);
  m_server.SetSilent(true);
  // The lost connection is noticed and retried quietly: a second log-in.
  ASSERT_TRUE(PumpUntil([&] { return m_server.CountOf(testserver::CLI_LOGIN) >= 2; }, std::chrono::seconds(40)))
      << ::testing::PrintToString(Words()) << " keep-alives " << m_server.CountOf(testserver::CLI_KEEPALIVE)
      << " session ticks " << SessionTicks();
  EXPECT_GE(g_ReconnectAttempt, 1);
  EXPECT_EQ(LoginWindows::lostDialogs, 0);
  m_server.SetSilent(false);
  // Waiting for a new 1030 also makes sure the 1100 sent ahead of it has been counted by the time
  // it is compared below.
  ASSERT_TRUE(PumpUntil([&] { return g_ConnectState == 1 && m_server.IsLoggedIn(kUin) && m_server.CountOf(1030) > lists; },
                        std::chrono::seconds(60)))
      << ::testing::PrintToString(Words());
  EXPECT_EQ(g_QuietReconnect, 0);
  EXPECT_EQ(m_server.CountOf(1100), stored + 1) << "a quiet log-in asks for the stored events too";
  EXPECT_TRUE(LoginWindows::passwordDialogs.empty());
  EXPECT_EQ(LoginWindows::lostDialogs, 0);
}

TEST_F(LoginRoadTest, ListsCatchUpWithTheServerAlsoAfterARestart) {
  BCOwner* owner = Owner();
  owner->m_autoUpdate = 1;
  // Versions of zero put the owner behind each of the server's lists, so every one has something
  // to fetch.
  owner->m_serversVersion = owner->m_externalsVersion = owner->m_randomGroupsVersion = 0;
  owner->m_serverMsgVersion = 0;
  m_server.WithState([](testserver::TestServer& s) {
    s.Config().AddServer("127.0.0.1", 4100);
    s.Config().AddServer("127.0.0.1", 4101);
    s.Config().AddRandomGroup(12, "Chess");
    s.Config().AddRandomGroup(13, "Go");
    testserver::ExternalPart whole;
    whole.definitionKind = 1;
    whole.name = "Game";
    whole.commandLine = "game";
    s.Config().AddExternal(whole);
    for (int i = 1; i <= 12; ++i) {
      testserver::Announcement a;
      a.message = "news " + std::to_string(i);
      s.Config().AddAnnouncement(a);
    }
  });
  GoOnline(g_MainWnd, 1, 0);
  auto caughtUp = [&] {
    return Online() && owner->m_serversVersion == static_cast<int>(m_server.Config().Serial(testserver::ConfigList::Servers)) &&
           owner->m_randomGroupsVersion == static_cast<int>(m_server.Config().Serial(testserver::ConfigList::Groups)) &&
           owner->m_externalsVersion == static_cast<int>(m_server.Config().Serial(testserver::ConfigList::Externals)) &&
           owner->m_serverMsgVersion == static_cast<int>(m_server.Config().AnnouncementSerial());
  };
  ASSERT_TRUE(PumpUntil(caughtUp)) << ::testing::PrintToString(Words()) << " servers " << owner->m_serversVersion
                                   << " groups " << owner->m_randomGroupsVersion << " externals "
                                   << owner->m_externalsVersion << " news " << owner->m_serverMsgVersion;
  EXPECT_NE(owner->m_servers.FindHostPort("127.0.0.1", 4101), nullptr);
  // Twelve were added and ten are kept, yet the owner's version still reaches 12: it follows the
  // server's serial, not the number of messages held.
  EXPECT_EQ(owner->m_serverMessages.GetCount(), 10) << "at most the last ten announcements";
  const size_t asked = m_server.CountOf(1210);
  const size_t news = m_server.CountOf(1270);

  // The program ends; the server gets one more server meanwhile; the next
  // start asks only for what it lacks.
  GoOffline(1, 0, 0);
  StopNetworking(1);
  DiscardNetworkMessages();
  // From here on the owner is read back from the stored keys, so the serials checked below can
  // only have come from there. The rest of the test goes through the new pointer.
  FreeControllerGlobals();
  ReadInstallFolders();
  m_server.WithState([](testserver::TestServer& s) { s.Config().AddServer("127.0.0.1", 4102); });
  ASSERT_NE(ReadOwners(OwnersKeyPath()), nullptr);
  ASSERT_TRUE(StartNetworking(0, 0));
  // Cleared so that the check after LogInOwner proves that this call set the current owner.
  g_CurrentOwner = nullptr;
  LogInOwner(kUin, 0, nullptr);
  BCOwner* again = g_CurrentOwner;
  ASSERT_NE(again, nullptr);
  g_ConnectionType = CONNECTION_PERMANENT;
  EXPECT_EQ(again->m_serverMsgVersion, 12) << "the serials were kept";
  // Adding port 4102 moved the server's serial on, so the stored version can't satisfy this before
  // the new list has arrived.
  ASSERT_TRUE(PumpUntil([&] {
    return g_ConnectState == 1 &&
           again->m_serversVersion == static_cast<int>(m_server.Config().Serial(testserver::ConfigList::Servers));
  })) << ::testing::PrintToString(Words());
  auto lists = m_server.CommandsOf(1210);
  ASSERT_GT(lists.size(), asked);
  EXPECT_NE(again->m_servers.FindHostPort("127.0.0.1", 4102), nullptr);
  EXPECT_EQ(m_server.CountOf(1270), news) << "the announcements had caught up before";
}

TEST_F(LoginRoadTest, TemporaryRedirectLogsInAtTheOtherServer) {
  Owner();
  GoOnline(g_MainWnd, 1, 0);
  ASSERT_TRUE(PumpUntil([&] { return Online(); }));
  testserver::TestServer other{QuickOptions()};
  ASSERT_TRUE(other.Start());
  other.AddUser(testserver::MakeUser(kUin, "secret"));
  ASSERT_TRUE(m_server.PushRedirect(kUin, "127.0.0.1", other.Port(), 0));
  // Online() asks the first server, so the condition is spelled out for the second one.
  ASSERT_TRUE(PumpUntil([&] { return other.IsLoggedIn(kUin) && g_ConnectState == 1; })) << ::testing::PrintToString(Words());
  EXPECT_EQ(g_Redirected, 1);
  EXPECT_EQ(g_DefaultServerPort, other.Port());
  // The second server is local to the test and is gone before TearDown runs, so the client's
  // threads are ended here, ahead of it.
  StopNetworking(1);
  other.Stop();
}

// ---- the same road on the virtual clock ---------------------------------------------

namespace {

class LoginClockTest : public LoginRoadTest {
 protected:
  // The clock is switched before the base starts anything, so no timer or tick count begins on
  // real time and continues on virtual time. TearDown undoes this in reverse, after the threads
  // have ended.
  void SetUp() override {
    platform::UseVirtualClock(1700000000);
    LoginRoadTest::SetUp();
  }
  void TearDown() override {
    LoginRoadTest::TearDown();
    platform::UseRealClock();
  }
  // Moves the clock on half a second at a time, letting the threads serve
  // each step, until the condition holds; false after limitMs of it.
  bool AdvanceUntil(const std::function<bool()>& condition, DWORD limitMs) {
    for (DWORD spent = 0; spent < limitMs; spent += 500) {
      if (condition()) return true;
      platform::AdvanceClock(500);
      PumpFor(std::chrono::milliseconds(15));
    }
    return condition();
  }
  // The log-in attempts that reached the server (each log-in has a session
  // of its own; its resends share it).
  size_t LoginAttempts() const {
    std::vector<DWORD> sessions;
    for (const auto& c : m_server.CommandsOf(testserver::CLI_LOGIN, true))
      if (std::find(sessions.begin(), sessions.end(), c.command.sessionId) == sessions.end())
        sessions.push_back(c.command.sessionId);
    return sessions.size();
  }
};

}  // namespace

TEST_F(LoginClockTest, AQuietLogInASilentServerLetsFailIsAFailedAttemptAndTheBackOffRunsFromIt) {
  Owner();
  GoOnline(g_MainWnd, 1, 0);
  ASSERT_TRUE(AdvanceUntil([&] { return Online() && m_server.CountOf(1030) > 0; }, 30000));
  m_server.SetSilent(true);
  // The silence drops the session; the first quiet attempt logs in at once.
  ASSERT_TRUE(AdvanceUntil([&] { return LoginAttempts() == 2; }, 60000)) << ::testing::PrintToString(Words());
  const DWORD quietLogIn = GetTickCount();
  // Its log-in goes unanswered (sent three times, six seconds apart, on the
  // quiet attempt's time-outs) and fails; the next attempt follows ten
  // seconds later, not at the server requests' time-out of 120 seconds.
  ASSERT_TRUE(AdvanceUntil([&] { return LoginAttempts() == 3; }, 200000));
  const DWORD gap = GetTickCount() - quietLogIn;
  // Sends at 0, 6 and 12 seconds, six more without an answer and the ten of back-off put the next
  // attempt near 28 seconds, inside the bounds of 10 and 40; a wait of 120 falls outside.
  EXPECT_GE(gap, 10000u) << "the back-off runs";
  EXPECT_LE(gap, 40000u) << "from the failed log-in";
  EXPECT_EQ(LoginWindows::lostDialogs, 0);
}
