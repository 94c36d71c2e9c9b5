/*
 * Sorts what arrives over peer connections and carries answers to whoever waits for them.
 * OnPeerPacket splits packets into cancels, replies, hold replies and new events. A reply is
 * loaded as a typed record and posted to the window registered in g_PendingRequests under the
 * peer's number and the request number; with no window waiting, it may settle an outbox event. The
 * owner's own request waits in g_PendingPeerRequests until it is answered and filed in the
 * history. The second half passes connection requests between the server session and the client
 * windows listed in g_ClientWindows.
 */
#include "core/BCPeerEvents.h"

#include <memory>

#include "core/BCController.h"
#include "core/BCOutbox.h"
#include "core/BCRequestFailures.h"
#include "core/BCLoginFlow.h"
#include "core/BCSessionEvents.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCPacket.h"
#include "data/BCSerializable.h"
#include "net/BCPeerCodes.h"
#include "net/BCServerSession.h"
#include "net/BCSocketMessages.h"
#include "platform/kernel/WinMessages.h"

namespace {

// In g_PendingRequests an entry's kind is normally the peer's number and its key the request
// number. This kind marks an entry that belongs to no particular peer.
constexpr int kTemporaryRecordKind = 1;

// The record that carries a peer's answer of that type, or null for a type
// that has none.
BCEventRecord* MakeAnswerRecord(int type) {
  switch (type) {
    case EVT_MESSAGE:
    case EVT_URL:
    case EVT_CONTACTS:
    case EVT_PHONE_REQUEST:
    case EVT_PHONE_REPLY:
      return new BCMessageEvent;
    case EVT_CHAT_REQUEST:
      return new BCChatRequestEvent;
    case EVT_FILE_REQUEST:
      return new BCFileRequestEvent;
    case EVT_EXTERNAL_REQUEST:
      return new BCExternalRequestEvent;
    case EVT_INFO_REQUEST:
      return new BCInfoRequestEvent;
    case EVT_PHONE_DETAILS_REPLY:
      return new BCPhoneDetailsReplyEvent;
    default:
      return nullptr;
  }
}

bool IsStatusTextRequest(int type) { return type >= EVT_AWAY_MESSAGE_REQUEST && type <= EVT_FFC_MESSAGE_REQUEST; }

// Loads a record from the packet; null when the packet does not hold one.
template <class Record>
std::unique_ptr<Record> Load(Record* record, BCPacket* packet) {
  // The record is owned from here on, so a failed load deletes it. A null record, as
  // MakeAnswerRecord gives for a type without answer, ends as null too, and callers need just one
  // test.
  std::unique_ptr<Record> held(record);
  if (!held) return nullptr;
  try {
    held->LoadFromPacket(packet, 0);
  } catch (const ZCException&) {
    return nullptr;
  }
  return held;
}

// The event's sender is the user the connection belongs to.
bool SpeaksForItsConnection(const BCEventRecord& event, const BCPacket* packet) {
  return event.m_number == packet->m_uin;
}

// Posts a record to the window of a registry entry; the record is deleted
// when the window cannot take it.
bool PostRecord(BCWindowEntry* entry, UINT message, WPARAM wParam, BCEventRecord* record) {
  // A null entry counts as a window that cannot take the record. After a successful post the
  // record belongs to the window and must not be touched here.
  if (entry && entry->PostToWindow(message, wParam, reinterpret_cast<LPARAM>(record))) return true;
  delete record;
  return false;
}

int FindEntry(const BCWindowRegistry& registry, int kind, int key) {
  for (int i = 0; i < registry.GetCount(); ++i) {
    const BCWindowEntry* entry = registry.GetEntry(i);
    if (entry->m_kind == kind && entry->m_key == key) return i;
  }
  return -1;
}

// Request numbers are compared as signed 16-bit values: 40000 becomes -25536. A key that skipped
// this step would miss its entry for numbers above 32767.
int RequestKey(int requestId) { return static_cast<short>(requestId); }

void FileAnswered(BCContact* contact, std::unique_ptr<BCEventRecord>& queued, int status) {
  if (!queued) return;
  queued->m_result = status;
  // The history call takes the record over, and queued is null afterwards.
  FileEventInHistory(contact, queued.release(), 0);
}

// False when no window has that id or the post fails. A caller that sends a pointer as the value
// still owns it then.
bool PostToClient(DWORD clientId, WPARAM code, LPARAM value) {
  HWND window = FindClientWindow(clientId);
  return window && PostMessage(window, WM_CONNECTION_CONTROL, code, value);
}

}  // namespace

// ---- peer packets ---------------------------------------------------------------------

