/*
 * Carries out the user interface's requests for direct connections and mail checks, and posts the
 * outcomes back to its window. A packet to send goes out on a connected socket or waits in
 * m_parked while a connection is made; that connection's events later send the parked packets or
 * return them as not sent. Packets travel as raw pointers, so each path must post, park or delete
 * the one it holds. Send requests queued back to back are handled as one run, during which
 * connections hold their output. A mail check finds its server's address, by lookup if need be,
 * and then sets m_checker to work.
 */
#include "net/BCSocketsWnd.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/BCPrefs.h"
#include "data/BCUtil.h"
#include "net/BCPeerConnection.h"
#include "net/BCPeerListenSocket.h"
#include "platform/kernel/WinClock.h"
#include "platform/system/WinTrace.h"

namespace {

constexpr BYTE kPeerNoRoute = 3;
constexpr BYTE kBehindFirewall = 1;
constexpr BYTE kDirect = 4;
constexpr int kServerNameSize = 260;
constexpr int kTextSize = 512;
int g_mailPort = 110;
// A run of requests to send stops after this many, or once their packets
// come to this much: what waits behind them is not kept from the thread for
// long, and the first frame waits little for the others.
constexpr int kMostInRun = 16;
// 16 << 10 is 16384 bytes. The limit is tested after a packet has been handled, so a larger packet
// still goes out and simply ends the run.
constexpr int kRunBytes = 16 << 10;

bool QueuesFrame(WPARAM code) {
  return code == PEER_REQ_SEND || code == PEER_REQ_SEND_EXISTING || code == PEER_REQ_REPLY;
}

bool SameText(const char* a, const char* b) {
  // Two nulls count as the same text; a null and an empty string do not.
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

// Replaces the kept text when the new one differs; takes the new one.
void KeepText(char** slot, char* text) {
  if (SameText(*slot, text)) {
    std::free(text);
    return;
  }
  std::free(*slot);
  *slot = text;
}

}  // namespace

BEGIN_MESSAGE_MAP(BCSocketsWnd, BCConnectionManagerWnd)
  ON_MESSAGE(WM_PEER_CONNECTION_EVENT, OnPeerConnectionEvent)
  ON_MESSAGE(WM_PEER_REQUEST, OnPeerRequest)
  ON_MESSAGE(WM_MAIL_HOST_RESOLVED, OnMailHostResolved)
  ON_MESSAGE(WM_MAIL_CHECK, OnMailCheck)
  ON_MESSAGE(WM_CONNECTION_EVENT, OnConnectionEventHere)
END_MESSAGE_MAP()

void BCSocketsWnd::SetMailPort(int port) { g_mailPort = port; }

BCSocketsWnd::BCSocketsWnd() = default;

BCSocketsWnd::~BCSocketsWnd() {
  for (BCPeerPacket* p : m_parked) delete p;
  m_parked.clear();
  // Copied first, because DeleteSocket takes entries out of m_active and would upset a walk by
  // index.
  std::vector<BCTcpSocket*> active;
  for (int i = 0; i < m_active.Count(); ++i) active.push_back(m_active.At(i));
  for (BCTcpSocket* c : active) DeleteSocket(c);
  if (m_mailLookup) g_SocketApi.WSACancelAsyncRequest(m_mailLookup);
  delete m_checker;
  std::free(m_mailServer);
  std::free(m_mailUser);
  std::free(m_mailPassword);
}

BCListenSocket* BCSocketsWnd::CreateListener(UINT message, HWND window) {
  return new BCPeerListenSocket(m_settings, message, window);
}

void BCSocketsWnd::NotifyClosed() {
  delete m_checker;
  m_checker = nullptr;
  BCConnectionManagerWnd::NotifyClosed();
}

void BCSocketsWnd::PostEvent(WPARAM code, BCPacket* packet) {
  // A posted packet belongs to the receiving window. When posting fails nobody will get it, so it
  // is deleted here; either way callers must not touch it afterwards.
  if (!::PostMessage(m_uiWindow, WM_PEER_EVENT, code, reinterpret_cast<LPARAM>(packet))) delete packet;
}

BCPeerConnection* BCSocketsWnd::ActivePeer(LPARAM lParam) const {
  auto* socket = reinterpret_cast<BCTcpSocket*>(lParam);
  // The pointer is only compared until the active list is known to contain it, so a late event
  // about a deleted socket is dropped without following the pointer.
  if (!m_active.Contains(socket) || m_doomed.count(socket)) return nullptr;
  return dynamic_cast<BCPeerConnection*>(socket);
}

void BCSocketsWnd::CloseAndDelete(BCTcpSocket* connection) {
  connection->Close();
  DeleteSocket(connection);
}

// --- requests ---------------------------------------------------------------------------

LRESULT BCSocketsWnd::OnPeerRequest(WPARAM code, LPARAM lParam) {
  // A run starts only if another queueing request is next in line; a lone request is handled
  // directly, with no hold. m_inRun keeps a nested call from starting a run inside a run.
  if (m_inRun || !QueuesFrame(code) || !NextQueuesFrame()) return HandleRequest(code, lParam);
  HandleRun(code, lParam);
  return 0;
}

bool BCSocketsWnd::NextQueuesFrame() const {
  MSG next;
  // Looks at the head of the queue without a filter, so another kind of posted message standing
  // there ends the run and keeps its turn.
  if (!::PeekMessage(&next, nullptr, 0, 0, PM_NOREMOVE | PM_QS_POSTMESSAGE)) return false;
  return next.hwnd == m_hWnd && next.message == WM_PEER_REQUEST && QueuesFrame(next.wParam);
}

void BCSocketsWnd::HandleRun(WPARAM code, LPARAM lParam) {
  m_inRun = true;
  int bytes = 0;
  for (int handled = 0;;) {
    // Read before HandleRequest, which may post the packet away or delete it.
    bytes += reinterpret_cast<BCPeerPacket*>(lParam)->Tell();
    HandleRequest(code, lParam);
    if (++handled >= kMostInRun || bytes >= kRunBytes || !NextQueuesFrame()) break;
    // The next message is that request: the first of its kind in the queue.
    MSG next;
    if (!::PeekMessage(&next, m_hWnd, WM_PEER_REQUEST, WM_PEER_REQUEST, PM_REMOVE | PM_QS_POSTMESSAGE)) break;
    code = next.wParam;
    lParam = next.lParam;
  }
  m_inRun = false;
  ReleaseHeld();
}

bool BCSocketsWnd::QueueOn(BCPeerConnection* connection, BCPeerPacket* packet) {
  // The first packet a run queues on a connection puts it on hold and lists it for ReleaseHeld.
  // While it holds, further packets do not list it again.
  if (m_inRun && !connection->HoldsSends()) {
    connection->HoldSends();
    m_held.push_back(connection);
  }
  return connection->SendPacket(packet) != 0;
}

void BCSocketsWnd::ReleaseHeld() {
  std::vector<BCPeerConnection*> held;
  // Emptying m_held first means that whatever ReleaseSends sets off cannot change the list being
  // walked.
  held.swap(m_held);
  // One that went meanwhile sent what it held as it closed.
  for (BCPeerConnection* c : held)
    if (m_active.Contains(c)) c->ReleaseSends();
}

// lParam is a packet, owned from here on, for the listen, send and reply requests, and a plain
// number for the others. Only PEER_REQ_FIND has a result that means something, so it has to be
// sent, not posted, to be of use.
LRESULT BCSocketsWnd::HandleRequest(WPARAM code, LPARAM lParam) {
  switch (code) {
    case PEER_REQ_LISTEN:
      Configure(reinterpret_cast<BCPacket*>(lParam));
      return 0;
    case PEER_REQ_STOP:
      Stop(static_cast<int>(lParam));
      return 0;
    case PEER_REQ_SEND:
      Send(reinterpret_cast<BCPeerPacket*>(lParam));
      return 0;
    case PEER_REQ_SEND_EXISTING:
      SendExisting(reinterpret_cast<BCPeerPacket*>(lParam));
      return 0;
    case PEER_REQ_REPLY:
      Reply(reinterpret_cast<BCPeerPacket*>(lParam));
      return 0;
    case PEER_REQ_CANCEL:
      Cancel(static_cast<short>(lParam));
      return 0;
    case PEER_REQ_SET_UIN:
      if (m_settings) m_settings->m_address.m_number = static_cast<DWORD>(lParam);
      return 0;
    case PEER_REQ_CLOSE_UIN:
      CloseUin(static_cast<DWORD>(lParam));
      return 0;
    case PEER_REQ_FIND:
      return m_active.FindByUin(static_cast<DWORD>(lParam), 1) ? 1 : 0;
    default:
      return 0;
  }
}

// Takes over the settings in the packet, sees to it that a listener is open on an allowed port if
// one can be had, and answers in the same packet. The reads must keep the order in which the
// sender wrote the fields. If the packet is short, the fields read so far stay changed and the
// others keep their former values.
void BCSocketsWnd::Configure(BCPacket* packet) {
  if (!m_settings) {
    delete packet;
    return;
  }
  BCConnectionSettings& s = *m_settings;
  m_configureId = packet->m_requestId;
  UINT preferred = 0;
  try {
    packet->Seek(0);
    s.m_address.m_number = static_cast<DWORD>(packet->ReadInt());
    s.m_address.m_ip = static_cast<DWORD>(packet->ReadInt());
    s.m_address.m_realIp = static_cast<DWORD>(packet->ReadInt());
    preferred = static_cast<UINT>(packet->ReadInt());
    s.m_useGivenIp = static_cast<DWORD>(packet->ReadLong());
    s.m_address.m_connection = packet->ReadByte();
    s.m_firewallTimeout = packet->ReadInt();
    s.m_firstFirewallPort = packet->ReadInt();
    s.m_lastFirewallPort = packet->ReadInt();
    s.m_socksPort = static_cast<DWORD>(packet->ReadInt());
    s.m_socksProxyAddress = static_cast<DWORD>(packet->ReadInt());
    s.m_socksVersion = packet->ReadByte();
    s.m_socksAuthentication = packet->ReadByte();
    KeepText(&s.m_socksUser, packet->ReadString(kTextSize));
    KeepText(&s.m_socksPassword, packet->ReadString(kTextSize));
  } catch (const ZCException&) {
    TRACE("Short configure request: answered with the port as it stands\n");
  }
  if (!m_listener) m_listener = CreateListener(WM_CONNECTION_EVENT, m_hWnd);
  bool open = m_listener->GetHandle() != INVALID_SOCKET;
  // An open listener is kept unless its port lies outside the given range; -1 for either bound
  // skips the test. With bounds 2000 and 2010, a listener on 1500 is closed here and opened anew
  // below.
  if (open && s.m_firstFirewallPort != -1 && s.m_lastFirewallPort != -1 &&
      (s.m_address.m_port < s.m_firstFirewallPort || s.m_address.m_port > s.m_lastFirewallPort)) {
    m_listener->Close();
    open = false;
  }
  if (!open) {
    if (OpenListener(preferred)) {
      // The socket itself is asked for its port, since the one it got need not be the preferred
      // one. sin_port is in network order and is stored in host order.
      SOCKADDR_IN bound{};
      int length = sizeof bound;
      g_SocketApi.getsockname(m_listener->GetHandle(), reinterpret_cast<SOCKADDR*>(&bound), &length);
      s.m_address.m_port = g_SocketApi.ntohs(bound.sin_port);
    } else {
      // Port 0 in the answer tells the user interface that nothing is listening.
      s.m_address.m_port = 0;
    }
  }
  // The request's packet is overwritten from the start with the answer: the request number, then
  // the port.
  packet->Seek(0);
  packet->WriteShort(static_cast<std::int16_t>(m_configureId));
  packet->WriteInt(s.m_address.m_port);
  PostEvent(PEER_EVT_LISTENING, packet);
}

// Begins a connection to the peer described in the packet. True means only that connecting has
// started; its outcome comes later as a connection event. On failure the connection is deleted
// here, and the packet stays with the caller in both cases.
bool BCSocketsWnd::OpenConnection(const BCPeerPacket* packet) {
  auto* peer = new BCPeerAddress;
  peer->m_number = packet->m_peerUin;
  peer->m_ip = packet->m_peerIp;
  peer->m_realIp = packet->m_peerRealIp;
  peer->m_connection = static_cast<BYTE>(packet->m_peerConnection);
  peer->m_connectPort = peer->m_port = static_cast<int>(packet->m_peerPort);
  peer->m_protocolVersion = packet->m_peerVersion;
  peer->m_protocolVersion2 = static_cast<short>(packet->m_peerVersion2);
  auto* connection = new BCPeerConnection(WM_SOCKET_NOTIFY, m_hWnd, m_settings, peer);  // joins the active list
  if (connection->CreateHandle(0) && connection->ConnectTo(1) == 0) return true;
  DeleteSocket(connection);
  return false;
}

// Settles the packet in one of two ways: it is posted back with a result, or parked until the
// connection succeeds, fails or is given up.
void BCSocketsWnd::Send(BCPeerPacket* packet) {
  DWORD uin = packet->m_peerUin;
  // With g_AllowSecureClientsOnly set, a peer of version 3 is refused and one of version 4 passes.
  // A connection already open to a refused peer is closed as well.
  if (g_AllowSecureClientsOnly && packet->m_peerVersion < 4) {
    if (BCTcpSocket* c = m_active.FindByUin(uin, 0)) CloseAndDelete(c);
    PostEvent(PEER_EVT_DIRECT_DISABLED, packet);
    return;
  }
  if (BCTcpSocket* c = m_active.FindByUin(uin, 0)) {
    auto* peer = dynamic_cast<BCPeerConnection*>(c);
    // The connection is still being made: Connected will send the packet, or FailParked will
    // return it.
    if (c->GetState() != SOCKET_STATE_CONNECTED) {
      m_parked.push_back(packet);
      return;
    }
    PostEvent(peer && QueueOn(peer, packet) ? PEER_EVT_SENT : PEER_EVT_NOT_SENT, packet);
    return;
  }
  const BCPeerAddress& own = m_settings->m_address;
  // No connection exists, so the addresses decide. If both sides are of type 1 and their m_ip
  // values differ, the packet comes back as unreachable without an attempt; with equal m_ip values
  // a connection is tried.
  if (packet->m_peerConnection == kPeerNoRoute) {
    PostEvent(PEER_EVT_NOT_SENT, packet);
  } else if (packet->m_peerConnection == kBehindFirewall && own.m_connection == kBehindFirewall &&
             packet->m_peerIp != own.m_ip) {
    PostEvent(PEER_EVT_UNREACHABLE, packet);
  } else if (OpenConnection(packet)) {
    // Parked only after connecting has begun, so a start that fails reports the packet once, in
    // the branch below.
    m_parked.push_back(packet);
  } else {
    PostEvent(PEER_EVT_NOT_SENT, packet);
  }
}

// Opens no connection and parks nothing: if no connection is found, or queueing fails, the packet
// comes straight back as not sent.
void BCSocketsWnd::SendExisting(BCPeerPacket* packet) {
  auto* c = dynamic_cast<BCPeerConnection*>(m_active.FindByUin(packet->m_peerUin, 1));
  PostEvent(c && QueueOn(c, packet) ? PEER_EVT_SENT : PEER_EVT_NOT_SENT, packet);
}

void BCSocketsWnd::Reply(BCPeerPacket* packet) {
  // A parked packet with the reply's request number is a request that has not gone out. The newest
  // such packet is deleted, its unfinished connection is given up if nothing else waits for it,
  // and the reply is returned as failed.
  for (auto it = m_parked.rbegin(); it != m_parked.rend(); ++it) {
    if ((*it)->m_requestId != packet->m_requestId) continue;
    BCPeerPacket* request = *it;
    // base() of a reverse iterator points one element past the one it denotes, so next() is needed
    // to erase the very element found.
    m_parked.erase(std::next(it).base());
    DWORD uin = request->m_peerUin;
    delete request;
    GiveUp(uin);
    PostEvent(PEER_EVT_REPLY_FAILED, packet);
    return;
  }
  auto* c = dynamic_cast<BCPeerConnection*>(m_active.FindByUin(packet->m_peerUin, 1));
  // A reply that cannot go is reported too, so that its request is settled.
  PostEvent(c && QueueOn(c, packet) ? PEER_EVT_REPLIED : PEER_EVT_REPLY_FAILED, packet);
}

// Only a packet that is still parked can be cancelled. The newest match is deleted without any
// event to the user interface, and an id that matches nothing is ignored.
void BCSocketsWnd::Cancel(short id) {
  for (auto it = m_parked.rbegin(); it != m_parked.rend(); ++it) {
    // The id arrives as a signed 16-bit number, so both sides are compared that way: 40000 matches
    // as -25536.
    if (static_cast<short>((*it)->m_requestId) != id) continue;
    BCPeerPacket* request = *it;
    m_parked.erase(std::next(it).base());
    DWORD uin = request->m_peerUin;
    delete request;
    GiveUp(uin);
    return;
  }
}

bool BCSocketsWnd::HasParked(DWORD uin) const {
  for (const BCPeerPacket* p : m_parked)
    if (p->m_peerUin == uin) return true;
  return false;
}

// Closes a connection in progress once no parked packet needs it; a connected one is left alone.
// Callers must take their own packet out of m_parked first, or HasParked would keep the connection
// alive.
void BCSocketsWnd::GiveUp(DWORD uin) {
  BCTcpSocket* c = m_active.FindByUin(uin, 0);
  if (c && c->GetState() != SOCKET_STATE_CONNECTED && c->GetKeepAlive() && !HasParked(uin)) CloseAndDelete(c);
}

// With closeListener 0 the listener stays open and only the connections and the parked packets are
// cleared.
void BCSocketsWnd::Stop(int closeListener) {
  if (closeListener && m_listener) m_listener->Close();
  while (m_active.Count() > 0) CloseAndDelete(m_active.At(m_active.Count() - 1));
  // Their connections are gone: nothing parked may stay unanswered.
  std::deque<BCPeerPacket*> parked;
  parked.swap(m_parked);
  for (BCPeerPacket* p : parked) PostEvent(PEER_EVT_NOT_SENT, p);
}

void BCSocketsWnd::CloseUin(DWORD uin) {
  // Several connections may carry the same number, so the search repeats until none is left;
  // DeleteSocket must remove the entry for the loop to end.
  while (BCTcpSocket* c = m_active.FindByUin(uin, 0)) {
    c->Close();
    // Sent, not posted: the handler must run while the connection still exists and is in the
    // active list, or ActivePeer would turn it away and the parked packets would go unanswered.
    SendMessage(WM_PEER_CONNECTION_EVENT, PEER_CONN_CLOSED_HERE, reinterpret_cast<LPARAM>(c));
    DeleteSocket(c);
  }
}

// --- connection events ----------------------------------------------------------------------

LRESULT BCSocketsWnd::OnPeerConnectionEvent(WPARAM code, LPARAM lParam) {
  switch (code) {
    case PEER_CONN_FAILED:
    case PEER_CONN_NEGOTIATION_CLOSED:
    case PEER_CONN_REFUSED:
      if (BCPeerConnection* c = ActivePeer(lParam)) {
        // The number is read from the connection before it is scheduled for deletion, and the
        // packets waiting for it are returned as not sent.
        FailParked(c->GetPeerUin());
        ScheduleDelete(c);
      }
      return 0;
    case PEER_CONN_CONNECTED:
      Connected(reinterpret_cast<BCPeerConnection*>(lParam));
      return 0;
    case PEER_CONN_CLOSED_HERE:
      // No deletion is scheduled here, because CloseUin and CloseIdle delete the connection
      // themselves right after sending this event.
      if (BCPeerConnection* c = ActivePeer(lParam)) FailParked(c->GetPeerUin());
      return 0;
    case PEER_CONN_CLOSED:
      if (BCPeerConnection* c = ActivePeer(lParam)) Closed(c);
      return 0;
    case PEER_CONN_PACKET:
      PostEvent(PEER_EVT_PACKET, reinterpret_cast<BCPacket*>(lParam));
      return 1;  // the packet is taken
    default:
      return 0;
  }
}

void BCSocketsWnd::Connected(BCPeerConnection* connection) {
  // Straight out on this connection, oldest first: re-posting them would let
  // a send queued meanwhile overtake them.
  DWORD uin = connection->GetPeerUin();
  // Taken out of m_parked before anything is sent, so that if sending breaks the connection,
  // FailParked cannot report the same packets a second time.
  std::vector<BCPeerPacket*> waiting;
  for (auto it = m_parked.begin(); it != m_parked.end();) {
    if ((*it)->m_peerUin == uin) {
      waiting.push_back(*it);
      it = m_parked.erase(it);
    } else {
      ++it;
    }
  }
  // Holding lets the waiting packets go out together when ReleaseSends is called, not one by one.
  connection->HoldSends();
  for (BCPeerPacket* p : waiting) PostEvent(connection->SendPacket(p) ? PEER_EVT_SENT : PEER_EVT_NOT_SENT, p);
  connection->ReleaseSends();
}

void BCSocketsWnd::Closed(BCPeerConnection* connection) {
  DWORD uin = connection->GetPeerUin();
  // When HasDuplicate finds another connection for this number, the parked packets can still be
  // served by it, so nothing is failed or reported.
  if (!m_active.HasDuplicate(uin)) {
    FailParked(uin);
    // A connection that never named anyone is nobody's loss.
    if (uin) ::PostMessage(m_uiWindow, WM_PEER_EVENT, PEER_EVT_CONNECTION_FAILED, static_cast<LPARAM>(uin));
  }
  ScheduleDelete(connection);
}

// Returns the packets parked for this number as not sent, in the order they were parked; those for
// other numbers keep their places.
void BCSocketsWnd::FailParked(DWORD uin) {
  std::vector<BCPeerPacket*> failed;
  for (auto it = m_parked.begin(); it != m_parked.end();) {
    if ((*it)->m_peerUin == uin) {
      failed.push_back(*it);
      it = m_parked.erase(it);
    } else {
      ++it;
    }
  }
  for (BCPeerPacket* p : failed) PostEvent(PEER_EVT_NOT_SENT, p);
}

LRESULT BCSocketsWnd::OnConnectionEventHere(WPARAM code, LPARAM lParam) {
  // The base class goes first, since its deletion of the socket is what may free a descriptor for
  // the listener to use.
  LRESULT r = OnConnectionEvent(code, lParam);
  // A descriptor may have come free.
  if (code == B_SOCKET_DELETE)
    if (auto* l = dynamic_cast<BCPeerListenSocket*>(m_listener)) l->Resume();
  return r;
}

// --- the sweep --------------------------------------------------------------------------------

void BCSocketsWnd::Sweep() {
  BCConnectionManagerWnd::Sweep();
  if (auto* l = dynamic_cast<BCPeerListenSocket*>(m_listener)) l->Resume();
  // Young windows skip the idle check. m_sweeps is not reset here, so once past the limit the
  // check is made on every sweep.
  if (++m_sweeps <= PEER_SWEEPS_BEFORE_IDLE_CHECK) return;
  DWORD now = GetTickCount();
  for (int i = m_active.Count() - 1; i >= 0; --i) {
    // Closing one connection may take others off the list too, so the index is tested again before
    // use. Walking from the end keeps a removal from shifting entries not yet visited.
    if (i >= m_active.Count()) continue;
    auto* c = dynamic_cast<BCPeerConnection*>(m_active.At(i));
    // The unsigned difference stays right when the tick count wraps: last activity at 0xFFFFFF00
    // and now at 0x100 give 0x200, or 512 ms.
    if (c && c->GetState() == SOCKET_STATE_CONNECTED && now - c->GetLastActivity() > PEER_IDLE_MS) CloseIdle(c);
  }
}

void BCSocketsWnd::CloseIdle(BCPeerConnection* connection) {
  DWORD uin = connection->GetPeerUin();
  connection->Close();
  // As in CloseUin, this must be sent before the deletion so that parked packets are returned. The
  // user interface then hears of the idle close through the same event that Closed posts.
  SendMessage(WM_PEER_CONNECTION_EVENT, PEER_CONN_CLOSED_HERE, reinterpret_cast<LPARAM>(connection));
  ::PostMessage(m_uiWindow, WM_PEER_EVENT, PEER_EVT_CONNECTION_FAILED, static_cast<LPARAM>(uin));
  DeleteSocket(connection);
}

// --- mail check ---------------------------------------------------------------------------------

void BCSocketsWnd::PostMailResult(int code, int value, BCPacket* reuse) {
  // A packet given as reuse is overwritten and becomes the answer, so the caller has lost it once
  // this returns. Without one a new packet is made.
  BCPacket* packet = reuse ? reuse : new BCPacket;
  packet->Seek(0);
  packet->m_requestId = m_mailRequestId;
  packet->WriteInt(code);
  packet->WriteInt(value);
  if (!::PostMessage(m_uiWindow, WM_MAIL_CHECK_RESULT, 0, reinterpret_cast<LPARAM>(packet))) delete packet;
}

LRESULT BCSocketsWnd::OnMailCheck(WPARAM code, LPARAM lParam) {
  if (code == MAIL_CHECK_START) {
    StartMailCheck(reinterpret_cast<BCPacket*>(lParam));
  } else if (code == MAIL_CHECK_STOP) {
    if (m_checker) m_checker->Quit();
  } else {
    // Other codes are results already, and go on to the user interface with lParam as their value.
    PostMailResult(static_cast<int>(code), static_cast<int>(lParam));
  }
  return 0;
}

void BCSocketsWnd::ForgetLookup() {
  if (m_mailLookup) g_SocketApi.WSACancelAsyncRequest(m_mailLookup);
  // With the handle cleared, a reply that was already queued no longer matches in
  // OnMailHostResolved.
  m_mailLookup = nullptr;
}

void BCSocketsWnd::StartMailCheck(BCPacket* request) {
  if (m_checker) m_checker->Reset();
  // Stored before the packet is read, so that even the answer to a short request carries the right
  // number.
  m_mailRequestId = request->m_requestId;
  char server[kServerNameSize] = {};
  char* user = nullptr;
  char* password = nullptr;
  int option = 0;
  try {
    request->Seek(0);
    request->ReadStringInto(server, kServerNameSize);
    user = request->ReadString(kTextSize);
    password = request->ReadString(kTextSize);
    option = request->ReadLong();
  } catch (const ZCException&) {
    // Either text may still be null here, which free accepts. The kept server, user and password
    // have not been touched yet.
    std::free(user);
    std::free(password);
    PostMailResult(MAIL_CHECK_FAILED, 0, request);
    return;
  }
  // The pending lookup belongs to an earlier request. Its address is cleared along with it, so
  // this request cannot take the shortcut for a known server.
  if (m_mailLookup) {
    ForgetLookup();
    m_mailAddress = 0;
  }
  // Compared before m_mailServer is replaced: the result tells whether m_mailAddress still belongs
  // to the server asked for.
  bool sameServer = SameText(m_mailServer, server);
  if (!sameServer) {
    std::free(m_mailServer);
    m_mailServer = StrDupOrNull(server);
  }
  // KeepText takes both texts, storing or freeing them, so neither pointer may be used after this.
  KeepText(&m_mailUser, user);
  KeepText(&m_mailPassword, password);
  m_mailOption = option;
  if (sameServer && m_mailAddress) {
    ConnectMailServer();
  } else if (DWORD dotted = g_SocketApi.inet_addr(server); dotted != INADDR_NONE) {
    // inet_addr yields INADDR_NONE for a host name, so only a dotted address gets here, and it
    // needs no lookup.
    m_mailAddress = dotted;
    ConnectMailServer();
  } else {
    m_mailAddress = 0;
    m_mailLookup = g_SocketApi.WSAAsyncGetHostByName(m_hWnd, WM_MAIL_HOST_RESOLVED, server, m_lookupBuffer,
                                                     sizeof m_lookupBuffer);
    if (!m_mailLookup) {
      // PostMailResult takes the request as its answer, hence the return before the delete below.
      PostMailResult(MAIL_CHECK_FAILED, 0, request);
      return;
    }
  }
  delete request;
}

LRESULT BCSocketsWnd::OnMailHostResolved(WPARAM wParam, LPARAM lParam) {
  // A reply whose handle is not the pending one belongs to a replaced lookup and is dropped.
  if (!m_mailLookup || reinterpret_cast<HANDLE>(wParam) != m_mailLookup) return 0;
  m_mailLookup = nullptr;  // answered: nothing left to cancel
  // Value 1 tells the user interface that the host was not found, 0 that the lookup failed
  // otherwise. An entry without addresses, below, also counts as 1.
  if (int error = WSAGETASYNCERROR(lParam)) {
    PostMailResult(MAIL_CHECK_FAILED, error == WSAHOST_NOT_FOUND ? 1 : 0);
    return 0;
  }
  const auto* host = reinterpret_cast<const HOSTENT*>(m_lookupBuffer);
  if (!host->h_addr_list || !host->h_addr_list[0]) {
    PostMailResult(MAIL_CHECK_FAILED, 1);
    return 0;
  }
  // Copied out because the next lookup writes over the buffer; the address stays in network order.
  std::memcpy(&m_mailAddress, host->h_addr_list[0], sizeof m_mailAddress);
  ConnectMailServer();
  return 0;
}

// Needs m_mailAddress and the kept user, password and option to be set. An existing checker is
// reset and pointed at the new address; otherwise one is made through the MailCheckOps table.
void BCSocketsWnd::ConnectMailServer() {
  if (m_checker) {
    m_checker->Reset();
    BCPeerAddress* server = m_checker->GetPeer();
    server->m_ip = server->m_realIp = m_mailAddress;
    server->m_connectPort = server->m_port = g_mailPort;
    // The texts are replaced only when they differ from those the checker holds.
    if (!SameText(m_checker->GetUser(), m_mailUser)) m_checker->SetUser(m_mailUser);
    if (!SameText(m_checker->GetPassword(), m_mailPassword)) m_checker->SetPassword(m_mailPassword);
    m_checker->SetOption(m_mailOption);
  } else {
    auto* server = new BCPeerAddress;
    server->m_ip = server->m_realIp = m_mailAddress;
    server->m_connection = kDirect;
    server->m_connectPort = server->m_port = g_mailPort;
    // With no maker in the table nobody takes the address record, so it is deleted here.
    if (!MailCheckOps().create) {
      delete server;
      PostMailResult(MAIL_CHECK_FAILED, 0);
      return;
    }
    // The table's maker takes the record, also when it fails.
    m_checker = MailCheckOps().create(m_mailUser, m_mailPassword, WM_MAIL_SOCKET_EVENT, m_hWnd, m_settings, server,
                                      m_mailOption);
    if (!m_checker) {
      PostMailResult(MAIL_CHECK_FAILED, 0);
      return;
    }
  }
  // A checker that gets no handle is discarded, so the next check makes a new one.
  if (!m_checker->CreateHandle(0)) {
    delete m_checker;
    m_checker = nullptr;
    PostMailResult(MAIL_CHECK_FAILED, 0);
    return;
  }
  // If connecting fails at once the checker is kept, and the next check resets and reuses it.
  if (m_checker->ConnectTo(1) != 0) PostMailResult(MAIL_CHECK_FAILED, 0);
}
