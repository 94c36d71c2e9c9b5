/*
 * One dialog sets up a reminder and the other announces one. The first keeps its absolute time as
 * seconds in m_working: the spin buttons shift it, ShowWorkingTime prints it in local time, and
 * OnAdd either takes it or works out a time from the two combo boxes. Given a due time, the same
 * dialog only displays that reminder, with its inputs disabled. The second dialog copies what it
 * needs from the event in its constructor and fills its controls from those copies.
 */
#include "messaging/BCReminderDialogs.h"

#include <cstdio>

#include "core/BCSharedIcons.h"
#include "core/BCTimers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "messaging/BCHistoryMessages.h"
#include "platform/ctl/WinCommonControls.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"
#include "ui/BCOneShotNoteDialog.h"

namespace {

constexpr int kReminderIcon = 89;
constexpr int kNoteIcon = 26;
constexpr int kReminderNote = 2049;
constexpr DWORD kAddReminderHelp = 532;
constexpr DWORD kReminderInfoHelp = 533;
constexpr int kMinute = 60;
constexpr int kDay = 86400;
constexpr int kHour = 3600;
// The owner's one-shot note waits until the window stands.
constexpr UINT WM_REMINDER_NOTE = WM_USER + 0x1004;

// The controls that OnInitDialog disables when the dialog only displays a reminder.
const int kInputs[] = {IDC_REMINDER_NOTE,     IDC_REMINDER_TIME,    IDC_REMINDER_TIME_SPIN,
                       IDC_REMINDER_DATE,     IDC_REMINDER_DATE_SPIN, IDC_REMINDER_MINUTES,
                       IDC_REMINDER_HOURS,    IDC_REMINDER_ABSOLUTE, IDC_REMINDER_RELATIVE};

void EnableItem(HWND window, int id, bool enable) { ::EnableWindow(::GetDlgItem(window, id), enable ? TRUE : FALSE); }

// Works from the offset, so the text cannot drift from the time added: entry 7 reads "12 hours",
// entry 8 "1 day" and entry 9 "2 days".
std::string HoursText(int entry) {
  const int hours = ReminderHoursOffset(entry) / kHour;
  if (hours >= 24) return std::to_string(hours / 24) + (hours == 24 ? " day" : " days");
  return std::to_string(hours) + (hours == 1 ? " hour" : " hours");
}

}  // namespace

// The argument is the row of the hours box. Rows 0 to 6 are that many hours; an unknown row,
// including the -1 of an empty selection, adds nothing.
int ReminderHoursOffset(int entry) {
  if (entry >= 0 && entry <= 6) return entry * kHour;
  if (entry == 7) return 12 * kHour;
  if (entry == 8) return 24 * kHour;
  if (entry == 9) return 48 * kHour;
  return 0;
}

// ---- BCAddReminderDialog -------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCAddReminderDialog, BCDialog)
  ON_NOTIFY(UDN_DELTAPOS, IDC_REMINDER_TIME_SPIN, OnTimeSpin)
  ON_NOTIFY(UDN_DELTAPOS, IDC_REMINDER_DATE_SPIN, OnDateSpin)
  ON_COMMAND(IDC_REMINDER_RELATIVE, OnRelative)
  ON_COMMAND(IDC_REMINDER_ABSOLUTE, OnAbsolute)
  ON_COMMAND(IDC_REMINDER_ADD, OnAdd)
  ON_COMMAND(IDC_REMINDER_CANCEL, OnCancelButton)
  ON_MESSAGE(WM_REMINDER_NOTE, OnDeferredNote)
END_MESSAGE_MAP()

BCAddReminderDialog::BCAddReminderDialog(BCContact* record, int eventKind, const char* text, std::int32_t due,
                                         CWnd* parent, int suppressNote)
    : BCDialog(record, IDD_ADD_REMINDER, GetSharedIcon(kReminderIcon), "Add To Reminder", kAddReminderHelp, parent),
      m_eventKind(eventKind),
      m_text(text ? text : ""),
      m_due(due),
      m_suppressNote(suppressNote) {}

