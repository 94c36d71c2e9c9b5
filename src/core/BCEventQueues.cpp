#include "core/BCEventQueues.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCFloatingWindows.h"
#include "core/BCIncomingEvents.h"
#include "core/BCNotify.h"
#include "core/BCOwners.h"
#include "core/BCPseudoContacts.h"
#include "core/BCRequestFailures.h"
#include "core/BCRequests.h"
#include "core/BCSessionEvents.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "core/seams/BCPhoneBookLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCUtil.h"
#include "data/BCWindowRegistry.h"
#include "platform/afx/AfxWnd.h"

void PlayReminderEvent(BCEventRecord* event);

namespace {

constexpr DWORD UIN_SYSTEM = 1;
constexpr int WK_DIALING = 2037;
constexpr DWORD kAwayNaOccupied = 0x15;

bool LogsHistory() { return g_CurrentOwner && g_CurrentOwner->m_logHistoryEvents; }

bool IsOwnNotice(int kind) {
  return kind == EVT_AUTH_REQUEST || kind == EVT_SYSTEM_MESSAGE || kind == EVT_ASKED_TO_BE_ADDED ||
         kind == EVT_ADDED_YOU;
}

bool IsDynamicKindInUse(int kind) {
  for (int k = 0; k < g_DynamicWindowKinds.GetCount(); ++k)
    if (static_cast<int>(reinterpret_cast<INT_PTR>(g_DynamicWindowKinds.GetAt(k))) == kind) return true;
  return false;
}

CWnd* HistoryOf(BCContact* user) { return user ? user->m_windows.FindByKind(WK_HISTORY) : nullptr; }

// The event's record stays in the store, without the event behind it.
void DetachStoredRecord(const BCEventRecord* event) {
  for (BCIndexEntry* entry = g_UnreadEventStore.m_index.GetFirst(); entry; entry = entry->m_next)
    if (entry->m_object == event) entry->m_object = nullptr;
}

// A saved unread event read (or dropped) leaves the saved list and its
// store, whichever user's key it was saved under. With keepRecord the
// record stays in the store for the next run, no longer tied to the event.
void ForgetSavedUnread(BCEventRecord* event, bool keepRecord = false) {
  if (!g_SavedUnreadEvents || !g_SavedUnreadEvents->RemoveLastOf(event)) return;
  if (!keepRecord)
    g_UnreadEventStore.Remove(event, -1, 1);
  else
    DetachStoredRecord(event);
  if (g_SavedUnreadEvents->GetCount() == 0) {
    delete g_SavedUnreadEvents;
    g_SavedUnreadEvents = nullptr;
  }
}

bool InUnreadQueue(const BCContact* user, const BCEventRecord* event) {
  for (int i = 0; user->m_unreadEvents && i < user->m_unreadEvents->GetCount(); ++i)
    if (user->m_unreadEvents->GetAt(i) == event) return true;
  return false;
}

BCContact* PseudoContact(DWORD uin, const char* name) {
  BCContact* contact = FindListedContact(uin);
  if (!contact) {
    contact = new BCContact(KIND_WEB_MESSAGE, uin, name);
    InsertContact(contact, 0, 0);
  }
  contact->m_displayName = name;
  return contact;
}

void QueueOnOwner(BCEventRecord* event) {
  BCOwner* owner = g_CurrentOwner;
  if ((owner->m_statusFlags & kAwayNaOccupied) == 0 && !g_ScreenSaver && (owner->m_allOptions & 4))
    PlaySoundEvent("ZELSystem");
  owner->QueueUnreadEvent(event);
  owner->m_windows.PostToKind(WK_INCOMING_EVENT, WM_EVENT_QUEUED, 1, 0);
  NotifyNewEvent(owner, event);
}

// The window a reminder's action opens for its contact (its kind, and
// whether one opened).
int ReminderWindowKind(int action) { return action == EVT_PHONE_REQUEST ? WK_DIALING : action; }

int OpenReminderAction(BCContact* contact, BCEventRecord* reminder) {
  switch (reminder->m_reminderAction) {
    case EVT_MESSAGE: return OpenMessageSend(contact);
    case EVT_CHAT_REQUEST: return OpenChatRequestSend(contact, nullptr);
    case EVT_FILE_REQUEST: return OpenFileSend(contact, nullptr);
    case EVT_URL: return OpenUrlSend(contact, nullptr);
    case EVT_PHONE_REQUEST: return OpenDialingWindow(contact, reminder);
    default: return 0;
  }
}

// A reminder performs its action; an action window already open only comes
// forward. The reminder leaves the queue only when its window opened.
int OpenReminder(BCContact* user, BCEventRecord* reminder) {
  int action = reminder->m_reminderAction;
  if (BCContact* contact = FindListedContact(reminder->m_number)) {
    bool acts = action == EVT_MESSAGE || action == EVT_CHAT_REQUEST || action == EVT_FILE_REQUEST ||
                action == EVT_URL || action == EVT_PHONE_REQUEST;
    if (acts && contact->m_windows.ActivateKind(ReminderWindowKind(action))) return 1;
    OpenReminderAction(contact, reminder);
  }
  if (!OpenReminderEvent(user, reminder)) return 1;
  bool log = LogsHistory();
  user->TakeUnreadEvent(log, 0);
  ForgetSavedUnread(reminder);
  g_PendingEvents.RemoveLastOf(reminder);
  user->m_eventWindowMark = 1;
  return 1;
}

void SendAuthDenied(DWORD uin) {
  BCContact* listed = FindListedContact(uin);
  BCContact temporary(KIND_FOUND, uin);
  SendUserEvent(listed ? listed : &temporary, EVT_AUTH_DENIED, "", 1, EVF_NORMAL, nullptr);
}

// An authorization granted: the byte becomes 1 and, when applied to a user
// who waited for it, he moves onto the list and is told he was added.
void ApplyAuthorization(BCContact* user, int apply) {
  user->SetAuthorization(1);
  if (!apply || user->GetListKind() != KIND_AWAITING_AUTH || !g_CurrentOwner) return;
  SetContactKind(user, KIND_LISTED_OFFLINE);
  InsertContact(user, 1, 1);
  std::string info = g_CurrentOwner->FormatBasicInfo();
  SendUserEvent(user, EVT_ADDED_YOU, info.c_str(), 2, EVF_NORMAL, nullptr);
}

}  // namespace

