#pragma once
// The small dialogs' tests: the dialog bases' fixture with a click on a
// control's centre and a snapshot beside the test output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/wm/WinWindowManager.h"
#include "ui/DialogFixture.h"

namespace smalldialogstest {

class Fixture : public uitest::DialogFixture {
 public:
  // A click at the centre of the dialog's control.
  void ClickControl(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    m_desktop->Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }

 protected:
  // The window's picture as <build>/<name>.png, for people to look at.
  void Snapshot(HWND window, const std::string& name) {
    m_desktop->Pump();
    const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
    EXPECT_TRUE(m_desktop->Snapshot(window, std::string(dir ? dir : ".") + "/" + name + ".png"));
  }

  static int ClientWidth(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return r.right - r.left;
  }

  static int WindowWidth(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r.right - r.left;
  }
};

}  // namespace smalldialogstest