BOOL BCAddReminderDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  SendDlgItemMessage(IDC_REMINDER_NOTE, EM_LIMITTEXT, kReminderNoteLimit, 0);
  // OnAdd multiplies the chosen row by kReminderMinuteStep, so the five minutes per row written
  // here must agree with that constant. Row 3 reads "15 minutes".
  for (int i = 0; i < kReminderMinuteEntries; ++i)
    SendDlgItemMessage(IDC_REMINDER_MINUTES, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>((std::to_string(i * 5) + " minutes").c_str()));
  for (int i = 0; i < kReminderHourEntries; ++i)
    SendDlgItemMessage(IDC_REMINDER_HOURS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(HoursText(i).c_str()));
  if (m_due) {
    m_working.SetSeconds(m_due);
    SetDlgItemText(IDC_REMINDER_NOTE, m_text.c_str());
  }
  ShowWorkingTime();
  SetMode(false);
  SendDlgItemMessage(IDC_REMINDER_HOURS, CB_SETCURSEL, 0, 0);
  SendDlgItemMessage(IDC_REMINDER_MINUTES, CB_SETCURSEL, 0, 0);
  // This has to follow SetMode, which enables the time and date inputs again. The remaining button
  // then just dismisses the window, hence "OK".
  if (m_due) {
    for (int id : kInputs) EnableItem(m_hWnd, id, false);
    EnableItem(m_hWnd, IDC_REMINDER_ADD, false);
    SetDlgItemText(IDC_REMINDER_CANCEL, "OK");
  }
  // Posted, not called, so that OnInitDialog can return before the note's modal loop begins.
  if (!m_suppressNote) PostMessage(WM_REMINDER_NOTE);
  return TRUE;
}

LRESULT BCAddReminderDialog::OnDeferredNote(WPARAM, LPARAM) {
  BCOwner* owner = g_CurrentOwner;
  // The note appears only while the owner's flag for it is set.
  if (!owner || !owner->m_warnings[NoticeWarning(kReminderNote)]) return 0;
  BCOneShotNoteDialog note(m_context, kReminderNote, IDS_REMINDER_NOTE_CAPTION, IDS_REMINDER_NOTE_TEXT, kNoteIcon, this);
  // The note lives on this stack frame. CanClose uses the pointer during DoModal, so it must be
  // cleared as soon as the loop ends.
  m_note = &note;
  note.DoModal();
  m_note = nullptr;
  // A close that CanClose held back for the note is posted again here.
  if (m_closing) PostMessage(WM_CLOSE_DIALOG);
  return 0;
}

// Refuses to close while the note is up, because OnDeferredNote is still running on this object
// beneath the note's loop. The note is told to close first, and the dialog follows once that loop
// has ended.
int BCAddReminderDialog::CanClose() {
  if (!m_note) return 1;
  m_note->SendMessage(WM_CLOSE_DIALOG);
  return 0;
}

void BCAddReminderDialog::ShowWorkingTime() {
  char text[64];
  // One buffer serves both fields, since setting a control's text copies it before the next format
  // overwrites it.
  SetDlgItemText(IDC_REMINDER_TIME, m_working.FormatTime(text, sizeof text, ZONE_LOCAL));
  SetDlgItemText(IDC_REMINDER_DATE, m_working.FormatDate(text, sizeof text, ZONE_LOCAL));
}

// Exactly one set of inputs is enabled: the time and date with their spins, or the hours and
// minutes. m_working is left alone, so switching back brings the earlier time with it.
void BCAddReminderDialog::SetMode(bool relative) {
  for (int id : {IDC_REMINDER_TIME, IDC_REMINDER_DATE, IDC_REMINDER_TIME_SPIN, IDC_REMINDER_DATE_SPIN})
    EnableItem(m_hWnd, id, !relative);
  EnableItem(m_hWnd, IDC_REMINDER_HOURS, relative);
  EnableItem(m_hWnd, IDC_REMINDER_MINUTES, relative);
  CheckDlgButton(IDC_REMINDER_RELATIVE, relative ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_REMINDER_ABSOLUTE, relative ? BST_UNCHECKED : BST_CHECKED);
}

void BCAddReminderDialog::OnTimeSpin(NMHDR* header, LRESULT* result) {
  // The delta is subtracted: -1 moves the time a minute ahead, +1 a minute back. Stepping past
  // midnight changes the day, which is why both fields are shown again. The result of 0 lets the
  // spin control accept the step.
  m_working.SetSeconds(m_working.GetSeconds() - reinterpret_cast<NMUPDOWN*>(header)->iDelta * kMinute);
  ShowWorkingTime();
  *result = 0;
}

