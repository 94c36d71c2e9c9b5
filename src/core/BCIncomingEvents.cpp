/*
 * Turns an incoming packet into an event and carries it through to a reply, a sound, a queue or
 * the history. OnIncomingEvent reads and checks the event, then Dispatch passes it to a handler by
 * its kind. For users' messages and URLs, GetEventSender decides whether the sender is taken and
 * which record stands for him; on a direct connection a busy refusal or a status reply follows
 * before the event is queued. Owner notices, mail notices and the server's broadcasts go to the
 * owner's own queue. The status tests and reply choices share the current owner's status flags and
 * g_ScreenSaver.
 */
#include "core/BCIncomingEvents.h"

#include <cstdio>
#include <memory>
#include <string>
#include <strings.h>

#include "core/BCContactList.h"
#include "core/BCIncomingRequests.h"
#include "core/BCNotify.h"
#include "core/BCOwners.h"
#include "core/BCPseudoContacts.h"
#include "core/BCRequestFailures.h"
#include "core/BCRequests.h"
#include "core/BCSessionEvents.h"
#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCPeerSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPacket.h"
#include "data/BCSoundPair.h"
#include "data/BCStream.h"
#include "data/BCUtil.h"
#include "net/BCServerSession.h"

// Nonzero makes the owner count as away in IsMuted, IsBlockedByAway and ChooseStatusAutoReply, and
// silences the notice sounds.
int g_ScreenSaver = 0;

