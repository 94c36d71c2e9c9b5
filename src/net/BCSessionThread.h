#pragma once
// BCSessionThread: the thread of the server session. Its one window is the
// Session Window; once that exists it signals "Session Semaphore", which the
// starter waits on before it reads the window's handle.
#include "platform/afx/AfxThread.h"

class BCSessionWnd;

class BCSessionThread : public CWinThread {
 public:
  BCSessionThread() = default;
  ~BCSessionThread() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // The starter's side: makes the thread, waits until its window exists and
  // gives the window's handle. Null when the thread or its window could not
  // be made (the starter is not left waiting for a thread that ended).
  static BCSessionThread* StartAndWait(HWND* window);
  // Waits for the thread to end after its quit request, then frees it.
  static void WaitForEnd(BCSessionThread* thread);

  BCSessionWnd* GetSessionWindow() const { return m_window; }

 private:
  HANDLE m_event = nullptr;
  BCSessionWnd* m_window = nullptr;
};
