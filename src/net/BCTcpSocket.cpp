/*
 * Runs one TCP connection to a peer, from the choice of a route through an optional SOCKS4 or
 * SOCKS5 negotiation to length-prefixed frames. ConnectTo copies the peer's address and
 * StartConnection picks the route; OnConnect then sends the hello or opens the talk with the
 * proxy. OnReceive uses m_state to tell proxy replies from frames. m_receive, m_expected and
 * m_readPhase keep a half-read item between notices, so they belong together whenever the
 * connection changes. BCConnectingSocket only brings a connection up and reports the outcome to
 * its window.
 */
#include "net/BCTcpSocket.h"

#include <cstring>

#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinMessages.h"
#include "platform/system/WinTrace.h"

namespace {

constexpr LONG kStreamEvents = FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE;
constexpr int kSocks4ReplyLength = 8;
constexpr int kSocks5MethodReplyLength = 2;
constexpr int kSocks5PasswordReplyLength = 2;
constexpr int kSocks5ReplyLength = 10;
constexpr BYTE kSocks4Granted = 90;
constexpr BYTE kMethodNone = 0;
constexpr BYTE kMethodPassword = 2;

// A port in network order as the two bytes on the wire.
void WriteNetPort(BCMemoryStream& s, DWORD port) {
  s.WriteByte(static_cast<BYTE>((port >> 8) & 0xFF));
  s.WriteByte(static_cast<BYTE>(port & 0xFF));
}

DWORD NetPort(const BYTE* p) { return (static_cast<DWORD>(p[0]) << 8) | p[1]; }

// Addresses are kept as the four bytes lie on the wire, the form s_addr wants, so they are copied
// and not shifted. Ports are kept in host order instead: the bytes 1F 90 become 8080.
DWORD StoredIp(const BYTE* p) {
  DWORD ip;
  std::memcpy(&ip, p, 4);
  return ip;
}

void WriteStoredIp(BCMemoryStream& s, DWORD ip) { s.WriteBytes(&ip, 4); }

}  // namespace

// --- construction ------------------------------------------------------------------

BCTcpSocket::BCTcpSocket(UINT message, HWND owner, BCConnectionSettings* settings, BCPeerAddress* peer)
    : BCPacketSocket(message, owner, settings, peer) {
  Report(B_SOCKET_ADDED, reinterpret_cast<LPARAM>(this));
}

BCTcpSocket::BCTcpSocket(BCConnectionSettings* settings, BCPeerAddress* peer, UINT message, HWND owner)
    : BCPacketSocket(message, owner, settings, peer) {
  // No B_SOCKET_ADDED here, unlike the other constructor: who is calling is known only after the
  // first frame, when CompleteFrame reports the socket as identified or added.
  m_state = SOCKET_STATE_ACCEPTED;
  m_lastActivity = GetTickCount();
}

BCTcpSocket::~BCTcpSocket() {
  // The window may already be gone when the socket is destroyed, hence the test.
  if (IsWindow(m_window)) Report(B_SOCKET_REMOVED, reinterpret_cast<LPARAM>(this));
}

int BCTcpSocket::CreateHandle(UINT port) {
  if (!Create(port, SOCK_STREAM, kStreamEvents, nullptr)) return 0;
  ULONG nonBlocking = 1;
  if (g_SocketApi.ioctlsocket(m_hSocket, FIONBIO, &nonBlocking) == SOCKET_ERROR) {
    Close();
    return 0;
  }
  return 1;
}

void BCTcpSocket::Reset() {
  BCPacketSocket::Reset();
  DropReadAhead();
  m_readPhase = 0;
  m_helloExpected = 0;
  m_lastActivity = 0;
  m_giveUpMark = 0;
}

DWORD BCTcpSocket::GetPeerUin() const { return m_peer ? m_peer->m_number : 0; }

// --- connecting ------------------------------------------------------------------------

int BCTcpSocket::ConnectTo(int keepAlive) {
  // The address is copied out of m_peer because Retarget may later replace it for this attempt
  // without touching the peer's own record.
  m_keepAlive = keepAlive;
  m_lastActivity = GetTickCount();
  m_peerPort = static_cast<DWORD>(m_peer->m_connectPort);
  m_peerIp = m_peer->m_ip;
  m_peerRealIp = m_peer->m_realIp;
  m_peerConnection = m_peer->m_connection;
  return StartConnection();
}