namespace {

constexpr DWORD kRandomPartnerFlag = 0x04000000;
constexpr DWORD kServerNumber = 1;
constexpr int kSaveRegistrationState = 14;

BCOwner* Owner() { return g_CurrentOwner; }
DWORD OwnerStatus() { return g_CurrentOwner ? g_CurrentOwner->m_statusFlags : 0; }
bool OwnerHas(DWORD bits) { return (OwnerStatus() & bits) != 0; }
bool SoundsOn() { return g_CurrentOwner && (g_CurrentOwner->m_allOptions & 4) != 0; }

// An unset text or a missing owner gives "", so the result is not null. The text stays the owner's
// and must not be freed by the caller.
const char* Reply(int mode) {
  const char* text = g_CurrentOwner ? g_CurrentOwner->m_replyInUse[mode] : nullptr;
  return text ? text : "";
}
const char* AwayReply() { return Reply(0); }
const char* NaReply() { return Reply(1); }
const char* OccupiedReply() { return Reply(2); }
const char* DndReply() { return Reply(3); }
const char* ChatReply() { return Reply(4); }

// The sound of owner notices: none of away, N/A and occupied, no screen
// saver, sounds on.
void PlayNoticeSound(const char* name) {
  if (OwnerHas(STATUS_AWAY | STATUS_NA | STATUS_OCCUPIED) || g_ScreenSaver || !SoundsOn()) return;
  PlaySoundEvent(name);
}

// Scope 0 refuses everybody, scope 1 those who are not on the list, and other values nobody. A
// null sender stands for somebody not listed. It reads g_CurrentOwner unchecked, so IsSenderTaken
// tests for an owner first.
bool IsMultiRecipientRefused(const BCEventRecord* event, const BCContact* sender) {
  if (!event->m_highFlag || !g_CurrentOwner->m_refuseMultiRecipient) return false;
  int scope = g_CurrentOwner->m_refusalScope;
  if (scope == 0) return true;
  if (scope != 1) return false;
  if (!sender) return true;
  int kind = sender->GetListKind();
  return kind == KIND_NOT_IN_LIST || kind == KIND_RANDOM || kind == KIND_WEB_MESSAGE;
}

BCContact* MakeSenderRecord(const BCEventRecord* event) {
  BCContact* record;
  if (BCContact* known = FindAddressBookContact(event->m_number)) {
    // Works on a copy of the address book's record, so the new list kind is set on the copy alone.
    record = new BCContact(*known);
    record->SetListKind(KIND_NOT_IN_LIST);
  } else {
    record = new BCContact((event->m_flags & kRandomPartnerFlag) ? KIND_RANDOM : KIND_NOT_IN_LIST, event->m_number);
  }
  InsertContact(record, 0, 1);
  return record;
}

bool IsMuted(const BCContact* sender, const BCEventRecord* event) {
  bool muted = !SoundsOn();
  // An urgent event gets past Occupied but not past Do Not Disturb, whose test below makes no such
  // exception.
  if (OwnerHas(STATUS_OCCUPIED) && !sender->m_acceptInOccupied && !event->IsUrgent()) muted = true;
  if (OwnerHas(STATUS_DND) && !sender->m_acceptInDnd) muted = true;
  if ((OwnerHas(STATUS_AWAY) || g_ScreenSaver) && !sender->m_acceptInAway) muted = true;
  if (OwnerHas(STATUS_NA) || g_ScreenSaver) muted = true;
  return muted && !sender->m_acceptInNa;
}

// Events that are refused or filed without asking stay silent.
bool IsSilentKind(int kind) {
  BCOwner* owner = Owner();
  return (kind == EVT_URL && (owner->m_urlOptions & 1)) || (kind == EVT_CHAT_REQUEST && (owner->m_chatOptions & 1)) ||
         (kind == EVT_FILE_REQUEST && (owner->m_fileOptions & 1));
}

void PlaySenderSound(BCContact* sender, const BCEventRecord* event, const char* soundName) {
  if (IsMuted(sender, event) || IsSilentKind(event->m_kind)) return;
  // The named sound is the fallback for when PlayEventSound reports that it played none.
  if (!PlayEventSound(sender, event->m_kind)) PlaySoundEvent(soundName);
}

// Queues on the owner and tells his incoming-event window and the tray.
void QueueOnOwner(BCEventRecord* event, bool keep) {
  BCOwner* owner = Owner();
  owner->QueueUnreadEvent(event);
  owner->m_windows.PostToKind(WK_INCOMING_EVENT, WM_EVENT_QUEUED, 1, 0);
  NotifyNewEvent(owner, event);
  // Owner notices are also saved among the unread events; mail notices and the server's broadcasts
  // pass false and are just queued.
  if (keep) owner->AddUnreadEvent(event);
}

// Kept in the saved unread events and queued: 0 when it could not be saved.
int KeepAndQueue(BCContact* contact, BCEventRecord* event) {
  // The event is queued even when saving failed. The 0 then travels back through Dispatch as the
  // result of OnIncomingEvent.
  bool saved = contact->AddUnreadEvent(event) != nullptr;
  QueueIncomingEvent(contact, event);
  return saved ? 1 : 0;
}

// The first matching bit in this order wins: 0x03000000 carries both the occupied and the away bit
// and gives STATUS_OCCUPIED. With none of the five bits the sender counts as on line.
DWORD StatusFromEventFlags(DWORD flags) {
  if (flags & 0x00800000) return STATUS_INVISIBLE;
  if (flags & 0x02000000) return STATUS_OCCUPIED;
  if (flags & 0x01000000) return STATUS_AWAY;
  if (flags & 0x08000000) return STATUS_NA;
  if (flags & 0x10000000) return STATUS_DND;
  return STATUS_ONLINE;
}

short RequestIdOf(BCPacket* packet, const BCEventRecord* event) {
  (void)packet;
  return static_cast<short>(event->m_requestId);
}

// ---- messages, URLs and contact lists ---------------------------------------------

// The direct part of a message, URL or contact list: the busy refusal
// (false: the event was refused and deleted), else the address and the
// status reply.
bool AnswerDirectEvent(BCContact* sender, BCPacket* packet, BCMessageEvent* event, bool mayRefuse) {
  if (mayRefuse && IsOwnerBusy()) {
    if (IsBlockedByBusy(sender)) {
      // The refusal goes to normal events from version 2 on. Another event from a blocked sender
      // falls through to the address update and the status reply, and is queued by the caller.
      if (packet->m_version >= 2 && (event->m_flags & EVF_NORMAL)) {
        const char* text;
        DWORD status;
        BusyRefusal(&text, &status);
        SendEventReply(event->m_kind, sender->m_number, text, status, RequestIdOf(packet, event));
        return false;
      }
    } else {
      // The owner is busy but lets this sender through, so his event is marked urgent.
      event->m_flags |= EVF_URGENT;
    }
  }
  // Comes before the reply because it stores the packet's version in the contact, and
  // ChooseStatusAutoReply reads that version to choose between the N/A and the away status.
  UpdateContactAddress(sender, packet, event);
  SendStatusAutoReply(sender, packet, event->m_flags);
  return true;
}

int OnDirectCapableEvent(std::unique_ptr<BCEventRecord> event, BCPacket* packet, int direct, const char* sound) {
  if (event->m_number == UIN_WEB_GATEWAY) return 1;
  int taken = 0;
  BCContact* sender = GetEventSender(event.get(), sound, &taken);
  if (!taken) {
    // The event is dropped, yet a direct peer still gets an accepted reply with empty text, so the
    // reply does not tell him that he was ignored or refused.
    if (direct) SendEventReply(event->m_kind, event->m_number, "", PEER_STATUS_ACCEPTED, RequestIdOf(packet, event.get()));
    return 1;
  }
  // The cast relies on OnIncomingEvent creating a BCMessageEvent whenever direct is set. On a
  // refusal the unique_ptr frees the event here.
  if (direct && !AnswerDirectEvent(sender, packet, static_cast<BCMessageEvent*>(event.get()), true)) return 1;
  return KeepAndQueue(sender, event.release());
}

void BookmarkReceivedUrl(BCContact* sender, BCEventRecord* event) {
  std::string text = event->m_text ? event->m_text : "";
  // The first 0xFE byte parts description from address: "News", 0xFE, "page" gives "News" and
  // "page". Without that byte the whole text is the description and the address is empty. The
  // description is cut to 511 bytes.
  size_t cut = text.find('\xFE');
  std::string description = text.substr(0, cut).substr(0, 511);
  std::string address = cut == std::string::npos ? "" : text.substr(cut + 1);
  event->m_result = BookmarkUrl(sender, description.c_str(), address.c_str()) ? 0 : 1;
}

int OnUrlEvent(std::unique_ptr<BCEventRecord> event, BCPacket* packet, int direct) {
  int taken = 0;
  BCContact* sender = GetEventSender(event.get(), "ZELURL", &taken);
  if (!taken) {
    if (direct) SendEventReply(event->m_kind, event->m_number, "", PEER_STATUS_ACCEPTED, RequestIdOf(packet, event.get()));
    return 1;
  }
  BCOwner* owner = Owner();
  // Bit 2, or the sender's own m_autoAddUrl, bookmarks the address without asking. Such a URL is
  // not refused for a busy owner, hence the false below.
  if ((owner->m_urlOptions & 2) || sender->m_autoAddUrl) {
    if (direct) AnswerDirectEvent(sender, packet, static_cast<BCMessageEvent*>(event.get()), false);
    BookmarkReceivedUrl(sender, event.get());
  } else if (direct && !AnswerDirectEvent(sender, packet, static_cast<BCMessageEvent*>(event.get()), true)) {
    return 1;
  }
  // Bit 1 files the URL in the history instead of queueing it. It is independent of bit 2: with
  // options 3 the URL is bookmarked first, then filed with result 1 whatever the bookmarking gave.
  if (owner->m_urlOptions & 1) {
    event->m_result = 1;
    FileEventInHistory(sender, event.release(), 1);
    return 1;
  }
  return KeepAndQueue(sender, event.release());
}

// ---- notices ---------------------------------------------------------------------------

int OnOwnerNotice(std::unique_ptr<BCEventRecord> event) {
  // The ignore list is the one filter here; the busy state and the list-only option do not hold a
  // notice back.
  if (IsIgnored(event->m_number)) return 1;
  PlayNoticeSound("ZELSystem");
  BCEventRecord* queued = event.release();
  QueueOnOwner(queued, true);
  return 1;
}

// Finds the record that collects pager or e-mail messages, and creates it at the first message. A
// number other than UIN_PAGER gets the name "Postrune", so this suits just the two numbers
// OnWebMessage passes.
BCContact* PseudoContact(DWORD uin) {
  if (BCContact* existing = FindContact(uin)) return existing;
  auto* record = new BCContact(KIND_WEB_MESSAGE, uin, uin == UIN_PAGER ? "Pager" : "Postrune");
  InsertContact(record, 0, 1);
  return record;
}

int OnWebMessage(std::unique_ptr<BCEventRecord> event) {
  bool pager = event->m_kind == EVT_PAGER_MESSAGE;
  // A refused message still returns 1, because 0 is kept for an event that could not be saved.
  if (pager ? Owner()->m_refusePager : Owner()->m_refuseEmailNotices) return 1;
  PlayNoticeSound("ZELMessage");
  return KeepAndQueue(PseudoContact(pager ? UIN_PAGER : UIN_POSTRUNE), event.release());
}

int OnMailNotice(std::unique_ptr<BCEventRecord> event) {
  if (Owner()->m_popPlaySound) PlayNoticeSound("ZELEMail");
  QueueOnOwner(event.release(), false);
  return 1;
}

bool HasUnreadOfKind(const BCContact* contact, int kind) {
  if (!contact->m_unreadEvents) return false;
  for (int i = 0; i < contact->m_unreadEvents->GetCount(); ++i)
    if (static_cast<BCEventRecord*>(contact->m_unreadEvents->GetAt(i))->m_kind == kind) return true;
  return false;
}

int OnAuthorizationAnswer(std::unique_ptr<BCEventRecord> event) {
  BCContact* contact = FindListedContact(event->m_number);
  // An answer counts only from a listed contact whose authorization is awaited, so an unasked one
  // is dropped. A repeat of a kind already waiting is dropped too, but a grant and a denial can
  // wait side by side.
  if (!contact || contact->GetListKind() != KIND_AWAITING_AUTH || HasUnreadOfKind(contact, event->m_kind)) return 1;
  PlayNoticeSound("ZELPIN");
  return KeepAndQueue(contact, event.release());
}

int OnBroadcast(std::unique_ptr<BCEventRecord> event) {
  // The server's broadcast belongs to the owner himself. One from another number passes the sender
  // checks like a message, but is queued without being saved and gets no reply.
  if (event->m_number == kServerNumber) {
    PlayNoticeSound("ZELBroadcast");
    QueueOnOwner(event.release(), false);
    return 1;
  }
  int taken = 0;
  BCContact* sender = GetEventSender(event.get(), "ZELBroadcast", &taken);
  if (taken) QueueIncomingEvent(sender, event.release());
  return 1;
}

BCContact* FindFutureUser(const char* email) {
  // An empty address must not be searched for, since it would match a future user whose stored
  // address is empty as well.
  if (!email || !*email) return nullptr;
  for (int i = 0; i < g_Contacts.GetCount(); ++i) {
    auto* contact = static_cast<BCContact*>(g_Contacts.GetAt(i));
    if (contact->GetListKind() == KIND_FUTURE_USER && contact->m_email && !strcasecmp(contact->m_email, email))
      return contact;
  }
  return nullptr;
}

void TakeBasicInfo(BCContact* to, const BCContact& from) {
  to->SetNick(from.m_nick);
  to->SetFirstName(from.m_firstName);
  to->SetLastName(from.m_lastName);
}

// Two outcomes: if the number already has a record, that record takes the details and the future
// user is deleted; otherwise the future user's record itself receives the number and the event is
// queued on it. Nothing happens when no future user has the e-mail address given in the event.
int OnFutureUserRegistered(std::unique_ptr<BCEventRecord> event) {
  // The new number is never the owner's, nor one already listed (the
  // listed record then takes the details instead).
  if (event->m_number == Owner()->m_number || FindOwner(event->m_number)) return 1;
  BCContact info;
  info.ParseBasicInfo(event->m_text ? event->m_text : "");
  BCContact* future = FindFutureUser(info.m_email);
  if (!future) return 1;
  BCContact* listed = FindListedContact(event->m_number);
  BCContact* known = listed ? nullptr : FindAddressBookContact(event->m_number);
  if (listed || known) {
    BCContact* record = listed ? listed : known;
    // A listed record takes the new authorization in every case, an address-book one only while
    // its own is still AUTH_NOT_GIVEN, so a value already settled there is kept.
    if (listed || known->m_authorization == AUTH_NOT_GIVEN) record->SetAuthorization(info.m_authorization);
    TakeBasicInfo(record, info);
    record->SetEmail(info.m_email);
    SaveContact(record, 1);
    DeleteContact(future, 1, 0);
    return 1;
  }
  // The stored record is removed under the old number, so this must run before SetNumber;
  // afterwards the old key would be lost and the entry would stay behind.
  g_OwnerDatabase.Remove(future, static_cast<std::int32_t>(future->m_number), 1);
  future->SetNumber(event->m_number);
  future->SetAuthorization(info.m_authorization);
  TakeBasicInfo(future, info);
  SaveContact(future, 1);
  // The raw pointer is kept because NotifyNewEvent needs the event after the queue has taken it
  // over.
  BCEventRecord* queued = event.release();
  future->QueueUnreadEvent(queued);
  future->m_windows.PostToKind(WK_INCOMING_EVENT, WM_EVENT_QUEUED, 1, 0);
  PlayNoticeSound("ZELNotify");
  NotifyNewEvent(future, queued);
  return 1;
}

void OnResendOwnerInfo() {
  // The state is set and saved before sending, so it is kept even when there is no session to send
  // through.
  Owner()->m_registrationState = 1;
  SaveOwnerPart(kSaveRegistrationState);
  if (g_Session) g_Session->SendOwnerBasicInfo();
}

// ---- status-text and identity requests ---------------------------------------------------

void AnswerStatusTextRequest(BCPacket* packet) {
  auto request = ReadIncoming(new BCMessageEvent, packet);
  if (!request || IsIgnored(request->m_number)) return;
  std::string text;
  DWORD status = 0;
  // The kind asked for selects the text, whatever status the owner really has.
  switch (request->m_kind) {
    case EVT_AWAY_MESSAGE_REQUEST: text = AwayReply(), status = PEER_STATUS_AWAY; break;
    case EVT_OCCUPIED_MESSAGE_REQUEST: text = OccupiedReply(), status = PEER_STATUS_OCCUPIED; break;
    case EVT_NA_MESSAGE_REQUEST: text = NaReply(), status = PEER_STATUS_NA; break;
    case EVT_DND_MESSAGE_REQUEST: text = DndReply(), status = PEER_STATUS_DND; break;
    // Of the kinds Dispatch sends here, EVT_FFC_MESSAGE_REQUEST is the one left for this branch.
    // The snprintf below cuts the text at 2047 characters plus the terminator.
    default: {
      char buffer[2048];
      const char* room = Owner()->m_chatRoomName ? Owner()->m_chatRoomName : "";
      std::snprintf(buffer, sizeof buffer,
                    "My Chat-Room name is: %s\r\nThere are %d people chatting in it now.\r\nChat Room Message:\r\n%s",
                    room, OwnChatRoomParticipants(), ChatReply());
      text = buffer;
      status = PEER_STATUS_ACCEPTED;
    }
  }
  SendEventReply(request->m_kind, request->m_number, text.c_str(), status, static_cast<short>(request->m_requestId));
}

void AnswerInfoRequest(BCPacket* packet) {
  auto request = ReadIncoming(new BCInfoRequestEvent, packet);
  if (!request || IsIgnored(request->m_number)) return;
  BCOwner* owner = Owner();
  // Name and comment are joined by 0xFE: "Ann" and "Hi" become "Ann", 0xFE, "Hi". The separator is
  // sent even when a part is empty, so the other side can still split the text.
  std::string text = owner->m_randomName ? owner->m_randomName : "";
  text += '\xFE';
  text += owner->m_randomComment ? owner->m_randomComment : "";
  SendPeerInfoReply(request->m_number, text.c_str(), PEER_STATUS_ACCEPTED, static_cast<short>(request->m_requestId));
}

// Used twice: OnlyThroughServer drops these kinds when a peer sends them directly, and Dispatch
// passes them to OnOwnerNotice. A kind added here changes both.
bool IsOwnerNoticeKind(int kind) {
  return kind == EVT_AUTH_REQUEST || kind == EVT_SYSTEM_MESSAGE || kind == EVT_ASKED_TO_BE_ADDED ||
         kind == EVT_ADDED_YOU;
}

// What only the server may send: a peer sending it is dropped.
bool OnlyThroughServer(const BCEventRecord* event) {
  int kind = event->m_kind;
  return kind == EVT_RESEND_OWNER_INFO || IsOwnerNoticeKind(kind) ||
         (kind == EVT_BROADCAST && event->m_number == kServerNumber);
}

// Owns the event while it runs. A handler given event.get() just borrows it, and the event is
// freed on return; one given std::move(event) or event.release() takes it over. The result is 1
// except when KeepAndQueue could not save the event.
int Dispatch(std::unique_ptr<BCEventRecord> event, BCPacket* packet, int direct) {
  switch (event->m_kind) {
    case EVT_MESSAGE: return OnDirectCapableEvent(std::move(event), packet, direct, "ZELMessage");
    case EVT_CONTACTS: return OnDirectCapableEvent(std::move(event), packet, direct, "ZELContact");
    case EVT_URL: return OnUrlEvent(std::move(event), packet, direct);
    case EVT_CHAT_REQUEST: OnChatRequestEvent(packet, event.get()); return 1;
    case EVT_FILE_REQUEST: OnFileRequestEvent(packet, event.get()); return 1;
    case EVT_EXTERNAL_REQUEST: OnExternalAppEvent(packet, event.get()); return 1;
    case EVT_PHONE_REQUEST:
    case EVT_PHONE_REPLY: OnPhoneEvent(packet, event.release(), direct); return 1;
    case EVT_PHONE_DETAILS_REQUEST: OnPhoneDetailsRequest(packet, event.release(), direct); return 1;
    case EVT_FUTURE_USER_REGISTERED: return OnFutureUserRegistered(std::move(event));
    case EVT_AUTH_DENIED:
    case EVT_AUTH_GRANTED: return OnAuthorizationAnswer(std::move(event));
    case EVT_PAGER_MESSAGE:
    case EVT_POSTRUNE_MESSAGE: return OnWebMessage(std::move(event));
    case EVT_EMAIL_NOTICE: return OnMailNotice(std::move(event));
    case EVT_BROADCAST: return OnBroadcast(std::move(event));
    case EVT_RESEND_OWNER_INFO: OnResendOwnerInfo(); return 1;
    case EVT_AWAY_MESSAGE_REQUEST:
    case EVT_OCCUPIED_MESSAGE_REQUEST:
    case EVT_NA_MESSAGE_REQUEST:
    case EVT_DND_MESSAGE_REQUEST:
    case EVT_FFC_MESSAGE_REQUEST: AnswerStatusTextRequest(packet); return 1;
    case EVT_INFO_REQUEST:
      if (direct) AnswerInfoRequest(packet);
      return 1;
    default:
      // Owner notices have no case of their own and are caught here; an unknown kind is dropped
      // and reported as handled.
      if (IsOwnerNoticeKind(event->m_kind)) return OnOwnerNotice(std::move(event));
      return 1;
  }
}

}  // namespace

