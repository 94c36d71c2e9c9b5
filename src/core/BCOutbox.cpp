#include "core/BCOutbox.h"

#include <map>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCPeerSide.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/BCLoginFlow.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCSeams.h"
#include "net/BCServerSession.h"

namespace {

constexpr DWORD kQueuedFlags = 0x200000;

enum class Path { None, Server, Direct };

// What the outbox remembers of an event beyond its record: the path of the
// attempt in flight, whether a failure holds it until the next occasion,
// and whether a failed direct attempt sends a mode-2 event through the
// server from then on. Kept in memory only.
struct Attempt {
  Path path = Path::None;
  bool held = false;
  bool serverOnly = false;
};

std::map<const BCEventRecord*, Attempt> g_attempts;
// The event SendNextLaterEvent sent that still waits for its reply.
const BCEventRecord* g_nextInFlight = nullptr;

BCEventRecord* EventAt(int i) { return static_cast<BCEventRecord*>(g_SendLaterEvents->GetAt(i)); }

bool InFlight(const BCEventRecord* event) { return static_cast<short>(event->m_requestId) != 0; }

bool Held(const BCEventRecord* event) {
  auto found = g_attempts.find(event);
  return found != g_attempts.end() && found->second.held;
}

bool ServerOnly(const BCEventRecord* event) {
  auto found = g_attempts.find(event);
  return found != g_attempts.end() && found->second.serverOnly;
}

void Forget(const BCEventRecord* event) {
  g_attempts.erase(event);
  if (g_nextInFlight == event) g_nextInFlight = nullptr;
}

bool GoesDirectly(int type) {
  return type == EVT_MESSAGE || type == EVT_URL || type == EVT_CONTACTS || type == EVT_PHONE_REQUEST;
}

void TellHistoryRemoved(BCEventRecord* event) {
  if (!g_CurrentOwner) return;
  if (CWnd* view = g_CurrentOwner->m_windows.FindByKind(WK_HISTORY)) HistoryEventRemoved(view, event);
}

void SendDirectly(BCContact* contact, BCEventRecord* event) {
  short id = PeerSideSendEvent(contact, event->m_kind, event->m_text, kQueuedFlags);
  event->m_requestId = id;
  if (id != 0) g_attempts[event].path = Path::Direct;
}

// A send window that takes the queued request over: the event leaves the
// outbox when the window opened.
bool ReopenSendWindow(BCContact* contact, BCEventRecord* event, int index) {
  int opened = 0;
  if (event->m_kind == EVT_CHAT_REQUEST && event->m_direction == EVENT_DIR_SEND_LATER_DIRECT)
    opened = OpenQueuedChatRequest(contact, event);
  else if (event->m_kind == EVT_EXTERNAL_REQUEST)
    opened = OpenQueuedExternalRequest(contact, event);
  else if (event->m_kind == EVT_FILE_REQUEST)
    opened = OpenQueuedFileRequest(contact, event);
  if (!opened) return false;
  TellHistoryRemoved(event);
  Forget(event);
  RemoveSendLaterEventAt(index);
  return true;
}

// The event goes behind every other one, in the list and in the store, so
// that the store keeps the order over a restart.
void MoveToEnd(int index) {
  BCEventRecord* event = EventAt(index);
  g_SendLaterEvents->RemoveAt(index);
  g_SendLaterEvents->Add(event);
  g_SendLaterStore.Remove(event, -1, 0);
  g_SendLaterStore.Save(1, static_cast<int>(event->m_number), event);
}

// Whether an event to that target waits for its answer: his next one goes
// only after it, whichever way.
bool TargetHasEventInFlight(DWORD uin) {
  for (int i = 0; i < g_SendLaterEvents->GetCount(); ++i)
    if (EventAt(i)->m_number == uin && InFlight(EventAt(i))) return true;
  return false;
}

int FindInFlight(int requestId) {
  for (int i = 0; i < g_SendLaterEvents->GetCount(); ++i) {
    BCEventRecord* event = EventAt(i);
    if (InFlight(event) && static_cast<short>(event->m_requestId) == static_cast<short>(requestId)) return i;
  }
  return -1;
}

}  // namespace

void AddSendLaterEvent(BCEventRecord* event, BCContact* target, int mode) {
  if (!event || !target) return;
  int kind = target->GetListKind();
  if (mode == EVENT_DIR_SEND_LATER_DIRECT &&
      (kind == KIND_NOT_IN_LIST || kind == KIND_RANDOM || kind == KIND_WEB_MESSAGE || kind == KIND_AWAITING_AUTH))
    mode = EVENT_DIR_SEND_LATER_SERVER;
  event->m_direction = mode;
  event->m_number = target->m_number;
  event->m_requestId = 0;
  target->QueueSendLater(event);
  if (g_CurrentOwner)
    if (CWnd* view = g_CurrentOwner->m_windows.FindByKind(WK_HISTORY)) HistoryEventAdded(view, event);
}

void SendLaterEventsToContact(BCContact* contact) {
  if (!g_SendLaterEvents || !contact) return;
  for (int i = 0; i < g_SendLaterEvents->GetCount(); ++i) {
    BCEventRecord* event = EventAt(i);
    if (event->m_number != contact->m_number || Held(event)) continue;
    // One at a time: the next waits for this one's reply.
    if (InFlight(event)) return;
    if (GoesDirectly(event->m_kind)) {
      if (event->m_direction == EVENT_DIR_SEND_LATER_SERVER && ServerOnly(event)) continue;
      SendDirectly(contact, event);
      if (InFlight(event)) return;
      continue;
    }
    if (ReopenSendWindow(contact, event, i)) return;
  }
}

