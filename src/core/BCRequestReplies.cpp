/*
 * Matches the outcome of a request to the window waiting for it and posts the result there.
 * Outcomes arrive as the sent packet (acknowledged, failed, or the result of a user event) or as a
 * received server packet, and are looked up in g_PendingRequests by kind and signed request
 * number. Simple outcomes pass through Complete, while search results and packet copies post heap
 * objects whose ownership goes with the message. User events can also leave a record in the
 * history or in g_PendingPeerRequests, and one that no window waits for may move the outbox on.
 */
#include "core/BCRequestReplies.h"

#include <cstring>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCOutbox.h"
#include "core/BCPeerEvents.h"
#include "core/BCRequestFailures.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/seams/BCMessagingSeam.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCPacket.h"
#include "data/BCStream.h"
#include "net/BCPeerCodes.h"
#include "net/BCSessionCodes.h"

namespace {

// Pairs a command with a window message. kReplyTable is keyed by the command that was sent,
// kCopyingReplies by the one received.
struct ReplyRow {
  WORD command;
  UINT message;
};

constexpr ReplyRow kReplyTable[] = {
    {1190, WM_OWNER_INFO_REPLY}, {1290, WM_BASIC_INFO_SAVED},    {1200, WM_DETAILS_SAVED},
    {1300, WM_SECURITY_SAVED},   {1180, WM_PASSWORD_SAVED},      {1020, WM_NEW_UIN_REPLY},
    {1180, WM_PASSWORD_SAVED},   {1010, WM_VERIFY_UIN_REPLY},    {1000, WM_LOGIN_REPLY},
    {1280, WM_UNREGISTER_REPLY}, {1050, WM_REQUEST_DONE},        {1060, WM_REQUEST_DONE},
    {1130, WM_USER_EXT_INFO_REPLY}, {1120, WM_USER_INFO_REPLY},  {1170, WM_SEND_RESULT},
    {1150, WM_SEND_RESULT},      {1140, WM_SEND_RESULT},         {1250, WM_SEND_RESULT},
};

// Server replies that only complete their request: message and code.
struct CompletingReply {
  WORD command;
  UINT message;
  int code;
  // Nonzero makes RouteRequestReply read one integer from the body before it completes the
  // request; if that read throws, the window is not told.
  int skipDword;
};

// Success and failure replies of one request share a message and differ in the code: 480 and 490
// both post WM_BASIC_INFO_SAVED, with RESULT_DONE and RESULT_NETWORK_ERROR.
constexpr CompletingReply kCompletingReplies[] = {
    {300, WM_USER_INFO_REPLY, RESULT_NO_SUCH_USER, 0},
    {310, WM_USER_EXT_INFO_REPLY, RESULT_NO_SUCH_USER, 0},
    {320, WM_PASSWORD_SAVED, RESULT_DONE, 0},
    {340, WM_OWNER_INFO_REPLY, RESULT_NETWORK_ERROR, 0},
    {460, WM_UNREGISTER_REPLY, RESULT_DONE, 1},
    {470, WM_UNREGISTER_REPLY, RESULT_NETWORK_ERROR, 1},
    {480, WM_BASIC_INFO_SAVED, RESULT_DONE, 0},
    {490, WM_BASIC_INFO_SAVED, RESULT_NETWORK_ERROR, 0},
    {500, WM_SECURITY_SAVED, RESULT_DONE, 0},
    {510, WM_SECURITY_SAVED, RESULT_NETWORK_ERROR, 0},
};

// Replies that hand the waiting window a copy of the packet.
constexpr ReplyRow kCopyingReplies[] = {
    {280, WM_USER_INFO_REPLY},
    {290, WM_USER_EXT_INFO_REPLY},
    {590, WM_RANDOM_PARTNER_REPLY},
};

constexpr WORD SRV_SEARCH_RESULT = 140;
constexpr WORD SRV_SEARCH_DONE = 160;
constexpr WORD CMD_ACTIVITY_REPORT = 1320;
constexpr DWORD kLastReservedUin = 1001;

// Entries are registered under the number cast to short, so a lookup has to sign-extend it the
// same way: request 40000 is found under key -25536.
int Key(WORD requestId) { return static_cast<short>(requestId); }

BCWindowEntry* FindPending(int kind, int key) {
  for (int i = 0; i < g_PendingRequests.GetCount(); ++i) {
    BCWindowEntry* entry = g_PendingRequests.GetEntry(i);
    if (entry->m_kind == kind && entry->m_key == key) return entry;
  }
  return nullptr;
}

// Posts to the first entry of (kind, key); only when that succeeded the
// entry goes. True when a window was waiting.
bool Complete(int kind, WORD requestId, UINT message, WPARAM wParam, bool remove) {
  // The lParam is the unsigned request number, not the signed key. A failed post leaves the entry
  // pending and still answers true, so the caller does not go on to treat the request as one
  // without a window.
  BCWindowEntry* entry = FindPending(kind, Key(requestId));
  if (!entry) return false;
  if (entry->PostToWindow(message, wParam, requestId) && remove) g_PendingRequests.Drop(kind, Key(requestId));
  return true;
}

bool IsSendCommand(WORD command) { return command == CMD_USER_EVENT || command == CMD_SEND_THROUGH_SERVER; }

bool IsMailCommand(WORD command) { return command == 1140 || command == 1150 || command == 1170 || command == 1250; }

// An authorization request or answer.
bool IsAuthorizationEvent(int type) {
  return type == EVT_AUTH_REQUEST || type == EVT_AUTH_DENIED || type == EVT_AUTH_GRANTED;
}

// The caller owns the new record. Null means that events of this type leave no record, and
// BuildPeerEvent then stops.
BCEventRecord* MakeSentRecord(int type, bool direct) {
  switch (type) {
    case EVT_MESSAGE:
    case EVT_URL:
    case EVT_CONTACTS:
    case EVT_PHONE_REQUEST:
    case EVT_PHONE_REPLY:
      return direct ? new BCMessageEvent : new BCEventRecord;
    case EVT_AUTH_REQUEST:
    case EVT_CHAT_REQUEST:
    case EVT_FILE_REQUEST:
    case EVT_EXTERNAL_REQUEST:
      return MakeStoredEvent(type);
    case EVT_PHONE_DETAILS_REQUEST:
      return new BCPhoneDetailsRequestEvent;
    default:
      return nullptr;
  }
}

// The whole body is read before the lookup, so a packet that throws while being read changes
// nothing.
void OnSearchResult(BCPacket* packet) {
  char nick[512], first[512], last[512], email[512];
  DWORD uin = 0;
  BYTE authorization = 0;
  try {
    packet->Seek(0);
    uin = static_cast<DWORD>(packet->ReadInt());
    packet->ReadStringInto(nick, sizeof nick);
    packet->ReadStringInto(first, sizeof first);
    packet->ReadStringInto(last, sizeof last);
    packet->ReadStringInto(email, sizeof email);
    authorization = packet->ReadByte();
  } catch (const ZCException&) {
    return;
  }
  // 1001 is ignored and 1002 is the lowest number reported.
  if (uin <= kLastReservedUin) return;
  BCWindowEntry* entry = FindPending(0, Key(packet->m_requestId));
  if (!entry) return;
  auto* found = new BCContact(KIND_FOUND, uin, nick, first, last, email, authorization);
  // The receiving window takes over the contact, so it is deleted here when the post fails. The
  // entry stays pending because further results and the end of the search are looked up under the
  // same number.
  if (!entry->PostToWindow(WM_SEARCH_RESULT, packet->m_requestId, reinterpret_cast<LPARAM>(found))) delete found;
  entry->SetNow();
}

// The message that tells a request's window of its failure: the reply
// table's, or for the probe and the random partner their own.
UINT FailureMessage(WORD command) {
  // A result of 0 tells the callers that this command has no message; they then leave any pending
  // entry untouched.
  if (UINT message = ReplyCodeToMessage(command)) return message;
  if (command == CMD_SERVER_PROBE) return WM_REQUEST_DONE;
  if (command == CMD_RANDOM_PARTNER_REQUEST) return WM_RANDOM_PARTNER_REPLY;
  return 0;
}

// Command 30: the request's command is the one the wrappers remembered for
// its number; a request they no longer remember is taken as the command the
// server names in its body.
void OnServerError(BCPacket* packet) {
  WORD command = SentServerCommand(packet->m_requestId);
  if (command == 0) {
    try {
      packet->Seek(0);
      command = static_cast<WORD>(packet->ReadShort());
    } catch (const ZCException&) {
      return;
    }
  }
  if (UINT message = FailureMessage(command)) Complete(0, packet->m_requestId, message, RESULT_DATABASE_ERROR, true);
}

// Posts for itself instead of calling Complete because the lParam must carry the byte from the
// body rather than the request number.
void OnSearchDone(BCPacket* packet) {
  BYTE more = 0;
  try {
    packet->Seek(0);
    more = packet->ReadByte();
  } catch (const ZCException&) {
    return;
  }
  BCWindowEntry* entry = FindPending(0, Key(packet->m_requestId));
  if (!entry) return;
  if (entry->PostToWindow(WM_REQUEST_DONE, RESULT_DONE, more)) g_PendingRequests.Drop(0, Key(packet->m_requestId));
}

}  // namespace

