/*
 * Runs the opening exchange of a chat link in frames, for the side that connects and the side that
 * accepts. A joiner sends a hello, reads the reply and, from a host, the participant list, then
 * sends its details to a peer whose version takes them. The accepting side answers the hello and
 * waits for details from such a peer. m_handshakeState tells which frame is expected next and is
 * -1 when none is. Progress and failure reach the window through Tell, and a frame that cannot be
 * read ends in Refuse.
 */
#include "peer/BCChatHandshake.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "data/BCConnectionSettings.h"
#include "data/BCUtil.h"
#include "peer/BCChatCodes.h"
#include "peer/BCChatSession.h"
#include "platform/system/WinTrace.h"

namespace {

constexpr DWORD kHighestPort = 0xFFFF;
constexpr BYTE kOldEntryConnection = 4;

// A port as two big-endian bytes, as the hello and the old entries carry it.
void WriteBigEndianPort(BCMemoryStream& s, int port) {
  s.WriteByte(static_cast<BYTE>((port >> 8) & 0xFF));
  s.WriteByte(static_cast<BYTE>(port & 0xFF));
}

// The high byte is read in its own statement, because C++ does not fix the order in which the
// operands of | are evaluated. Bytes 0x1F 0x90 give 8080.
int ReadBigEndianPort(BCMemoryStream& s) {
  int high = s.ReadByte();
  return high << 8 | s.ReadByte();
}

// A session port of the details or a full entry: -1 (no listener) is 0.
int ReadSessionPort(BCMemoryStream& s) {
  std::int32_t port = s.ReadInt();
  if (port == -1) return 0;
  if (port < 0 || static_cast<DWORD>(port) > kHighestPort) ThrowStreamFailure();
  return port;
}

// The first byte of an address in network order.
BYTE FirstOctet(DWORD networkOrderIp) {
  BYTE bytes[4];
  std::memcpy(bytes, &networkOrderIp, 4);
  return bytes[0];
}

// The unset address, the broadcast address and the multicast range 224 to 239 name no single peer
// to connect to.
bool IsUnreachable(DWORD ip) {
  BYTE first = FirstOctet(ip);
  return ip == 0 || ip == 0xFFFFFFFF || (first >= 224 && first <= 239);
}

// SendHello writes the version negated, so the magnitude is taken and capped: -7 gives 7, 70000
// gives 65535. Widening first keeps the lowest 32-bit value from overflowing when its sign is
// dropped.
WORD VersionOf(std::int32_t secondDword) {
  long long magnitude = std::llabs(static_cast<long long>(secondDword));
  return static_cast<WORD>(magnitude > kHighestPort ? kHighestPort : magnitude);
}

}  // namespace

BCChatHandshake::BCChatHandshake(BCChatSession* session, BCChatParticipant* participant, int state, UINT message,
                                 HWND window, BCConnectionSettings* settings)
    : BCTcpSocket(message, window, settings, participant->GetAddress()),
      BCChatLink(session, participant, window),
      m_handshakeState(state) {}

BCChatHandshake::BCChatHandshake(BCConnectionSettings* settings, BCPeerAddress* peer, UINT message, HWND window)
    : BCTcpSocket(settings, peer, message, window), BCChatLink(nullptr, nullptr, window),
      m_handshakeState(CHAT_HS_ACCEPTED) {}

// An accepted link starts with neither session nor participant, and OnReceive refuses frames until
// this has set both. A second call returns the participant already made; without a peer address
// the result is null.
BCChatParticipant* BCChatHandshake::AcceptParticipant(BCChatSession* session) {
  m_session = session;
  if (m_participant || !m_peer) return m_participant;
  m_participant = new BCChatParticipant(m_peer, session);
  m_participant->m_linkState = CHAT_PS_CONNECTED;
  m_participant->AttachLink(this);
  return m_participant;
}

SOCKET BCChatHandshake::GiveUpSocket() {
  TakePeer();
  return Detach();
}

// --- events ------------------------------------------------------------------------

void BCChatHandshake::OnConnected(int code) { SendHello(code); }

void BCChatHandshake::OnClosed(int) {
  if (m_participant) Tell(CHAT_EVT_LINK_CLOSED);
}

