#pragma once
// BCTcpSocket: the TCP connection that every peer connection, chat link,
// file-transfer link and Internet client derives from. It connects directly
// or through a SOCKS4 or SOCKS5 proxy (CONNECT, or BIND when the peer is
// behind a firewall), asks its owner for a reverse connection (code 11)
// when neither side can reach the other, sends and checks the 26-byte hello
// frame, and reads frames with a 16-bit length in front. A frame's bytes are
// the receive stream, exactly: a read past them throws ZCException.
//
// A connection that keeps its handle to its end may read ahead once it is
// connected: one receive then takes as many frames as have arrived, and
// they are handed on one by one. Until the hello is through, and on every
// socket that does not ask for it, a receive never takes more than the
// frame at hand, so that a handle given to another socket loses nothing.
#include <vector>

//
// BCConnectingSocket: a short-lived outgoing connection that a connection
// manager opens and hands over (code 13) once the peer is reached, or
// reports as failed (code 12).
#include "data/BCPacket.h"
#include "net/BCPacketSocket.h"

constexpr int HELLO_FRAME_LENGTH = 26;
constexpr BYTE HELLO_LEAD = 0xFF;
constexpr DWORD IDLE_ATTEMPT_MS = 240000;
// An accepted connection must give its whole first frame within this.
constexpr DWORD FIRST_FRAME_MS = 30000;

// Codes given to OnConnected.
constexpr int CONNECT_OK = 0;
constexpr int CONNECT_NEGOTIATION_CLOSED = 9;
constexpr int CONNECT_FAILED = 12;
// Result of ConnectTo when neither side can reach the other.
constexpr int CONNECT_IMPOSSIBLE = 8;

class BCTcpSocket : public BCPacketSocket {
 public:
  // Outgoing: reports code 1 to the owner at once.
  BCTcpSocket(UINT message, HWND owner, BCConnectionSettings* settings, BCPeerAddress* peer);
  // Accepted: waits for the peer's first frame.
  BCTcpSocket(BCConnectionSettings* settings, BCPeerAddress* peer, UINT message, HWND owner);
  ~BCTcpSocket() override;

  void OnReceive(int error) override;
  void OnConnect(int error) override;
  void OnClose(int error) override;
  // Reading ahead, a receive that finds nothing is a wait for the next:
  // the notice goes straight to OnReceive without asking what waits.
  void OnReadNotice(int error) override;
  int CreateHandle(UINT port) override;
  int ConnectTo(int keepAlive) override;
  void Reset() override;
  using BCAsyncSocket::CreateHandle;

  // One frame per call: 1 after a frame, 0 when more bytes are needed, -1 on
  // failure (OnPacket(1) has been called). Reading ahead, a call hands on
  // every frame that has arrived: 1 after one or more.
  virtual int ReadFrames(int error);
  virtual int CheckHelloFrame();
  virtual void SendKeepAlive();

  void Retarget(DWORD ip, DWORD port, BYTE connection);
  void AttachAccepted(SOCKET handle);
  DWORD GetPeerUin() const;
  void CheckIdle();
  void FailConnect();
  int CountTry();
  void MarkGiveUp() { m_giveUpMark = 1; }

  int GetKeepAlive() const { return m_keepAlive; }
  // GetTickCount() of the last use: the accept, the start of an attempt or
  // the reverse request, and for a peer connection its last packet.
  DWORD GetLastActivity() const { return m_lastActivity; }
  int GetFrameLength() const { return m_expected; }
  // The listening port of the peer's connection manager.
  int GetPeerManagerPort() const { return m_peer ? m_peer->m_managerPort : 0; }
  void SetHelloExpected(int expected) { m_helloExpected = expected; }
  // Receives of frame bytes since the socket was made (for the tests' counts).
  long GetReceiveCalls() const { return m_receiveCalls; }

 protected:
  int StartConnection();
  int Connect();
  int SendHelloFrame();
  int SendReverseRequest(DWORD ip, DWORD port, BYTE connection);
  void SendProxyOpening();
  void SendSocks5Password();
  void SendSocks5Request();
  void HandleProxyReply();
  void HandleSocks4Reply(const BYTE* reply);
  void HandleSocks5Reply(const BYTE* reply);
  void BindAnnounced(DWORD ip, DWORD port);
  void ConnectedThroughProxy();
  void BoundPeerArrived();
  // A refusal that the protocol can see: the connection ends, reported once
  // with the code its closing would have given.
  void FailNegotiation();
  int NegotiationCloseCode() const;
  // The receive stream becomes exactly length bytes, rewound.
  bool ShapeReceive(int length);
  int ReceiveInto(int have, int want);
  int CompleteFrame();
  int LostFrame();
  // OnPacket(error), and -1.
  int FrameFailed(int error);

  void EnableReadAhead() { m_readAhead = true; }
  // A whole frame read ahead, offered before it is copied into the receive
  // stream for OnPacket: true when it was taken here (its bytes may be
  // changed in place).
  virtual bool TakeFrame(BYTE* frame, int length);
  int m_keepAlive = 0;
  int m_helloExpected = 0;
  int m_giveUpMark = 0;
  int m_readPhase = 0;
  DWORD m_lastActivity = 0;
  DWORD m_boundPort = 0;
  DWORD m_boundIp = 0;

 private:
  bool ReadingAhead() const;
  int ReadFrameLength();
  int ReadFrameBody();
  int ReadAhead();
  // Hands on the whole frames in the read-ahead buffer: 1 after one or
  // more, 0 for none, -1 when the connection failed or ended meanwhile.
  int TakeBuffered();
  int Counted(int received);
  void DropReadAhead();

  bool m_readAhead = false;
  std::vector<BYTE> m_ahead;
  size_t m_aheadStart = 0;
  size_t m_aheadEnd = 0;
  long m_receiveCalls = 0;
};

class BCConnectingSocket : public BCTcpSocket {
 public:
  BCConnectingSocket(UINT message, HWND owner, BCConnectionSettings* settings, BCPeerAddress* peer);

  void OnConnected(int code) override;
  void OnSent(DWORD tag, int error) override;
  void OnClosed(int error) override;
  void OnPacket(int error) override;
  int ReadFrames(int error) override;
  void SendKeepAlive() override;

 private:
  void SendOldHandshake();
};
