/*
 * Starts the thread that owns the session window and frees what its unread requests own when it
 * ends.
 */
#include "net/BCSessionThread.h"

#include "net/BCSessionCodes.h"
#include "net/BCSessionWnd.h"

BCSessionThread::BCSessionThread() : BCWindowThread("Session Semaphore", "Session Window") {}

CWnd* BCSessionThread::MakeWindow() { return new BCSessionWnd; }

int BCSessionThread::ExitInstance() {
  // Must run on the ending thread itself, as the drain sees only the caller's queue.
  DiscardSessionRequests();
  return BCWindowThread::ExitInstance();
}

BCSessionThread* BCSessionThread::StartAndWait(HWND* window) {
  auto* thread = new BCSessionThread;
  return BCWindowThread::StartAndWait(thread, window) ? thread : nullptr;
}

BCSessionWnd* BCSessionThread::GetSessionWindow() const { return static_cast<BCSessionWnd*>(m_window); }
