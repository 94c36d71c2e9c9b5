// The application object's start-up failures: each shows its box (or none),
// answers FALSE and leaves no network thread behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/BCApp.h"
#include "core/BCController.h"
#include "core/BCPeerSide.h"
#include "net/BCServerSession.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinMessages.h"
#include "platform/kernel/WinSync.h"
#include "platform/system/WinRegistry.h"
#include "support/TempHome.h"

namespace {

std::vector<std::string> g_boxes;

// The tests share the one global g_App, so the command line and the two flags are set anew before
// each start. The boxes are answered by a handler, as a real one would wait for a user.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The m_home member is built before SetUp runs, so the registry is reopened, and then seeded,
    // with the temporary home already in place.
    platform::ReopenRegistry();
    platform::SeedInstallPaths();
    g_boxes.clear();
    platform::SetMessageBoxHandler([](const char* text, const char*, UINT) {
      g_boxes.push_back(text ? text : "");
      return static_cast<int>(IDOK);
    });
    m_line = "";
    // The application keeps a bare pointer into m_line. The string is a member so that it outlives
    // the start, and TearDown clears the pointer before the string is destroyed.
    g_App.m_lpCmdLine = m_line.data();
    g_App.m_info.m_minimize = g_App.m_info.m_warn = 0;
  }
  void TearDown() override {
    platform::SetMessageBoxHandler(nullptr);
    platform::UseRealClock();
    MSG msg;
    // Empties the thread's message queue, a pending WM_QUIT included, so that nothing left by this
    // start reaches the next test.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    g_App.m_lpCmdLine = nullptr;
    platform::ReopenRegistry();
  }
  // Runs the start and then the end as the class library would.
  BOOL StartAndEnd(int* exitCode) {
    // The end runs even after a failed start; the caller gets the start's answer as the result and
    // the end's answer through exitCode.
    BOOL started = g_App.InitInstance();
    *exitCode = g_App.ExitInstance();
    return started;
  }
  testsupport::TempHome m_home;
  std::string m_line;
};

}  // namespace

TEST_F(StartupTest, UnreadableClock) {
  // -1 is the value time() returns when it fails.
  platform::UseVirtualClock(static_cast<std::time_t>(-1));
  int code = -1;
  EXPECT_FALSE(StartAndEnd(&code));
  EXPECT_EQ(g_boxes, (std::vector<std::string>{"Please Check The Clock Settings"}));
  EXPECT_NE(code, 0);
  EXPECT_EQ(g_Session, nullptr);
  EXPECT_EQ(g_PeerConnections, nullptr);
}

TEST_F(StartupTest, AnotherCopyThatTakesNothing) {
  // Holding the named mutex makes this process look like a running copy, yet the test sets up
  // nothing to answer the hand-over. The handle stays open until the start has ended, then is
  // closed before the checks.
  HANDLE first = CreateMutex(nullptr, TRUE, "Local\\Kestrovan ZEL Mutex");
  int code = -1;
  EXPECT_FALSE(StartAndEnd(&code));
  CloseHandle(first);
  EXPECT_TRUE(g_boxes.empty()) << "this copy quits without a box";
  EXPECT_EQ(code, EXIT_HAND_OVER_FAILED);
  EXPECT_EQ(g_Session, nullptr);
}

TEST_F(StartupTest, NoOwnerRunsAndEndsCleanly) {
  int code = -1;
  EXPECT_TRUE(StartAndEnd(&code));
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_EQ(g_Session, nullptr);
  EXPECT_EQ(g_PeerConnections, nullptr);
  EXPECT_EQ(g_MainWnd, nullptr);
}