void OnPeerPacket(BCPacket* packet) {
  switch (packet->m_command) {
    case PEER_CANCEL:
      OnPeerRequestCancel(packet);
      break;
    case PEER_ACK:
      OnPeerReply(packet);
      break;
    case PEER_REPLY_RECORD:
      OnPeerHoldReply(packet);
      break;
    // These two need no further work here; without their own cases they would be taken for
    // incoming events.
    case PEER_HANDSHAKE_ACK:
    case PEER_HELLO_V2:
      break;
    default:
      OnIncomingEvent(packet, 1);
      break;
  }
}

void OnPeerReply(BCPacket* packet) {
  // The packet is loaded twice: as a plain record to learn its type and sender, then as the record
  // class of that type.
  auto plain = Load(new BCEventRecord, packet);
  if (!plain || !SpeaksForItsConnection(*plain, packet)) return;
  int type = plain->m_kind;
  DWORD sender = plain->m_number;
  if (IsStatusTextRequest(type)) {
    RouteAutoResponseReply(packet, sender);
    return;
  }
  auto answer = Load(MakeAnswerRecord(type), packet);
  if (!answer) return;
  int key = RequestKey(answer->m_requestId);
  // A temporary entry is looked for before the one under the peer's number. When it takes the
  // answer, neither the history nor the outbox is touched.
  int temporary = FindEntry(g_PendingRequests, kTemporaryRecordKind, key);
  if (temporary >= 0) {
    PostRecord(g_PendingRequests.GetEntry(temporary), WM_PEER_REPLY, 0, answer.release());
    g_PendingRequests.Drop(kTemporaryRecordKind, key);
    return;
  }
  BCContact* contact = FindContact(sender);
  if (!contact) return;
  std::unique_ptr<BCEventRecord> queued(TakePendingPeerRequest(sender, answer->m_requestId, type));
  // Read now, because the answer may be released to a window before the status is needed.
  int status = answer->m_result;
  int waiting = FindEntry(g_PendingRequests, static_cast<int>(sender), key);
  if (waiting >= 0) {
    PostRecord(g_PendingRequests.GetEntry(waiting), WM_PEER_REPLY, 0, answer.release());
    g_PendingRequests.Drop(static_cast<int>(sender), key);
    // Refused as occupied or DND: the window asks whether to send anyway.
    if (status != PEER_STATUS_OCCUPIED_REFUSED && status != PEER_STATUS_DND_REFUSED)
      FileAnswered(contact, queued, status);
    return;
  }
  // No window waits (it was closed, or the request came from the outbox):
  // the answered request still goes into the history.
  if (OnSendLaterReply(answer->m_requestId, RESULT_DONE)) SendLaterEventsToContact(contact);
  // This does nothing when no request of the owner was queued, as for an answer that only settled
  // an outbox event.
  FileAnswered(contact, queued, status);
}

void RouteAutoResponseReply(BCPacket* packet, DWORD uin) {
  BCContact* contact = FindContact(uin);
  if (!contact) return;
  auto answer = Load(new BCMessageEvent, packet);
  if (!answer) return;
  // The window is found by the kind of the answer itself. If it was closed meanwhile, the text is
  // dropped.
  int index = contact->m_windows.IndexOfKind(answer->m_kind);
  if (index < 0) return;
  PostRecord(contact->m_windows.GetEntry(index), WM_PEER_REPLY, 0, answer.release());
}

void OnPeerHoldReply(BCPacket* packet) {
  auto answer = Load(new BCMessageEvent, packet);
  if (!answer || !SpeaksForItsConnection(*answer, packet)) return;
  int key = RequestKey(answer->m_requestId);
  // Only a window waiting on this peer, or on a temporary record, hears it.
  for (int i = 0; i < g_PendingRequests.GetCount(); ++i) {
    BCWindowEntry* entry = g_PendingRequests.GetEntry(i);
    if (entry->m_key != key) continue;
    if (entry->m_kind != static_cast<int>(answer->m_number) && entry->m_kind != kTemporaryRecordKind) continue;
    // The entry stays registered, unlike in OnPeerReply, so a later reply still finds the window.
    // The return has to follow at once, since the answer is no longer held.
    PostRecord(entry, WM_PEER_REPLY, 0, answer.release());
    return;
  }
}

