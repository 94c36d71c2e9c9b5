#include "net/BCSocks5Relay.h"

#include <cstring>

#include "net/BCServerSocket.h"
#include "net/BCSocketApi.h"

namespace {

constexpr int kReceiveBuffer = 32768;

}  // namespace

BCSocks5Relay::BCSocks5Relay(BCDatagramSocket* owner)
    : BCPacketSocket(0, owner->GetNotifyWindow(), nullptr, new BCPeerAddress), m_owner(owner) {}

BCSocks5Relay::~BCSocks5Relay() = default;

int BCSocks5Relay::Open() {
  if (!Create(0, SOCK_DGRAM, FD_READ | FD_WRITE, nullptr)) return 0;
  int size = kReceiveBuffer;
  ULONG on = 1;
  if (g_SocketApi.setsockopt(m_hSocket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size) ==
          SOCKET_ERROR ||
      g_SocketApi.ioctlsocket(m_hSocket, FIONBIO, &on) == SOCKET_ERROR) {
    Close();
    return 0;
  }
  return 1;
}

int BCSocks5Relay::LocalAddress(DWORD* ip, WORD* port) {
  SOCKADDR_IN local{};
  int length = sizeof local;
  if (g_SocketApi.getsockname(m_hSocket, reinterpret_cast<SOCKADDR*>(&local), &length) == SOCKET_ERROR) return 0;
  *ip = local.sin_addr.s_addr;
  *port = local.sin_port;
  return 1;
}

int BCSocks5Relay::ConnectRelay(DWORD ip, WORD port) {
  SOCKADDR_IN relay{};
  relay.sin_family = AF_INET;
  relay.sin_addr.s_addr = ip;
  relay.sin_port = port;
  if (g_SocketApi.connect(m_hSocket, reinterpret_cast<SOCKADDR*>(&relay), sizeof relay) != SOCKET_ERROR) return 1;
  return g_SocketApi.WSAGetLastError() == WSAEWOULDBLOCK;
}

int BCSocks5Relay::SendDatagram(const BYTE* bytes, int length, DWORD serverIp, WORD serverPort) {
  BYTE datagram[SOCKS5_UDP_HEADER + DGRAM_RECEIVE_MAX];
  if (length < 0 || length > DGRAM_RECEIVE_MAX) return 0;
  const WORD port = g_SocketApi.htons(serverPort);
  datagram[0] = 0;
  datagram[1] = 0;
  datagram[2] = 0;  // no fragment
  datagram[3] = 1;  // IPv4
  std::memcpy(datagram + 4, &serverIp, 4);
  std::memcpy(datagram + 8, &port, 2);
  std::memcpy(datagram + SOCKS5_UDP_HEADER, bytes, length);
  const int total = SOCKS5_UDP_HEADER + length;
  return Send(datagram, total, 0) == total || g_SocketApi.WSAGetLastError() == WSAEWOULDBLOCK;
}

void BCSocks5Relay::OnReceive(int error) {
  if (error) {
    m_owner->TakeRelayed(nullptr, 0, error);
    return;
  }
  BYTE buffer[DGRAM_RECEIVE_MAX];
  const int n = Receive(buffer, sizeof buffer, 0);
  // Too short for the request header (or -1): no datagram.
  if (n <= SOCKS5_UDP_HEADER) return;
  m_owner->TakeRelayed(buffer + SOCKS5_UDP_HEADER, n - SOCKS5_UDP_HEADER, 0);
}
