/*
 * Answers requests from other users for chat, files, external applications and phone details, by
 * accepting them automatically, refusing them or queueing them for the owner. The chat, file and
 * external handlers read the packet into a typed record, have GetEventSender settle the sender,
 * try what the owner's options allow at once, and leave the rest to RequestTail; the phone kinds
 * go through HandlePhoneEvent instead. A record is held in a unique_ptr until it is released to
 * code that files or queues it, so a path that returns without releasing deletes it. In the
 * record, result -1 means still open, 0 accepted and 1 refused. The handlers read options from
 * g_CurrentOwner, which must be set before they run.
 */
#include "core/BCIncomingRequests.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/BCContactList.h"
#include "core/BCExternalApps.h"
#include "core/BCIncomingEvents.h"
#include "core/BCOwners.h"
#include "core/BCPseudoContacts.h"
#include "core/BCRequestFailures.h"
#include "core/BCRequests.h"
#include "core/BCSessionEvents.h"
#include "core/seams/BCMessagingSeam.h"
#include "core/seams/BCPeerSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCExternalApp.h"
#include "data/BCOwner.h"
#include "data/BCPacket.h"
#include "platform/kernel/WinClock.h"
#include "platform/system/WinFiles.h"

// Set to 1 on the auto-join road when the owner's room has no port yet, before the chat window is
// opened.
int g_HostOwnChatRoom = 0;

