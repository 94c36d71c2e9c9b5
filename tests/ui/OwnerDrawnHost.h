#pragma once
// A headless desktop with a modeless dialog that hosts the owner-drawn
// controls under test: the controls are made as its children, so their
// keys pass the dialog's pre-translation and their drawing requests reach
// their objects. The dialog notes what its children tell it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/AfxDialog.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/wm/WinPaint.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"
#include "ui/BCSharedGdi.h"

// An image list of solid 16 x 16 pictures, one per colour.
inline void MakeSolidImages(CImageList& images, const std::vector<COLORREF>& colours) {
  ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24 | ILC_MASK, static_cast<int>(colours.size()), 1));
  HDC screen = GetDC(nullptr);
  CDC dc;
  dc.CreateCompatibleDC(CDC::FromHandle(screen));
  for (COLORREF colour : colours) {
    CBitmap picture;
    picture.CreateCompatibleBitmap(CDC::FromHandle(screen), 16, 16);
    CBitmap* old = dc.SelectObject(&picture);
    dc.FillSolidRect(0, 0, 16, 16, colour);
    dc.SelectObject(old);
    images.Add(&picture, RGB(255, 0, 255));
  }
  ReleaseDC(nullptr, screen);
}

// A control that notes the right clicks it gets (their wParam).
template <class Base>
class RecordsRightClicks : public Base {
 public:
  std::vector<WPARAM> rightClicks;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_RBUTTONDOWN) rightClicks.push_back(wParam);
    return Base::WindowProc(message, wParam, lParam);
  }
};

class HostDialog : public CDialog {
 public:
  HostDialog() : CDialog(IDD_INPUT) {}
  struct Command {
    UINT id;
    UINT code;
    HWND from;
  };
  std::vector<Command> commands;
  std::vector<UINT> posted;  // the WM_USER range messages received
  std::function<void(NMHDR*)> onNotify;

  void OnOK() override {}
  void OnCancel() override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && lParam) {
      commands.push_back({LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
    } else if (message >= WM_USER && message < 0x8000) {
      posted.push_back(message);
    } else if (message == WM_NOTIFY && onNotify) {
      onNotify(reinterpret_cast<NMHDR*>(lParam));
    }
    return CDialog::WindowProc(message, wParam, lParam);
  }
};

class OwnerDrawnHost : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop_ = std::make_unique<platform::HeadlessDesktop>();
    ASSERT_TRUE(host_.Create(IDD_INPUT));
    host_.MoveWindow(20, 20, 700, 500);
    host_.ShowWindow(SW_SHOW);
    SetForegroundWindow(host_.m_hWnd);
    desktop_->Pump();
  }
  void TearDown() override {
    if (host_.m_hWnd) host_.DestroyWindow();
    desktop_->Pump();
    EXPECT_EQ(desktop_->UnexpectedModals(), 0);
    desktop_.reset();
  }
  static RECT At(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }
  static POINT Screen(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
  }
  // Puts a control last in the dialog's tab order.
  static void Append(CWnd& control) {
    control.SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // The window painted afresh, its paint log kept.
  void Repaint(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
    desktop_->Pump();
  }
  COLORREF PixelOf(HWND hwnd, int x, int y) const {
    POINT p = Screen(hwnd, x, y);
    return desktop_->Pixel(p.x, p.y);
  }
  HWND Edit() const { return ::GetDlgItem(host_.m_hWnd, IDC_INPUT_TEXT); }

  std::unique_ptr<platform::HeadlessDesktop> desktop_;
  HostDialog host_;
};

// The same, with the shared drawing objects made (fonts, image list).
class SharedGdiHost : public OwnerDrawnHost {
 protected:
  void SetUp() override {
    OwnerDrawnHost::SetUp();
    ASSERT_TRUE(CreateSharedGdi());
  }
  void TearDown() override {
    OwnerDrawnHost::TearDown();
    DeleteSharedGdi();
  }
};
