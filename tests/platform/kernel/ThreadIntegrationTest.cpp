/*
 * Runs real threads against each other to check sent and posted messages, window ownership, and
 * the start and end of AFX threads. A window belongs to the thread that created it, and a send
 * from another thread returns only once that owner has served it or ended. The tests order their
 * threads with events, joins and the count of queued sends instead of sleeping. A thread's end is
 * watched through a duplicated handle or with m_bAutoDelete off, because a finished thread object
 * otherwise deletes itself and closes its own handle.
 */
#include "support/RecordingWindow.h"

#include "platform/afx/Afx.h"
#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinMessages.h"
#include "platform/kernel/WinSync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using testplatform::Pump;
using testplatform::RecordingWindow;
using testplatform::Seen;

namespace {

constexpr UINT kPing = WM_USER + 10;
constexpr UINT kBack = WM_USER + 11;
constexpr UINT kSent = WM_USER + 12;
constexpr UINT kPosted = WM_USER + 13;

// A window whose kPing handler sends kBack to the window in lParam and
// answers what came back plus one.
LRESULT CALLBACK EchoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPing) return SendMessage(reinterpret_cast<HWND>(lParam), kBack, 0, 0) + 1;
  if (message == kBack) return 42;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND MakeEchoWindow() {
  // Called from several threads; a static local is initialised exactly once even then. The window
  // itself belongs to whichever thread calls.
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &EchoProc;
    wc.lpszClassName = "ZelTestEcho";
    return RegisterClass(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowEx(0, "ZelTestEcho", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

// A plain thread with one echo window and a message loop until WM_QUIT.
class LoopThread {
 public:
  LoopThread() : m_ready(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {
    // Started in the constructor body, when all members are initialised. m_hwnd is written before
    // m_ready is set, and the constructor waits for that, so Window() needs no lock.
    m_thread = std::thread([this] {
      m_hwnd = MakeEchoWindow();
      SetEvent(m_ready);
      MSG msg;
      while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
      // Must happen on this thread, since no other may destroy its window.
      DestroyWindow(m_hwnd);
    });
    WaitForSingleObject(m_ready, INFINITE);
  }
  ~LoopThread() {
    Stop();
    CloseHandle(m_ready);
  }
  void Stop() {
    // Lets the destructor run safely after an explicit Stop: a joined thread is no longer
    // joinable.
    if (!m_thread.joinable()) return;
    // PostQuitMessage would end the calling thread's loop; posting WM_QUIT to the window puts it
    // in the other thread's queue, where GetMessage then returns 0.
    PostMessage(m_hwnd, WM_QUIT, 0, 0);
    m_thread.join();
  }
  HWND Window() const { return m_hwnd; }

 private:
  HANDLE m_ready;
  HWND m_hwnd = nullptr;
  std::thread m_thread;
};

TEST(ThreadMessages, SendToAnotherThreadThatSendsBackCompletes) {
  HWND mine = MakeEchoWindow();
  LoopThread other;
  // While this thread waits for kPing's answer it must itself serve kBack, sent to mine by the
  // other thread, or both would wait for ever. The 42 from kBack plus one gives 43.
  EXPECT_EQ(SendMessage(other.Window(), kPing, 0, reinterpret_cast<LPARAM>(mine)), 43);
  DestroyWindow(mine);
}

TEST(ThreadMessages, SentMessagesAreServedBeforePostedOnes) {
  RecordingWindow w;
  PostMessage(w.Handle(), kPosted, 0, 0);
  // Sent from another thread because a send from the owner calls the procedure directly and never
  // queues. The loop below waits until the send is queued, so both messages are pending when Pump
  // starts.
  std::thread sender([&] { SendMessage(w.Handle(), kSent, 0, 0); });
  while (platform::QueuedSentMessages() == 0) std::this_thread::yield();
  Pump();
  // Only after Pump: the sender is blocked until its message has been served.
  sender.join();
  EXPECT_EQ(w.Messages(), (std::vector<Seen>{{kSent, 0}, {kPosted, 0}}));
}

TEST(ThreadMessages, SendToAWindowWhoseThreadEndedAnswersZero) {
  HWND hwnd = nullptr;
  // The join guarantees that the thread, and its window with it, is gone before the checks.
  std::thread([&] { hwnd = MakeEchoWindow(); }).join();
  EXPECT_FALSE(IsWindow(hwnd));
  // Zero rather than EchoProc's 42, and without blocking on a thread that can no longer answer.
  EXPECT_EQ(SendMessage(hwnd, kBack, 0, 0), 0);
  EXPECT_FALSE(PostMessage(hwnd, kBack, 0, 0));
}

TEST(ThreadMessages, PendingSendIsAnsweredZeroWhenTheTargetThreadEnds) {
  HANDLE ready = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  HWND hwnd = nullptr;
  // The target leaves as soon as the send is queued and never runs a message loop, so the sender
  // must be released by the thread's end, with 0 instead of 42.
  std::thread target([&] {
    hwnd = MakeEchoWindow();
    SetEvent(ready);
    while (platform::QueuedSentMessages() == 0) std::this_thread::yield();
  });
  WaitForSingleObject(ready, INFINITE);
  EXPECT_EQ(SendMessage(hwnd, kBack, 0, 0), 0);
  target.join();
  CloseHandle(ready);
}

TEST(ThreadMessages, PostsFromThreadsWithoutQueuesArriveInOrderPerSender) {
  RecordingWindow w;
  constexpr int kThreads = 4;
  constexpr int kEach = 500;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t)
    posters.emplace_back([&, t] {
      // The message number identifies the sender and wParam its position, so order can be checked
      // per sender while the senders interleave freely.
      for (int i = 0; i < kEach; ++i) PostMessage(w.Handle(), WM_USER + 100 + t, static_cast<WPARAM>(i), 0);
    });
  for (auto& p : posters) p.join();
  Pump();
  std::vector<WPARAM> next(kThreads, 0);
  // next[t] is the number expected from sender t. A gap, repeat or swap fails at once; messages
  // missing from the end show only in the final count of 500 each.
  for (const Seen& s : w.Messages()) {
    int t = static_cast<int>(s.message - (WM_USER + 100));
    ASSERT_EQ(s.wParam, next[t]) << "sender " << t;
    ++next[t];
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], static_cast<WPARAM>(kEach));
}

TEST(ThreadMessages, OnlyTheOwningThreadDestroysAWindow) {
  LoopThread other;
  BOOL destroyed = TRUE;
  DWORD error = 0;
  std::thread([&] {
    destroyed = DestroyWindow(other.Window());
    // Read on the thread that made the failing call, since each thread has its own last error.
    error = GetLastError();
  }).join();
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(IsWindow(other.Window()));
}

// The start-up of a network thread: a hidden window on a thread of its own,
// a named event once the window exists, a synchronous start request during
// which the thread registers with the user interface, then a stop request.
constexpr UINT kControl = WM_USER + 7;
constexpr UINT kRegistry = WM_USER + 20;

class TestNetWnd : public CWnd {
 public:
  // Code 15 starts: it registers this window with the interface window and answers that reply plus
  // one. Any other code ends this thread's message loop; the handler runs on the window's thread,
  // so PostQuitMessage reaches the right queue.
  afx_msg LRESULT OnControl(WPARAM code, LPARAM lParam) {
    if (code == 15) {
      m_ui = reinterpret_cast<HWND>(lParam);
      return ::SendMessage(m_ui, kRegistry, 4, reinterpret_cast<LPARAM>(m_hWnd)) + 1;
    }
    PostQuitMessage(0);
    return 0;
  }

 private:
  HWND m_ui = nullptr;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestNetWnd, CWnd)
  ON_MESSAGE(kControl, OnControl)
END_MESSAGE_MAP()

class TestNetThread : public CWinThread {
  DECLARE_DYNCREATE(TestNetThread)

 public:
  BOOL InitInstance() override {
    auto* wnd = new TestNetWnd;
    // Set before the event is signalled, because the starter reads the window through m_pMainWnd
    // once its wait ends.
    m_pMainWnd = wnd;
    if (!wnd->CreateEx(0, AfxRegisterWndClass(0), "Test Window", 0, 0, 0, 0, 0, nullptr, nullptr)) return FALSE;
    // Opens the event the starter already created under this name, so setting it releases the
    // starter.
    m_event = CreateEvent(nullptr, FALSE, FALSE, "Test Semaphore");
    SetEvent(m_event);
    return TRUE;
  }
  int ExitInstance() override {
    // Runs on the thread that owns the window, where deleting the CWnd can also destroy the
    // window.
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
    CloseHandle(m_event);
    return CWinThread::ExitInstance();
  }

 private:
  HANDLE m_event = nullptr;
};

IMPLEMENT_DYNCREATE(TestNetThread, CWinThread)

LRESULT CALLBACK RegistryProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Gives 100 only if the handle is a live window and wParam is 4, so the final answer of 101
  // proves that both arrived.
  if (message == kRegistry) return IsWindow(reinterpret_cast<HWND>(lParam)) && wParam == 4 ? 100 : 0;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST(ThreadStart, StarterWaitsForTheWindowStartsTheThreadAndStopsIt) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &RegistryProc;
  wc.lpszClassName = "ZelTestRegistry";
  RegisterClass(&wc);
  HWND ui = CreateWindowEx(0, "ZelTestRegistry", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);

  // Created before the thread starts, so the signal is kept even if the thread sets it before this
  // side waits.
  HANDLE started = CreateEvent(nullptr, FALSE, FALSE, "Test Semaphore");
  CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(TestNetThread));
  ASSERT_NE(thread, nullptr);
  // The thread object deletes itself at the end and closes m_hThread; this duplicate stays valid
  // to wait on.
  HANDLE ended = platform::DuplicateObjectHandle(thread->m_hThread);
  ASSERT_EQ(WaitForSingleObject(started, INFINITE), WAIT_OBJECT_0);
  // The thread is held still while its members are read.
  thread->SuspendThread();
  HWND window = thread->m_pMainWnd->m_hWnd;
  thread->ResumeThread();
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(FindWindow(nullptr, "Test Window"), window);
  EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), thread->m_nThreadID);

  // This thread owns ui, so it has to serve the kRegistry message while blocked in its own send:
  // 100 from RegistryProc plus 1 from OnControl.
  EXPECT_EQ(SendMessage(window, kControl, 15, reinterpret_cast<LPARAM>(ui)), 101);
  // Posted, so the starter goes straight on to wait. From here the thread object may be deleted at
  // any moment and isn't touched again.
  PostMessage(window, kControl, 16, 0);
  EXPECT_EQ(WaitForSingleObject(ended, INFINITE), WAIT_OBJECT_0);
  EXPECT_FALSE(IsWindow(window));
  CloseHandle(ended);
  CloseHandle(started);
  DestroyWindow(ui);
}

