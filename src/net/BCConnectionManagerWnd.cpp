/*
 * Carries TCP sockets from an accept or a connect request to a usable connection, driven by window
 * messages. An accepted socket waits in m_pending until its peer is identified; its handle then
 * goes to an outgoing attempt waiting for that peer, or to a new connection made by the listener.
 * An outgoing attempt that becomes ready gives up its handle in the same way through HandOver.
 * Sockets to be dropped leave both lists, enter m_doomed and are deleted by a later posted
 * message, so a handler can go on using them until it returns. A window built without settings
 * needs the start request before any other work.
 */
#include "net/BCConnectionManagerWnd.h"

#include <algorithm>
#include <atomic>

#include "platform/kernel/WinClock.h"
#include "platform/system/WinRand.h"
#include "platform/system/WinTrace.h"

namespace {

constexpr int kBacklog = 5;
constexpr int kPasses = 3;
constexpr int kTriesPerPort = 3;
// The value of m_connection in the window's own address for which StartListening opens no port.
constexpr DWORD kOwnConnectionNoListener = 5;

bool InRange(long port, long from, long to) { return port >= from && port <= to; }

}  // namespace

// --- the list ------------------------------------------------------------------------

BCTcpSocket* BCConnectionList::FindByUin(DWORD uin, int connectedOnly) const {
  BCTcpSocket* other = nullptr;
  for (BCTcpSocket* s : m_items) {
    if (s->GetPeerUin() != uin) continue;
    if (s->GetState() == SOCKET_STATE_CONNECTED) return s;
    other = s;
  }
  return connectedOnly ? nullptr : other;
}

// Counts connections in any state, and the caller's own connection too if it is listed, hence more
// than one.
int BCConnectionList::HasDuplicate(DWORD uin) const {
  return std::count_if(m_items.begin(), m_items.end(), [&](BCTcpSocket* s) { return s->GetPeerUin() == uin; }) > 1;
}

BCTcpSocket* BCConnectionList::FindWaiting(DWORD uin, int state, int otherState) const {
  for (BCTcpSocket* s : m_items)
    if (s->GetPeerUin() == uin && (s->GetState() == state || s->GetState() == otherState)) return s;
  return nullptr;
}

// One socket can be added twice, by Adopt and by a B_SOCKET_ADDED notice. Keeping a single entry
// lets one Remove take it out completely.
void BCConnectionList::Add(BCTcpSocket* socket) {
  if (!Contains(socket)) m_items.push_back(socket);
}

bool BCConnectionList::Contains(const BCTcpSocket* socket) const {
  return std::find(m_items.begin(), m_items.end(), socket) != m_items.end();
}

bool BCConnectionList::Remove(const BCTcpSocket* socket) {
  auto it = std::find(m_items.rbegin(), m_items.rend(), socket);
  if (it == m_items.rend()) return false;
  // base() of a reverse iterator points one element past the one it names, so it is advanced
  // first. With three items and the last one matching, it.base() is end() and next(it).base() is
  // index 2, the match.
  m_items.erase(std::next(it).base());
  return true;
}

// --- the window ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCConnectionManagerWnd, BCSocketWnd)
  ON_WM_CLOSE()
  ON_MESSAGE(WM_SOCKET_NOTIFY, OnSocketNotify)
  ON_MESSAGE(WM_CONNECTION_EVENT, OnConnectionEvent)
  ON_MESSAGE(WM_CONNECTION_CONTROL, OnConnectionControl)
END_MESSAGE_MAP()

BCConnectionManagerWnd::BCConnectionManagerWnd(UINT uiMessage, HWND uiWindow, BCConnectionSettings* settings)
    : m_uiWindow(uiWindow), m_uiMessage(uiMessage), m_settings(settings) {}

BCConnectionManagerWnd::BCConnectionManagerWnd() = default;

