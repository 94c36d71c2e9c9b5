/*
 * Carries datagrams to a server through a SOCKS5 proxy's UDP relay, putting the request header in
 * front on the way out and cutting it off on the way in. Open has to come first, since the other
 * calls work on the handle it creates. What arrives goes to the owner's TakeRelayed, and so do
 * receive errors, as a null buffer with the error code.
 */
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

// serverIp is written as it lies in memory, while serverPort is turned into network order here:
// port 4000 goes out as 0F A0. ConnectRelay differs and uses its port unchanged.
int BCSocks5Relay::SendDatagram(const BYTE* bytes, int length, DWORD serverIp, WORD serverPort) {
  if (length < 0 || length > DGRAM_RECEIVE_MAX) return 0;
  const WORD port = g_SocketApi.htons(serverPort);
  const BYTE header[4] = {0, 0, 0, 1};  // reserved, no fragment, IPv4
  m_send.Seek(m_queuedMark);
  m_send.WriteBytes(header, sizeof header);
  m_send.WriteBytes(&serverIp, 4);
  m_send.WriteBytes(&port, 2);
  m_send.WriteBytes(bytes, length);
  return QueueDatagram();
}

void BCSocks5Relay::SendPending(int error) {
  if (!error) SendDatagrams();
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
  // Of a 30-byte datagram the owner gets 20 bytes; one of exactly 10 has no payload and was
  // dropped above.
  m_owner->TakeRelayed(buffer + SOCKS5_UDP_HEADER, n - SOCKS5_UDP_HEADER, 0);
}
