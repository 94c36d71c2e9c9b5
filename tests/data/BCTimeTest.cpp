#include "data/BCTime.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <string>
#include <vector>

#include "data/BCMemoryStream.h"
#include "platform/kernel/WinClock.h"

namespace {

constexpr std::time_t kMoment = 1000000000;  // 2001-09-09 01:46:40 UTC

// A local zone five hours west of UTC without daylight saving, and the
// virtual clock at a fixed moment.
class BCTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    m_hadTz = tz != nullptr;
    if (tz) m_tz = tz;
    setenv("TZ", "EST5", 1);
    OnTimeZoneChange();
    platform::UseVirtualClock(kMoment);
  }
  void TearDown() override {
    platform::UseRealClock();
    if (m_hadTz)
      setenv("TZ", m_tz.c_str(), 1);
    else
      unsetenv("TZ");
    OnTimeZoneChange();
  }
  bool m_hadTz = false;
  std::string m_tz;
};

TEST_F(BCTimeTest, NowFollowsTheClientConvention) {
  EXPECT_EQ(LocalTimezoneSeconds(), 5 * 3600);
  BCTime now;
  EXPECT_EQ(now.m_seconds, kMoment + 5 * 3600);
  // UTC fields given to the field constructor land on the same convention.
  BCTime fields(2001, 9, 9, 1, 46, 40, 0);
  EXPECT_EQ(fields.m_seconds, now.m_seconds);
}

// Stamping the time reads the zone once, not on every call; a change of
// zone is taken when it is announced.
TEST_F(BCTimeTest, NowKeepsTheZoneUntilAChangeIsAnnounced) {
  setenv("TZ", "CET-1", 1);
  EXPECT_EQ(BCTime().m_seconds, kMoment + 5 * 3600);
  EXPECT_EQ(LocalTimezoneSeconds(), 5 * 3600);
  OnTimeZoneChange();
  EXPECT_EQ(BCTime().m_seconds, kMoment - 3600);
  EXPECT_EQ(LocalTimezoneSeconds(), -3600);
}

TEST_F(BCTimeTest, SerializesVersionThenSeconds) {
  BCTime t;
  t.m_seconds = 0x01020304;
  BCMemoryStream s;
  t.Serialize(&s, TAG_WRIT);
  ASSERT_EQ(s.Tell(), 6);
  const std::vector<BYTE> expected = {160, 0, 4, 3, 2, 1};
  EXPECT_EQ(std::vector<BYTE>(s.GetBuffer(), s.GetBuffer() + 6), expected);
  s.Seek(0);
  BCTime back;
  back.Serialize(&s, TAG_READ);
  EXPECT_EQ(back.m_seconds, 0x01020304);
}

TEST_F(BCTimeTest, ShownInZones) {
  BCTime t;
  char buffer[32];
  struct Case { int zone; const char* time; };
  const Case cases[] = {{ZONE_LOCAL, "20:46"}, {10, "20:46"}, {0, "01:46"}, {-4, "03:46"}, {-19, "11:16"}};
  for (const Case& c : cases) EXPECT_STREQ(t.FormatTime(buffer, sizeof buffer, c.zone), c.time) << c.zone;
  EXPECT_STREQ(t.FormatDate(buffer, sizeof buffer, 0), "09/09/01");
  EXPECT_STREQ(t.FormatDate(buffer, sizeof buffer, ZONE_LOCAL), "09/08/01");
  EXPECT_STREQ(FormatTimeNow(buffer, sizeof buffer, 0), "01:46");
  EXPECT_STREQ(FormatTimeNowLocal(buffer, sizeof buffer), "20:46");
}

TEST_F(BCTimeTest, CompareDateLooksAtShownDatesOnly) {
  BCTime a, b;
  b.m_seconds = a.m_seconds + 3600;
  EXPECT_EQ(a.Compare(b), -1);
  EXPECT_EQ(b.Compare(a), 1);
  EXPECT_EQ(a.Compare(a), 0);
  EXPECT_EQ(a.CompareDate(b, 0, 0), 0);
  // Shown locally, a is on the 8th and b (21:46) too; shown at UTC+2 (-4)
  // b is on the 9th while a shown locally is on the 8th.
  EXPECT_EQ(a.CompareDate(b, ZONE_LOCAL, ZONE_LOCAL), 0);
  EXPECT_EQ(a.CompareDate(b, ZONE_LOCAL, -4), -1);
  EXPECT_EQ(b.CompareTimeOfDay(a, 0, 0), 1);
  EXPECT_EQ(a.CompareTimeOfDay(b, -2, 0), 0);
  EXPECT_EQ(a.Difference(b, 0, 0), 3600);
  EXPECT_EQ(a.Difference(b, 4, 2), 3600 + 3600);
}

TEST_F(BCTimeTest, SmallHelpers) {
  EXPECT_EQ(ZoneFromSeconds(5400), 3);
  EXPECT_EQ(ZoneFromSeconds(-3600), -2);
  EXPECT_EQ(ZoneFromSeconds(-1799), 0);
  BCTime t;
  EXPECT_EQ(IsOtherDay(t.m_seconds, t.m_seconds + 3 * 3600), 0);   // 20:46 -> 23:46
  EXPECT_EQ(IsOtherDay(t.m_seconds, t.m_seconds + 4 * 3600), 1);   // past midnight
  SYSTEMTIME st;
  TimeToSystemTime(&st, static_cast<std::int32_t>(kMoment));
  EXPECT_EQ(st.wYear, 2001);
  EXPECT_EQ(st.wHour, 20);
  EXPECT_EQ(st.wMilliseconds, 0);
}

}  // namespace