BCContact* PendingEventUser(const BCEventRecord* event, bool selecting) {
  if (!event || !g_CurrentOwner) return nullptr;
  int kind = event->m_kind;
  // A broadcast of the system itself is the owner's, like his other notices.
  if (kind == EVT_BROADCAST && event->m_number == UIN_SYSTEM) return g_CurrentOwner;
  if (IsOwnNotice(kind)) return g_CurrentOwner;
  if (selecting) {
    if (kind == EVT_PAGER_MESSAGE || kind == EVT_POSTRUNE_MESSAGE) return g_CurrentOwner;
  } else {
    if (kind == EVT_EMAIL_NOTICE || kind == EVT_REMINDER) return g_CurrentOwner;
    if (kind == EVT_PAGER_MESSAGE) return FindListedContact(UIN_PAGER);
    if (kind == EVT_POSTRUNE_MESSAGE) return FindListedContact(UIN_POSTRUNE);
  }
  return FindListedContact(event->m_number);
}

void OpenContactAction(BCContact* user) {
  if (!user) return;
  bool ownerSide = user == g_CurrentOwner || user->GetListKind() == KIND_OWNER ||
                   user->GetListKind() == KIND_WEB_MESSAGE;
  if (user->HasUnreadEvents()) {
    OpenPendingEvent(user);
    return;
  }
  if (ownerSide) {
    int tab = user->m_number == UIN_PAGER ? 1 : user->m_number == UIN_POSTRUNE ? 2 : 0;
    if (g_CurrentOwner) OpenEventHistory(g_CurrentOwner, tab, -1);
    return;
  }
  if (user->GetListKind() != KIND_FUTURE_USER) OpenMessageSend(user);
}

int OpenPendingEvent(BCContact* user) {
  BCEventRecord* event = user ? user->GetFirstUnreadEvent() : nullptr;
  if (!event) return 0;
  if (event->m_kind == EVT_REMINDER) return OpenReminder(user, event);
  if (user->m_windows.ActivateKind(WK_INCOMING_EVENT)) return 1;
  CWnd* window = OpenIncomingEventWindow(user);
  if (!window) return 1;
  g_PendingEvents.RemoveLastOf(event);
  ShowIncomingEvent(window, event);
  int count = user->m_unreadEvents->GetCount();
  if (count > 1 && window->m_hWnd) window->SendMessage(WM_EVENT_QUEUED, static_cast<WPARAM>(count - 1), 0);
  user->m_eventWindowMark = 1;
  if (window->m_hWnd) window->ShowWindow(SW_SHOW);
  return 1;
}

int OpenOldestEvent() {
  if (g_PendingEvents.GetCount() == 0) return 0;
  auto* event = static_cast<BCEventRecord*>(g_PendingEvents.GetAt(0));
  if (BCContact* user = PendingEventUser(event, false)) {
    mainwnd::SelectContact(user);
    OpenPendingEvent(user);
  }
  return 1;
}

