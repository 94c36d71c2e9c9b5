// The end of the desktop session against a session manager of our own on a
// private bus: the query, its refusal, the cancel and the end reach the
// thread's top-level windows, and the answers reach the manager.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/WinMessages.h"
#include "platform/shell/ShellBus.h"
#include "platform/shell/ShellSession.h"
#include "support/ChildProcess.h"
#include "support/FakeSessionManager.h"
#include "support/PrivateBus.h"

namespace {

// One session message as a window received it. The defaulted comparison lets a test check the
// whole g_seen list, order included, in one expectation.
struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Seen&) const = default;
};
// These are globals because the window procedure has no way to the fixture. SetUp resets both, so
// no test starts with another's messages or answer.
std::vector<Seen> g_seen;
BOOL g_agree = TRUE;

// Records the two session messages and leaves the rest to DefWindowProc. The answer to a query is
// whatever g_agree holds at that moment, for every window of this class.
LRESULT CALLBACK SessionProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_QUERYENDSESSION || message == WM_ENDSESSION) {
    g_seen.push_back(Seen{hwnd, message, wParam, lParam});
    return message == WM_QUERYENDSESSION ? g_agree : 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND MakeWindow() {
  // The static's initializer runs once, so the class is registered a single time however many
  // windows are made.
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = SessionProc;
    wc.lpszClassName = "ZelSessionTestWindow";
    return RegisterClass(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowEx(0, "ZelSessionTestWindow", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

// Empties the queue up to a WM_QUIT and dispatches what comes before it, so other messages are not
// lost. The WM_QUIT is removed as well, so a second call will not find it again.
bool QuitPosted() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) return true;
    DispatchMessage(&msg);
  }
  return false;
}

class SessionEnd : public ::testing::Test {
 protected:
  // The bus comes first because the manager needs its address. A failed ASSERT here skips the test
  // body but not TearDown, which then meets a null m_window.
  void SetUp() override {
    g_seen.clear();
    g_agree = TRUE;
    m_bus = std::make_unique<testsupport::PrivateBus>();
    ASSERT_FALSE(m_bus->Address().empty());
    m_manager = std::make_unique<testsupport::FakeSessionManager>(m_bus->Address());
    ASSERT_TRUE(m_manager->Running());
    m_window = MakeWindow();
  }
  void TearDown() override {
    // The watch ends while the manager and the bus it talks to still exist.
    platform::StopWatchingSessionEnd();
    DestroyWindow(m_window);
    m_manager.reset();
    m_bus.reset();
  }
  const LPARAM kLogoff = static_cast<LPARAM>(ENDSESSION_LOGOFF);
  std::unique_ptr<testsupport::PrivateBus> m_bus;
  std::unique_ptr<testsupport::FakeSessionManager> m_manager;
  HWND m_window = nullptr;
};

TEST_F(SessionEnd, AQueryIsAnsweredByTheWindowsAndTheEndQuitsTheLoop) {
  ASSERT_TRUE(platform::WatchSessionEnd("zel"));
  EXPECT_TRUE(platform::WatchSessionEnd("zel"));  // once is enough
  EXPECT_EQ(m_manager->Clients(), (std::vector<std::string>{"zel"}));

  m_manager->Send("QueryEndSession");
  ASSERT_TRUE(testsupport::PumpUntil([&] { return m_manager->Responses().size() == 1; }));
  EXPECT_EQ(m_manager->Responses()[0], (std::pair<bool, std::string>{true, ""}));
  EXPECT_EQ(g_seen, (std::vector<Seen>{{m_window, WM_QUERYENDSESSION, 0, kLogoff}}));

  // Cleared so that the comparison below sees only what the end itself brings.
  g_seen.clear();
  m_manager->Send("EndSession");
  bool quit = false;
  ASSERT_TRUE(testsupport::PumpUntil([&] {
    // The result is latched because QuitPosted takes WM_QUIT off the queue. The quit and the
    // second response may then arrive in either order.
    quit = quit || QuitPosted();
    return quit && m_manager->Responses().size() == 2;
  }));
  EXPECT_EQ(m_manager->Responses()[1], (std::pair<bool, std::string>{true, ""}));
  EXPECT_EQ(g_seen, (std::vector<Seen>{{m_window, WM_ENDSESSION, TRUE, kLogoff}}));
}

TEST_F(SessionEnd, ARefusalKeepsTheSessionAndACancelIsPassedOn) {
  // Both windows share SessionProc and g_agree, so either would refuse. A single record in g_seen
  // therefore shows that the other was not asked.
  HWND second = MakeWindow();
  ASSERT_TRUE(platform::WatchSessionEnd("zel"));
  g_agree = FALSE;
  m_manager->Send("QueryEndSession");
  ASSERT_TRUE(testsupport::PumpUntil([&] { return m_manager->Responses().size() == 1; }));
  EXPECT_FALSE(m_manager->Responses()[0].first);
  EXPECT_FALSE(m_manager->Responses()[0].second.empty());
  ASSERT_EQ(g_seen.size(), 1u);  // the first refusal ends the query

  g_seen.clear();
  g_agree = TRUE;
  m_manager->Send("QueryEndSession");
  ASSERT_TRUE(testsupport::PumpUntil([&] { return m_manager->Responses().size() == 2; }));
  // Once the windows agree, the query goes on to both of them.
  EXPECT_EQ(g_seen.size(), 2u);
  g_seen.clear();
  m_manager->Send("CancelEndSession");
  ASSERT_TRUE(testsupport::PumpUntil([&] { return g_seen.size() == 2; }));
  for (const Seen& s : g_seen) {
    EXPECT_EQ(s.message, static_cast<UINT>(WM_ENDSESSION));
    // A cancel arrives as WM_ENDSESSION with FALSE, where a real end carries TRUE. The loop must
    // then keep running, hence the check for no WM_QUIT.
    EXPECT_EQ(s.wParam, static_cast<WPARAM>(FALSE));
  }
  EXPECT_FALSE(QuitPosted());
  DestroyWindow(second);
}

TEST_F(SessionEnd, UnregisteringLeavesTheManager) {
  ASSERT_TRUE(platform::WatchSessionEnd("zel"));
  // TearDown calls this again, so stopping twice has to be harmless.
  platform::StopWatchingSessionEnd();
  EXPECT_TRUE(testsupport::PumpUntil([&] { return m_manager->Clients().empty(); }));
}

TEST(SessionEndWithoutManager, NothingIsRegisteredAndTheProgramRunsOn) {
  testsupport::PrivateBus bus;
  EXPECT_FALSE(platform::WatchSessionEnd("zel"));
  platform::SetSessionBusAddress("unix:path=/nonexistent/zel-no-bus");
  // The first attempt had a bus without a manager. Closing the thread's bus after the address
  // change makes the next attempt face a bus that cannot be reached.
  platform::CloseThreadBus();
  EXPECT_FALSE(platform::WatchSessionEnd("zel"));
}

}  // namespace
