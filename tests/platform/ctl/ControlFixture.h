#pragma once
// The desktop and the parent window that the control suites put their
// controls in; each suite gives the parent's procedure.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/ctl/WinControls.h"
#include "platform/display/HeadlessDesktop.h"

class ControlFixture : public ::testing::Test {
 protected:
  // A parent procedure that notes the notification codes of WM_COMMAND in
  // commands_ of the running suite.
  static std::vector<int>*& Commands() {
    static std::vector<int>* commands = nullptr;
    return commands;
  }
  static LRESULT CALLBACK RecordCommands(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && Commands()) Commands()->push_back(HIWORD(wParam));
    return DefWindowProc(hwnd, message, wParam, lParam);
  }
  // Starts with the recording parent.
  void StartRecording(const char* className) {
    Commands() = &commands_;
    Start(className, RecordCommands);
  }

  // Makes the desktop and an active popup parent of the class, registered
  // with proc on first use.
  void Start(const char* className, WNDPROC proc) {
    desktop_ = std::make_unique<platform::HeadlessDesktop>();
    platform::ctl::RegisterControls();
    WNDCLASS existing{};
    if (!GetClassInfo(nullptr, className, &existing)) {
      WNDCLASS wc{};
      wc.lpfnWndProc = proc;
      wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
      wc.lpszClassName = className;
      RegisterClass(&wc);
    }
    top_ = CreateWindowEx(0, className, "", WS_POPUP | WS_VISIBLE, 50, 50, 400, 400, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(top_);
    desktop_->Pump();
  }
  void TearDown() override {
    Commands() = nullptr;
    DestroyWindow(top_);
    desktop_->Pump();
    EXPECT_EQ(desktop_->UnexpectedModals(), 0);
    desktop_.reset();
  }
  POINT Screen(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
  }

  std::unique_ptr<platform::HeadlessDesktop> desktop_;
  HWND top_ = nullptr;
  std::vector<int> commands_;
};