// Marks a peer's unanswered request as withdrawn in his queue of unread events instead of removing
// it, so the queue keeps its length and order.
void OnPeerRequestCancel(BCPacket* packet) {
  auto plain = Load(new BCEventRecord, packet);
  if (!plain || !SpeaksForItsConnection(*plain, packet)) return;
  int type = plain->m_kind;
  if (type != EVT_CHAT_REQUEST && type != EVT_FILE_REQUEST && type != EVT_EXTERNAL_REQUEST && type != EVT_PHONE_REPLY)
    return;
  auto typed = Load(MakeAnswerRecord(type), packet);
  if (!typed) return;
  BCContact* contact = FindContact(plain->m_number);
  if (!contact || !contact->HasUnreadEvents()) return;
  BCPtrVector* queue = contact->m_unreadEvents;
  for (int i = 0; i < queue->GetCount(); ++i) {
    auto* event = static_cast<BCEventRecord*>(queue->GetAt(i));
    int kind = event->m_kind;
    bool request = kind == EVT_CHAT_REQUEST || kind == EVT_FILE_REQUEST || kind == EVT_EXTERNAL_REQUEST ||
                   kind == EVT_PHONE_REQUEST;
    // A result of -1 means not settled yet; an event already answered or withdrawn is passed over.
    if (!request || event->m_result != -1 || event->m_requestId != typed->m_requestId) continue;
    event->m_result = EVENT_WITHDRAWN;
    // The incoming event window is told only when the withdrawn event is at the front of the
    // queue. One further back is just marked.
    if (i == 0) {
      contact->m_windows.PostToKind(WK_INCOMING_EVENT, WM_SEND_RESULT, RESULT_CANCELLED, event->m_requestId);
      return;
    }
  }
}

// ---- the owner's direct requests -----------------------------------------------------------

int FindPendingPeerRequest(DWORD uin, int requestId, int type) {
  for (int i = 0; i < g_PendingPeerRequests.GetCount(); ++i) {
    auto* event = static_cast<BCEventRecord*>(g_PendingPeerRequests.GetAt(i));
    if (event->m_number == uin && static_cast<short>(event->m_requestId) == static_cast<short>(requestId) &&
        event->m_kind == static_cast<short>(type))
      return i;
  }
  return -1;
}

// The record leaves the list and belongs to the caller, who has to file or delete it.
BCEventRecord* TakePendingPeerRequest(DWORD uin, int requestId, int type) {
  int i = FindPendingPeerRequest(uin, requestId, type);
  return i < 0 ? nullptr : static_cast<BCEventRecord*>(g_PendingPeerRequests.RemoveAt(i));
}

// Works on a reply this side sent, so the packet is read back to find which request it answered.
void SettlePendingPeerRequest(BCPacket* sentReply, int code) {
  auto plain = Load(new BCEventRecord, sentReply);
  if (!plain) return;
  auto typed = Load(MakeAnswerRecord(plain->m_kind), sentReply);
  if (!typed) return;
  auto* peerPacket = dynamic_cast<BCPeerPacket*>(sentReply);
  // A peer packet names the other side in m_peerUin; for other packets the number in m_uin is
  // used.
  DWORD peer = peerPacket ? peerPacket->m_peerUin : sentReply->m_uin;
  int key = RequestKey(typed->m_requestId);
  for (int i = 0; i < g_PendingRequests.GetCount(); ++i) {
    BCWindowEntry* entry = g_PendingRequests.GetEntry(i);
    if (entry->m_key != key) continue;
    g_PendingRequests.Drop(entry->m_kind, key);
    break;
  }
  std::unique_ptr<BCEventRecord> queued(TakePendingPeerRequest(peer, typed->m_requestId, plain->m_kind));
  BCContact* contact = FindContact(peer);
  // On this way out the queued request is deleted with its holder and nothing reaches the history.
  if (code == PEER_EVT_REPLY_FAILED || !contact) return;
  FileAnswered(contact, queued, EVENT_ANSWERED);
}

bool ForwardUnsentHandshake(BCPacket* packet) {
  if (packet->m_command != PEER_HANDSHAKE_ACK) return false;
  auto* peerPacket = dynamic_cast<BCPeerPacket*>(packet);
  ForwardClientCommand(peerPacket ? peerPacket->m_peerUin : packet->m_uin, 0, 0);
  return true;
}

// ---- client windows ---------------------------------------------------------------------------

int ClientIdDiffers(const void* entry, DWORD clientId) {
  return static_cast<const BCClientWindow*>(entry)->clientId != clientId;
}

HWND FindClientWindow(DWORD clientId) {
  for (int i = 0; i < g_ClientWindows.GetCount(); ++i) {
    const void* entry = g_ClientWindows.GetAt(i);
    if (!ClientIdDiffers(entry, clientId)) return static_cast<const BCClientWindow*>(entry)->window;
  }
  return nullptr;
}

void RegisterClientWindow(BCPacket* packet) {
  try {
    packet->Seek(0);
    DWORD id = static_cast<DWORD>(packet->ReadInt());
    DWORD window = static_cast<DWORD>(packet->ReadInt());
    // Both values are read before this point, so a packet that is too short registers nothing. The
    // handle travels as 32 bits and is widened to the size of a pointer.
    g_ClientWindows.Add(new BCClientWindow{id, reinterpret_cast<HWND>(static_cast<UINT_PTR>(window))});
  } catch (const ZCException&) {
  }
}

