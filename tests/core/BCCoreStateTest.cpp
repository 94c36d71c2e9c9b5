// The core's process-wide state goes back to a fresh process's in one call:
// nothing a test did reaches the next one.
#include <gtest/gtest.h>

#include "core/BCController.h"
#include "core/BCCoreState.h"
#include "core/BCLoginFlow.h"
#include "core/BCRequestFailures.h"
#include "core/BCRequests.h"
#include "core/BCServerConfig.h"
#include "core/LoginFixture.h"
#include "core/RequestFixture.h"
#include "data/BCOwner.h"
#include "net/BCSessionCodes.h"
#include "platform/afx/AfxWnd.h"
#include "platform/kernel/WinClock.h"

namespace coretest {
namespace {

constexpr std::time_t kStart = 1700000000;

class CoreStateTest : public RequestFixture {
 protected:
  void SetUp() override {
    RequestFixture::SetUp();
    platform::UseVirtualClock(kStart);
  }
  void TearDown() override {
    RequestFixture::TearDown();
    platform::UseRealClock();
  }
  void StatisticsDue() { g_CurrentOwner->m_statsStart = static_cast<std::int32_t>(kStart) - 86400; }
  // An owner on-line whose daily statistics are due at the next check.
  void OwnerWithStatisticsDue() {
    MakeOwner(5300);
    SetConnected(true);
    StatisticsDue();
  }
};

TEST_F(CoreStateTest, TheRememberedRequestsAndTheProgressOfTheRequestCheckAreForgotten) {
  StartOwner(5300);
  StatisticsDue();
  RequestWaiter waiter;
  WORD id = RequestUserInfo(7001, &waiter);
  ASSERT_NE(SentServerCommand(id), 0);
  CheckPendingRequests(20000);
  g_PendingRequests.Unregister(&waiter);
  ResetCoreState();
  EXPECT_EQ(SentServerCommand(id), 0);
  EXPECT_EQ(g_CurrentOwner, nullptr);
  // The check counts its 30 seconds from nothing again.
  OwnerWithStatisticsDue();
  m_sink.commands.clear();
  CheckPendingRequests(20000);
  EXPECT_TRUE(Commands(CMD_USAGE_STATISTICS).empty());
  CheckPendingRequests(10001);
  EXPECT_EQ(Commands(CMD_USAGE_STATISTICS).size(), 1u);
}

TEST_F(CoreStateTest, TheControllersAndTheLogInFlowsValuesAreThoseOfAStart) {
  g_StayOffline = g_AwaySince = 1;
  g_ConnectState = 2;
  g_LoginRetries = 3;
  g_PendingListReplies = 4;
  g_RequestTimeout = 300;
  ResetCoreState();
  EXPECT_EQ(g_StayOffline, 0);
  EXPECT_EQ(g_AwaySince, 0);
  EXPECT_EQ(g_ConnectState, 0);
  EXPECT_EQ(g_LoginRetries, 0);
  EXPECT_EQ(g_PendingListReplies, 0);
  EXPECT_EQ(g_RequestTimeout, 120);
}

// Each value a step keeps for itself, set as a run leaves it, is that of a
// fresh process after the reset.
TEST_F(CoreStateTest, TheValuesTheStepsKeepForThemselvesAreThoseOfAStart) {
  CWnd hidden;
  g_DialupWatchMs = 9000;
  SetPendingUinFile("contact.uin");
  std::snprintf(g_ProgramFolder, sizeof g_ProgramFolder, "%s", "C:\\ZEL");
  std::snprintf(g_VersionText, sizeof g_VersionText, "%s", "ZEL 1.60");
  g_HiddenTopWindow = &hidden;
  ResetCoreState();
  EXPECT_EQ(g_DialupWatchMs, 0);
  EXPECT_EQ(PendingUinFile(), nullptr);
  EXPECT_STREQ(g_ProgramFolder, "");
  EXPECT_STREQ(g_VersionText, "");
  EXPECT_EQ(g_HiddenTopWindow, nullptr);
  EXPECT_EQ(LastLoadFailures(), 0);
}

// The first part of a two-part definition from the server waits for its
// second; a reset forgets it, so a second part after it completes nothing.
TEST_F(CoreStateTest, TheHeldFirstPartOfAnExternalApplicationIsForgotten) {
  StartOwner(5300);
  SetConnected(true);
  const std::vector<BYTE> fields = Body().Text("Game").Dword(4).Text(".x").Text("prog").Text("desc").Text("run").bytes;
  BCPacket first;
  first.WriteBytes(fields.data(), static_cast<int>(fields.size()));
  first.Seek(0);
  UpdateExternalApps(41, &first, 1);
  ASSERT_EQ(HeldExternalAppVersion(), 41);
  ResetCoreState();
  EXPECT_EQ(HeldExternalAppVersion(), -1);
}

}  // namespace
}  // namespace coretest
