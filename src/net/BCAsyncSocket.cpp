/*
 * Ties one Winsock handle to a notification window: the object attaches itself to the window by a
 * sent message, selects events with WSAAsyncSelect, and DispatchSocketEvent turns an event word
 * into a virtual call. CreateHandle and Attach both end in AsyncSelect, which keeps registration
 * and event selection in step. INVALID_SOCKET in m_hSocket means that no handle is held; Detach
 * and Close put it back.
 */
#include "net/BCAsyncSocket.h"

#include "platform/kernel/WinMessages.h"

BCAsyncSocket::BCAsyncSocket(HWND window) : m_window(window) {}

BCAsyncSocket::~BCAsyncSocket() { BCAsyncSocket::Close(); }

int BCAsyncSocket::Accept(BCAsyncSocket* target, SOCKADDR* address, int* length) {
  SOCKET h = g_SocketApi.accept(m_hSocket, address, length);
  target->m_hSocket = h;
  return h != INVALID_SOCKET;
}

void BCAsyncSocket::Close() {
  if (m_hSocket == INVALID_SOCKET) return;
  g_SocketApi.closesocket(m_hSocket);
  // The window is told with the old handle value, so m_hSocket is cleared only afterwards. The
  // cleared field makes a second Close return at once.
  SendMessage(m_window, WM_SOCKET_DETACH, reinterpret_cast<WPARAM>(this), static_cast<LPARAM>(m_hSocket));
  m_hSocket = INVALID_SOCKET;
}

int BCAsyncSocket::Receive(void* buffer, int length, int flags) {
  return g_SocketApi.recv(m_hSocket, static_cast<char*>(buffer), length, flags);
}

int BCAsyncSocket::Send(const void* buffer, int length, int flags) {
  return g_SocketApi.send(m_hSocket, static_cast<const char*>(buffer), length, flags);
}

void BCAsyncSocket::OnReceive(int) {}
void BCAsyncSocket::OnSend(int) {}
void BCAsyncSocket::OnOutOfBandData(int) {}
void BCAsyncSocket::OnAccept(int) {}
void BCAsyncSocket::OnConnect(int) {}
void BCAsyncSocket::OnClose(int) {}

int BCAsyncSocket::Create(UINT port, int type, LONG events, const char* address) {
  if (!CreateHandle(type, events, 0, AF_INET)) return 0;
  if (Bind(port, address)) return 1;
  // Close makes Winsock calls that can replace the last error, so the bind error is saved first
  // and put back for the caller.
  int error = g_SocketApi.WSAGetLastError();
  Close();
  g_SocketApi.WSASetLastError(error);
  return 0;
}

int BCAsyncSocket::Bind(UINT port, const char* address) {
  SOCKADDR_IN in{};
  in.sin_family = AF_INET;
  in.sin_port = g_SocketApi.htons(static_cast<USHORT>(port));
  in.sin_addr.s_addr = INADDR_ANY;
  if (address) {
    in.sin_addr.s_addr = g_SocketApi.inet_addr(address);
    if (in.sin_addr.s_addr == INADDR_NONE) {
      g_SocketApi.WSASetLastError(WSAEINVAL);
      return 0;
    }
  }
  return g_SocketApi.bind(m_hSocket, reinterpret_cast<SOCKADDR*>(&in), sizeof in) != SOCKET_ERROR;
}

int BCAsyncSocket::CreateHandle(int type, LONG events, int protocol, int family) {
  m_hSocket = g_SocketApi.socket(family, type, protocol);
  if (m_hSocket == INVALID_SOCKET) return 0;
  return AsyncSelect(events);
}

int BCAsyncSocket::Attach(SOCKET handle, LONG events) {
  m_hSocket = handle;
  return AsyncSelect(events);
}

SOCKET BCAsyncSocket::Detach() {
  // If the events cannot be switched off, the object keeps its handle. On success the caller owns
  // the returned handle and must close it.
  if (!AsyncSelect(0)) return INVALID_SOCKET;
  SOCKET old = m_hSocket;
  m_hSocket = INVALID_SOCKET;
  return old;
}

// Registers before selecting, so that the first notice already finds the object. A failed
// selection restores what Unregister reported: an unregistered object asking for events is
// detached again, a registered one asking for 0 is attached again.
int BCAsyncSocket::AsyncSelect(LONG events) {
  bool wasRegistered = Unregister() != 0;
  if (events) Register();
  UINT message = events ? WM_SOCKET_SELECT : 0;
  if (g_SocketApi.WSAAsyncSelect(m_hSocket, m_window, message, events) != SOCKET_ERROR) return 1;
  if (!wasRegistered && events) Unregister();
  if (wasRegistered && !events) Register();
  return 0;
}

int BCAsyncSocket::DisableLinger() {
  LINGER off{0, 0};
  return g_SocketApi.setsockopt(m_hSocket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&off),
                                sizeof off) != SOCKET_ERROR;
}

void BCAsyncSocket::PostWriteEvent() {
  PostMessage(m_window, WM_SOCKET_SELECT, static_cast<WPARAM>(m_hSocket), FD_WRITE);
}

void BCAsyncSocket::Register() {
  SendMessage(m_window, WM_SOCKET_ATTACH, reinterpret_cast<WPARAM>(this), static_cast<LPARAM>(m_hSocket));
}

int BCAsyncSocket::Unregister() {
  return SendMessage(m_window, WM_SOCKET_DETACH, reinterpret_cast<WPARAM>(this), static_cast<LPARAM>(m_hSocket)) != 0;
}

void BCAsyncSocket::OnReadNotice(int error) {
  ULONG waiting = 0;
  g_SocketApi.ioctlsocket(m_hSocket, FIONREAD, &waiting);
  // Winsock posts no further FD_READ until a receive is called, so the empty case must call recv
  // too. A failed ioctlsocket leaves waiting at 0 and also ends there.
  if (waiting) {
    OnReceive(error);
  } else {
    char none;
    Receive(&none, 0, 0);
  }
}

void DispatchSocketEvent(BCAsyncSocket* socket, LPARAM lParam) {
  // The low word is the event, the high word the error: 0x274D0010 is FD_CONNECT (0x10) with
  // 10061, a refused connection, and becomes OnConnect(10061).
  int error = WSAGETSELECTERROR(lParam);
  switch (WSAGETSELECTEVENT(lParam)) {
    case FD_READ: socket->OnReadNotice(error); break;
    case FD_WRITE: socket->OnSend(error); break;
    case FD_OOB: socket->OnOutOfBandData(error); break;
    case FD_ACCEPT: socket->OnAccept(error); break;
    case FD_CONNECT: socket->OnConnect(error); break;
    case FD_CLOSE: socket->OnClose(error); break;
    default: break;
  }
}
