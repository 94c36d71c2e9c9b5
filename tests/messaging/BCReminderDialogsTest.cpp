// The reminder windows run as their callers run them: the relative
// choices, a past time refused, a reminder kept over a restart of the
// stores, one shown read-only, and the window of a fired reminder; the
// announcements on the virtual clock: none, the newest first, the 15 and 5
// seconds, the countdown and a click that keeps the window.
#include <gtest/gtest.h>

#include <string>

#include "HistoryFixture.h"
#include "core/BCServerConfig.h"
#include "core/BCTimers.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "data/BCArrayDeleters.h"
#include "data/BCEventRecord.h"
#include "data/BCNumberedRecords.h"
#include "data/BCOwnerStores.h"
#include "data/BCReminder.h"
#include "messaging/BCAnnouncementsDialog.h"
#include "messaging/BCReminderDialogs.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"

namespace {

using historytest::HistoryFixture;
using historytest::ScopedDpi;

TEST(ReminderHours, TheLastThreeEntriesAreHalfADayADayAndTwoDays) {
  const int hour = 3600;
  // Indexed by the entry of the hours list, in seconds. Entries 0 to 6 are that many hours, then 7
  // is 12, 8 is 24 and 9 is 48. The loop below runs to kReminderHourEntries, so a new choice needs
  // its value here too.
  const int expected[] = {0, hour, 2 * hour, 3 * hour, 4 * hour, 5 * hour, 6 * hour, 12 * hour, 24 * hour, 48 * hour};
  for (int entry = 0; entry < kReminderHourEntries; ++entry) EXPECT_EQ(ReminderHoursOffset(entry), expected[entry]);
  EXPECT_EQ(ReminderHoursOffset(-1), 0);  // no choice adds nothing
}

class Reminders : public HistoryFixture {
 protected:
  void SetUp() override {
    HistoryFixture::SetUp();
    // The number 2002 is what the tests look for in the stored reminder and in the info window.
    m_alice = User(2002, 2, "Alice");
    m_owner->m_warnings[WARN_REMINDER] = 0;
  }

  // The dialog run as a caller runs it; the handler works it.
  INT_PTR Run(std::int32_t due, const std::function<void(HWND)>& work) {
    // A due time of 0 opens the dialog for a new reminder; the read-only test passes a real time
    // instead.
    BCAddReminderDialog dialog(m_alice, EVT_MESSAGE, "the note", due, nullptr, 0);
    // Must be registered before DoModal, which returns only when the dialog has ended. The work
    // therefore has to press a button that ends it.
    m_desktop.OnModal(IDD_ADD_REMINDER, work);
    return dialog.DoModal();
  }

  void Choose(HWND dialog, int combo, int index) {
    // CB_SETCURSEL changes the selection without a CBN_SELCHANGE to the parent. The dialog learns
    // of the choice only by asking the combo box itself.
    SendDlgItemMessage(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }

  BCContact* m_alice = nullptr;
};

TEST_F(Reminders, ARelativeReminderIsDueAtNowPlusTheChosenWhileAndOutlivesARestart) {
  // Taken before the dialog runs and compared to the second below, which works because the clock
  // does not move on meanwhile.
  const int now = BCTime().GetSeconds();
  const INT_PTR answer = Run(0, [&](HWND dialog) {
    // The dialog starts on the absolute choice. Only the inputs of the chosen kind are enabled, so
    // the relative one has to be clicked before its lists can be used.
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_REMINDER_ABSOLUTE), static_cast<UINT>(BST_CHECKED));
    EXPECT_FALSE(Enabled(dialog, IDC_REMINDER_HOURS));
    Snapshot(dialog, "reminder-add");
    Click(dialog, IDC_REMINDER_RELATIVE);
    EXPECT_TRUE(Enabled(dialog, IDC_REMINDER_HOURS));
    EXPECT_FALSE(Enabled(dialog, IDC_REMINDER_TIME_SPIN));
    // Entry 7 of the hours is 12 hours and entry 2 of the minutes is 10 minutes, so the reminder
    // is due 43200 + 600 = 43800 seconds from now.
    Choose(dialog, IDC_REMINDER_HOURS, 7);
    Choose(dialog, IDC_REMINDER_MINUTES, 2);
    SetDlgItemText(dialog, IDC_REMINDER_NOTE, "call back");
    Click(dialog, IDC_REMINDER_ADD);
  });
  EXPECT_EQ(answer, IDOK);
  ASSERT_EQ(g_Reminders.GetCount(), 1);
  const BCReminder* reminder = g_Reminders.GetReminder(0);
  EXPECT_EQ(reminder->m_due.GetSeconds(), now + 12 * 3600 + 10 * 60);
  EXPECT_STREQ(reminder->m_text, "call back");
  EXPECT_EQ(reminder->m_contact, 2002);
  // The stores read again, as at the next start: the reminder is there.
  g_Reminders.DeleteAll<BCReminder>();
  // The list in memory was emptied just before, so the one reminder counted next can only have
  // come from the store.
  m_owner->OpenStores();
  ASSERT_EQ(g_Reminders.GetCount(), 1);
  EXPECT_STREQ(g_Reminders.GetReminder(0)->m_text, "call back");
}

