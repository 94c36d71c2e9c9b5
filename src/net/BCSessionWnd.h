#pragma once
// BCSessionWnd: the "Session Window", the hidden window of the session
// thread where all of the server session's work happens. It takes requests
// from the user-interface thread as WM_SESSION_REQUEST, resolves the hosts,
// owns the server socket, numbers and resends commands, sends keep-alives,
// acknowledges, orders and delivers incoming packets, and posts everything
// the user interface must know as WM_SESSION_EVENT to the UI window.
#include <atomic>

#include "data/BCConnectionSettings.h"
#include "data/BCPacket.h"
#include "data/BCPtrVector.h"
#include "net/BCAckQueue.h"
#include "net/BCReceiveQueue.h"
#include "net/BCSessionTimers.h"
#include "net/BCSocketWnd.h"

class BCServerSocket;

// The first address of a host entry that is not 127.0.0.1 (as stored,
// network order), or 0.
DWORD FirstOutsideAddress(const HOSTENT* host);

class BCSessionWnd : public BCSocketWnd {
 public:
  BCSessionWnd();
  ~BCSessionWnd() override;

  // What tests look at.
  const BCSessionTimers& GetTimers() const { return m_timers; }
  int IsLoggedIn() const { return m_loggedIn; }
  BCServerSocket* GetServerSocket() const { return m_socket; }
  int GetPendingCount() const { return m_ackQueue.GetCount(); }
  int GetParkedCount() const { return m_parked.GetCount(); }
  // Session timer messages served so far; safe to read from any thread.
  int GetTimerTicks() const { return m_timerTicks.load(); }
  // Acknowledgements from the server taken so far; safe to read from any thread.
  int GetAcksTaken() const { return m_acksTaken.load(); }

 protected:
  afx_msg LRESULT OnRequest(WPARAM code, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg LRESULT OnEcho(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnHostResolved(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnProxyHostResolved(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLocalHostResolved(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  // Requests.
  void StartSession(HWND uiWindow);
  void ApplyConnectParameters(BCPacket* packet);
  void ReadConnectPacket(BCPacket* packet, bool* newProxyHost);
  void UseProxyAddress(DWORD address);
  void ResolveServerHost();
  void ResolveOwnHost();
  void CreatePath();
  void OnPathReady();
  void SendCommand(WPARAM code, BCPacket* packet);
  void SendKeepAlive();
  void SendPeriodic();
  void SetOwnUin(DWORD uin);
  void Quit();

  // Received packets.
  void HandleReceived(WPARAM code, BCPacket* packet);
  void RestartPendingTimeouts();
  void HandleAck(BCPacket* ack);
  void SplitContainer(BCPacket* container);
  void ApplyLoginReply(BCPacket* reply);
  void QueueAndDeliver(WPARAM code, BCPacket* packet);
  bool SendAck(BCPacket* received);
  static void DeliverPacket(BCPacket* packet, void* self);

  // Timer and drops.
  void ServeTimer();
  bool ResendOverdue();
  bool KeepAliveAwaited() const;
  void StartTimer();
  void StopTimer();
  void Disconnect(int returnPending, int reason);
  void DropConnection(int reason, WPARAM event, LPARAM value = 0);
  void SendDisconnectReason(int reason);
  void DisposeOfPending(int returnPending, int reason);
  void PostEvent(WPARAM code, LPARAM value);
  void PostPacket(WPARAM code, BCPacket* packet);
  void PostFailed(BCPacket* packet);

  BCConnectionSettings m_settings;
  BCServerSocket* m_socket = nullptr;
  HWND m_uiWindow = nullptr;
  WORD m_connectRequestId = 0;
  int m_keepCommands = 0;
  DWORD m_ownAddress = 0;
  char* m_serverHost = nullptr;
  char* m_proxyHost = nullptr;
  char* m_ownHostName = nullptr;
  UINT_PTR m_timer = 0;
  int m_loggedIn = 0;
  int m_repostedSends = 0;
  int m_keepAliveCounter = -1;
  int m_periodicCounter = 0;
  // A path has been made since the last drop; the socket's reports count.
  bool m_pathMade = false;
  std::atomic<int> m_timerTicks{0};
  std::atomic<int> m_acksTaken{0};
  BCSessionTimers m_timers;
  BCPacket m_keepAlive{1070, 0};
  BCPacket m_ack{10, 0};
  BCPacket m_periodic{1310, 0};
  BCAckQueue m_ackQueue;
  BCReceiveQueue m_receiveQueue;
  BCPtrVector m_parked;
};