bool IsOwnerBusy() { return OwnerHas(STATUS_DND | STATUS_OCCUPIED); }

bool IsBlockedByAway(const BCContact* contact) {
  if ((OwnerHas(STATUS_AWAY) || g_ScreenSaver) && !contact->m_acceptInAway) return true;
  if (OwnerHas(STATUS_NA) && !contact->m_acceptInNa) return true;
  // The contact's own away mark blocks him even while the owner is on line, and the m_accept flags
  // do not lift it.
  return contact->m_awayToUser != 0;
}

// Each status needs its own exemption: with Occupied and Do Not Disturb both set, a contact with
// m_acceptInOccupied alone is still blocked.
bool IsBlockedByBusy(const BCContact* contact) {
  return (OwnerHas(STATUS_OCCUPIED) && !contact->m_acceptInOccupied) ||
         (OwnerHas(STATUS_DND) && !contact->m_acceptInDnd);
}

void BusyRefusal(const char** replyText, DWORD* replyStatus) {
  // Meant to be called while IsOwnerBusy holds, since without Occupied it answers as Do Not
  // Disturb. With both set, Occupied wins.
  bool occupied = OwnerHas(STATUS_OCCUPIED);
  *replyText = occupied ? OccupiedReply() : DndReply();
  *replyStatus = occupied ? PEER_STATUS_OCCUPIED_REFUSED : PEER_STATUS_DND_REFUSED;
}

