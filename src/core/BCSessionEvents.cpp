/*
 * Turns server events into changes to contacts, registration progress and unread messages. Online
 * packets end in ShowUserOnline, which updates the contact and may raise an alert; a list refresh
 * ends by taking offline the contacts whose mark is still set. Registration replies find their
 * waiting window by request number and move the owner's state forward. Stored events gather in
 * g_StoredEvents by send time, and are delivered together and acknowledged once when the end of
 * the list arrives.
 */
#include "core/BCSessionEvents.h"

#include <memory>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCNotify.h"
#include "core/BCOutbox.h"
#include "core/BCRequestFailures.h"
#include "core/BCLoginFlow.h"
#include "core/BCOwners.h"
#include "core/BCPeerSide.h"
#include "core/BCResults.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPacket.h"
#include "data/BCSerializable.h"
#include "data/BCSoundPair.h"
#include "data/BCUtil.h"
#include "net/BCServerSession.h"

namespace {

constexpr DWORD kOwnerAwayFlags = STATUS_AWAY | STATUS_DND | STATUS_NA | STATUS_OCCUPIED;
constexpr DWORD kHighestOwnerNumber = 2147483646;

bool IsPresenceKind(const BCContact* contact) {
  int kind = contact->GetListKind();
  return kind == KIND_LISTED_ONLINE || kind == KIND_LISTED_OFFLINE;
}

// The listed contact named by the packet's first dword, or null.
BCContact* ContactOf(BCPacket* packet) {
  packet->Seek(0);
  return FindContact(static_cast<DWORD>(packet->ReadInt()));
}

bool IsCurrentLogin() { return g_Session != nullptr && g_Session->IsSessionReply(g_LoginRequestId); }

// Posts the answer of a registration step to its waiting window and drops
// the entry; false when no window waits.
bool AnswerWaitingWindow(BCPacket* packet, UINT message, LPARAM value) {
  // The pending table is asked with a signed key: request number 0x9000 becomes -28672.
  // OnNewUinReply casts the same way for its own lookup, and the two must agree.
  int key = static_cast<short>(packet->m_requestId);
  if (!g_PendingRequests.Contains(0, key)) return false;
  g_PendingRequests.PostTo(0, key, message, RESULT_DONE, value);
  g_PendingRequests.Drop(0, key);
  return true;
}

void StopAfterRegistrationRefused() {
  PeerSideCloseAll();
  if (g_Session) g_Session->Logout(0);
  g_StayOffline = 1;
  g_ConnectState = 3;
  mainwnd::ShowStatus(3);
}

void PlayOnlineAlertSound(BCContact* contact) {
  if (!g_CurrentOwner || (g_CurrentOwner->m_allOptions & 4) == 0) return;
  // The general sound is the fallback for when PlayEventSound answers zero.
  if (!PlayEventSound(contact, SOUND_ONLINE_ALERT)) PlaySoundEvent("ZELOnline");
}

bool OwnerHoldsAlerts() {
  return g_CurrentOwner && (g_CurrentOwner->m_statusFlags & kOwnerAwayFlags) != 0 &&
         g_CurrentOwner->m_disableOnlineAlert;
}

}  // namespace

// ---- presence ------------------------------------------------------------------------

DWORD NormaliseStatusFlags(DWORD flags) {
  // Away yields to DND, NA and occupied, then occupied yields to DND: away, occupied and DND
  // together end as DND alone. NA is never removed.
  if ((flags & (STATUS_DND | STATUS_NA | STATUS_OCCUPIED)) && (flags & STATUS_AWAY)) flags &= ~STATUS_AWAY;
  if ((flags & STATUS_OCCUPIED) && (flags & STATUS_DND)) flags &= ~STATUS_OCCUPIED;
  return flags;
}

