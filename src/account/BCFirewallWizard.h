#pragma once
// The firewall and proxy wizard (1579): the proxy type, SOCKS5, SOCKS4 and
// listening-port pages and the live check. The settings it found come back
// unless the wizard was finished (its check page reached).
#include "account/BCFirewallSettings.h"
#include "ui/BCWizardDialog.h"

class BCOwner;

class BCFirewallWizard : public BCWizardDialog {
 public:
  explicit BCFirewallWizard(BCOwner* owner, CWnd* parent = nullptr);
  ~BCFirewallWizard() override;

  BOOL OnInitDialog() override;
  void OnPageChanged(int oldPageId, int newPageId) override;

  int m_finished = 0;

 protected:
  afx_msg void OnWebHelp();

  DECLARE_MESSAGE_MAP()

 private:
  BCFirewallSettings m_found;
};