// The tag tells which frame went out: CHAT_TAG_LAST is the reply to a peer that sends no details,
// CHAT_TAG_DETAILS the joiner's own details. Each is the last frame its side sends here, so the
// link is reported only when it has gone.
void BCChatHandshake::OnSent(DWORD tag, int error) {
  if (error || !m_participant) return;
  if (tag == CHAT_TAG_LAST) Tell(CHAT_EVT_LINK_READY);
  if (tag == CHAT_TAG_DETAILS) Tell(CHAT_EVT_JOIN_DONE);
}

void BCChatHandshake::OnPacket(int error) {
  if (error) {
    Refuse("lost");
    return;
  }
  OnReceive();
}

void BCChatHandshake::OnReceive() {
  if (!m_participant || !m_session) {
    Refuse("no session");
    return;
  }
  // The readers below throw from any depth when a field is missing or contradicts what is known,
  // and end here as one refusal.
  try {
    switch (m_handshakeState) {
      case CHAT_HS_TO_HOST:
        OnHostReply();
        break;
      case CHAT_HS_TO_MEMBER:
        OnJoinerDetails();
        break;
      case CHAT_HS_ACCEPTED:
        OnHello();
        break;
      case CHAT_HS_AWAIT_DETAILS:
        OnPeerDetails();
        break;
      default:
        Refuse("a frame after the handshake");
        break;
    }
  } catch (const ZCException&) {
    Refuse("unreadable frame");
  }
}

// The state becomes -1 so that a further frame is refused too. Before AcceptParticipant there is
// no participant, and nothing is told.
void BCChatHandshake::Refuse(const char* why) {
  TRACE("Chat handshake with %u refused: %s\n", static_cast<unsigned>(GetPeerUin()), why);
  Reset();
  m_handshakeState = -1;
  if (m_participant) Tell(CHAT_EVT_LINK_CLOSED);
}

// --- the joiner's side --------------------------------------------------------------

void BCChatHandshake::SendHello(int code) {
  if (m_handshakeState != CHAT_HS_TO_HOST && m_handshakeState != CHAT_HS_TO_MEMBER) return;
  if (code != CONNECT_OK) {
    // A refusal anywhere on the way (a proxy's included) is a failed
    // attempt: no hello goes into a socket that is not connected.
    Tell(code == CONNECT_OK ? CONNECT_FAILED : static_cast<WPARAM>(code));
    return;
  }
  if (m_handshakeState == CHAT_HS_TO_HOST) Tell(CHAT_EVT_NO_PARTICIPANTS);
  const BCPeerAddress& own = m_settings->m_address;
  // The order must match what OnHello reads: level, negated version, number, name, port and the
  // two colours.
  m_send.WriteInt(CHAT_LEVEL);
  m_send.WriteInt(-CHAT_OWN_VERSION);
  m_send.WriteInt(static_cast<std::int32_t>(own.m_number));
  m_send.WriteString(m_session->GetName());
  WriteBigEndianPort(m_send, own.m_port);
  m_send.WriteInt(static_cast<std::int32_t>(m_session->OwnStyle().colour));
  m_send.WriteInt(static_cast<std::int32_t>(m_session->GetBackColour()));
  m_send.WriteByte(0);
  QueuePacket(CHAT_TAG_PLAIN, 1);
}

// Reads what WriteReply wrote, up to the participant list. The identity checks come before the
// first store, so a reply from the wrong user changes nothing in the participant.
void BCChatHandshake::ReadReply() {
  BCPeerAddress* a = m_participant->GetAddress();
  int level = m_receive.ReadInt();
  auto uin = static_cast<DWORD>(m_receive.ReadInt());
  char name[CHAT_NAME_LIMIT];
  m_receive.ReadStringInto(name, CHAT_NAME_LIMIT);
  auto text = static_cast<COLORREF>(m_receive.ReadInt());
  auto back = static_cast<COLORREF>(m_receive.ReadInt());
  // The user reached must be the one asked for, and not this owner.
  if (uin == m_settings->m_address.m_number || (a->m_number && a->m_number != uin)) ThrowStreamFailure();
  BCChatParticipant* member = m_session->FindMember(uin);
  if (member && member != m_participant) ThrowStreamFailure();
  m_participant->m_chatLevel = level;
  a->m_number = uin;
  m_participant->SetName(name);
  m_participant->SetTextColour(text);
  m_participant->SetBackColour(back);
  // The two conditions mirror the two branches in which WriteReply sends details. ReadDetails also
  // stores the peer's version, from which ReadParticipantList then picks the form of the entries,
  // so it has to run first.
  if (a->m_protocolVersion >= CHAT_DETAILS_VERSION || level >= CHAT_LEVEL) ReadDetails();
}

