// The status side of the main timer on the virtual clock: the clock moves,
// timer 12345 fires and runs the ticks; nothing here calls a tick itself.
// Automatic away on idle and on the screen saver, the status sent 30 s
// later, N/A after "MoveToOutDelay", input giving the old status back, an
// invisible owner who sends nothing, a status chosen meanwhile that stays;
// N/A after the Away command; the fifteen-minute purge; the twelve-hour step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCIncomingEvents.h"
#include "core/BCLoginFlow.h"
#include "core/BCOutbox.h"
#include "core/BCPresence.h"
#include "core/PresenceFixture.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCPacket.h"
#include "data/BCPrefs.h"
#include "net/BCSessionCodes.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/display/ScreenSaver.h"
#include "platform/kernel/WinClock.h"

namespace coretest {
namespace {

constexpr DWORD kOwner = 7200;
constexpr DWORD kAnn = 7300;
// In milliseconds, the unit Run takes; twelve hours in it is 43,200,000, which still fits an int.
constexpr int kMinute = 60000;

// Puts a connected owner on the virtual clock with idle away after 10 minutes, N/A after 20 more
// and the screen saver rule off. Each test changes the few settings it is about, moves time with
// Run and reads the result from the owner's flags, the display codes and the status words sent.
class PresenceTimers : public PresenceFixture {
 protected:
  void SetUp() override {
    PresenceFixture::SetUp();
    m_owner = MakeLoginOwner(kOwner, "pw");
    // m_autoAway is the screen saver rule and m_moveToAway the idle rule; tests of something else
    // switch the idle rule off so that it cannot change the status under them.
    m_owner->m_autoAway = 0;
    m_owner->m_moveToAway = 1;
    m_owner->m_awayDelay = 10;
    m_owner->m_moveToNa = 1;
    m_owner->m_naDelay = 20;
    g_ConnectionType = CONNECTION_PERMANENT;
    Connect(true);
    g_TwelveHourMs = 0;  // as the log-in left it
    StartPresence();
    m_main->StartTimer();
    // Last, so that display codes from setting up do not count in the tests' lists.
    LoginWindows::statuses.clear();
  }
  void TearDown() override {
    // The screen saver state and g_ScreenSaver outlive the test object, so a test that ended muted
    // would otherwise hand that on to the next one.
    platform::SetScreenSaverRunning(false);
    g_ScreenSaver = 0;
    PresenceFixture::TearDown();
    platform::UseRealClock();
  }

  // Moves the clock on in timer periods; each fires timer 12345 once.
  void Run(int ms) {
    // Goes in whole periods and rounds up: with the half-second period, Run(700) moves the clock
    // on by 1000 ms. Pumping after each step lets the timer message run before the clock moves
    // again.
    for (int t = 0; t < ms; t += static_cast<int>(kMainTimerMs)) {
      platform::AdvanceClock(kMainTimerMs);
      Pump();
    }
  }
  void MoveMouse() {
    POINT at{0, 0};
    GetCursorPos(&at);
    // Relative to where the pointer is, so every call is a real movement; a fixed target would
    // change nothing the second time.
    m_desktop.Move(POINT{at.x + 7, at.y + 3});
  }
  DWORD Status() const { return m_owner->m_statusFlags; }

  // Made first: the virtual clock runs before the main window's timer is set.
  platform::HeadlessDesktop m_desktop;
  BCOwner* m_owner = nullptr;
};

TEST_F(PresenceTimers, IdleGoesAwaySendsAfterThirtySecondsThenNaAndInputBringsTheStatusBack) {
  Run(10 * kMinute);
  EXPECT_EQ(Status(), STATUS_ONLINE) << "ten minutes idle is not yet more than ten";
  Run(1000);
  // Away begins just after 10:00, so the status word is due just after 10:30 and N/A just after
  // 30:00. The checks below fall at 10:31, 28:31 and 30:31, on either side of those moments.
  EXPECT_EQ(Status(), STATUS_AWAY);
  EXPECT_NE(g_ScreenSaver, 0) << "idle mutes like the screen saver";
  EXPECT_EQ(LoginWindows::statuses, (std::vector<int>{5}));
  EXPECT_TRUE(SentStatuses().empty()) << "not sent at once";

  Run(30000);
  std::vector<DWORD> sent = SentStatuses();
  ASSERT_EQ(sent.size(), 1u);
  // Only the low byte is compared, so the other bits of the status word do not matter here.
  EXPECT_EQ(sent[0] & 0xFF, STATUS_AWAY);

  // N/A twenty minutes after automatic away began.
  Run(18 * kMinute);
  EXPECT_EQ(Status(), STATUS_AWAY);
  Run(2 * kMinute);
  EXPECT_EQ(Status(), STATUS_NA);
  sent = SentStatuses();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], m_owner->GetServerStatus());
  EXPECT_EQ(LoginWindows::statuses, (std::vector<int>{5, 10}));

