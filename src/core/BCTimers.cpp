/*
 * Adds up timer ticks until a client-window sweep or a mail check is due, and carries a check's
 * result back to the owner. CheckMailTimer starts the check; its answer arrives as a packet in
 * OnRequestCompleted, which posts it to the window waiting under the request's key, and
 * OnMailCheckResult then announces new mail or shows an error. g_MailCheckState links the two
 * ends: the timer asks only while it is 1, and a shown error sets it to 0. Reminders are made and
 * fired here too.
 */
#include "core/BCTimers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCIncomingEvents.h"
#include "core/BCRequests.h"
#include "core/BCSystemMessages.h"
#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPacket.h"
#include "data/BCReminder.h"
#include "data/BCSeams.h"
#include "data/BCUtil.h"
#include "net/BCSocketMessages.h"
#include "platform/kernel/WinMessages.h"

namespace {

constexpr int kClientSweepMs = 15000;
constexpr int kMinuteMs = 60000;
constexpr int kMailErrorCaption = 61407;
constexpr unsigned char kFieldSeparator = 0xFE;

int g_clientMs = 0;
int g_mailMs = 0;

const BCEventRecord* EventAt(const BCPtrVector& list, int i) {
  return static_cast<const BCEventRecord*>(list.GetAt(i));
}

void PostToClientWindows(WPARAM code, LPARAM value) {
  for (int i = 0; i < g_ClientWindows.GetCount(); ++i)
    PostMessage(static_cast<const BCClientWindow*>(g_ClientWindows.GetAt(i))->window, WM_CONNECTION_CONTROL, code,
                value);
}

// The largest count among the e-mail notices the owner has not read yet;
// -1 when there is none.
int UnreadMailNoticeCount() {
  const BCPtrVector* queue = g_CurrentOwner ? g_CurrentOwner->m_unreadEvents : nullptr;
  // Starting at -1 lets a first check with one new message pass the comparison in AnnounceNewMail.
  int count = -1;
  for (int i = 0; queue && i < queue->GetCount(); ++i) {
    const BCEventRecord* event = EventAt(*queue, i);
    if (event->m_kind != EVT_EMAIL_NOTICE) continue;
    int n = MailNoticeCount(event->m_text);
    count = n > count ? n : count;
  }
  return count;
}

// A notice of new mail is posted unless one the owner has not read yet
// already tells as many new messages or more: a larger count is news, an
// equal or smaller one is not.
void AnnounceNewMail(int count) {
  BCOwner* owner = g_CurrentOwner;
  if (!owner || count <= 0) return;
  // With an unread notice of 5, a result of 5 or 3 posts nothing, while 7 posts a new notice.
  if (UnreadMailNoticeCount() >= count) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", count);
  PostSystemMessage(EVT_EMAIL_NOTICE, text, "Mailer", owner->m_email);
}

// Picks the string number of the error text; 0 means there is nothing to tell the owner. The
// no-network code is tested first, so it wins over the values 2 and 3.
int MailErrorText(int code, int value) {
  if (code == MAIL_RESULT_NO_NETWORK && value != 0) return 61408;
  if (value == 2) return 61406;
  if (value == 3) return 61405;
  return 0;
}

}  // namespace

void TickClientWindows(int tickMs) {
  g_clientMs += tickMs;
  // The sum has to pass 15000, not just reach it: with ticks of 1000 ms the sweep comes on the
  // sixteenth. What is left over is dropped.
  if (g_clientMs <= kClientSweepMs) return;
  g_clientMs = 0;
  PostToClientWindows(CLIENT_SWEEP, 0);
}

void AddReminder(const BCEventRecord* event) {
  if (!event || !g_CurrentOwner) return;
  auto* reminder = new BCReminder;
  reminder->m_subjectType = event->m_reminderFlag ? event->m_reminderAction : event->m_kind;
  reminder->m_contact = static_cast<std::int32_t>(event->m_number);
  reminder->m_due = event->m_dueTime;
  reminder->SetText(StrDupOrNull(event->m_text));
  g_ReminderStore.Save(1, static_cast<std::int32_t>(g_CurrentOwner->m_number), reminder);
  g_Reminders.Add(reminder);
}