bool AdvanceToNextEvent(BCContact* user, CWnd* window, int last) {
  if (!user) return false;
  if (LogsHistory()) {
    BCEventRecord* event = nullptr;
    CWnd* history = nullptr;
    if (user->GetListKind() == KIND_WEB_MESSAGE) {
      event = user->TakeUnreadEvent(0, 0);
      if (event) g_CurrentOwner->AddStoredEvent(event);
      history = HistoryOf(g_CurrentOwner);
    } else {
      event = user->TakeUnreadEvent(1, 0);
      history = HistoryOf(user);
    }
    if (event) {
      ForgetSavedUnread(event);
      if (history) HistoryEventAdded(history, event);
    }
  } else if (BCEventRecord* event = user->TakeUnreadEvent(0, 0)) {
    ForgetSavedUnread(event);
    g_PendingEvents.RemoveLastOf(event);
    delete event;
  }
  if (last) {
    user->m_eventWindowMark = 0;
  } else if (BCEventRecord* next = user->GetFirstUnreadEvent()) {
    g_PendingEvents.RemoveLastOf(next);
    ShowIncomingEvent(window, next);
  }
  return HasSeveralPendingEvents(user);
}

bool HasSeveralPendingEvents(const BCContact* user) {
  return user && user->m_unreadEvents && user->m_unreadEvents->GetCount() > 1;
}

int ShowNextUnreadContact() {
  if (!g_CurrentOwner || g_CurrentOwner->m_windows.HasKind(WK_REGISTRATION)) return 0;
  int count = g_PendingEvents.GetCount();
  if (!mainwnd::IsVisible() && count > 0) {
    auto* newest = static_cast<BCEventRecord*>(g_PendingEvents.GetAt(count - 1));
    if (BCContact* user = PendingEventUser(newest, true)) mainwnd::SelectContact(user);
  }
  return 1;
}

bool CanShowMainWindow() {
  return g_CurrentOwner && !g_CurrentOwner->m_windows.HasKind(WK_REGISTRATION) && mainwnd::GetModalCounter() == 0;
}

int RefuseRequest(BCContact* user, BCEventRecord* event) {
  if (!event || event->m_result != EVENT_RESULT_UNANSWERED) return 0;
  short id = static_cast<short>(event->m_requestId);
  switch (event->m_kind) {
    case EVT_CHAT_REQUEST:
      ReplyChatRequest(event->m_number, "", "", 1, id, 0);
      break;
    case EVT_FILE_REQUEST:
      ReplyFileRequest(event->m_number, "", 1, id, 0, 0);
      break;
    case EVT_AUTH_REQUEST:
      SendAuthDenied(event->m_number);
      break;
    case EVT_AUTH_GRANTED:
      if (user) user->SetAuthorization(1);
      break;
    case EVT_EXTERNAL_REQUEST:
      if (auto* request = dynamic_cast<BCExternalRequestEvent*>(event))
        ReplyExternalAppRequest(event->m_number, "", request->m_appName, 1, id, request->m_paramText,
                                request->m_packetValue, EVT_EXTERNAL_REQUEST);
      break;
    default:
      break;
  }
  event->m_result = EVENT_RESULT_ANSWERED;
  return 1;
}

void FreeSavedUnreadEvents() {
  if (!g_SavedUnreadEvents) return;
  std::unordered_set<const void*> queued;
  auto note = [&queued](const BCContact* user) {
    for (int i = 0; user && user->m_unreadEvents && i < user->m_unreadEvents->GetCount(); ++i)
      queued.insert(user->m_unreadEvents->GetAt(i));
  };
  note(g_CurrentOwner);
  for (const BCPtrVector* list : {&g_Contacts, &g_TemporaryContacts})
    for (int i = 0; i < list->GetCount(); ++i) note(static_cast<const BCContact*>(list->GetAt(i)));
  for (int i = 0; i < g_SavedUnreadEvents->GetCount(); ++i) {
    auto* event = static_cast<BCEventRecord*>(g_SavedUnreadEvents->GetAt(i));
    if (queued.count(event)) continue;
    DetachStoredRecord(event);
    g_PendingEvents.RemoveLastOf(event);
    delete event;
  }
  delete g_SavedUnreadEvents;
  g_SavedUnreadEvents = nullptr;
}

void RefuseUnreadRequests(BCContact* user) {
  for (int i = 0; user && user->m_unreadEvents && i < user->m_unreadEvents->GetCount(); ++i)
    RefuseRequest(user, static_cast<BCEventRecord*>(user->m_unreadEvents->GetAt(i)));
}

