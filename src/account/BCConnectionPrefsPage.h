#pragma once
// The preferences' connection page (1547): how the computer reaches the
// Internet (a network, behind a firewall or not, or dial-up), the firewall
// wizard, and the start-up and connection switches. Its OK writes the
// program-wide values (the preferences window saves them with the record);
// the preferences' Cancel puts back the connection settings the page found
// when it was made, whatever the firewall wizard changed meanwhile.
#include <memory>

#include "account/BCAccountPage.h"
#include "account/BCFirewallSettings.h"

class BCOwner;

// The network-detection program of button 1583: a command line under
// DefaultPrefs, none by default. It runs without a shell.
extern const char kNetworkDetectionCommand[];

class BCConnectionPrefsPage : public BCAccountPage {
 public:
  explicit BCConnectionPrefsPage(BCOwner* owner);
  ~BCConnectionPrefsPage() override;

  BOOL OnInitDialog() override;
  LRESULT CommitPage() override;

  int m_wizardRan = 0;

 protected:
  afx_msg LRESULT OnPageLoad(WPARAM, LPARAM);
  afx_msg LRESULT OnPrefsCancelled(WPARAM, LPARAM);
  afx_msg void OnConnectionType();
  afx_msg void OnFirewallChoice();
  afx_msg void OnFirewallSetup();
  afx_msg void OnDetect();

  DECLARE_MESSAGE_MAP()

 private:
  void Load();
  void EnableFirewall();
  bool ShowsOldSockets() const;

  // The settings as the visit found them.
  std::unique_ptr<BCFirewallSettings> m_found;
};