// All fields go into locals first: a frame that ends early leaves the address and style as they
// were.
void BCChatHandshake::ReadDetails() {
  BCPeerAddress* a = m_participant->GetAddress();
  auto version = static_cast<WORD>(m_receive.ReadShort());
  std::int16_t version2 = m_receive.ReadShort();
  int sessionPort = ReadSessionPort(m_receive);
  auto ip = static_cast<DWORD>(m_receive.ReadInt());
  auto realIp = static_cast<DWORD>(m_receive.ReadInt());
  BYTE connection = m_receive.ReadByte();
  // Read unsigned: every port above 32767 would come back negative.
  auto secondPort = static_cast<WORD>(m_receive.ReadShort());
  int height = m_receive.ReadInt();
  auto effects = static_cast<DWORD>(m_receive.ReadInt());
  char face[CHAT_FACE_LIMIT];
  m_receive.ReadStringInto(face, CHAT_FACE_LIMIT);
  BYTE charset = m_receive.ReadByte();
  BYTE pitch = m_receive.ReadByte();
  a->m_protocolVersion = version;
  a->m_protocolVersion2 = version2;
  // 0 means that no listener was named; the port known so far is kept.
  if (sessionPort) a->m_connectPort = sessionPort;
  a->m_ip = ip;
  a->m_realIp = realIp;
  a->m_connection = connection;
  a->m_managerPort = secondPort;
  m_participant->SetFontHeight(height, 1);
  m_participant->SetEffects(effects, 1);
  m_participant->SetFont(face, charset, pitch, 1);
}

bool BCChatHandshake::IsRefusedEntry(const BCPeerAddress& a) const {
  const BCPeerAddress& own = m_settings->m_address;
  if (IsUnreachable(a.m_ip) || a.m_connectPort <= 0) return true;
  if (a.m_number && a.m_number == own.m_number) return true;
  bool ownHost = a.m_ip == own.m_ip || a.m_ip == own.m_realIp || FirstOctet(a.m_ip) == 127;
  return ownHost && (a.m_connectPort == own.m_port || a.m_port == own.m_port);
}

// Reads the list in one of two forms, chosen by the host's version: full entries, or old ones of
// only an address and a port, six bytes each. Entries that cannot or must not be connected to are
// left out of the result.
std::vector<BCChatParticipant*> BCChatHandshake::ReadParticipantList() {
  int count = m_receive.ReadByte();
  if (count > CHAT_MAX_ENTRIES) ThrowStreamFailure();
  bool full = m_participant->GetAddress()->m_protocolVersion >= CHAT_DETAILS_VERSION;
  std::vector<std::unique_ptr<BCPeerAddress>> addresses;
  std::vector<int> levels;
  for (int i = 0; i < count; ++i) {
    auto a = std::make_unique<BCPeerAddress>();
    int level = 0;
    if (full) {
      a->m_protocolVersion = static_cast<WORD>(m_receive.ReadShort());
      a->m_protocolVersion2 = m_receive.ReadShort();
      a->m_connectPort = ReadSessionPort(m_receive);
      a->m_number = static_cast<DWORD>(m_receive.ReadInt());
      a->m_ip = static_cast<DWORD>(m_receive.ReadInt());
      a->m_realIp = static_cast<DWORD>(m_receive.ReadInt());
      a->m_connection = m_receive.ReadByte();
      a->m_port = static_cast<WORD>(m_receive.ReadShort());
      a->m_managerPort = static_cast<WORD>(m_receive.ReadShort());
      level = m_receive.ReadInt();
      // Without this, an entry that names no listener would keep port 0 and be dropped by
      // IsRefusedEntry.
      if (!a->m_connectPort) a->m_connectPort = a->m_port;
    } else {
      a->m_ip = a->m_realIp = static_cast<DWORD>(m_receive.ReadInt());
      a->m_connectPort = a->m_port = ReadBigEndianPort(m_receive);
      a->m_connection = kOldEntryConnection;
    }
    // The check waits until the whole entry is read. Entries carry no length, so skipping one
    // halfway would start the next at the wrong byte.
    if (IsRefusedEntry(*a)) continue;
    addresses.push_back(std::move(a));
    levels.push_back(level);
  }
  // Only a list read whole makes participants.
  std::vector<BCChatParticipant*> made;
  // Until here the unique_ptrs free the addresses if a read throws; release now hands each one to
  // its participant.
  for (size_t i = 0; i < addresses.size(); ++i) {
    auto* p = new BCChatParticipant(addresses[i].release(), m_session);
    p->m_linkState = CHAT_PS_NEW;
    if (full) p->m_chatLevel = levels[i];
    made.push_back(p);
  }
  return made;
}

