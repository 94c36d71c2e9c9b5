/*
 * Carries client packets to the server as encoded datagrams, over a UDP socket of its own or
 * through a SOCKS 5 proxy. CreateHandle picks the way in m_socksCommand; on the proxy way the
 * socket is the TCP control connection, and OnConnect starts an exchange of greeting, optional
 * password and associate request, with m_step holding the place, until a BCSocks5Relay can carry
 * the datagrams. State 16 marks the path as open on both ways. SendPacket lays out and encodes a
 * packet in the send buffer, and TakeRelayed hands incoming datagrams to OnPacket for checking and
 * posting.
 */
#include "net/BCServerSocket.h"

#include <algorithm>
#include <cstring>

#include "data/BCPacket.h"
#include "data/BCPrefs.h"
#include "net/BCDatagramCodec.h"
#include "net/BCSessionCodes.h"
#include "net/BCSocketApi.h"
#include "net/BCSocks5Relay.h"
#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinMessages.h"
#include "platform/system/WinRand.h"
#include "platform/system/WinTrace.h"

namespace {

constexpr int kReceiveBuffer = 32768;
constexpr LONG kEvents = FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE;
// An associate reply with an IPv4 address is 4 + 4 + 2 = 10 bytes, the longest reply waited for
// here.
constexpr int kProxyReplyMax = 10;

WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD Le32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}

}  // namespace

// ---- BCDatagramSocket ---------------------------------------------------------

BCDatagramSocket::BCDatagramSocket(UINT message, HWND window, BCConnectionSettings* settings, BCPeerAddress* peer)
    : BCPacketSocket(message, window, settings, peer) {}

BCDatagramSocket::~BCDatagramSocket() { DropRelay(); }

void BCDatagramSocket::PostReport(WPARAM code) {
  ::PostMessage(m_window, m_message, code, reinterpret_cast<LPARAM>(this));
}

int BCDatagramSocket::CreateHandle(UINT) {
  // SOCKS 5 arranges its UDP relay over TCP, hence the stream socket. Other SOCKS versions fall
  // into the direct datagram way.
  m_socksCommand = m_settings->m_address.m_connection == 2 && m_settings->m_socksVersion == 5 ? 1 : 0;
  const int type = m_socksCommand ? SOCK_STREAM : SOCK_DGRAM;
  if (!BCAsyncSocket::CreateHandle(type, kEvents, 0, AF_INET)) return 0;
  int size = kReceiveBuffer;
  ULONG on = 1;
  if ((!m_socksCommand && g_SocketApi.setsockopt(m_hSocket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size),
                                                 sizeof size) == SOCKET_ERROR) ||
      g_SocketApi.ioctlsocket(m_hSocket, FIONBIO, &on) == SOCKET_ERROR) {
    Close();
    return 0;
  }
  return 1;
}

int BCDatagramSocket::ConnectTo(int) {
  m_peerPort = static_cast<DWORD>(m_peer->m_port);
  m_peerIp = m_peer->m_ip;
  m_peerRealIp = m_peer->m_realIp;
  m_peerConnection = m_peer->m_connection;
  const int result = ConnectPath();
  // Connecting a UDP socket completes at once, with no handshake to wait for, so the connected
  // step is run here. A proxy connection reports later.
  if (result == 0 && !m_socksCommand) OnConnect(0);
  return result;
}

int BCDatagramSocket::ConnectPath() {
  SOCKADDR_IN to{};
  to.sin_family = AF_INET;
  if (m_socksCommand) {
    m_step = 0;  // no step of an earlier attempt counts for this one
    to.sin_addr.s_addr = m_settings->m_socksProxyAddress;
    to.sin_port = g_SocketApi.htons(static_cast<USHORT>(m_settings->m_socksPort));
  } else {
    to.sin_addr.s_addr = m_peerIp;
    to.sin_port = g_SocketApi.htons(static_cast<USHORT>(m_peerPort));
  }
  m_state = SOCKET_STATE_CONNECTING;
  if (g_SocketApi.connect(m_hSocket, reinterpret_cast<SOCKADDR*>(&to), sizeof to) != SOCKET_ERROR) return 0;
  // A non-blocking TCP connect normally ends in WSAEWOULDBLOCK, which is progress and not failure.
  return g_SocketApi.WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
}

void BCDatagramSocket::Reset() {
  DropRelay();
  BCPacketSocket::Reset();
}

