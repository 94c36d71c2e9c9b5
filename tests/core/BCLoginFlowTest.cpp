// The log-in flow with the server's side played by the test: the answers to
// the log-in, the reconnection after a lost connection, going off-line and
// the requests that follow a log-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCServerConfig.h"
#include "core/LoginFixture.h"
#include "data/BCContact.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "net/BCServerSession.h"
#include "net/BCPeerCodes.h"
#include "net/BCSessionCodes.h"
#include "platform/afx/AfxWnd.h"
#include "platform/kernel/WinClock.h"
#include "support/CountedPacket.h"
#include "support/EventWindows.h"
#include "ui/BCMainWnd.h"

using coretest::AcceptBody;
using coretest::LoginFixture;
using coretest::LoginWindows;
using coretest::WaitingWindow;

namespace {

// Stands for an attempt in which the server stays silent. The table test then also skips its check
// for a pending log-in, because a cancelled password dialog sends none.
constexpr WORD kNoAnswer = 0;
// An attempt with this answer fails at the connect, so it reaches neither Ready nor ListenerUp and
// adds nothing to the row's expected passwords.
constexpr WORD kUnreachable = 102;

// One scripted run of the log-in. The first fields set the scene and feed the dialogs and the
// server; the rest is what must be true once the last answer has been given.
struct LoginRow {
  const char* name;
  bool savedPassword;
  int servers;
  std::vector<int> dialogAnswers;
  std::vector<std::string> typed;
  // The length of this list fixes how many attempts the test waits for, so a row that expects a
  // retry needs one more entry for it.
  std::vector<WORD> answers;  // per attempt: 90, 100, 250, 102 (unreachable) or 0 (none)
  // Expected.
  std::vector<std::string> passwords;  // of the log-in commands, in order
  // Compared with both g_ConnectState and the status the main window shows, so the two must agree
  // at the end.
  int state;
  int stayOffline;
  std::vector<int> boxes;  // message box text ids
  std::vector<std::pair<int, int>> linkBoxes;
  int dialogs;
};

// GoogleTest finds this overload through the namespace of LoginRow and prints the row's name when
// a test fails, instead of the bytes of the struct.
void PrintTo(const LoginRow& row, std::ostream* out) { *out << row.name; }

// In RefusedPasswordAsksAgainAndLogsInAnew, for example, the stored "pw" gets 100, the one dialog
// returns IDOK with "second", and the next attempt sends that and gets 90: two passwords, one
// dialog, state 1. The busy rows mark the limit of the retries: three answers of 250 are retried
// quietly, and the fourth ends the attempt with a box.
const LoginRow kLoginRows[] = {
    {"NoStoredPasswordAsksAndSendsWhatWasTyped", false, 1, {IDOK}, {"typed1"}, {90}, {"typed1"}, 1, 0, {}, {}, 1},
    {"NoStoredPasswordAndCancelStaysOffLine", false, 1, {IDCANCEL}, {}, {kNoAnswer}, {}, 0, 1, {}, {}, 1},
    {"RefusedPasswordAsksAgainAndLogsInAnew", true, 1, {IDOK}, {"second"}, {100, 90}, {"pw", "second"}, 1, 0, {}, {},
     1},
    {"RefusedPasswordAndCancelStaysOffLine", true, 1, {IDCANCEL}, {}, {100}, {"pw"}, 0, 1, {}, {}, 1},
    {"FourthBusyAnswerShowsError130AndStaysOffLine", true, 1, {}, {}, {250, 250, 250, 250},
     {"pw", "pw", "pw", "pw"}, 0, 1, {61247}, {}, 0},
    {"ThreeBusyAnswersThenAccepted", true, 1, {}, {}, {250, 250, 250, 90}, {"pw", "pw", "pw", "pw"}, 1, 0, {}, {}, 0},
    {"UnreachableTriesTheNextServerThenShowsNetworkStatus", true, 2, {}, {}, {kUnreachable, kUnreachable}, {}, 0, 1,
     {}, {{61296, 61297}}, 0},
    {"UnreachableFirstServerAndTheSecondAnswers", true, 2, {}, {}, {kUnreachable, 90}, {"pw"}, 1, 0, {}, {}, 0},
};

// LoginFixture is already a test fixture, so the parameter comes in through WithParamInterface
// rather than TestWithParam.
class LoginOutcomeTest : public LoginFixture, public ::testing::WithParamInterface<LoginRow> {};

}  // namespace

