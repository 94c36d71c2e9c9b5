#pragma once
// Runs a test's job on the thread that owns a window, so that a test reads
// what that thread owns (a window's fields, its sockets) without racing it:
// the window's procedure is wrapped while the object lives, and a message
// sent to it runs the job there; the send returns once the job ran. One
// window at a time.
#include <atomic>
#include <functional>

#include "platform/kernel/WinMessages.h"

namespace testsupport {

class WindowJobs {
 public:
  explicit WindowJobs(HWND window) : window_(window) {
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
    Previous() = previous_;
  }
  // The window's thread may still be inside Proc for a message it took
  // before the restore, so the procedure it forwards to stays known.
  ~WindowJobs() {
    if (IsWindow(window_)) SetWindowLongPtr(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
  }
  WindowJobs(const WindowJobs&) = delete;
  WindowJobs& operator=(const WindowJobs&) = delete;

  // fn's answer, computed on the window's thread (a default answer when the
  // window is gone).
  template <typename F>
  auto Run(F fn) {
    decltype(fn()) answer{};
    const std::function<void()> job = [&] { answer = fn(); };
    SendMessage(window_, Message(), 0, reinterpret_cast<LPARAM>(&job));
    return answer;
  }

 private:
  static UINT Message() {
    static const UINT message = RegisterWindowMessage("TestRunOnWindowThread");
    return message;
  }
  static std::atomic<WNDPROC>& Previous() {
    static std::atomic<WNDPROC> previous{nullptr};
    return previous;
  }
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != Message()) return CallWindowProc(Previous().load(), hwnd, message, wParam, lParam);
    (*reinterpret_cast<const std::function<void()>*>(lParam))();
    return 1;
  }

  HWND window_;
  WNDPROC previous_ = nullptr;
};

}  // namespace testsupport