TEST_F(Reminders, APastTimeIsIrrelevantAndTheDialogStays) {
  std::string caption;
  // Results are copied out of the handler, as the dialog is gone when Run returns. The starting
  // value is the failing one, so a handler that did not run would be noticed.
  bool stayed = false;
  Run(0, [&](HWND dialog) {
    // Two days back on the date spin.
    for (int i = 0; i < 2; ++i) {
      // Stands in for a click on the spin: the notice a spin control sends to its parent, with a
      // step of 1. Two of them take the date back two days, which is past at whatever time of day
      // the test runs.
      NMUPDOWN step{{GetDlgItem(dialog, IDC_REMINDER_DATE_SPIN), IDC_REMINDER_DATE_SPIN, UDN_DELTAPOS}, 0, 1};
      SendMessage(dialog, WM_NOTIFY, IDC_REMINDER_DATE_SPIN, reinterpret_cast<LPARAM>(&step));
    }
    // Set before the click, because the warning box runs inside it.
    AnswerBox(IDOK, &caption);
    Click(dialog, IDC_REMINDER_ADD);
    // Looked at before Cancel, which ends the dialog and lets Run return.
    stayed = IsWindowVisible(dialog);
    Click(dialog, IDC_REMINDER_CANCEL);
  });
  EXPECT_EQ(caption, "Reminder Warning");
  EXPECT_TRUE(stayed);
  EXPECT_EQ(g_Reminders.GetCount(), 0);
}

TEST_F(Reminders, AGivenDueTimeShowsTheReminderReadOnly) {
  // Two hours ahead, so that the time itself gives no cause for a warning.
  const int due = BCTime().GetSeconds() + 7200;
  std::string note, cancel;
  // Starts as true, so the test fails if the handler does not run.
  bool inputs = true;
  Run(due, [&](HWND dialog) {
    note = Text(dialog, IDC_REMINDER_NOTE);
    cancel = Text(dialog, IDC_REMINDER_CANCEL);
    // One enabled input among the three is enough to make this true and fail the test.
    inputs = Enabled(dialog, IDC_REMINDER_NOTE) || Enabled(dialog, IDC_REMINDER_ADD) ||
             Enabled(dialog, IDC_REMINDER_RELATIVE);
    Click(dialog, IDC_REMINDER_CANCEL);
  });
  EXPECT_EQ(note, "the note");
  EXPECT_EQ(cancel, "OK");
  EXPECT_FALSE(inputs);
  EXPECT_EQ(g_Reminders.GetCount(), 0);
}

