// The main window's periodic work on the virtual clock: the clock moves,
// timer 12345 fires, and the steps run in their order. Nothing here calls a
// step by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCFloatingWindows.h"
#include "core/BCIncomingEvents.h"
#include "core/BCLoginFlow.h"
#include "core/BCNotify.h"
#include "core/BCOwners.h"
#include "core/BCPeerSide.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/BCSharedIcons.h"
#include "core/BCTimers.h"
#include "core/LoginFixture.h"
#include "core/RequestFixture.h"
#include "core/SoundScheme.h"
#include "core/seams/BCFloatingSeam.h"
#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCMainWindowSeam.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPacket.h"
#include "data/BCPrefs.h"
#include "data/BCReminder.h"
#include "data/BCTime.h"
#include "net/BCPeerCodes.h"
#include "net/BCPeerConnections.h"
#include "net/BCSessionCodes.h"
#include "net/BCSocketMessages.h"
#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinMessages.h"
#include "support/EventWindows.h"

namespace coretest {
namespace {

// Steps time by 500 ms and judges the main window's timer by its effects: answers kept by waiting
// windows, packets caught by a window on the sockets side, and the queues, counters and globals
// the core leaves behind. The fixture makes an owner, clears the events queued so far and starts
// the timer last, so times in the tests count from the end of its SetUp. Mail checks leave as
// packets to the catching window, and the tests post their results back to the relay window. Much
// of the state is global, so tear-down has to put it back.
constexpr DWORD kOwner = 5700;
constexpr DWORD kAnn = 5701;
constexpr std::time_t kStart = 1700000000;

// The sockets side as the mail check sees it: the checks it was asked to
// start (server, user, password, headers flag, request number).
struct MailStart {
  std::string server, user, password;
  int headers;
  short id;
};

class MailSink : public CWnd {
 public:
  // The window is created in the constructor, so its handle exists before the fixture's SetUp
  // passes it to g_PeerConnections, and it lives until after TearDown.
  MailSink() { CreateEx(0, nullptr, "Sockets", 0, 0, 0, 0, 0, nullptr, nullptr); }
  ~MailSink() override { DestroyWindow(); }
  std::vector<MailStart> starts;