void CheckReminders(int) {
  if (g_Reminders.GetCount() > 0) g_Reminders.FireDue();
}

void CheckMailTimer(int tickMs) {
  BCOwner* owner = g_CurrentOwner;
  // Ticks that come while one of these conditions fails are not counted, but the time gathered
  // before is kept, so the wait resumes where it stopped.
  if (!owner || !IsConnected() || g_MailCheckState != 1 || !owner->m_popCheck ||
      owner->m_windows.HasKind(WK_PREFERENCES))
    return;
  // An interval below one minute counts as one, so that a damaged or
  // zero setting never asks the mail server on every tick.
  int minutes = owner->m_popTime < 1 ? 1 : owner->m_popTime;
  g_mailMs += tickMs;
  if (g_mailMs < minutes * kMinuteMs) return;
  g_mailMs = 0;
  StartMailCheck(owner->m_popServer, owner->m_popUser, owner->m_popPassword, owner->m_checkHeaders, g_MainWnd);
}

void OnRequestCompleted(BCPacket* packet) {
  // Ownership is taken before anything can return, so the packet is freed on a short read as well.
  std::unique_ptr<BCPacket> owned(packet);
  if (!packet) return;
  int code = 0, value = 0;
  try {
    packet->Seek(0);
    code = packet->ReadInt();
    value = packet->ReadInt();
  } catch (const ZCException&) {
    return;
  }
  // The id is narrowed to a signed 16-bit number, so 65535 becomes -1. The three calls below must
  // use this same key to reach one request.
  int key = static_cast<short>(packet->m_requestId);
  // A progress report renews the request's time stamp and leaves it waiting; any other code is
  // final. The drop comes after the post, because the post finds its window through the request.
  if (code == MAIL_RESULT_PROGRESS) g_PendingRequests.Restamp(0, key);
  g_PendingRequests.PostTo(0, key, WM_MAIL_CHECK_REPLY, static_cast<WPARAM>(code), value);
  if (code != MAIL_RESULT_PROGRESS) g_PendingRequests.Drop(0, key);
}

void OnMailCheckResult(int code, int value) {
  BCOwner* owner = g_CurrentOwner;
  if (code == MAIL_RESULT_PROGRESS || !owner) return;
  if (code == MAIL_RESULT_NEW_MAIL) {
    // Once set, this flag also silences the error box further down for later failed checks.
    g_MailReported = 1;
    AnnounceNewMail(value);
    if ((owner->m_statusFlags & STATUS_AWAY) || g_ScreenSaver || !owner->m_popAutoLaunch || owner->m_defaultMailer)
      return;
    OpenMailProgram(owner->m_mailProgramPath);
    return;
  }
  if (!IsConnected() || g_MailReported) return;
  int text = MailErrorText(code, value);
  if (!text) return;
  // Done before the box opens: the box runs its own message loop, and timer ticks arriving
  // meanwhile must not start another check.
  if (g_MailCheckState > 0) g_MailCheckState = 0;
  mainwnd::ChangeModalCounter(1);
  MessageBoxById(text, kMailErrorCaption, MB_OK | MB_ICONSTOP);
  mainwnd::ChangeModalCounter(-1);
}

int MailNoticeCount(const char* text) {
  if (!text) return -1;
  std::size_t length = std::strlen(text);
  std::size_t at = static_cast<std::size_t>(BasicInfoLength(text));
  // An offset past the terminator would put the reading below outside the text.
  if (at > length) return -1;
  const char* p = text + at;
  while (static_cast<unsigned char>(*p) == kFieldSeparator) ++p;
  char* end = nullptr;
  long count = std::strtol(p, &end, 10);
  // A text with no digits after the separators leaves end at p and counts as no notice, which
  // keeps it apart from a real count of 0.
  if (end == p || count < 0 || count > 0x7FFFFFFF) return -1;
  return static_cast<int>(count);
}

void ResetTimerSteps() {
  g_clientMs = 0;
  g_mailMs = 0;
}

void PostUserToClientWindows(DWORD uin) { PostToClientWindows(CLIENT_USER_CHANGED, static_cast<LPARAM>(uin)); }