namespace {

constexpr int kPhoneReplyType = EVT_PHONE_REPLY;

BCOwner* Owner() { return g_CurrentOwner; }
// True when at least one of the given bits is set, not all of them; without a current owner it is
// false.
bool OwnerHas(DWORD bits) { return g_CurrentOwner && (g_CurrentOwner->m_statusFlags & bits) != 0; }
// Needs bit 2 and bit 8 together: options 10 gives true, while 2 or 8 alone gives false.
bool BothBits(int options) { return (options & 2) && (options & 8); }
short IdOf(const BCEventRecord* event) { return static_cast<short>(event->m_requestId); }

// A request read for the dispatcher's event: its flags as the dispatcher
// decided them, not answered yet.
template <class Request>
std::unique_ptr<Request> ReadRequest(Request* request, BCPacket* packet, const BCEventRecord* event) {
  auto held = ReadIncoming(request, packet);
  if (!held) return nullptr;
  // The flags must come from the dispatcher's event, because the later busy, urgent and queue-only
  // decisions test them on this record.
  held->m_flags = event->m_flags;
  held->m_result = -1;
  return held;
}

// The end of a request whose automatic acceptance did not apply: the busy
// and away answers, an optional refusal, then the accepting hook or the
// queue.
struct TailRules {
  // Refusal comes after the busy and away checks, so a sender stopped by those gets their answer
  // instead.
  bool refuse = false;
  // Stores the address even for a peer below version 2 that gets the busy reply; that path returns
  // before the normal address update.
  bool addressBeforeBusyReply = false;
  // Must return true only after it has answered the request and handed the record on, since
  // RequestTail then gives up its pointer. On false the record still belongs to RequestTail, which
  // queues it.
  bool (*accept)(BCContact*, BCRequestEvent*) = nullptr;
};

// Takes over the request. A queue-only request is stored with result 15 under DND and 11
// otherwise, and its sender is told it was queued; any other request waits without an answer. The
// result is set before queueing so that the queued record already carries it.
void QueueRequest(BCContact* contact, BCRequestEvent* request) {
  bool queueOnly = (request->m_flags & EVF_QUEUE_ONLY) != 0;
  if (queueOnly) request->m_result = OwnerHas(STATUS_DND) ? 15 : 11;
  QueueIncomingEvent(contact, request);
  if (queueOnly) AnswerRequest(request, "", PEER_STATUS_QUEUED, 0);
}

// Runs the checks in a fixed order: busy, address, away, refusal, accepting hook, queue. The first
// one that applies ends the request, so moving a step changes which answer a peer gets.
void RequestTail(BCContact* sender, BCPacket* packet, std::unique_ptr<BCRequestEvent> request, const TailRules& rules) {
  if (IsOwnerBusy()) {
    if (IsBlockedByBusy(sender)) {
      // A peer below version 2 has its request queued and gets the status reply. From version 2
      // on, a normal request is refused as busy and dropped, and one without EVF_NORMAL goes on to
      // the steps below.
      if (packet->m_version < 2) {
        if (rules.addressBeforeBusyReply) UpdateContactAddress(sender, packet, request.get());
        AutoReplyRequest(sender, request.release(), 1);
        return;
      }
      if (request->m_flags & EVF_NORMAL) {
        const char* text;
        DWORD status;
        BusyRefusal(&text, &status);
        AnswerRequest(request.get(), text, status, 0);
        return;
      }
    } else {
      // The owner is busy but this sender is let through, so the request is marked urgent and
      // continues.
      request->m_flags |= EVF_URGENT;
    }
  }
  UpdateContactAddress(sender, packet, request.get());
  if (IsBlockedByAway(sender)) {
    AutoReplyRequest(sender, request.release(), 0);
    return;
  }
  if (rules.refuse) {
    RefuseAndFileRequest(sender, request.release());
    return;
  }
  // The hook sees a borrowed pointer; release follows only on true, when the record has already
  // gone to the history.
  if (rules.accept && rules.accept(sender, request.get())) {
    request.release();
    return;
  }
  QueueRequest(sender, request.release());
}

// ---- chat ---------------------------------------------------------------------------------

void AnswerChat(BCContact* contact, BCChatRequestEvent* request, const char* name, int port, int mark) {
  // The reply goes out before filing because it takes its id from the request, which is handed
  // over in the last step.
  ReplyChatRequest(contact->m_number, "", name, PEER_STATUS_ACCEPTED, IdOf(request), port);
  request->m_result = 0;
  FileEventInHistory(contact, request, mark);
}

// A chat qualifies by any of three roads: the contact's own auto-accept, option bit 2, or joining
// being on. Only the first looks at status. With m_acceptInAway 0 an away owner fails it, with
// m_acceptInAway set he passes, and DND, NA or occupied fail it in both cases.
bool IsChatCandidate(const BCContact* sender) {
  DWORD held = STATUS_DND | STATUS_NA | STATUS_OCCUPIED | (sender->m_acceptInAway ? 0 : STATUS_AWAY);
  BCOwner* owner = Owner();
  return (sender->m_autoAcceptChat && !OwnerHas(held) && !sender->m_awayToUser) || (owner->m_chatOptions & 2) ||
         owner->m_joinChat;
}

bool MayAcceptChatNow(const BCContact* sender) {
  if (g_ScreenSaver) return false;
  return !OwnerHas(STATUS_DND | STATUS_NA | STATUS_OCCUPIED) || (OwnerHas(STATUS_AWAY) && !sender->m_acceptInAway);
}

// ---- files --------------------------------------------------------------------------------


// ---- external applications -----------------------------------------------------------------

bool LaunchForRequest(BCContact* sender, BCRequestEvent* request) {
  auto* external = static_cast<BCExternalRequestEvent*>(request);
  // A false return happens before anything is answered or filed, so the caller can still queue the
  // request.
  if (!FindExternalAppForRequest(external, sender)) return false;
  AnswerRequest(external, "", PEER_STATUS_ACCEPTED, 0);
  external->m_result = 0;
  FileEventInHistory(sender, external, 1);
  return true;
}

// ---- phone ------------------------------------------------------------------------------

using PhoneAnswer = void (*)(BCContact* sender, BCEventRecord* event, const char* text, DWORD status);

void AnswerPhoneEvent(BCContact* sender, BCEventRecord* event, const char* text, DWORD status) {
  SendEventReply(kPhoneReplyType, sender->m_number, text, status, IdOf(event));
}

// Sends a status and text with a null location list, so an answer chosen by the phone road gives
// away no numbers.
void AnswerPhoneDetails(BCContact* sender, BCEventRecord* event, const char* text, DWORD status) {
  SendPhoneDetails(sender, nullptr, status, IdOf(event), text, 1);
}

// The phone road shared by phone events and held phone-details requests.
void HandlePhoneEvent(BCPacket* packet, std::unique_ptr<BCEventRecord> event, int direct, PhoneAnswer answer) {
  if (event->m_number == UIN_WEB_GATEWAY) return;
  int taken = 0;
  BCContact* sender = GetEventSender(event.get(), "ZELPhone", &taken);
  if (!taken) return;
  if (direct && IsOwnerBusy()) {
    if (IsBlockedByBusy(sender)) {
      if (packet->m_version < 2) {
        // A peer below version 2 is not refused; the result notes the owner's state and survives
        // to the final queueing, where 11 and 15 are kept.
        event->m_result = OwnerHas(STATUS_OCCUPIED) ? 11 : 15;
      } else if (event->m_flags & EVF_NORMAL) {
        const char* text;
        DWORD status;
        BusyRefusal(&text, &status);
        answer(sender, event.get(), text, status);
        return;
      }
    } else {
      event->m_flags |= EVF_URGENT;
    }
  }
  bool queued = false;
  if (direct) {
    UpdateContactAddress(sender, packet, static_cast<BCRequestEvent*>(event.get()));
    const char* text;
    DWORD status;
    if (IsBlockedByAway(sender)) {
      // The event is in the queue from here on, but the answer below still reads it, so the
      // pointer is released only afterwards and the second queueing is skipped.
      QueueWithStatusReply(sender, event.get(), 0, &text, &status);
      queued = true;
    }
    if (ChooseStatusAutoReply(sender, event->m_flags, &text, &status)) answer(sender, event.get(), text, status);
  }
  if (queued) {
    event.release();
    return;
  }
  // Queue-only events get 15 under DND, 11 when occupied and 6 otherwise, replacing an earlier
  // result. For the others an 11 or 15 set above stays, and anything else becomes -1, open.
  if (event->m_flags & EVF_QUEUE_ONLY)
    event->m_result = OwnerHas(STATUS_DND) ? 15 : (OwnerHas(STATUS_OCCUPIED) ? 11 : 6);
  else if (event->m_result != 11 && event->m_result != 15)
    event->m_result = -1;
  QueueIncomingEvent(sender, event.release());
}

// The builder deletes the locations, the list stays ours.
void CopyOwnerLocations(BCPtrVector* copy) {
  const BCPhoneLocationList& mine = Owner()->m_phoneLocationList;
  for (int i = 0; i < mine.GetCount(); ++i) copy->Add(new BCPhoneLocation(*mine.GetLocation(i)));
}

}  // namespace

