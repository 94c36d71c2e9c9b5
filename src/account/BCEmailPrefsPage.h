#pragma once
// The preferences' e-mail page (1557): which mail program writes to a
// contact (the desktop's, or a program with a command line in which "%e"
// stands for the address) and the outgoing (SMTP) server with the
// separator put between several recipients.
#include "account/BCAccountPage.h"
#include "platform/afx/AfxString.h"

class BCOwner;

// Shown when no command line is stored.
extern const char kDefaultMailCommand[];

class BCEmailPrefsPage : public BCAccountPage {
 public:
  explicit BCEmailPrefsPage(BCOwner* owner);

  BOOL OnInitDialog() override;
  LRESULT CommitPage() override;

  CString m_commandLine;
  CString m_programPath;
  CString m_smtpServer;
  CString m_separator;

 protected:
  // Enter in the path refreshes the program's picture; elsewhere it is the
  // dialog's.
  void OnOK() override;

  afx_msg LRESULT OnPageLoad(WPARAM, LPARAM);
  afx_msg void OnMailerChoice();
  afx_msg void OnBrowse();
  afx_msg void OnInsertAddress();

  DECLARE_MESSAGE_MAP()

 private:
  void ShowProgramIcon(const char* path);
  void LoadChoices(const char* path);
};
