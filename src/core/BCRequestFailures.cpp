#include "core/BCRequestFailures.h"

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCOutbox.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCMessagingSeam.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCSeams.h"
#include "data/BCTime.h"
#include "net/BCServerSession.h"
#include "platform/kernel/WinClock.h"

namespace {

constexpr int kCheckPeriodMs = 30000;
int g_checkMs = 0;

BCEventRecord* EventAt(const BCPtrVector& list, int i) { return static_cast<BCEventRecord*>(list.GetAt(i)); }

bool IsAnswerableRequest(const BCEventRecord* event) {
  return (event->m_kind == EVT_CHAT_REQUEST || event->m_kind == EVT_FILE_REQUEST ||
          event->m_kind == EVT_EXTERNAL_REQUEST) &&
         event->m_result == EVENT_RESULT_UNANSWERED;
}

// Gives every unanswered chat, file or application request of the user's
// unread queue the result; true when the first event of the queue is one.
bool MarkUnreadRequests(BCContact* user, int result) {
  if (!user->m_unreadEvents) return false;
  bool first = false;
  for (int i = 0; i < user->m_unreadEvents->GetCount(); ++i) {
    BCEventRecord* event = EventAt(*user->m_unreadEvents, i);
    if (!IsAnswerableRequest(event)) continue;
    event->m_result = result;
    if (i == 0) first = true;
  }
  return first;
}

void SettlePendingPeerRequests(BCContact* user, int result) {
  if (!user) return;
  for (int i = g_PendingPeerRequests.GetCount() - 1; i >= 0; --i) {
    BCEventRecord* event = EventAt(g_PendingPeerRequests, i);
    if (event->m_number != user->m_number) continue;
    g_PendingPeerRequests.RemoveAt(i);
    event->m_result = result;
    FileEventInHistory(user, event, 1);
  }
}

void FailPendingOfKind(bool serverOnly) {
  for (int i = g_PendingRequests.GetCount() - 1; i >= 0; --i) {
    BCWindowEntry* entry = g_PendingRequests.GetEntry(i);
    if (serverOnly && entry->m_kind != 0) continue;
    int kind = entry->m_kind, key = entry->m_key;
    entry->PostToWindow(WM_REQUEST_FAILED, RESULT_OFFLINE, static_cast<WORD>(key));
    g_PendingRequests.Drop(kind, key);
    if (i > g_PendingRequests.GetCount()) i = g_PendingRequests.GetCount();
  }
}

// Every server request is looked at: a restamped entry (a mail check that
// reported progress) is younger than those behind it, so the first young
// entry does not end the scan. The entries are stamped in the client's
// local seconds, so now is taken the same way.
void TimeOutServerRequests() {
  DWORD now = static_cast<DWORD>(BCTime().m_seconds);
  for (int i = 0; i < g_PendingRequests.GetCount();) {
    BCWindowEntry* entry = g_PendingRequests.GetEntry(i);
    DWORD stamp = static_cast<DWORD>(entry->GetSeconds());
    if (entry->m_kind != 0 || stamp == 0 || now - stamp <= static_cast<DWORD>(g_RequestTimeout)) {
      ++i;
      continue;
    }
    // Under its request number, as every other failure, so that a window
    // waiting for several requests knows which one timed out.
    const int key = entry->m_key;
    entry->PostToWindow(WM_REQUEST_FAILED, RESULT_TIMEOUT, static_cast<WORD>(key));
    g_PendingRequests.Drop(0, key);
  }
}

}  // namespace

int FileEventInHistory(BCContact* user, BCEventRecord* event, int mark) {
  if (!event) return 1;
  if (!user || !g_CurrentOwner || !g_CurrentOwner->m_logHistoryEvents) {
    delete event;
    return 1;
  }
  user->AddStoredEvent(event);
  if (CWnd* history = user->m_windows.FindByKind(WK_HISTORY)) HistoryEventAdded(history, event);
  if (mark && event->m_direction != EVENT_DIR_SENT) {
    user->m_storedEventMark = 1;
    mainwnd::RefreshContact(user);
  }
  return 1;
}

void FailPendingServerRequests() { FailPendingOfKind(true); }

void FailAllPendingRequests() {
  FailPendingOfKind(false);
  g_PendingRequests.Clear();
}

void FailContactRequests(DWORD uin) {
  BCContact* contact = FindListedContact(uin);
  if (!contact) return;
  CancelPendingPeerRequests(contact);
  FailDirectLaterAttempts(uin);
  int kind = static_cast<int>(uin);
  while (g_PendingRequests.PostToKind(kind, WM_REQUEST_FAILED, RESULT_PEER_DISCONNECTED, static_cast<LPARAM>(uin)))
    g_PendingRequests.DropKind(kind);
  if (MarkUnreadRequests(contact, EVENT_RESULT_REQUESTER_GONE))
    contact->m_windows.PostToKind(WK_INCOMING_EVENT, WM_SEND_RESULT, RESULT_PEER_DISCONNECTED,
                                  static_cast<LPARAM>(uin));
}

void CancelPendingPeerRequests(BCContact* user) { SettlePendingPeerRequests(user, EVENT_RESULT_REQUESTER_GONE); }

void FailPendingPeerRequests(BCContact* user) { SettlePendingPeerRequests(user, EVENT_RESULT_OWNER_OFFLINE); }

void FailQueuedPeerRequests(BCContact* user, int notify) {
  if (!user) return;
  FailPendingPeerRequests(user);
  if (MarkUnreadRequests(user, EVENT_RESULT_OWNER_OFFLINE) && notify)
    user->m_windows.PostToKind(WK_INCOMING_EVENT, WM_SEND_RESULT, RESULT_OFFLINE, 0);
}

void CheckPendingRequests(int elapsedMs) {
  g_checkMs += elapsedMs;
  if (g_checkMs <= kCheckPeriodMs) return;
  if (g_CurrentOwner && g_Session && IsConnected() && g_CurrentOwner->StatsPeriodElapsed())
    g_Session->SendUsageStatistics();
  g_checkMs = 0;
  TimeOutServerRequests();
}

void ResetPendingRequestCheck() { g_checkMs = 0; }
