#include "net/BCSessionThread.h"

#include "net/BCSessionWnd.h"

namespace {

constexpr char kSemaphoreName[] = "Session Semaphore";

}  // namespace

BCSessionThread::~BCSessionThread() {
  if (m_event) CloseHandle(m_event);
}

BOOL BCSessionThread::InitInstance() {
  m_window = new BCSessionWnd;
  if (!m_window->CreateEx(0, AfxRegisterWndClass(0), "Session Window", 0, 0, 0, 0, 0, nullptr, nullptr)) {
    delete m_window;
    m_window = nullptr;
    return FALSE;
  }
  m_pMainWnd = m_window;
  m_event = CreateEvent(nullptr, FALSE, FALSE, kSemaphoreName);
  SetEvent(m_event);
  return TRUE;
}

int BCSessionThread::ExitInstance() {
  delete m_window;
  m_window = nullptr;
  m_pMainWnd = nullptr;
  return CWinThread::ExitInstance();
}

BCSessionThread* BCSessionThread::StartAndWait(HWND* window) {
  HANDLE ready = CreateEvent(nullptr, FALSE, FALSE, kSemaphoreName);
  auto* thread = static_cast<BCSessionThread*>(
      AfxBeginThread(new BCSessionThread, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
  if (!thread) {
    CloseHandle(ready);
    return nullptr;
  }
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  // Without a time-out, but not past the end of a thread that failed.
  HANDLE either[] = {ready, thread->m_hThread};
  if (WaitForMultipleObjects(2, either, FALSE, INFINITE) != WAIT_OBJECT_0) {
    CloseHandle(ready);
    delete thread;
    return nullptr;
  }
  CloseHandle(ready);
  thread->SuspendThread();
  *window = thread->m_window ? thread->m_window->GetSafeHwnd() : nullptr;
  thread->ResumeThread();
  return thread;
}

void BCSessionThread::WaitForEnd(BCSessionThread* thread) {
  WaitForSingleObject(thread->m_hThread, INFINITE);
  delete thread;
}
