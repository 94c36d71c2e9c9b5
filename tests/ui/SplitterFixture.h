#pragma once
// The desktop, a host window and pane windows for the suites of the
// splitter and the pane grid. A pane paints its name and how many times it
// has painted, so the paint log tells whether a layout repainted it; a
// click gives it the keyboard focus.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/afx/Afx.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/res/WinResourceLoad.h"
#include "ui/BCSplitterWnd.h"

class CountingPane : public CWnd {
 public:
  int paints = 0;

 protected:
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, RGB(250, 250, 240));
    CString name;
    GetWindowText(name);
    std::string text = std::string(name) + " paint " + std::to_string(++paints);
    dc.TextOut(0, 0, text.c_str(), static_cast<int>(text.size()));
  }
  afx_msg void OnLButtonDown(UINT, CPoint) { ::SetFocus(m_hWnd); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CountingPane, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

class SplitterFixture : public ::testing::Test {
 protected:
  void SetUp() override { desktop_ = std::make_unique<platform::HeadlessDesktop>(); }
  void TearDown() override {
    if (host_.m_hWnd) host_.DestroyWindow();
    desktop_->Pump();
    panes_.clear();
    EXPECT_EQ(desktop_->UnexpectedModals(), 0);
    desktop_.reset();
  }
  // A host whose client area is width x height, at (20, 20) on the screen.
  void MakeHost(int width, int height, DWORD exStyle = 0) {
    ASSERT_TRUE(host_.CreateEx(exStyle, nullptr, "Host", WS_POPUP | WS_VISIBLE, 20, 20, width, height, nullptr, nullptr));
    CRect client;
    host_.GetClientRect(&client);
    if (client.Width() != width || client.Height() != height)
      host_.SetWindowPos(nullptr, 0, 0, 2 * width - client.Width(), 2 * height - client.Height(),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetForegroundWindow(host_.m_hWnd);
    desktop_->Pump();
  }
  // A pane window made on the host, named for the paint log.
  CountingPane* MakePane(const std::string& name, DWORD exStyle = 0, CRect at = CRect(0, 0, 10, 10),
                         CWnd* parent = nullptr) {
    auto pane = std::make_unique<CountingPane>();
    EXPECT_TRUE(pane->CreateEx(exStyle, nullptr, name.c_str(), WS_CHILD | WS_VISIBLE, at, parent ? parent : &host_, 0));
    panes_.push_back(std::move(pane));
    return panes_.back().get();
  }
  static POINT Screen(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
  }
  // The rectangle of pane i in the splitter's client area, as the desktop
  // shows it.
  RECT PaneRect(const CWnd& splitter, int i) const {
    return desktop_->Control(splitter.m_hWnd, static_cast<int>(kFirstPaneId) + i).rect;
  }
  // The texts a window's last paint drew.
  std::string PaintedText(HWND hwnd) const {
    std::string out;
    for (const auto& e : desktop_->LastPaint(hwnd))
      if (!e.text.empty()) out += e.text;
    return out;
  }

  std::unique_ptr<platform::HeadlessDesktop> desktop_;
  CWnd host_;
  std::vector<std::unique_ptr<CountingPane>> panes_;
};

inline std::string Describe(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}
