// The peer packets that BCPeerConnections builds: the common part, then each
// builder's fields, posted as a request (with or without the id appended),
// as an answer on an existing connection, or as a reply under an id.
#include "data/BCControllerState.h"
#include "data/BCExternalApp.h"
#include "data/BCNumberedRecords.h"
#include "data/BCOwner.h"
#include "net/BCPeerConnections.h"

namespace {

// Bits of the owner's m_statusFlags. StatusToEventFlags translates them to the PEER_FLAG_ bits
// that travel in a packet.
constexpr DWORD kOwnerInvisible = 0x100;
constexpr DWORD kOwnerOccupied = 0x10;
constexpr DWORD kOwnerAway = 0x01;
constexpr DWORD kOwnerNa = 0x04;
constexpr DWORD kOwnerDnd = 0x02;
// Negative values written in place of the location count when SendPhoneDetails has no list: -2 if
// noDetails is set, otherwise -1.
constexpr int kNoLocations = -1;
constexpr int kNoDetails = -2;

const char* OrEmpty(const char* text) { return text ? text : ""; }

// Request ids travel as 32-bit values, sign-extended.
std::int32_t Id(short id) { return id; }

// The common texts and values of an external-application answer or cancel.
void WriteExternalAnswer(BCPacket* p, const char* appName, int packetValue, short requestId,
                         const char* paramText) {
  // Keeps the field order of SendExternalAppRequest, with blanks for the definition's texts other
  // than the name. The id therefore sits in the middle, and the closing 0 is the argument count,
  // so no arguments follow.
  p->WriteInt(0);
  p->WriteString("");
  p->WriteString(appName);
  p->WriteString("");
  p->WriteString("");
  p->WriteString("");
  p->WriteInt(packetValue);
  p->WriteInt(Id(requestId));
  p->WriteString(nullptr);
  p->WriteString(nullptr);
  p->WriteString(paramText);
  p->WriteLong(0);
  p->WriteInt(0);
}

}  // namespace

// The result may still be null when neither owner is set, so callers check it before reading.
const BCOwner* BCPeerConnections::Owner() const { return m_owner ? m_owner : g_CurrentOwner; }

DWORD BCPeerConnections::StatusToEventFlags(DWORD flags) const {
  const BCOwner* owner = Owner();
  if (!owner) return flags;
  DWORD status = owner->m_statusFlags;
  static constexpr struct {
    DWORD status;
    DWORD bit;
  } kOrder[] = {{kOwnerInvisible, PEER_FLAG_INVISIBLE},
                {kOwnerOccupied, PEER_FLAG_OCCUPIED},
                {kOwnerAway, PEER_FLAG_AWAY},
                {kOwnerNa, PEER_FLAG_NA},
                {kOwnerDnd, PEER_FLAG_DND}};
  // The order of the table is the priority, and only the first match is added. An owner with 0x05
  // (away and N/A) gets PEER_FLAG_AWAY alone, and one with 0x101 gets PEER_FLAG_INVISIBLE.
  for (const auto& entry : kOrder)
    if (status & entry.status) return flags | entry.bit;
  return flags;
}

DWORD BCPeerConnections::AddStatusFlags(const BCContact* contact, DWORD flags) const {
  flags = StatusToEventFlags(flags);
  // An equality test, not a bit test: a contact whose status has further bits set doesn't get the
  // flag. It is added beside the owner's status bit and doesn't replace it.
  if (contact->m_statusFlags == PEER_FLAG_CONTACT_SPECIAL) flags |= PEER_FLAG_CONTACT_SPECIAL;
  return flags;
}

// Without an owner the number, addresses, port and connection go out as zeros, so the fields that
// follow keep their places. The casts to signed types keep the bits: a number of 0xFFFFFFFF is
// written as -1. The caller appends its own fields after this part.
void BCPeerConnections::WriteCommon(BCPacket* packet, int eventType, const char* text, DWORD flags) const {
  const BCOwner* owner = Owner();
  packet->WriteInt(static_cast<std::int32_t>(owner ? owner->m_number : 0));
  packet->WriteShort(static_cast<std::int16_t>(eventType));
  packet->WriteString(text);
  packet->WriteInt(static_cast<std::int32_t>(owner ? owner->m_ip : 0));
  packet->WriteInt(static_cast<std::int32_t>(owner ? owner->m_realIp : 0));
  packet->WriteInt(owner ? owner->m_port : 0);
  packet->WriteByte(owner ? owner->m_connection : 0);
  packet->WriteInt(static_cast<std::int32_t>(flags));
}

