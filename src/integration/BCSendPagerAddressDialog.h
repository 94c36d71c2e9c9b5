#pragma once
// BCSendPagerAddressDialog: sends the address of the owner's pager page
// (dialog 1556) by mail, through the owner's SMTP server or, when that is
// impossible or fails, through the network's server.
#include "integration/BCMailSendDialog.h"

class BCSendPagerAddressDialog : public BCMailSendDialog {
 public:
  explicit BCSendPagerAddressDialog(BCContact* context, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  // The page button stays off when no page can be opened.
  void EnableControls(int on) override;

 protected:
  void OnOK() override;
  afx_msg void OnPersonalMessage();
  afx_msg void OnOtherDirectories();
  afx_msg void OnOpenPage();
  afx_msg LRESULT OnMailSendResult(WPARAM code, LPARAM value);
  afx_msg LRESULT OnSendResult(WPARAM code, LPARAM value);
  afx_msg LRESULT OnRequestFailed(WPARAM code, LPARAM value);

 private:
  void SendThroughServer();

  std::string m_address;
  std::string m_page;
  int m_waiting = 0;
  bool m_canOpen = false;

  DECLARE_MESSAGE_MAP()
};
