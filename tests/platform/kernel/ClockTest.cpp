/*
 * Drives the clock by hand and checks that tick count, seconds and calendar date all follow it. A
 * test sets a start in seconds, moves on in milliseconds, and reads the time back through the
 * Windows-style calls. Each one returns to the real clock at its end, so later tests do not
 * inherit a frozen time.
 */
#include "platform/kernel/WinClock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, VirtualTicksAndSecondsMoveTogether) {
  platform::UseVirtualClock(1000000000);
  DWORD tick = GetTickCount();
  EXPECT_EQ(PlatformTime(), 1000000000);
  platform::AdvanceClock(1500);
  EXPECT_EQ(GetTickCount() - tick, 1500u);
  std::time_t out = 0;
  // 1500 ms is one and a half seconds, and the half is dropped.
  EXPECT_EQ(PlatformTime(&out), 1000000001);
  EXPECT_EQ(out, 1000000001);
  Sleep(5000);
  EXPECT_EQ(GetTickCount() - tick, 1500u);
  platform::UseRealClock();
}

struct DateCase {
  std::time_t seconds;
  // The fields run year, month, weekday, day, so {2000, 2, 2, 29} is Tuesday, 29 February; the
  // weekday counts from Sunday as 0.
  SYSTEMTIME expected;
};

class SystemTimeTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(SystemTimeTest, GivesTheCalendarOfTheClock) {
  platform::UseVirtualClock(GetParam().seconds);
  platform::AdvanceClock(250);
  SYSTEMTIME st{};
  GetSystemTime(&st);
  const SYSTEMTIME& e = GetParam().expected;
  EXPECT_EQ(st.wYear, e.wYear);
  EXPECT_EQ(st.wMonth, e.wMonth);
  EXPECT_EQ(st.wDayOfWeek, e.wDayOfWeek);
  EXPECT_EQ(st.wDay, e.wDay);
  EXPECT_EQ(st.wHour, e.wHour);
  EXPECT_EQ(st.wMinute, e.wMinute);
  EXPECT_EQ(st.wSecond, e.wSecond);
  EXPECT_EQ(st.wMilliseconds, 250);
  platform::UseRealClock();
}

INSTANTIATE_TEST_SUITE_P(Dates, SystemTimeTest,
                         ::testing::Values(DateCase{0, {1970, 1, 4, 1, 0, 0, 0, 0}},
                                           DateCase{951782400, {2000, 2, 2, 29, 0, 0, 0, 0}},
                                           DateCase{1700000000, {2023, 11, 2, 14, 22, 13, 20, 0}}));

}  // namespace
