#pragma once
// What the dialog bases' suites share: the headless desktop, a private home
// with an owner's key path, a test dialog that counts its deletions, and
// the help requests WinHelp recorded (with no opener on PATH, so nothing is
// started).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/BCContact.h"
#include "platform/display/HeadlessDesktop.h"
#include "resources/ids.h"
#include "ui/BCDialog.h"
#include "ui/BCDialogPage.h"

namespace uitest {

// Deleted dialogs of the test classes.
extern int g_deleted;

class TestDialog : public BCDialog {
 public:
  TestDialog(BCContact* context, const char* name = nullptr, DWORD helpId = 0)
      : BCDialog(context, IDD_TEST_DIALOG, nullptr, name, helpId) {}
  ~TestDialog() override { ++g_deleted; }
};

// What the test pages were asked, in order ("next 1", "closing 2", ...),
// and how many page objects were deleted.
extern std::vector<std::string> g_pageLog;
extern int g_pagesDeleted;

// A page on the test form whose protocol answers are set by the test.
class TestPage : public BCDialogPage {
 public:
  explicit TestPage(int id, BCContact* context = nullptr) : BCDialogPage(context, IDD_TEST_PAGE, 900 + id), m_id(id) {}
  ~TestPage() override { ++g_pagesDeleted; }
  LRESULT CommitPage() override { return Log("next", m_next); }
  LRESULT PreviousPage() override { return Log("back", m_back); }
  LRESULT QueryPage() override { return m_query; }
  LRESULT CanGoBack() override { return m_canBack; }
  LRESULT OnWizardClose() override { return Log("closing", 0); }

  int m_id;
  LRESULT m_next = 0;
  LRESULT m_back = 0;
  LRESULT m_query = 0;
  LRESULT m_canBack = 0;

 private:
  LRESULT Log(const char* what, LRESULT answer) {
    g_pageLog.push_back(std::string(what) + " " + std::to_string(m_id));
    return answer;
  }
};

class DialogFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Screen points of a top-level window: its close box and a point of its
  // client area.
  static POINT CloseBox(HWND window);
  // Creates the dialog modeless from the template, shows and activates it:
  // its window, or null.
  HWND Show(BCDialog* dialog, UINT templateId);
  // F1 over a one-item popup menu of the command that the window tracks:
  // the topics WinHelp was asked for.
  std::vector<ULONG_PTR> HelpForMenuItem(HWND owner, UINT command);
  // Where a snapshot for people goes: beside the test output.
  static std::string SnapshotPath(const char* name);
  // A point inside a control of a dialog.
  static POINT Inside(HWND dialog, int id);
  std::unique_ptr<platform::HeadlessDesktop> m_desktop;
  std::string m_oldPath;
  bool m_madeDatabaseFolder = false;
};

}  // namespace uitest
