// Work handed to a window's thread without waiting for it.
#include "platform/ipc/IpcHub.h"
#include "platform/kernel/WinMessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using platform::ipc::HandleRunMessage;
using platform::ipc::RunOnWindowThreadLater;

namespace {

LRESULT CALLBACK RunProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The hub's message is offered to HandleRunMessage first, which answers true once it has dealt
  // with it. Without this step a queued job would end in DefWindowProc and not run.
  if (HandleRunMessage(message, lParam)) return 1;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND MakeWindow() {
  // A second RegisterClass with the same name fails, so the static makes both tests share one
  // registration.
  static bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = RunProc;
    wc.lpszClassName = "IpcHubTestWindow";
    return RegisterClass(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowEx(0, "IpcHubTestWindow", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

TEST(RunOnWindowThreadLaterTest, JobsFromAnotherThreadRunInOrderOnTheWindowsThread) {
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  DWORD self = GetCurrentThreadId();
  std::vector<std::string> log;  // written on this thread only
  std::atomic<int> queued{0};
  std::thread other([&] {
    for (int i = 0; i < 3; ++i) {
      // The job runs after the loop and its thread are gone, so self and i are copied. The log is
      // taken by reference and must outlive the pump below.
      RunOnWindowThreadLater(window, [&log, self, i](bool ran) {
        log.push_back(std::to_string(i) + (ran ? " ran" : " not run") +
                      (GetCurrentThreadId() == self ? " here" : " elsewhere"));
      });
      ++queued;
    }
  });
  // This thread serves no messages while it joins, so a call that waited for the window's thread
  // would hang here.
  other.join();
  EXPECT_EQ(queued.load(), 3) << "the caller never waited for the window's thread";
  EXPECT_TRUE(log.empty()) << "nothing runs before this thread serves its queue";
  platform::PumpMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"0 ran here", "1 ran here", "2 ran here"}));
  DestroyWindow(window);
}

TEST(RunOnWindowThreadLaterTest, AWindowGoneBeforeOrAfterTheJobWasQueuedRunsItAsNotRun) {
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  std::vector<std::string> log;
  std::thread other([&] {
    RunOnWindowThreadLater(window, [&log](bool ran) { log.push_back(ran ? "queued, ran" : "queued, not run"); });
  });
  other.join();
  // The job is still queued when its window goes. It must be called all the same, with false, so
  // that whatever waits on it is not left hanging.
  DestroyWindow(window);
  platform::PumpMessages();
  // No pump follows, so for a window already gone the job has to be called before
  // RunOnWindowThreadLater returns.
  RunOnWindowThreadLater(window, [&log](bool ran) { log.push_back(ran ? "gone, ran" : "gone, not run"); });
  EXPECT_EQ(log, (std::vector<std::string>{"queued, not run", "gone, not run"}));
}

}  // namespace
