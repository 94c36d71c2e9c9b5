#pragma once
// BCSocketsThread: the thread of the direct connections. Its one window is
// the "Sockets Window"; once that exists it signals "Sockets Semaphore".
#include "net/BCWindowThread.h"

class BCSocketsWnd;

class BCSocketsThread : public BCWindowThread {
 public:
  BCSocketsThread();

  // Makes the thread and waits until its window exists: null when the
  // thread or its window could not be made.
  static BCSocketsThread* StartAndWait(HWND* window);

  BCSocketsWnd* GetSocketsWindow() const;

 protected:
  CWnd* MakeWindow() override;
};
