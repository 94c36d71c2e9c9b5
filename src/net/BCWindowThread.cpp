/*
 * Runs a thread around one window and lets its starter block until that window exists.
 * StartAndWait has the ready event in hand before it resumes the suspended thread; InitInstance
 * sets that event, and a thread that ends early releases the wait through its own handle instead.
 */
#include "net/BCWindowThread.h"

BCWindowThread::BCWindowThread(const char* eventName, const char* windowName)
    : m_eventName(eventName), m_windowName(windowName) {}

BCWindowThread::~BCWindowThread() {
  if (m_event) CloseHandle(m_event);
}

BOOL BCWindowThread::InitInstance() {
  CWnd* window = MakeWindow();
  if (!window->CreateEx(0, AfxRegisterWndClass(0), m_windowName, 0, 0, 0, 0, 0, nullptr, nullptr)) {
    delete window;
    return FALSE;
  }
  m_window = window;
  m_pMainWnd = window;
  // With a name this opens the kernel event the starter already holds; without one, m_event was
  // filled in before the thread ran.
  if (!m_event) m_event = CreateEvent(nullptr, FALSE, FALSE, m_eventName);
  SetEvent(m_event);
  return TRUE;
}

int BCWindowThread::ExitInstance() {
  delete m_window;
  m_window = nullptr;
  m_pMainWnd = nullptr;
  return CWinThread::ExitInstance();
}

bool BCWindowThread::StartAndWait(BCWindowThread* thread, HWND* window) {
  // Without a name the event is this start's alone, and the thread's to close.
  bool own = thread->m_eventName == nullptr;
  HANDLE ready = CreateEvent(nullptr, FALSE, FALSE, thread->m_eventName);
  if (own) thread->m_event = ready;
  auto release = [&] {
    if (!own) CloseHandle(ready);
  };
  if (!AfxBeginThread(thread, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED)) {
    release();
    return false;
  }
  // Set while the thread is still suspended, so that the object and its handle outlast the run for
  // the wait below and for WaitForEnd.
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  HANDLE either[] = {ready, thread->m_hThread};
  if (WaitForMultipleObjects(2, either, FALSE, INFINITE) != WAIT_OBJECT_0) {
    release();
    delete thread;
    return false;
  }
  release();
  thread->SuspendThread();
  *window = thread->m_window ? thread->m_window->GetSafeHwnd() : nullptr;
  thread->ResumeThread();
  return true;
}

void BCWindowThread::WaitForEnd(BCWindowThread* thread) {
  WaitForSingleObject(thread->m_hThread, INFINITE);
  delete thread;
}