void BCDatagramSocket::DropRelay() {
  if (!m_relay) return;
  m_relay->Reset();
  delete m_relay;
  m_relay = nullptr;
}

int BCDatagramSocket::QueuePacket(DWORD tag, int framed) {
  if (m_socksCommand && m_step != DGRAM_STEP_READY) return BCPacketSocket::QueuePacket(tag, framed);
  if (!m_socksCommand) return QueueDatagram();
  // A relay that could not be reached never carries datagrams onto the
  // proxy's control connection.
  const int result = m_relay ? m_relay->SendDatagram(m_send.GetBuffer() + m_queuedMark, m_send.Tell() - m_queuedMark,
                                                     m_peerIp, static_cast<WORD>(m_peerPort))
                             : 0;
  // The bytes were handed to the relay or given up, so the next packet is written over them.
  m_send.Seek(m_queuedMark);
  return result;
}

void BCDatagramSocket::SendPending(int error) {
  if (m_socksCommand) {
    BCPacketSocket::SendPending(error);  // the proxy's control connection
  } else if (!error) {
    SendDatagrams();
  }
}

void BCDatagramSocket::OnConnect(int error) {
  if (!m_socksCommand) {
    m_state = 16;
    OnConnected(0);
    return;
  }
  if (error) {
    m_step = DGRAM_STEP_CLOSED;
    PostReport(SESSION_REQ_PROXY_FAILED);
    return;
  }
  const BYTE greeting[3] = {5, 1, static_cast<BYTE>(m_settings->m_socksAuthentication ? 2 : 0)};
  QueueControl(greeting, sizeof greeting, 2, DGRAM_STEP_GREETING);
}

void BCDatagramSocket::QueueControl(const BYTE* bytes, int length, int expected, int step) {
  m_send.WriteBytes(bytes, length);
  m_replyLength = 0;
  m_expected = static_cast<WORD>(expected);
  m_step = step;
  BCPacketSocket::QueuePacket(0, 0);
}

void BCDatagramSocket::OnReadNotice(int error) {
  if (m_socksCommand) {
    BCPacketSocket::OnReadNotice(error);
  } else {
    OnReceive(error);
  }
}

void BCDatagramSocket::OnReceive(int error) {
  if (!m_socksCommand) {
    BYTE buffer[DGRAM_RECEIVE_MAX];
    const int n = Receive(buffer, sizeof buffer, 0);
    if (n > 0) TakeRelayed(buffer, n, 0);
    return;  // -1 is ignored, whatever the error
  }
  if (m_state == 16 || error) {
    BYTE drain[64];
    Receive(drain, sizeof drain, 0);  // nothing is expected on the control connection now
    return;
  }
  ReadProxyReply();
}

void BCDatagramSocket::ReadProxyReply() {
  // TCP may split a reply: with 10 bytes expected and 4 here, 6 more are asked for, so nothing
  // past this reply is read.
  const int wanted = m_expected - m_replyLength;
  if (wanted <= 0 || m_expected > kProxyReplyMax) return;
  const int n = Receive(m_reply + m_replyLength, wanted, 0);
  if (n == 0 || (n < 0 && g_SocketApi.WSAGetLastError() != WSAEWOULDBLOCK)) {
    BCDatagramSocket::Reset();
    OnClose(0);
    return;
  }
  if (n < 0) return;
  m_replyLength += n;
  if (m_replyLength == m_expected) OnProxyReply();
}