BCConnectionManagerWnd::~BCConnectionManagerWnd() {
  for (BCTcpSocket* s : m_pending) delete s;
  m_pending.clear();
  std::set<BCTcpSocket*> doomed;
  // The set is swapped out before the deletions, so that a report from a dying socket cannot
  // change the set being walked.
  doomed.swap(m_doomed);
  for (BCTcpSocket* s : doomed) delete s;
  delete m_listener;
  delete m_settings;
}

// The window frees itself on its last message, so it must be created with new, and nothing may use
// the pointer once the window is destroyed.
void BCConnectionManagerWnd::PostNcDestroy() { delete this; }

void BCConnectionManagerWnd::OnClose() {
  // Reported before Default, because the default handling of WM_CLOSE destroys the window, and
  // PostNcDestroy then deletes this object and its settings.
  NotifyClosed();
  Default();
}

void BCConnectionManagerWnd::NotifyClosed() {
  ::PostMessage(m_uiWindow, m_uiMessage, B_MANAGER_CLOSED, m_settings ? m_settings->m_address.m_managerPort : 0);
}

void BCConnectionManagerWnd::PostToUi(WPARAM code, BCPacket* packet) {
  if (!::PostMessage(m_uiWindow, m_uiMessage, code, reinterpret_cast<LPARAM>(packet))) delete packet;
}

void BCConnectionManagerWnd::PrepareSocket(BCTcpSocket* connection) { connection->SetNotifyMessage(WM_SOCKET_NOTIFY); }

void BCConnectionManagerWnd::Adopt(BCTcpSocket* connection) {
  m_active.Add(connection);
  PrepareSocket(connection);
}

// --- listening -----------------------------------------------------------------------------

int BCConnectionManagerWnd::StartListening() {
  delete m_listener;
  // Made even when no port will be opened: PeerIdentified and HandOver need the listener as the
  // factory for finished connections.
  m_listener = CreateListener(WM_CONNECTION_EVENT, m_hWnd);
  // Tells the user interface which port and window to use. The message is sent, not posted, so it
  // has been handled before StartListening returns.
  auto registerWith = [this](int port) {
    auto* packet = new BCPacket;
    packet->WriteInt(port);
    packet->WriteInt(static_cast<std::int32_t>(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(m_hWnd))));
    if (IsWindow(m_uiWindow)) {
      ::SendMessage(m_uiWindow, m_uiMessage, B_MANAGER_REGISTER, reinterpret_cast<LPARAM>(packet));
    } else {
      delete packet;  // nobody to pass it to
    }
  };
  if (m_settings->m_address.m_connection == kOwnConnectionNoListener) {
    m_settings->m_address.m_managerPort = 0;
    m_settings->m_address.m_port = -1;
    registerWith(0);
    return -1;
  }
  // Without a port nothing is registered with the user interface; it learns of the failure only
  // from the 0 returned and the zeroed ports.
  if (!m_listener || !OpenListener(0)) {
    m_settings->m_address.m_managerPort = 0;
    m_settings->m_address.m_port = 0;
    return 0;
  }
  // The port must be asked for, since OpenListener may have drawn it at random or let the system
  // pick one.
  SOCKADDR_IN bound{};
  int length = sizeof bound;
  g_SocketApi.getsockname(m_listener->GetHandle(), reinterpret_cast<SOCKADDR*>(&bound), &length);
  int port = g_SocketApi.ntohs(bound.sin_port);
  m_settings->m_address.m_managerPort = port;
  m_settings->m_address.m_port = port;
  TRACE("Opened listen port %d\n", port);
  registerWith(port);
  // Still in network order, unlike the ports stored above: port 1024 (0x0400) comes back as 4 on a
  // little-endian machine.
  return bound.sin_port;
}

int BCConnectionManagerWnd::OpenPort(UINT port) {
  if (m_listener->Listen(port) && g_SocketApi.listen(m_listener->GetHandle(), kBacklog) != SOCKET_ERROR) {
    m_listener->DisableLinger();
    return 1;
  }
  // Drops the handle of the failed attempt, so that the next port tried starts without one.
  m_listener->Close();
  return 0;
}