void SendNextLaterEvent() {
  if (!IsConnected() || !g_SendLaterEvents || g_nextInFlight) return;
  for (int i = 0; i < g_SendLaterEvents->GetCount(); ++i) {
    BCEventRecord* event = EventAt(i);
    if (event->m_direction != EVENT_DIR_SEND_LATER_SERVER || InFlight(event) || Held(event)) continue;
    if (TargetHasEventInFlight(event->m_number)) continue;
    BCContact* target = FindListedContact(event->m_number);
    bool direct = event->m_kind == EVT_MESSAGE || event->m_kind == EVT_URL || event->m_kind == EVT_CONTACTS;
    if (direct && target && target->GetListKind() == KIND_LISTED_ONLINE && !ServerOnly(event))
      SendDirectly(target, event);
    if (!InFlight(event) && g_Session) {
      event->m_requestId = static_cast<short>(
          g_Session->SendThroughServer(event->m_number, static_cast<WORD>(event->m_kind), event->m_text));
      if (InFlight(event)) g_attempts[event].path = Path::Server;
    }
    if (InFlight(event)) g_nextInFlight = event;
    return;
  }
}

void FlushSendLaterEvents() {
  ReleaseHeldLaterEvents(0);
  for (int i = 0; i < g_Contacts.GetCount(); ++i) {
    auto* contact = static_cast<BCContact*>(g_Contacts.GetAt(i));
    if (contact->GetListKind() == KIND_LISTED_ONLINE) SendLaterEventsToContact(contact);
  }
  SendNextLaterEvent();
}

int OnSendLaterReply(int requestId, int code) {
  if (!g_SendLaterEvents) return 0;
  int index = FindInFlight(requestId);
  if (index < 0) return 0;
  BCEventRecord* event = EventAt(index);
  bool wasNext = g_nextInFlight == event;
  if (wasNext) g_nextInFlight = nullptr;
  Attempt& attempt = g_attempts[event];
  Path path = attempt.path;
  attempt.path = Path::None;
  if (code == RESULT_DONE) {
    TellHistoryRemoved(event);
    if (g_CurrentOwner) g_CurrentOwner->CountEventDelivered(event->m_kind);
    Forget(event);
    RemoveSendLaterEventAt(index);
    return 1;
  }
  event->m_requestId = 0;
  MoveToEnd(index);
  if (path == Path::Direct && event->m_direction == EVENT_DIR_SEND_LATER_SERVER) {
    // The direct way failed; the server is another way, not the same
    // attempt again, so the event may take it at once.
    attempt.serverOnly = true;
    SendNextLaterEvent();
  } else {
    attempt.held = true;
  }
  return 1;
}

void DropDirectSendLaterEvents(BCContact* user) {
  if (!user || !g_SendLaterEvents) return;
  BCPtrVector direct;
  user->CollectSendLaterEvents(&direct, EVENT_DIR_SEND_LATER_DIRECT);
  for (int i = 0; i < direct.GetCount(); ++i) {
    auto* event = static_cast<BCEventRecord*>(direct.GetAt(i));
    TellHistoryRemoved(event);
    Forget(event);
  }
  RemoveSendLaterEvents(&direct);
}

void ReleaseHeldLaterEvents(DWORD uin) {
  if (!g_SendLaterEvents) {
    ForgetLaterAttempts();
    return;
  }
  std::map<const BCEventRecord*, Attempt> kept;
  for (int i = 0; i < g_SendLaterEvents->GetCount(); ++i) {
    BCEventRecord* event = EventAt(i);
    auto found = g_attempts.find(event);
    if (found == g_attempts.end()) continue;
    Attempt attempt = found->second;
    if (uin == 0 || event->m_number == uin) {
      attempt.held = false;
      attempt.serverOnly = false;
    }
    // A new log-in never answers what the old session was asked.
    if (uin == 0 && attempt.path == Path::Server) {
      event->m_requestId = 0;
      attempt.path = Path::None;
      if (g_nextInFlight == event) g_nextInFlight = nullptr;
    }
    if (attempt.held || attempt.serverOnly || attempt.path != Path::None) kept[event] = attempt;
  }
  g_attempts = std::move(kept);
  if (g_nextInFlight && !g_attempts.count(g_nextInFlight)) g_nextInFlight = nullptr;
}

void FailDirectLaterAttempts(DWORD uin) {
  if (!g_SendLaterEvents) return;
  // The ids first: failing one may start the next attempt at once, over a
  // new connection, and that one stands.
  std::vector<int> failed;
  for (int i = 0; i < g_SendLaterEvents->GetCount(); ++i) {
    BCEventRecord* event = EventAt(i);
    auto found = g_attempts.find(event);
    if (event->m_number == uin && InFlight(event) && found != g_attempts.end() && found->second.path == Path::Direct)
      failed.push_back(event->m_requestId);
  }
  for (int id : failed) OnSendLaterReply(id, RESULT_PEER_DISCONNECTED);
}

void ForgetLaterAttempts() {
  g_attempts.clear();
  g_nextInFlight = nullptr;
}

bool IsLaterEventHeld(const BCEventRecord* event) { return Held(event); }
