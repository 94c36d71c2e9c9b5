#pragma once
// BCSocks5Relay: the datagram socket that talks to a SOCKS5 proxy's UDP
// relay. Each datagram sent carries the 10-byte UDP request header naming the
// server; each one received loses it and goes to the owning datagram socket.
#include "net/BCPacketSocket.h"

class BCDatagramSocket;

constexpr int SOCKS5_UDP_HEADER = 10;

class BCSocks5Relay : public BCPacketSocket {
 public:
  explicit BCSocks5Relay(BCDatagramSocket* owner);
  ~BCSocks5Relay() override;

  // A bound, non-blocking datagram socket with a large receive buffer.
  int Open();
  // The local address as getsockname gives it (network order).
  int LocalAddress(DWORD* ip, WORD* port);
  // connect() to the relay; one that would block counts as done.
  int ConnectRelay(DWORD ip, WORD port);
  // Sends one datagram to the server (ip, port in network order) through the
  // relay, or queues it for FD_WRITE when it cannot go at once. 1 when sent
  // or queued.
  int SendDatagram(const BYTE* bytes, int length, DWORD serverIp, WORD serverPort);
  void SendPending(int error) override;

  void OnReceive(int error) override;

 protected:
  void OnClosed(int) override {}
  void OnConnected(int) override {}
  void OnSent(DWORD, int) override {}
  void OnPacket(int) override {}
  int CreateHandle(UINT) override { return Open(); }
  int ConnectTo(int) override { return 0; }

 private:
  BCDatagramSocket* m_owner;
};