// Returns 0 when the attempt is under way, which may only mean waiting for the other side; other
// values mean it cannot start. The route follows from both sides' m_connection, where an own value
// of 2 goes through the SOCKS proxy.
int BCTcpSocket::StartConnection() {
  const BCPeerAddress& own = m_settings->m_address;
  DWORD ownPort = static_cast<DWORD>(own.m_port);
  // This test comes first, so two peers behind the same address connect directly whatever their
  // connection kinds are.
  if (m_peerIp == own.m_ip) {
    m_socksCommand = SOCKS_DIRECT;
    m_step = SOCKS_STEP_DIRECT;
    return Connect();
  }
  if (m_peerConnection == 1) {
    if (own.m_connection == 1) return CONNECT_IMPOSSIBLE;
    if (own.m_connection == 2) {
      m_socksCommand = SOCKS_BIND;
      m_step = SOCKS_STEP_PROXIED;
      return Connect();
    }
    // Nothing is dialled in this case: the peer is asked to connect to this side, and the socket
    // waits for him.
    m_state = SOCKET_STATE_AWAITING_PEER;
    return SendReverseRequest(own.m_ip, ownPort, own.m_connection);
  }
  if (m_peerConnection == 2) {
    if (own.m_connection == 1) {
      m_state = SOCKET_STATE_AWAITING_ADDRESS;
      return SendReverseRequest(own.m_ip, ownPort, own.m_connection);
    }
    if (own.m_connection == 2) {
      // With 2 on both sides the request names the proxy's address and kind 1, and no connect is
      // made yet. The socket waits in SOCKET_STATE_AWAITING_ADDRESS; Retarget takes the new
      // address and starts again from the top.
      m_socksCommand = SOCKS_CONNECT;
      m_step = SOCKS_STEP_PROXIED;
      m_state = SOCKET_STATE_AWAITING_ADDRESS;
      return SendReverseRequest(m_settings->m_socksProxyAddress, ownPort, 1);
    }
    m_state = SOCKET_STATE_AWAITING_PEER;
    return SendReverseRequest(own.m_ip, ownPort, own.m_connection);
  }
  if (own.m_connection == 2) {
    m_socksCommand = SOCKS_CONNECT;
    m_step = SOCKS_STEP_PROXIED;
  } else {
    m_socksCommand = SOCKS_DIRECT;
    m_step = SOCKS_STEP_DIRECT;
  }
  return Connect();
}

int BCTcpSocket::Connect() {
  SOCKADDR_IN to{};
  to.sin_family = AF_INET;
  if (m_socksCommand != SOCKS_DIRECT) {
    to.sin_addr.s_addr = m_settings->m_socksProxyAddress;
    to.sin_port = g_SocketApi.htons(static_cast<USHORT>(m_settings->m_socksPort));
  } else {
    // A peer sharing this side's address is dialled at his real one, unless m_useGivenIp is set.
    // After Retarget both fields hold the same address, so the choice then makes no difference.
    bool inside = m_peerIp == m_settings->m_address.m_ip && m_settings->m_useGivenIp == 0;
    to.sin_addr.s_addr = inside ? m_peerRealIp : m_peerIp;
    to.sin_port = g_SocketApi.htons(static_cast<USHORT>(m_peerPort));
  }
  // Address 0 would reach this machine itself: it is no one's address.
  if (to.sin_addr.s_addr == 0) return -1;
  m_state = SOCKET_STATE_CONNECTING;
  if (g_SocketApi.connect(m_hSocket, reinterpret_cast<SOCKADDR*>(&to), sizeof to) != SOCKET_ERROR) return 0;
  // On a non-blocking socket WSAEWOULDBLOCK is the usual answer to connect; the outcome follows as
  // FD_CONNECT.
  return g_SocketApi.WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
}

// Nothing is written to this socket: the request goes to the window as a packet. Its header fields
// are borrowed, m_requestId for the peer's protocol version and m_sequence for the low 16 bits of
// the own manager port. The activity time is renewed, so the idle limit counts from the request.
int BCTcpSocket::SendReverseRequest(DWORD ip, DWORD port, BYTE connection) {
  auto* request = new BCPacket;
  request->m_requestId = m_peer->m_protocolVersion;
  request->m_sequence = static_cast<WORD>(m_settings->m_address.m_managerPort);
  request->WriteInt(static_cast<std::int32_t>(m_peer->m_number));
  request->WriteInt(static_cast<std::int32_t>(ip));
  request->WriteInt(static_cast<std::int32_t>(port));
  request->WriteByte(connection);
  request->WriteInt(m_peer->m_managerPort);
  m_lastActivity = GetTickCount();
  Report(B_SOCKET_REVERSE, reinterpret_cast<LPARAM>(request));
  return 0;
}