// Pass null for listed when the sender is not on the list; the list-only option then refuses him.
// The owner test has to stay first, as the later checks read the owner.
bool IsSenderTaken(const BCEventRecord* event, const BCContact* listed) {
  if (!g_CurrentOwner) return false;
  if (!listed && g_CurrentOwner->m_acceptOnlyFromList) return false;
  return !IsIgnored(event->m_number) && !IsMultiRecipientRefused(event, listed);
}

BCContact* GetEventSender(BCEventRecord* event, const char* soundName, int* taken) {
  *taken = 0;
  BCContact* sender = FindListedContact(event->m_number);
  if (!IsSenderTaken(event, sender)) return nullptr;
  // Looks beyond the list for a record made earlier, then creates one. Both steps follow the check
  // above, so a refused stranger leaves no record behind. When taken is 0 the result is null and
  // must not be used.
  if (!sender) sender = FindContact(event->m_number);
  if (!sender) sender = MakeSenderRecord(event);
  *taken = 1;
  PlaySenderSound(sender, event, soundName);
  return sender;
}

void UpdateContactAddress(BCContact* contact, BCPacket* packet, const BCRequestEvent* event) {
  if (!contact) return;
  contact->m_protocolVersion = packet->m_version;
  contact->m_protocolVersion2 = static_cast<short>(packet->m_reserved);
  contact->m_port = event->m_senderPort;
  contact->m_ip = event->m_senderIp;
  contact->m_realIp = event->m_senderRealIp;
  contact->m_connection = event->m_senderConnection;
  // A direct event from a listed contact who is shown off line means that he is connected after
  // all, so he is shown on line with the status his event flags give. For others the update of the
  // address fields is enough.
  if (contact->GetListKind() != KIND_LISTED_OFFLINE || !FindListedContact(contact->m_number)) return;
  ShowUserOnline(contact->m_number, contact->m_ip, contact->m_port, contact->m_realIp, contact->m_connection,
                 StatusFromEventFlags(event->m_flags), contact->m_protocolVersion, contact->m_protocolVersion2);
  contact->m_refreshMark = 0;
}

