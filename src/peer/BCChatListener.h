#pragma once
// BCChatListener: the listening socket of one chat window. Each connection
// it accepts becomes an incoming handshake.
#include "net/BCListenSocket.h"

class BCChatListener : public BCListenSocket {
 public:
  using BCListenSocket::BCListenSocket;

  BCTcpSocket* CreateConnection(UINT message, HWND window, BCConnectionSettings* settings,
                                BCPeerAddress* peer) override;
  BCTcpSocket* CreateConnectionForHandle(SOCKET handle, HWND window, UINT message, BCConnectionSettings* settings,
                                         BCPeerAddress* peer) override;
  // The chat window lives on the user-interface thread: a closed listener
  // ends nothing but itself.
  void OnClose(int error) override;
};
