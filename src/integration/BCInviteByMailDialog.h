#pragma once
// BCInviteByMailDialog: the invitation by mail (dialog 1543). Send first
// asks the directory whether the address is a user's already; then the
// invitation goes by the owner's own SMTP server, or through the network's
// server when that is impossible or fails. With the future-users box
// checked the server is also asked to watch for the address, and once it
// agrees the address joins the owner's future users.
#include "integration/BCMailSendDialog.h"

class BCInviteByMailDialog : public BCMailSendDialog {
 public:
  BCInviteByMailDialog(BCContact* context, const char* address, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;

  int GetAwaited() const { return m_awaited; }
  int IsAlreadyUser() const { return m_alreadyUser; }

 protected:
  void OnOK() override;
  void ClearForNextAddress() override;
  afx_msg void OnPersonalMessage();
  afx_msg void OnOtherDirectories();
  afx_msg LRESULT OnSearchResult(WPARAM id, LPARAM record);
  afx_msg LRESULT OnRequestDone(WPARAM code, LPARAM more);
  afx_msg LRESULT OnMailSendResult(WPARAM code, LPARAM value);
  afx_msg LRESULT OnSendResult(WPARAM code, LPARAM value);
  afx_msg LRESULT OnRequestFailed(WPARAM code, LPARAM value);

 private:
  bool WatchChecked() const;
  // Through the network's server: the invitation, and the watch when asked.
  void SendThroughServer(int watch);
  void SendInvitation(int watch);
  void Animate(bool on);
  void Done();

  std::string m_address;
  std::string m_initial;
  int m_alreadyUser = 0;
  int m_found = 0;
  int m_awaited = 0;
  int m_searching = 0;

  DECLARE_MESSAGE_MAP()
};