// The first matching row decides, and 0 means that the command is not listed.
UINT ReplyCodeToMessage(WORD command) {
  for (const ReplyRow& row : kReplyTable)
    if (row.command == command) return row.message;
  return 0;
}

void CompleteWithPacketCopy(BCPacket* packet, UINT message, WPARAM wParam, int remove) {
  int key = Key(packet->m_requestId);
  if (BCWindowEntry* entry = FindPending(0, key)) {
    auto* copy = new BCPacket(*packet);
    // The original may already have been read, so the copy is rewound for the receiver to start at
    // the first byte.
    copy->Seek(0);
    if (!entry->PostToWindow(message, wParam, reinterpret_cast<LPARAM>(copy))) delete copy;
  }
  // Unlike in Complete, a failed post does not keep the entry.
  if (remove) g_PendingRequests.Drop(0, key);
}

// User events and relay requests have their own routes and return early; the other commands fall
// through to one failure message for the waiting window.
void RouteServerReply(BCPacket* sent, int code) {
  switch (sent->m_command) {
    case CMD_USER_EVENT:
    case CMD_SEND_THROUGH_SERVER:
      RouteEventReply(sent, code, ROUTE_MARK_SERVER);
      return;
    case CMD_CLIENT_RELAY_REQUEST:
      RouteAckToClient(sent);
      return;
    case CMD_SERVER_PROBE:
      // The probe's window gets this code whatever code the caller passed in.
      code = RESULT_NO_NETWORK;
      break;
    case CMD_LOGIN:
      // Both steps come before the window is told, so a new login it starts in answer already
      // finds them done.
      g_Redirected = 0;
      if (g_CurrentOwner) g_CurrentOwner->NextServer();
      break;
    default:
      break;
  }
  if (UINT message = FailureMessage(sent->m_command))
    Complete(0, sent->m_requestId, message, static_cast<WPARAM>(code), true);
}

