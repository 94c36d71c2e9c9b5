#pragma once
// BCPeerConnection: one direct connection between two clients, a framed
// stream socket that speaks the peer protocol. It writes each packet as one
// frame (the version 4 form with check code and scrambling for peers above
// version 3, the old form below), tests and unpacks each received frame and
// passes it to the Sockets Window (WM_PEER_CONNECTION_EVENT 115), and
// reports connecting (103 or the failure code) and closing (105, once).
//
// The connection's UIN is fixed by the peer's hello, by the address it was
// opened to, or for an old peer by its first packet that passes; a packet
// that names another UIN closes the connection, and every delivered packet
// carries the connection's UIN in m_uin.
#include "data/BCPacket.h"
#include "net/BCTcpSocket.h"

class BCPeerConnection : public BCTcpSocket {
 public:
  // Outgoing (announces itself to its owner at once).
  BCPeerConnection(UINT message, HWND owner, BCConnectionSettings* settings, BCPeerAddress* peer);
  // Accepted (state 14), or around a handle the manager hands over.
  BCPeerConnection(BCConnectionSettings* settings, BCPeerAddress* peer, UINT message, HWND owner);

  void OnClosed(int error) override;
  void OnConnected(int code) override;
  void OnSent(DWORD tag, int error) override;
  void OnPacket(int error) override;
  int CheckHelloFrame() override;
  bool TakeFrame(BYTE* frame, int length) override;
  void SendKeepAlive() override;

  // Non-zero when the frame was queued.
  int SendPacket(BCPacket* packet);
  // A connection handed over from a connecting socket may still get the
  // other side's hello first (both sides send one through a bound port).
  void ExpectLateHello() { m_lateHello = true; }


 private:
  // Writes the header and data of one packet into the send stream and queues
  // it as a frame; activity says whether it counts as use of the link.
  int QueueBody(WORD command, WORD sequence, const BYTE* data, int length, bool activity);
  void WriteOldKeepAlive();
  // Reset and 105, reported once however the end was seen.
  void Drop();
  // Fills a new packet from the tested body; null when it is not acceptable.
  BCPacket* Unpack(BYTE* body, int n);

  // Tests, unpacks and delivers one received frame (changed in place).
  void Deliver(BYTE* frame, int n);
  // True when the given frame is the peer's own hello, sent late.
  bool IsLateHello(const BYTE* frame, int n);

  bool m_closeReported = false;
  bool m_lateHello = false;
};