// Tries the preferred port first, if it is not 0 and lies within the firewall range. After that it
// draws a random port when there is no range, tries the single port when both ends are equal, or
// makes kPasses passes over the range. Stops at the first port that opens.
int BCConnectionManagerWnd::OpenListener(UINT preferredPort) {
  long from = m_settings->m_firstFirewallPort;
  long to = m_settings->m_lastFirewallPort;
  // A -1 at either end means that no range is set.
  bool range = from != -1 && to != -1;
  if (preferredPort && (!range || InRange(preferredPort, from, to)) && OpenPort(preferredPort)) return 1;
  if (!range) {
    platform::SRand(static_cast<unsigned>(PlatformTime()));
    // The remainder is 0 to 30999, so the port lies in 1024 to 32023. A draw of 100 at tick 1000
    // gives 100000 % 31000 = 7000, hence port 8024. The product is unsigned and may wrap
    // harmlessly.
    unsigned port = (static_cast<unsigned>(platform::Rand()) * GetTickCount()) % 31000u + 1024u;
    // Clients started in the same second draw the same port; the second
    // takes one the system picks rather than going without a listener.
    if (OpenPort(port) || OpenPort(0)) return 1;
  } else if (from == to) {
    if (OpenPort(static_cast<UINT>(from))) return 1;
  } else {
    platform::SRand(static_cast<unsigned>(PlatformTime()));
    for (int r = 0; r < kPasses; ++r) {
      // A range wider than 9 scales the draw to an offset: for 5000 to 5100, a draw of 16384
      // divided by 327.67 gives 50, so base is 5050. A narrower range steps from its start, and
      // with r added below the passes try from, from + 4 and from + 8. A port beyond the end skips
      // its pass; one inside is tried up to kTriesPerPort times.
      long base = to - from > 9 ? from + static_cast<int>(platform::Rand() / (32767.0 / static_cast<double>(to - from)))
                                : from + 3 * r;
      long port = base + r;
      for (int tries = 0; tries < kTriesPerPort && InRange(port, from, to); ++tries)
        if (OpenPort(static_cast<UINT>(port))) return 1;
    }
  }
  // OpenPort is virtual, so a handle that an override leaves open is closed here.
  if (m_listener->GetHandle() != INVALID_SOCKET) m_listener->Close();
  return 0;
}

// --- requests from the user interface ---------------------------------------------------------

LRESULT BCConnectionManagerWnd::OnConnectionControl(WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case B_CONNECT_REQUEST:
      ConnectToPeer(reinterpret_cast<BCPacket*>(lParam));
      return 0;
    case B_CONNECT_GIVE_UP:
      // For the two give-up requests lParam is the UIN itself, not a pointer. Nothing happens when
      // no attempt to that UIN is waiting.
      if (BCTcpSocket* s = m_active.FindWaiting(static_cast<DWORD>(lParam), SOCKET_STATE_AWAITING_PEER,
                                                 SOCKET_STATE_AWAITING_ADDRESS))
        s->FailConnect();
      return 0;
    case B_CONNECT_START: {
      auto* start = reinterpret_cast<BCPacket*>(lParam);
      // Start copies what it needs out of the packet, so the packet is freed here whether or not
      // it was accepted. StartListening reads m_settings and must not run when Start returns
      // false.
      bool taken = Start(start);
      delete start;
      return taken ? StartListening() : 0;
    }
    case B_CONNECT_STOP:
      NotifyClosed();
      PostQuitMessage(0);
      return 0;
    case B_CONNECT_SWEEP:
      Sweep();
      return 0;
    case B_CONNECT_MARK_GIVE_UP:
      if (BCTcpSocket* s = m_active.FindWaiting(static_cast<DWORD>(lParam), SOCKET_STATE_AWAITING_PEER,
                                                 SOCKET_STATE_AWAITING_ADDRESS))
        s->MarkGiveUp();
      return 0;
    default:
      return 0;
  }
}