bool ChooseStatusAutoReply(const BCContact* contact, DWORD flags, const char** text, DWORD* status) {
  // The tests run from N/A over away to Occupied, and an exemption from one moves on to the next:
  // with N/A and Away set, a contact with m_acceptInNa alone gets the away text. Version 3 and
  // later get the N/A status, version 2 the N/A text with the away status. A null contact has no
  // exemptions.
  if (OwnerHas(STATUS_NA) && !(contact && contact->m_acceptInNa)) {
    *text = NaReply();
    *status = contact && contact->m_protocolVersion > 2 ? PEER_STATUS_NA : PEER_STATUS_AWAY;
  } else if ((OwnerHas(STATUS_AWAY) || g_ScreenSaver || (contact && contact->m_awayToUser)) &&
             !(contact && contact->m_acceptInAway)) {
    *text = AwayReply();
    *status = PEER_STATUS_AWAY;
  } else if (flags == EVF_NORMAL && OwnerHas(STATUS_OCCUPIED) && !(contact && contact->m_acceptInOccupied)) {
    *text = OccupiedReply();
    *status = PEER_STATUS_AWAY;
  } else {
    *text = "";
    *status = PEER_STATUS_ACCEPTED;
    return false;
  }
  return true;
}

void SendStatusAutoReply(BCContact* contact, BCPacket* packet, DWORD flags) {
  auto request = ReadIncoming(new BCMessageEvent, packet);
  if (!request) return;
  const char* text;
  DWORD status;
  // The result can be left unread because text and status are filled in either way; a reply goes
  // out even when there is nothing to say.
  ChooseStatusAutoReply(contact, flags, &text, &status);
  SendEventReply(request->m_kind, request->m_number, text, status, static_cast<short>(request->m_requestId));
}