BCPeerPacket* BCPeerConnections::MakePacket(DWORD peerUin, int eventType, const char* text, DWORD flags,
                                            WORD command) const {
  // Names the peer by number alone, for answers and cancels that have no contact record at hand;
  // MakePacketFor passes the constructor both contact records.
  auto* packet = new BCPeerPacket(peerUin, command);
  WriteCommon(packet, eventType, text, flags);
  return packet;
}

BCPeerPacket* BCPeerConnections::MakePacketFor(const BCContact* contact, int eventType, const char* text,
                                               DWORD flags, WORD command) const {
  // A blank contact takes the sender's place when there is no owner, so the packet's constructor
  // gets a real object instead of null.
  static const BCContact kNobody;
  const BCOwner* owner = Owner();
  auto* packet = new BCPeerPacket(owner ? static_cast<const BCContact*>(owner) : &kNobody, contact, command);
  WriteCommon(packet, eventType, text, flags);
  return packet;
}

// --- requests -------------------------------------------------------------------------------

short BCPeerConnections::SendEventPacket(const BCContact* contact, int type, const char* text, DWORD flags) {
  // The flags go out just as the caller gave them. SendEvent adds the owner's status and the
  // contact's special flag, and SendContactsEvent adds the owner's status only.
  return PostRequest(MakePacketFor(contact, type, text, flags, PEER_REQUEST), PEER_REQ_SEND, 1);
}

short BCPeerConnections::SendEvent(const BCContact* contact, int type, const char* text, DWORD flags) {
  return PostRequest(MakePacketFor(contact, type, text, AddStatusFlags(contact, flags), PEER_REQUEST), PEER_REQ_SEND,
                     1);
}

short BCPeerConnections::SendContactsEvent(const BCContact* contact, int type, const char* text, DWORD flags) {
  return PostRequest(MakePacketFor(contact, type, text, StatusToEventFlags(flags), PEER_REQUEST), PEER_REQ_SEND, 1);
}

short BCPeerConnections::SendPhoneRequest(const BCContact* contact, const char* text, DWORD flags) {
  return PostRequest(MakePacketFor(contact, 20, text, StatusToEventFlags(flags), PEER_REQUEST), PEER_REQ_SEND, 1);
}

short BCPeerConnections::RequestPhoneDetails(const BCContact* contact, DWORD flags) {
  BCPeerPacket* p = MakePacketFor(contact, 22, "", StatusToEventFlags(flags), PEER_REQUEST);
  // The m_lastUpdate of the copy held for this contact; SendPhoneDetails ends with the owner's own
  // value of the same name.
  p->WriteInt(contact->m_phoneLocations.m_lastUpdate);
  return PostRequest(p, PEER_REQ_SEND, 1);
}

short BCPeerConnections::SendFileRequest(const BCContact* contact, const char* text, const char* fileNames,
                                         int totalSize, DWORD flags) {
  BCPeerPacket* p = MakePacketFor(contact, 3, text, StatusToEventFlags(flags), PEER_REQUEST);
  // The same int, string, int, int layout as ReplyFileRequest and CancelFileRequest write. The
  // first and last are 0 here; in the answer they carry the port and the second value.
  p->WriteInt(0);
  p->WriteString(fileNames);
  p->WriteInt(totalSize);
  p->WriteInt(0);
  return PostRequest(p, PEER_REQ_SEND, 1);
}

short BCPeerConnections::SendChatRequest(const BCContact* contact, const char* text, int port, const char* chatName,
                                         int hostPort, DWORD flags) {
  BCPeerPacket* p = MakePacketFor(contact, 2, text, AddStatusFlags(contact, flags), PEER_REQUEST);
  // Name, port and host port keep this order in ReplyChatRequest and CancelChatRequest too, where
  // the id follows them.
  p->WriteString(chatName);
  p->WriteInt(port);
  p->WriteInt(hostPort);
  return PostRequest(p, PEER_REQ_SEND, 1);
}

