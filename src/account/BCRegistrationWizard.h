#pragma once
// The registration wizard (167): a new owner gets a new number from the
// server or brings the number and password he has. Its context is the new
// owner record; the pages write into it, the progress page does the
// network work, and when the wizard closes the registration is finished
// (the owner kept when he got a number, dropped otherwise). The firewall
// settings it found come back unless the registration succeeded.
#include "account/BCFirewallSettings.h"
#include "ui/BCWizardDialog.h"

class BCOwner;

class BCRegistrationWizard : public BCWizardDialog {
 public:
  BCRegistrationWizard(BCOwner* owner, int mode, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnPageChanged(int oldPageId, int newPageId) override;
  void OnCancel() override;

  int m_mode;
  int m_randomNumber;
  int m_detour = 0;

 protected:
  afx_msg LRESULT OnGetRandomNumber(WPARAM, LPARAM);
  afx_msg LRESULT OnDeferredPrompt(WPARAM, LPARAM);
  afx_msg LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCaptionClose(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCaptionCancel(WPARAM wParam, LPARAM lParam);
  afx_msg void OnServer();

  DECLARE_MESSAGE_MAP()

 private:
  void AddPages();
  int AfterUserType() const;
  void EnableServerButton(bool on);

  BCFirewallSettings m_found;
};