void ShowUserOnline(DWORD uin, DWORD ip, int port, DWORD realIp, BYTE connection, DWORD flags, WORD version,
                    short version2) {
  flags = NormaliseStatusFlags(flags);
  BCContact* contact = FindContact(uin);
  if (!contact || !IsPresenceKind(contact)) return;
  // A real address of 0 means none was given, so the other address stands in for it.
  DWORD newRealIp = realIp ? realIp : ip;
  // Must run before the fields below are overwritten: it compares the old address and port with
  // the new ones and closes connections when either changed. A stored port of 0 skips the check.
  if (contact->m_port && (newRealIp != contact->m_realIp || port != contact->m_port)) CloseUserConnections(contact);
  contact->m_port = port;
  contact->m_protocolVersion = version;
  contact->m_protocolVersion2 = version2;
  contact->m_ip = ip;
  contact->m_realIp = newRealIp;
  contact->m_connection = connection;
  // Keeps FinishOnlineRefresh from taking this contact offline at the end of the list.
  contact->m_refreshMark = 0;
  // A contact already online only gets its new status shown; the alert and the later events belong
  // to the change from offline.
  if (contact->GetListKind() == KIND_LISTED_ONLINE) {
    contact->SetStatus(flags);
    mainwnd::RefreshContact(contact);
    return;
  }
  ReleaseHeldLaterEvents(uin);
  SetContactKind(contact, KIND_LISTED_ONLINE);
  contact->SetStatus(flags);
  // ShouldAlertOnline stamps the alert time, so it is asked only when the
  // owner's state does not hold the alert back anyway.
  if (OwnerHoldsAlerts() || !contact->ShouldAlertOnline(0)) {
    // Holding back the alert does not hold back the waiting events; they are sent on both paths.
    SendLaterEventsToContact(contact);
    return;
  }
  // An alert window already open for the contact is not doubled, and its sound is not repeated.
  if (!contact->m_windows.HasKind(WK_ONLINE_ALERT)) {
    PlayOnlineAlertSound(contact);
    OpenOnlineAlert(contact);
  }
  SendLaterEventsToContact(contact);
}

void OnUserOnline(BCPacket* packet) { ReadUserOnline(packet); }

bool ReadUserOnline(BCPacket* packet) {
  DWORD uin, ip, realIp, flags;
  int port;
  BYTE connection;
  WORD version;
  short version2;
  try {
    packet->Seek(0);
    uin = static_cast<DWORD>(packet->ReadInt());
    ip = static_cast<DWORD>(packet->ReadInt());
    port = packet->ReadInt();
    realIp = static_cast<DWORD>(packet->ReadInt());
    connection = packet->ReadByte();
    flags = static_cast<DWORD>(packet->ReadInt());
    version = static_cast<WORD>(packet->ReadShort());
    version2 = packet->ReadShort();
  } catch (const ZCException&) {
    return false;
  }
  // An out-of-range port becomes 0, which ShowUserOnline takes as no known port when the contact's
  // next packet arrives.
  if (port < 0 || port > 65535) port = 0;
  ShowUserOnline(uin, ip, port, realIp, connection, flags, version, version2);
  return true;
}

void OnUserOnlineLast(BCPacket* packet) {
  if (ReadUserOnline(packet)) FinishOnlineRefresh();
}

void FinishOnlineRefresh() {
  // A reply that no list asked for changes nothing.
  if (g_PendingListReplies <= 0) return;
  // Several lists can be outstanding, and only the last one starts the sweep: with 2 pending, the
  // first end merely lowers the count to 1.
  if (--g_PendingListReplies > 0) return;
  // A mark still set means that ShowUserOnline has not cleared it during the refresh. Walking from
  // the end keeps the remaining indexes valid should the current contact leave the list.
  for (int i = g_Contacts.GetCount() - 1; i >= 0; --i) {
    auto* contact = static_cast<BCContact*>(g_Contacts.GetAt(i));
    if (!contact->m_refreshMark) continue;
    contact->m_refreshMark = 0;
    OnContactOffline(contact);
  }
  SendNextLaterEvent();
}

