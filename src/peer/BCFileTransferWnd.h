#pragma once
// BCFileTransferWnd: the hidden window of one transfer's worker thread. It
// owns the transfer's listener and its one connection, paces the sender's
// data with a 20 ms timer (and at full speed after every packet written),
// measures the rate, and relays status to the progress window by posting,
// so that it never waits on the user-interface thread. Byte counts are
// passed on at most once a pacing period, and always before any other
// status, so they arrive in order.
//
// BCFileTransferListener: the listener, whose factories make the receiving
// side's connections.
//
// FCFileTransferThread: the worker thread, whose one window is the above.
#include <array>
#include <string>

#include "net/BCConnectionManagerWnd.h"
#include "net/BCWindowThread.h"
#include "peer/BCFileTransferCodes.h"

class BCFileTransferConnection;

class BCFileTransferListener : public BCListenSocket {
 public:
  using BCListenSocket::BCListenSocket;
  BCTcpSocket* CreateConnection(UINT message, HWND window, BCConnectionSettings* settings,
                                BCPeerAddress* peer) override;
  BCTcpSocket* CreateConnectionForHandle(SOCKET handle, HWND window, UINT message, BCConnectionSettings* settings,
                                         BCPeerAddress* peer) override;
};

class BCFileTransferWnd : public BCConnectionManagerWnd {
 public:
  BCFileTransferWnd() = default;
  ~BCFileTransferWnd() override;

  BCListenSocket* CreateListener(UINT message, HWND window) override;
  void PrepareSocket(BCTcpSocket* connection) override;

  BCFileTransferConnection* GetConnection() const { return m_connection; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg LRESULT OnTransferCommand(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLinkEvent(WPARAM wParam, LPARAM lParam);

  void HandleSocketNotice(WPARAM code, BCTcpSocket* socket) override;

 private:
  static constexpr int kRateSlots = 10;

  LRESULT ConnectSend(BCPacket* request);
  void StopAnswer();
  void PaceFromSpeed(int speed);
  int SpeedOfDelay() const;
  bool IsSending() const;
  void SendNext();
  void RateStep(bool newest);
  void PostToWindow(int code, LPARAM value);
  void FlushBytes();
  void End();

  BCFileTransferConnection* m_connection = nullptr;
  std::string m_receiveFolder;
  bool m_sending = false;
  std::array<DWORD, kRateSlots> m_rates{};
  int m_slot = 0;
  UINT_PTR m_timer = 0;
  DWORD m_lastReport = 0;
  DWORD m_start = 0;
  XferBytes m_bytesAtMeasure = 0;
  DWORD m_activeTime = 0;
  int m_delay = -1;
  int m_pacingTime = 0;
  bool m_hold = true;
  bool m_finished = false;
  // Byte counts not yet passed on, and when they last were.
  XferBytes m_bytesAll = -1;
  XferBytes m_bytesFile = -1;
  DWORD m_lastBytes = 0;

  DECLARE_MESSAGE_MAP()
};

class FCFileTransferThread : public BCWindowThread {
 public:
  FCFileTransferThread() : BCWindowThread(nullptr, "ZEL file transfer") {}
  // Starts a worker and answers its window, null when it could not start.
  static FCFileTransferThread* Begin(HWND* window);

 protected:
  CWnd* MakeWindow() override { return new BCFileTransferWnd; }
};
