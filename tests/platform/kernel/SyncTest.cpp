/*
 * Checks events, mutexes, semaphores, multiple waits and critical sections through their Win32
 * calls, on one thread and between threads. Waits with a zero timeout read the state at that
 * moment, while INFINITE is used where a signal or message is sure to come. A successful wait can
 * itself change the object by taking an auto-reset signal, a mutex level or a semaphore count, so
 * the order of waits within a test matters. Named objects live as long as a handle to them is
 * open, so tests close their handles to leave no name behind.
 */
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinMessages.h"
#include "platform/kernel/WinSync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// Two waits in a row tell the kinds apart. An auto-reset event that starts set satisfies the first
// wait and is cleared by it, so the second times out; a manual-reset one satisfies both.
struct EventCase {
  const char* name;
  BOOL manualReset;
  BOOL initial;
  DWORD firstWait;   // WaitForSingleObject(0) right away
  DWORD secondWait;  // and once more
};

class EventStates : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventStates, WaitTakesWhatTheKindSays) {
  HANDLE h = CreateEvent(nullptr, GetParam().manualReset, GetParam().initial, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(WaitForSingleObject(h, 0), GetParam().firstWait);
  EXPECT_EQ(WaitForSingleObject(h, 0), GetParam().secondWait);
  EXPECT_TRUE(CloseHandle(h));
}

INSTANTIATE_TEST_SUITE_P(Kinds, EventStates,
                         ::testing::Values(EventCase{"AutoSet", FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT},
                                           EventCase{"AutoClear", FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
                                           EventCase{"ManualSet", TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},
                                           EventCase{"ManualClear", TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Events, NamedEventIsSharedAndReportsThatItExisted) {
  HANDLE first = CreateEvent(nullptr, FALSE, FALSE, "Session Semaphore");
  // A successful creation must also set the last error, because that value is the only way a
  // caller can tell a new object from an existing one.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE second = CreateEvent(nullptr, FALSE, FALSE, "Session Semaphore");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  HANDLE opened = OpenEvent(EVENT_ALL_ACCESS, FALSE, "Session Semaphore");
  ASSERT_NE(opened, nullptr);
  // Three handles, one event: set through second, taken through opened, so nothing is left for
  // first.
  EXPECT_TRUE(SetEvent(second));
  EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_TIMEOUT);
  for (HANDLE h : {first, second, opened}) CloseHandle(h);
  // Fails because the name disappears with the last handle. One handle left open above would keep
  // it alive.
  EXPECT_EQ(OpenEvent(EVENT_ALL_ACCESS, FALSE, "Session Semaphore"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Events, NamespacesKeepClientsApart) {
  platform::SetObjectNamespace("client-a");
  HANDLE a = CreateEvent(nullptr, FALSE, FALSE, "Sockets Semaphore");
  platform::SetObjectNamespace("client-b");
  HANDLE b = CreateEvent(nullptr, FALSE, FALSE, "Sockets Semaphore");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // The namespace matters only when a name is looked up. Handle a still works after the switch to
  // client-b, and setting it leaves b untouched.
  SetEvent(a);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
  // Without this, names created by later tests on this thread would still land in client-b.
  platform::SetObjectNamespace("");
  CloseHandle(a);
  CloseHandle(b);
}

TEST(Events, ANameOfAnotherKindFails) {
  HANDLE mutex = CreateMutex(nullptr, FALSE, "Taken");
  // Events and mutexes share one set of names, so a clash of kinds fails outright instead of
  // returning the existing object.
  EXPECT_EQ(CreateEvent(nullptr, FALSE, FALSE, "Taken"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(mutex);
}

TEST(Events, SetFromAnotherThreadWakesTheWaiter) {
  HANDLE h = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  // Either order of the threads works: an auto-reset event set before the wait begins stays set
  // until the wait takes it.
  std::thread setter([&] { SetEvent(h); });
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  setter.join();
  CloseHandle(h);
}

class PulseKinds : public ::testing::TestWithParam<BOOL> {};

TEST_P(PulseKinds, APulseReleasesAWaiterAndLeavesTheEventReset) {
  HANDLE h = CreateEvent(nullptr, GetParam(), FALSE, nullptr);
  ASSERT_TRUE(PulseEvent(h));  // nobody waits: the pulse is lost
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
  std::atomic<bool> released{false};
  std::thread waiter([&] {
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    released = true;
  });
  // A pulse reaches only a thread already waiting, and the test can't see when the waiter gets
  // that far. A single early pulse would be lost and leave the waiter blocked for good, so it
  // pulses until the release shows.
  while (!released) {
    PulseEvent(h);
    std::this_thread::yield();
  }
  waiter.join();
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
  CloseHandle(h);
}

INSTANTIATE_TEST_SUITE_P(AutoAndManual, PulseKinds, ::testing::Values(FALSE, TRUE),
                         [](const auto& info) { return std::string(info.param ? "Manual" : "Auto"); });

TEST(Handles, ClosedOrUnknownHandlesFail) {
  HANDLE h = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  EXPECT_TRUE(CloseHandle(h));
  // No handle is created between the two closes, so the old value can't have been reissued and
  // must be refused.
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(SetEvent(h));
}

// The mutex is owned from creation and taken once more by the wait, so it stands at two levels.
// Two releases succeed, and the third fails because the thread no longer owns it.
TEST(Mutexes, OwnershipIsPerThreadAndRecursive) {
  HANDLE m = CreateMutex(nullptr, TRUE, "ZEL Instance");
  HANDLE again = CreateMutex(nullptr, FALSE, "ZEL Instance");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // recursion
  DWORD otherWait = 0;
  BOOL otherRelease = TRUE;
  DWORD otherError = 0;
  // The other thread uses the second handle to the same mutex, showing that the thread owns it and
  // not the handle. Its last error is read inside the lambda because that value is kept per
  // thread.
  std::thread([&] {
    otherWait = WaitForSingleObject(again, 0);
    otherRelease = ReleaseMutex(again);
    otherError = GetLastError();
  }).join();
  EXPECT_EQ(otherWait, WAIT_TIMEOUT);
  EXPECT_FALSE(otherRelease);
  EXPECT_EQ(otherError, static_cast<DWORD>(ERROR_NOT_OWNER));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m));
  // Released before the thread ends; otherwise the mutex would be left abandoned.
  std::thread([&] { otherWait = WaitForSingleObject(again, 0); ReleaseMutex(again); }).join();
  EXPECT_EQ(otherWait, WAIT_OBJECT_0);
  CloseHandle(m);
  CloseHandle(again);
}

// Starts at 1 with a maximum of 2. The first wait brings it to 0 and the second times out.
// Releasing 2 reports the previous count 0 and reaches the maximum, so one more would make 3 and
// is refused.
TEST(Semaphores, CountDownAndUp) {
  HANDLE s = CreateSemaphore(nullptr, 1, 2, nullptr);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
  LONG previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));
  EXPECT_EQ(previous, 0);
  EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr));
  CloseHandle(s);
}

// Manual-reset events, so no wait here uses up a signal. Waiting for any answers WAIT_OBJECT_0
// plus the index, 1 for the set e[1]; waiting for all times out until e[0] is set too.
TEST(WaitMany, AnyAnswersTheFirstSignalledAndAllTakesAll) {
  HANDLE e[2] = {CreateEvent(nullptr, TRUE, FALSE, nullptr), CreateEvent(nullptr, TRUE, TRUE, nullptr)};
  EXPECT_EQ(WaitForMultipleObjects(2, e, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, e, TRUE, 0), WAIT_TIMEOUT);
  SetEvent(e[0]);
  EXPECT_EQ(WaitForMultipleObjects(2, e, TRUE, 0), WAIT_OBJECT_0);
  for (HANDLE h : e) CloseHandle(h);
}

TEST(WaitMany, MessageWaitSeesQueueInput) {
  HANDLE e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
  PostThreadMessage(GetCurrentThreadId(), WM_USER, 0, 0);
  // Message input is reported as the index after the last handle: with one handle that is
  // WAIT_OBJECT_0 + 1.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  // The posted message is pumped away before e is set, so the last wait can only be ended by the
  // handle.
  platform::PumpMessages();
  SetEvent(e);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
  CloseHandle(e);
}

TEST(CriticalSections, GuardACounterAcrossThreads) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  // A plain int on purpose: only the critical section keeps the two loops of 1000 from losing
  // increments, so the total is exactly 2000.
  int counter = 0;
  std::thread a([&] {
    for (int i = 0; i < 1000; ++i) {
      EnterCriticalSection(&cs);
      ++counter;
      LeaveCriticalSection(&cs);
    }
  });
  for (int i = 0; i < 1000; ++i) {
    EnterCriticalSection(&cs);
    ++counter;
    LeaveCriticalSection(&cs);
  }
  a.join();
  EXPECT_EQ(counter, 2000);
  DeleteCriticalSection(&cs);
}

}  // namespace

namespace {

TEST(Mutexes, OneLeftHeldByAnEndedThreadIsAbandoned) {
  HANDLE m = CreateMutex(nullptr, FALSE, nullptr);
  std::thread([&] { WaitForSingleObject(m, 0); }).join();
  // WAIT_ABANDONED still hands over ownership, as the successful release shows. It is reported
  // once: the wait after that release gets the ordinary answer.
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  ReleaseMutex(m);
  HANDLE created = nullptr;
  // Ownership given at creation counts like ownership gained by a wait, so this mutex is abandoned
  // as well.
  std::thread([&] { created = CreateMutex(nullptr, TRUE, "Owned At Birth"); }).join();
  EXPECT_EQ(WaitForSingleObject(created, 0), WAIT_ABANDONED);
  ReleaseMutex(created);
  CloseHandle(created);
  CloseHandle(m);
}

}  // namespace
