#pragma once
// Stand-in for the packet socket base of the datagram socket, with only what
// the datagram path uses: the state and step, the peer values, a send stream
// whose bytes go out with one send() per queued message, and Connect. It goes
// once the framed stream sockets' own base class is in place.
#include "data/BCContact.h"
#include "data/BCMemoryStream.h"
#include "net/BCAsyncSocket.h"
#include "net/BCConnectionSettings.h"

class BCPacketSocketStandIn : public BCAsyncSocket {
 public:
  BCPacketSocketStandIn(UINT message, HWND window, BCConnectionSettings* settings, BCPeerAddress* peer);
  ~BCPacketSocketStandIn() override;

  virtual void OnClosed(int error) = 0;
  virtual void OnConnected(int code) = 0;
  virtual void OnSent(DWORD tag, int error) = 0;
  virtual void OnPacket(int error) = 0;
  virtual int QueuePacket(DWORD tag, int framed);
  virtual int CreateHandle(UINT port) = 0;
  virtual int ConnectTo(int flag) = 0;
  virtual void Reset();

 protected:
  // connect() to the proxy when the SOCKS command is set, else to the peer;
  // 0 when under way, -1 when it failed.
  int Connect();

  UINT m_message;
  BCMemoryStream m_sendStream;
  WORD m_expectedLength = 0;
  DWORD m_peerPort = 0;
  DWORD m_peerIp = 0;
  DWORD m_peerRealIp = 0;
  BYTE m_peerConnection = 0;
  int m_socksCommand = 0;
  int m_step = 9;
  int m_state = 10;
  BCConnectionSettings* m_settings;
  BCPeerAddress* m_peer;
};
