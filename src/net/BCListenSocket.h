#pragma once
// BCListenSocket: a listening socket that hands each accepted connection,
// made by its subclass's factory, to its owner window (code 14). A listener
// closed by the network ends its thread's message loop.
#include "data/BCConnectionSettings.h"
#include "net/BCAsyncSocket.h"

class BCTcpSocket;

class BCListenSocket : public BCAsyncSocket {
 public:
  BCListenSocket(BCConnectionSettings* settings, UINT message, HWND window);

  // Port in host order, 0 for any.
  int Listen(UINT port);

  void OnAccept(int error) override;
  void OnClose(int error) override;

  // Builds the connection object for a freshly accepted socket (null when
  // the accept failed); it takes the peer record.
  virtual BCTcpSocket* CreateConnection(UINT message, HWND window, BCConnectionSettings* settings,
                                        BCPeerAddress* peer) = 0;
  // Builds a connection object around a handle that is already connected.
  virtual BCTcpSocket* CreateConnectionForHandle(SOCKET handle, HWND window, UINT message,
                                                 BCConnectionSettings* settings, BCPeerAddress* peer) = 0;

  HWND GetOwnerWindow() const { return m_owner; }

 protected:
  HWND m_owner;
  UINT m_message;
  BCConnectionSettings* m_settings;
};
