#pragma once
// What the dialog bases' suites share: the headless desktop, a private home
// with an owner's key path, a test dialog that counts its deletions, and
// the help requests WinHelp recorded (with no opener on PATH, so nothing is
// started).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/BCContact.h"
#include "platform/display/HeadlessDesktop.h"
#include "resources/ids.h"
#include "ui/BCDialog.h"

namespace uitest {

// Deleted dialogs of the test classes.
extern int g_deleted;

class TestDialog : public BCDialog {
 public:
  TestDialog(BCContact* context, const char* name = nullptr, DWORD helpId = 0)
      : BCDialog(context, IDD_TEST_DIALOG, nullptr, name, helpId) {}
  ~TestDialog() override { ++g_deleted; }
};

class DialogFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Screen points of a top-level window: its close box and a point of its
  // client area.
  static POINT CloseBox(HWND window);
  std::unique_ptr<platform::HeadlessDesktop> m_desktop;
  std::string m_oldPath;
};

}  // namespace uitest
