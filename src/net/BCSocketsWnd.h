#pragma once
// BCSocketsWnd: the "Sockets Window", the hidden window of the sockets
// thread where every direct connection lives. It opens the listening port,
// opens a connection to a contact on demand and parks his packets until it
// is up, passes every received packet to the user interface, closes idle
// connections and runs the mail check for the user interface.
//
// Requests come as WM_PEER_REQUEST and WM_MAIL_CHECK (BCPeerCodes.h);
// everything for the user interface goes to the UI window of the start
// request as WM_PEER_EVENT or WM_MAIL_CHECK_RESULT, and the packet passes to
// the receiver. A packet parked for a connection always comes back: sent,
// NOT_SENT when its connection fails or goes, or REPLY_FAILED's partner.
//
// Requests to send that already wait next in the thread's queue are taken
// in one go: the frames they queue on a connection then go out together,
// and a request that comes alone is sent as it is handled.
#include <deque>
#include <vector>

#include "net/BCConnectionManagerWnd.h"
#include "net/BCMailChecker.h"
#include "data/BCPacket.h"
#include "net/BCPeerCodes.h"

class BCPeerConnection;
class BCPeerListenSocket;

class BCSocketsWnd : public BCConnectionManagerWnd {
 public:
  BCSocketsWnd();
  ~BCSocketsWnd() override;

  BCListenSocket* CreateListener(UINT message, HWND window) override;
  void NotifyClosed() override;
  void Sweep() override;

  int ParkedCount() const { return static_cast<int>(m_parked.size()); }
  int GetSweepCount() const { return m_sweeps; }
  BCMailChecker* GetMailChecker() const { return m_checker; }
  DWORD GetMailServerAddress() const { return m_mailAddress; }
  HANDLE GetMailLookup() const { return m_mailLookup; }

  // The mail server's port, 110; tests move it to a server of their own.
  static void SetMailPort(int port);

 protected:
  afx_msg LRESULT OnPeerConnectionEvent(WPARAM code, LPARAM lParam);
  afx_msg LRESULT OnPeerRequest(WPARAM code, LPARAM lParam);
  afx_msg LRESULT OnMailHostResolved(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMailCheck(WPARAM code, LPARAM lParam);
  afx_msg LRESULT OnConnectionEventHere(WPARAM code, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  // Requests.
  LRESULT HandleRequest(WPARAM code, LPARAM lParam);
  // Whether the next message of the thread is a request to send.
  bool NextQueuesFrame() const;
  // Handles the request and those to send that wait right behind it, with
  // the connections' sends held until the last is handled.
  void HandleRun(WPARAM code, LPARAM lParam);
  // Queues the packet on the connection, held back during a run.
  bool QueueOn(BCPeerConnection* connection, BCPeerPacket* packet);
  void ReleaseHeld();
  void Configure(BCPacket* packet);
  void Send(BCPeerPacket* packet);
  void SendExisting(BCPeerPacket* packet);
  void Reply(BCPeerPacket* packet);
  void Cancel(short id);
  void Stop(int closeListener);
  void CloseUin(DWORD uin);
  // Opens a connection for the packet: true when it is under way.
  bool OpenConnection(const BCPeerPacket* packet);
  void GiveUp(DWORD uin);

  // Connection events.
  void Connected(BCPeerConnection* connection);
  void Closed(BCPeerConnection* connection);
  void CloseIdle(BCPeerConnection* connection);
  // Every packet parked for the UIN comes back NOT_SENT, oldest first.
  void FailParked(DWORD uin);
  bool HasParked(DWORD uin) const;
  BCPeerConnection* ActivePeer(LPARAM lParam) const;
  void CloseAndDelete(BCTcpSocket* connection);

  // The packet passes to the user interface, or is freed when it cannot.
  void PostEvent(WPARAM code, BCPacket* packet);
  void PostMailResult(int code, int value, BCPacket* reuse = nullptr);

  // Mail check.
  void StartMailCheck(BCPacket* request);
  void ConnectMailServer();
  void ForgetLookup();

  std::deque<BCPeerPacket*> m_parked;  // oldest first
  bool m_inRun = false;
  std::vector<BCPeerConnection*> m_held;  // the connections a run held
  WORD m_configureId = 0;
  char* m_mailServer = nullptr;
  char* m_mailUser = nullptr;
  char* m_mailPassword = nullptr;
  HANDLE m_mailLookup = nullptr;
  WORD m_mailRequestId = 0;
  DWORD m_mailAddress = 0;
  int m_mailOption = 0;
  BCMailChecker* m_checker = nullptr;
  alignas(8) char m_lookupBuffer[MAXGETHOSTSTRUCT] = {};
  // Idle sweeps seen; the idle close begins after the first forty.
  int m_sweeps = 0;
};
