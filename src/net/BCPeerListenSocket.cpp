/*
 * Makes a BCPeerConnection for each incoming connection or handed-over handle, and returns null
 * when the accept or its event selection fails. Running out of descriptors pauses accepting until
 * Resume.
 */
#include "net/BCPeerListenSocket.h"

#include "net/BCPeerConnection.h"
#include "platform/system/WinTrace.h"

namespace {
constexpr LONG kListenEvents = FD_ACCEPT | FD_CLOSE;
}  // namespace

BCPeerListenSocket::BCPeerListenSocket(BCConnectionSettings* settings, UINT message, HWND window)
    : BCListenSocket(settings, message, window) {}

BCTcpSocket* BCPeerListenSocket::CreateConnection(UINT message, HWND window, BCConnectionSettings* settings,
                                                  BCPeerAddress* peer) {
  auto* connection = new BCPeerConnection(settings, peer, message, window);
  if (!Accept(connection, nullptr, nullptr)) {
    // Read before the delete, whose cleanup could overwrite the thread's last error.
    int error = g_SocketApi.WSAGetLastError();
    delete connection;
    if (error == WSAEMFILE || error == WSAENOBUFS) {
      TRACE("Accept failed for lack of descriptors; accepting paused\n");
      m_paused = true;
      ++m_failedAccepts;
      // A new selection replaces the old one, so leaving out FD_ACCEPT stops its reports.
      AsyncSelect(FD_CLOSE);
    }
    return nullptr;
  }
  if (!connection->AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE)) {
    delete connection;
    return nullptr;
  }
  return connection;
}

BCTcpSocket* BCPeerListenSocket::CreateConnectionForHandle(SOCKET handle, HWND window, UINT message,
                                                           BCConnectionSettings* settings, BCPeerAddress* peer) {
  auto* connection = new BCPeerConnection(settings, peer, message, window);
  // Set before the handle is attached, so that the first frame is already tested for a late hello.
  connection->ExpectLateHello();
  connection->AttachAccepted(handle);
  return connection;
}

void BCPeerListenSocket::Resume() {
  if (!m_paused || m_hSocket == INVALID_SOCKET) return;
  m_paused = false;
  // Selecting FD_ACCEPT again also reports a connection that was already waiting.
  AsyncSelect(kListenEvents);
}