void BCTcpSocket::OnConnect(int error) {
  // CheckIdle and FailConnect also end up here, and this test keeps them from failing a connection
  // that is already up. SOCKET_STATE_BOUND_REACHED is not among the states, so an attempt still
  // waiting for the peer's hello can time out.
  if (m_state == SOCKET_STATE_ACCEPTED || m_state == SOCKET_STATE_CONNECTED) return;
  if (error) {
    OnConnected(CONNECT_FAILED);
    return;
  }
  if (m_socksCommand == SOCKS_DIRECT) {
    if (SendHelloFrame()) {
      m_state = SOCKET_STATE_CONNECTED;
      OnConnected(CONNECT_OK);
    }
    return;
  }
  SendProxyOpening();
}

int BCTcpSocket::SendHelloFrame() {
  // Peers of version 1 or lower know no hello, so having nothing to send counts as success.
  if (m_peer->m_protocolVersion <= 1) return 1;
  const BCPeerAddress& own = m_settings->m_address;
  // The body is 26 bytes: 1 + 2 + 2 + 4 + 4 + 4 + 4 + 1 + 4. CheckHelloFrame reads the fields in
  // this same order, so the two must change together.
  m_send.WriteByte(HELLO_LEAD);
  m_send.WriteShort(static_cast<std::int16_t>(own.m_protocolVersion));
  m_send.WriteShort(own.m_protocolVersion2);
  m_send.WriteInt(m_settings->m_address.m_managerPort);
  m_send.WriteInt(static_cast<std::int32_t>(own.m_number));
  m_send.WriteInt(static_cast<std::int32_t>(own.m_ip));
  m_send.WriteInt(static_cast<std::int32_t>(own.m_realIp));
  m_send.WriteByte(own.m_connection);
  m_send.WriteInt(own.m_port);
  return QueuePacket(0, 1);
}

// --- SOCKS -----------------------------------------------------------------------------

void BCTcpSocket::SendProxyOpening() {
  if (m_settings->m_socksVersion == 4) {
    m_send.WriteByte(4);
    m_send.WriteByte(static_cast<BYTE>(m_socksCommand));
    WriteNetPort(m_send, m_peerPort);
    WriteStoredIp(m_send, m_peerIp);
    // The user id of a SOCKS4 request ends with a zero byte; the length 2 takes in the terminator
    // of the literal.
    m_send.WriteBytes("a", 2);
    m_expected = kSocks4ReplyLength;
  } else {
    m_send.WriteByte(5);
    m_send.WriteByte(1);
    m_send.WriteByte(m_settings->m_socksAuthentication ? kMethodPassword : kMethodNone);
    m_expected = kSocks5MethodReplyLength;
  }
  // SOCKS4 has no separate greeting but uses this step too, so a refusal of its request is
  // reported as CONNECT_FAILED.
  if (QueuePacket(0, 0)) m_step = SOCKS_STEP_GREETING_SENT;
}

void BCTcpSocket::SendSocks5Password() {
  // A missing name or password is sent as an empty one, with length byte 0.
  const char* user = m_settings->m_socksUser ? m_settings->m_socksUser : "";
  const char* password = m_settings->m_socksPassword ? m_settings->m_socksPassword : "";
  size_t userLength = std::strlen(user), passwordLength = std::strlen(password);
  if (userLength > 255 || passwordLength > 255) {
    FailNegotiation();  // longer than the sub-negotiation can carry
    return;
  }
  m_send.WriteByte(1);
  m_send.WriteByte(static_cast<BYTE>(userLength));
  m_send.WriteBytes(user, static_cast<int>(userLength));
  m_send.WriteByte(static_cast<BYTE>(passwordLength));
  m_send.WriteBytes(password, static_cast<int>(passwordLength));
  m_expected = kSocks5PasswordReplyLength;
  if (QueuePacket(0, 0)) m_step = SOCKS_STEP_PASSWORD_SENT;
}

void BCTcpSocket::SendSocks5Request() {
  m_send.WriteByte(5);
  m_send.WriteByte(static_cast<BYTE>(m_socksCommand));
  m_send.WriteByte(0);
  // Address type 1 is IPv4. The answer is then expected to be 10 bytes: 4 of header, 4 of address
  // and 2 of port.
  m_send.WriteByte(1);
  WriteStoredIp(m_send, m_peerIp);
  WriteNetPort(m_send, m_peerPort);
  m_expected = kSocks5ReplyLength;
  if (QueuePacket(0, 0)) m_step = SOCKS_STEP_REQUEST_SENT;
}

