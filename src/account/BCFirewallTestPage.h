#pragma once
// The firewall wizard's last page (1578): checks the settings by going
// on-line without a log-in, opening the direct-connection listener and
// asking the server for an answer; every finished check leaves the client
// off-line.
#include "account/BCFirewallPages.h"

class BCFirewallTestPage : public BCAccountPage {
 public:
  explicit BCFirewallTestPage(BCContact* context) : BCAccountPage(context, IDD_FW_TEST, kFirewallHelpId) {}
  ~BCFirewallTestPage() override;

  BOOL OnInitDialog() override;
  LRESULT CommitPage() override { return PAGE_STAY; }
  LRESULT PreviousPage() override;
  LRESULT QueryPage() override { return 0; }
  LRESULT CanGoBack() override { return 1; }

  int m_backTarget = PAGE_PROXY_TYPE;
  int m_busy = 0;

 protected:
  afx_msg void OnCheck();
  afx_msg LRESULT OnConnectResult(WPARAM code, LPARAM);
  afx_msg LRESULT OnListenerReady(WPARAM, LPARAM);
  afx_msg LRESULT OnProbeDone(WPARAM code, LPARAM);
  afx_msg LRESULT OnRequestFailed(WPARAM code, LPARAM);

  DECLARE_MESSAGE_MAP()

 private:
  void ShowCheckFailure(int code);
  void StopChecking();
};