// Refuses to start. The message loop is skipped, but ExitInstance still runs and its 5 becomes the
// exit code.
class RefusingThread : public CWinThread {
 public:
  BOOL InitInstance() override { return FALSE; }
  int ExitInstance() override { return 5; }
};

TEST(ThreadStart, ThreadWhoseInitInstanceFailsEndsWithExitInstance) {
  // Suspended so that m_bAutoDelete can be cleared before the thread runs; otherwise it might
  // finish and delete itself first. The test then has to delete the object.
  auto* thread = AfxBeginThread<RefusingThread>(THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  ASSERT_EQ(WaitForSingleObject(thread->m_hThread, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(thread->m_hThread, &code);
  EXPECT_EQ(code, 5u);
  delete thread;
}

std::atomic<bool> g_workerRan{false};
UINT Worker(LPVOID param) {
  g_workerRan = true;
  return *static_cast<UINT*>(param);
}

TEST(ThreadStart, SuspendedWorkerRunsOnlyWhenResumed) {
  g_workerRan = false;
  UINT answer = 9;
  CWinThread* thread = AfxBeginThread(&Worker, &answer, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE;
  // A post is accepted even though the thread hasn't run yet.
  EXPECT_TRUE(thread->PostThreadMessage(kPosted, 0, 0));
  EXPECT_FALSE(g_workerRan);
  // ResumeThread returns the previous suspend count, 1 after CREATE_SUSPENDED.
  EXPECT_EQ(thread->ResumeThread(), 1u);
  ASSERT_EQ(WaitForSingleObject(thread->m_hThread, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(g_workerRan);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread->m_hThread, &code));
  // The worker's return value, read from answer, becomes the exit code. answer lives on this
  // stack, so the wait above must come before the test returns.
  EXPECT_EQ(code, 9u);
  delete thread;
}

UINT OpensNamedEvent(LPVOID) {
  HANDLE h = CreateEvent(nullptr, FALSE, FALSE, "Shared Name");
  // Saved before CloseHandle, which could change it, then passed out as the thread's exit code.
  DWORD error = GetLastError();
  CloseHandle(h);
  return error;
}

TEST(ThreadStart, ThreadsStartInTheirStartersObjectNamespace) {
  platform::SetObjectNamespace("client-1");
  // Kept open until the thread is done, so the name exists in client-1. A thread started in
  // another namespace would create a new event and report ERROR_SUCCESS.
  HANDLE mine = CreateEvent(nullptr, FALSE, FALSE, "Shared Name");
  CWinThread* thread = AfxBeginThread(&OpensNamedEvent, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  WaitForSingleObject(thread->m_hThread, INFINITE);
  DWORD code = 0;
  GetExitCodeThread(thread->m_hThread, &code);
  EXPECT_EQ(code, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  delete thread;
  CloseHandle(mine);
  platform::SetObjectNamespace("");
}

// A thread whose window has a timer: the timer fires on that thread when the
// virtual clock passes its due time; closing the window ends the thread.
class TimerWnd : public CWnd {
 public:
  HANDLE fired = nullptr;
  afx_msg void OnTimer(UINT_PTR id) {
    if (id == 12344) SetEvent(fired);
  }
  // The window object frees itself after its last message, so TimerThread has no need to delete
  // it.
  void PostNcDestroy() override { delete this; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TimerWnd, CWnd)
  ON_WM_TIMER()
END_MESSAGE_MAP()

class TimerThread : public CWinThread {
 public:
  HANDLE ready = nullptr;
  HANDLE fired = nullptr;
  BOOL InitInstance() override {
    auto* wnd = new TimerWnd;
    wnd->fired = fired;
    // Besides giving access to the window, this ties the thread's life to it: AFX ends a thread's
    // loop when its main window is destroyed.
    m_pMainWnd = wnd;
    if (!wnd->CreateEx(0, nullptr, "Timer Window", 0, 0, 0, 0, 0, nullptr, nullptr)) return FALSE;
    // Set before ready is signalled, so the test can't advance the clock before the timer exists.
    wnd->SetTimer(12344, 5000);
    SetEvent(ready);
    return TRUE;
  }
};

TEST(ThreadStart, TimerOfAnotherThreadFiresAsTheVirtualClockAdvances) {
  platform::UseVirtualClock(1700000000);
  auto* thread = new TimerThread;
  thread->ready = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  thread->fired = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  // Copied out because the thread deletes itself when it ends, while the handles are still needed
  // for the closing loop.
  HANDLE ready = thread->ready;
  HANDLE fired = thread->fired;
  ASSERT_NE(AfxBeginThread(thread), nullptr);
  HANDLE ended = platform::DuplicateObjectHandle(thread->m_hThread);
  WaitForSingleObject(ready, INFINITE);
  HWND window = FindWindow(nullptr, "Timer Window");
  // Moves exactly to the due time, 5000 after the timer was set, so a timer must fire on reaching
  // it and not only once it is past.
  platform::AdvanceClock(5000);
  EXPECT_EQ(WaitForSingleObject(fired, INFINITE), WAIT_OBJECT_0);
  PostMessage(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(ended, INFINITE), WAIT_OBJECT_0);
  EXPECT_FALSE(IsWindow(window));
  for (HANDLE h : {ready, fired, ended}) CloseHandle(h);
  platform::UseRealClock();
}

}  // namespace