void BCDatagramSocket::OnProxyReply() {
  const BYTE* r = m_reply;
  switch (m_step) {
    case DGRAM_STEP_GREETING: {
      const BYTE method = m_settings->m_socksAuthentication ? 2 : 0;
      // An unsuitable answer leaves the reply full, so ReadProxyReply finds nothing wanted and
      // reads no more.
      if (r[0] < 5 || r[1] != method) return;  // ignored; the proxy's close reports
      if (!m_settings->m_socksAuthentication) {
        StartRelay();
        return;
      }
      BYTE message[2 + 255 + 1 + 255];
      int at = 0;
      message[at++] = 1;
      // Both texts are measured before any byte of them is written, which keeps the message within
      // its 513 bytes.
      for (const char* text : {m_settings->m_socksUser, m_settings->m_socksPassword})
        if (text && std::strlen(text) > 255) {
          // Longer than the sub-negotiation can carry: refused, never cut.
          m_step = DGRAM_STEP_CLOSED;
          PostReport(SESSION_REQ_SOCKS_AUTH_FAILED);
          return;
        }
      for (const char* text : {m_settings->m_socksUser, m_settings->m_socksPassword}) {
        const std::size_t length = text ? std::strlen(text) : 0;
        // Each text follows its length byte: a 2-letter user and a 3-letter password give 1 + 1 +
        // 2 + 1 + 3 = 8 bytes. A null text counts as length 0.
        message[at++] = static_cast<BYTE>(length);
        if (length) std::memcpy(message + at, text, length);
        at += static_cast<int>(length);
      }
      QueueControl(message, at, 2, DGRAM_STEP_PASSWORD);
      return;
    }
    case DGRAM_STEP_PASSWORD:
      if (r[0] == 1 && r[1] == 0) StartRelay();
      return;
    case DGRAM_STEP_ASSOCIATE:
      if (r[0] >= 5 && r[1] == 0) OnAssociateReply();
      return;
    default: return;
  }
}

void BCDatagramSocket::StartRelay() {
  auto* relay = new BCSocks5Relay(this);
  DWORD ip = 0;
  WORD port = 0;
  // The relay socket is opened before the request is built, because its own address and port are
  // part of it.
  if (!relay->Open() || !relay->LocalAddress(&ip, &port)) {
    delete relay;
    // Nothing would ever answer; the path is given up instead of waited for.
    m_step = DGRAM_STEP_CLOSED;
    PostReport(SESSION_REQ_PROXY_FAILED);
    return;
  }
  m_relay = relay;
  // Version 5, command 3 for UDP associate, a reserved 0 and address type 1 for IPv4. Address and
  // port are copied as raw bytes, so LocalAddress must supply them in network order.
  BYTE request[10] = {5, 3, 0, 1};
  std::memcpy(request + 4, &ip, 4);
  std::memcpy(request + 8, &port, 2);
  QueueControl(request, sizeof request, 10, DGRAM_STEP_ASSOCIATE);
}

void BCDatagramSocket::OnAssociateReply() {
  DWORD ip;
  WORD port;
  std::memcpy(&ip, m_reply + 4, 4);
  std::memcpy(&port, m_reply + 8, 2);
  // A relay that names no address of its own is at the proxy's address.
  if (ip == 0) ip = m_settings->m_socksProxyAddress;
  m_step = DGRAM_STEP_READY;
  if (m_relay && m_relay->ConnectRelay(ip, port)) {
    m_state = 16;
    OnConnected(0);
  } else {
    DropRelay();
    OnConnected(1);
  }
}

void BCDatagramSocket::OnClose(int error) {
  // With the path open, losing the control connection ends the relay too, as SOCKS 5 ties the two
  // together. Before that, the step reached selects the report; DGRAM_STEP_CLOSED means the
  // failure was already reported, so it is not posted twice.
  if (m_state == 16) {
    DropRelay();
    OnClosed(error);
  } else if (m_step != DGRAM_STEP_CLOSED) {
    PostReport(m_step == DGRAM_STEP_PASSWORD   ? SESSION_REQ_SOCKS_AUTH_FAILED
           : m_step == DGRAM_STEP_GREETING ? SESSION_REQ_PROXY_REFUSED
                                           : SESSION_REQ_PROXY_FAILED);
  }
  m_step = DGRAM_STEP_CLOSED;
}

void BCDatagramSocket::TakeRelayed(const BYTE* bytes, int length, int error) {
  if (error) {
    OnPacket(error);
    return;
  }
  // The length is held to DGRAM_RECEIVE_MAX before the copy. Null bytes become length 0, which
  // CheckIncoming refuses.
  m_datagramLength = bytes ? std::clamp(length, 0, DGRAM_RECEIVE_MAX) : 0;
  if (m_datagramLength > 0) std::memcpy(m_datagram, bytes, static_cast<std::size_t>(m_datagramLength));
  OnPacket(0);
}

// ---- BCServerSocket ----------------------------------------------------------

BCServerSocket::BCServerSocket(HWND window, BCConnectionSettings* settings, BCPeerAddress* peer)
    : BCDatagramSocket(WM_SESSION_REQUEST, window, settings, peer) {}

