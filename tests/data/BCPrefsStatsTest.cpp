/*
 * Checks the owner's usage statistics: how events, chats, windows and status changes are counted,
 * and how the 218-byte block is laid out, saved and loaded. Time stands still on a virtual clock
 * until Advance moves it, so sums can be compared exactly. The fixture makes its own BCOwner the
 * current one, because the StatsWindow functions are given no owner. Tests of saving load the
 * block into a second BCOwner with the same number and look at what came back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "data/BCControllerState.h"
#include "data/BCMemoryStream.h"
#include "data/BCOwner.h"
#include "data/BCRegKey.h"
#include "data/BCSeams.h"
#include "platform/afx/Afx.h"
#include "platform/kernel/WinClock.h"
#include "OwnerTestHome.h"
#include "RecordBytes.h"
#include "support/ScopedOps.h"

using recordtest::Bytes;

namespace {

// Far from both ends of the 32-bit range: Now() - 100 stays positive, while the distance to
// INT32_MIN, 3147483648 seconds, no longer fits in 32 signed bits.
constexpr std::int32_t kStart = 1000000000;

// The controller's answer to IsConnected, as the fake table gives it.
int g_connected = 0;

BCCoreOps FakeCore() {
  BCCoreOps ops;
  ops.IsConnected = [] { return g_connected; };
  return ops;
}

class Stats : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::UseVirtualClock(kStart);
    g_CurrentOwner = &owner_;
    g_connected = 1;
  }
  void TearDown() override {
    // The lists refer to windows that are locals of a test, so they are emptied here even when a
    // failed assertion skipped StatsWindowClosed.
    for (auto& list : g_ActivityWindows) list.m_count = 0;
    g_CurrentOwner = nullptr;
    platform::UseRealClock();
  }
  static std::int32_t Now() { return static_cast<std::int32_t>(PlatformTime()); }
  // AdvanceClock takes milliseconds. The product stays within a DWORD up to 4294967 seconds; the
  // longest step here is a day, 86400000 ms.
  static void Advance(int seconds) { platform::AdvanceClock(static_cast<DWORD>(seconds) * 1000); }

  // Members are built in this order and destroyed in reverse, so the fake table and the test home
  // outlive owner_.
  ScopedOps<BCCoreOps, InstallCoreOps> core_{FakeCore()};
  recordtest::OwnerTestHome home_;
  BCOwner owner_{4242};
};

TEST_F(Stats, BlockHasItsLayoutByteForByte) {
  BCPrefs& p = owner_;
  p.ResetStats();
  p.m_statsStart = 0x01020304;
  int n = 1;
  // Each type gets numbers of its own, so a swapped field or type shows up in the bytes: type 1
  // gets 1, 2, 3, 1000 and type 20, the seventh, gets 19, 20, 21, 19000.
  for (int type : {1, 2, 3, 4, 10, 19, 20}) p.m_kindStats[type] = {n, n + 1, n + 2, n * 1000}, n += 3;
  p.m_kindStats[13].received = 100;
  p.m_kindStats[14].received = 101;
  p.m_kindStats[15].received = 102;
  p.m_chatSessions = 7;
  p.m_chatSeconds = 70000;
  for (int r = 0; r < STATS_ROWS; ++r)
    for (int k = 0; k < ACTIVITY_KINDS; ++k) p.m_activitySeconds[r][k] = r * 10 + k;
  p.m_connectionCount = 9;
  p.m_lastActiveTime = 0x11111111;
  p.m_lastConnectTime = 0x22222222;
  p.m_connectedSeconds = 0x33333333;
  p.m_ownSiteVisits = 300;
  g_StatsPacketsSent = 0x44444444;
  g_StatsPacketsResent = 0x55555555;
  p.m_menuLeftClick = 1;
  p.m_novice = 1;
  BCContact listed(KIND_LISTED_OFFLINE, 5u);
  g_Contacts.Add(&listed);

  BCMemoryStream stream;
  p.SerializeStats(&stream);
  // listed is a local, so it leaves the program-wide list before an assertion can end the test
  // early.
  g_Contacts.RemoveAt(0);

  Bytes expected;
  expected.U16(g_BuildNumber).I32(0x01020304);
  n = 1;
  for (int i = 0; i < 5; ++i, n += 3) expected.U16(n).U16(n + 1).U16(n + 2).I32(n * 1000);
  expected.U16(100).U16(101).U16(102).U16(7).I32(70000);
  for (int i = 0; i < 2; ++i, n += 3) expected.U16(n).U16(n + 1).U16(n + 2).I32(n * 1000);
  expected.I32(Now());
  for (int r = 0; r < STATS_ROWS; ++r)
    for (int k = 0; k < ACTIVITY_KINDS; ++k) expected.I32(r * 10 + k);
  expected.U16(9).I32(0x11111111).I32(0x22222222).U16(1).I32(0x33333333).U8(255);
  expected.I32(0x44444444).I32(0x55555555).U8(3).U16(0).U16(0);
  // The 24 activity sums take 96 bytes; the fields before them take 92 and those after them 30.
  ASSERT_EQ(expected.Size(), 218u);
  EXPECT_EQ(recordtest::Written(stream), expected.m_bytes);
}

TEST_F(Stats, WithStatisticsOffNothingCountsAndTheBlockIsZero) {
  BCPrefs& p = owner_;
  p.m_giveStats = 0;
  p.ResetStats();
  p.CountEventSent(1);
  p.CountEventReceived(4);
  p.CountChatSession();
  p.AddChatTime(Now() - 100);
  EXPECT_EQ(p.m_kindStats[1].sent, 0);
  EXPECT_EQ(p.m_chatSessions, 0);
  EXPECT_EQ(p.m_chatSeconds, 0);
  EXPECT_FALSE(p.SetActivityState(1, 0));
  EXPECT_EQ(p.m_activityState, 0);
  BCMemoryStream stream;
  p.SerializeStats(&stream);
  std::vector<std::uint8_t> bytes = recordtest::Written(stream);
  ASSERT_EQ(bytes.size(), 218u);
  // With statistics off the build number is written negated. Bytes 2 to 5 hold the start moment
  // and are left unchecked; from byte 6 on everything must be zero.
  EXPECT_EQ(static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8)), -static_cast<std::int16_t>(g_BuildNumber));
  for (size_t i = 6; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST_F(Stats, SavedBlockReadsBackWithSixteenBitCountersSignExtended) {
  BCPrefs& p = owner_;
  p.ResetStats();
  p.m_kindStats[1].sent = 32767;
  // Takes the count to 32768, whose low 16 bits, 0x8000, read back as -32768.
  p.CountEventSent(1);
  p.CountEventDelivered(3);
  p.m_ownSiteVisits = 12;
  // No SaveStats follows: this call itself has to write the block, or the 60 seconds would not
  // come back.
  p.AddEventTime(4, Now() - 60);
  BCOwner other(4242);
  other.ResetStats();
  other.LoadStats();
  EXPECT_EQ(other.m_kindStats[1].sent, -32768);
  EXPECT_EQ(other.m_kindStats[3].delivered, 1);
  EXPECT_EQ(other.m_kindStats[4].seconds, 60);
  EXPECT_EQ(other.m_ownSiteVisits, 12);
}

TEST_F(Stats, ReceivedEventsAreCountedInMemoryAndWrittenWithTheNextWriteOfTheBlock) {
  BCPrefs& p = owner_;
  p.ResetStats();
  p.SaveStats();
  // The stored block's received count of a type, and its site visits.
  auto stored = [](int type) {
    BCOwner again(4242);
    again.ResetStats();
    again.LoadStats();
    return std::pair<int, int>(again.m_kindStats[type].received, again.m_ownSiteVisits);
  };
  for (int i = 0; i < 3; ++i) p.CountEventReceived(1);
  EXPECT_EQ(stored(1).first, 0) << "not written at each event";
  p.SaveCountedStats();
  EXPECT_EQ(stored(1).first, 3);
  // With nothing counted since, the block is not written again.
  p.m_ownSiteVisits = 9;
  // Site visits alone do not make the block due for writing. The 9 goes out after the next counted
  // event, since the block is written whole.
  p.SaveCountedStats();
  EXPECT_EQ(stored(1).second, 0);
  p.CountEventReceived(2);
  p.SaveCountedStats();
  EXPECT_EQ(stored(2), std::make_pair(1, 9));
}

// A window's opening starts its kinds' time in memory; the block is
// written with its next write, not as the window opens.
TEST_F(Stats, AWindowsOpeningIsWrittenWithTheNextWriteOfTheBlock) {
  BCPrefs& p = owner_;
  p.ResetStats();
  p.SaveStats();
  auto storedVisits = [] {
    BCOwner again(4242);
    again.ResetStats();
    again.LoadStats();
    return again.m_ownSiteVisits;
  };
  p.m_ownSiteVisits = 9;
  CWnd window;
  StatsWindowOpened(&window, 2);
  EXPECT_EQ(storedVisits(), 0) << "not written as the window opens";
  p.SaveCountedStats();
  EXPECT_EQ(storedVisits(), 9);
  StatsWindowClosed(&window);
}

// The stored 100 bytes are not the 218 of a block, so LoadStats keeps what ResetStats set and
// takes no part of them.
TEST_F(Stats, BlockOfAnotherSizeIsIgnored) {
  BYTE shortBlock[100] = {1, 2, 3};
  RegWriteBinaryAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "Stats", shortBlock, sizeof shortBlock);
  BCPrefs& p = owner_;
  p.ResetStats();
  p.LoadStats();
  EXPECT_EQ(p.m_statsStart, Now());
  EXPECT_EQ(p.m_kindStats[1].sent, 0);
}

// Class 3 means disconnected. A return to class 0 after 600 seconds continues the old connection,
// one after 1860 seconds counts as new. The earlier connected spells have zero length on the still
// clock, so the sum is just the last 100 seconds.
TEST_F(Stats, ConnectionCountsOnlyAfterHalfAnHour) {
  BCPrefs& p = owner_;
  p.ResetStats();
  p.AccountStatusChange(4, 0);
  EXPECT_EQ(p.m_connectionCount, 1);
  p.AccountStatusChange(0, 3);
  Advance(600);
  p.AccountStatusChange(3, 0);
  EXPECT_EQ(p.m_connectionCount, 1);
  p.AccountStatusChange(0, 3);
  Advance(31 * 60);
  p.AccountStatusChange(3, 0);
  EXPECT_EQ(p.m_connectionCount, 2);
  EXPECT_EQ(p.m_connectedSeconds, 0);
  Advance(100);
  p.AccountStatusChange(0, 4);
  EXPECT_EQ(p.m_connectedSeconds, 100);
}

TEST_F(Stats, DialogsStartTheirKindsOnceAndCountWhenTheLastCloses) {
  BCPrefs& p = owner_;
  p.ResetStats();
  p.m_statusClass = 0;
  CWnd first, second;
  StatsWindowOpened(&first, 2);
  for (int kind : {0, 3, 5}) EXPECT_EQ(g_ActivityWindows[kind].GetCount(), 1) << kind;
  EXPECT_EQ(g_ActivityWindows[4].GetCount(), 0);
  Advance(10);
  StatsWindowOpened(&second, 2);
  // The second window leaves the start where the first one set it, so overlapping windows count
  // once: 10 + 5 + 5 = 20 seconds at the last closing.
  EXPECT_EQ(p.m_activityStart[0][3], Now() - 10);
  Advance(5);
  StatsWindowClosed(&first);
  EXPECT_EQ(p.m_activitySeconds[0][3], 0);
  Advance(5);
  StatsWindowClosed(&second);
  for (int r = 0; r < STATS_ROWS; ++r) EXPECT_EQ(p.m_activitySeconds[r][3], 20) << r;
}

// Class 1 is away and class 2 is N/A. The change adds the 50 seconds to rows 0 to 2, but row 2
// keeps its start at the opening while rows 0 and 1 start again now.
TEST_F(Stats, AwayToNaCountsThreeRowsAndRestartsTwo) {
  BCPrefs& p = owner_;
  p.ResetStats();
  CWnd window;
  p.m_statusClass = 1;
  StatsWindowOpened(&window, 0);
  std::int32_t opened = Now();
  Advance(50);
  p.AccountStatusChange(1, 2);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(p.m_activitySeconds[r][1], 50) << r;
  EXPECT_EQ(p.m_activitySeconds[3][1], 0);
  EXPECT_EQ(p.m_activityStart[0][1], Now());
  EXPECT_EQ(p.m_activityStart[1][1], Now());
  EXPECT_EQ(p.m_activityStart[2][1], opened);
  StatsWindowClosed(&window);
}

// Stored moments come back with the statistics and may be damaged, or the
// clock may have been set back: a moment ahead of now adds nothing, and
// no sum goes past what its field holds.
TEST_F(Stats, DamagedOrFutureMomentsAddNothingAndSumsStopAtTheirLimit) {
  BCPrefs& p = owner_;
  p.ResetStats();
  CWnd window;
  p.m_statusClass = 1;
  StatsWindowOpened(&window, 0);
  struct Row {
    const char* what;
    std::int32_t start;
    std::int32_t before;
    std::int32_t after;
  } rows[] = {
      {"a start ahead of now", Now() + 5000, 7, 7},
      {"a start far in the past", INT32_MIN, 7, INT32_MAX},
      {"a sum near its limit", Now() - 100, INT32_MAX - 10, INT32_MAX},
      {"a plain start", Now() - 100, 7, 107},
  };
  // Every pass sets start and sum again, because the change moves the start to now. The far start
  // lies 3147483648 seconds back, more than the field holds, so that sum ends at INT32_MAX. The
  // clock stands still, so the Now() values in the table stay exact.
  for (const Row& r : rows) {
    p.m_activityStart[0][1] = r.start;
    p.m_activitySeconds[0][1] = r.before;
    p.m_statusClass = 1;
    p.AccountStatusChange(1, 2);
    EXPECT_EQ(p.m_activitySeconds[0][1], r.after) << r.what;
  }
  p.m_lastConnectTime = INT32_MIN;
  p.m_connectedSeconds = 0;
  p.AccountStatusChange(0, 4);
  EXPECT_EQ(p.m_connectedSeconds, INT32_MAX) << "a damaged connect time";
  StatsWindowClosed(&window);
}

TEST_F(Stats, OwnerStatusChangeFeedsTheStatistics) {
  owner_.ResetStats();
  owner_.SetStatusFlags(0);
  owner_.m_statusClass = 0;
  owner_.SetStatusFlags(STATUS_AWAY);
  EXPECT_EQ(owner_.m_statusClass, 1);
  EXPECT_EQ(GetStatusClass(STATUS_NA | STATUS_AWAY), 2);
  g_connected = 0;
  EXPECT_EQ(GetStatusClass(0), 3);
}

TEST_F(Stats, PeriodAndDailyReport) {
  BCPrefs& p = owner_;
  p.ResetStats();
  EXPECT_FALSE(p.StatsPeriodElapsed());
  Advance(86400);
  EXPECT_TRUE(p.StatsPeriodElapsed());
  p.m_activityStamp = 0;
  EXPECT_TRUE(p.SetActivityState(1, 0));
  EXPECT_FALSE(p.IsActivityReportDue());
  Advance(86400);
  EXPECT_TRUE(p.IsActivityReportDue());
  // Asking uses the report up: a second call at the same moment says no.
  EXPECT_FALSE(p.IsActivityReportDue());
}

}  // namespace
