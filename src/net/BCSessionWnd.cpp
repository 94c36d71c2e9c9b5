/*
 * Runs the server session from posted messages: requests come in, and results go to the user
 * interface as events. A connect request passes through up to three lookups (proxy, server, own
 * host) before the path is made; once the path is ready the timer starts, and the log-in reply
 * releases the commands parked until then. A command that was sent stays in m_ackQueue, where the
 * timer resends it until it is acknowledged or its tries run out. A failure on a made path goes
 * through DropConnection, which tears the session down, settles the pending commands and then
 * reports.
 */
#include "net/BCSessionWnd.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/BCPrefs.h"
#include "net/BCServerSocket.h"
#include "net/BCSessionCodes.h"
#include "net/BCSocketApi.h"
#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinMessages.h"
#include "platform/system/WinRand.h"
#include "platform/system/WinTrace.h"

namespace {

constexpr int kHostBuffer = 260;
constexpr int kHostNameBuffer = 100;
// The log-in reply's session words start after 16 bytes for the user interface.
constexpr std::int32_t kLoginWordsOffset = 16;

// The copy comes from strdup, so it must be released with free, not delete.
char* CopyText(const char* text) { return text ? strdup(text) : nullptr; }

// The old text is freed before the new one is copied, so text must not point into the field
// itself.
void ReplaceText(char*& field, const char* text) {
  std::free(field);
  field = CopyText(text);
}

// Two nulls are equal, but a null differs from an empty text.
bool SameText(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

// A dotted address gives its value (network order), anything else 0.
DWORD DottedAddress(const char* host) {
  if (!host || !*host) return 0;
  // A single character other than a digit or dot makes this a name, which needs a lookup.
  for (const char* p = host; *p; ++p)
    if (!(*p == '.' || (*p >= '0' && *p <= '9'))) return 0;
  const ULONG address = g_SocketApi.inet_addr(host);
  // inet_addr reports failure as all ones; folding that into 0 leaves callers one value to test.
  return address == 0xFFFFFFFFu ? 0 : address;
}

DWORD FirstAddress(const HOSTENT* host) {
  if (!host || !host->h_addr_list || !host->h_addr_list[0]) return 0;
  // The list holds raw bytes in network order with no promise of alignment, hence the memcpy.
  DWORD address;
  std::memcpy(&address, host->h_addr_list[0], sizeof address);
  return address;
}

}  // namespace

// A machine's own name may resolve to loopback first. A list of loopback and then a LAN address
// gives the LAN address; loopback alone gives 0.
DWORD FirstOutsideAddress(const HOSTENT* host) {
  constexpr BYTE kLoopback[4] = {127, 0, 0, 1};
  if (!host || !host->h_addr_list) return 0;
  for (int i = 0; host->h_addr_list[i]; ++i) {
    if (std::memcmp(host->h_addr_list[i], kLoopback, 4) == 0) continue;
    DWORD address;
    std::memcpy(&address, host->h_addr_list[i], sizeof address);
    return address;
  }
  return 0;
}

BEGIN_MESSAGE_MAP(BCSessionWnd, BCSocketWnd)
  ON_WM_TIMER()
  ON_MESSAGE(WM_SESSION_REQUEST, OnRequest)
  ON_MESSAGE(WM_SESSION_ECHO, OnEcho)
  ON_MESSAGE(WM_HOST_RESOLVED, OnHostResolved)
  ON_MESSAGE(WM_PROXY_HOST_RESOLVED, OnProxyHostResolved)
  ON_MESSAGE(WM_LOCAL_HOST_RESOLVED, OnLocalHostResolved)
END_MESSAGE_MAP()

BCSessionWnd::BCSessionWnd() { m_ackQueue.Spare(&m_keepAlive); }

BCSessionWnd::~BCSessionWnd() {
  CancelLookup();
  delete m_socket;
  m_socket = nullptr;
  m_ackQueue.Reset();  // the keep-alive template is spared
  m_receiveQueue.Reset();
  // Parked packets belong to the window until they are posted again or handed back, so those left
  // are deleted here.
  m_parked.DeleteAll<BCPacket>();
  m_parked.FreeStorage();
  std::free(m_serverHost);
  std::free(m_proxyHost);
  std::free(m_ownHostName);
}

// ---- Requests -------------------------------------------------------------------

LRESULT BCSessionWnd::OnRequest(WPARAM code, LPARAM lParam) {
  // The cast is made for every code but used only where lParam is a packet: a start request
  // carries a window handle, a disconnect its mode and SESSION_REQ_SET_UIN a number.
  auto* packet = reinterpret_cast<BCPacket*>(lParam);
  switch (code) {
    case SESSION_REQ_START: StartSession(reinterpret_cast<HWND>(lParam)); break;
    case SESSION_REQ_CONNECT: ApplyConnectParameters(packet); break;
    case SESSION_REQ_RELAY_READY: OnPathReady(); break;
    case SESSION_REQ_DISCONNECT:
      // Kept commands wait for the next log-in, which sends them again
      // (the server said it does not know this session).
      m_keepCommands = lParam == DISCONNECT_KEEP;
      Disconnect(lParam != DISCONNECT_DISCARD, m_keepCommands ? B_SC_NOT_REGISTERD : B_USER_DISCONNECTED);
      break;
    case SESSION_REQ_SEND:
    case SESSION_REQ_LOGIN: SendCommand(code, packet); break;
    case SESSION_REQ_KEEPALIVE: SendKeepAlive(); break;
    case SESSION_REQ_PERIODIC: SendPeriodic(); break;
    case SESSION_REQ_RECEIVED_ACKED:
    case SESSION_REQ_RECEIVED_ACKED_NOMATCH:
    case SESSION_REQ_RECEIVED: HandleReceived(code, packet); break;
    case SESSION_REQ_SET_UIN: SetOwnUin(static_cast<DWORD>(lParam)); break;
    // The socket's reports of a path that was dropped while they were on
    // the way end nothing more.
    case SESSION_REQ_SOCKS_CLOSED:
      if (m_pathMade) DropConnection(B_SOCKS_CLOSE, SESSION_EVT_CONNECTION_LOST);
      break;
    case SESSION_REQ_SOCKS_AUTH_FAILED:
      if (m_pathMade) DropConnection(B_CONNECT_FAILED, SESSION_EVT_SOCKS_AUTH_FAILED, m_connectRequestId);
      break;
    case SESSION_REQ_PROXY_FAILED:
      if (m_pathMade) DropConnection(B_CONNECT_FAILED, SESSION_EVT_SOCKS5_FAILED, m_connectRequestId);
      break;
    case SESSION_REQ_PROXY_REFUSED:
      if (m_pathMade) DropConnection(B_CONNECT_FAILED, SESSION_EVT_CONNECT_FAILED, m_connectRequestId);
      break;
    // SESSION_REQ_QUIT has no case of its own and ends up here, as does any code not named above.
    default: Quit(); break;
  }
  return 0;
}

LRESULT BCSessionWnd::OnEcho(WPARAM wParam, LPARAM lParam) {
  ::PostMessage(reinterpret_cast<HWND>(wParam), WM_SESSION_ECHO, 0, lParam);
  return 0;
}

// Must be served before the first connect request, which uses m_socket without testing it. A
// second start only changes the window that gets the events, since the socket is made once.
void BCSessionWnd::StartSession(HWND uiWindow) {
  m_uiWindow = uiWindow;
  if (!m_socket) m_socket = new BCServerSocket(m_hWnd, &m_settings, new BCPeerAddress);
}

// The number is kept in the settings and in the acknowledgement template. While it is not 0,
// Disconnect tells a connected server the reason, so it is cleared when a connection ends.
void BCSessionWnd::SetOwnUin(DWORD uin) {
  m_settings.m_address.m_number = uin;
  m_ack.m_uin = uin;
}

// A cancelled lookup writes nothing more into the window's buffer, so the
// thread may end at once.
void BCSessionWnd::Quit() {
  CancelLookup();
  ::PostQuitMessage(0);
}

void BCSessionWnd::PostEvent(WPARAM code, LPARAM value) { ::PostMessage(m_uiWindow, WM_SESSION_EVENT, code, value); }

// Ownership leaves the caller either way: a posted packet belongs to the receiver, and one that
// could not be posted is freed here. The caller must not touch it afterwards.
void BCSessionWnd::PostPacket(WPARAM code, BCPacket* packet) {
  if (!::PostMessage(m_uiWindow, WM_SESSION_EVENT, code, reinterpret_cast<LPARAM>(packet)))
    delete packet;  // nobody to hand it to
}

void BCSessionWnd::PostFailed(BCPacket* packet) { PostPacket(SESSION_EVT_COMMAND_FAILED, packet); }

// ---- Connecting ------------------------------------------------------------------

void BCSessionWnd::ApplyConnectParameters(BCPacket* packet) {
  m_repostedSends = 0;
  CancelLookup();
  SetOwnUin(0);
  m_loggedIn = 0;
  // Kept beyond the packet's life, because the lookups and the connection finish later and their
  // failures must name the attempt they belong to.
  m_connectRequestId = packet->m_requestId;
  bool newProxyHost = false;
  // An exception while reading ends the attempt, and fields read before it keep their new values.
  // The packet is freed on both ways out.
  try {
    ReadConnectPacket(packet, &newProxyHost);
  } catch (const ZCException&) {
    delete packet;
    PostEvent(SESSION_EVT_CONNECT_FAILED, m_connectRequestId);
    return;
  }
  delete packet;
  // Only a new proxy host or an unknown address needs resolving; otherwise the stored address
  // serves again. Both ways of resolving lead to UseProxyAddress, which goes on to the server host
  // itself, hence the return.
  if (m_settings.m_address.m_connection == 2 && newProxyHost) {
    if (DWORD dotted = DottedAddress(m_proxyHost)) UseProxyAddress(dotted);
    else if (!StartLookup(WM_PROXY_HOST_RESOLVED, m_proxyHost)) PostEvent(SESSION_EVT_CONNECT_FAILED, m_connectRequestId);
    return;
  }
  ResolveServerHost();
}

void BCSessionWnd::ReadConnectPacket(BCPacket* packet, bool* newProxyHost) {
  // One buffer serves all the texts, so each must be copied by ReplaceText before the next read
  // overwrites it.
  char text[kHostBuffer];
  packet->Seek(0);
  if (packet->ReadInt() != 0) m_timers.ShortenForQuietAttempt();
  ReplaceText(m_serverHost, packet->ReadStringInto(text, sizeof text));
  const int port = packet->ReadInt();
  m_socket->GetPeerRecord()->m_port = port;
  m_socket->GetPeerRecord()->m_connectPort = port;
  m_timers.SetPeriodicInterval(packet->ReadInt());
  m_settings.m_address.m_connection = packet->ReadByte();
  // The packet's remaining fields are read for connection type 2 alone; for other types the
  // earlier proxy settings stay as they were.
  if (m_settings.m_address.m_connection != 2) return;
  m_settings.m_socksPort = static_cast<DWORD>(packet->ReadInt());
  // The comparison has to come before ReplaceText, which frees the old host. An address of 0 asks
  // for a lookup even when the name is unchanged.
  const char* proxy = packet->ReadStringInto(text, sizeof text);
  *newProxyHost = !SameText(proxy, m_proxyHost) || m_settings.m_socksProxyAddress == 0;
  ReplaceText(m_proxyHost, proxy);
  m_settings.m_socksVersion = packet->ReadByte();
  m_settings.m_socksAuthentication = packet->ReadByte();
  ReplaceText(m_settings.m_socksUser, packet->ReadStringInto(text, sizeof text));
  ReplaceText(m_settings.m_socksPassword, packet->ReadStringInto(text, sizeof text));
}

void BCSessionWnd::UseProxyAddress(DWORD address) {
  m_settings.m_socksProxyAddress = address;
  PostEvent(SESSION_EVT_PROXY_ADDRESS, static_cast<LPARAM>(address));
  ResolveServerHost();
}

// A dotted host goes on at once; a name goes on in OnHostResolved when its answer arrives.
void BCSessionWnd::ResolveServerHost() {
  if (DWORD dotted = DottedAddress(m_serverHost)) {
    m_socket->GetPeerRecord()->m_ip = dotted;
    m_socket->GetPeerRecord()->m_realIp = dotted;
    ResolveOwnHost();
    return;
  }
  if (!StartLookup(WM_HOST_RESOLVED, m_serverHost)) DropConnection(B_CONNECT_FAILED, SESSION_EVT_CONNECT_FAILED, m_connectRequestId);
}

// The own address only tells the user interface what this machine is
// called on the network; a name that cannot be found leaves it 0 and the
// path to the server is made all the same.
void BCSessionWnd::ResolveOwnHost() {
  char name[kHostNameBuffer] = {};
  if (g_SocketApi.gethostname(name, sizeof name) != 0) {
    m_ownAddress = 0;
    CreatePath();
    return;
  }
  // The lookup is skipped while the name is unchanged and its address known. An address of 0 means
  // that none was found last time, so it is tried again.
  if (!SameText(name, m_ownHostName) || m_ownAddress == 0) {
    m_ownAddress = 0;
    ReplaceText(m_ownHostName, name);
    if (!StartLookup(WM_LOCAL_HOST_RESOLVED, m_ownHostName)) CreatePath();
    return;
  }
  CreatePath();
}

void BCSessionWnd::CreatePath() {
  if (m_socket->GetHandle() != INVALID_SOCKET) m_socket->Reset();
  // Set before connecting, because the socket's failure reports are heeded only while this is set;
  // Disconnect clears it. Success is reported later, by SESSION_REQ_RELAY_READY.
  m_pathMade = true;
  if (!m_socket->CreateHandle(0) || m_socket->ConnectTo(1) != 0)
    DropConnection(B_CONNECT_FAILED, SESSION_EVT_CONNECT_FAILED, m_connectRequestId);
}

LRESULT BCSessionWnd::OnHostResolved(WPARAM wParam, LPARAM lParam) {
  // An answer may already be in the message queue when its lookup is cancelled; wParam tells it
  // from the one awaited.
  if (!IsOutstanding(wParam)) return 0;
  // The error is in lParam, and the buffer is read only when there is none.
  const DWORD address = WSAGETASYNCERROR(lParam) ? 0 : FirstAddress(reinterpret_cast<HOSTENT*>(m_lookup));
  if (!address) {
    DropConnection(B_CONNECT_FAILED, SESSION_EVT_CONNECT_FAILED, m_connectRequestId);
    return 0;
  }
  m_socket->GetPeerRecord()->m_ip = address;
  m_socket->GetPeerRecord()->m_realIp = address;
  ResolveOwnHost();
  return 0;
}

LRESULT BCSessionWnd::OnProxyHostResolved(WPARAM wParam, LPARAM lParam) {
  if (!IsOutstanding(wParam)) return 0;
  const DWORD address = WSAGETASYNCERROR(lParam) ? 0 : FirstAddress(reinterpret_cast<HOSTENT*>(m_lookup));
  if (address) UseProxyAddress(address);
  else PostEvent(m_settings.m_socksVersion == 5 ? SESSION_EVT_SOCKS5_FAILED : SESSION_EVT_SOCKS4_FAILED, m_connectRequestId);
  return 0;
}

// Failure here does not end the attempt: the address becomes 0 and the path is made.
LRESULT BCSessionWnd::OnLocalHostResolved(WPARAM wParam, LPARAM lParam) {
  if (!IsOutstanding(wParam)) return 0;
  m_ownAddress = WSAGETASYNCERROR(lParam) ? 0 : FirstOutsideAddress(reinterpret_cast<HOSTENT*>(m_lookup));
  CreatePath();
  return 0;
}

void BCSessionWnd::OnPathReady() {
  // A path given up while its report was on the way is not ready.
  if (!m_socket || !m_socket->IsConnected()) return;
  // The timer runs before the user interface hears of the path, so that
  // one who acts on the report at once finds it running.
  StartTimer();
  auto* ready = new BCPacket(SESSION_EVT_READY, 0);
  // Only the low 16 bits of the id travel: 70000 would be written as 4464.
  ready->WriteShort(static_cast<std::int16_t>(m_connectRequestId));
  ready->WriteInt(static_cast<std::int32_t>(m_ownAddress));
  PostPacket(SESSION_EVT_READY, ready);
}

// ---- Sending ---------------------------------------------------------------------

void BCSessionWnd::SendCommand(WPARAM code, BCPacket* packet) {
  if (code == SESSION_REQ_LOGIN) {
    platform::SRand(static_cast<unsigned>(PlatformTime()));
    if (m_socket)
      m_socket->SetSessionId(static_cast<DWORD>(platform::Rand()) * static_cast<DWORD>(GetTickCount()));
    // A log-in request uses m_sequence to say whether pending commands are kept after a lost
    // connection. It must then be cleared, or the packet would pass below for one already
    // numbered.
    m_keepCommands = packet->m_sequence;
    packet->m_sequence = 0;
  }
  if (!BCServerSocket::FitsDatagram(packet)) {
    // Too long for a datagram: this command fails before it takes a
    // number, and the session goes on.
    PostFailed(packet);
    return;
  }
  // m_repostedSends counts numbered sends waiting in the message queue, so that later commands
  // line up behind them. If A gets number 5 and is posted back during a blocking call, the count
  // is 1; B gets 6 and is posted behind it, making 2. A returns, lowers the count to 1 and goes
  // out, then B lowers it to 0 and follows.
  if (packet->m_sequence == 0) {
    packet->m_sequence = m_ackQueue.NextSequence();
    if (m_repostedSends > 0) {
      PostMessage(WM_SESSION_REQUEST, SESSION_REQ_SEND, reinterpret_cast<LPARAM>(packet));
      ++m_repostedSends;
      return;
    }
  } else if (m_repostedSends > 0) {
    --m_repostedSends;
  }
  if (!m_socket) {
    PostFailed(packet);
    return;
  }
  // Without a connection the command waits in m_parked until the log-in reply posts it again or
  // DisposeOfPending settles it.
  if (!m_socket->IsConnected()) {
    m_parked.Add(packet);
    return;
  }
  if (g_SocketApi.WSAIsBlocking()) {
    PostMessage(WM_SESSION_REQUEST, SESSION_REQ_SEND, reinterpret_cast<LPARAM>(packet));
    ++m_repostedSends;
    return;
  }
  packet->SetTries(0);
  // Queued before sending, so that a failed send hands it on with the rest.
  m_ackQueue.Add(packet);
  // Both 0 and -1 count as failure. The drop may free the packet or hand it on, so it must not be
  // used after this.
  if (m_socket->SendPacket(packet) <= 0) DropConnection(B_ERROR_WRITING_SOCKET, SESSION_EVT_CONNECTION_LOST);
}

void BCSessionWnd::SendKeepAlive() {
  if (!m_socket || !m_socket->IsConnected()) return;
  m_keepAlive.m_sequence = m_ackQueue.NextSequence();
  if (m_socket->SendPacket(&m_keepAlive) <= 0) {
    DropConnection(B_ERROR_WRITING_SOCKET, SESSION_EVT_CONNECTION_LOST);
    return;
  }
  // The one template is reused, so it is taken out before it is added, or it could stand in the
  // queue twice.
  m_ackQueue.Remove(&m_keepAlive);
  m_ackQueue.Add(&m_keepAlive);
  m_keepAliveCounter = 0;
}

// A periodic packet never enters m_ackQueue and its send result is ignored, so a lost one is
// neither resent nor ends the connection.
void BCSessionWnd::SendPeriodic() {
  m_periodic.m_sequence = m_ackQueue.NextSequence();
  if (m_socket && m_socket->IsConnected()) m_socket->SendPacket(&m_periodic);
}

// ---- Timer -----------------------------------------------------------------------

void BCSessionWnd::StartTimer() { m_timer = SetTimer(SESSION_TIMER_ID, m_timers.timerPeriod); }

void BCSessionWnd::StopTimer() {
  if (m_timer) KillTimer(SESSION_TIMER_ID);
  // Zero also tells ApplyLoginReply that there is no running timer to restart.
  m_timer = 0;
}

void BCSessionWnd::OnTimer(UINT_PTR id) {
  if (id != SESSION_TIMER_ID) {
    Default();
    return;
  }
  ServeTimer();
  m_timerTicks.fetch_add(1);
}

void BCSessionWnd::ServeTimer() {
  // True means the connection was dropped, so this tick must send nothing more.
  if (ResendOverdue()) return;
  // While a keep-alive waits for its acknowledgement the resends serve it; a
  // new one would clear its tries, and a silent server would never be noticed.
  if (m_keepAliveCounter >= 0 && !KeepAliveAwaited() && ++m_keepAliveCounter >= m_timers.ticksPerKeepAlive) {
    // With the defaults, the ninth tick gets here: 9 ticks of 5 seconds make the 45-second
    // interval.
    m_keepAliveCounter = 0;
    m_keepAlive.Seek(0);
    m_keepAlive.SetTries(0);
    m_keepAlive.m_uin = m_settings.m_address.m_number;
    PostMessage(WM_SESSION_REQUEST, SESSION_REQ_KEEPALIVE, reinterpret_cast<LPARAM>(&m_keepAlive));
    return;
  }
  // A tick that starts a keep-alive or drops the connection returns earlier, so it does not
  // advance this counter.
  if (m_timers.PeriodicOn() && ++m_periodicCounter >= m_timers.ticksPerPeriodic) {
    m_periodicCounter = 0;
    m_periodic.Seek(0);
    m_periodic.m_uin = m_settings.m_address.m_number;
    PostMessage(WM_SESSION_REQUEST, SESSION_REQ_PERIODIC, reinterpret_cast<LPARAM>(&m_periodic));
  }
}

// Compares addresses, as the queue holds the window's own template and not a copy.
bool BCSessionWnd::KeepAliveAwaited() const {
  for (std::int32_t i = 0; i < m_ackQueue.GetCount(); ++i)
    if (m_ackQueue.GetAt(i) == &m_keepAlive) return true;
  return false;
}

bool BCSessionWnd::ResendOverdue() {
  const std::int32_t now = BCTime().GetSeconds();
  for (std::int32_t i = m_ackQueue.GetCount() - 1; i >= 0; --i) {
    BCPacket* packet = m_ackQueue.GetAt(i);
    const bool keepAlive = packet->m_command == CMD_KEEPALIVE;
    const int timeout = keepAlive ? m_timers.keepAliveTimeout : m_timers.commandTimeout;
    // With a timeout of 10, a packet stamped at second 100 is left alone up to 109 and is overdue
    // from 110.
    if (now - packet->m_sendTime.GetSeconds() < timeout) continue;
    // With a limit of 5 and nothing received meanwhile, five resends go out and the next timeout
    // ends the connection. The drop empties the queue being walked, so the loop must be left at
    // once.
    if (packet->m_tries >= m_timers.triesLimit) {
      DropConnection(keepAlive ? B_KEEPALIVE_ACK : B_MESSAGE_ACK, SESSION_EVT_CONNECTION_LOST);
      return true;
    }
    packet->IncrementTries();
    ++g_StatsPacketsResent;
    // The next keep-alive is counted from this resend.
    if (keepAlive) m_keepAliveCounter = 0;
    if (m_socket->SendPacket(packet) <= 0) {
      DropConnection(B_ERROR_WRITING_SOCKET, SESSION_EVT_CONNECTION_LOST);
      return true;
    }
  }
  return false;
}

// ---- Receiving -------------------------------------------------------------------

void BCSessionWnd::HandleReceived(WPARAM code, BCPacket* packet) {
  if (!m_socket || !m_socket->IsConnected()) {
    // Read before the connection was dropped: it belongs to no session now,
    // and acknowledging it would report the same drop a second time.
    delete packet;
    return;
  }
  // A NOMATCH packet neither restarts the timeouts nor is taken as an acknowledgement, even when
  // its command is SRV_ACK.
  if (code != SESSION_REQ_RECEIVED_ACKED_NOMATCH) {
    RestartPendingTimeouts();
    if (packet->m_command == SRV_ACK) {
      HandleAck(packet);
      return;
    }
  }
  switch (packet->m_command) {
    case SRV_MULTI_PACKET: SplitContainer(packet); return;
    case SRV_LOGIN_REPLY:
      // A repeated reply must not set the timers again, yet it still goes on to QueueAndDeliver to
      // be acknowledged.
      if (m_receiveQueue.IsNew(packet->m_sequence)) ApplyLoginReply(packet);
      break;
    // These commands bypass m_receiveQueue: they are not acknowledged, put in order or checked for
    // duplicates here.
    case 40: case 240: case 250: case 50: case 60: case 70: case 80:
      packet->Seek(0);
      PostPacket(SESSION_EVT_PACKET, packet);
      return;
    default: break;
  }
  QueueAndDeliver(code, packet);
}

void BCSessionWnd::RestartPendingTimeouts() {
  // Any matching packet shows that the server still answers, so only unbroken silence can use up
  // the tries.
  for (std::int32_t i = 0; i < m_ackQueue.GetCount(); ++i) m_ackQueue.GetAt(i)->SetTries(0);
}

void BCSessionWnd::HandleAck(BCPacket* ack) {
  BCPacket* sent = m_ackQueue.RemoveAcked(ack->m_sequence);
  // Nothing is found for a number no longer pending. The keep-alive template must not be posted,
  // because the receiver would free a member of this window.
  if (sent && sent != &m_keepAlive) PostPacket(SESSION_EVT_COMMAND_ACKED, sent);
  delete ack;
  m_acksTaken.fetch_add(1);
}

void BCSessionWnd::SplitContainer(BCPacket* container) {
  if (!m_receiveQueue.IsNew(container->m_sequence)) {
    // Split before: its acknowledgement was lost, or the server would not
    // send it again. It is acknowledged again, like any duplicate.
    const bool acked = SendAck(container);
    delete container;
    if (!acked) DropConnection(B_ERROR_WRITING_SOCKET, SESSION_EVT_CONNECTION_LOST);
    return;
  }
  // The pieces are checked against the container before anything is taken.
  const BYTE* bytes = container->GetBuffer();
  // The data is a count byte, then for each piece a 16-bit length, low byte first, and its bytes.
  // With a count of 2 and lengths 3 and 4, the pieces start at offsets 3 and 8.
  const std::int32_t size = container->GetSize();
  std::vector<std::pair<std::int32_t, int>> pieces;
  std::int32_t at = 1;
  // An empty container gives -1 and is rejected; a count of 0 passes with no pieces.
  const int count = size > 0 ? bytes[0] : -1;
  for (int i = 0; i < count && at + 2 <= size; ++i) {
    const int length = bytes[at] | (bytes[at + 1] << 8);
    at += 2;
    if (length > size - at) break;
    pieces.emplace_back(at, length);
    at += length;
  }
  // Fewer pieces than promised means a length ran past the end. The container is then dropped
  // whole and without acknowledgement.
  if (count < 0 || static_cast<int>(pieces.size()) != count) {
    TRACE("Bad multi-packet\n");
    delete container;
    return;
  }
  if (!SendAck(container)) {
    delete container;
    DropConnection(B_ERROR_WRITING_SOCKET, SESSION_EVT_CONNECTION_LOST);
    return;
  }
  // The pieces are posted as SESSION_REQ_RECEIVED, which is not acknowledged again, since the
  // container's acknowledgement covers them. Their offsets point into the container's buffer, so
  // it is freed last.
  for (auto [offset, length] : pieces) {
    auto* piece = new BCPacket();
    if (piece->ParseServerHeader(bytes + offset, length)) {
      piece->Seek(0);
      PostMessage(WM_SESSION_REQUEST, SESSION_REQ_RECEIVED, reinterpret_cast<LPARAM>(piece));
    } else {
      delete piece;  // shorter than its header
    }
  }
  delete container;
}

void BCSessionWnd::ApplyLoginReply(BCPacket* reply) {
  // A reply shorter than 16 + 8 = 24 bytes leaves these words 0, which makes each timer value fall
  // back to its default.
  WORD words[4] = {0, 0, 0, 0};
  // A received packet holds exactly its data.
  if (reply->GetSize() >= kLoginWordsOffset + 8) {
    reply->Seek(kLoginWordsOffset);
    for (WORD& w : words) w = static_cast<WORD>(reply->ReadShort());
  }
  const DWORD period = m_timers.ApplyLoginReply(words[0], words[1], words[2], words[3]);
  (void)period;
  // A running timer keeps its old period until it is set again.
  if (m_timer && m_timers.timerPeriod != 0) {
    StopTimer();
    StartTimer();
  }
  // Posted oldest first to keep their order. The cleared number makes SendCommand give each a new
  // one.
  while (m_parked.GetCount() > 0) {
    auto* parked = static_cast<BCPacket*>(m_parked.RemoveAt(0));
    parked->m_sequence = 0;
    PostMessage(WM_SESSION_REQUEST, SESSION_REQ_SEND, reinterpret_cast<LPARAM>(parked));
  }
  // Moves the counter from the -1 that Disconnect left, so that keep-alives start.
  m_keepAliveCounter = 0;
  m_loggedIn = 1;
}

void BCSessionWnd::QueueAndDeliver(WPARAM code, BCPacket* packet) {
  const bool acked = code == SESSION_REQ_RECEIVED_ACKED || code == SESSION_REQ_RECEIVED_ACKED_NOMATCH;
  // An SRV_ERROR before log-in is not acknowledged. Acknowledging ahead of the duplicate check
  // lets a packet whose first acknowledgement was lost be answered again.
  if (acked && !(packet->m_command == SRV_ERROR && !m_loggedIn) && !SendAck(packet)) {
    delete packet;
    DropConnection(B_ERROR_WRITING_SOCKET, SESSION_EVT_CONNECTION_LOST);
    return;
  }
  // Only 1 means the queue has taken the packet; otherwise it is still owned here and freed. A
  // negative result ends the session.
  const int taken = m_receiveQueue.Insert(packet);
  if (taken != 1) delete packet;
  if (taken < 0) {
    DropConnection(B_MAX_SERIAL, SESSION_EVT_MAX_SERIAL);
    return;
  }
  m_receiveQueue.DeliverInOrder(DeliverPacket, this);
}

// A static callback for DeliverInOrder, so the window comes in through the untyped pointer. The
// packet then belongs to the user interface.
void BCSessionWnd::DeliverPacket(BCPacket* packet, void* self) {
  packet->Seek(0);
  static_cast<BCSessionWnd*>(self)->PostPacket(SESSION_EVT_PACKET, packet);
}

// The template takes over the received packet's number, by which the server matches it. It does
// not enter m_ackQueue, so it is never resent by the timer.
bool BCSessionWnd::SendAck(BCPacket* received) {
  if (!m_socket) return false;
  m_ack.Seek(0);
  m_ack.m_sequence = received->m_sequence;
  m_ack.m_uin = m_settings.m_address.m_number;
  return m_socket->SendPacket(&m_ack) > 0;
}

// ---- Dropping --------------------------------------------------------------------

void BCSessionWnd::DropConnection(int reason, WPARAM event, LPARAM value) {
  // Tearing down first means that commands handed back as failed reach the user interface before
  // the event that ends the connection.
  Disconnect(1, reason);
  PostEvent(event, value);
}

void BCSessionWnd::Disconnect(int returnPending, int reason) {
  CancelLookup();
  m_pathMade = false;
  if (m_settings.m_address.m_number) {
    // The reason must go out while the socket is still connected and the own number still set;
    // both are gone a few steps later.
    if (m_socket && m_socket->IsConnected()) SendDisconnectReason(reason);
    SetOwnUin(0);
  }
  StopTimer();
  m_loggedIn = 0;
  if (g_SocketApi.WSAIsBlocking && g_SocketApi.WSAIsBlocking()) g_SocketApi.WSACancelBlockingCall();
  if (m_socket) m_socket->Reset();
  m_receiveQueue.Reset();
  // A negative counter holds back keep-alives until the next log-in reply.
  m_keepAliveCounter = -1;
  DisposeOfPending(returnPending, reason);
}

void BCSessionWnd::SendDisconnectReason(int reason) {
  // The packet lives on the stack, so it must not enter m_ackQueue. The send result is ignored
  // because the connection is ending anyway.
  BCPacket packet(CMD_DISCONNECT_REASON, 0);
  packet.m_uin = m_settings.m_address.m_number;
  if (const char* text = DisconnectReasonText(reason)) packet.WriteString(text);
  packet.WriteShort(static_cast<std::int16_t>(reason));
  m_socket->SendPacket(&packet);
}

void BCSessionWnd::DisposeOfPending(int returnPending, int reason) {
  // Every pending command leaves the queue before it is reset; the keep-alive
  // template stays with the window on every path.
  std::vector<BCPacket*> pending;
  while (m_ackQueue.GetCount() > 0) {
    BCPacket* packet = m_ackQueue.RemoveAt(0);
    if (packet != &m_keepAlive) pending.push_back(packet);
  }
  // Pending commands are dropped, kept for the next log-in or handed back as failed. A failed
  // connection attempt hands them back even when m_keepCommands is set.
  if (!returnPending) {
    for (BCPacket* packet : pending) delete packet;
    m_parked.DeleteAll<BCPacket>();
  } else if (reason != B_CONNECT_FAILED && m_keepCommands) {
    // A log-in belongs to its connection: the next one sends a log-in of
    // its own. Its failure goes back to the user interface, which waits for
    // it (a lost connection counts for nothing while a log-in is under way).
    for (BCPacket* packet : pending) {
      if (packet->m_command == CMD_LOGIN) PostFailed(packet);
      else m_parked.Add(packet);
    }
  } else {
    // Newest first: pending numbers 5, 6, 7 are reported as 7, 6, 5, followed by the parked ones
    // from the last to the first.
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) PostFailed(*it);
    while (m_parked.GetCount() > 0) PostFailed(static_cast<BCPacket*>(m_parked.RemoveAt(m_parked.GetCount() - 1)));
  }
  m_ackQueue.Reset();
}
