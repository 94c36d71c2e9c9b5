#pragma once
// BCWindowThread: a network thread whose one window is made in InitInstance
// and deleted in ExitInstance. Once the window exists the thread signals its
// named auto-reset event, which the starter waits on (without a time-out,
// but not past the end of a thread that failed) before it reads the
// window's handle while the thread is suspended. A thread made without an
// event name gets an event of its start alone, which nothing else can set.
#include "platform/afx/AfxThread.h"
#include "platform/afx/AfxWnd.h"

class BCWindowThread : public CWinThread {
 public:
  ~BCWindowThread() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // Waits for the thread to end after its quit request, then frees it.
  static void WaitForEnd(BCWindowThread* thread);

 protected:
  BCWindowThread(const char* eventName, const char* windowName);
  // The window object, not yet created.
  virtual CWnd* MakeWindow() = 0;
  // Starts the thread and waits for its window: false (thread freed) when
  // the thread or its window could not be made.
  static bool StartAndWait(BCWindowThread* thread, HWND* window);

  CWnd* m_window = nullptr;

 private:
  const char* m_eventName;
  const char* m_windowName;
  HANDLE m_event = nullptr;
};
