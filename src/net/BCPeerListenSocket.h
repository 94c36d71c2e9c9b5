#pragma once
// BCPeerListenSocket: the Sockets Window's listening socket. Each accepted
// connection becomes an accepted-side BCPeerConnection. When an accept fails
// for lack of descriptors the listener stops asking for FD_ACCEPT (the
// waiting connection would report at once, again and again) until its
// window calls Resume, after a connection went or at the next sweep.
#include <atomic>

#include "net/BCListenSocket.h"

class BCPeerListenSocket : public BCListenSocket {
 public:
  BCPeerListenSocket(BCConnectionSettings* settings, UINT message, HWND window);

  BCTcpSocket* CreateConnection(UINT message, HWND window, BCConnectionSettings* settings,
                                BCPeerAddress* peer) override;
  BCTcpSocket* CreateConnectionForHandle(SOCKET handle, HWND window, UINT message, BCConnectionSettings* settings,
                                         BCPeerAddress* peer) override;

  void Resume();
  bool IsPaused() const { return m_paused; }
  // Accepts that failed for lack of descriptors.
  int FailedAccepts() const { return m_failedAccepts; }

 private:
  // Written by the sockets thread; a watcher on another thread may read them.
  std::atomic<bool> m_paused{false};
  std::atomic<int> m_failedAccepts{0};
};