  // Input: the next activity poll notices and the old status comes back.
  MoveMouse();
  Run(11000);
  EXPECT_EQ(Status(), STATUS_ONLINE);
  EXPECT_EQ(g_ScreenSaver, 0);
  sent = SentStatuses();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2], m_owner->GetServerStatus());
  EXPECT_EQ(LoginWindows::statuses, (std::vector<int>{5, 10, 1}));
  EXPECT_FALSE(IsAutoAwayActive());
}

TEST_F(PresenceTimers, AKeyPressedBetweenPollsIsActivity) {
  Run(9 * kMinute);
  m_desktop.Key('A');
  // Eleven minutes in all, which would be away without the key, but only two since it was pressed.
  // The next run makes that twelve.
  Run(2 * kMinute);
  EXPECT_EQ(Status(), STATUS_ONLINE) << "the key restarted the idle time";
  Run(10 * kMinute);
  EXPECT_EQ(Status(), STATUS_AWAY);
}

TEST_F(PresenceTimers, TheScreenSaverSetsAwayAtOnceAndItsEndRestoresTheStatus) {
  m_owner->m_autoAway = 1;
  // With the idle rule off, only the screen saver can cause the change to away.
  m_owner->m_moveToAway = 0;
  // Set directly and not by SetDndStatus, so nothing is sent and the counts below start from zero.
  m_owner->SetStatus(STATUS_DND);
  Run(kMinute);
  EXPECT_EQ(Status(), STATUS_DND);
  m_desktop.ScreenSaver(true);
  // One timer period is enough: unlike idleness, the screen saver has no delay. Only the sending
  // waits its 30 seconds.
  Run(500);
  EXPECT_EQ(Status(), STATUS_AWAY);
  EXPECT_NE(g_ScreenSaver, 0);
  Run(30000);
  EXPECT_EQ(SentStatuses().size(), 1u);
  m_desktop.ScreenSaver(false);
  Run(500);
  EXPECT_EQ(Status(), STATUS_DND);
  EXPECT_EQ(g_ScreenSaver, 0);
  EXPECT_EQ(LoginWindows::statuses, (std::vector<int>{5, 8}));
  EXPECT_EQ(SentStatuses().size(), 2u);
}

TEST_F(PresenceTimers, AnInvisibleOwnerStaysInvisibleAndSendsNothingWhileAway) {
  m_owner->SetStatus(STATUS_INVISIBLE);
  Run(11 * kMinute);
  // Away and N/A are added beside the invisible flag instead of replacing it, so the display codes
  // still change while no status word goes out.
  EXPECT_EQ(Status(), STATUS_INVISIBLE | STATUS_AWAY);
  Run(30 * kMinute);
  EXPECT_EQ(Status(), STATUS_INVISIBLE | STATUS_NA);
  EXPECT_TRUE(SentStatuses().empty());
  MoveMouse();
  Run(11000);
  EXPECT_EQ(Status(), STATUS_INVISIBLE);
  EXPECT_EQ(LoginWindows::statuses, (std::vector<int>{5, 10, 6}));
}

// A status chosen during automatic away ends it: input afterwards does not
// put the status from before over the chosen one.
TEST_F(PresenceTimers, AStatusChosenDuringAutoAwayStaysAfterInput) {
  Run(11 * kMinute);
  ASSERT_TRUE(IsAutoAwayActive());
  SetOccupiedStatus();
  EXPECT_FALSE(IsAutoAwayActive());
  EXPECT_EQ(Status(), STATUS_OCCUPIED);
  // Taken after the command, because the count may already hold the automatic away, which was due
  // at about 10:30. What matters is that nothing more is sent.
  const size_t sent = SentStatuses().size();
  Run(kMinute);
  EXPECT_EQ(Status(), STATUS_OCCUPIED) << "choosing counts as activity: no new automatic away";
  MoveMouse();
  Run(11000);
  EXPECT_EQ(Status(), STATUS_OCCUPIED);
  EXPECT_EQ(SentStatuses().size(), sent);
}

TEST_F(PresenceTimers, NothingHappensWhileNotConnected) {
  Connect(false);
  g_StayOffline = 1;
  // Past the ten-minute delay, so a connected owner would be away by now.
  Run(15 * kMinute);
  EXPECT_EQ(Status(), STATUS_ONLINE);
  EXPECT_FALSE(IsAutoAwayActive());
}

TEST_F(PresenceTimers, TheAwayCommandBecomesNaAfterMoveToOutDelay) {
  m_owner->m_moveToAway = 0;
  SetAwayStatus();
  // Drops the command's own display code, leaving only what the timer shows.
  LoginWindows::statuses.clear();
  // The delay counts from the command: still away at 19:59, N/A at 20:00.
  Run(20 * kMinute - 1000);
  EXPECT_EQ(Status(), STATUS_AWAY);
  Run(1000);
  EXPECT_EQ(Status(), STATUS_NA);
  EXPECT_EQ(g_AwaySince, 0);
  EXPECT_EQ(LoginWindows::statuses, (std::vector<int>{10}));
  std::vector<DWORD> sent = SentStatuses();
  // The first is the command's, sent without the 30-second wait of automatic away; the second is
  // the timer's N/A.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], m_owner->GetServerStatus());
  Run(30 * kMinute);
  EXPECT_EQ(SentStatuses().size(), 2u) << "once";
}