TEST_P(LoginOutcomeTest, Table) {
  const LoginRow& row = GetParam();
  std::vector<int> ports;
  // Each server of the row gets its own port, 4000, 4001 and so on; with two, an unreachable first
  // server leaves a second to try.
  for (int i = 0; i < row.servers; ++i) ports.push_back(4000 + i);
  BCOwner* owner = MakeLoginOwner(1001, "pw", ports);
  // The owner holds "pw" in each row. With this flag at 0 it must not be used, and the dialog has
  // to ask.
  owner->m_savePassword = row.savedPassword ? 1 : 0;
  // The dialog scripts have to be in place before GoOnline, since a password dialog can come up
  // during any step after it.
  LoginWindows::passwordAnswers = row.dialogAnswers;
  LoginWindows::typedPasswords = row.typed;

  GoOnline(g_MainWnd, 1, 0);
  for (WORD answer : row.answers) {
    // Retries start from the timer, so the test ticks until a connect is asked for. A row with
    // more answers than the client makes attempts fails here.
    ASSERT_TRUE(TickUntilConnect()) << "no new attempt before answer " << answer;
    if (answer == kUnreachable) {
      ConnectFailed();
      continue;
    }
    Ready();
    ListenerUp();
    if (answer == kNoAnswer) continue;
    // A g_LoginCommandId of 0 means no log-in is waiting, and an answer sent then would reach
    // nobody.
    ASSERT_NE(g_LoginCommandId, 0) << "no log-in in flight before answer " << answer;
    if (answer == 90)
      Accept();
    else
      Answer(answer);
  }
  EXPECT_EQ(LoginPasswords(), row.passwords);
  EXPECT_EQ(g_ConnectState, row.state);
  EXPECT_EQ(MainStatus(), row.state);
  EXPECT_EQ(g_StayOffline, row.stayOffline);
  EXPECT_EQ(LoginWindows::messageBoxes, row.boxes);
  EXPECT_EQ(LoginWindows::linkBoxes, row.linkBoxes);
  EXPECT_EQ(static_cast<int>(LoginWindows::passwordDialogs.size()), row.dialogs);
  // Twenty ticks of 500 ms are ten seconds, in which no new connect may be counted.
  if (row.state == 0) {
    EXPECT_EQ(Ticks(20), 0) << "an attempt that ended stays ended";
  }
  if (!row.linkBoxes.empty()) {
    EXPECT_EQ(LoginWindows::links.back(), "View Network Status|");
  }
}

