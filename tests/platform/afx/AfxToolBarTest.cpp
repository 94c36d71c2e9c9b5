// CToolBar::LoadToolBar from a TOOLBAR resource and its bitmap (the
// resources of toolbar/tools.rc, compiled for this program alone).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/afx/AfxFrame.h"
#include "platform/afx/AfxToolBar.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/res/WinResourceLoad.h"

namespace {

constexpr UINT kTools = 300, kBare = 301, kNowhere = 302;
constexpr UINT kOpen = 40201, kSave = 40202, kSend = 40203;

class ToolBars : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop_ = std::make_unique<platform::HeadlessDesktop>();
    frame_ = new CFrameWnd;
    ASSERT_TRUE(frame_->Create(nullptr, "Bar", WS_OVERLAPPEDWINDOW, CRect(10, 10, 410, 310)));
    ASSERT_TRUE(bar_.CreateEx(frame_, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP));
  }
  void TearDown() override {
    if (::IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
    desktop_->Pump();
    desktop_.reset();
  }

  std::unique_ptr<platform::HeadlessDesktop> desktop_;
  CFrameWnd* frame_ = nullptr;  // deletes itself
  CToolBar bar_;
};

TEST_F(ToolBars, TheResourceGivesSizesPicturesAndButtons) {
  ASSERT_TRUE(bar_.LoadToolBar(kTools));
  EXPECT_EQ(bar_.GetButtonSize(), CSize(23, 22));  // the 16 x 15 pictures and their edges
  ASSERT_EQ(bar_.GetButtonCount(), 4);
  EXPECT_EQ(bar_.GetItemID(0), kOpen);
  EXPECT_EQ(bar_.GetItemID(1), static_cast<UINT>(ID_SEPARATOR));
  EXPECT_EQ(bar_.GetItemID(2), kSave);
  EXPECT_EQ(bar_.GetItemID(3), kSend);
  // The gap takes no picture: the buttons take the strip's three in order.
  EXPECT_EQ(bar_.GetBitmap(static_cast<int>(kOpen)), 0);
  EXPECT_EQ(bar_.GetBitmap(static_cast<int>(kSave)), 1);
  EXPECT_EQ(bar_.GetBitmap(static_cast<int>(kSend)), 2);
  RECT first{};
  ASSERT_TRUE(bar_.GetItemRect(0, &first));
  EXPECT_EQ(first.right - first.left, 23);
  EXPECT_EQ(first.bottom - first.top, 22);
  // Loading again replaces the buttons instead of adding to them.
  ASSERT_TRUE(bar_.LoadToolBar(kTools));
  EXPECT_EQ(bar_.GetButtonCount(), 4);
}

TEST_F(ToolBars, TheResourceIsFoundAsWin32KeepsIt) {
  HRSRC found = ::FindResource(nullptr, MAKEINTRESOURCE(kTools), RT_TOOLBAR);
  ASSERT_NE(found, nullptr);
  ASSERT_EQ(::SizeofResource(nullptr, found), 16u);
  const auto* words = static_cast<const BYTE*>(::LockResource(::LoadResource(nullptr, found)));
  const BYTE expected[] = {1, 0, 16, 0, 15, 0, 4, 0, 0x09, 0x9D, 0, 0, 0x0A, 0x9D, 0x0B, 0x9D};
  EXPECT_EQ(std::vector<BYTE>(words, words + 16), std::vector<BYTE>(expected, expected + 16));
}

TEST_F(ToolBars, AMissingResourceOrBitmapLoadsNothing) {
  EXPECT_FALSE(bar_.LoadToolBar(kNowhere));
  EXPECT_EQ(bar_.GetButtonCount(), 0);
  EXPECT_FALSE(bar_.LoadToolBar(kBare));  // a bar without its pictures
  EXPECT_EQ(bar_.GetButtonCount(), 0);
}

}  // namespace