bool BCServerSocket::FitsDatagram(BCPacket* packet) {
  return CLIENT_HEADER_SIZE + static_cast<std::size_t>(packet->Tell()) <= MAX_CLIENT_DATAGRAM;
}

int BCServerSocket::SendPacket(BCPacket* packet) {
  if (m_hSocket == INVALID_SOCKET || !IsConnected()) return 0;
  // Behind the datagrams still waiting to go.
  BCMemoryStream& out = m_send;
  const int start = m_queuedMark;
  out.Seek(start);
  out.WriteShort(5);
  out.WriteShort(0);
  out.WriteShort(0);
  out.WriteInt(static_cast<std::int32_t>(packet->m_uin));
  out.WriteInt(static_cast<std::int32_t>(m_sessionId));
  out.WriteShort(static_cast<std::int16_t>(packet->m_command));
  out.WriteShort(static_cast<std::int16_t>(packet->m_sequence));
  out.WriteShort(static_cast<std::int16_t>(packet->m_requestId));
  out.WriteInt(0);
  if (packet->Tell() > 0) out.WriteBytes(packet->GetBuffer(), packet->Tell());
  // An empty payload gets four random bytes, which makes the datagram longer than its header.
  if (out.Tell() - start <= static_cast<std::int32_t>(CLIENT_HEADER_SIZE)) {
    platform::SRand(static_cast<unsigned>(PlatformTime()));
    out.WriteInt(static_cast<std::int32_t>(static_cast<DWORD>(platform::Rand()) * GetTickCount()));
  }
  const std::size_t n = static_cast<std::size_t>(out.Tell() - start);
  if (n > MAX_CLIENT_DATAGRAM) {
    out.Seek(start);
    return -1;
  }
  // The position depends on the final length, so it is chosen after the last byte is written;
  // encoding happens in place, right before queueing.
  const BYTE p = CheckPositionFor(n, static_cast<unsigned>(platform::Rand()));
  const BYTE k = static_cast<BYTE>(platform::Rand());
  EncodeClientDatagram(out.GetBuffer() + start, n, p, k);
  ++g_StatsPacketsSent;
  return QueuePacket(0, 0);
}

int BCServerSocket::CheckIncoming(const BYTE* d, int n) const {
  if (n < 2) return 0;
  const WORD version = Le16(d);
  if (version == 3) return 1;
  // Version 3 datagrams and those with 50 at offset 2 skip the header length, session and check
  // code tests below.
  if (n >= 4 && Le16(d + 2) == 50) return 1;
  if (version != 5) {
    TRACE("Wrong Protocol %d\n", version);
    return 0;
  }
  // Has to come before the reads at offsets 3 and 7, which a shorter datagram might not hold.
  if (n < static_cast<int>(SERVER_HEADER_SIZE)) return 0;
  const WORD command = Le16(d + 7);
  const DWORD session = Le32(d + 3);
  // Commands 70 and 50 may carry another session id, but their check code is still tested.
  if (command != 70 && command != 50 && session != m_sessionId) {
    TRACE("Wrong Session Key (server) %d (client) %d\n", static_cast<int>(session), static_cast<int>(m_sessionId));
    return 0;
  }
  if (!TestServerCheckCode(d, static_cast<std::size_t>(n))) {
    TRACE("BAD CRC\n");
    return 0;
  }
  return 1;
}

void BCServerSocket::OnPacket(int error) {
  if (error) {
    Reset();
    OnClosed(error);
    return;
  }
  if (!CheckIncoming(m_datagram, m_datagramLength)) return;
  auto* packet = new BCPacket();
  if (!packet->ParseServerHeader(m_datagram, m_datagramLength)) {
    delete packet;  // shorter than the header of its version
    return;
  }
  // Rewound so that the receiver starts at the front. The window owns the packet once the post
  // succeeds.
  packet->Seek(0);
  if (!::PostMessage(m_window, WM_SESSION_REQUEST, SESSION_REQ_RECEIVED_ACKED, reinterpret_cast<LPARAM>(packet)))
    delete packet;
}

// The direct way also reports SESSION_REQ_RELAY_READY, since OnConnect calls this with 0 there
// too.
void BCServerSocket::OnConnected(int code) { PostReport(code == 0 ? SESSION_REQ_RELAY_READY : SESSION_REQ_PROXY_FAILED); }

void BCServerSocket::OnClosed(int) { PostReport(SESSION_REQ_SOCKS_CLOSED); }