bool BCConnectionManagerWnd::Start(BCPacket* start) {
  UINT message = 0;
  DWORD window = 0;
  BCConnectionSettings* settings = nullptr;
  try {
    start->Seek(0);
    message = static_cast<UINT>(start->ReadInt());
    window = static_cast<DWORD>(start->ReadInt());  // a handle's 32 bits, not a signed number
    // The packet carries the pointer's own bytes, so sender and window must share one process. The
    // settings then belong to the window.
    start->ReadBytes(&settings, sizeof settings);
  } catch (const ZCException&) {
    TRACE("Short start request dropped\n");
    return false;
  }
  m_uiMessage = message;
  m_uiWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(window));
  // A repeated start may carry the pointer already held, which must not be deleted. A null pointer
  // keeps the earlier settings.
  if (settings && settings != m_settings) {
    delete m_settings;
    m_settings = settings;
  }
  return m_settings != nullptr;
}

void BCConnectionManagerWnd::ConnectToPeer(BCPacket* request) {
  auto* peer = new BCPeerAddress;
  int managerPort = 0;
  try {
    request->Seek(0);
    peer->m_number = static_cast<DWORD>(request->ReadInt());
    peer->m_ip = peer->m_realIp = static_cast<DWORD>(request->ReadInt());
    peer->m_connectPort = peer->m_port = request->ReadInt();
    peer->m_connection = request->ReadByte();
    // The value is not used, but it must be read so that the manager port comes next.
    request->ReadInt();
    managerPort = request->ReadInt();
    peer->m_managerPort = managerPort;
    peer->m_protocolVersion = static_cast<WORD>(request->ReadShort());
  } catch (const ZCException&) {
    TRACE("Short connect request dropped\n");
    delete peer;
    delete request;
    return;
  }
  // An attempt that is only waiting for an address is given the new one, instead of a second
  // socket being opened to the same peer.
  if (BCTcpSocket* waiting = m_active.FindWaiting(peer->m_number, SOCKET_STATE_AWAITING_ADDRESS,
                                                  SOCKET_STATE_AWAITING_ADDRESS)) {
    waiting->Retarget(peer->m_ip, static_cast<DWORD>(peer->m_connectPort), peer->m_connection);
    delete peer;
    delete request;
    return;
  }
  // The peer record goes to the socket below, so the UIN is copied first; the failure report needs
  // it after the socket is deleted.
  DWORD uin = peer->m_number;
  auto* socket = new BCConnectingSocket(WM_SOCKET_NOTIFY, m_hWnd, m_settings, peer);
  // Success here only means that the attempt is under way. Its outcome arrives later as a notice
  // in HandleSocketNotice.
  if (socket->CreateHandle(0) && socket->ConnectTo(0) == 0) {
    delete request;
    return;
  }
  // The request packet is reused for the report, rewritten from the start with the same three
  // numbers, in the same order, as in ReportFailure.
  request->Seek(0);
  request->WriteInt(static_cast<std::int32_t>(uin));
  request->WriteInt(managerPort);
  request->WriteInt(m_settings->m_address.m_managerPort);
  m_doomed.insert(socket);  // its own reports of the failure are not passed on
  delete socket;
  m_doomed.erase(socket);
  PostToUi(B_SOCKET_FAILED, request);
}

// --- accepted connections and the listener -------------------------------------------------------

LRESULT BCConnectionManagerWnd::OnConnectionEvent(WPARAM wParam, LPARAM lParam) {
  auto* socket = reinterpret_cast<BCTcpSocket*>(lParam);
  switch (wParam) {
    case B_SOCKET_ACCEPTED:
      m_pending.push_back(socket);
      break;
    case B_SOCKET_ADDED:
      // Leaves the pending list before joining the active one, so that the socket has a single
      // place and is not deleted from both.
      std::erase(m_pending, socket);
      Adopt(socket);
      break;
    case B_SOCKET_IDENTIFIED:
      PeerIdentified(socket);
      break;
    case B_SOCKET_REMOVED:
      ScheduleDelete(socket);
      break;
    case B_SOCKET_DELETE:
      DeleteSocket(socket);
      break;
    default:
      break;
  }
  return 0;
}