 protected:
  LRESULT WindowProc(UINT message, WPARAM code, LPARAM lParam) override {
    if (message == WM_PEER_REQUEST) {
      // Except for a cancel, lParam is a packet that the receiver has to free.
      if (code != PEER_REQ_CANCEL) delete reinterpret_cast<BCPacket*>(lParam);
      return 0;
    }
    if (message != WM_MAIL_CHECK || code != MAIL_CHECK_START) return CWnd::WindowProc(message, code, lParam);
    // The packet belongs to this window from here and is freed on return. After the rewind, the
    // reads must keep the order server, user, password, headers flag.
    std::unique_ptr<BCPacket> packet(reinterpret_cast<BCPacket*>(lParam));
    packet->Seek(0);
    MailStart start;
    // ReadString gives a buffer to release with std::free, or null, which is recorded as an empty
    // text.
    char* text = packet->ReadString(200);
    start.server = text ? text : "";
    std::free(text);
    text = packet->ReadString(200);
    start.user = text ? text : "";
    std::free(text);
    text = packet->ReadString(200);
    start.password = text ? text : "";
    std::free(text);
    start.headers = packet->ReadLong();
    // Cut to short because g_PendingRequests is searched by a short number.
    start.id = static_cast<short>(packet->m_requestId);
    starts.push_back(start);
    return 0;
  }
};

struct Told {
  // Static because the replaced step is a lambda without captures and can reach nothing in the
  // fixture; Reset empties it, as it outlives each test.
  static inline std::vector<std::string> mailPrograms;
  static void Reset() { mailPrograms.clear(); }
};

// The counts of the e-mail notices waiting on the owner, newest first.
std::vector<int> MailNotices(const BCOwner* owner) {
  std::vector<int> counts;
  // A missing event list counts as an empty one. Index 0 is the newest event, so front() of the
  // result is the latest notice.
  for (int i = 0; owner->m_unreadEvents && i < owner->m_unreadEvents->GetCount(); ++i) {
    auto* event = static_cast<const BCEventRecord*>(owner->m_unreadEvents->GetAt(i));
    if (event->m_kind == EVT_EMAIL_NOTICE) counts.push_back(MailNoticeCount(event->m_text));
  }
  return counts;
}

class TimersTest : public LoginFixture {
 protected:
  void SetUp() override {
    // The virtual clock comes first, so that whatever the base fixture stamps already carries
    // kStart and not the real time.
    platform::UseVirtualClock(kStart);
    LoginFixture::SetUp();
    Told::Reset();
    BCIntegrationSeamOps steps = IntegrationSeamOps();
    steps.OpenMailProgram = [](const char* path) {
      Told::mailPrograms.push_back(path ? path : "");
      return 1;
    };
    // Only OpenMailProgram differs from the steps in force; the earlier set is kept here and put
    // back in TearDown.
    m_steps = InstallIntegrationSeamOps(steps);
    owner = MakeLoginOwner(kOwner, "pw");
    owner->SetEmail("me@example.org");
    owner->m_allOptions = 4;  // sounds, but nothing opens or moves
    Pump();  // the welcome of the registration
    while (BCEventRecord* e = owner->TakeUnreadEvent(0, 0)) {
      owner->RemoveUnreadEvent(e);  // also out of the saved list
      delete e;
    }
    EmptyList(g_PendingEvents);
    SetConnected(true);
    g_ConnectState = 1;
    g_ScreenSaver = 0;
    g_PeerConnections = new BCPeerConnections;
    g_PeerConnections->SetWindow(m_mail.m_hWnd);
    CreateSharedImageList();  // the tray's pictures, as the program makes them at start-up
    // Started last: the tick counts in the tests, such as 61 ticks for the 30.5 s check, begin
    // here.
    m_main->StartTimer();
  }
  void TearDown() override {
    // Posted messages are handled while their windows and the globals still exist.
    Pump();
    DeleteSharedImageList();
    g_FloatingWindows.Clear();
    if (g_CurrentOwner) g_CurrentOwner->m_floatingWindow = nullptr;
    delete g_PeerConnections;
    g_PeerConnections = nullptr;
    InstallIntegrationSeamOps(m_steps);
    LoginFixture::TearDown();
    platform::UseRealClock();
  }

  // Lets the clock run: each 500 ms the main timer fires once.
  void Run(int ms) {
    // A length that is no multiple of 500 is rounded up: Run(1200) gives three steps. Pumping
    // inside the loop handles one tick before the next falls due.
    for (int t = 0; t < ms; t += 500) {
      platform::AdvanceClock(500);
      Pump();
    }
  }

  // As the sockets thread reports a mail check's progress or end.
  void MailResult(short id, int code, int value) {
    auto* packet = new BCPacket;
    packet->m_requestId = static_cast<WORD>(id);
    packet->WriteInt(code);
    packet->WriteInt(value);
    // The receiver takes over the packet. A failed ASSERT here leaves only this helper, not the
    // test that called it.
    ASSERT_TRUE(PostMessage(m_main->GetRelayWindow(), WM_MAIL_CHECK_RESULT, 0, reinterpret_cast<LPARAM>(packet)));
    Pump();
  }

  // The program as it starts again with the same owner.
  void Restart() {
    // The globals are freed and the owners read again from what was saved, so a change that was
    // not saved is lost. The clock does not move, and the main window with its timer stays.
    FreeControllerGlobals();
    ReadInstallFolders();
    ReadOwners(OwnersKeyPath());
    LogInOwner(kOwner, 0, nullptr);
    Pump();
    ASSERT_NE(g_CurrentOwner, nullptr);
    // The log-in makes a new current owner, so the pointer taken before the restart must no longer
    // be used.
    owner = g_CurrentOwner;
  }

