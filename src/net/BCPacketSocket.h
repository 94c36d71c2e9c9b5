#pragma once
// BCPacketSocket: a socket with an outgoing byte queue and an incoming
// buffer. The protocol writes a message into the send stream and queues it
// (framed: with a 16-bit little-endian length in front); queued messages go
// out in order on FD_WRITE, and each one's OnSent(tag) follows when it has
// gone. Framed messages that wait behind each other go out together in one
// send, up to the first one with a tag: the bytes are the same, only fewer
// system calls carry them. A frame may also be written with its length in
// front (ReserveLength, then QueuePacket(tag, FRAMED_IN_PLACE)): such frames
// go out straight from the send stream, those that wait behind each other
// in one send. While its sends are held, framed messages stay
// in the queue until ReleaseSends, which sends them together. It reports to
// its owner window:
// SendMessage(owner, message, code, this). The stream and datagram
// connections derive from it.
#include <vector>

#include "data/BCConnectionSettings.h"
#include "data/BCMemoryStream.h"
#include "net/BCAsyncSocket.h"

// States of a connection.
constexpr int SOCKET_STATE_IDLE = 10;
constexpr int SOCKET_STATE_CONNECTING = 11;
constexpr int SOCKET_STATE_AWAITING_PEER = 12;     // reverse request sent, or the proxy bound a port
constexpr int SOCKET_STATE_AWAITING_ADDRESS = 13;  // reverse request sent, waiting for the peer's address
constexpr int SOCKET_STATE_ACCEPTED = 14;          // first frame expected
constexpr int SOCKET_STATE_BOUND_REACHED = 15;     // the peer reached the proxy's bound port
constexpr int SOCKET_STATE_CONNECTED = 16;

// Negotiation steps (and the close codes derived from them).
constexpr int SOCKS_STEP_DIRECT = 9;
constexpr int SOCKS_STEP_PROXIED = 3;
constexpr int SOCKS_STEP_GREETING_SENT = 4;
constexpr int SOCKS_STEP_PASSWORD_SENT = 5;
constexpr int SOCKS_STEP_REQUEST_SENT = 7;
constexpr int SOCKS_STEP_BIND_ANNOUNCED = 8;

// QueuePacket's framing besides 0 (the bytes as they are): a frame whose
// length goes in front, or a frame written behind the room ReserveLength
// left for it.
constexpr int FRAMED = 1;
constexpr int FRAMED_IN_PLACE = 2;

constexpr int SOCKS_DIRECT = 0;
constexpr int SOCKS_CONNECT = 1;
constexpr int SOCKS_BIND = 2;

class BCPacketSocket : public BCAsyncSocket {
 public:
  // Takes the peer record; the settings stay the owner's.
  BCPacketSocket(UINT message, HWND owner, BCConnectionSettings* settings, BCPeerAddress* peer);
  ~BCPacketSocket() override;

  void OnSend(int error) override;
  // What the queue holds back goes out first.
  void Close() override;

  virtual void OnClosed(int error) = 0;
  virtual void OnConnected(int code) = 0;
  virtual void SendPending(int error);
  virtual void OnSent(DWORD tag, int error) = 0;
  virtual void OnPacket(int error) = 0;
  // Queues the bytes written since the last call as one message. 0 (and the
  // bytes dropped) for a framed message longer than a frame can say.
  virtual int QueuePacket(DWORD tag, int framed);
  // Leaves room for the length of the frame written next.
  void ReserveLength();
  virtual int CreateHandle(UINT port) = 0;
  virtual int ConnectTo(int keepAlive) = 0;
  virtual void Reset();
  using BCAsyncSocket::CreateHandle;

  BCMemoryStream* GetSendStream() { return &m_send; }
  BCMemoryStream* GetReceiveStream() { return &m_receive; }
  int QueueCount() const { return static_cast<int>(m_queue.size()); }
  // Sends made since the socket was made (for the tests' counts).
  long GetSendCalls() const { return m_sendCalls; }
  int GetState() const { return m_state; }
  int GetStep() const { return m_step; }
  BCPeerAddress* GetPeer() const { return m_peer; }
  BCConnectionSettings* GetSettings() const { return m_settings; }
  UINT GetNotifyMessage() const { return m_message; }
  void SetNotifyMessage(UINT message) { m_message = message; }
  // Gives up the peer record (null afterwards); the caller owns it.
  BCPeerAddress* TakePeer();
  // Framed messages queued from now on wait in the queue for ReleaseSends.
  void HoldSends() { m_holding = true; }
  bool HoldsSends() const { return m_holding; }
  void ReleaseSends();

 protected:
  struct Entry {
    int length;   // of an entry framed in place, with its length
    int framing;  // 0, FRAMED or FRAMED_IN_PLACE, as queued
    DWORD tag;
  };

  LRESULT Report(WPARAM code, LPARAM argument);
  // Entries at the head that go out straight from the send stream in one
  // send: the head, and the frames in place right behind a head like them.
  size_t StraightCount() const;
  // Sends what the first length bytes of the stream still hold; true when
  // they have gone whole.
  bool SendFront(int length);
  // The bytes the first count entries take in the send stream.
  int BytesOf(size_t count) const;
  // A frame's length as it goes in front of the frame.
  static void PutLength(BYTE* at, int length);
  // Framed entries at the head that go out together in one run (0 when
  // the head is not framed).
  size_t GatherCount() const;
  // Sends what the gathered frames still hold; true when all have gone.
  bool SendGathered();
  int CountedSend(const void* bytes, int length);
  void DropGathered();
  // The datagram sockets' form of the queue: each entry is one datagram,
  // taken whole by one send() or not at all. QueueDatagram queues the bytes
  // written since the last call and sends at once when nothing waits ahead;
  // 0 when the socket refused it for good (it is dropped). A send that would
  // block leaves the queue for the next FD_WRITE (SendDatagrams).
  int QueueDatagram();
  int SendDatagrams();

  UINT m_message;
  BCMemoryStream m_send;
  std::vector<Entry> m_queue;
  int m_queuedMark = 0;
  int m_bodySent = 0;
  // Framed entries with their lengths in front, as one run of bytes.
  std::vector<BYTE> m_gathered;
  size_t m_gatheredCount = 0;
  size_t m_gatheredSent = 0;
  long m_sendCalls = 0;
  bool m_holding = false;
  // A message queued while holding found the queue empty: no send is under
  // way to take it along.
  bool m_heldBack = false;
  BCMemoryStream m_receive;
  int m_expected = 0;
  DWORD m_peerPort = 0;
  DWORD m_peerIp = 0;
  DWORD m_peerRealIp = 0;
  BYTE m_peerConnection = 0;
  int m_socksCommand = SOCKS_DIRECT;
  int m_step = SOCKS_STEP_DIRECT;
  int m_state = SOCKET_STATE_IDLE;
  BCConnectionSettings* m_settings;
  BCPeerAddress* m_peer;
};
