#pragma once
// The server's datagram path: BCDatagramSocket carries datagrams directly
// over UDP or through a SOCKS5 proxy's UDP relay (BCSocks5Relay);
// BCServerSocket on it writes, checks and scrambles each command and tests
// each datagram that arrives. Both report to the Session Window.
#include "net/BCPacketSocket.h"

class BCPacket;
class BCSocks5Relay;

// Steps of the SOCKS5 set-up of the datagram path.
constexpr int DGRAM_STEP_GREETING = 4;
constexpr int DGRAM_STEP_PASSWORD = 5;
constexpr int DGRAM_STEP_ASSOCIATE = 7;
constexpr int DGRAM_STEP_READY = 9;
constexpr int DGRAM_STEP_CLOSED = 10;
// A datagram is read with room to spare over the longest one sent.
constexpr int DGRAM_RECEIVE_MAX = 700;

class BCDatagramSocket : public BCPacketSocket {
 public:
  BCDatagramSocket(UINT message, HWND window, BCConnectionSettings* settings, BCPeerAddress* peer);
  ~BCDatagramSocket() override;

  int CreateHandle(UINT port) override;
  int ConnectTo(int flag) override;
  void Reset() override;
  // Queues the bytes written to the send stream as one datagram (through the
  // relay when there is one). A datagram that cannot go at once waits for
  // FD_WRITE. 1 when sent or queued, 0 when the socket refused it.
  int QueuePacket(DWORD tag, int framed) override;
  void SendPending(int error) override;

  void OnReceive(int error) override;
  // Straight to OnReceive on the direct path: it takes one datagram, and an
  // empty or missing one is dropped as the empty receive would.
  void OnReadNotice(int error) override;
  void OnConnect(int error) override;
  void OnClose(int error) override;

  // The relay hands each datagram it received here.
  void TakeRelayed(const BYTE* bytes, int length, int error);
  BCPeerAddress* GetPeerRecord() const { return m_peer; }
  int IsConnected() const { return m_state == 16; }
  int IsRelayed() const { return m_socksCommand == 1; }

 protected:
  void OnSent(DWORD, int) override {}
  // Reports reach the Session Window as posted messages.
  void PostReport(WPARAM code);

 private:
  // connect() to the proxy with the SOCKS command set, else to the server;
  // 0 when under way, -1 when it failed.
  int ConnectPath();
  void ReadProxyReply();
  void OnProxyReply();
  void QueueControl(const BYTE* bytes, int length, int expected, int step);
  void StartRelay();
  void OnAssociateReply();
  void DropRelay();

  BCSocks5Relay* m_relay = nullptr;
  BYTE m_reply[16] = {};
  int m_replyLength = 0;

 protected:
  BYTE m_datagram[DGRAM_RECEIVE_MAX] = {};
  int m_datagramLength = 0;
};

class BCServerSocket : public BCDatagramSocket {
 public:
  BCServerSocket(HWND window, BCConnectionSettings* settings, BCPeerAddress* peer);

  // 1 sent, 0 the socket failed, -1 the command is too long for a datagram.
  int SendPacket(BCPacket* packet);
  // Whether the command's datagram stays within the longest one sent.
  static bool FitsDatagram(BCPacket* packet);
  DWORD GetSessionId() const { return m_sessionId; }
  void SetSessionId(DWORD id) { m_sessionId = id; }

  // The acceptance test of a received datagram; exposed for tests.
  int CheckIncoming(const BYTE* bytes, int length) const;

 protected:
  void OnPacket(int error) override;
  void OnConnected(int code) override;
  void OnClosed(int error) override;

 private:
  DWORD m_sessionId = 0;
};