void BCConnectionManagerWnd::ScheduleDelete(BCTcpSocket* socket) {
  // A socket in neither list is not the window's: one that its maker
  // destroys itself (a listener's factory giving up) reports from its
  // destructor, and must not be deleted a second time.
  bool known = std::find(m_pending.begin(), m_pending.end(), socket) != m_pending.end() || m_active.Contains(socket);
  // insert reports false for a socket already doomed, so a second report does not post a second
  // delete message.
  if (!known || !m_doomed.insert(socket).second) return;
  // Out of the lists at once, so that no lookup finds it any more.
  std::erase(m_pending, socket);
  m_active.Remove(socket);
  // Posted rather than deleted here, because the socket may still be running the call that led to
  // this one, and PeerIdentified goes on using it afterwards.
  PostMessage(WM_CONNECTION_EVENT, B_SOCKET_DELETE, reinterpret_cast<LPARAM>(socket));
}

// Works for a doomed socket and for one still in a list, as DropSilentAccepted passes. A pointer
// in none of the three places is ignored without being dereferenced.
void BCConnectionManagerWnd::DeleteSocket(BCTcpSocket* socket) {
  if (!m_doomed.count(socket)) {
    auto it = std::find(m_pending.begin(), m_pending.end(), socket);
    if (it != m_pending.end()) {
      m_pending.erase(it);
    } else if (!m_active.Remove(socket)) {
      return;
    }
    m_doomed.insert(socket);
  }
  delete socket;  // still doomed while its destructor reports
  m_doomed.erase(socket);
}

void BCConnectionManagerWnd::PeerIdentified(BCTcpSocket* accepted) {
  // Takes the socket out of the lists at once, while the object stays alive until the posted
  // message. Its handle and peer can therefore still be moved out below.
  ScheduleDelete(accepted);
  // The peer has connected back to an outgoing attempt that was waiting for it, so that attempt
  // takes over the handle and no new connection is made.
  if (BCTcpSocket* waiting = m_active.FindWaiting(accepted->GetPeerUin(), SOCKET_STATE_AWAITING_PEER,
                                                  SOCKET_STATE_AWAITING_PEER)) {
    waiting->AttachAccepted(accepted->Detach());
    return;
  }
  SOCKET handle = accepted->Detach();
  BCTcpSocket* connection =
      m_listener->CreateConnectionForHandle(handle, m_hWnd, WM_SOCKET_NOTIFY, m_settings, accepted->TakePeer());
  if (!connection) {
    // Once detached, the handle belongs to no object, so it must be closed here.
    g_SocketApi.closesocket(handle);
    return;
  }
  Adopt(connection);
}

// --- outgoing and active connections ---------------------------------------------------------------

LRESULT BCConnectionManagerWnd::OnSocketNotify(WPARAM wParam, LPARAM lParam) {
  // The lParam of this code is a packet; for the others it is a socket. It must not reach
  // HandleSocketNotice, which would treat it as a socket.
  if (wParam == B_SOCKET_REVERSE) {
    ReportReverseRequest(reinterpret_cast<BCPacket*>(lParam));
  } else {
    HandleSocketNotice(wParam, reinterpret_cast<BCTcpSocket*>(lParam));
  }
  return 0;
}

void BCConnectionManagerWnd::HandleSocketNotice(WPARAM code, BCTcpSocket* socket) {
  // The socket about to be deleted still sends notices, even from its destructor. Being in
  // m_doomed suppresses its add, failure and ready notices, while a removal is still carried out.
  bool doomed = m_doomed.count(socket) != 0;
  switch (code) {
    case B_SOCKET_ADDED:
      if (!doomed) m_active.Add(socket);
      break;
    case B_SOCKET_REMOVED:
      m_active.Remove(socket);
      break;
    case B_SOCKET_FAILED:
      if (!doomed) ReportFailure(socket);
      break;
    case B_SOCKET_READY:
      if (!doomed) HandOver(socket);
      break;
    default:
      break;
  }
}