TEST_F(Reminders, AFiredReminderOpensItsInfoWindowWithItsNote) {
  BCEventRecord fired(EVT_REMINDER, 2002, "remember the milk");
  fired.m_reminderFlag = 1;
  // The action kept with the reminder supplies the first word of the caption, "Message Reminder
  // Event".
  fired.m_reminderAction = EVT_MESSAGE;
  OpenReminderEvent(m_alice, &fired);
  // The window is looked up only after the queued messages have run.
  m_desktop.Pump();
  CWnd* window = m_alice->m_windows.FindByKind(WK_REMINDER);
  ASSERT_NE(window, nullptr);
  m_opened.push_back(window->m_hWnd);
  EXPECT_EQ(Caption(window->m_hWnd), "Message Reminder Event");
  EXPECT_EQ(Text(window->m_hWnd, IDC_REMINDER_INFO_TEXT), "remember the milk");
  EXPECT_EQ(Text(window->m_hWnd, IDC_REMINDER_INFO_NAME), "Alice");
  EXPECT_EQ(Text(window->m_hWnd, IDC_REMINDER_INFO_NUMBER), "2002");
  Snapshot(window->m_hWnd, "reminder-info");
  // The click on OK destroys the window, after which the object behind the pointer must not be
  // used. The handle can still be asked about.
  HWND handle = window->m_hWnd;
  Click(handle, IDOK);
  EXPECT_FALSE(IsWindow(handle));
}

TEST_F(Reminders, AtTwiceTheResolutionBothWindowsGrowWithTheirText) {
  // 192 dpi is twice the usual 96. It is set before either window is created and holds to the end
  // of the test.
  ScopedDpi dpi(192);
  Run(0, [&](HWND dialog) {
    Snapshot(dialog, "reminder-add-192");
    Click(dialog, IDC_REMINDER_CANCEL);
  });
  BCEventRecord fired(EVT_REMINDER, 2002, "remember the milk");
  OpenReminderEvent(m_alice, &fired);
  m_desktop.Pump();
  CWnd* window = m_alice->m_windows.FindByKind(WK_REMINDER);
  ASSERT_NE(window, nullptr);
  m_opened.push_back(window->m_hWnd);
  Snapshot(window->m_hWnd, "reminder-info-192");
}

class Announcements : public HistoryFixture {
 protected:
  // Callers pass the address second and the caption of the link third; the window shows the third
  // on its button. An empty date hides the date label.
  void Announce(const char* message, const char* urlName, const char* url, const char* date) {
    // Appended at the end, so the message announced last is the newest. TearDown deletes the
    // objects through DeleteAnnouncements.
    m_owner->m_serverMessages.Add(new BCPredefinedMessage(message, urlName, url, date));
  }

  // Looks the window up anew on each call and gives null when there is none. A test that lets the
  // window close and opens another has to call it again for the new handle.
  HWND Window() {
    CWnd* window = m_owner->m_windows.FindByKind(WK_ANNOUNCEMENTS);
    if (window) m_opened.push_back(window->m_hWnd);
    return window ? window->m_hWnd : nullptr;
  }

  void TearDown() override {
    // The messages hang on m_owner, so they are deleted before the base class takes its own things
    // down.
    DeleteAnnouncements(&m_owner->m_serverMessages);
    HistoryFixture::TearDown();
  }
};

TEST_F(Announcements, NoneShowsItsNoticeAndADisabledLink) {
  // Opened directly, the window appears even with nothing to show. The start-up way in the next
  // test opens none in that case.
  OpenAnnouncements(0);
  m_desktop.Pump();
  HWND window = Window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Text(window, IDC_ANNOUNCE_TEXT), "There are no new announcements.");
  EXPECT_FALSE(Enabled(window, IDC_ANNOUNCE_LINK));
  EXPECT_EQ(Text(window, IDC_ANNOUNCE_LINK), "Go to the web page");
  EXPECT_FALSE(Visible(window, IDC_ANNOUNCE_DATE_LABEL));
  EXPECT_EQ(Text(window, IDCANCEL), "Close");
  Snapshot(window, "announcements-none");
}