void BCTcpSocket::OnReceive(int error) {
  if (m_state == SOCKET_STATE_ACCEPTED || m_state == SOCKET_STATE_BOUND_REACHED ||
      m_state == SOCKET_STATE_CONNECTED) {
    ReadFrames(error);
    return;
  }
  if (error || m_expected <= 0) return;
  // The position of m_receive counts the bytes of the reply already in. If 4 of 10 bytes come
  // first, the next notice finds Tell() at 4, leaves the stream as it is and asks for the other 6.
  if (m_receive.Tell() == 0 && !ShapeReceive(m_expected)) return;
  int have = m_receive.Tell();
  int r = ReceiveInto(have, m_expected - have);
  if (r <= 0) return;  // would block: wait; closed or failed: FD_CLOSE reports
  m_receive.Seek(have + r);
  if (have + r < m_expected) return;
  m_receive.Seek(0);
  HandleProxyReply();
  // Rewound so that the next reply starts at 0. A BIND gets two replies of the same length, so
  // m_expected stays valid for the second.
  m_receive.Seek(0);
}

void BCTcpSocket::HandleProxyReply() {
  BYTE reply[kSocks5ReplyLength] = {};
  std::memcpy(reply, m_receive.GetBuffer(), static_cast<size_t>(m_expected));
  if (m_settings->m_socksVersion == 4) {
    HandleSocks4Reply(reply);
  } else {
    HandleSocks5Reply(reply);
  }
}

void BCTcpSocket::HandleSocks4Reply(const BYTE* reply) {
  if (reply[1] != kSocks4Granted) {
    TRACE("SOCKS4 request refused: %d\n", reply[1]);
    FailNegotiation();
    return;
  }
  if (m_socksCommand == SOCKS_CONNECT) {
    // The first reply to a BIND names the address the proxy listens on, the second says that the
    // peer has come; m_step tells them apart.
    ConnectedThroughProxy();
  } else if (m_step == SOCKS_STEP_BIND_ANNOUNCED) {
    BoundPeerArrived();
  } else {
    BindAnnounced(StoredIp(reply + 4), NetPort(reply + 2));
  }
}

void BCTcpSocket::HandleSocks5Reply(const BYTE* reply) {
  // The password reply is exempt because its first byte is the version of the sub-negotiation, 1,
  // and not 5.
  if (reply[0] < 5 && m_step != SOCKS_STEP_PASSWORD_SENT) {
    FailNegotiation();
    return;
  }
  switch (m_step) {
    case SOCKS_STEP_GREETING_SENT: {
      // Only the method offered is an acceptance; 0xFF is a refusal.
      BYTE offered = m_settings->m_socksAuthentication ? kMethodPassword : kMethodNone;
      if (reply[1] != offered) {
        TRACE("SOCKS5 method refused: %d\n", reply[1]);
        FailNegotiation();
      } else if (offered == kMethodPassword) {
        SendSocks5Password();
      } else {
        SendSocks5Request();
      }
      return;
    }
    case SOCKS_STEP_PASSWORD_SENT:
      if (reply[0] != 1 || reply[1] != 0) {
        TRACE("SOCKS5 user name and password refused\n");
        FailNegotiation();
        return;
      }
      SendSocks5Request();
      return;
    case SOCKS_STEP_REQUEST_SENT:
      // Byte 3 is the address type. Any but IPv4 is refused, as the fixed reply length and the
      // offsets 4 and 8 below hold for IPv4 alone.
      if (reply[1] != 0 || reply[3] != 1) {
        TRACE("SOCKS5 request refused: %d\n", reply[1]);
        FailNegotiation();
        return;
      }
      if (m_socksCommand == SOCKS_CONNECT) {
        ConnectedThroughProxy();
      } else {
        BindAnnounced(StoredIp(reply + 4), NetPort(reply + 8));
      }
      return;
    case SOCKS_STEP_BIND_ANNOUNCED:
      if (reply[1] != 0) {
        FailNegotiation();
        return;
      }
      BoundPeerArrived();
      return;
    default:
      return;
  }
}

void BCTcpSocket::ConnectedThroughProxy() {
  // The state changes before the hello is sent, so that whatever arrives from now on is read as
  // frames and no longer as a proxy reply.
  m_state = SOCKET_STATE_CONNECTED;
  m_step = SOCKS_STEP_DIRECT;
  if (SendHelloFrame()) OnConnected(CONNECT_OK);
}

