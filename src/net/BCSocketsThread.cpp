/*
 * Gives BCWindowThread the semaphore name, window title and window object it works with; starting
 * yields null when the base class reports failure.
 */
#include "net/BCSocketsThread.h"

#include "net/BCSocketsWnd.h"

BCSocketsThread::BCSocketsThread() : BCWindowThread("Sockets Semaphore", "Sockets Window") {}

CWnd* BCSocketsThread::MakeWindow() { return new BCSocketsWnd; }

BCSocketsThread* BCSocketsThread::StartAndWait(HWND* window) {
  auto* thread = new BCSocketsThread;
  return BCWindowThread::StartAndWait(thread, window) ? thread : nullptr;
}

BCSocketsWnd* BCSocketsThread::GetSocketsWindow() const { return static_cast<BCSocketsWnd*>(m_window); }