void QueueWithStatusReply(BCContact* contact, BCEventRecord* event, int busy, const char** replyText,
                          DWORD* replyStatus) {
  bool dnd = OwnerHas(STATUS_DND), na = OwnerHas(STATUS_NA);
  if (busy) {
    // The result is stored before queueing, so it is in place for whoever reads the queue: 15 or
    // 11 for a busy owner, 14 or 4 for an absent one. The contact must not be null.
    event->m_result = dnd ? 15 : 11;
    *replyText = dnd ? DndReply() : OccupiedReply();
  } else {
    event->m_result = na ? 14 : 4;
    *replyText = na ? NaReply() : AwayReply();
  }
  QueueIncomingEvent(contact, event);
  *replyStatus = na && contact->m_protocolVersion > 2 ? PEER_STATUS_NA : PEER_STATUS_AWAY;
}

int OnIncomingEvent(BCPacket* packet, int direct) {
  std::unique_ptr<BCEventRecord> event(direct ? new BCMessageEvent : new BCEventRecord);
  // ReadIncoming takes the new record over and returns it filled, or null when the packet could
  // not be read.
  event = ReadIncoming(event.release(), packet);
  if (!event || !g_CurrentOwner) return 1;
  // Flags are believed only from a direct peer of version 2 or later. Others count as normal, so
  // the status and random-partner bits in them have no effect.
  if (!direct || packet->m_version < 2) event->m_flags = EVF_NORMAL;
  event->m_result = -1;
  // A peer speaks only for the user its connection belongs to, and never
  // for the server.
  if (direct && (event->m_number != packet->m_uin || OnlyThroughServer(event.get()))) return 1;
  // The kind comes from the packet, so the range is checked before it selects a counter. Events
  // dropped above are not counted, but those of ignored senders are, because the handlers test for
  // that later.
  if (event->m_kind >= 0 && event->m_kind < EVT_KIND_COUNT) g_CurrentOwner->CountEventReceived(event->m_kind);
  return Dispatch(std::move(event), packet, direct);
}