void OnUserOffline(BCPacket* packet) {
  try {
    if (BCContact* contact = ContactOf(packet)) OnContactOffline(contact);
  } catch (const ZCException&) {
  }
}

void OnUserStatusEvent(BCPacket* packet) {
  BCContact* contact = nullptr;
  DWORD flags = 0;
  try {
    contact = ContactOf(packet);
    flags = static_cast<DWORD>(packet->ReadInt());
  } catch (const ZCException&) {
    return;
  }
  // A status change counts only for a contact already online; coming online takes the fuller
  // packet that ReadUserOnline reads, with address and port.
  if (!contact || contact->GetListKind() != KIND_LISTED_ONLINE) return;
  if (flags & STATUS_INVISIBLE) {
    SetContactKind(contact, KIND_LISTED_ONLINE);
    contact->SetStatus(flags);
    return;
  }
  contact->SetStatus(NormaliseStatusFlags(flags));
  mainwnd::RefreshContact(contact);
}

void OnAuthorizationAsked(BCPacket* packet) {
  DWORD uin = 0;
  try {
    packet->Seek(0);
    uin = static_cast<DWORD>(packet->ReadInt());
  } catch (const ZCException&) {
    return;
  }
  BCContact* contact = FindContact(uin);
  if (!contact) {
    if (BCContact* book = FindAddressBookContact(uin)) book->SetListKind(KIND_AWAITING_AUTH);
    return;
  }
  // A contact already waiting for authorization stops here too, so a repeated packet brings no
  // second notice.
  if (!IsPresenceKind(contact)) return;
  CloseOnlineAlert(contact);
  SetContactKind(contact, KIND_AWAITING_AUTH);
  SaveContact(contact, 1);
  ShowContactNotice(contact, NOTICE_AUTH_ASKED, 0);
}

// ---- registration ------------------------------------------------------------------------

void OnVerifyUinReply(BCPacket* packet, int refused) {
  if (!IsCurrentLogin()) return;
  if (!refused) {
    AnswerWaitingWindow(packet, WM_VERIFY_UIN_REPLY, 0);
    return;
  }
  // A refusal that no window waits for changes nothing; only an answered one ends the session.
  if (!AnswerWaitingWindow(packet, WM_VERIFY_UIN_REPLY, 1)) return;
  StopAfterRegistrationRefused();
}

void OnNewUinReply(BCPacket* packet, int refused) {
  BCOwner* owner = g_CurrentOwner;
  if (!IsCurrentLogin() || !owner || owner->m_number != 0) return;
  if (!g_PendingRequests.Contains(0, static_cast<short>(packet->m_requestId))) return;
  // An unusable number is ignored before the window is answered, so the request stays pending.
  if (!refused && (packet->m_uin == 0 || packet->m_uin > kHighestOwnerNumber)) return;
  AnswerWaitingWindow(packet, WM_NEW_UIN_REPLY, refused ? 1 : 0);
  if (refused) {
    StopAfterRegistrationRefused();
    return;
  }
  // Neither call below is passed the number, so the owner must hold it first.
  owner->SetNumber(packet->m_uin);
  PeerSideSetOwnUin();
  RequestLogin(g_MainWnd);
}

void OnBasicInfoAccepted(BCPacket* packet) {
  BCOwner* owner = g_CurrentOwner;
  // During registration the state goes from 1 to 2 here, which sends the details, and from 2 to 3
  // once those are accepted or refused. Each step is saved. In other states the reply answers a
  // window's own request.
  if (owner && owner->m_registrationState == 1) {
    owner->m_registrationState = 2;
    SaveOwnerPart(PART_NAME);
    if (g_Session) g_Session->SendOwnerDetails();
    return;
  }
  CompleteServerRequest(packet->m_requestId, WM_BASIC_INFO_SAVED, RESULT_DONE);
}

void OnDetailsAccepted(BCPacket* packet) {
  BCOwner* owner = g_CurrentOwner;
  if (owner && owner->m_registrationState == 2) {
    owner->m_registrationState = 3;
    SaveOwnerPart(PART_NAME);
    return;
  }
  CompleteServerRequest(packet->m_requestId, WM_DETAILS_SAVED, RESULT_DONE);
}

