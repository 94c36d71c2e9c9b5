#pragma once
// BCAsyncSocket: the root of every socket class. It owns one socket handle
// and receives its network events as calls from its notification window
// (a BCSocketWnd on the same thread), to which it registers itself while it
// selects events. DispatchSocketEvent turns one event word into the call.
#include "net/BCSocketApi.h"
#include "net/BCSocketMessages.h"

class BCAsyncSocket {
 public:
  explicit BCAsyncSocket(HWND window);
  BCAsyncSocket(const BCAsyncSocket&) = delete;
  BCAsyncSocket& operator=(const BCAsyncSocket&) = delete;

  virtual ~BCAsyncSocket();
  // 1 when a handle was taken into target.
  virtual int Accept(BCAsyncSocket* target, SOCKADDR* address, int* length);
  virtual void Close();
  virtual int Receive(void* buffer, int length, int flags);
  virtual int Send(const void* buffer, int length, int flags);
  virtual void OnReceive(int error);
  // An FD_READ: OnReceive when data waits, else an empty receive that
  // re-enables the notice.
  virtual void OnReadNotice(int error);
  virtual void OnSend(int error);
  virtual void OnOutOfBandData(int error);
  virtual void OnAccept(int error);
  virtual void OnConnect(int error);
  virtual void OnClose(int error);

  // Port in host order; address a dotted text or null for any.
  int Create(UINT port, int type, LONG events, const char* address);
  int Bind(UINT port, const char* address);
  int CreateHandle(int type, LONG events, int protocol, int family);
  int Attach(SOCKET handle, LONG events);
  SOCKET Detach();
  int AsyncSelect(LONG events);
  int DisableLinger();
  void PostWriteEvent();
  void Register();
  int Unregister();

  SOCKET GetHandle() const { return m_hSocket; }
  HWND GetNotifyWindow() const { return m_window; }
  void SetNotifyWindow(HWND window) { m_window = window; }

 protected:
  HWND m_window;
  SOCKET m_hSocket = INVALID_SOCKET;
};

void DispatchSocketEvent(BCAsyncSocket* socket, LPARAM lParam);