// Picks the reply call by the kind of request and leaves the record and its ownership alone. The
// port reaches the peer only for chat and file requests; the other kinds ignore it. An external
// reply repeats the application name and parameters the peer sent.
void AnswerRequest(const BCRequestEvent* request, const char* text, DWORD status, int port) {
  DWORD uin = request->m_number;
  switch (request->m_kind) {
    case EVT_CHAT_REQUEST:
      ReplyChatRequest(uin, text, "", status, IdOf(request), port);
      break;
    case EVT_FILE_REQUEST:
      ReplyFileRequest(uin, text, status, IdOf(request), port, 0);
      break;
    case EVT_EXTERNAL_REQUEST: {
      auto* external = static_cast<const BCExternalRequestEvent*>(request);
      ReplyExternalAppRequest(uin, text, external->m_appName, status, IdOf(request), external->m_paramText,
                              external->m_packetValue, EVT_EXTERNAL_REQUEST);
      break;
    }
    default:
      SendEventReply(request->m_kind, uin, text, status, IdOf(request));
  }
}

// Takes over the request. Queueing comes first because it also chooses the text and status; the
// answer then reads the same record, so the queue must keep it alive past that call.
void AutoReplyRequest(BCContact* contact, BCRequestEvent* request, int busy) {
  const char* text;
  DWORD status;
  QueueWithStatusReply(contact, request, busy, &text, &status);
  AnswerRequest(request, text, status, 0);
}

void RefuseAndFileRequest(BCContact* contact, BCRequestEvent* request) {
  AnswerRequest(request, "", PEER_STATUS_REFUSED, 0);
  request->m_result = 1;
  FileEventInHistory(contact, request, 1);
}

// The caller must have found an open room already: the result of FirstChatRoom is not tested here.
void AcceptChatIntoFirstSession(BCContact* contact, BCChatRequestEvent* request, int mark) {
  char name[512];
  int port = 0;
  FirstChatRoom(name, sizeof name, &port);
  AnswerChat(contact, request, name, port, mark);
}

void AcceptChatIntoSession(BCContact* contact, BCChatRequestEvent* request, int mark) {
  const char* room = Owner()->m_chatRoomName;
  AnswerChat(contact, request, room ? room : "", OwnChatRoomPort(), mark);
}

