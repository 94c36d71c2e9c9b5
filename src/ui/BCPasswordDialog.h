#pragma once
// The owner choice and password dialog, run modally. In log-in mode it
// only takes the password (and the save-password choice) for its caller;
// otherwise it checks the password itself: against the owner chosen in the
// combo box (after three refusals by the server, through a connection), or
// against the current owner's stored password.
#include "platform/afx/AfxControls.h"
#include "platform/afx/AfxString.h"
#include "ui/BCDialog.h"

class BCPasswordDialog : public BCDialog {
 public:
  BCPasswordDialog(const char* userName, const char* password, int savePassword, UINT captionId, UINT promptId,
                   int loginMode, int ownerChoice, CWnd* parent = nullptr);
  ~BCPasswordDialog() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

  // The local tries before the server is asked.
  static constexpr int kLocalTries = 3;
  static constexpr int kPasswordLength = 8;

  int m_loginMode;
  int m_ownerChoice;
  UINT m_promptId;
  UINT m_captionId;
  DWORD m_chosenOwner = 0;
  int m_failures = 0;
  CComboBox m_owners;
  CString m_password;
  int m_savePassword;
  CString m_userName;

 protected:
  void EnableInputs(BOOL enable);
  void SayIncorrect();
  void FillOwners();
  afx_msg LRESULT OnConnectResult(WPARAM code, LPARAM);
  afx_msg LRESULT OnListenerReady(WPARAM, LPARAM);
  afx_msg LRESULT OnVerifyReply(WPARAM code, LPARAM refused);
  afx_msg LRESULT OnRequestFailed(WPARAM code, LPARAM);

  DECLARE_MESSAGE_MAP()
};