void OnDetailsRefused(BCPacket* packet) {
  BCOwner* owner = g_CurrentOwner;
  if (!owner) return;
  if (owner->m_registrationState == 3) {
    CompleteServerRequest(packet->m_requestId, WM_DETAILS_SAVED, RESULT_NETWORK_ERROR);
  } else if (owner->m_registrationState == 2) {
    // Refused details advance the state just as accepted ones do, so registration does not stay at
    // 2.
    owner->m_registrationState = 3;
    SaveOwnerPart(PART_NAME);
  }
}

// ---- stored events ---------------------------------------------------------------------------

namespace {

std::vector<std::unique_ptr<BCPacket>> g_StoredEvents;

void HoldStoredEvent(BCPacket* packet) {
  // Owned from here on, so a packet that does not read as an event is freed by the early return.
  std::unique_ptr<BCPacket> held(packet);
  packet->m_command = STORED_EVENT_COMMAND;
  // Only what reads as an event is held; its date orders it.
  try {
    BCEventRecord probe;
    probe.LoadFromPacket(packet, 0);
  } catch (const ZCException&) {
    return;
  }
  // The search runs back from the end and stops at an equal time, so equal events keep their
  // arrival order: a new 20 among 10, 20, 30 goes after the old 20.
  auto at = g_StoredEvents.end();
  while (at != g_StoredEvents.begin() && (*(at - 1))->m_sendTime.Compare(packet->m_sendTime) > 0) --at;
  g_StoredEvents.insert(at, std::move(held));
}

void DeliverStoredEvents() {
  std::vector<std::unique_ptr<BCPacket>> held;
  // Swapped out first, so an event stored while these are handled joins the next batch and does
  // not disturb the loop.
  held.swap(g_StoredEvents);
  if (held.empty()) return;
  bool allKept = true;
  for (auto& packet : held) {
    // A failure does not stop the remaining events, but it withholds the single acknowledgement
    // that covers the whole batch.
    if (!OnIncomingEvent(packet.get(), 0)) allKept = false;
    packet.reset();
  }
  // What could not be saved stays on the server for the next log-in.
  if (allKept && g_Session) g_Session->AckStoredMessages();
}

}  // namespace

// A packet is held, and its ownership taken; a null packet ends the list, either delivering what
// is held or, with deliver 0, discarding it without an acknowledgement.
void CollectUserListReply(BCPacket* packet, int deliver) {
  if (packet) {
    HoldStoredEvent(packet);
  } else if (deliver) {
    DeliverStoredEvents();
  } else {
    g_StoredEvents.clear();
  }
}

int HeldStoredEventCount() { return static_cast<int>(g_StoredEvents.size()); }

void OnStoredEvent(BCPacket* packet) { CollectUserListReply(packet, 0); }

void OnStoredEventsEnd() { CollectUserListReply(nullptr, 1); }

void OnStoredEventAlone(BCPacket* packet) {
  // Delivery follows at once and includes anything still held from before.
  CollectUserListReply(packet, 0);
  CollectUserListReply(nullptr, 1);
}

// ---- received user events ---------------------------------------------------------------------

void QueueIncomingEvent(BCContact* contact, BCEventRecord* event) {
  // Queued before the message is posted, so that the window finds the event in the contact when it
  // handles it.
  contact->QueueUnreadEvent(event);
  contact->m_windows.PostToKind(WK_INCOMING_EVENT, WM_EVENT_QUEUED, 1, 0);
  NotifyNewEvent(contact, event);
}

void OnStoredEventNow(BCPacket* packet) {
  // Goes straight to OnIncomingEvent, without the ordering and acknowledgement of the held path;
  // the packet is not deleted here.
  packet->m_command = STORED_EVENT_COMMAND;
  OnIncomingEvent(packet, 0);
}