TEST_F(Announcements, AfterTheLogInNoneOpenNoWindow) {
  // With no message in the list the answer is 0 and no window is registered, also after the queued
  // messages have run.
  EXPECT_EQ(OpenStartUpAnnouncements(), 0);
  m_desktop.Pump();
  EXPECT_EQ(m_owner->m_windows.FindByKind(WK_ANNOUNCEMENTS), nullptr);
}

TEST_F(Announcements, TheNewestComesFirstAndTheCountdownRunsFifteenThenFiveSeconds) {
  Announce("Older news", "http://example.org/old", "Old page", "2026-03-01");
  Announce("Newest news", "http://example.org/new", "New page", "2026-03-14");
  // Version 7 against 3 shown makes the announcements new, which gives the 15 seconds. Opening the
  // window sets the shown number to 7, so the second opening finds both equal and gives 5 seconds.
  m_owner->m_serverMsgVersion = 7;
  m_owner->m_serverMsgShown = 3;
  OpenStartUpAnnouncements();
  m_desktop.Pump();
  HWND window = Window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Text(window, IDC_ANNOUNCE_TEXT), "Newest news");
  EXPECT_EQ(Text(window, IDC_ANNOUNCE_LINK), "New page");
  // The window starts at the last message added, so there is an older one to step to but no newer
  // one.
  EXPECT_TRUE(Enabled(window, IDC_ANNOUNCE_PREVIOUS));
  EXPECT_FALSE(Enabled(window, IDC_ANNOUNCE_NEXT));
  EXPECT_EQ(m_owner->m_serverMsgShown, 7);
  m_desktop.Advance(3000);
  // 15 seconds less the 3 that have passed.
  EXPECT_EQ(Caption(window), "ZEL Announcements - Click here to keep open (12 Seconds)");
  EXPECT_EQ(Text(window, IDCANCEL), "Close (12)");
  Snapshot(window, "announcements-countdown");
  // 3 + 13 = 16 seconds, one more than the countdown lasts.
  m_desktop.Advance(13000);
  EXPECT_FALSE(IsWindow(window));
  // The same announcements again: five seconds.
  OpenStartUpAnnouncements();
  m_desktop.Pump();
  // The first window was destroyed, so its handle is of no more use.
  window = Window();
  ASSERT_NE(window, nullptr);
  // After 2 of the 5 seconds the button reads 3. The 4 that follow make 6 and so pass the end.
  m_desktop.Advance(2000);
  EXPECT_EQ(Text(window, IDCANCEL), "Close (3)");
  m_desktop.Advance(4000);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(Announcements, AnyClickKeepsTheWindowOpenAndPreviousStepsToOlderOnes) {
  Announce("Older news", "http://example.org/old", "Old page", "");
  Announce("Newest news", "http://example.org/new", "New page", "2026-03-14");
  OpenStartUpAnnouncements();
  m_desktop.Pump();
  HWND window = Window();
  ASSERT_NE(window, nullptr);
  // One second lets the countdown get under way, so that the click has something to stop.
  m_desktop.Advance(1000);
  Click(window, IDC_ANNOUNCE_PREVIOUS);
  EXPECT_EQ(Text(window, IDC_ANNOUNCE_TEXT), "Older news");
  EXPECT_FALSE(Visible(window, IDC_ANNOUNCE_DATE_LABEL));
  // Twice the longest countdown. The window being there afterwards shows that the click ended the
  // countdown and did not merely start it again.
  m_desktop.Advance(30000);
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(Caption(window), "ZEL Announcements");
  EXPECT_EQ(Text(window, IDCANCEL), "Close");
}

TEST_F(Announcements, AtTwiceTheResolutionTheLinkColumnGrowsWithTheRest) {
  ScopedDpi dpi(192);
  Announce("Newest news", "http://example.org/new", "New page", "2026-03-14");
  // The resolution and the message are both set before the window opens, since the layout depends
  // on them.
  OpenAnnouncements(0);
  m_desktop.Pump();
  HWND window = Window();
  ASSERT_NE(window, nullptr);
  Snapshot(window, "announcements-192");
}

}  // namespace
