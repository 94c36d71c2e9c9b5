// The request wrappers against the project's server over loopback: a real
// session thread carries each request, the server answers it, and the
// answer comes back through the session-event dispatcher to the waiting
// window. Also a server that falls silent and a message too long for a
// datagram.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/RequestFixture.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "net/BCServerSession.h"
#include "net/BCSessionCodes.h"
#include "net/BCSocketApi.h"
#include "testserver/TestServer.h"
#include "testserver/UserDirectory.h"

namespace coretest {
namespace {

// Sends requests through a live session to a test server in the same process and checks what the
// asking window receives. The session reports to the Relay window, which passes each event to
// OnServerEvent; that looks up the request number in g_PendingRequests and answers the window
// registered there. Nothing arrives unless the test's thread dispatches messages, so waiting is
// done with PumpUntil or PumpFor and never with a plain sleep. SetUp connects and logs in, so each
// test starts with a session ready for requests.
constexpr DWORD kOwner = 7101;
constexpr DWORD kOther = 7102;

// Stands where the main window's relay window would: session events go to
// the dispatcher.
class Relay : public CWnd {
 public:
  Relay() { CreateEx(0, nullptr, "Relay", 0, 0, 0, 0, 0, nullptr, nullptr); }
  ~Relay() override { DestroyWindow(); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_SESSION_EVENT) return CWnd::WindowProc(message, wParam, lParam);
    OnServerEvent(static_cast<WORD>(wParam), lParam);
    return 1;
  }
};

class RequestsIntegrationTest : public RequestFixture {
 protected:
  // The order matters: the socket library before the server, the server's port before Connect, and
  // the owner with a password equal to the one the server holds for him before the log-in.
  void SetUp() override {
    RequestFixture::SetUp();
    ASSERT_EQ(LoadSocketLibrary("WSock32.dll"), 1);
    testserver::ServerOptions options;
    options.timers = {45, 1, 1, 2};  // one-second ticks; a command unanswered twice has failed
    options.resendAfter = std::chrono::milliseconds(200);
    m_server = std::make_unique<testserver::TestServer>(options);
    ASSERT_TRUE(m_server->Start());
    m_server->AddUser(testserver::MakeUser(kOwner, "pw", "me", "Owner", "One", "me@example.org"));
    m_server->AddUser(testserver::MakeUser(kOther, "pw2", "other", "Other", "Two", "other@example.org"));
    StartOwner(kOwner);
    g_CurrentOwner->SetLoginPassword("pw");
    // The fixture's session writes into a sink; this one talks to the server.
    delete g_Session;
    g_Session = new BCServerSession;
    ASSERT_EQ(g_Session->Start(m_relay.m_hWnd), 1);
    LogIn();
  }
  // The session stops first; the short pump then lets the relay handle events that are still
  // queued. The socket library is released last, after both users of it have stopped.
  void TearDown() override {
    g_Session->Stop();
    PumpFor(std::chrono::milliseconds(50));
    m_server->Stop();
    RequestFixture::TearDown();
    FreeSocketLibrary();
  }

  // Empties the message queue, then tests the condition, then the deadline, so messages are
  // handled at least once even with a limit of zero. Returns false when the time runs out. The
  // two-millisecond sleep keeps the loop from taking a whole processor.
  static bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  static void PumpFor(std::chrono::milliseconds time) {
    // The condition never holds, so the pump runs for the full time.
    PumpUntil([] { return false; }, time);
  }

  // Two steps, each with its own waiter: the connection has to be reported with 114 before the
  // log-in is requested.
  void LogIn() {
    RequestWaiter connecting, login;
    g_LoginRequestId = g_Session->Connect(0, "127.0.0.1", m_server->Port(), 4, -1, 0, "", 0, 0, "", "");
    // Registering after Connect is early enough, because the result is dispatched when this thread
    // pumps, which it does on the next line.
    g_PendingRequests.Add(&connecting, 0, static_cast<short>(g_LoginRequestId), 0);
    ASSERT_TRUE(PumpUntil([&] { return !connecting.answers.empty(); }));
    ASSERT_EQ(connecting.answers[0].message, static_cast<UINT>(WM_CONNECT_RESULT));
    ASSERT_EQ(connecting.answers[0].wParam, 114u);
    g_LoginRequestId = RequestLogin(&login);
    ASSERT_TRUE(PumpUntil([&] { return !login.answers.empty(); }));
    // The log-in reply carries 0 in lParam, where most other successes carry the request number.
    ASSERT_EQ(login.answers[0], (Answer{WM_LOGIN_REPLY, 114, 0}));
    ASSERT_EQ(g_Session->GetLoginState(), 1);
  }

