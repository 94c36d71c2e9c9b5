// The single-instance lock and the hand-over of a second copy, with zelctl
// doing the client's start-up steps.
#include "support/ChildProcess.h"
#include "platform/ipc/IpcSingleInstance.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinSync.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

using testsupport::Child;
using testsupport::RunProgram;
using testsupport::Zelctl;

namespace {

// Must match the name zelctl locks, as the last two tests create it in this process to meet
// zelctl's lock.
constexpr char kName[] = "Local\\Kestrovan ZEL Mutex";

TEST(SingleInstanceIntegrationTest, SecondCopyHandsOverItsFileOrRun) {
  Child first({Zelctl(), "single-instance"});
  ASSERT_EQ(first.Line(), "first");
  // The line "first" only tells that the lock is held. A hand-over needs someone serving it, so
  // the test waits for "ready" before starting the second copy.
  ASSERT_EQ(first.Line(), "ready");
  std::string out;
  EXPECT_EQ(RunProgram({Zelctl(), "single-instance", "/tmp/contact.uin"}, &out), 0);
  EXPECT_EQ(out, "handed over\n");
  EXPECT_EQ(first.LineStarting("execute"), "execute ZEL_ADDUSER /tmp/contact.uin");
  // With no file to pass on, the second copy sends the word RUN in the file's place.
  EXPECT_EQ(RunProgram({Zelctl(), "single-instance"}, &out), 0);
  EXPECT_EQ(first.LineStarting("execute"), "execute ZEL_ADDUSER RUN");
}

TEST(SingleInstanceIntegrationTest, AfterTheFirstIsKilledTheNextStartIsFirst) {
  {
    Child first({Zelctl(), "single-instance"});
    ASSERT_EQ(first.Line(), "first");
    // SIGKILL leaves no chance to clean up, so the lock has to vanish with the process. Wait
    // reports a death by signal as 128 plus its number, here 128 + 9 = 137.
    first.Signal(SIGKILL);
    EXPECT_EQ(first.Wait(), 128 + SIGKILL);
  }
  Child next({Zelctl(), "single-instance"});
  EXPECT_EQ(next.Line(), "first");
}

TEST(SingleInstanceIntegrationTest, AProgramTheFirstStartedDoesNotKeepTheLock) {
  pid_t sleeper = 0;
  {
    Child first({Zelctl(), "single-instance", "--spawn"});
    std::string line = first.Line();
    ASSERT_EQ(line.rfind("child ", 0), 0u) << line;
    // Skips the six characters of "child " to reach the process id.
    sleeper = std::atoi(line.c_str() + 6);
    ASSERT_EQ(first.Line(), "first");
    first.Signal(SIGKILL);
    first.Wait();
  }
  // The sleeper is still alive at this point. Had it inherited the lock, this copy would not be
  // first.
  Child next({Zelctl(), "single-instance"});
  EXPECT_EQ(next.Line(), "first");
  kill(sleeper, SIGKILL);
}

TEST(SingleInstanceIntegrationTest, TwoHomesRunSideBySide) {
  Child first({Zelctl(), "single-instance"});
  ASSERT_EQ(first.Line(), "first");
  // Has to stand between the two starts: it switches the home, so the second copy looks for its
  // lock in another folder.
  testsupport::TempHome other;
  Child second({Zelctl(), "single-instance"});
  EXPECT_EQ(second.Line(), "first");
}

TEST(SingleInstanceIntegrationTest, HeldUntilTheLastHandleCloses) {
  // Makes named mutexes visible to other processes; without it zelctl would not see the one held
  // here.
  platform::ipc::UseSharedMutexes();
  HANDLE mutex = CreateMutex(nullptr, TRUE, kName);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // Gives up ownership but not the handle. The name lives as long as a handle is open, so the next
  // CreateMutex still finds it.
  ReleaseMutex(mutex);
  HANDLE again = CreateMutex(nullptr, TRUE, kName);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  ReleaseMutex(again);

  std::string out;
  // Held here: the other copy finds it and tries the hand-over (nobody serves).
  EXPECT_EQ(RunProgram({Zelctl(), "single-instance"}, &out), 2);
  EXPECT_EQ(out, "hand-over failed\n");
  // One of two handles is closed, so zelctl still finds the name and fails its hand-over with code
  // 2. Only closing the second one frees it.
  CloseHandle(mutex);
  EXPECT_EQ(RunProgram({Zelctl(), "single-instance"}, &out), 2);
  CloseHandle(again);
  Child free({Zelctl(), "single-instance"});
  EXPECT_EQ(free.Line(), "first");
}

TEST(SingleInstanceIntegrationTest, ANameHeldInAnotherProcessExists) {
  Child first({Zelctl(), "single-instance"});
  ASSERT_EQ(first.Line(), "first");
  platform::ipc::UseSharedMutexes();
  HANDLE mutex = CreateMutex(nullptr, TRUE, kName);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(mutex);
  // Other named objects stay in the process.
  HANDLE event = CreateEvent(nullptr, TRUE, FALSE, "Kestrovan ZEL Mutex");
  // Success rather than ERROR_ALREADY_EXISTS shows that the event was newly made, although another
  // process holds the mutex.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(event);
}

}  // namespace
