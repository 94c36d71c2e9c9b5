/*
 * Opens a stream listener and turns accept events into connection objects, whose pointers reach
 * the owner window through a synchronous SendMessage.
 */
#include "net/BCListenSocket.h"

#include "platform/kernel/WinMessages.h"
#include "platform/system/WinTrace.h"

BCListenSocket::BCListenSocket(BCConnectionSettings* settings, UINT message, HWND window)
    : BCAsyncSocket(window), m_owner(window), m_message(message), m_settings(settings) {}

int BCListenSocket::Listen(UINT port) { return Create(port, SOCK_STREAM, FD_ACCEPT | FD_CLOSE, nullptr); }

void BCListenSocket::OnAccept(int error) {
  TRACE("Accepting on %lu, error %d\n", static_cast<unsigned long>(m_hSocket), error);
  if (error) return;
  auto* peer = new BCPeerAddress;
  peer->m_connection = 4;
  // The factory takes the peer record, so it isn't deleted here even when no connection comes
  // back.
  BCTcpSocket* connection = CreateConnection(m_message, m_owner, m_settings, peer);
  if (connection) SendMessage(m_owner, m_message, B_SOCKET_ACCEPTED, reinterpret_cast<LPARAM>(connection));
}

void BCListenSocket::OnClose(int) { PostQuitMessage(0); }
