/*
 * Turns each accepted connection into a handshake object, which the caller receives as a plain
 * socket.
 */
#include "peer/BCChatListener.h"

#include "peer/BCChatHandshake.h"

BCTcpSocket* BCChatListener::CreateConnection(UINT message, HWND window, BCConnectionSettings* settings,
                                              BCPeerAddress* peer) {
  auto* link = new BCChatHandshake(settings, peer, message, window);
  // On failure the half-made link is deleted and the caller gets null.
  if (!Accept(link, nullptr, nullptr)) {
    delete link;
    return nullptr;
  }
  link->AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE);
  return link;
}

BCTcpSocket* BCChatListener::CreateConnectionForHandle(SOCKET handle, HWND window, UINT message,
                                                       BCConnectionSettings* settings, BCPeerAddress* peer) {
  auto* link = new BCChatHandshake(settings, peer, message, window);
  // This handle is already accepted, so it is attached without an Accept.
  link->AttachAccepted(handle);
  return link;
}

void BCChatListener::OnClose(int) { Close(); }