void BCChatHandshake::OnHostReply() {
  ReadReply();
  std::vector<BCChatParticipant*> listed = ReadParticipantList();
  // The answer decides who owns the participant: one the window does not take is deleted here.
  for (BCChatParticipant* p : listed)
    if (!Tell(CHAT_EVT_NEW_PARTICIPANT, reinterpret_cast<LPARAM>(p))) delete p;
  // Only the size of the list counts here, since some of its pointers may just have been deleted.
  if (!listed.empty()) Post(WM_CHAT_LINK_EVENT, CHAT_EVT_LIST_COMPLETE, 0);
  SendOwnDetails();
}

void BCChatHandshake::OnJoinerDetails() {
  ReadReply();  // the member's own list is not read: the host's was
  SendOwnDetails();
}

// Last step of the joiner's side. When details are sent, OnSent reports CHAT_EVT_JOIN_DONE after
// they have gone out; an older peer gets none, so it is reported at once.
void BCChatHandshake::SendOwnDetails() {
  m_handshakeState = -1;  // nothing more is read as a handshake frame
  if (m_participant->GetAddress()->m_protocolVersion >= CHAT_DETAILS_VERSION) {
    WriteDetails();
    QueuePacket(CHAT_TAG_DETAILS, 1);
  } else {
    Tell(CHAT_EVT_JOIN_DONE);
  }
}

// --- the accepting side -----------------------------------------------------------------

void BCChatHandshake::OnHello() {
  if (m_session->HasNoParticipants()) Tell(CHAT_EVT_NO_PARTICIPANTS);
  BCPeerAddress* a = m_participant->GetAddress();
  int level = m_receive.ReadInt();
  std::int32_t second = m_receive.ReadInt();
  auto uin = static_cast<DWORD>(m_receive.ReadInt());
  char name[CHAT_NAME_LIMIT];
  m_receive.ReadStringInto(name, CHAT_NAME_LIMIT);
  int port = ReadBigEndianPort(m_receive);
  auto text = static_cast<COLORREF>(m_receive.ReadInt());
  auto back = static_cast<COLORREF>(m_receive.ReadInt());
  // A hello frame that named another user contradicts the hello.
  if (uin == 0 || uin == m_settings->m_address.m_number || (a->m_number && a->m_number != uin)) {
    Refuse("hello from a user it cannot be");
    return;
  }
  // Checked before anything is stored, so a second link from a user already present is turned away
  // with its participant still unnamed.
  if (m_session->HasParticipant(uin)) {
    Refuse("already in the session");
    return;
  }
  m_participant->m_chatLevel = level;
  a->m_number = uin;
  m_participant->SetName(name);
  a->m_port = port;
  // The hello names one port, which serves as both; a session port in the details may replace this
  // one later.
  a->m_connectPort = port;
  m_participant->SetTextColour(text);
  m_participant->SetBackColour(back);
  WriteReply(level, second);
  // Tested after WriteReply, not before, because that call may have just set the peer's version
  // from the hello.
  if (a->m_protocolVersion >= CHAT_DETAILS_VERSION) {
    m_handshakeState = CHAT_HS_AWAIT_DETAILS;
    QueuePacket(CHAT_TAG_PLAIN, 1);
  } else {
    m_handshakeState = -1;
    // This peer will send no details, so its address is taken from the connection itself.
    TakeAddressFromSocket();
    QueuePacket(CHAT_TAG_LAST, 1);
  }
}

// A peer of unknown or older version whose hello has a high enough level gets its version from the
// hello's second number. That must be stored before WriteParticipantList, which chooses the entry
// form by it.
void BCChatHandshake::WriteReply(int helloLevel, std::int32_t secondDword) {
  BCPeerAddress* a = m_participant->GetAddress();
  const BCPeerAddress& own = m_settings->m_address;
  m_send.WriteInt(CHAT_LEVEL);
  m_send.WriteInt(static_cast<std::int32_t>(own.m_number));
  m_send.WriteString(m_session->GetName());
  m_send.WriteInt(static_cast<std::int32_t>(m_session->OwnStyle().colour));
  m_send.WriteInt(static_cast<std::int32_t>(m_session->GetBackColour()));
  if (a->m_protocolVersion >= CHAT_DETAILS_VERSION) {
    WriteDetails();
  } else if (helloLevel >= CHAT_LEVEL) {
    a->m_protocolVersion = VersionOf(secondDword);
    WriteDetails();
  }
  WriteParticipantList();
}