// Non-empty chat text means the peer already has a chat, which is joined at its port, and the
// reply carries port 0. Otherwise a chat is hosted here and the positive return value becomes the
// port: 4000 gives an accepted reply with port 4000 and result 0, while 0 or -1 gives a refusal
// with port 0 and result 1.
void AcceptChatNewSession(BCContact* contact, BCChatRequestEvent* request, int mark) {
  int opened;
  int port = 0;
  if (request->m_chatText && *request->m_chatText) {
    opened = OpenJoinChatWindow(contact, request->m_port, request->m_reply2);
  } else {
    int result = 0;
    opened = OpenHostChatWindow(contact, &result, &port, BothBits(Owner()->m_chatOptions));
    port = opened > 0 ? opened : 0;
  }
  // Whatever the opening answered when it did not open, the requester was
  // refused and the record says so.
  bool refused = opened <= 0;
  ReplyChatRequest(contact->m_number, "", "", refused ? PEER_STATUS_REFUSED : PEER_STATUS_ACCEPTED, IdOf(request),
                   refused ? 0 : port);
  request->m_result = refused ? 1 : 0;
  FileEventInHistory(contact, request, mark);
}

void OnChatRequestEvent(BCPacket* packet, const BCEventRecord* event) {
  auto request = ReadRequest(new BCChatRequestEvent, packet, event);
  if (!request) return;
  int taken = 0;
  BCContact* sender = GetEventSender(request.get(), "ZELChat", &taken);
  if (!taken) return;
  BCOwner* owner = Owner();
  // While the owner is free for chat this road decides alone: later options, the screen saver and
  // the busy checks are not consulted, and history entries get mark 0 instead of 1.
  if (owner->m_autoJoinChatRoom && OwnerHas(STATUS_FREE_FOR_CHAT)) {
    if (!OwnChatRoomPort()) {
      g_HostOwnChatRoom = 1;
      AcceptChatNewSession(sender, request.release(), 0);
    } else if (OwnChatRoomHasParticipant(sender->m_number)) {
      // The sender is already in the room, so he is only told yes; the request is neither filed
      // nor queued and is deleted on return.
      ReplyChatRequest(sender->m_number, "", "", PEER_STATUS_ACCEPTED, IdOf(request.get()), 0);
    } else {
      AcceptChatIntoSession(sender, request.release(), 0);
    }
    return;
  }
  char room[512];
  int port = 0;
  // The lookup only tests that a room exists; AcceptChatIntoFirstSession fetches name and port
  // again for the reply.
  if (owner->m_joinChat && FirstChatRoom(room, sizeof room, &port) && !g_ScreenSaver &&
      !OwnerHas(STATUS_AWAY | STATUS_DND | STATUS_NA | STATUS_OCCUPIED)) {
    UpdateContactAddress(sender, packet, request.get());
    AcceptChatIntoFirstSession(sender, request.release(), 1);
    return;
  }
  if (IsChatCandidate(sender) && MayAcceptChatNow(sender)) {
    UpdateContactAddress(sender, packet, request.get());
    AcceptChatNewSession(sender, request.release(), 1);
    return;
  }
  TailRules rules;
  rules.refuse = (owner->m_chatOptions & 1) != 0;
  RequestTail(sender, packet, std::move(request), rules);
}

// A writable receive folder: a probe folder of a name that cannot exist yet
// is made and removed again.
bool CanWriteFolder(const std::string& folder) {
  // Shared by all calls and atomic, so two probes made in the same process at the same clock value
  // still get different names.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 8; ++attempt) {
    char probe[64];
    std::snprintf(probe, sizeof probe, "\\zel-probe-%ld-%ld-%u", static_cast<long>(getpid()),
                  static_cast<long>(PlatformTime()), counter++);
    std::string path = folder + probe;
    // Only a name already in use leads to another try, up to eight; a failed creation answers
    // false at once.
    if (GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    if (!CreateDirectory(path.c_str(), nullptr)) return false;
    RemoveDirectory(path.c_str());
    return true;
  }
  return false;
}

namespace {

constexpr std::size_t kSenderFolderLimit = 64;

}  // namespace

