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
  m_event = CreateEvent(nullptr, FALSE, FALSE, m_eventName);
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
  HANDLE ready = CreateEvent(nullptr, FALSE, FALSE, thread->m_eventName);
  if (!AfxBeginThread(thread, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED)) {
    CloseHandle(ready);
    return false;
  }
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  HANDLE either[] = {ready, thread->m_hThread};
  if (WaitForMultipleObjects(2, either, FALSE, INFINITE) != WAIT_OBJECT_0) {
    CloseHandle(ready);
    delete thread;
    return false;
  }
  CloseHandle(ready);
  thread->SuspendThread();
  *window = thread->m_window ? thread->m_window->GetSafeHwnd() : nullptr;
  thread->ResumeThread();
  return true;
}

void BCWindowThread::WaitForEnd(BCWindowThread* thread) {
  WaitForSingleObject(thread->m_hThread, INFINITE);
  delete thread;
}
