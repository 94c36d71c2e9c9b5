#pragma once
// The class library's threads and application object.
//
// A CWinThread runs on a thread of its own: InitInstance, then its message
// loop (Run) until WM_QUIT, then ExitInstance. Its queue exists from
// AfxBeginThread on, so messages can be posted to it at once. The new thread
// starts in the object namespace of its starter (WinSync.h). When it ends,
// its remaining windows are destroyed, m_hThread is signalled, and with
// m_bAutoDelete (the default) the object deletes itself first, so a starter
// that waits on m_hThread copies the handle before the thread may end, or
// clears m_bAutoDelete. SuspendThread takes effect at the thread's next
// queue call.
#include "platform/afx/AfxString.h"
#include "platform/afx/AfxWnd.h"
#include "platform/kernel/WinSync.h"

#include <string>

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define CREATE_SUSPENDED 0x00000004u

typedef UINT (*AFX_THREADPROC)(LPVOID);

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)

 public:
  CWinThread();
  CWinThread(AFX_THREADPROC proc, LPVOID param);
  ~CWinThread() override;

  BOOL CreateThread(DWORD flags = 0, UINT stackSize = 0, LPSECURITY_ATTRIBUTES security = nullptr);

  virtual BOOL InitInstance();
  virtual int ExitInstance();
  virtual int Run();
  // A window's message goes to the PreTranslateMessage of the window and
  // then of its parents; thread messages (no window) to ON_THREAD_MESSAGE
  // entries of this thread's map.
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual CWnd* GetMainWnd();

  DWORD SuspendThread();
  DWORD ResumeThread();
  BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
  BOOL SetThreadPriority(int priority);
  int GetThreadPriority() const { return m_nThreadPriority; }
  operator HANDLE() const { return m_hThread; }

  CWnd* m_pMainWnd = nullptr;
  BOOL m_bAutoDelete = TRUE;
  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  MSG m_msgCur{};

 protected:
  void RunOnThisThread();  // the body of the thread
  int m_nThreadPriority = THREAD_PRIORITY_NORMAL;
  AFX_THREADPROC m_pfnThreadProc = nullptr;
  LPVOID m_pThreadParams = nullptr;

  DECLARE_MESSAGE_MAP()
};

// Starts a thread object made with new; null (and the object deleted) when
// the thread cannot be made.
CWinThread* AfxBeginThread(CWinThread* thread, int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0,
                           DWORD flags = 0, LPSECURITY_ATTRIBUTES security = nullptr);
// Makes an object of the class (DECLARE_DYNCREATE) and starts it.
CWinThread* AfxBeginThread(const CRuntimeClass* threadClass, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD flags = 0, LPSECURITY_ATTRIBUTES security = nullptr);
// A worker thread that runs proc(param) and ends with its answer.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD flags = 0, LPSECURITY_ATTRIBUTES security = nullptr);
// AfxBeginThread<BCSessionThread>(...): makes the object and starts it.
template <class T>
T* AfxBeginThread(int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0, DWORD flags = 0,
                  LPSECURITY_ATTRIBUTES security = nullptr) {
  return static_cast<T*>(AfxBeginThread(static_cast<CWinThread*>(new T), priority, stackSize, flags, security));
}

// The CWinThread of the calling thread; the application on the thread that
// made it.
CWinThread* AfxGetThread();

class CCommandLineInfo;

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)

 public:
  explicit CWinApp(LPCSTR appName = nullptr);
  ~CWinApp() override;

  // See AfxCommandLine.h.
  void ParseCommandLine(CCommandLineInfo& info);
  // Controls have one look here; answers TRUE.
  BOOL Enable3dControls() { return TRUE; }

  BOOL InitInstance() override;
  int ExitInstance() override;
  int Run() override;

  LPCSTR m_pszAppName = nullptr;
  LPSTR m_lpCmdLine = nullptr;
  HINSTANCE m_hInstance = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;

 private:
  friend int AfxWinMain(HINSTANCE, HINSTANCE, LPSTR, int);
  std::string m_appName;
  std::string m_cmdLine;

  DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
// The module that resources come from: the program's own unless another
// module was made the source.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
// Runs the application object on the calling thread: InitInstance, then
// Run (or ExitInstance when InitInstance fails); answers the exit code.
int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmdLine, int cmdShow);