void OnServerAck(BCPacket* sent) {
  // This comes first for every acknowledged command. For a command without a branch below, such as
  // a search, the acknowledgement completes nothing: its entry stays until the actual reply
  // arrives.
  g_PendingRequests.Restamp(0, Key(sent->m_requestId));
  WORD command = sent->m_command;
  if (IsSendCommand(command)) {
    RouteEventReply(sent, RESULT_DONE, ROUTE_MARK_SERVER);
  } else if (IsMailCommand(command)) {
    Complete(0, sent->m_requestId, WM_SEND_RESULT, RESULT_DONE, true);
  } else if (command == CMD_SERVER_PROBE) {
    Complete(0, sent->m_requestId, WM_REQUEST_DONE, RESULT_DONE, true);
  } else if (command == CMD_ACTIVITY_REPORT) {
    if (g_CurrentOwner) g_CurrentOwner->m_activityStamp = BCTime().GetSeconds();
  } else if (command == CMD_USAGE_STATISTICS) {
    if (g_CurrentOwner) {
      // The counters are reset on the acknowledgement, not on sending, so an unacknowledged report
      // does not reset them here. Saving follows the reset so that the stored state matches it.
      g_CurrentOwner->ResetStats();
      g_CurrentOwner->SaveStats();
    }
  }
}

