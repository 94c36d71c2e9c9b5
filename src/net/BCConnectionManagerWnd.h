#pragma once
// BCConnectionManagerWnd: the hidden window on a network thread that owns
// one listening socket and a set of TCP connections for one purpose (the
// Sockets Window, the chat and file-transfer workers derive from it). It
// opens the listener within the firewall port range, keeps accepted
// connections until they identify themselves, opens outgoing connections on
// request and hands them over once ready, forwards reverse-connection
// requests to the user interface and sweeps its connections.
//
// Requests (WM_CONNECTION_CONTROL, wParam code): 7 connect (lParam packet
// {UIN, IP, port, connection byte, skipped, manager port, version word}),
// 12 give up now (UIN), 15 start (packet {UI message, UI window, settings
// pointer as 64 bits}), 16 close and end the thread's loop, 20 sweep, 21
// give up at the next sweep (UIN).
// Reports to the UI window with the UI message, wParam code: 4 (sent)
// {manager port, window}; 3 (posted) manager port; 11 (posted) reverse
// request + manager port + word 4; 12 (posted) {peer UIN, peer's manager
// port, own manager port}. Packets given in either direction pass to the
// receiver.
#include <ctime>
#include <set>
#include <vector>

#include "net/BCListenSocket.h"
#include "net/BCSocketWnd.h"
#include "net/BCTcpSocket.h"

// Requests of WM_CONNECTION_CONTROL.
#define B_CONNECT_REQUEST 7
#define B_CONNECT_GIVE_UP 12
#define B_CONNECT_START 15
#define B_CONNECT_STOP 16
#define B_CONNECT_SWEEP 20
#define B_CONNECT_MARK_GIVE_UP 21

// Reports to the user interface.
#define B_MANAGER_CLOSED 3
#define B_MANAGER_REGISTER 4

class BCConnectionList {
 public:
  virtual ~BCConnectionList() = default;

  // The first connection to the UIN in state 16; else, unless connected
  // only, the last other connection to it.
  BCTcpSocket* FindByUin(DWORD uin, int connectedOnly) const;
  int HasDuplicate(DWORD uin) const;
  // The first connection to the UIN in one of the two states.
  BCTcpSocket* FindWaiting(DWORD uin, int state, int otherState) const;

  void Add(BCTcpSocket* socket);
  bool Contains(const BCTcpSocket* socket) const;
  // Searched from the end; true when it was there.
  bool Remove(const BCTcpSocket* socket);
  int Count() const { return static_cast<int>(m_items.size()); }
  BCTcpSocket* At(int i) const { return m_items[static_cast<size_t>(i)]; }

 private:
  std::vector<BCTcpSocket*> m_items;
};

class BCConnectionManagerWnd : public BCSocketWnd {
 public:
  // Takes the settings.
  BCConnectionManagerWnd(UINT uiMessage, HWND uiWindow, BCConnectionSettings* settings);
  BCConnectionManagerWnd();
  ~BCConnectionManagerWnd() override;

  virtual void HandleSocketNotice(WPARAM code, BCTcpSocket* socket);
  virtual BCListenSocket* CreateListener(UINT message, HWND window) = 0;
  virtual void PrepareSocket(BCTcpSocket* connection);
  virtual void NotifyClosed();
  virtual void Sweep();

  // The listening port in network order; 0 when none could be opened, -1
  // when the settings say not to listen.
  int StartListening();
  int OpenListener(UINT preferredPort);

  BCConnectionSettings* GetSettings() const { return m_settings; }
  BCListenSocket* GetListener() const { return m_listener; }
  HWND GetUiWindow() const { return m_uiWindow; }
  const BCConnectionList& Active() const { return m_active; }
  int PendingCount() const { return static_cast<int>(m_pending.size()); }

  // When this window last sent the firewall keep-alives (time()).
  std::time_t LastKeepAlive() const { return m_lastKeepAlive; }
  void SetLastKeepAlive(std::time_t when) { m_lastKeepAlive = when; }

 protected:
  afx_msg LRESULT OnSocketNotify(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnConnectionEvent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnConnectionControl(WPARAM wParam, LPARAM lParam);
  afx_msg void OnClose();
  void PostNcDestroy() override;

  // The one place a port is tried: listen on it with a backlog of 5.
  virtual int OpenPort(UINT port);

  void ConnectToPeer(BCPacket* request);
  void PeerIdentified(BCTcpSocket* accepted);
  void HandOver(BCTcpSocket* connecting);
  void ReportFailure(BCTcpSocket* socket);
  void ReportReverseRequest(BCPacket* request);
  void ScheduleDelete(BCTcpSocket* socket);
  // The packet passes to the user interface, or is freed when it cannot.
  void PostToUi(WPARAM code, BCPacket* packet);
  void DeleteSocket(BCTcpSocket* socket);
  // Accepted connections that have not given a whole first frame in time
  // are closed and deleted without a report: they named nobody.
  void DropSilentAccepted();
  // False, and nothing taken, for a packet too short to hold the request.
  bool Start(BCPacket* start);
  // The adopted connection joins the active list and gets its message.
  void Adopt(BCTcpSocket* connection);

  std::vector<BCTcpSocket*> m_pending;
  BCConnectionList m_active;
  HWND m_uiWindow = nullptr;
  UINT m_uiMessage = 0;
  BCConnectionSettings* m_settings = nullptr;
  BCListenSocket* m_listener = nullptr;
  // Sockets out of both lists, deleted on their code 6 or with the window.
  std::set<BCTcpSocket*> m_doomed;
  std::time_t m_lastKeepAlive = 0;

  DECLARE_MESSAGE_MAP()
};
