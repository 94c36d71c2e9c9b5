/*
 * Runs CWinThread objects on platform threads and records which object belongs to the calling
 * thread. AfxBeginThread leads to CreateThread, which prepares id, queue and handle before the new
 * thread enters RunOnThisThread; there either the worker procedure runs, or InitInstance, Run and
 * ExitInstance do. The application object registers itself in its constructor instead, and
 * AfxWinMain drives it on the calling thread. t_thread is separate for each thread, while g_app is
 * shared.
 */
#include "platform/afx/AfxThread.h"

#include <atomic>
#include <system_error>
#include <thread>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {

thread_local CWinThread* t_thread = nullptr;
// Set by the application's constructor on the main thread; read atomically,
// since worker threads ask for the application too.
std::atomic<CWinApp*> g_app{nullptr};

}  // namespace

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC proc, LPVOID param) : m_pfnThreadProc(proc), m_pThreadParams(param) {}

CWinThread::~CWinThread() {
  if (m_hThread) CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD flags, UINT, LPSECURITY_ATTRIBUTES) {
  // Nothing here clears m_hThread after a run, so an object can be started only once.
  if (m_hThread) return FALSE;
  m_nThreadID = platform::AllocateThreadId();
  platform::PrepareThreadQueue(m_nThreadID);
  // Must come before the start, or the thread could pass WaitWhileSuspended before being held.
  if (flags & CREATE_SUSPENDED) platform::SuspendThreadQueue(m_nThreadID);
  m_hThread = platform::CreateThreadObject();
  // Read on the starter's thread and captured by value, as the lambda may run after this function
  // has returned.
  std::string objectNamespace = platform::ObjectNamespace();
  if (!platform::StartThread([this, objectNamespace] {
        platform::SetObjectNamespace(objectNamespace);
        RunOnThisThread();
      })) {
    platform::DiscardThreadQueue(m_nThreadID);
    CloseHandle(m_hThread);
    // Cleared so that the destructor does not close the handle a second time.
    m_hThread = nullptr;
    return FALSE;
  }
  // With m_bAutoDelete the object may already be gone, so no member is touched after a successful
  // start.
  return TRUE;
}

void CWinThread::RunOnThisThread() {
  platform::AdoptThreadId(m_nThreadID);
  platform::EnsureMessageQueue();
  t_thread = this;
  platform::WaitWhileSuspended();
  int code;
  if (m_pfnThreadProc)
    code = static_cast<int>(m_pfnThreadProc(m_pThreadParams));
  else if (InitInstance())
    code = Run();
  else
    code = ExitInstance();
  platform::EndThreadQueue();
  platform::AbandonOwnedMutexes();
  // The destructor closes m_hThread, so a second handle keeps the thread object reachable for the
  // final signal.
  HANDLE done = platform::DuplicateObjectHandle(m_hThread);
  t_thread = nullptr;
  // From here on only locals are used: code and done outlive the object.
  if (m_bAutoDelete) delete this;
  platform::EndThreadObject(done, static_cast<DWORD>(code));
  CloseHandle(done);
}

// A class that wants the message loop must override this, since FALSE skips Run and goes straight
// to ExitInstance.
BOOL CWinThread::InitInstance() { return FALSE; }

// After WM_QUIT this is the code given to PostQuitMessage, so PostQuitMessage(3) ends with 3. If
// no message was ever fetched, the zeroed m_msgCur gives 0.
int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

int CWinThread::Run() {
  for (;;) {
    // Only a probe: the message stays queued for GetMessage. An empty queue means the thread is
    // about to block, the time to drop temporary CWnd objects.
    if (!::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) CWnd::DeleteTempMap();  // idle
    if (!::GetMessage(&m_msgCur, nullptr, 0, 0)) break;
    if (PreTranslateMessage(&m_msgCur)) continue;
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessage(&m_msgCur);
  }
  return ExitInstance();
}

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
  if (msg->hwnd) {
    // The window and then each of its parents may take the message.
    for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
      CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
      if (wnd && wnd->PreTranslateMessage(msg)) return TRUE;
    }
    return FALSE;
  }
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(msg->message, 0, 0);
  if (!entry || msg->message == WM_COMMAND) return FALSE;
  entry->pfn(this, msg->wParam, msg->lParam);
  return TRUE;
}