  // The first answer the window gets for the request.
  Answer AnswerTo(RequestWaiter& waiter) {
    // On a time-out this returns an all-zero answer, so the caller's comparison fails without
    // reading an empty vector.
    EXPECT_TRUE(PumpUntil([&] { return !waiter.answers.empty(); }));
    return waiter.answers.empty() ? Answer{0, 0, 0} : waiter.answers[0];
  }

  // Being a member, the relay window exists before SetUp hands its handle to the session and lasts
  // until after TearDown has stopped it.
  Relay m_relay;
  std::unique_ptr<testserver::TestServer> m_server;
};

// One request, the way the server is told to treat it, and the message expected at the window.
// lParam is compared with the request number or with value, as lParamIsId says.
struct ServerCase {
  const char* name;
  WORD (*send)(CWnd* window);
  WORD refuse;  // a command the server answers with its failure reply, or 0
  UINT message;
  WPARAM wParam;
  bool lParamIsId;
  LPARAM value;  // a packet copy's first dword, a found user's number
};

// These small functions fix the arguments so that each request fits the table's one signature.
WORD Info(CWnd* w) { return RequestUserInfo(kOther, w); }
WORD InfoOfNobody(CWnd* w) { return RequestUserInfo(424242, w); }
WORD OthersDetails(CWnd* w) { return RequestUserDetails(kOther, w); }
WORD Basic(CWnd* w) { return RequestUpdateBasicInfo("me2", "Owner", "One", "me@example.org", w); }
WORD Security(CWnd* w) { return RequestUpdateSecurity(1, 0, 0, w); }
// The new password equals the old one, so the account is unchanged for the rows after it.
WORD Password(CWnd* w) { return RequestChangePassword("pw", w); }
WORD FindByNumber(CWnd* w) { return RequestSearchByUin("7102", w); }
WORD Probe(CWnd* w) { return SendServerProbe(w); }
WORD Pager(CWnd* w) { return RequestSendPagerAddress("pager@example.org", "hello", w); }
WORD Partner(CWnd* w) { return RequestRandomUser(9, w); }
WORD Details(CWnd* w) { return RequestUpdateDetails("Town", 1, "State", 30, 1, "555", "home", "about", 12345, w); }
// The wrong password makes the server refuse, so the owner is still registered for the later rows.
WORD RemoveWrongly(CWnd* w) { return RequestRemoveUser(kOwner, "not the password", w); }

// The rows run in order within one log-in. Refusals differ by request: 132 for the two information
// requests, 112 for the saves and the removal.
const ServerCase kServerCases[] = {
    {"user info", Info, 0, WM_USER_INFO_REPLY, 114, false, kOther},
    {"user info of nobody", InfoOfNobody, 0, WM_USER_INFO_REPLY, 132, true, 0},
    {"user info refused", Info, 1120, WM_USER_INFO_REPLY, 132, true, 0},
    {"user details", OthersDetails, 0, WM_USER_EXT_INFO_REPLY, 114, false, kOther},
    {"user details refused", OthersDetails, 1130, WM_USER_EXT_INFO_REPLY, 132, true, 0},
    {"basic info saved", Basic, 0, WM_BASIC_INFO_SAVED, 114, true, 0},
    {"basic info refused", Basic, 1290, WM_BASIC_INFO_SAVED, 112, true, 0},
    {"security saved", Security, 0, WM_SECURITY_SAVED, 114, true, 0},
    {"security refused", Security, 1300, WM_SECURITY_SAVED, 112, true, 0},
    {"password saved", Password, 0, WM_PASSWORD_SAVED, 114, true, 0},
    {"details saved", Details, 0, WM_DETAILS_SAVED, 114, true, 0},
    {"details refused", Details, 1200, WM_DETAILS_SAVED, 112, true, 0},
    {"removal refused", RemoveWrongly, 0, WM_UNREGISTER_REPLY, 112, true, 0},
    {"search by number finds", FindByNumber, 0, WM_SEARCH_RESULT, 0, false, kOther},
    {"probe", Probe, 0, WM_REQUEST_DONE, 114, true, 0},
    {"pager address", Pager, 0, WM_SEND_RESULT, 114, true, 0},
    {"random partner, nobody in the group", Partner, 0, WM_RANDOM_PARTNER_REPLY, 125, true, 0},
};

TEST_F(RequestsIntegrationTest, EachRequestIsAnsweredByTheServerAtItsWindow) {
  for (const ServerCase& row : kServerCases) {
    SCOPED_TRACE(row.name);
    testserver::ServerReplies replies;
    if (row.refuse) replies.refuse.insert(row.refuse);
    // Set for each row, so a refusal ends with its row: after "user info refused" the next row
    // installs an empty set.
    m_server->SetReplies(replies);
    RequestWaiter waiter;
    WORD id = row.send(&waiter);
    ASSERT_NE(id, 0);
    // A search result carries the request number in wParam, which is not known until the request
    // is sent.
    WPARAM wParam = row.message == WM_SEARCH_RESULT ? id : row.wParam;
    LPARAM lParam = row.lParamIsId ? static_cast<LPARAM>(id) : row.value;
    EXPECT_EQ(AnswerTo(waiter), (Answer{row.message, wParam, lParam}));
    if (row.message == WM_SEARCH_RESULT) {
      // The search ends with 160 after its results.
      ASSERT_TRUE(PumpUntil([&] { return waiter.answers.size() >= 2; }));
      EXPECT_EQ(waiter.answers[1].message, WM_REQUEST_DONE);
      EXPECT_EQ(waiter.answers[1].wParam, 114u);
    }
    // Leaves time for a further message before checking that the request is no longer listed.
    PumpFor(std::chrono::milliseconds(20));
    EXPECT_FALSE(g_PendingRequests.Contains(0, static_cast<short>(id)));
  }
}

TEST_F(RequestsIntegrationTest, AMessageTooLongForADatagramFailsToItsWindowAndTheNextGoes) {
  BCContact* other = AddListed(kOther, KIND_LISTED_OFFLINE);
  RequestWaiter tooLong, fits;
  // Both events are sent before anything is pumped, so the second is already under way when the
  // failure of the first is reported.
  WORD a = SendUserEvent(other, EVT_MESSAGE, std::string(600, 'y').c_str(), 1, EVF_NORMAL, &tooLong);
  WORD b = SendUserEvent(other, EVT_MESSAGE, "fits", 1, EVF_NORMAL, &fits);
  EXPECT_EQ(AnswerTo(tooLong), (Answer{WM_SEND_RESULT, 110, static_cast<LPARAM>(a)}));
  EXPECT_EQ(AnswerTo(fits), (Answer{WM_SEND_RESULT, 114, static_cast<LPARAM>(b)}));
  // Only the one that fitted is in the history.
  EXPECT_EQ(other->CountStoredEvents(), 1);
  // The server counted a single 1110 command, so the long text never reached it.
  EXPECT_EQ(m_server->CountOf(1110), 1u);
}

TEST_F(RequestsIntegrationTest, ASilentServerFailsTheRequestWith110AndItsLateReplyReachesNoOne) {
  RequestWaiter waiter;
  m_server->SetSilent(true);
  WORD id = RequestUserInfo(kOther, &waiter);
  EXPECT_EQ(AnswerTo(waiter), (Answer{WM_USER_INFO_REPLY, 110, static_cast<LPARAM>(id)}));
  EXPECT_FALSE(g_PendingRequests.Contains(0, static_cast<short>(id)));
  // The server speaks again and resends what it kept: its answer comes too
  // late for anyone.
  m_server->SetSilent(false);
  // 1500 ms covers several of the server's 200 ms resend intervals, so a late reply has had its
  // chance to arrive.
  PumpFor(std::chrono::milliseconds(1500));
  EXPECT_EQ(waiter.answers.size(), 1u);
}

}  // namespace
}  // namespace coretest