void BCTcpSocket::BindAnnounced(DWORD ip, DWORD port) {
  m_step = SOCKS_STEP_BIND_ANNOUNCED;
  m_state = SOCKET_STATE_AWAITING_PEER;
  m_boundPort = port;
  m_boundIp = ip;
  // A proxy may announce address 0, meaning its own; the peer is then given the proxy's configured
  // address.
  SendReverseRequest(m_boundIp ? m_boundIp : m_settings->m_socksProxyAddress, m_boundPort, 4);
}

void BCTcpSocket::BoundPeerArrived() {
  m_state = SOCKET_STATE_BOUND_REACHED;
  m_step = SOCKS_STEP_DIRECT;
  // With m_helloExpected set the result is reported at once, as for BCConnectingSocket, which
  // reads no frames. Otherwise OnConnected waits until CompleteFrame has checked the peer's hello.
  if (SendHelloFrame() && m_helloExpected) OnConnected(CONNECT_OK);
}

int BCTcpSocket::NegotiationCloseCode() const {
  // A proxy that ends the talk after the greeting or the password has
  // refused this side; later, the request itself failed.
  return m_step == SOCKS_STEP_GREETING_SENT || m_step == SOCKS_STEP_PASSWORD_SENT ? CONNECT_FAILED
                                                                                  : CONNECT_NEGOTIATION_CLOSED;
}

void BCTcpSocket::FailNegotiation() {
  int code = NegotiationCloseCode();
  Close();
  m_state = SOCKET_STATE_IDLE;
  OnConnected(code);
  // Cleared last, so OnConnected still finds the peer's number.
  if (m_peer) m_peer->m_number = 0;
}

// --- frames ------------------------------------------------------------------------------

bool BCTcpSocket::ShapeReceive(int length) {
  try {
    int capacity = m_receive.GetSize();
    // Grow takes a difference, which may be negative: going from 10 bytes to 2 passes -8. The
    // stream thus has exactly the size of the frame or reply to come.
    if (capacity != length) m_receive.Grow(length - capacity);
  } catch (const ZCException&) {
    return false;
  }
  m_receive.Seek(0);
  return true;
}

int BCTcpSocket::ReceiveInto(int have, int want) {
  return Receive(m_receive.GetBuffer() + have, want, 0);
}

int BCTcpSocket::LostFrame() { return FrameFailed(1); }

int BCTcpSocket::FrameFailed(int error) {
  bool pending = m_state == SOCKET_STATE_ACCEPTED;  // OnPacket may reset the state
  OnPacket(error);
  // Not identified yet, it belongs to no one but the pending list: without
  // this its owner would keep it as long as it lives.
  if (pending) Report(B_SOCKET_REMOVED, reinterpret_cast<LPARAM>(this));
  return -1;
}

// Returns 1 when at least one frame was completed, 0 when more data must come first, and -1 when
// the connection is lost. OnClose relies on this to know when to stop reading.
int BCTcpSocket::ReadFrames(int error) {
  TRACE("Reading frames of %lu, phase %d\n", static_cast<unsigned long>(m_hSocket), m_readPhase);
  if (error) return FrameFailed(error);
  if (ReadingAhead()) return ReadAhead();
  if (m_readPhase < 2) {
    int r = ReadFrameLength();
    if (r <= 0) return r;
  }
  return ReadFrameBody();
}

int BCTcpSocket::Counted(int received) {
  // Callers ask for WSAGetLastError after this returns, so nothing here may call Winsock.
  ++m_receiveCalls;
  return received;
}

// 1 once the whole length is in and the receive stream shaped for the body.
int BCTcpSocket::ReadFrameLength() {
  BYTE length[2];
  int want = m_readPhase == 0 ? 2 : 1;
  int r = Counted(Receive(length, want, 0));
  if (r == 0) return LostFrame();
  if (r < 0) return g_SocketApi.WSAGetLastError() == WSAEWOULDBLOCK ? 0 : LostFrame();
  if (m_readPhase == 0) {
    // The length comes low byte first and may arrive split. For 2C 01, a lone 2C is kept and phase
    // 1 waits for the other byte; then 0x2C | 0x01 << 8 gives 300.
    m_expected = length[0];
    if (r == 1) {
      m_readPhase = 1;
      return 0;
    }
    m_expected |= length[1] << 8;
  } else {
    m_expected |= length[0] << 8;
  }
  m_readPhase = 2;
  // A frame of length 0 cannot be told from a lost connection.
  if (m_expected == 0 || !ShapeReceive(m_expected)) return LostFrame();
  return 1;
}

