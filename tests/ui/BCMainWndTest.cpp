// The hidden main window: its timer's work while an owner is current, its
// relay window, the lists and status it keeps, and its end.
#include <gtest/gtest.h>

#include "core/BCController.h"
#include "core/BCCoreOps.h"
#include "core/BCLoginFlow.h"
#include "data/BCContact.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "platform/kernel/WinMessages.h"
#include "support/PrivateHome.h"
#include "support/RecordingWindow.h"
#include "platform/wm/WinWindowManager.h"
#include "ui/BCMainWnd.h"

namespace {

class MainWndTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_wnd.CreateMain()); }
  void TearDown() override {
    if (m_wnd.m_hWnd) m_wnd.DestroyWindow();
    testplatform::Pump();
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    g_CurrentOwner = nullptr;
  }
  BCMainWnd m_wnd;
};

}  // namespace

TEST_F(MainWndTest, TimerWorkRunsOnlyWhileAnOwnerIsCurrent) {
  int phase = g_BlinkPhase;
  m_wnd.SendMessage(WM_TIMER, kMainTimerId, 0);
  EXPECT_EQ(g_BlinkPhase, phase);
  BCOwner owner(1001);
  g_CurrentOwner = &owner;
  m_wnd.SendMessage(WM_TIMER, kMainTimerId, 0);
  EXPECT_EQ(g_BlinkPhase, 1 - phase);
  m_wnd.SendMessage(WM_TIMER, kMainTimerId + 1, 0);
  EXPECT_EQ(g_BlinkPhase, 1 - phase) << "another timer id runs none of the steps";
  EXPECT_EQ(m_wnd.m_ticks, 1);
}

TEST_F(MainWndTest, RestoringThePlacementStartsTheTimer) {
  EXPECT_EQ(m_wnd.m_timer, 0u);
  mainwnd::RestorePlacement(0);
  EXPECT_NE(m_wnd.m_timer, 0u);
}

TEST_F(MainWndTest, ListsFollowTheKinds) {
  BCContact online(KIND_LISTED_ONLINE, 2001, nullptr);
  BCContact offline(KIND_LISTED_OFFLINE, 2002, nullptr);
  mainwnd::AddContact(&online);
  mainwnd::AddContact(&offline);
  EXPECT_EQ(m_wnd.m_allList.size(), 2u);
  EXPECT_EQ(m_wnd.m_onlineList.size(), 1u);
  mainwnd::ChangeContactKind(&offline, KIND_LISTED_ONLINE);
  offline.SetListKind(KIND_LISTED_ONLINE);
  EXPECT_EQ(m_wnd.m_onlineList.size(), 2u);
  mainwnd::ChangeContactKind(&online, KIND_LISTED_OFFLINE);
  EXPECT_EQ(m_wnd.m_onlineList.size(), 1u);
  mainwnd::RemoveContact(&offline);
  EXPECT_EQ(m_wnd.m_allList.size(), 1u);
}

TEST_F(MainWndTest, StatusAndCaptionChangesAreSaid) {
  testing::internal::CaptureStderr();
  mainwnd::ShowStatus(2);
  mainwnd::ShowStatus(2);
  mainwnd::ShowStatus(4);  // not a status display code
  mainwnd::SetCaption("1001");
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "zel: status connecting\nzel: caption \"1001\"\n");
  EXPECT_EQ(m_wnd.m_status, 2);
}

TEST_F(MainWndTest, RelayAnswersTheCoreQueries) {
  HWND relay = m_wnd.GetRelayWindow();
  ASSERT_NE(relay, nullptr);
  BCOwner* owner = new BCOwner(3003);
  g_Owners.Add(owner);
  EXPECT_EQ(SendMessage(relay, WM_CORE_QUERY, 17, 3003), reinterpret_cast<LRESULT>(owner));
  EXPECT_EQ(SendMessage(relay, WM_CORE_QUERY, 17, 3004), 0);
  CWnd waiting;
  ASSERT_TRUE(waiting.CreateEx(0, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr));
  g_PendingRequests.Add(&waiting, 0, 7, 0);
  SendMessage(relay, WM_CORE_QUERY, 18, reinterpret_cast<LPARAM>(waiting.m_hWnd));
  EXPECT_EQ(g_PendingRequests.GetCount(), 0);
  waiting.DestroyWindow();
  g_Owners.RemoveAt(0);
  delete owner;
}

TEST_F(MainWndTest, ExitDestroysTheWindowAndEndsTheLoop) {
  BCMainWindowOps ops = MainWindowOps();
  EXPECT_EQ(ops.GetRelayWindow(), m_wnd.GetRelayWindow());
  m_wnd.SendMessage(WM_CLOSE, 0, 0);
  EXPECT_EQ(m_wnd.m_hWnd, nullptr);
  MSG msg;
  bool quit = false;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) quit = quit || msg.message == WM_QUIT;
  EXPECT_TRUE(quit);
}

TEST_F(MainWndTest, ClosingByTheCaptionEndsTheProgram) {
  m_wnd.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(m_wnd.m_hWnd, nullptr);
}

TEST_F(MainWndTest, EndOfSessionAsksOnlyWithEventsWaiting) {
  EXPECT_EQ(m_wnd.SendMessage(WM_QUERYENDSESSION, 0, 0), TRUE);
  static int asked = 0;
  BCWindowOps ops = WindowOps();
  ops.MessageBoxById = [](int text, int caption, UINT) {
    EXPECT_EQ(text, 61511);
    EXPECT_EQ(caption, 61254);
    ++asked;
    return static_cast<int>(IDCANCEL);
  };
  BCWindowOps previous = InstallWindowOps(ops);
  int event = 0;
  g_PendingEvents.Add(&event);
  EXPECT_EQ(m_wnd.SendMessage(WM_QUERYENDSESSION, 0, 0), FALSE);
  g_PendingEvents.RemoveAt(0);
  InstallWindowOps(previous);
  EXPECT_EQ(asked, 1);
}