void BCAddReminderDialog::OnDateSpin(NMHDR* header, LRESULT* result) {
  // Works like the time spin, in steps of 86400 seconds.
  m_working.SetSeconds(m_working.GetSeconds() - reinterpret_cast<NMUPDOWN*>(header)->iDelta * kDay);
  ShowWorkingTime();
  *result = 0;
}

void BCAddReminderDialog::OnRelative() { SetMode(true); }
void BCAddReminderDialog::OnAbsolute() { SetMode(false); }

// A relative reminder is due at now plus the chosen while; a due time in
// the past is refused in either mode, and nothing is made before that.
void BCAddReminderDialog::OnAdd() {
  BCTime now;
  std::int32_t due = m_working.GetSeconds();
  if (IsDlgButtonChecked(IDC_REMINDER_RELATIVE) == BST_CHECKED) {
    // CB_GETCURSEL gives -1 without a selection; the test for minutes and ReminderHoursOffset both
    // turn that into no added time. Hour row 7 alone adds 43200 seconds.
    const int minutes = static_cast<int>(SendDlgItemMessage(IDC_REMINDER_MINUTES, CB_GETCURSEL, 0, 0));
    const int hours = static_cast<int>(SendDlgItemMessage(IDC_REMINDER_HOURS, CB_GETCURSEL, 0, 0));
    due = now.GetSeconds() + (minutes > 0 ? minutes * kReminderMinuteStep : 0) + ReminderHoursOffset(hours);
  }
  // The clock was read once, so a relative reminder with both boxes at zero is due exactly now and
  // passes. After a refusal the dialog stays open for another try.
  if (due < now.GetSeconds()) {
    MessageBoxById(IDS_REMINDER_PAST, IDS_REMINDER_PAST_CAPTION, MB_OK | MB_ICONERROR, m_hWnd);
    return;
  }
  CString note;
  GetDlgItemText(IDC_REMINDER_NOTE, note);
  // Without a contact the reminder is stored under number 0.
  BCEventRecord event(m_eventKind, m_context ? m_context->m_number : 0, static_cast<const char*>(note));
  event.m_dueTime.SetSeconds(due);
  AddReminder(&event);
  EndDialog(IDOK);
}

void BCAddReminderDialog::OnCancelButton() { EndDialog(IDCANCEL); }

// ---- BCReminderEventDialog ------------------------------------------------------------

BCReminderEventDialog::BCReminderEventDialog(BCContact* record, const BCEventRecord* event, CWnd* parent)
    : BCDialog(record, IDD_REMINDER_INFO, GetSharedIcon(kReminderIcon), "Reminder Info", kReminderInfoHelp, parent) {
  // For an event flagged as a reminder the caption names its action instead of its own kind;
  // without an event the kind is 0.
  const int kind = event ? (event->m_reminderFlag ? event->m_reminderAction : event->m_kind) : 0;
  const char* name = GetEventKindName(kind);
  char caption[256];
  m_caption = FormatTextCut(caption, sizeof caption, ResourceText(IDS_REMINDER_EVENT_CAPTION), name ? name : "");
  // Copied, so the dialog does not need the event's text after construction.
  m_text = event && event->m_text ? event->m_text : "";
}

BOOL BCReminderEventDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  // The date and time shown are those of the window's opening, not the event's due time.
  const BCTime now;
  char text[64];
  SetDlgItemText(IDC_REMINDER_INFO_DATE, now.FormatDate(text, sizeof text, ZONE_LOCAL));
  SetDlgItemText(IDC_REMINDER_INFO_TIME, now.FormatTime(text, sizeof text, ZONE_LOCAL));
  SetDlgItemText(IDC_REMINDER_INFO_NAME, m_context && m_context->GetDisplayName() ? m_context->GetDisplayName() : "");
  SetDlgItemText(IDC_REMINDER_INFO_NUMBER, std::to_string(m_context ? m_context->m_number : 0).c_str());
  SetDlgItemText(IDC_REMINDER_INFO_TEXT, m_text.c_str());
  SetWindowText(m_caption.c_str());
  return TRUE;
}

// Posts the message a click on the close box leads to, so both ways out take the same path.
void BCReminderEventDialog::OnOK() { PostMessage(WM_CLOSE); }
