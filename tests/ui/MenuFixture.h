#pragma once
// A headless desktop with the shared drawing objects and the menu item
// table, and a window that owns the menus it tracks: it hands the
// owner-draw requests on as the program's windows do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/display/HeadlessDesktop.h"
#include "platform/gdi/WinImages.h"
#include "ui/BCMenuItems.h"
#include "ui/BCOwnerDrawMenu.h"
#include "ui/BCSharedGdi.h"

namespace menutest {

inline LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MEASUREITEM && MeasureMenuItemRequest(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam))) return TRUE;
  if (message == WM_DRAWITEM && CMenu::DispatchDrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam))) return TRUE;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class MenuFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop_ = std::make_unique<platform::HeadlessDesktop>();
    ASSERT_TRUE(CreateSharedGdi());
    InitMenuItems();
    WNDCLASS wc{};
    wc.lpfnWndProc = &OwnerProc;
    wc.lpszClassName = "MenuItemOwner";
    RegisterClass(&wc);
    owner_ = CreateWindowEx(0, "MenuItemOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                            nullptr, nullptr, nullptr, nullptr);
    SetActiveWindow(owner_);
    desktop_->Pump();
  }
  void TearDown() override {
    DestroyWindow(owner_);
    desktop_->Pump();
    FreeMenuItems();
    DeleteSharedGdi();
    desktop_.reset();
  }

  // Tracks the menu as a builder does; while it is up, look sees its
  // window (painted), then Esc closes it.
  void Show(BCOwnerDrawMenu* menu, const std::function<void(HWND)>& look) {
    desktop_->Script([this, look] {
      look(platform::TrackedMenuWindow());
      desktop_->Key(VK_ESCAPE);
    });
    g_TrackedMenu = menu;
    TrackPopupMenu(*menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 100, 100, 0, owner_, nullptr);
    g_TrackedMenu = nullptr;
    EXPECT_EQ(desktop_->UnexpectedModals(), 0);
  }
  // Answers the tracking at once: the items are measured, not drawn.
  void Measure(BCOwnerDrawMenu* menu) {
    desktop_->AnswerMenu(0);
    g_TrackedMenu = menu;
    TrackPopupMenu(*menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 100, 100, 0, owner_, nullptr);
    g_TrackedMenu = nullptr;
  }
  // Writes the menu as shown into the test folder (the sheet to look at);
  // the picture holds every item.
  void SnapshotWholeMenu(BCOwnerDrawMenu* menu, const char* name) {
    const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
    const std::string path = std::string(dir ? dir : ".") + "/" + name;
    Show(menu, [&](HWND window) { ASSERT_TRUE(desktop_->Snapshot(window, path)); });
    platform::DibImage image;
    ASSERT_TRUE(platform::ReadPng(path.c_str(), &image));
    EXPECT_EQ(image.height, menu->m_heightSum);
  }
  void Append(BCOwnerDrawMenu* menu, int id) {
    BCMenuItem* record = FindMenuItem(id);
    ASSERT_NE(record, nullptr) << id;
    AppendOwnerDrawItem(menu, static_cast<UINT>(id), record);
  }

  std::unique_ptr<platform::HeadlessDesktop> desktop_;
  HWND owner_ = nullptr;
};

}  // namespace menutest
