/*
 * Checks how the seconds of a log-in reply become a timer period in milliseconds and whole numbers
 * of ticks. Each test starts from a fresh BCSessionTimers and either reads its defaults or changes
 * them through a reply, a periodic interval or the quiet-attempt shortening.
 */
#include <gtest/gtest.h>

#include "net/BCSessionTimers.h"

namespace {

TEST(SessionTimersTest, DefaultsTickEveryFiveSecondsWithAKeepAliveEveryNinth) {
  BCSessionTimers t;
  EXPECT_EQ(t.timerPeriod, 5000u);
  EXPECT_EQ(t.ticksPerKeepAlive, 9);
  EXPECT_EQ(t.triesLimit, 5);
}

TEST(SessionTimersTest, LoginReplySetsTheTimerFromTheShorterValue) {
  BCSessionTimers t;
  // The period comes from the shorter of 120 and 20 seconds, and 120 / 20 gives 6 ticks per
  // keep-alive; the command time-out of 10 is shorter still but has no say.
  EXPECT_EQ(t.ApplyLoginReply(120, 20, 10, 5), 20000u);
  EXPECT_EQ(t.ticksPerKeepAlive, 6);
  EXPECT_EQ(t.commandTimeout, 10);
}

struct BadReply {
  int interval, keepAliveTimeout, commandTimeout, tries;
  int wantInterval, wantKeepAliveTimeout, wantCommandTimeout, wantTries;
};

class SessionTimersClampTest : public ::testing::TestWithParam<BadReply> {};

TEST_P(SessionTimersClampTest, ZeroOrAbsurdValuesFallBackToTheDefaults) {
  const BadReply& r = GetParam();
  BCSessionTimers t;
  t.SetPeriodicInterval(30);
  const DWORD period = t.ApplyLoginReply(r.interval, r.keepAliveTimeout, r.commandTimeout, r.tries);
  EXPECT_EQ(t.keepAliveInterval, r.wantInterval);
  EXPECT_EQ(t.keepAliveTimeout, r.wantKeepAliveTimeout);
  EXPECT_EQ(t.commandTimeout, r.wantCommandTimeout);
  EXPECT_EQ(t.triesLimit, r.wantTries);
  EXPECT_GE(period, 1000u);
  EXPECT_GE(t.ticksPerKeepAlive, 1);
  EXPECT_GE(t.ticksPerPeriodic, 1);
}

// Fields fall back one by one: {-1, 20, 0, 3} takes 45 and 10 from the defaults but keeps 20 and
// 3.
INSTANTIATE_TEST_SUITE_P(
    Replies, SessionTimersClampTest,
    ::testing::Values(BadReply{0, 0, 0, 0, 45, 5, 10, 5}, BadReply{65535, 65535, 65535, 65535, 45, 5, 10, 5},
                      BadReply{-1, 20, 0, 3, 45, 20, 10, 3}, BadReply{2, 1, 1, 200, 2, 1, 1, 200}));

TEST(SessionTimersTest, QuietAttemptWaitsTwoThirdsOfTheInterval) {
  BCSessionTimers t;
  t.ShortenForQuietAttempt();
  EXPECT_EQ(t.keepAliveTimeout, 30);
  EXPECT_EQ(t.commandTimeout, 30);
  EXPECT_EQ(t.ticksPerKeepAlive, 1);
}

TEST(SessionTimersTest, PeriodicPacketOnlyBelowTheKeepAliveInterval) {
  BCSessionTimers t;
  t.SetPeriodicInterval(45);
  EXPECT_FALSE(t.PeriodicOn());
  t.SetPeriodicInterval(20);
  EXPECT_TRUE(t.PeriodicOn());
  // 20 seconds at the default 5-second tick.
  EXPECT_EQ(t.ticksPerPeriodic, 4);
  t.SetPeriodicInterval(0);
  EXPECT_FALSE(t.PeriodicOn());
}

}  // namespace