  BCOwner* owner = nullptr;
  MailSink m_mail;
  BCIntegrationSeamOps m_steps;
};

int Failures(const RequestWaiter& waiter) {
  int n = 0;
  // Each comparison adds 0 or 1, so failures for other reasons and ordinary answers do not count.
  for (const Answer& a : waiter.answers) n += a.message == WM_REQUEST_FAILED && a.wParam == RESULT_TIMEOUT;
  return n;
}

TEST_F(TimersTest, AServerRequestTimesOutAtTheFirstCheckPastItsLimit) {
  RequestWaiter waiter;
  WORD id = RequestUserInfo(7001, &waiter);
  // The checks fall at 30.5, 61, 91.5 and 122 s. At 121 s the last one saw an age of only 91.5 s;
  // one more second brings the check at 122 s, which drops the request.
  Run(121000);
  EXPECT_EQ(Failures(waiter), 0) << "121 s old, but the check runs every 30.5 s";
  Run(1000);
  EXPECT_EQ(Failures(waiter), 1);
  EXPECT_FALSE(g_PendingRequests.Contains(0, static_cast<short>(id)));
}

// The entries carry the client's local seconds; the age is the same in
// every zone.
TEST_F(TimersTest, TheTimeOutIsTheSameInEveryZone) {
  const char* before = std::getenv("TZ");
  // Copied, because setenv may change the storage getenv pointed to. An unset TZ is unset again at
  // the end, not set to an empty text.
  std::string saved = before ? before : "";
  for (const char* zone : {"EST5", "CET-1", "UTC0"}) {
    SCOPED_TRACE(zone);
    setenv("TZ", zone, 1);
    OnTimeZoneChange();
    RequestWaiter waiter;
    RequestUserInfo(7001, &waiter);
    Run(120000);
    EXPECT_EQ(Failures(waiter), 0);
    // The phase of the check differs for each zone, as the timer runs on through the loop; 31 s is
    // longer than the 30.5 s between checks, so one is sure to fall inside.
    Run(31000);
    EXPECT_EQ(Failures(waiter), 1);
  }
  if (before)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  OnTimeZoneChange();
}

// Guards against a search that stops at the first young entry: the older request number stands
// before the other one but gets a newer stamp.
TEST_F(TimersTest, ARequestBehindARestampedOneStillTimesOut) {
  RequestWaiter mail, info;
  WORD check = StartMailCheck("pop.example.org", "me", "secret", 1, &mail);
  Run(1000);
  WORD request = RequestUserInfo(7001, &info);
  Run(99000);
  // The mail check reports progress: it is young again, the other is not.
  MailResult(static_cast<short>(check), MAIL_RESULT_PROGRESS, 0);
  // This ends at 123 s. At the check at 122 s the user request is 121 s old, while the mail check
  // is only 22 s past its progress report.
  Run(23000);
  EXPECT_EQ(Failures(info), 1);
  EXPECT_FALSE(g_PendingRequests.Contains(0, static_cast<short>(request)));
  EXPECT_EQ(Failures(mail), 0);
  EXPECT_TRUE(g_PendingRequests.Contains(0, static_cast<short>(check)));
  ASSERT_NE(mail.answers.size(), 0u);
  EXPECT_EQ(mail.answers.front(), (::coretest::Answer{WM_MAIL_CHECK_REPLY, MAIL_RESULT_PROGRESS, 0}));
}

TEST_F(TimersTest, DailyStatisticsGoOutAtTheThirtySecondCheckOnceADayHasPassed) {
  // Exactly one day before the start, so the day has passed at the very first check, 61 ticks or
  // 30.5 s later.
  owner->m_statsStart = static_cast<std::int32_t>(kStart) - 86400;
  Run(30000);
  EXPECT_TRUE(Commands(CMD_USAGE_STATISTICS).empty());
  Run(500);
  ASSERT_EQ(Commands(CMD_USAGE_STATISTICS).size(), 1u);
  // A day not yet passed sends nothing.
  m_sink.commands.clear();
  // The day now starts at the present moment; 61 s hold two checks, and neither may send.
  owner->m_statsStart = static_cast<std::int32_t>(PlatformTime());
  Run(61000);
  EXPECT_TRUE(Commands(CMD_USAGE_STATISTICS).empty());
  // Not connected: nothing either.
  owner->m_statsStart = static_cast<std::int32_t>(kStart) - 86400;
  SetConnected(false);
  Run(61000);
  EXPECT_TRUE(Commands(CMD_USAGE_STATISTICS).empty());
}

// The caller owns the record. The due time counts from the virtual clock at the moment of the
// call.
BCEventRecord* ReminderAbout(DWORD contact, int inSeconds, const char* text) {
  auto* event = new BCEventRecord(EVT_MESSAGE, contact, text);
  event->m_dueTime.m_seconds = static_cast<std::int32_t>(PlatformTime()) + inSeconds;
  return event;
}

// Counts only fired reminders, which arrive as EVT_REMINDER among the owner's unread events.
int Reminders(const BCOwner* owner) {
  int n = 0;
  for (int i = 0; owner->m_unreadEvents && i < owner->m_unreadEvents->GetCount(); ++i)
    n += static_cast<BCEventRecord*>(owner->m_unreadEvents->GetAt(i))->m_kind == EVT_REMINDER;
  return n;
}

TEST_F(TimersTest, AReminderFiresOnceWhenDue) {
  SoundScheme sounds({"ZELReminder"});
  std::unique_ptr<BCEventRecord> about(ReminderAbout(kAnn, 60, "call Ann"));
  // The record stays with the test, which frees it at the end of the scope.
  AddReminder(about.get());
  ASSERT_EQ(g_Reminders.GetCount(), 1);
  // Half a second before the due time nothing may sound; the next two ticks, at 60 and 60.5 s,
  // cover the due second.
  Run(59500);
  EXPECT_TRUE(SoundScheme::played.empty());
  Run(1000);
  EXPECT_EQ(SoundScheme::played, std::vector<std::string>{"ZELReminder"});
  EXPECT_EQ(g_Reminders.GetCount(), 0);
  ASSERT_EQ(Reminders(owner), 1);
  auto* fired = static_cast<BCEventRecord*>(owner->m_unreadEvents->GetAt(0));
  EXPECT_STREQ(fired->m_text, "call Ann");
  EXPECT_EQ(fired->m_number, kAnn);
  // The fired event has a kind of its own and keeps the kind it was made from in m_reminderAction.
  EXPECT_EQ(fired->m_reminderAction, EVT_MESSAGE);
  EXPECT_EQ(g_PendingEvents.GetCount(), 1);
  Run(120000);
  EXPECT_EQ(SoundScheme::played.size(), 1u);
  EXPECT_EQ(Reminders(owner), 1);
}

TEST_F(TimersTest, AReminderSurvivesARestartAndFiresOnceAfterIt) {
  SoundScheme sounds({"ZELReminder"});
  std::unique_ptr<BCEventRecord> about(ReminderAbout(kAnn, 120, "renew"));
  AddReminder(about.get());
  Run(10000);
  Restart();
  ASSERT_EQ(g_Reminders.GetCount(), 1);
  // 10 s before the restart and 109 s after it make 119 s, one short of the due time; the next two
  // seconds pass it. The due time is therefore kept as a moment, not as a remaining wait.
  Run(109000);
  EXPECT_TRUE(SoundScheme::played.empty());
  Run(2000);
  EXPECT_EQ(SoundScheme::played, std::vector<std::string>{"ZELReminder"});
  EXPECT_EQ(Reminders(owner), 1);
  // Fired once: the next start finds it among the saved unread events,
  // not among the reminders.
  Restart();
  EXPECT_EQ(g_Reminders.GetCount(), 0);
  SoundScheme::played.clear();
  Run(60000);
  EXPECT_TRUE(SoundScheme::played.empty());
  EXPECT_EQ(Reminders(owner), 1);
}

TEST_F(TimersTest, TheMailCheckStartsEveryPopTimeMinutesAndAZeroIntervalCountsAsOne) {
  owner->m_popCheck = 1;
  owner->SetPopServer("pop.example.org");
  owner->SetPopUser("me");
  owner->SetPopPassword("secret");
  owner->m_checkHeaders = 1;
  // With 0 here no check would start, as the last part of the test shows.
  g_MailCheckState = 1;
  struct Row {
    int popTime;
    int firstAfterMs;
  } rows[] = {{0, 60000}, {-5, 60000}, {2, 120000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.popTime);
    owner->m_popTime = row.popTime;
    m_mail.starts.clear();
    // Each row begins on the tick that started the row before's check, so the interval is measured
    // from that start: checks come at 60, 120 and 240 s after SetUp.
    Run(row.firstAfterMs - 500);
    EXPECT_TRUE(m_mail.starts.empty());
    Run(500);
    ASSERT_EQ(m_mail.starts.size(), 1u);
    EXPECT_EQ(m_mail.starts[0].server, "pop.example.org");
    EXPECT_EQ(m_mail.starts[0].user, "me");
    EXPECT_EQ(m_mail.starts[0].password, "secret");
    EXPECT_EQ(m_mail.starts[0].headers, 1);
    // The main window waits for it.
    EXPECT_TRUE(g_PendingRequests.Contains(0, m_mail.starts[0].id));
    // Dropped, so that this request is not still waiting when the next row runs.
    g_PendingRequests.Drop(0, m_mail.starts[0].id);
  }
  // Not while the preferences are open, mail checks are off or off-line.
  m_mail.starts.clear();
  // Each of the three runs below lasts 61 s, longer than the interval of one minute, and each has
  // just one condition against the check; the others are put back first.
  owner->m_popTime = 1;
  g_MailCheckState = 0;
  Run(61000);
  g_MailCheckState = 1;
  SetConnected(false);
  Run(61000);
  SetConnected(true);
  owner->m_popCheck = 0;
  Run(61000);
  EXPECT_TRUE(m_mail.starts.empty());
}

TEST_F(TimersTest, TheMailIsCheckedAtOnceAfterALogInWithPopCheck) {
  owner->m_popCheck = 1;
  owner->SetPopServer("pop.example.org");
  owner->SetPopUser("me");
  owner->SetPopPassword("secret");
  // Restart reads the owner from storage, so the mail settings must be saved before it. The clock
  // stands still there, which means the one check comes from the log-in and not from a timer tick.
  SaveOwnerPart(PART_ALL_PREFS);
  Restart();
  ASSERT_EQ(m_mail.starts.size(), 1u);
  EXPECT_EQ(m_mail.starts[0].server, "pop.example.org");
  EXPECT_TRUE(g_PendingRequests.Contains(0, m_mail.starts[0].id));
}

TEST_F(TimersTest, NewMailIsAnnouncedToTheOwnerAndTheMailProgramOpensByThePreferences) {
  SoundScheme sounds({"ZELEMail"});
  owner->SetMailProgramPath("C:\\mail\\mailer.exe");
  owner->m_popAutoLaunch = 1;
  owner->m_defaultMailer = 0;
  WORD check = StartMailCheck("pop.example.org", "me", "secret", 1, g_MainWnd);
  MailResult(static_cast<short>(check), MAIL_RESULT_PROGRESS, 0);
  EXPECT_TRUE(g_PendingRequests.Contains(0, static_cast<short>(check))) << "progress keeps it waiting";
  EXPECT_TRUE(MailNotices(owner).empty());
  MailResult(static_cast<short>(check), MAIL_RESULT_NEW_MAIL, 3);
  EXPECT_FALSE(g_PendingRequests.Contains(0, static_cast<short>(check)));
  EXPECT_EQ(g_MailReported, 1);
  // The notice comes the way of a server event: queued on the owner, sounded.
  EXPECT_EQ(MailNotices(owner), std::vector<int>{3});
  EXPECT_EQ(SoundScheme::played, std::vector<std::string>{"ZELEMail"});
  auto* notice = static_cast<BCEventRecord*>(owner->m_unreadEvents->GetAt(0));
  char sender[64];
  EXPECT_STREQ(notice->GetSenderName(sender, sizeof sender), "Mailer");
  EXPECT_NE(std::string(notice->m_text).find("me@example.org"), std::string::npos);
  EXPECT_EQ(Told::mailPrograms, std::vector<std::string>{"C:\\mail\\mailer.exe"});

  // The program stays closed when away, with the default mailer, without
  // automatic launch, or under the screen saver.
  struct Row {
    DWORD status;
    int defaultMailer;
    int autoLaunch;
    int screenSaver;
  } rows[] = {{STATUS_AWAY, 0, 1, 0}, {0, 1, 1, 0}, {0, 0, 0, 0}, {0, 0, 1, 1}};
  // Each row changes one condition of the case that opened the program. The count rises from 4 to
  // 7 because the earlier notices stay unread, and a new one is queued only when its count is
  // higher.
  int count = 3;
  for (const Row& row : rows) {
    Told::Reset();
    owner->m_statusFlags = row.status;
    owner->m_defaultMailer = row.defaultMailer;
    owner->m_popAutoLaunch = row.autoLaunch;
    g_ScreenSaver = row.screenSaver;
    check = StartMailCheck("pop.example.org", "me", "secret", 1, g_MainWnd);
    MailResult(static_cast<short>(check), MAIL_RESULT_NEW_MAIL, ++count);
    EXPECT_EQ(MailNotices(owner).front(), count) << "the newest of the same second first";
    EXPECT_TRUE(Told::mailPrograms.empty());
  }
  g_ScreenSaver = 0;
}

// An unread notice of 2 or 5 holds back a new count of 2, while 3 after 2 is added in front of it.
// A count of 0 makes no notice even when none is waiting.
TEST_F(TimersTest, AnUnreadMailNoticeStopsANewOneUnlessTheCountGrew) {
  owner->m_popAutoLaunch = 0;
  struct Row {
    int unreadCount;  // -1: no unread notice
    int newCount;
    std::vector<int> notices;
  } rows[] = {{-1, 2, {2}}, {2, 2, {2}}, {5, 2, {5}}, {2, 3, {3, 2}}, {-1, 0, {}}};
  for (const Row& row : rows) {
    // Both counts in one number: 2 unread and 3 new give 203, while no unread notice and 2 new
    // give -98.
    SCOPED_TRACE(row.unreadCount * 100 + row.newCount);
    while (BCEventRecord* e = owner->TakeUnreadEvent(0, 0)) {
      owner->RemoveUnreadEvent(e);  // also out of the saved list
      delete e;
    }
    EmptyList(g_PendingEvents);
    if (row.unreadCount >= 0) {
      // The fields are parted by the byte FE, with the count last. The literal is split before the
      // 3 because a hex escape takes in every hex digit that follows it.
      std::string text = "Mailer\xFE\xFE\xFEme@example.org\xFE" "3\xFE" + std::to_string(row.unreadCount);
      owner->QueueUnreadEvent(new BCEventRecord(EVT_EMAIL_NOTICE, 1, text.c_str()));
    }
    WORD check = StartMailCheck("pop.example.org", "me", "secret", 1, g_MainWnd);
    MailResult(static_cast<short>(check), MAIL_RESULT_NEW_MAIL, row.newCount);
    EXPECT_EQ(MailNotices(owner), row.notices);
  }
}

// The box needs a connection, nothing reported yet, and a code and value that have a box: 120 with
// 2 gives 61406, with 3 gives 61405, with 7 none. In all cases the request stops waiting.
TEST_F(TimersTest, AFailedMailCheckShowsItsBoxOnlyWhileNothingWasReported) {
  struct Row {
    int code;
    int value;
    bool connected;
    int reported;
    int box;  // 0: none
  } rows[] = {
      {MAIL_RESULT_NO_NETWORK, 1, true, 0, 61408}, {MAIL_RESULT_NO_NETWORK, 0, true, 0, 0},
      {MAIL_RESULT_NO_NETWORK, 1, true, 1, 0},     {MAIL_RESULT_NO_NETWORK, 1, false, 0, 0},
      {120, 2, true, 0, 61406},                    {120, 3, true, 0, 61405},
      {120, 7, true, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code * 10 + row.value);
    LoginWindows::messageBoxes.clear();
    SetConnected(row.connected);
    g_MailReported = row.reported;
    g_MailCheckState = 1;
    WORD check = StartMailCheck("pop.example.org", "me", "secret", 1, g_MainWnd);
    MailResult(static_cast<short>(check), row.code, row.value);
    EXPECT_FALSE(g_PendingRequests.Contains(0, static_cast<short>(check)));
    EXPECT_EQ(LoginWindows::messageBoxes, row.box ? std::vector<int>{row.box} : std::vector<int>{});
    // A box also sets the state to 0, which keeps the timer from starting more checks; without a
    // box it stays 1.
    EXPECT_EQ(g_MailCheckState, row.box ? 0 : 1);
    EXPECT_EQ(m_main->m_modalCounter, 0);
  }
  g_MailReported = 0;
}

TEST_F(TimersTest, TheTrayChangesOnlyWhenItsTipOrPictureDoes) {
  m_main->ShowWindow(SW_SHOW);
  ShowFloatingWindow(kOwner, 50, 50);  // the program's stand-in
  Run(500);
  // The first tick sets tip and picture together, which counts as one change.
  EXPECT_EQ(m_main->m_trayChanges, 1);
  EXPECT_STREQ(m_main->GetTrayIcon()->GetTip(), "ZEL Online [5700]");
  EXPECT_EQ(m_main->m_trayIcon, 23);
  EXPECT_EQ(m_main->m_statusButtonTimer, 12345u);
  Run(1000);
  EXPECT_EQ(m_main->m_trayChanges, 1) << "nothing changed";
  // In this test the status button gets 12345 on a tick that changed the tray and 12346 on one
  // that did not. The lists get a post on each of the three ticks so far.
  EXPECT_EQ(m_main->m_statusButtonTimer, 12346u);
  EXPECT_EQ(m_main->m_listTimerPosts, 3);

  // A waiting message blinks: its picture and 34 in turn.
  owner->m_allOptions = 0;
  BCContact* ann = AddListed(kAnn, KIND_LISTED_ONLINE, "Ann");
  auto* event = new BCEventRecord(EVT_MESSAGE, kAnn, "hi");
  ann->QueueUnreadEvent(event);
  NotifyNewEvent(ann, event);
  std::vector<int> icons;
  for (int i = 0; i < 4; ++i) {
    Run(500);
    icons.push_back(m_main->m_trayIcon);
    EXPECT_STREQ(m_main->GetTrayIcon()->GetTip(), "Message from Ann");
    EXPECT_EQ(m_main->m_statusButtonTimer, 12345u);
  }
  // Either picture may come first, as that depends on the phase of the blinking. Four ticks make
  // four changes, so the counter goes from 1 to 5.
  EXPECT_TRUE(icons == (std::vector<int>{1, 34, 1, 34}) || icons == (std::vector<int>{34, 1, 34, 1}));
  EXPECT_EQ(m_main->m_trayChanges, 5);
  while (BCEventRecord* e = ann->TakeUnreadEvent(0, 0)) {
    ann->RemoveUnreadEvent(e);  // also out of the saved list
    delete e;
  }
  EmptyList(g_PendingEvents);

  // Hidden, the status button and the lists get nothing; the tray still
  // follows.
  m_main->ShowWindow(SW_HIDE);
  // Taken before the hidden tick, so that an equal number afterwards proves that no list was
  // posted to.
  int posts = m_main->m_listTimerPosts;
  owner->m_statusFlags = STATUS_AWAY;
  Run(500);
  EXPECT_STREQ(m_main->GetTrayIcon()->GetTip(), "Away [5700]");
  EXPECT_EQ(m_main->m_trayIcon, 24);
  EXPECT_EQ(m_main->m_listTimerPosts, posts);
}

// The owner's floating window hears of every tick and of each new tray
// picture.
class FloatingRecorder : public TimersTest {
 protected:
  void SetUp() override {
    TimersTest::SetUp();
    BCFloatingOps windows = FloatingOps();
    // The lambda captures nothing, so the window it hands out is static; a test has to fill
    // s_window before it calls ShowFloatingWindow.
    windows.OpenFloatingWindow = [](BCContact*, int, int, int, CWnd*) -> CWnd* { return s_window.get(); };
    m_windows = InstallFloatingOps(windows);
  }
  void TearDown() override {
    InstallFloatingOps(m_windows);
    TimersTest::TearDown();
  }
  static inline std::unique_ptr<WaitingWindow> s_window;
  BCFloatingOps m_windows;
};

TEST_F(FloatingRecorder, FloatingWindowsGetEveryTickAndTheOwnersTheNewTrayPicture) {
  s_window = std::make_unique<WaitingWindow>();
  ShowFloatingWindow(kOwner, 50, 50);
  Run(1500);
  // Three ticks have passed but the picture was set once, so it was sent once; the change of
  // status brings the second.
  EXPECT_EQ(s_window->Count(WM_POPUP_SET_STATE), 1);
  EXPECT_EQ(s_window->Last(WM_POPUP_SET_STATE)->wParam, 23u);
  owner->m_statusFlags = STATUS_DND;
  Run(500);
  EXPECT_EQ(s_window->Count(WM_POPUP_SET_STATE), 2);
  EXPECT_EQ(s_window->Last(WM_POPUP_SET_STATE)->wParam, 87u);
  // The list and the owner still point to the window, so both let go of it before it is destroyed.
  g_FloatingWindows.Clear();
  owner->m_floatingWindow = nullptr;
  s_window.reset();
}

TEST_F(TimersTest, ClientWindowsSweepEveryFifteenSeconds) {
  WaitingWindow client;
  g_ClientWindows.Add(new BCClientWindow{77, client.m_hWnd});
  // 15 s are 30 ticks and the sweep comes on the 31st, at 15.5 s; the second follows 31 ticks
  // later.
  Run(15000);
  EXPECT_EQ(client.Count(WM_CONNECTION_CONTROL), 0);
  Run(500);
  ASSERT_EQ(client.Count(WM_CONNECTION_CONTROL), 1);
  EXPECT_EQ(client.Last(WM_CONNECTION_CONTROL)->wParam, CLIENT_SWEEP);
  Run(15500);
  EXPECT_EQ(client.Count(WM_CONNECTION_CONTROL), 2);
  // A user's change reaches them too.
  PostUserToClientWindows(kAnn);
  // The change is posted, not sent, so the window has it only after pumping.
  Pump();
  EXPECT_EQ(client.Last(WM_CONNECTION_CONTROL)->wParam, CLIENT_USER_CHANGED);
  EXPECT_EQ(client.Last(WM_CONNECTION_CONTROL)->lParam, static_cast<LPARAM>(kAnn));
}

TEST_F(TimersTest, WithoutAnOwnerTheTimerDoesNoWork) {
  g_CurrentOwner = nullptr;
  int ticks = m_main->m_ticks;
  Run(5000);
  EXPECT_EQ(m_main->m_ticks, ticks);
  g_CurrentOwner = owner;
  // Ten ticks passed without an owner and were not counted. They are not made up for: the next one
  // adds exactly 1.
  Run(500);
  EXPECT_EQ(m_main->m_ticks, ticks + 1);
}

}  // namespace
}  // namespace coretest