void BCConnectionManagerWnd::ReportReverseRequest(BCPacket* request) {
  request->WriteInt(m_settings->m_address.m_managerPort);
  request->WriteShort(4);
  PostToUi(B_SOCKET_REVERSE, request);
}

void BCConnectionManagerWnd::ReportFailure(BCTcpSocket* socket) {
  auto* failure = new BCPacket;
  failure->WriteInt(static_cast<std::int32_t>(socket->GetPeerUin()));
  failure->WriteInt(socket->GetPeerManagerPort());
  failure->WriteInt(m_settings->m_address.m_managerPort);
  PostToUi(B_SOCKET_FAILED, failure);
  ScheduleDelete(socket);
}

void BCConnectionManagerWnd::HandOver(BCTcpSocket* connecting) {
  if (!m_listener) {
    ReportFailure(connecting);
    return;
  }
  // The peer is only borrowed until the new connection exists. If that fails, the old socket still
  // has it when ReportFailure asks for the UIN and manager port; on success TakePeer removes it,
  // so that the old socket no longer holds what the new one uses.
  BCPeerAddress* peer = connecting->GetPeer();
  SOCKET handle = connecting->Detach();
  BCTcpSocket* connection = m_listener->CreateConnectionForHandle(handle, m_hWnd, WM_SOCKET_NOTIFY, m_settings, peer);
  if (!connection) {
    g_SocketApi.closesocket(handle);
    ReportFailure(connecting);
    return;
  }
  connecting->TakePeer();
  Adopt(connection);
  ScheduleDelete(connecting);
}

// --- the sweep ------------------------------------------------------------------------------------------

void BCConnectionManagerWnd::DropSilentAccepted() {
  // The unsigned difference below stays right when the tick count wraps: now 0x10 and last
  // activity 0xFFFFFFF0 give 0x20, or 32 ms.
  DWORD now = GetTickCount();
  // Collected first, because DeleteSocket erases from m_pending and would upset a loop over it.
  std::vector<BCTcpSocket*> silent;
  for (BCTcpSocket* s : m_pending)
    if (s->GetState() == SOCKET_STATE_ACCEPTED && now - s->GetLastActivity() > FIRST_FRAME_MS) silent.push_back(s);
  for (BCTcpSocket* s : silent) DeleteSocket(s);
}

void BCConnectionManagerWnd::Sweep() {
  DropSilentAccepted();
  bool keepAliveDue = false;
  if (m_settings->m_firewallTimeout > 0) {
    std::time_t now = PlatformTime();
    // Sent at half the timeout, so that one goes out before the firewall drops an idle connection.
    // A timeout of 60 makes it due once more than 30 seconds have passed. m_lastKeepAlive starts
    // at 0, so the first sweep is due at once.
    if (now - m_lastKeepAlive > m_settings->m_firewallTimeout / 2) {
      keepAliveDue = true;
      m_lastKeepAlive = now;
    }
  }
  // The calls below can change the active list, so the loop runs over a copy. Each pointer is
  // looked up again before use, which skips sockets removed or doomed earlier in the same sweep.
  std::vector<BCTcpSocket*> sockets;
  for (int i = 0; i < m_active.Count(); ++i) sockets.push_back(m_active.At(i));
  for (BCTcpSocket* s : sockets) {
    if (!m_active.Contains(s) || m_doomed.count(s)) continue;
    int state = s->GetState();
    if (state == SOCKET_STATE_AWAITING_PEER || state == SOCKET_STATE_AWAITING_ADDRESS) {
      // A true result from CountTry ends the waiting attempt; otherwise only its idle time is
      // checked.
      if (s->CountTry()) {
        s->FailConnect();
      } else {
        s->CheckIdle();
      }
    } else if (state == SOCKET_STATE_CONNECTING || state == SOCKET_STATE_BOUND_REACHED) {
      // A silent proxy or a bound peer that never sends its hello: every
      // attempt ends within the same time as a reverse wait.
      s->CheckIdle();
    } else if (keepAliveDue && s->GetKeepAlive()) {
      s->SendKeepAlive();
    }
  }
}