INSTANTIATE_TEST_SUITE_P(Login, LoginOutcomeTest, ::testing::ValuesIn(kLoginRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a lost connection ----------------------------------------------------------

namespace {

class ConnectionLostTest : public LoginFixture, public ::testing::WithParamInterface<int> {
 protected:
  // A failed ASSERT in here leaves only this helper; the calling test carries on.
  void LogIn() {
    MakeLoginOwner(1001, "pw");
    GoOnline(g_MainWnd, 1, 0);
    Ready();
    ListenerUp();
    Accept();
    ASSERT_EQ(g_ConnectState, 1);
  }
  // One quiet attempt that the silent server lets fail.
  void FailedAttempt() {
    // The limit of 300 ticks has to exceed the longest delay between attempts: 120000 ms is 240
    // ticks of 500 ms.
    ASSERT_TRUE(TickUntilConnect(300));
    Ready();
    ListenerUp();
    ASSERT_NE(g_LoginCommandId, 0);
    FailLogin(SESSION_EVT_COMMAND_FAILED);
  }
};

}  // namespace

// Follows the whole series of quiet retries after a lost connection by noting the countdown set
// after each failure, until the dialog appears. The parameter is the answer to that dialog: 1
// reconnects at once, 3 waits five minutes, and 0 gives up.
TEST_P(ConnectionLostTest, QuietRetriesOnTheCountersDelaysThenTheDialog) {
  const int answer = GetParam();
  LogIn();
  // Set before the first retry, because the dialog opens inside the last FailedAttempt of the
  // loop.
  LoginWindows::lostDialogAnswers = {answer};
  OnServerEvent(SESSION_EVT_CONNECTION_LOST, 0);
  Pump();
  // The first delay is set by the loss itself, before any attempt has failed, so it is noted ahead
  // of the loop.
  std::vector<int> delays{g_ReconnectCountdown};
  // The bound of 60 ends the loop if the dialog does not come. It lies above the 49 delays
  // expected, so a series that is too long shows up in the comparison.
  while (LoginWindows::lostDialogs == 0 && delays.size() < 60) {
    FailedAttempt();
    // The failure that brings the dialog sets no further quiet delay, so nothing is noted for it.
    if (LoginWindows::lostDialogs == 0) delays.push_back(g_ReconnectCountdown);
  }
  // One delay of 1 ms, eight of ten seconds and forty of two minutes make 49 quiet attempts; the
  // failure of the 49th brings the dialog.
  std::vector<int> expected{1};
  expected.insert(expected.end(), 8, 10000);
  expected.insert(expected.end(), 40, 120000);
  EXPECT_EQ(delays, expected);
  ASSERT_EQ(LoginWindows::lostDialogs, 1);
  // The first log-in and the 49 quiet attempts make 50. An attempt started by answer 1 has not
  // reached Ready yet and adds none.
  EXPECT_TRUE(LoginPasswords().size() == 50u) << LoginPasswords().size();
  switch (answer) {
    case 1:
      EXPECT_TRUE(IsOnlineOrConnecting()) << "reconnects at once";
      break;
    case 3:
      // 300000 ms are 600 ticks of 500 ms, so 599 ticks bring no connect and the next one does.
      EXPECT_EQ(g_ReconnectCountdown, 300000);
      EXPECT_EQ(Ticks(599), 0);
      EXPECT_EQ(Ticks(1), 1) << "five minutes later";
      break;
    default:
      // A thousand ticks are 500 seconds, well past the five minutes of answer 3, so a delayed
      // reconnection would show up here.
      EXPECT_EQ(Ticks(1000), 0) << "closed: no reconnection";
      EXPECT_EQ(g_ConnectState, 0);
      EXPECT_EQ(MainStatus(), 0);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, ConnectionLostTest, ::testing::Values(1, 3, 0),
                         [](const auto& info) { return "Answer" + std::to_string(info.param); });

// Shares the fixture of the parameterized test but runs once, outside its instantiation. It must
// not call GetParam, which has no value in a TEST_F.
TEST_F(ConnectionLostTest, ServerBackGivesAQuietLogInThatKeepsTheCommands) {
  LogIn();
  // The note is opened by hand so that the last check can see the new log-in close it.
  g_CurrentOwner->m_windows.Add(MadeWindow(), WK_CONNECTION_LOST_NOTE, KEY_NONE, 0);
  // The first log-in has already sent these commands, so the later checks compare with the counts
  // taken here and expect one more of each.
  const size_t storedBefore = Commands(1100).size();
  const size_t listsBefore = Commands(1030).size();
  // The first log-in was not a quiet one; what it showed must not count against the check for code
  // 2 below.
  LoginWindows::statuses.clear();
  OnServerEvent(SESSION_EVT_CONNECTION_LOST, 0);
  Pump();
  // The countdown after a loss is 1 ms, so the connect is due at the first tick.
  ASSERT_TRUE(TickUntilConnect(2));
  // Has to be looked at before Accept, which ends the quiet attempt and sets the flag back to 0.
  EXPECT_EQ(g_Session->IsQuietAttempt(), 1) << "the first attempt is a quiet one";
  Ready();
  ListenerUp();
  auto logins = Commands(CMD_LOGIN);
  ASSERT_EQ(logins.size(), 2u);
  EXPECT_EQ(logins.back().sequence, 1) << "the session keeps its commands";
  Accept();
  EXPECT_EQ(g_ConnectState, 1);
  EXPECT_EQ(g_QuietReconnect, 0);
  EXPECT_EQ(g_Session->IsQuietAttempt(), 0);
  EXPECT_TRUE(LoginWindows::passwordDialogs.empty());
  EXPECT_EQ(Commands(1100).size(), storedBefore + 1) << "the stored events are asked for again";
  EXPECT_EQ(Commands(1030).size(), listsBefore + 1) << "the contact list goes again";
  for (int code : LoginWindows::statuses) EXPECT_NE(code, 2) << "a quiet attempt shows no connecting";
  EXPECT_FALSE(g_CurrentOwner->m_windows.HasKind(WK_CONNECTION_LOST_NOTE)) << "the connection-lost note closes";
}

// ---- going off-line -----------------------------------------------------------------

namespace {

class LoginFlowTest : public LoginFixture {
 protected:
  // The arguments of AcceptBody, as the tests below use them, are the server's versions of the
  // server list, announcements, externals and tips, then the request timeout and the delay, both
  // in seconds. The random groups version and the last byte may follow.
  void LogIn(std::vector<BYTE> body = AcceptBody(0, 0, 0, 0, 120, 0)) {
    // A test that has to set fields of the owner first makes it itself, and that owner is then
    // kept.
    if (!g_CurrentOwner) MakeLoginOwner(1001, "pw");
    GoOnline(g_MainWnd, 1, 0);
    Ready();
    ListenerUp();
    Answer(90, body);
  }
};

}  // namespace

TEST_F(LoginFlowTest, GoingOffLineFailsEveryPendingServerRequestWith104) {
  LogIn();
  WaitingWindow search, details, peer;
  // The second argument is the peer's number, with 0 for the server. The third is the request's
  // own number, which comes back as lParam when the request fails.
  g_PendingRequests.Add(&search, 0, 17, 0);
  g_PendingRequests.Add(&details, 0, 18, 0);
  g_PendingRequests.Add(&peer, 2002, -5, 0);
  GoOffline(0, 0, 0);
  Pump();
  ASSERT_EQ(search.seen.size(), 1u);
  EXPECT_EQ(search.seen[0].message, static_cast<UINT>(WM_REQUEST_FAILED));
  EXPECT_EQ(search.seen[0].wParam, static_cast<WPARAM>(RESULT_OFFLINE));
  EXPECT_EQ(search.seen[0].lParam, 17);
  ASSERT_EQ(details.seen.size(), 1u);
  EXPECT_EQ(details.seen[0].lParam, 18);
  EXPECT_TRUE(peer.seen.empty()) << "a direct request waits for its peer";
  EXPECT_FALSE(g_PendingRequests.Contains(0, 17));
  EXPECT_FALSE(g_PendingRequests.Contains(0, 18));
  EXPECT_TRUE(g_PendingRequests.Contains(2002, -5));
  // A full stop fails the rest too and empties the table.
  GoOnline(g_MainWnd, 1, 0);
  // The first argument makes this a full stop. With 0, as above, the request to peer 2002 stayed
  // in the table.
  GoOffline(1, 0, 0);
  Pump();
  EXPECT_EQ(peer.seen.size(), 1u);
  EXPECT_EQ(g_PendingRequests.GetCount(), 0);
  EXPECT_EQ(g_StayOffline, 1);
}

// A busy answer has to be matched to the pending log-in itself, not to the first entry of the
// table nor to the number in the answer. A second window, waiting under number 9, would receive
// the reply if either were used.
TEST_F(LoginFlowTest, BusyAnswerReachesTheLogInOnly) {
  MakeLoginOwner(1001, "pw");
  WaitingWindow other;
  GoOnline(g_MainWnd, 1, 0);
  Ready();
  // Another request is pending before the log-in, first in the table and
  // under the number the busy answer carries.
  g_PendingRequests.Add(&other, 0, 9, 0);
  // The log-in is sent here, so the other request had to be added before this line to stand ahead
  // of it in the table.
  ListenerUp();
  const WORD login = g_LoginCommandId;
  ASSERT_NE(login, 0);
  auto loginReplies = [&] {
    int n = 0;
    for (const auto& note : other.seen) n += note.message == WM_LOGIN_REPLY;
    return n;
  };
  Answer(250, {}, 9);
  EXPECT_EQ(loginReplies(), 0);
  EXPECT_EQ(g_LoginRetries, 1) << "the busy answer reached the log-in";
  // The quiet retry went off-line: the other request failed with 104.
  ASSERT_EQ(other.seen.size(), 1u);
  EXPECT_EQ(other.seen[0].wParam, static_cast<WPARAM>(RESULT_OFFLINE));
  // With no log-in in flight a busy answer reaches nobody.
  g_PendingRequests.Add(&other, 0, 9, 0);
  Answer(250, {}, 9);
  EXPECT_EQ(loginReplies(), 0);
  // Still 1 from the first busy answer: the second one counted no retry.
  EXPECT_EQ(g_LoginRetries, 1);
}

namespace {

// Both values are in seconds: what the server's answer gives, and what g_RequestTimeout must hold
// afterwards.
struct TimeoutRow {
  WORD given;
  int kept;
};

class RequestTimeoutTest : public LoginFlowTest, public ::testing::WithParamInterface<TimeoutRow> {};

}  // namespace

TEST_P(RequestTimeoutTest, OutsideOneToAnHourKeeps120) {
  // A value other than 120 shows that a timeout out of range is replaced by 120, rather than
  // leaving the earlier setting in place.
  g_RequestTimeout = 300;  // from an earlier log-in
  LogIn(AcceptBody(0, 0, 0, 0, GetParam().given, 0));
  EXPECT_EQ(g_ConnectState, 1);
  EXPECT_EQ(g_RequestTimeout, GetParam().kept);
}

// The rows lie on both sides of each limit: 0 and 1, 3600 and 3601. The last is the largest a WORD
// can hold.
INSTANTIATE_TEST_SUITE_P(Timeouts, RequestTimeoutTest,
                         ::testing::Values(TimeoutRow{0, 120}, TimeoutRow{1, 1}, TimeoutRow{60, 60},
                                           TimeoutRow{3600, 3600}, TimeoutRow{3601, 120}, TimeoutRow{65535, 120}));

TEST_F(LoginFlowTest, ServerDelayPutsOffTheRequestsThatFollow) {
  LogIn(AcceptBody(0, 0, 0, 0, 120, 3));
  EXPECT_TRUE(Commands(1100).empty());
  EXPECT_EQ(g_ReconnectDelay, 3000);
  // Five ticks are 2500 ms, still short of the 3000 ms that a delay of 3 seconds gives.
  Ticks(5);
  EXPECT_TRUE(Commands(1100).empty());
  Ticks(1);
  EXPECT_EQ(Commands(1100).size(), 1u) << "after six ticks of 500 ms";
}

TEST_F(LoginFlowTest, NegativeDelayIsARandomWaitUpToItsSize) {
  LogIn(AcceptBody(0, 0, 0, 0, 120, -30));
  // The wait is random, so only its bounds can be checked: for -30, whole seconds from 0 to 30000
  // ms.
  EXPECT_GE(g_ReconnectDelay, 0);
  EXPECT_LE(g_ReconnectDelay, 30000);
  EXPECT_EQ(g_ReconnectDelay % 1000, 0);
}

namespace {

// The rows with -1 and 200 expect no browser; 0 and 7 expect it.
struct LastByteRow {
  int lastByte;
  bool runBrowser;
};

class LastByteTest : public LoginFlowTest, public ::testing::WithParamInterface<LastByteRow> {};

}  // namespace

TEST_P(LastByteTest, AnythingBut200AsksForTheBrowser) {
  // The 7 is the random groups version, checked below to show that the field ahead of the last
  // byte is read as well.
  LogIn(AcceptBody(0, 0, 0, 0, 120, 0, 7, GetParam().lastByte));
  EXPECT_EQ(g_ConnectState, 1);
  EXPECT_EQ(g_ServerRandomGroupsVersion, 7);
  int run = 0;
  bool stored = RegReadBoolAt(HKEY_CURRENT_USER, kAgentKey, "", "Run Browser", &run);
  // A value missing from the registry counts the same as one that is stored as 0.
  EXPECT_EQ(stored && run, GetParam().runBrowser);
}

INSTANTIATE_TEST_SUITE_P(LastByte, LastByteTest,
                         ::testing::Values(LastByteRow{-1, false}, LastByteRow{200, false}, LastByteRow{0, true},
                                           LastByteRow{7, true}));

namespace {

// The box is a pair of text ids, as linkBoxes records them. The row for 104 expects no box, so its
// pair is not looked at.
struct FailureRow {
  int code;
  std::pair<int, int> box;
};

class LoginFailureTest : public LoginFlowTest, public ::testing::WithParamInterface<FailureRow> {};

}  // namespace

// Runs two attempts. The first fails through the session, the second through a WM_LOGIN_REPLY with
// the row's code sent straight to the main window, which covers codes the scripted session does
// not produce here.
TEST_P(LoginFailureTest, LastServerFailingShowsItsBox) {
  MakeLoginOwner(1001, "pw");
  GoOnline(g_MainWnd, 1, 0);
  Ready();
  ListenerUp();
  FailLogin(SESSION_EVT_COMMAND_FAILED);  // 110: all servers tried, never on-line
  // The failure reaches the log-in's window with the code.
  ASSERT_EQ(LoginWindows::linkBoxes.size(), 1u);
  EXPECT_EQ(LoginWindows::linkBoxes[0], (std::pair<int, int>{61296, 61297}));
  // Any other failure code of a log-in in progress.
  LoginWindows::linkBoxes.clear();
  // Cleared so that the check for 1 below proves that the second failure set it, not the first.
  g_StayOffline = 0;
  GoOnline(g_MainWnd, 1, 0);
  Ready();
  ListenerUp();
  m_main->SendMessage(WM_LOGIN_REPLY, GetParam().code, 0);
  Pump();
  // Code 104 is what requests get when the client itself goes off-line, so it must not bring an
  // error box.
  if (GetParam().code == RESULT_OFFLINE) {
    EXPECT_TRUE(LoginWindows::linkBoxes.empty());
  } else {
    ASSERT_EQ(LoginWindows::linkBoxes.size(), 1u);
    EXPECT_EQ(LoginWindows::linkBoxes[0], GetParam().box);
    EXPECT_EQ(g_StayOffline, 1);
    EXPECT_EQ(g_ConnectState, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, LoginFailureTest,
                         ::testing::Values(FailureRow{125, {61242, 61241}}, FailureRow{106, {61464, 61465}},
                                           FailureRow{126, {61296, 61297}}, FailureRow{104, {0, 0}}));

TEST_F(LoginFlowTest, SocksPasswordRefusedEndsOffLineWithItsBoxAndNoLoop) {
  MakeLoginOwner(1001, "pw");
  GoOnline(g_MainWnd, 1, 0);
  // The refusal comes before Ready, while only the connection is pending, so it carries the number
  // of the connect request and not that of a log-in command.
  OnServerEvent(SESSION_EVT_SOCKS_AUTH_FAILED, g_LoginRequestId);
  Pump();
  // The braces make a list with the single element 61381, not a vector of that length.
  EXPECT_EQ(LoginWindows::messageBoxes, std::vector<int>{61381});
  EXPECT_EQ(g_ConnectState, 0);
  EXPECT_EQ(g_StayOffline, 1);
  // 400 ticks are 200 seconds, longer than the longest quiet delay of two minutes.
  EXPECT_EQ(Ticks(400), 0);
}

// ---- the requests after a log-in ---------------------------------------------------------

namespace {

// Most fields come in pairs, the client's version and then the server's. A catch-up is expected
// where the client's is the lower one and autoUpdate is on.
struct OnlineRow {
  const char* name;
  int msgVersion, serverSerial;          // announcements
  int autoUpdate;
  int groups, serverGroups;              // random groups
  int tips, serverTips;                  // tips
  int externals, serverExternals;
  int servers, serverServers;
  bool statsDue;
  int registration;
  int contacts;
  std::vector<WORD> expected;            // commands after the log-in, up to the lists
  std::vector<DWORD> values;             // the dword each catch-up carries, in order
};

void PrintTo(const OnlineRow& row, std::ostream* out) { *out << row.name; }

// In EveryListBehind the client's versions are 1, 2, 3 and 4, all different, so the values show
// that each command carries the version of its own list. For the announcements the start is the
// client's serial, but at most ten behind the server's: with 0 and 25 it is 15, with 20 and 25 it
// is 20.
const OnlineRow kOnlineRows[] = {
    {"UpToDate", 25, 25, 1, 3, 3, 4, 4, 5, 5, 6, 6, false, 3, 1, {1100, 1030}, {}},
    {"AnnouncementsAtMostTenBack", 0, 25, 1, 3, 3, 4, 4, 5, 5, 6, 6, false, 3, 1, {1100, 1270, 1030}, {15}},
    {"AnnouncementsFromTheOwnersSerial", 20, 25, 1, 3, 3, 4, 4, 5, 5, 6, 6, false, 3, 1, {1100, 1270, 1030}, {20}},
    {"EveryListBehind", 25, 25, 1, 1, 3, 2, 4, 3, 5, 4, 6, false, 3, 1, {1100, 1600, 1230, 1220, 1210, 1030},
     {1, 2, 3, 4}},
    {"NoCatchUpsWithoutAutoUpdate", 25, 25, 0, 1, 3, 2, 4, 3, 5, 4, 6, false, 3, 1, {1100, 1030}, {}},
    {"StatisticsOncePerDay", 25, 25, 1, 3, 3, 4, 4, 5, 5, 6, 6, true, 3, 1, {1100, 1330, 1030}, {}},
    {"BasicInfoInRegistrationState1", 25, 25, 1, 3, 3, 4, 4, 5, 5, 6, 6, false, 1, 1, {1100, 1190, 1030}, {}},
    {"DetailsInRegistrationState2", 25, 25, 1, 3, 3, 4, 4, 5, 5, 6, 6, false, 2, 1, {1100, 1200, 1030}, {}},
    {"ContactListInPacketsOfAHundred", 25, 25, 1, 3, 3, 4, 4, 5, 5, 6, 6, false, 3, 250, {1100, 1030, 1030, 1030},
     {}},
};

class OnlineRequestsTest : public LoginFlowTest, public ::testing::WithParamInterface<OnlineRow> {};

}  // namespace

TEST_P(OnlineRequestsTest, InTheServersOrder) {
  const OnlineRow& row = GetParam();
  BCOwner* owner = MakeLoginOwner(1001, "pw");
  owner->m_serverMsgVersion = row.msgVersion;
  owner->m_autoUpdate = row.autoUpdate;
  owner->m_randomGroupsVersion = row.groups;
  g_TipVersion = row.tips;
  owner->m_externalsVersion = row.externals;
  owner->m_serversVersion = row.servers;
  // The statistics are due after a day, 86400 seconds. A start 90000 seconds back is past that,
  // one 10 seconds back is not.
  owner->m_statsStart = static_cast<std::int32_t>(PlatformTime()) - (row.statsDue ? 90000 : 10);
  for (int i = 0; i < row.contacts; ++i) AddListed(5000 + i, 2);
  owner->m_registrationState = static_cast<BYTE>(row.registration);
  // The order here is servers, announcements, externals, tips, timeout, delay, groups, which
  // differs from the order of the row's fields. The delay of 0 lets the requests go out without a
  // tick.
  LogIn(AcceptBody(static_cast<WORD>(row.serverServers), static_cast<WORD>(row.serverSerial),
                   static_cast<WORD>(row.serverExternals), static_cast<WORD>(row.serverTips), 120, 0,
                   row.serverGroups));
  ASSERT_EQ(g_ConnectState, 1);
  std::vector<WORD> after;
  std::vector<DWORD> values;
  for (const auto& c : m_sink.commands) {
    if (c.command == 1340) continue;  // the contacts added above
    after.push_back(c.command);
    if (c.command == 1270 || c.command == 1230 || c.command == 1220 || c.command == 1210) values.push_back(c.Dword(0));
    // This command has a word ahead of its version, so the dword is read from offset 2 and not
    // from 0.
    if (c.command == 1600) {
      EXPECT_EQ(c.Word(0), 100);
      values.push_back(c.Dword(2));
    }
  }
  // Only what follows the log-in.
  auto login = std::find(after.begin(), after.end(), static_cast<WORD>(CMD_LOGIN));
  // Without a log-in in the list, login + 1 in the erase below would go past the end.
  ASSERT_NE(login, after.end());
  after.erase(after.begin(), login + 1);
  EXPECT_EQ(after, row.expected);
  EXPECT_EQ(values, row.values);
  // Rounded up to whole packets of a hundred: 250 contacts give 349 / 100 = 3, matching the three
  // 1030 commands of that row, and one contact gives 1.
  EXPECT_EQ(g_PendingListReplies, (row.contacts + 99) / 100);
}

INSTANTIATE_TEST_SUITE_P(Rows, OnlineRequestsTest, ::testing::ValuesIn(kOnlineRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the other ways a connection ends, and the edge cases ------------------------------

namespace {

// A command from the server and whether it must end the session. A go-away (40) counts only when
// its header carries the owner's number.
struct EndRow {
  const char* name;
  WORD command;
  bool ownNumber;  // the header carries the owner's number
  bool retries;    // a quiet retry follows
};

void PrintTo(const EndRow& row, std::ostream* out) { *out << row.name; }

class ConnectionEndTest : public LoginFlowTest, public ::testing::WithParamInterface<EndRow> {};

}  // namespace

TEST_P(ConnectionEndTest, ServerCommandsThatEndTheConnection) {
  const EndRow& row = GetParam();
  LogIn();
  ASSERT_EQ(g_ConnectState, 1);
  // The last argument is the number in the header: 1001 is the owner made by LogIn, 4711 somebody
  // else.
  Answer(row.command, {}, 0, row.ownNumber ? 1001 : 4711);
  EXPECT_EQ(IsOnlineOrConnecting() == 0, row.retries) << "the session was left";
  // After an accepted log-in that is left alone the countdown stays at -1, no reconnection
  // planned; 1 makes the next tick connect.
  EXPECT_EQ(g_ReconnectCountdown, row.retries ? 1 : -1);
  EXPECT_EQ(Ticks(1), row.retries ? 1 : 0);
  EXPECT_EQ(LoginWindows::lostDialogs, 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, ConnectionEndTest,
                         ::testing::Values(EndRow{"GoAwayToTheOwner", 40, true, true},
                                           EndRow{"GoAwayToSomeoneElse", 40, false, false},
                                           EndRow{"ConnectionEnded", 240, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The server no longer knows the session: the client logs in again at once
// and keeps what waits for an answer, to send it after the new log-in.
TEST_F(LoginFlowTest, AGoAwayLogsInAgainAtOnceKeepingWhatWaitsForAnAnswer) {
  LogIn();
  WaitingWindow sent;
  g_PendingRequests.Add(&sent, 0, 17, 0);
  // Drops earlier disconnects, so that the list checked below holds just what the go-away caused.
  m_sink.disconnects.clear();
  Answer(40, {}, 0, 1001);
  Pump();
  EXPECT_EQ(m_sink.disconnects, (std::vector<LPARAM>{DISCONNECT_KEEP})) << "the session keeps its commands";
  EXPECT_TRUE(sent.seen.empty()) << "nothing failed";
  EXPECT_TRUE(g_PendingRequests.Contains(0, 17));
  EXPECT_EQ(g_ReconnectCountdown, 1) << "a quiet new log-in at the next tick";
  // What goes off-line later for another reason fails as before.
  GoOnline(g_MainWnd, 0, 0);
  // The request kept by the go-away has no lasting protection: this ordinary off-line fails it.
  GoOffline(0, 0, 0);
  Pump();
  ASSERT_EQ(sent.seen.size(), 1u);
  EXPECT_EQ(sent.seen[0].wParam, static_cast<WPARAM>(RESULT_OFFLINE));
}

// A quiet attempt's command that went ahead of its log-in is answered so
// too: that log-in's own answer decides, the attempt goes on.
TEST_F(LoginFlowTest, AGoAwayWhileTheLogInIsOnItsWayLeavesTheAttempt) {
  MakeLoginOwner(1001, "pw");
  GoOnline(g_MainWnd, 1, 0);
  Ready();
  ListenerUp();
  // The case only exists while the log-in is unanswered, so that is made sure of before the
  // go-away is played.
  ASSERT_EQ(g_Session->GetLoginState(), 0);
  m_sink.disconnects.clear();
  Answer(40, {}, 0, 1001);
  Pump();
  EXPECT_TRUE(m_sink.disconnects.empty());
  EXPECT_NE(IsOnlineOrConnecting(), 0);
  Accept();
  EXPECT_EQ(g_ConnectState, 1);
}

TEST_F(LoginFlowTest, GoOnlineWhileConnectedWithBothFlagsOnlyResetsTheStatus) {
  BCOwner* owner = MakeLoginOwner(1001, "pw");
  LogIn();
  // Sets a flag first, so that its return to 0 is a visible effect of GoOnline.
  owner->SetStatusFlags(0x01);
  // Clears the first log-in and any status command sent so far; the counts of 1240 and CMD_LOGIN
  // below cover only the second GoOnline.
  m_sink.commands.clear();
  const WORD connect = g_LoginRequestId;
  GoOnline(g_MainWnd, 1, 1);
  EXPECT_EQ(g_LoginRequestId, connect) << "no new connection";
  EXPECT_EQ(owner->m_statusFlags, 0u);
  auto status = Commands(1240);
  ASSERT_EQ(status.size(), 1u);
  // Only the low word holds the status compared here, so the high word is masked off.
  EXPECT_EQ(status[0].Dword(0) & 0xFFFF, 0u) << "on-line";
  EXPECT_EQ(g_ConnectState, 1);
  EXPECT_EQ(MainStatus(), 1);
  EXPECT_TRUE(Commands(CMD_LOGIN).empty());
}

TEST_F(LoginFlowTest, FirewallWithRangePortsAndNoPortConnectsWithByte1) {
  BCOwner* owner = MakeLoginOwner(1001, "pw");
  g_FirewallOn = 1;
  g_SocksOn = 0;
  g_FirewallRangeOn = 1;
  owner->m_port = 0;
  GoOnline(g_MainWnd, 1, 0);
  EXPECT_EQ(owner->m_connection, 1);
  GoOffline(1, 0, 0);
  owner->m_port = 3000;
  // The full stop above has set g_StayOffline, so it is cleared before going on-line again.
  g_StayOffline = 0;
  GoOnline(g_MainWnd, 1, 0);
  EXPECT_EQ(owner->m_connection, 4) << "with a port it is reachable";
  // The settings are globals and are put back by hand. The checks above are EXPECTs, so this is
  // reached even when one of them fails.
  g_FirewallOn = 0;
  g_FirewallRangeOn = 0;
}

TEST_F(LoginFlowTest, RegisterStateGoesOffLineAndStays) {
  LogIn();
  EnterRegisterState();
  EXPECT_EQ(g_ConnectState, 3);
  EXPECT_EQ(MainStatus(), 3);
  EXPECT_EQ(g_StayOffline, 1);
  // Here the countdown ends at 0, unlike the -1 of a connection that is up.
  EXPECT_EQ(g_ReconnectCountdown, 0);
  EXPECT_FALSE(IsOnlineOrConnecting());
}

TEST_F(LoginFlowTest, SleepOfferCancelledKeepsTheProgram) {
  BCOwner* owner = MakeLoginOwner(1001, "pw");
  owner->m_warnings[WARN_AUTO_SLEEP] = 1;
  g_StayOffline = 1;
  int exits = 0;
  // The lambda below has no capture, so it reaches the local counter through this static pointer,
  // which can be used without one.
  static int* s_exits = nullptr;
  s_exits = &exits;
  BCMainWindowOps ops = MainWindowOps();
  ops.ExitProgram = [] { ++*s_exits; };
  // InstallMainWindowOps hands back the table it replaces, which is kept to be restored.
  // SendMessage returns only after the message is handled, so restoring right after it is early
  // enough.
  BCMainWindowOps before = InstallMainWindowOps(ops);
  m_main->SendMessage(WM_AUTO_SLEEP, 0, 0);
  InstallMainWindowOps(before);
  EXPECT_EQ(g_StayOffline, 0) << "the warning's least form is a Cancel";
  EXPECT_EQ(exits, 0);
}

// The program closes while the log-in waits for the listener: the queue is
// drained with the listener's completion still in it. Only what the network
// threads posted is freed; the completion carries a request number.
TEST_F(LoginFlowTest, ClosingDuringLogInDiscardsTheListenersCompletionAsAValue) {
  MakeLoginOwner(1001, "pw");
  GoOnline(g_MainWnd, 1, 0);
  Ready();
  // The listener's request, under a number the sockets thread may give.
  g_ListenerRequestId = 0xFFFF;
  g_PendingRequests.Add(m_main.get(), 0, static_cast<short>(g_ListenerRequestId), 0);
  auto* listening = new BCPacket(0, 0);
  // The completion starts with the request's number as a short, followed by the port as an int.
  listening->WriteShort(static_cast<std::int16_t>(g_ListenerRequestId));
  listening->WriteInt(4001);
  OnPeerEvent(PEER_EVT_LISTENING, reinterpret_cast<LPARAM>(listening));
  // The request has left the table, so the completion was matched and now waits in the queue.
  // Nothing is pumped before the drain, or the log-in would start.
  ASSERT_FALSE(g_PendingRequests.Contains(0, static_cast<short>(g_ListenerRequestId)));
  // A packet the sockets thread posted waits behind it and is freed.
  PostMessage(m_main->m_hWnd, WM_PEER_EVENT, PEER_EVT_PACKET, reinterpret_cast<LPARAM>(new BCPacket(0, 0)));
  DiscardNetworkMessages();
  EXPECT_TRUE(LoginPasswords().empty()) << "the discarded completion started no log-in";
}

// ---- the network's messages drained unread at the end ------------------------------

// Every code the network posts to the user interface, drained unread: the
// packets it owns are freed, each once, and a value is never taken for one
// (a wrong free is a sanitizer error).
TEST(NetworkMessages, DrainedUnreadTheyFreeExactlyThePacketsTheyOwn) {
  // One message with its code, and whether its lParam is a packet that the drain must free.
  struct Row {
    UINT message;
    WPARAM code;
    bool owned;
  } rows[] = {
      {WM_SESSION_EVENT, SESSION_EVT_SOCKS_AUTH_FAILED, false}, {WM_SESSION_EVENT, SESSION_EVT_CONNECT_FAILED, false},
      {WM_SESSION_EVENT, SESSION_EVT_READY, true},              {WM_SESSION_EVENT, SESSION_EVT_COMMAND_FAILED, true},
      {WM_SESSION_EVENT, SESSION_EVT_COMMAND_ACKED, true},      {WM_SESSION_EVENT, SESSION_EVT_CONNECTION_LOST, false},
      {WM_SESSION_EVENT, SESSION_EVT_PACKET, true},             {WM_SESSION_EVENT, SESSION_EVT_NOT_CONNECTED, true},
      {WM_SESSION_EVENT, SESSION_EVT_MAX_SERIAL, false},        {WM_SESSION_EVENT, SESSION_EVT_SOCKS4_FAILED, false},
      {WM_SESSION_EVENT, SESSION_EVT_SOCKS5_FAILED, false},     {WM_SESSION_EVENT, SESSION_EVT_PROXY_ADDRESS, false},
      {WM_PEER_EVENT, PEER_EVT_LISTENING, true},                {WM_PEER_EVENT, PEER_EVT_CONNECTION_FAILED, false},
      {WM_PEER_EVENT, PEER_EVT_PACKET, true},                   {WM_PEER_EVENT, PEER_EVT_REPLIED, true},
      {WM_PEER_EVENT, PEER_EVT_REPLY_FAILED, true},             {WM_PEER_EVENT, PEER_EVT_NOT_SENT, true},
      {WM_PEER_EVENT, PEER_EVT_SENT, true},                     {WM_PEER_EVENT, PEER_EVT_UNREACHABLE, true},
      {WM_PEER_EVENT, PEER_EVT_DIRECT_DISABLED, true},          {WM_CLIENT_REGISTRY, 3, false},
      {WM_CLIENT_REGISTRY, 4, true},                            {WM_CLIENT_REGISTRY, 11, true},
      {WM_CLIENT_REGISTRY, 12, true},                           {WM_MAIL_CHECK_RESULT, 0, true},
  };
  // A plain window of its own receives the messages, so no handler of the main window can take
  // them before the drain.
  CWnd ui;
  ASSERT_TRUE(ui.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  int owned = 0;
  for (const Row& row : rows) {
    // A value that is no heap block: freeing it is a sanitizer error.
    const LPARAM value = row.owned ? reinterpret_cast<LPARAM>(new CountedPacket) : 0x4D2;
    ASSERT_TRUE(PostMessage(ui.m_hWnd, row.message, row.code, value));
    owned += row.owned;
  }
  // Set to 0 after the packets are made and just before the drain, so that it counts only what the
  // drain frees.
  CountedPacket::freed = 0;
  DiscardNetworkMessages();
  // A count that is too low means a packet was left behind.
  EXPECT_EQ(CountedPacket::freed, owned);
  ui.DestroyWindow();
}