// The details are the last frame the accepting side waits for, so the link is ready without a
// further send.
void BCChatHandshake::OnPeerDetails() {
  ReadDetails();
  m_handshakeState = -1;
  Tell(CHAT_EVT_LINK_READY);
}

// Both addresses get the one the socket sees, already in the network order that FirstOctet
// expects. If the socket cannot tell, the address stays as it was.
void BCChatHandshake::TakeAddressFromSocket() {
  SOCKADDR_IN from{};
  int length = sizeof from;
  if (g_SocketApi.getpeername(m_hSocket, reinterpret_cast<SOCKADDR*>(&from), &length) != 0) return;
  BCPeerAddress* a = m_participant->GetAddress();
  a->m_ip = a->m_realIp = from.sin_addr.s_addr;
  a->m_connection = kOldEntryConnection;
}

// --- what both sides write ---------------------------------------------------------------

void BCChatHandshake::WriteDetails() {
  // The fields must keep the order of ReadDetails, since nothing in the frame marks them. A short
  // name or face would otherwise shift each later value.
  const BCPeerAddress& own = m_settings->m_address;
  const BCChatStyle& style = m_session->OwnStyle();
  m_send.WriteShort(static_cast<std::int16_t>(own.m_protocolVersion >= CHAT_DETAILS_VERSION ? own.m_protocolVersion
                                                                                            : CHAT_OWN_VERSION));
  m_send.WriteShort(own.m_protocolVersion2);
  m_send.WriteInt(own.m_port);
  m_send.WriteInt(static_cast<std::int32_t>(own.m_ip));
  m_send.WriteInt(static_cast<std::int32_t>(own.m_realIp));
  m_send.WriteByte(own.m_connection);
  m_send.WriteShort(static_cast<std::int16_t>(own.m_managerPort));
  m_send.WriteInt(style.height);
  m_send.WriteInt(static_cast<std::int32_t>(style.effects));
  m_send.WriteString(style.face);
  m_send.WriteByte(style.charset);
  m_send.WriteByte(style.pitch);
}

// Pending participants are listed after the members. The form depends on the version of the peer
// that reads the list, not on that of the participants described.
void BCChatHandshake::WriteParticipantList() {
  bool full = m_participant->GetAddress()->m_protocolVersion >= CHAT_DETAILS_VERSION;
  const auto& members = m_session->Members();
  const auto& pending = m_session->Pending();
  m_send.WriteByte(static_cast<BYTE>((members.size() + pending.size()) % 256));
  for (const BCChatParticipant* p : members) WriteEntry(p, full);
  for (const BCChatParticipant* p : pending) WriteEntry(p, full);
}

// Both forms must match ReadParticipantList field by field. The old one carries no number or
// version, so its reader learns who the participant is only from that link's own handshake.
void BCChatHandshake::WriteEntry(const BCChatParticipant* p, bool full) {
  const BCPeerAddress* a = p->GetAddress();
  if (!full) {
    m_send.WriteInt(static_cast<std::int32_t>(a->m_ip));
    WriteBigEndianPort(m_send, a->m_connectPort);
    return;
  }
  m_send.WriteShort(static_cast<std::int16_t>(a->m_protocolVersion));
  m_send.WriteShort(a->m_protocolVersion2);
  m_send.WriteInt(a->m_connectPort);
  m_send.WriteInt(static_cast<std::int32_t>(a->m_number));
  m_send.WriteInt(static_cast<std::int32_t>(a->m_ip));
  m_send.WriteInt(static_cast<std::int32_t>(a->m_realIp));
  m_send.WriteByte(a->m_connection);
  // Ports above 32767 turn negative here and come back through the reader's cast to WORD: 40000
  // travels as -25536 and is read as 40000.
  m_send.WriteShort(static_cast<std::int16_t>(a->m_port));
  m_send.WriteShort(static_cast<std::int16_t>(a->m_managerPort));
  m_send.WriteInt(p->m_chatLevel);
}
