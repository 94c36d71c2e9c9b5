/*
 * Sends each queued message with one send and reports it through OnSent within the same call, so
 * no message waits for a later write event. The stream is rewound before OnSent, which leaves it
 * ready for the next message.
 */
#include "net/BCPacketSocketStandIn.h"

#include "net/BCSocketApi.h"

BCPacketSocketStandIn::BCPacketSocketStandIn(UINT message, HWND window, BCConnectionSettings* settings,
                                             BCPeerAddress* peer)
    : BCAsyncSocket(window), m_message(message), m_settings(settings), m_peer(peer) {}

BCPacketSocketStandIn::~BCPacketSocketStandIn() {
  Close();
  delete m_peer;
}

int BCPacketSocketStandIn::QueuePacket(DWORD tag, int) {
  const int length = m_sendStream.Tell();
  const int sent = Send(m_sendStream.GetBuffer(), length, 0);
  m_sendStream.Seek(0);
  OnSent(tag, sent == length ? 0 : g_SocketApi.WSAGetLastError());
  return 1;
}

void BCPacketSocketStandIn::Reset() {
  Close();
  m_expectedLength = 0;
  m_state = 10;
  m_sendStream.Seek(0);
}

int BCPacketSocketStandIn::Connect() {
  SOCKADDR_IN to{};
  to.sin_family = AF_INET;
  // Both addresses are stored as they are and so must already be in network order, while the ports
  // are in host order and pass through htons.
  if (m_socksCommand) {
    to.sin_addr.s_addr = m_settings->m_socksProxyAddress;
    to.sin_port = g_SocketApi.htons(static_cast<USHORT>(m_settings->m_socksPort));
  } else {
    to.sin_addr.s_addr = m_peerIp;
    to.sin_port = g_SocketApi.htons(static_cast<USHORT>(m_peerPort));
  }
  m_state = 11;
  if (g_SocketApi.connect(m_hSocket, reinterpret_cast<SOCKADDR*>(&to), sizeof to) != SOCKET_ERROR) return 0;
  return g_SocketApi.WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
}
