/*
 * Gives each test a fresh headless desktop with a visible parent window in the foreground, and
 * fails a test that met an unexpected modal.
 */
#pragma once
// The desktop and a class-library parent window for the suites of the
// class library's control objects.
#include <gtest/gtest.h>

#include <memory>

#include "platform/afx/AfxWnd.h"
#include "platform/display/HeadlessDesktop.h"

class AfxFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop_ = std::make_unique<platform::HeadlessDesktop>();
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "Parent", WS_POPUP | WS_VISIBLE, 20, 20, 400, 300, nullptr, nullptr));
    SetForegroundWindow(parent_.m_hWnd);
    desktop_->Pump();
  }
  void TearDown() override {
    // The window must go first, and the pump works off what its destruction leaves, while the
    // desktop still exists.
    parent_.DestroyWindow();
    desktop_->Pump();
    EXPECT_EQ(desktop_->UnexpectedModals(), 0);
    desktop_.reset();
  }
  static POINT Screen(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
  }
  std::unique_ptr<platform::HeadlessDesktop> desktop_;
  CWnd parent_;
};