void UnregisterClientWindow(DWORD clientId) {
  for (int i = 0; i < g_ClientWindows.GetCount(); ++i) {
    if (ClientIdDiffers(g_ClientWindows.GetAt(i), clientId)) continue;
    delete static_cast<BCClientWindow*>(g_ClientWindows.RemoveAt(i));
    return;
  }
}

void OnReverseConnectRequest(BCPacket* packet) {
  // Here the sequence field holds the id of the client window that asked. With an id and a request
  // number below 2 the window is told to give up; in the other cases the packet goes to the server
  // session.
  if (packet->m_sequence != 0 && packet->m_requestId < 2) {
    DWORD uin = 0;
    try {
      packet->Seek(0);
      uin = static_cast<DWORD>(packet->ReadInt());
    } catch (const ZCException&) {
      return;
    }
    PostToClient(packet->m_sequence, CLIENT_GIVE_UP, static_cast<LPARAM>(uin));
    return;
  }
  if (g_Session) g_Session->SendClientRelayRequest(packet);
}

void OnClientConnectFailed(BCPacket* packet) {
  DWORD uin, first, second;
  try {
    packet->Seek(0);
    uin = static_cast<DWORD>(packet->ReadInt());
    first = static_cast<DWORD>(packet->ReadInt());
    second = static_cast<DWORD>(packet->ReadInt());
  } catch (const ZCException&) {
    return;
  }
  ForwardClientCommand(uin, first, second);
}

void ForwardClientCommand(DWORD uin, DWORD first, DWORD second) {
  // Without a session the refusal is dropped.
  if (g_Session) g_Session->SendClientRelayRefusal(uin, first, second);
}

void RouteRequestToClient(BCPacket* packet) {
  DWORD uin, ip, port, target, managerPort;
  BYTE connection;
  WORD version;
  try {
    packet->Seek(0);
    uin = static_cast<DWORD>(packet->ReadInt());
    ip = static_cast<DWORD>(packet->ReadInt());
    port = static_cast<DWORD>(packet->ReadInt());
    connection = packet->ReadByte();
    target = static_cast<DWORD>(packet->ReadInt());
    managerPort = static_cast<DWORD>(packet->ReadInt());
    version = static_cast<WORD>(packet->ReadShort());
  } catch (const ZCException&) {
    return;
  }
  // An old peer names no client window: the request is for the Sockets
  // Window, whose registration has id 0.
  if (version <= 1 || managerPort == 0) target = managerPort = 0;
  // The window gets a packet of its own, with the fields in the order they were read but with the
  // ids as changed above; the caller's packet is not handed over.
  if (FindClientWindow(target)) {
    auto* request = new BCPacket;
    request->WriteInt(static_cast<std::int32_t>(uin));
    request->WriteInt(static_cast<std::int32_t>(ip));
    request->WriteInt(static_cast<std::int32_t>(port));
    request->WriteByte(connection);
    request->WriteInt(static_cast<std::int32_t>(target));
    request->WriteInt(static_cast<std::int32_t>(managerPort));
    request->WriteShort(static_cast<std::int16_t>(version));
    // A posted request belongs to the window. If the post fails it is deleted, and the refusal
    // below goes out as if no window had been found.
    if (PostToClient(target, CLIENT_CONNECT, reinterpret_cast<LPARAM>(request))) return;
    delete request;
  }
  // The two ids go back in swapped order, the sender's first, because RouteReplyToClient on the
  // other side reads first the id of the window to tell.
  ForwardClientCommand(uin, managerPort, target);
}

void RouteReplyToClient(BCPacket* packet) {
  DWORD uin, clientId, secondPort;
  try {
    packet->Seek(0);
    uin = static_cast<DWORD>(packet->ReadInt());
    clientId = static_cast<DWORD>(packet->ReadInt());
    secondPort = static_cast<DWORD>(packet->ReadInt());
  } catch (const ZCException&) {
    return;
  }
  // A zero second value marks an answer without window ids, so it goes to the window registered
  // with id 0, as in RouteRequestToClient.
  if (secondPort == 0) clientId = 0;
  PostToClient(clientId, CLIENT_GIVE_UP, static_cast<LPARAM>(uin));
}

// Reads back a connection request that was sent, in the layout RouteRequestToClient reads. The
// four fields between are read only to reach the sixth, the id of the window that sent it, which
// is then told to give up.
void RouteAckToClient(BCPacket* sent) {
  DWORD uin, ownId;
  try {
    sent->Seek(0);
    uin = static_cast<DWORD>(sent->ReadInt());
    sent->ReadInt();
    sent->ReadInt();
    sent->ReadByte();
    sent->ReadInt();
    ownId = static_cast<DWORD>(sent->ReadInt());
  } catch (const ZCException&) {
    return;
  }
  PostToClient(ownId, CLIENT_GIVE_UP, static_cast<LPARAM>(uin));
}