short BCPeerConnections::SendExternalAppRequest(const BCContact* contact, const char* text,
                                                const BCExternalApp* definition, const BCPtrVector* args,
                                                int packetValue, DWORD flags, const char* paramText, int storedValue,
                                                int eventType) {
  BCPeerPacket* p = MakePacketFor(contact, eventType, text, StatusToEventFlags(flags), PEER_REQUEST);
  // Without a definition, zeros and null texts are written in its place, so the later fields don't
  // shift.
  p->WriteInt(definition ? definition->m_kind : 0);
  p->WriteString(definition ? definition->m_commandLine : nullptr);
  p->WriteString(definition ? definition->m_name : nullptr);
  p->WriteString(definition ? definition->m_extension : nullptr);
  p->WriteString(definition ? definition->m_path : nullptr);
  p->WriteString(definition ? definition->m_description : nullptr);
  p->WriteInt(packetValue);
  // Must be read before PostRequest, and no other request may be posted in between, or the packet
  // would carry the wrong id.
  p->WriteInt(Id(m_counter));  // the id PostRequest is about to give
  p->WriteString(definition ? definition->m_serverCommandLine : nullptr);
  p->WriteString(definition ? definition->m_serverPath : nullptr);
  p->WriteString(paramText);
  p->WriteLong(storedValue);
  // The count goes ahead of the arguments; null args give 0 and nothing after it. Every element
  // must be a BCExternalArg, as the cast isn't checked.
  int count = args ? args->GetCount() : 0;
  p->WriteInt(count);
  for (int i = 0; i < count; ++i) static_cast<BCExternalArg*>(args->GetAt(i))->Serialize(p, TAG_WRIT);
  // The last argument is 0, so no id is appended: this layout already holds it among its fields.
  return PostRequest(p, PEER_REQ_SEND, 0);
}

// --- answers ----------------------------------------------------------------------------------

short BCPeerConnections::SendEventReply(DWORD peerUin, int type, const char* text, DWORD status, short requestId) {
  // The status is sent as given, without the owner's status bits. The id closes the packet, as it
  // does in a request that has its id appended.
  BCPeerPacket* p = MakePacket(peerUin, type, text, status, PEER_ACK);
  p->WriteInt(Id(requestId));
  return PostAnswer(p);
}

short BCPeerConnections::SendPeerInfoReply(DWORD peerUin, const char* text, DWORD status, short requestId) {
  return SendEventReply(peerUin, 1006, text, status, requestId);
}

short BCPeerConnections::ReplyChatRequest(DWORD peerUin, const char* text, const char* chatName, DWORD status,
                                          short requestId, int port, int hostPort) {
  BCPeerPacket* p = MakePacket(peerUin, 2, text, status, PEER_ACK);
  p->WriteString(chatName);
  p->WriteInt(port);
  p->WriteInt(hostPort);
  p->WriteInt(Id(requestId));
  return PostAnswer(p);
}

short BCPeerConnections::ReplyFileRequest(DWORD peerUin, const char* text, DWORD status, short requestId, int port,
                                          int second) {
  BCPeerPacket* p = MakePacket(peerUin, 3, text, status, PEER_ACK);
  // Port and second fill the outer two numbers of the file layout; the name and size between them
  // are left blank.
  p->WriteInt(port);
  p->WriteString("");
  p->WriteInt(0);
  p->WriteInt(second);
  p->WriteInt(Id(requestId));
  return PostAnswer(p);
}

short BCPeerConnections::ReplyExternalAppRequest(DWORD peerUin, const char* text, const char* appName, DWORD status,
                                                 short requestId, const char* paramText, int packetValue,
                                                 int eventType) {
  BCPeerPacket* p = MakePacket(peerUin, eventType, text, status, PEER_ACK);
  // Writes the id too, so nothing is added after it.
  WriteExternalAnswer(p, appName, packetValue, requestId, paramText);
  return PostAnswer(p);
}

