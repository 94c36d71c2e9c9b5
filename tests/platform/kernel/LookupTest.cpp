// Window lookups on the paths every message takes: how often they take the
// registry's lock, and that what they answer follows windows made and
// destroyed on any thread.
#include "platform/kernel/MessagesInternal.h"
#include "platform/kernel/WinMessages.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

LRESULT CALLBACK AnsweringProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) return 42;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND MakeWindow() {
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &AnsweringProc;
    wc.lpszClassName = "LookupTestWindow";
    return RegisterClass(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowEx(0, "LookupTestWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

unsigned long RegistryLocks() { return platform::messages::WindowRegistry().mutex.Taken(); }

// Once a thread has looked a window up, asking again whether it is a
// window, sending to it and posting to it take no lock of the registry
// while no window is made or destroyed.
TEST(Lookups, RepeatedLookupsOfAWindowTakeNoRegistryLock) {
  HWND hwnd = MakeWindow();
  ASSERT_TRUE(IsWindow(hwnd));
  ASSERT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 42);
  const unsigned long before = RegistryLocks();
  constexpr int kRounds = 100;
  for (int i = 0; i < kRounds; ++i) {
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 42);
    EXPECT_TRUE(PostMessage(hwnd, WM_USER, 0, 0));
  }
  EXPECT_EQ(RegistryLocks() - before, 0u);
  MSG msg;
  while (PeekMessage(&msg, hwnd, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  DestroyWindow(hwnd);
}

// A window destroyed by another thread is no window to a thread that
// looked it up just before, and the window made next (perhaps in the same
// slot) is not taken for it.
TEST(Lookups, AWindowDestroyedElsewhereIsGoneForEveryThread) {
  std::promise<HWND> made, remade;
  std::promise<void> lookedUp;
  std::thread owner([&] {
    HWND first = MakeWindow();
    made.set_value(first);
    lookedUp.get_future().wait();
    DestroyWindow(first);
    HWND second = MakeWindow();
    remade.set_value(second);
    DestroyWindow(second);
  });
  HWND first = made.get_future().get();
  EXPECT_TRUE(IsWindow(first));
  EXPECT_TRUE(PostMessage(first, WM_NULL, 0, 0));
  EXPECT_NE(GetWindowLongPtr(first, GWLP_WNDPROC), 0);
  lookedUp.set_value();
  HWND second = remade.get_future().get();
  owner.join();
  EXPECT_NE(first, second);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_FALSE(PostMessage(first, WM_NULL, 0, 0));
  EXPECT_EQ(GetWindowLongPtr(first, GWLP_WNDPROC), 0);
  EXPECT_FALSE(IsWindow(second));
}

// A handle looked up before its window was made answers as a window once
// it is: a cached "no window" lasts only until the registry changes.
TEST(Lookups, AHandleFoundDeadIsLiveOnceItsWindowIsMade) {
  HWND probe = MakeWindow();
  DestroyWindow(probe);
  EXPECT_FALSE(IsWindow(probe));
  HWND made = MakeWindow();  // takes the freed slot, under a new generation
  EXPECT_FALSE(IsWindow(probe));
  EXPECT_TRUE(IsWindow(made));
  DestroyWindow(made);
  EXPECT_FALSE(IsWindow(made));
}

}  // namespace
