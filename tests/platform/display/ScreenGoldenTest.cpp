// Whole screens compared pixel for pixel with the images kept in golden/.
// A change in the painter, the frames or the controls that moves a pixel
// shows here; after checking the new picture (written to the build
// folder), ZEL_UPDATE_GOLDEN=1 rewrites the golden image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/display/HeadlessDesktop.h"
#include "platform/dlg/WinDialogs.h"
#include "platform/gdi/WinImages.h"
#include "platform/res/WinResourceLoad.h"
#include "resources/ids.h"

namespace {

INT_PTR CALLBACK Keep(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

void CompareWithGolden(const platform::HeadlessDesktop& desktop, const std::string& name) {
  std::string golden = std::string(ZEL_GOLDEN_DIR) + "/" + name + ".png";
  const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
  std::string actual = std::string(dir ? dir : ".") + "/" + name + ".png";
  ASSERT_TRUE(desktop.Snapshot(actual));
  if (const char* update = std::getenv("ZEL_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    ASSERT_TRUE(desktop.Snapshot(golden));
  }
  platform::DibImage want, got;
  ASSERT_TRUE(platform::ReadPng(golden.c_str(), &want)) << "no golden image " << golden;
  ASSERT_TRUE(platform::ReadPng(actual.c_str(), &got));
  ASSERT_EQ(want.width, got.width);
  ASSERT_EQ(want.height, got.height);
  for (size_t i = 0; i < want.pixels.size(); ++i)
    if (want.pixels[i] != got.pixels[i]) {
      FAIL() << name << " differs first at (" << i % static_cast<size_t>(want.width) << ", "
             << i / static_cast<size_t>(want.width) << "); see " << actual;
    }
}

TEST(ScreenGolden, InputDialogOverAFramedWindow) {
  platform::HeadlessDesktop desktop;
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  wc.lpszClassName = "GoldenFrame";
  RegisterClass(&wc);
  HWND frame = CreateWindowEx(0, "GoldenFrame", "ZEL", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 500, 400, nullptr,
                              nullptr, nullptr, nullptr);
  HWND dialog = CreateDialog(nullptr, MAKEINTRESOURCE(IDD_INPUT), frame, Keep);
  ASSERT_NE(dialog, nullptr);
  // The program gives the form its caption and prompt when it opens it.
  SetWindowText(dialog, "Input");
  SetDlgItemText(dialog, IDC_INPUT_PROMPT, "Enter the text:");
  SetDlgItemText(dialog, IDC_INPUT_TEXT, "Alice \xC3\xA9t\xC3\xA9");
  ShowWindow(dialog, SW_SHOW);
  SetActiveWindow(dialog);
  desktop.Pump();
  CompareWithGolden(desktop, "input-dialog");
  DestroyWindow(dialog);
  DestroyWindow(frame);
  desktop.Pump();
}

}  // namespace
