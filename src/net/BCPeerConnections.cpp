/*
 * Turns calls from the user interface into messages for the Sockets Window, whose own thread
 * handles them. Start makes that thread and passes it the settings; while m_window is null, Post
 * frees its packets. Requests and mail checks draw their ids from the one m_counter and are posted
 * without waiting, while Start and FindConnection wait in SendMessage for the answer. StopThread
 * ends the thread and also runs on destruction.
 */
#include "net/BCPeerConnections.h"

#include "data/BCContact.h"
#include "net/BCConnectionManagerWnd.h"
#include "data/BCConnectionSettings.h"
#include "net/BCSocketsThread.h"
#include "platform/kernel/WinMessages.h"

namespace {
constexpr short kLastRequestId = -32767;
}  // namespace

BCPeerConnections::~BCPeerConnections() { StopThread(); }

// When the thread or its window is lacking, the settings are freed here, so the caller must not
// use them after a 0.
int BCPeerConnections::Start(HWND uiWindow, BCConnectionSettings* settings) {
  HWND window = nullptr;
  m_thread = BCSocketsThread::StartAndWait(&window);
  if (!m_thread || !window) {
    if (m_thread) {
      PostMessage(window, WM_CONNECTION_CONTROL, B_CONNECT_STOP, 0);
      BCSocketsThread::WaitForEnd(m_thread);
      m_thread = nullptr;
    }
    delete settings;
    return 0;
  }
  m_window = window;
  auto* start = new BCPacket;
  start->WriteInt(static_cast<std::int32_t>(WM_CLIENT_REGISTRY));
  start->WriteInt(static_cast<std::int32_t>(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(uiWindow))));
  // Writes the pointer itself, not the structure; both threads share one address space.
  start->WriteBytes(&settings, sizeof settings);
  return static_cast<int>(SendMessage(m_window, WM_CONNECTION_CONTROL, B_CONNECT_START, reinterpret_cast<LPARAM>(start)));
}

bool BCPeerConnections::Post(UINT message, WPARAM code, BCPacket* packet) const {
  // Without a window there is no one to hand it to.
  if (m_window && PostMessage(m_window, message, code, reinterpret_cast<LPARAM>(packet))) return true;
  delete packet;
  return false;
}

// Hands out the current number, then steps down: -1, -2 and so on to -32767, then -1 again, so an
// id is never 0 or positive.
short BCPeerConnections::NextId() {
  short id = m_counter;
  m_counter = m_counter == kLastRequestId ? -1 : static_cast<short>(m_counter - 1);
  return id;
}

// The id is stored before Post, because the packet may already be freed when Post returns. It is
// used up even when the post fails. With m_counter at -1, m_requestId holds 65535 and appendId
// adds -1 as an int after the data.
short BCPeerConnections::PostRequest(BCPacket* packet, WPARAM code, int appendId) {
  packet->m_requestId = static_cast<WORD>(m_counter);
  if (appendId) packet->WriteInt(m_counter);
  Post(WM_PEER_REQUEST, code, packet);
  return NextId();
}

// Answers under the id given, so m_counter does not move.
short BCPeerConnections::PostReply(BCPacket* packet, short id) {
  packet->m_requestId = static_cast<WORD>(id);
  Post(WM_PEER_REQUEST, PEER_REQ_REPLY, packet);
  return id;
}

void BCPeerConnections::CancelRequest(short id) { PostMessage(m_window, WM_PEER_REQUEST, PEER_REQ_CANCEL, id); }

void BCPeerConnections::SetOwnUin() {
  const BCOwner* owner = Owner();
  PostMessage(m_window, WM_PEER_REQUEST, PEER_REQ_SET_UIN,
              static_cast<LPARAM>(owner ? reinterpret_cast<const BCContact*>(owner)->m_number : 0));
}

void BCPeerConnections::CloseUserConnections(const BCContact* contact) {
  PostMessage(m_window, WM_PEER_REQUEST, PEER_REQ_CLOSE_UIN, static_cast<LPARAM>(contact->m_number));
}

// A non-zero closeListener clears m_started, so further calls post nothing until SetStarted; with
// 0 it stays 1 and the call can be repeated.
void BCPeerConnections::PostClose(int closeListener) {
  if (!m_window || !m_started) return;
  m_started = closeListener ? 0 : 1;
  PostMessage(m_window, WM_PEER_REQUEST, PEER_REQ_STOP, closeListener);
}

// The close request is posted first so that it is taken before the thread's stop. Clearing the
// members after the wait makes a second call, such as the destructor's, return at once. A window
// from SetWindow has no m_thread and is left alone.
void BCPeerConnections::StopThread() {
  if (!m_window || !m_thread) return;
  PostClose(1);
  PostMessage(m_window, WM_CONNECTION_CONTROL, B_CONNECT_STOP, 0);
  BCSocketsThread::WaitForEnd(m_thread);
  m_thread = nullptr;
  m_window = nullptr;
}

int BCPeerConnections::FindConnection(DWORD uin) const {
  return m_window ? static_cast<int>(SendMessage(m_window, WM_PEER_REQUEST, PEER_REQ_FIND, static_cast<LPARAM>(uin)))
                  : 0;
}

short BCPeerConnections::Configure(DWORD uin, DWORD ip, DWORD realIp, int preferredPort, int useGivenIp,
                                   BYTE connection, int firewallTimeout, int firstFirewallPort, int lastFirewallPort,
                                   int socksPort, DWORD proxyAddress, BYTE socksVersion, BYTE socksAuthentication,
                                   const char* socksUser, const char* socksPassword) {
  auto* packet = new BCPacket;
  packet->WriteInt(static_cast<std::int32_t>(uin));
  packet->WriteInt(static_cast<std::int32_t>(ip));
  packet->WriteInt(static_cast<std::int32_t>(realIp));
  packet->WriteInt(preferredPort);
  packet->WriteLong(useGivenIp);
  packet->WriteByte(connection);
  packet->WriteInt(firewallTimeout);
  packet->WriteInt(firstFirewallPort);
  packet->WriteInt(lastFirewallPort);
  packet->WriteInt(socksPort);
  packet->WriteInt(static_cast<std::int32_t>(proxyAddress));
  packet->WriteByte(socksVersion);
  packet->WriteByte(socksAuthentication);
  packet->WriteString(socksUser);
  packet->WriteString(socksPassword);
  return PostRequest(packet, PEER_REQ_LISTEN, 0);
}

// Numbered like a peer request, but sent as WM_MAIL_CHECK, so it cannot go through PostRequest.
short BCPeerConnections::StartMailCheck(const char* server, const char* user, const char* password, int option) {
  auto* packet = new BCPacket;
  packet->WriteString(server);
  packet->WriteString(user);
  packet->WriteString(password);
  packet->WriteLong(option);
  packet->m_requestId = static_cast<WORD>(m_counter);
  Post(WM_MAIL_CHECK, MAIL_CHECK_START, packet);
  return NextId();
}

int BCPeerConnections::CancelMailCheck() {
  PostMessage(m_window, WM_MAIL_CHECK, MAIL_CHECK_STOP, 0);
  return 1;
}