int BCTcpSocket::ReadFrameBody() {
  // Tell() is the number of body bytes already in, so a body may take several notices. A receive
  // that would block leaves the position as it was.
  int have = m_receive.Tell();
  int r = Counted(ReceiveInto(have, m_expected - have));
  if (r == 0) return LostFrame();
  if (r < 0) return g_SocketApi.WSAGetLastError() == WSAEWOULDBLOCK ? 0 : LostFrame();
  m_receive.Seek(have + r);
  if (have + r < m_expected) return 0;
  return CompleteFrame();
}

// --- reading ahead ---------------------------------------------------------------------

namespace {
// What one receive may take: many small frames, or a few of the largest.
constexpr size_t kAheadBytes = size_t{256} << 10;
// A frame longer than this, caught half in, is finished straight into the
// receive stream instead of the buffer: its bytes are copied once less.
constexpr int kStraightFrame = 8192;
// Receives for one notice; data left behind brings the next one.
constexpr int kAheadReceives = 2;
}  // namespace

void BCTcpSocket::OnReadNotice(int error) {
  if (ReadingAhead()) {
    OnReceive(error);
  } else {
    BCPacketSocket::OnReadNotice(error);
  }
}

bool BCTcpSocket::ReadingAhead() const {
  // Asked again after each frame is handled, since a handler may close the socket or change its
  // state. While a hello is due, frames are read one at a time, because CompleteFrame must judge
  // that one first.
  return m_readAhead && m_state == SOCKET_STATE_CONNECTED && !m_helloExpected && m_hSocket != INVALID_SOCKET;
}

// An override that returns true has dealt with the frame itself, and OnPacket is not called for
// it. The pointer leads into m_ahead and holds only until the next receive.
bool BCTcpSocket::TakeFrame(BYTE*, int) { return false; }

void BCTcpSocket::DropReadAhead() { m_aheadStart = m_aheadEnd = 0; }

int BCTcpSocket::ReadAhead() {
  bool took = false;
  for (int round = 0; round < kAheadReceives; ++round) {
    if (m_readPhase != 0) {
      // A long frame begun in TakeBuffered is finished first; the read-ahead buffer is empty
      // meanwhile, so the order of the frames is kept.
      int r = ReadFrameBody();
      if (r <= 0) return r < 0 ? r : (took ? 1 : 0);
      took = true;
      if (!ReadingAhead()) return 1;
      continue;
    }
    if (m_ahead.size() < kAheadBytes) m_ahead.resize(kAheadBytes);
    if (m_aheadStart > 0) {
      // What is left is less than a frame: it moves to the front.
      std::memmove(m_ahead.data(), m_ahead.data() + m_aheadStart, m_aheadEnd - m_aheadStart);
      m_aheadEnd -= m_aheadStart;
      m_aheadStart = 0;
    }
    // Never 0, which matters because a receive of 0 bytes would look like a closed connection.
    // TakeBuffered leaves at most 2 + 8191 bytes behind, a frame of up to kStraightFrame one byte
    // short, against a buffer of 262144.
    const int room = static_cast<int>(m_ahead.size() - m_aheadEnd);
    int r = Counted(Receive(m_ahead.data() + m_aheadEnd, room, 0));
    if (r == 0) return LostFrame();
    if (r < 0) return g_SocketApi.WSAGetLastError() == WSAEWOULDBLOCK ? (took ? 1 : 0) : LostFrame();
    m_aheadEnd += static_cast<size_t>(r);
    int t = TakeBuffered();
    if (t < 0) return -1;
    took = took || t > 0;
    if (!ReadingAhead()) return took ? 1 : 0;
    // Less than the room: the socket had no more. What comes meanwhile
    // brings a notice of its own; another receive now would only find
    // nothing.
    if (r < room) break;
  }
  return took ? 1 : 0;
}