CWnd* CWinThread::GetMainWnd() { return m_pMainWnd; }

DWORD CWinThread::SuspendThread() { return static_cast<DWORD>(platform::SuspendThreadQueue(m_nThreadID)); }
DWORD CWinThread::ResumeThread() { return static_cast<DWORD>(platform::ResumeThreadQueue(m_nThreadID)); }

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostThreadMessage(m_nThreadID, message, wParam, lParam);
}

BOOL CWinThread::SetThreadPriority(int priority) {
  // Only recorded for GetThreadPriority; no platform call is made.
  m_nThreadPriority = priority;
  return TRUE;
}

CWinThread* AfxBeginThread(CWinThread* thread, int priority, UINT stackSize, DWORD flags,
                           LPSECURITY_ATTRIBUTES security) {
  if (!thread) return nullptr;
  thread->SetThreadPriority(priority);
  if (!thread->CreateThread(flags, stackSize, security)) {
    delete thread;
    return nullptr;
  }
  return thread;
}

CWinThread* AfxBeginThread(const CRuntimeClass* threadClass, int priority, UINT stackSize, DWORD flags,
                           LPSECURITY_ATTRIBUTES security) {
  CObject* object = threadClass ? threadClass->CreateObject() : nullptr;
  auto* thread = dynamic_cast<CWinThread*>(object);
  if (!thread) {
    // The class made an object that is not a thread; deleting null is harmless when nothing was
    // made.
    delete object;
    return nullptr;
  }
  return AfxBeginThread(thread, priority, stackSize, flags, security);
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize, DWORD flags,
                           LPSECURITY_ATTRIBUTES security) {
  return AfxBeginThread(new CWinThread(proc, param), priority, stackSize, flags, security);
}

CWinThread* AfxGetThread() {
  if (t_thread) return t_thread;
  // Covers the application's thread before AfxWinMain sets t_thread, for example during start-up;
  // other threads fail the id test and get null.
  CWinApp* app = g_app.load(std::memory_order_acquire);
  return (app && app->m_nThreadID == GetCurrentThreadId()) ? app : nullptr;
}

// The application.

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR appName) : m_appName(appName ? appName : "") {
  m_bAutoDelete = FALSE;
  m_pszAppName = appName ? m_appName.c_str() : nullptr;
  m_nThreadID = GetCurrentThreadId();
  g_app.store(this, std::memory_order_release);
}

CWinApp::~CWinApp() {
  CWinApp* self = this;
  // Clears g_app only if it still names this object, so a newer application stays registered. The
  // exchange needs a variable because it writes the current value there on failure.
  g_app.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
  if (t_thread == this) t_thread = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return CWinThread::ExitInstance(); }
int CWinApp::Run() { return CWinThread::Run(); }

CWinApp* AfxGetApp() { return g_app.load(std::memory_order_acquire); }

CWnd* AfxGetMainWnd() {
  CWinThread* thread = AfxGetThread();
  if (thread && thread->GetMainWnd()) return thread->GetMainWnd();
  CWinApp* app = AfxGetApp();
  return app ? app->GetMainWnd() : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
  CWinApp* app = AfxGetApp();
  return app ? app->m_hInstance : nullptr;
}

namespace {
HINSTANCE g_resourceModule = nullptr;
// Kept apart from the handle so that a null module can be set on purpose without falling back to
// the instance handle.
bool g_resourceModuleSet = false;
}  // namespace

HINSTANCE AfxGetResourceHandle() { return g_resourceModuleSet ? g_resourceModule : AfxGetInstanceHandle(); }

void AfxSetResourceHandle(HINSTANCE module) {
  g_resourceModule = module;
  g_resourceModuleSet = true;
}

int AfxWinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdLine, int cmdShow) {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  app->m_hInstance = instance;
  app->m_cmdLine = cmdLine ? cmdLine : "";
  app->m_lpCmdLine = app->m_cmdLine.data();
  app->m_nCmdShow = cmdShow;
  // Taken again because the calling thread need not be the one that ran the constructor.
  app->m_nThreadID = GetCurrentThreadId();
  platform::EnsureMessageQueue();
  t_thread = app;
  int code = app->InitInstance() ? app->Run() : app->ExitInstance();
  t_thread = nullptr;
  return code;
}
