#pragma once
// BCSessionThread: the thread of the server session. Its one window is the
// Session Window; once that exists it signals "Session Semaphore", which the
// starter waits on before it reads the window's handle.
#include "net/BCWindowThread.h"

class BCSessionWnd;

class BCSessionThread : public BCWindowThread {
 public:
  BCSessionThread();

  // The starter's side: makes the thread, waits until its window exists and
  // gives the window's handle. Null when the thread or its window could not
  // be made (the starter is not left waiting for a thread that ended).
  static BCSessionThread* StartAndWait(HWND* window);

  BCSessionWnd* GetSessionWindow() const;

 protected:
  CWnd* MakeWindow() override;
  // Requests still queued when the loop ends free the packets they own.
  int ExitInstance() override;
};