// Tries the takers in a fixed order: a window under kind 1, a window under the contact's kind, the
// outbox, and last the requeueing of a failed server event. The first taker ends the search.
void RouteEventReply(BCPacket* sent, int code, int routeMark) {
  DWORD target = 0;
  WORD type = 0;
  try {
    sent->Seek(0);
    DWORD first = static_cast<DWORD>(sent->ReadInt());
    target = first;
    // The body starts with a number and then the type word. On the server route that number is the
    // target; on the direct route it is read just to reach the type, and the target comes from the
    // packet object.
    if (routeMark == ROUTE_MARK_DIRECT) {
      auto* peer = dynamic_cast<BCPeerPacket*>(sent);
      target = peer ? peer->m_peerUin : sent->m_uin;
    }
    type = static_cast<WORD>(sent->ReadShort());
  } catch (const ZCException&) {
    return;
  }
  WORD id = sent->m_requestId;
  // A temporary record's request sent directly still waits for its peer's
  // answer, as a listed contact's does; the answer settles it.
  const bool settled = routeMark != ROUTE_MARK_DIRECT || code != RESULT_DONE;
  // An entry of kind 1 ends the routing here, so neither a history record nor the outbox is
  // touched for it.
  if (Complete(1, id, WM_SEND_RESULT, static_cast<WPARAM>(code), settled)) return;
  BCContact* contact = FindListedContact(target);
  if (contact && code == RESULT_DONE) BuildPeerEvent(contact, type, sent, routeMark);
  bool server = routeMark == ROUTE_MARK_SERVER;
  // Must give the kind used at registration: a direct event to contact 5000 waits under kind 5000,
  // one through the server under 0.
  int kind = server ? 0 : static_cast<int>(target);
  if (Complete(kind, id, WM_SEND_RESULT, static_cast<WPARAM>(code), server)) return;
  // A direct event that was merely sent is not finished, so the outbox hears of direct events on
  // failure and of server events on either outcome.
  if (server || code != RESULT_DONE) {
    if (OnSendLaterReply(static_cast<short>(id), code)) {
      if (server)
        SendNextLaterEvent();
      else if (contact)
        SendLaterEventsToContact(contact);
      return;
    }
  }
  // The mask removes the text flag, so type word 0x8006 is requeued as type 6.
  if (server && code != RESULT_DONE) RequeueThroughServer(target, type & 0x7FFF, sent);
}

void BuildPeerEvent(BCContact* contact, WORD typeWord, BCPacket* sent, int routeMark) {
  bool direct = routeMark == ROUTE_MARK_DIRECT;
  // On the direct route just requests are recorded, not the other peer commands.
  if (direct && sent->m_command != PEER_REQUEST) return;
  int type = typeWord & 0x7FFF;
  BCEventRecord* record = MakeSentRecord(type, direct);
  if (!record) return;
  try {
    record->LoadFromPacket(sent, 1);
  } catch (const ZCException&) {
    delete record;
    return;
  }
  // The kind is changed after loading, because the packet itself carries the request type and the
  // stored record is to carry the reply type.
  if (type == EVT_PHONE_REQUEST) record->m_kind = EVT_PHONE_REPLY;
  if (type == EVT_PHONE_DETAILS_REQUEST) {
    record->m_kind = EVT_PHONE_DETAILS_REPLY;
    record->m_direction = EVENT_DIR_SENT;
  }
  record->m_number = contact->m_number;
  record->m_requestId = static_cast<short>(sent->m_requestId);
  // Ownership of the record passes on in both branches, so it must not be used afterwards.
  if (direct)
    g_PendingPeerRequests.Add(record);
  else
    FileEventInHistory(contact, record, 1);
}

void RequeueThroughServer(DWORD uin, int type, BCPacket* sent) {
  // Failed events of other types are not put back, and without an owner nothing is queued.
  if (!IsAuthorizationEvent(type) || !g_CurrentOwner) return;
  auto* record = new BCEventRecord;
  try {
    record->LoadFromPacket(sent, 1);
  } catch (const ZCException&) {
    delete record;
    return;
  }
  record->m_requestId = 0;
  record->m_number = uin;
  record->m_direction = EVENT_DIR_SEND_LATER_SERVER;
  // A contact on the stack lends its number to the queueing, so the user need not be in the list.
  // The record is used again on the next line and must still be valid after QueueSendLater.
  BCContact target(KIND_NOT_IN_LIST, uin);
  target.QueueSendLater(record);
  if (CWnd* view = g_CurrentOwner->m_windows.FindByKind(WK_HISTORY)) HistoryEventAdded(view, record);
}

// True means that the command belongs here, not that a window was reached: it is also returned for
// an unreadable body or a request that is no longer pending.
bool RouteRequestReply(BCPacket* packet) {
  WORD command = packet->m_command;
  switch (command) {
    case SRV_ERROR:
      // The wrappers remember the command of each recent request with a
      // waiting window; that command's message carries the database error.
      OnServerError(packet);
      return true;
    case SRV_SEARCH_RESULT:
      OnSearchResult(packet);
      return true;
    case SRV_SEARCH_DONE:
      OnSearchDone(packet);
      return true;
    default:
      break;
  }
  for (const ReplyRow& row : kCopyingReplies) {
    if (row.command != command) continue;
    CompleteWithPacketCopy(packet, row.message, RESULT_DONE, 1);
    return true;
  }
  for (const CompletingReply& reply : kCompletingReplies) {
    if (reply.command != command) continue;
    try {
      packet->Seek(0);
      if (reply.skipDword) packet->ReadInt();
    } catch (const ZCException&) {
      return true;
    }
    Complete(0, packet->m_requestId, reply.message, static_cast<WPARAM>(reply.code), true);
    return true;
  }
  return false;
}