TEST_F(PresenceTimers, WithoutMoveToOutTheAwayCommandStaysAway) {
  m_owner->m_moveToAway = 0;
  m_owner->m_moveToNa = 0;
  SetAwayStatus();
  // Three times the N/A delay, so only m_moveToNa being off keeps the status at away.
  Run(60 * kMinute);
  EXPECT_EQ(Status(), STATUS_AWAY);
}

TEST_F(PresenceTimers, TemporaryContactsArePurgedAfter1800Ticks) {
  m_owner->m_moveToAway = 0;
  auto* idle = new BCContact(KIND_NOT_IN_LIST, kAnn, "ann");
  auto* withWindow = new BCContact(KIND_NOT_IN_LIST, kAnn + 1, "bob");
  // An entry in the list is enough to keep the contact; no real window is made.
  withWindow->m_windows.Add(nullptr, 2000, KEY_NONE, 0);
  g_TemporaryContacts.Add(idle);
  g_TemporaryContacts.Add(withWindow);
  // 1799 half-second ticks are 14:59.5; the next one completes the fifteen minutes.
  Run(1799 * static_cast<int>(kMainTimerMs));
  EXPECT_EQ(g_TemporaryContacts.GetCount(), 2);
  Run(static_cast<int>(kMainTimerMs));
  ASSERT_EQ(g_TemporaryContacts.GetCount(), 1);
  EXPECT_EQ(g_TemporaryContacts.GetAt(0), withWindow) << "a contact with an open window stays";
  withWindow->m_windows.Clear();
}

TEST_F(PresenceTimers, TheMainTimerWritesTheCountsOfReceivedEvents) {
  m_owner->m_moveToAway = 0;
  m_owner->m_giveStats = 1;
  // Reads through a second owner object with the same number, reset before loading, so the count
  // comes from storage and not from m_owner's memory.
  auto storedCount = [] {
    BCOwner stored(kOwner);
    stored.ResetStats();
    stored.LoadStats();
    return stored.m_kindStats[1].received;
  };
  // One tick first, so that anything still waiting is written before the starting count is read.
  Run(static_cast<int>(kMainTimerMs));
  const int before = storedCount();
  for (int i = 0; i < 3; ++i) m_owner->CountEventReceived(1);
  // Counting alone changes only memory; the tick after it does the writing.
  EXPECT_EQ(storedCount(), before);
  Run(static_cast<int>(kMainTimerMs));
  EXPECT_EQ(storedCount(), before + 3);
}

TEST_F(PresenceTimers, TwelveHoursAskForStoredEventsRestampTheReportAndResendTheOutbox) {
  m_owner->m_moveToAway = 0;
  m_owner->m_giveStats = 1;
  // Two days back, so that the new stamp cannot be mistaken for the old one.
  m_owner->m_activityStamp = static_cast<std::int32_t>(PlatformTime()) - 2 * 86400;
  BCContact* ann = AddListed(kAnn, KIND_LISTED_OFFLINE);
  // The event is queued while disconnected and the commands are cleared after connecting, so that
  // what is found later comes from the twelve-hour step.
  Connect(false);
  AddSendLaterEvent(new BCEventRecord(EVT_MESSAGE, 0, "later"), ann, EVENT_DIR_SEND_LATER_SERVER);
  Connect(true);
  m_sink.commands.clear();
  m_main->ShowWindow(SW_HIDE);

  // One period short of twelve hours, counted from the zero SetUp put in g_TwelveHourMs; the
  // single tick after it must do all the work.
  Run(12 * 60 * kMinute - static_cast<int>(kMainTimerMs));
  EXPECT_TRUE(Commands(CMD_STORED_EVENTS_REQUEST).empty());
  EXPECT_TRUE(TextsThroughServer(Commands(CMD_SEND_THROUGH_SERVER)).empty());
  Run(static_cast<int>(kMainTimerMs));
  EXPECT_EQ(Commands(CMD_STORED_EVENTS_REQUEST).size(), 1u);
  EXPECT_EQ(TextsThroughServer(Commands(CMD_SEND_THROUGH_SERVER)), (std::vector<std::string>{"later"}));
  // Exact equality holds because the virtual clock has not moved since that tick.
  EXPECT_EQ(m_owner->m_activityStamp, static_cast<std::int32_t>(PlatformTime()));
  EXPECT_EQ(m_owner->m_activityState, 255) << "no floating window, main window hidden";
}

}  // namespace
}  // namespace coretest