// Uses the alias, then the nick, then the number, taking the first that is not empty. A nick
// "a/b:c" becomes "a_b_c". The result is cut to fit the buffer and always terminated, so size must
// be at least 1.
void SenderFolderName(const BCContact* contact, char* buffer, int size) {
  const char* name = contact->m_alias && *contact->m_alias ? contact->m_alias
                     : contact->m_nick && *contact->m_nick ? contact->m_nick
                                                           : nullptr;
  std::string part = name ? name : std::to_string(contact->m_number);
  // One component: no separators, drive colons or control bytes, and never
  // a name that climbs out of the receive folder.
  for (char& c : part)
    if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20) c = '_';
  // A folder name of its own length, cut between characters.
  if (part.size() > kSenderFolderLimit) {
    // Steps back while the byte at the cut is a UTF-8 continuation byte. With a two-byte character
    // at offsets 63 and 64, the cut moves from 64 to 63 and the whole character is dropped.
    std::size_t cut = kSenderFolderLimit;
    while (cut > 0 && (static_cast<unsigned char>(part[cut]) & 0xC0) == 0x80) --cut;
    part.resize(cut);
  }
  // Catches "." and "..", and also a name left empty by the cut; the contact number is used
  // instead.
  if (part.find_first_not_of('.') == std::string::npos) part = std::to_string(contact->m_number);
  std::snprintf(buffer, static_cast<size_t>(size), "%s", part.c_str());
}

void AutoAcceptFileRequest(BCContact* contact, BCFileRequestEvent* request) {
  BCOwner* owner = Owner();
  std::string folder = owner->m_defaultFileDir ? owner->m_defaultFileDir : "";
  // Without a writable folder the request is left to the owner in the queue, and no reply is sent
  // from here.
  if (!CanWriteFolder(folder)) {
    QueueIncomingEvent(contact, request);
    return;
  }
  std::string target = folder;
  if (owner->m_saveUserFile) {
    char part[512];
    SenderFolderName(contact, part, sizeof part);
    target += "\\";
    target += part;
    if (GetFileAttributes(target.c_str()) == INVALID_FILE_ATTRIBUTES) CreateDirectory(target.c_str(), nullptr);
  }
  int result = 0;
  int port = 0;
  // The folder is the owner's: nothing the peer wrote chooses where files land.
  int started = StartFileReceive(contact, target.c_str(), &result, &port, BothBits(owner->m_fileOptions));
  // A positive value means the receiver is running, and it is sent in the reply beside the port.
  // Zero or less turns the acceptance into a refusal.
  if (started <= 0) {
    AnswerRequest(request, "", PEER_STATUS_REFUSED, 0);
    request->m_result = 1;
  } else {
    ReplyFileRequest(contact->m_number, "", PEER_STATUS_ACCEPTED, IdOf(request), port, started);
    request->m_result = 0;
    // Set before filing, so the history entry holds the folder actually used, including the
    // sender's subfolder.
    request->SetSavePath(target.c_str());
  }
  FileEventInHistory(contact, request, 1);
}

void OnFileRequestEvent(BCPacket* packet, const BCEventRecord* event) {
  BCOwner* owner = Owner();
  if (owner->m_refuseFileNotInList && !FindListedContact(event->m_number)) {
    // This refusal comes before GetEventSender, so no sound is played and no lasting contact is
    // made. The temporary contact only serves the address update and the refusal, and is deleted
    // on return.
    auto stranger = std::make_unique<BCContact>(KIND_NOT_IN_LIST, event->m_number);
    auto request = ReadRequest(new BCFileRequestEvent, packet, event);
    if (!request) return;
    UpdateContactAddress(stranger.get(), packet, request.get());
    RefuseAndFileRequest(stranger.get(), request.release());
    return;
  }
  auto request = ReadRequest(new BCFileRequestEvent, packet, event);
  if (!request) return;
  int taken = 0;
  BCContact* sender = GetEventSender(request.get(), "ZELFile", &taken);
  if (!taken) return;
  // Either the owner's option or the contact's own setting is enough, and both come before the
  // refusal option and the busy and away checks.
  if ((owner->m_fileOptions & 2) || sender->m_autoReceiveFile) {
    UpdateContactAddress(sender, packet, request.get());
    AutoAcceptFileRequest(sender, request.release());
    return;
  }
  TailRules rules;
  rules.refuse = (owner->m_fileOptions & 1) != 0;
  RequestTail(sender, packet, std::move(request), rules);
}