// Hands on the whole frames in the buffer. With 03 00, three body bytes and then 05 00, the first
// frame is taken and m_aheadStart moves to 5; the lone length stays for the next receive.
int BCTcpSocket::TakeBuffered() {
  bool took = false;
  while (m_aheadEnd - m_aheadStart >= 2) {
    BYTE* at = m_ahead.data() + m_aheadStart;
    int length = at[0] | (at[1] << 8);
    // A frame of length 0 cannot be told from a lost connection.
    if (length == 0) {
      DropReadAhead();
      LostFrame();
      return -1;
    }
    size_t have = m_aheadEnd - m_aheadStart - 2;
    if (have < static_cast<size_t>(length)) {
      if (length <= kStraightFrame) break;
      // The rest of a long frame goes straight into the receive stream.
      if (!ShapeReceive(length)) {
        DropReadAhead();
        LostFrame();
        return -1;
      }
      std::memcpy(m_receive.GetBuffer(), at + 2, have);
      m_receive.Seek(static_cast<int>(have));
      m_expected = length;
      m_readPhase = 2;
      DropReadAhead();
      break;
    }
    // The frame is counted as taken before its handler runs. A handler that resets the socket sets
    // both marks to 0, and moving the start after that would put it past the end. The pointer at
    // stays good, as DropReadAhead clears the marks and not the bytes.
    m_aheadStart += 2 + static_cast<size_t>(length);
    if (m_aheadStart == m_aheadEnd) DropReadAhead();
    took = true;
    m_expected = length;
    if (!TakeFrame(at + 2, length)) {
      if (!ShapeReceive(length)) {
        DropReadAhead();
        LostFrame();
        return -1;
      }
      std::memcpy(m_receive.GetBuffer(), at + 2, static_cast<size_t>(length));
      CompleteFrame();
    }
    if (!ReadingAhead()) {
      // The handler has closed or changed the connection, so the bytes left belong to the former
      // one and must not be read as its successor's.
      DropReadAhead();
      return 1;
    }
  }
  return took ? 1 : 0;
}

int BCTcpSocket::CompleteFrame() {
  m_receive.Seek(0);
  // The phase is reset before any handler runs, so the next read starts with a new length.
  m_readPhase = 0;
  bool tryHello = m_state == SOCKET_STATE_ACCEPTED || m_state == SOCKET_STATE_BOUND_REACHED || m_helloExpected;
  if (!tryHello) {
    OnPacket(0);
    m_receive.Seek(0);
    return 1;
  }
  bool helloWasExpected = m_helloExpected != 0;
  // Only one frame is tried as a hello, whether it turns out to be one or not.
  m_helloExpected = 0;
  if (CheckHelloFrame()) {
    if (m_state == SOCKET_STATE_BOUND_REACHED) {
      m_state = SOCKET_STATE_CONNECTED;
      OnConnected(CONNECT_OK);
    } else if (!helloWasExpected) {
      // The state stays SOCKET_STATE_ACCEPTED after this report; the window learns here whose
      // connection it is.
      Report(B_SOCKET_IDENTIFIED, reinterpret_cast<LPARAM>(this));
    }
  } else {
    // A first frame that is no hello is an ordinary packet: the socket counts as connected and the
    // frame is passed on from its first byte.
    if (!helloWasExpected) Report(B_SOCKET_ADDED, reinterpret_cast<LPARAM>(this));
    m_state = SOCKET_STATE_CONNECTED;
    m_receive.Seek(0);
    OnPacket(0);
  }
  m_receive.Seek(0);
  return 1;
}

int BCTcpSocket::CheckHelloFrame() {
  if (m_expected != HELLO_FRAME_LENGTH || m_receive.GetBuffer()[0] != HELLO_LEAD) {
    m_receive.Seek(0);
    return 0;
  }
  try {
    m_receive.Seek(1);
    m_peer->m_protocolVersion = static_cast<WORD>(m_receive.ReadShort());
    m_peer->m_protocolVersion2 = m_receive.ReadShort();
    m_peer->m_managerPort = m_receive.ReadInt();
    m_peer->m_number = static_cast<DWORD>(m_receive.ReadInt());
    m_peer->m_ip = static_cast<DWORD>(m_receive.ReadInt());
    m_peer->m_realIp = static_cast<DWORD>(m_receive.ReadInt());
    m_peer->m_connection = m_receive.ReadByte();
    m_peer->m_connectPort = m_receive.ReadInt();
    // The hello carries one port, which serves as both the peer's port and the one to connect to.
    m_peer->m_port = m_peer->m_connectPort;
  } catch (const ZCException&) {
    m_receive.Seek(0);
    return 0;
  }
  return 1;
}

void BCTcpSocket::SendKeepAlive() {}

// --- closing and hand-over -------------------------------------------------------------

void BCTcpSocket::OnClose(int error) {
  TRACE("Socket %lu closed in state %d\n", static_cast<unsigned long>(m_hSocket), m_state);
  if (m_state == SOCKET_STATE_CONNECTED) {
    // Frames that came in before the close are still delivered. When the reading reaches the end
    // of the stream it calls OnPacket(1), so a handler may see that and OnClosed for the same
    // close.
    while (m_hSocket != INVALID_SOCKET && ReadFrames(0) == 1) {
    }
    OnClosed(error);
    m_state = SOCKET_STATE_IDLE;
    return;
  }
  if (m_state == SOCKET_STATE_ACCEPTED) {
    Report(B_SOCKET_REMOVED, reinterpret_cast<LPARAM>(this));
    return;
  }
  // Closed before it was up: the attempt has failed, and the code depends on how far the proxy
  // talk had got.
  OnConnected(NegotiationCloseCode());
  if (m_peer) m_peer->m_number = 0;
  m_state = SOCKET_STATE_IDLE;
}

