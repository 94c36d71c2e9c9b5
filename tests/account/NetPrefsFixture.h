#pragma once
// The preferences' server, connection and mail pages on the headless
// desktop, each alone in a tabbed dialog that acts as the preferences
// window does: OK commits the pages and saves the record, Cancel tells the
// pages and writes nothing. Message boxes are answered and recorded by the
// wizards' fixture; the owner is current and registered, so that his parts
// are saved.
#include <functional>
#include <string>

#include "account/WizardFixture.h"
#include "ui/BCTabDialog.h"

namespace accounttest {

class NetTabs : public BCTabDialog {
 public:
  NetTabs(BCDialogPage* page, UINT templateId);
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BCDialogPage* Page() const { return GetPage(0); }

  BOOL m_accepted = FALSE;
  int m_cancelled = 0;

 private:
  BCDialogPage* m_made;
  UINT m_templateId;
};

class NetPrefsFixture : public WizardFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  // Runs the dialog with the page modal: act on the page, then OK (or
  // Escape). Answers whether OK closed it.
  bool Run(BCDialogPage* page, UINT templateId, const std::function<void(HWND page)>& act, bool ok = true);
  // A click as the user makes it (radios and check boxes change), and a
  // command sent as the button's notice.
  void ClickOn(HWND page, int id);
  static void Command(HWND page, int id);
  static void Type(HWND page, int id, const std::string& text);
  static std::string TextIn(HWND page, int id);
  static bool IsOn(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
  static bool IsEnabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
  // Every control lies inside the page; the dialog's picture is saved
  // beside the test output under the name.
  void ExpectWholeAndSnap(HWND page, const std::string& name);
  static bool IsShown(HWND page, int id) { return IsWindowVisible(GetDlgItem(page, id)) != FALSE; }
};

}  // namespace accounttest
