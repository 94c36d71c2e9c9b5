#pragma once
// The owner's preferences: one tabbed dialog (1541) with a page per tab
// (BCPrefsPages.h). OK writes every page into the owner once all of them
// are valid, then applies and saves the display preferences; Cancel
// writes nothing. Restore defaults resets the owner's preferences at once
// (keeping his phone-approval choice) and makes any later close apply
// them. The lists the server keeps up to date reach their pages through
// the dialog.
#include "ui/BCTabDialog.h"

class BCOwner;

class BCPrefsDialog : public BCTabDialog {
 public:
  // The page shown first (0 the first; a page outside the tabs also).
  explicit BCPrefsDialog(int page, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;

  BCOwner* Owner() const;

  int m_startPage;
  int m_defaultsRestored = 0;

 protected:
  void OnOK() override;
  // Asks and, on Yes, restores the defaults.
  void RestoreDefaults();
  // Every page is told that the dialog closes without OK.
  void TellPagesCancelled();
  // Applies and saves the display preferences, which closes the window;
  // one that no registry lists closes itself.
  void ApplyAndClose();
  LRESULT RelayTo(int tab, UINT message, WPARAM wParam, LPARAM lParam);

  afx_msg void OnClose();
  afx_msg void OnRestoreDefaults();
  afx_msg LRESULT OnPageEnter(WPARAM, LPARAM);
  afx_msg LRESULT OnExternalAppChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnServerListChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRandomGroupChanged(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()
};