short BCPeerConnections::ReplyPhoneRequest(DWORD peerUin, short requestId, const char* text, DWORD flags) {
  BCPeerPacket* p = MakePacket(peerUin, 21, text, StatusToEventFlags(flags), PEER_ACK);
  p->WriteInt(Id(requestId));
  // Unlike SendEventReply, this goes out through PostRequest with the last argument 1, so an id of
  // its own is appended after the one it answers.
  return PostRequest(p, PEER_REQ_SEND, 1);
}

short BCPeerConnections::SendPhoneDetails(const BCContact* contact, BCPtrVector* locations, DWORD flags,
                                          short requestId, const char* text, int noDetails) {
  BCPeerPacket* p = MakePacketFor(contact, 1008, text, flags, PEER_ACK);
  p->WriteInt(Id(requestId));
  if (locations) {
    // A list that is empty but not null writes 0 here and no records, which differs from the
    // negative values written for a null list. Each record is six fields in fixed order, and null
    // texts become empty ones.
    p->WriteInt(locations->GetCount());
    for (int i = 0; i < locations->GetCount(); ++i) {
      const auto* l = static_cast<const BCPhoneLocation*>(locations->GetAt(i));
      p->WriteString(OrEmpty(l->m_location));
      p->WriteString(OrEmpty(l->m_areaCode));
      p->WriteString(OrEmpty(l->m_number));
      p->WriteString(OrEmpty(l->m_country));
      p->WriteLong(l->m_isCurrent);
      p->WriteString(OrEmpty(l->m_extension));
    }
  } else {
    p->WriteInt(noDetails ? kNoDetails : kNoLocations);
  }
  const BCOwner* owner = Owner();
  p->WriteInt(owner ? owner->m_phoneLocationList.m_lastUpdate : 0);
  // The location records are used up by this call, so the caller must not touch them afterwards.
  // They are deleted only once their texts have been written to the packet.
  if (locations) locations->DeleteAll<BCPhoneLocation>();
  return PostRequest(p, PEER_REQ_SEND, 1);
}

short BCPeerConnections::SendHoldReply(DWORD peerUin, int type, const char* text, DWORD status, short requestId) {
  // Has the same fields as SendEventReply and differs only in the command, PEER_REPLY_RECORD.
  BCPeerPacket* p = MakePacket(peerUin, type, text, status, PEER_REPLY_RECORD);
  p->WriteInt(Id(requestId));
  return PostAnswer(p);
}

// --- cancels ------------------------------------------------------------------------------------

short BCPeerConnections::CancelChatRequest(DWORD peerUin, short requestId) {
  BCPeerPacket* p = MakePacket(peerUin, 2, "", 0, PEER_CANCEL);
  // Blanks fill the chat fields so that the id lands where ReplyChatRequest puts it, after one
  // string and two numbers.
  p->WriteString("");
  p->WriteInt(0);
  p->WriteInt(0);
  p->WriteInt(Id(requestId));
  // The id is used twice: inside the packet, and here as the one the reply is posted under.
  return PostReply(p, requestId);
}

short BCPeerConnections::CancelFileRequest(DWORD peerUin, short requestId) {
  BCPeerPacket* p = MakePacket(peerUin, 3, "", 0, PEER_CANCEL);
  // Blanks in the file layout, so the id comes fifth after the common part, as in
  // ReplyFileRequest.
  p->WriteInt(0);
  p->WriteString("");
  p->WriteInt(0);
  p->WriteInt(0);
  p->WriteInt(Id(requestId));
  return PostReply(p, requestId);
}

short BCPeerConnections::CancelPhoneRequest(DWORD peerUin, short requestId) {
  BCPeerPacket* p = MakePacket(peerUin, 21, "", 0, PEER_CANCEL);
  // This kind has no fields of its own, so the id comes straight after the common part.
  p->WriteInt(Id(requestId));
  return PostReply(p, requestId);
}

short BCPeerConnections::CancelExternalAppRequest(DWORD peerUin, short requestId, int eventType) {
  BCPeerPacket* p = MakePacket(peerUin, eventType, "", 0, PEER_CANCEL);
  // The id is written among these fields, so the cancel adds none at the end. The empty name and
  // zero value keep the layout of an answer.
  WriteExternalAnswer(p, "", 0, requestId, nullptr);
  return PostReply(p, requestId);
}