void CloseContactWindows(BCContact* user, int apply) {
  if (!user) return;
  // The kinds in the pool belong to every user's windows: only those of this
  // user's windows go back, so that an owner switch closes each contact's
  // windows of dynamic kinds too, and a kind another user's window holds is
  // never handed out twice.
  // The send windows are known by their handles: closing one may end
  // another, which then has left the registry.
  std::vector<HWND> sendWindows;
  std::vector<int> heldKinds;
  for (int i = 0; i < user->m_windows.GetCount(); ++i) {
    BCWindowEntry* entry = user->m_windows.GetEntry(i);
    bool dynamic = IsDynamicKindInUse(entry->m_kind);
    if (dynamic) heldKinds.push_back(entry->m_kind);
    if ((entry->m_kind == EVT_CHAT_REQUEST || entry->m_kind == EVT_FILE_REQUEST || dynamic) && entry->Window())
      sendWindows.push_back(entry->Handle());
  }
  for (HWND handle : sendWindows)
    if (CWnd* window = user->m_windows.FindByHandle(handle)) CloseSendWindow(window);
  for (int kind : heldKinds) ReleaseWindowKind(kind);
  user->m_windows.CloseAllExceptKind(WK_HISTORY);
  CloseUserFloatingWindow(user->m_number);
  bool log = LogsHistory();
  // Each event is answered before it is taken, so that a request kept in
  // the history is refused to its sender rather than only marked answered.
  while (BCEventRecord* event = user->GetFirstUnreadEvent()) {
    if (event->m_kind == EVT_AUTH_GRANTED)
      ApplyAuthorization(user, apply);
    else
      RefuseRequest(user, event);
    user->TakeUnreadEvent(log, 1);
    g_PendingEvents.RemoveLastOf(event);
    // Still unread for the next run of this owner; taking the user off the
    // list removes it (RemoveSavedUnreadEvents).
    ForgetSavedUnread(event, true);
    if (!log)
      delete event;
    else if (CWnd* history = HistoryOf(user))
      HistoryEventAdded(history, event);
  }
}

void RemoveSavedUnreadEvents(BCContact* user) {
  if (!user) return;
  for (int i = g_SavedUnreadEvents ? g_SavedUnreadEvents->GetCount() - 1 : -1; i >= 0; --i) {
    auto* event = static_cast<BCEventRecord*>(g_SavedUnreadEvents->GetAt(i));
    if (event->m_number != user->m_number) continue;
    RemoveUnreadEventAt(i);
    // One still waiting in a queue stays its queue's.
    if (!InUnreadQueue(user, event) && !g_PendingEvents.RemoveLastOf(event)) delete event;
    if (!g_SavedUnreadEvents) break;
  }
  // Records whose events left the list when his windows closed.
  g_UnreadEventStore.RemoveKey(static_cast<int>(user->m_number));
}

void DeliverSavedUnreadEvents() {
  if (!g_SavedUnreadEvents || !g_CurrentOwner) return;
  BCRowMovesTogether together;
  for (int i = g_SavedUnreadEvents->GetCount() - 1; g_SavedUnreadEvents && i >= 0; --i) {
    if (i >= g_SavedUnreadEvents->GetCount()) continue;
    auto* event = static_cast<BCEventRecord*>(g_SavedUnreadEvents->GetAt(i));
    DWORD sender = event->m_number;
    bool drop = IsIgnored(sender);
    switch (drop ? -1 : event->m_kind) {
      case EVT_MESSAGE:
      case EVT_URL:
      case EVT_CONTACTS: {
        BCContact* contact = FindListedContact(sender);
        if (!contact) {
          contact = new BCContact(KIND_NOT_IN_LIST, sender);
          InsertContact(contact, 0, 1);
        }
        QueueIncomingEvent(contact, event);
        break;
      }
      case EVT_AUTH_REQUEST:
      case EVT_SYSTEM_MESSAGE:
      case EVT_ASKED_TO_BE_ADDED:
      case EVT_ADDED_YOU:
        QueueOnOwner(event);
        break;
      case EVT_AUTH_DENIED:
      case EVT_AUTH_GRANTED: {
        BCContact* contact = FindListedContact(sender);
        if (contact && contact->GetListKind() == KIND_AWAITING_AUTH)
          QueueIncomingEvent(contact, event);
        else
          drop = true;
        break;
      }
      case EVT_PAGER_MESSAGE:
        QueueIncomingEvent(PseudoContact(UIN_PAGER, "Pager"), event);
        break;
      case EVT_POSTRUNE_MESSAGE:
        QueueIncomingEvent(PseudoContact(UIN_POSTRUNE, "Postrune"), event);
        break;
      case EVT_REMINDER:
        PlayReminderEvent(event);
        break;
      default:
        break;  // requests and the rest stay saved, unshown
    }
    if (drop) {
      RemoveUnreadEventAt(i);
      delete event;
    }
  }
}
