#pragma once
// The first page of the security dialog: who may add the owner, his web
// presence and hidden address, his password and how strongly it guards
// him. The level and save-password choice are stored at once; a new
// password and the options only once the server has taken them, the
// password first.
#include "platform/afx/AfxString.h"
#include "ui/BCDialogPage.h"

class BCSecurityOptionsPage : public BCDialogPage {
 public:
  explicit BCSecurityOptionsPage(BCContact* owner);
  ~BCSecurityOptionsPage() override;

  BOOL OnInitDialog() override;
  // 1 when the entries may be saved.
  LRESULT QueryPage() override;
  // 1 finished, 0 a server reply is awaited, -1 cancelled.
  LRESULT CommitPage() override;

  int m_optionsChanged = 0;
  int m_passwordChanged = 0;
  int m_levelChanged = 0;
  int m_passwordWaiting = 0;
  int m_optionsWaiting = 0;

 protected:
  afx_msg void OnPasswordEdited();
  afx_msg void OnOptionClicked(UINT id);
  afx_msg void OnLevelClicked(UINT id);
  afx_msg void OnPasswordHelp();
  afx_msg LRESULT OnPasswordSaved(WPARAM code, LPARAM);
  afx_msg LRESULT OnSecuritySaved(WPARAM code, LPARAM);
  afx_msg LRESULT OnRequestFailed(WPARAM code, LPARAM request);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  BYTE ChosenLevel() const;
  bool Checked(int id) const;
  // The owner's password, asked unless nothing but a low level is kept
  // (a new password always asks). False when it was not given.
  bool OwnerConfirmed();
  void SendOptions();
  void ReadPasswords(CString* password, CString* confirm) const;
  void Done(int success);
};