// Starts the attempt over towards another address on the same object. Data queued or half read for
// the old route is dropped first, or it would be mixed into the new one.
void BCTcpSocket::Retarget(DWORD ip, DWORD port, BYTE connection) {
  m_peerIp = ip;
  m_peerRealIp = ip;
  m_peerPort = port;
  m_peerConnection = connection;
  m_send.Seek(0);
  m_receive.Seek(0);
  m_queue.clear();
  DropGathered();
  m_queuedMark = 0;
  m_bodySent = 0;
  m_expected = 0;
  m_readPhase = 0;
  DropReadAhead();
  m_helloExpected = 1;
  m_state = SOCKET_STATE_IDLE;
  m_lastActivity = GetTickCount();
  // An address that cannot be reached ends the attempt now: nothing would
  // ever report on it again.
  if (StartConnection() != 0) OnConnect(CONNECT_FAILED);
}

void BCTcpSocket::AttachAccepted(SOCKET handle) {
  // The own handle is closed and its read-ahead bytes dropped before the new handle comes in.
  // FD_CONNECT is left out, as the new handle is already connected, and no hello is sent or
  // awaited.
  Close();
  DropReadAhead();
  Attach(handle, FD_READ | FD_WRITE | FD_CLOSE);
  m_helloExpected = 0;
  m_state = SOCKET_STATE_CONNECTED;
  OnConnected(CONNECT_OK);
}

void BCTcpSocket::CheckIdle() {
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 it
  // gives 512 ms.
  if (GetTickCount() - m_lastActivity > IDLE_ATTEMPT_MS) OnConnect(CONNECT_FAILED);
}

void BCTcpSocket::FailConnect() { OnConnect(CONNECT_FAILED); }

int BCTcpSocket::CountTry() {
  // A mark of 0 means no counting. From a mark of 1 the first call makes it 2 and returns 1.
  if (m_giveUpMark == 0) return 0;
  ++m_giveUpMark;
  return m_giveUpMark >= 2 ? 1 : 0;
}

// --- the connecting socket -------------------------------------------------------------------

BCConnectingSocket::BCConnectingSocket(UINT message, HWND owner, BCConnectionSettings* settings, BCPeerAddress* peer)
    : BCTcpSocket(message, owner, settings, peer) {
  // Makes BoundPeerArrived report success at once, without waiting for a hello this class would
  // not read.
  m_helloExpected = 1;
}

void BCConnectingSocket::OnConnected(int code) {
  if (code != CONNECT_OK) {
    Report(B_SOCKET_FAILED, reinterpret_cast<LPARAM>(this));
  } else if (m_peer->m_protocolVersion > 1) {
    // For newer peers the hello is already queued by now; an old one gets his handshake first, and
    // B_SOCKET_READY then waits for OnSent.
    Report(B_SOCKET_READY, reinterpret_cast<LPARAM>(this));
  } else {
    SendOldHandshake();
  }
}

void BCConnectingSocket::SendOldHandshake() {
  DWORD own = m_settings->m_address.m_number;
  m_send.WriteInt(static_cast<std::int32_t>(own));
  m_send.WriteShort(4);
  m_send.WriteShort(2020);
  m_send.WriteShort(static_cast<std::int16_t>(0xFFFF));
  m_send.WriteInt(static_cast<std::int32_t>(own));
  // Tag 1 marks the handshake for OnSent; the hello and the proxy messages go out with tag 0 and
  // report nothing there.
  QueuePacket(1, 1);
}

void BCConnectingSocket::OnSent(DWORD tag, int error) {
  if (tag == 1) Report(error ? B_SOCKET_FAILED : B_SOCKET_READY, reinterpret_cast<LPARAM>(this));
}

void BCConnectingSocket::OnClosed(int) { Report(B_SOCKET_FAILED, reinterpret_cast<LPARAM>(this)); }

void BCConnectingSocket::OnPacket(int) {}

// Reads nothing, so what the peer sends stays in the system's receive buffer for whoever reads the
// handle next. The 0 also ends the loop in OnClose at once.
int BCConnectingSocket::ReadFrames(int) { return 0; }

void BCConnectingSocket::SendKeepAlive() {}