namespace {

// The definition the request names in the owner's list (his own before one
// the server supplied), or none.
BCExternalApp* RequestedDefinition(const BCExternalRequestEvent* request) {
  return Owner()->m_externalApps.FindMatch(request->m_externalKind, request->m_path, request->m_serverPath,
                                           request->m_extension);
}

// Tests without asking, so that automatic acceptance does not bring up the confirmation question.
bool RequestedDefinitionConfirmed(const BCExternalRequestEvent* request) {
  const BCExternalApp* app = RequestedDefinition(request);
  return app && app->IsConfirmed();
}

}  // namespace

bool FindExternalAppForRequest(BCExternalRequestEvent* request, BCContact* contact) {
  // Only a definition of the owner's list starts, nothing the request
  // carries names the program, and never one the owner has not confirmed
  // with its command lines shown (he is asked once; a yes stays with it).
  BCExternalApp* app = RequestedDefinition(request);
  if (!app) return false;
  if (!app->IsConfirmed()) {
    // A no leaves the definition unconfirmed and nothing is saved, so a later request asks again.
    if (!ConfirmExternalApp(app, contact)) return false;
    app->Confirm();
    SaveOwnerPart(PART_EXTERNALS);
  }
  return LaunchRequestedApp(*app, contact, request);
}

void OnExternalAppEvent(BCPacket* packet, const BCEventRecord* event) {
  auto request = ReadRequest(new BCExternalRequestEvent, packet, event);
  if (!request) return;
  int taken = 0;
  BCContact* sender = GetEventSender(request.get(), "ZELExternal", &taken);
  if (!taken) return;
  sender->m_protocolVersion2 = static_cast<short>(packet->m_reserved);
  BCOwner* owner = Owner();
  // This refusal comes ahead of the busy and away checks. The request is answered but not filed,
  // and is deleted on return.
  if (owner->m_extOptions & 1) {
    UpdateContactAddress(sender, packet, request.get());
    AnswerRequest(request.get(), "", PEER_STATUS_REFUSED, 0);
    request->m_result = 1;
    return;
  }
  TailRules rules;
  rules.addressBeforeBusyReply = true;
  // Automatic acceptance starts only what the owner has confirmed.
  if ((owner->m_extOptions & 2) && RequestedDefinitionConfirmed(request.get())) rules.accept = LaunchForRequest;
  RequestTail(sender, packet, std::move(request), rules);
}

void OnPhoneEvent(BCPacket* packet, BCEventRecord* event, int direct) {
  HandlePhoneEvent(packet, std::unique_ptr<BCEventRecord>(event), direct, AnswerPhoneEvent);
}

// Takes over the event and reads the request into a second record. That record decides whether to
// send at once; otherwise the event itself goes down the phone road to be queued or answered.
void OnPhoneDetailsRequest(BCPacket* packet, BCEventRecord* event, int direct) {
  std::unique_ptr<BCEventRecord> held(event);
  auto request = ReadIncoming(new BCPhoneDetailsRequestEvent, packet);
  if (!request) return;
  BCOwner* owner = Owner();
  // The details go at once only to a sender the owner takes events from,
  // and with approval on only to one who already holds the current ones.
  bool atOnce = !owner->m_phoneApproval || request->m_updateStamp == owner->m_phoneLocationList.m_lastUpdate;
  if (atOnce) {
    // The gateway and senders the owner does not take are dropped without a reply. The check is
    // made here because this path does not call GetEventSender.
    if (event->m_number == UIN_WEB_GATEWAY || !IsSenderTaken(event, FindListedContact(event->m_number))) return;
    // Carries the number and address for this one reply, so a sender who is not listed gets no
    // lasting record.
    BCContact temporary(KIND_LISTED_ONLINE, event->m_number);
    UpdateContactAddress(&temporary, packet, request.get());
    BCPtrVector locations;
    CopyOwnerLocations(&locations);
    SendPhoneDetails(&temporary, &locations, EVF_NORMAL, IdOf(request.get()), "", 0);
    return;
  }
  g_PhoneDetailsRequestId = IdOf(request.get());
  // The event is what gets queued and answered, and the replies take their id from it, so it must
  // carry the id of the request the peer is waiting on.
  held->m_requestId = request->m_requestId;
  HandlePhoneEvent(packet, std::move(held), direct, AnswerPhoneDetails);
}
