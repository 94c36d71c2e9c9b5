#include "net/BCPeerConnection.h"

#include <cstring>

#include "data/BCPrefs.h"
#include "net/BCPeerCodes.h"
#include "net/BCPeerPacketCodec.h"
#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinMessages.h"
#include "platform/system/WinTrace.h"

namespace {

constexpr int kOldHelloLength = 18;
constexpr int kOldHelloCommandOffset = 6;
constexpr WORD kOldEventType = 1005;
constexpr BYTE kKeepAliveByte = 1;

WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

DWORD Dword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}

void PutWord(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}

}  // namespace

BCPeerConnection::BCPeerConnection(UINT message, HWND owner, BCConnectionSettings* settings, BCPeerAddress* peer)
    : BCTcpSocket(message, owner, settings, peer) {
  EnableReadAhead();
}

BCPeerConnection::BCPeerConnection(BCConnectionSettings* settings, BCPeerAddress* peer, UINT message, HWND owner)
    : BCTcpSocket(settings, peer, message, owner) {
  EnableReadAhead();
}

void BCPeerConnection::OnConnected(int code) {
  if (code == CONNECT_OK) {
    // A frame's last bytes are not held back for the acknowledgement of
    // those before them: the stack's delayed acknowledgement would make
    // every exchange that ends in a short segment wait tens of milliseconds.
    BOOL on = TRUE;
    g_SocketApi.setsockopt(m_hSocket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  }
  SendMessage(m_window, WM_PEER_CONNECTION_EVENT, code == CONNECT_OK ? PEER_CONN_CONNECTED : static_cast<WPARAM>(code),
              reinterpret_cast<LPARAM>(this));
}

void BCPeerConnection::OnClosed(int) {
  if (m_closeReported) return;  // the drain before it already ended the connection
  m_closeReported = true;
  SendMessage(m_window, WM_PEER_CONNECTION_EVENT, PEER_CONN_CLOSED, reinterpret_cast<LPARAM>(this));
}

void BCPeerConnection::OnSent(DWORD, int) {}

void BCPeerConnection::Drop() {
  Reset();
  OnClosed(0);
}

// --- sending -----------------------------------------------------------------------

int BCPeerConnection::QueueBody(WORD command, WORD sequence, const BYTE* data, int length, bool activity) {
  bool version4 = m_peer && m_peer->m_protocolVersion > 3;
  ReserveLength();
  int start = m_send.Tell();
  m_send.WriteInt(static_cast<std::int32_t>(m_settings->m_address.m_number));
  m_send.WriteShort(4);
  if (version4) m_send.WriteInt(0);
  m_send.WriteShort(static_cast<std::int16_t>(command));
  m_send.WriteShort(static_cast<std::int16_t>(sequence));
  if (length > 0) m_send.WriteBytes(data, length);
  if (version4) EncodePeerBody(m_send.GetBuffer() + start, m_send.Tell() - start);
  if (activity) m_lastActivity = GetTickCount();
  return QueuePacket(0, FRAMED_IN_PLACE);
}

int BCPeerConnection::SendPacket(BCPacket* packet) {
  if (m_state != SOCKET_STATE_CONNECTED) return 0;
  return QueueBody(packet->m_command, packet->m_sequence, packet->GetBuffer(), packet->Tell(), true);
}

void BCPeerConnection::SendKeepAlive() {
  if (m_state != SOCKET_STATE_CONNECTED || !m_peer) return;
  // A keep-alive keeps the firewall's mapping open; it is no use of the link,
  // so the idle close still comes.
  if (m_peer->m_protocolVersion > 3) {
    BYTE one = kKeepAliveByte;
    QueueBody(PEER_HELLO_V2, 1, &one, 1, false);
    return;
  }
  WriteOldKeepAlive();
  QueuePacket(0, 1);
}

void BCPeerConnection::WriteOldKeepAlive() {
  auto own = static_cast<std::int32_t>(m_settings->m_address.m_number);
  bool above1 = m_peer->m_protocolVersion > 1;
  m_send.WriteInt(own);
  m_send.WriteShort(4);
  m_send.WriteShort(static_cast<std::int16_t>(above1 ? PEER_HELLO_V2 : PEER_REQUEST));
  m_send.WriteShort(1);
  if (above1) {
    m_send.WriteByte(kKeepAliveByte);
    return;
  }
  m_send.WriteInt(own);
  m_send.WriteShort(static_cast<std::int16_t>(kOldEventType));
  m_send.WriteString("");
  for (int i = 0; i < 3; ++i) m_send.WriteInt(own);
  m_send.WriteByte(kKeepAliveByte);
  m_send.WriteInt(own);
}

// --- receiving -------------------------------------------------------------------------

BCPacket* BCPeerConnection::Unpack(BYTE* body, int n) {
  if (n < PEER_OLD_HEADER_LENGTH) return nullptr;  // shorter than any header
  WORD version = Word(body + 4);
  if (version > 3) {
    if (!DecodePeerBody(body, n)) return nullptr;
  } else if (g_AllowSecureClientsOnly) {
    return nullptr;
  }
  DWORD uin = Dword(body);
  if (uin == 0) return nullptr;
  if (m_peer->m_number == 0) {
    m_peer->m_number = uin;  // an old peer names itself with its first good packet
  } else if (m_peer->m_number != uin) {
    TRACE("Peer packet names %lu on a connection to %lu\n", static_cast<unsigned long>(uin),
          static_cast<unsigned long>(m_peer->m_number));
    return nullptr;
  }
  auto* packet = new BCPacket;
  // The header as {version, command, sequence} right before the data.
  int at = version > 3 ? PEER_HEADER_LENGTH - BCPacket::kPeerHeaderLength : 4;
  PutWord(body + at, version);
  packet->ParsePeerHeader(body + at, n - at);
  packet->Seek(0);
  packet->m_reserved = static_cast<WORD>(m_peer->m_protocolVersion2);
  packet->m_uin = m_peer->m_number;
  return packet;
}

void BCPeerConnection::OnPacket(int error) {
  if (error) {
    Drop();
    return;
  }
  Deliver(m_receive.GetBuffer(), GetFrameLength());
}

bool BCPeerConnection::TakeFrame(BYTE* frame, int length) {
  Deliver(frame, length);
  return true;
}

void BCPeerConnection::Deliver(BYTE* frame, int n) {
  m_lastActivity = GetTickCount();
  if (IsLateHello(frame, n)) return;
  BCPacket* packet = Unpack(frame, n);
  if (!packet) {
    TRACE("Peer packet refused; connection closed\n");
    Drop();
    return;
  }
  // Handed on at once, in the order the frames came: a post to the window
  // would only come back to this thread a message later. 0: no window took it.
  if (!SendMessage(m_window, WM_PEER_CONNECTION_EVENT, PEER_CONN_PACKET, reinterpret_cast<LPARAM>(packet)))
    delete packet;
}

bool BCPeerConnection::IsLateHello(const BYTE* frame, int n) {
  if (!m_lateHello) return false;
  m_lateHello = false;  // only the first frame can be one
  constexpr int kUinOffset = 9;
  return n == HELLO_FRAME_LENGTH && frame[0] == HELLO_LEAD && m_peer && Dword(frame + kUinOffset) == m_peer->m_number;
}

int BCPeerConnection::CheckHelloFrame() {
  if (BCTcpSocket::CheckHelloFrame()) return 1;
  int n = GetFrameLength();
  const BYTE* frame = m_receive.GetBuffer();
  if (n != kOldHelloLength || Word(frame + kOldHelloCommandOffset) != PEER_HANDSHAKE_ACK) return 0;
  DWORD uin = Dword(frame);
  if (uin == 0) return 0;
  m_peer->m_managerPort = 0;
  m_peer->m_protocolVersion = Word(frame + 4);
  m_peer->m_number = uin;
  m_receive.Seek(0);
  return 1;
}
