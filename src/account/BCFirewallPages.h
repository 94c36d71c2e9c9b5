#pragma once
// The firewall and proxy settings pages, shared by the firewall wizard and
// the registration wizard: the proxy type and time-out (268), the SOCKS5
// (1575) and SOCKS4 (1576) servers and the listening ports (1577). Each
// changes the program-wide settings when Next passes its checks.
#include "account/BCAccountPage.h"
#include "resources/ids.h"

// A page's id in its wizard is its template's.
constexpr int PAGE_PROXY_TYPE = IDD_FW_PROXY_TYPE;
constexpr int PAGE_SOCKS5 = IDD_FW_SOCKS5;
constexpr int PAGE_SOCKS4 = IDD_FW_SOCKS4;
constexpr int PAGE_LISTEN_PORTS = IDD_FW_LISTEN_PORTS;
constexpr int PAGE_FIREWALL_TEST = IDD_FW_TEST;
constexpr DWORD kFirewallHelpId = 10;

// The limits of the settings.
constexpr int kMinFirewallTimeout = 30;
constexpr int kMaxFirewallTimeout = 9999;
constexpr int kMaxPort = 32767;
constexpr int kNarrowPortRange = 10;

class BCProxyTypePage : public BCAccountPage {
 public:
  BCProxyTypePage(BCContact* context, int backTarget);

  BOOL OnInitDialog() override;
  LRESULT CommitPage() override;
  LRESULT PreviousPage() override;
  LRESULT QueryPage() override { return 1; }
  LRESULT CanGoBack() override { return m_backTarget != 0; }
  // The time-out's spin rule: the edit's integer within the limits, minus
  // the arrows' delta, kept within them; 30 for anything else.
  static int SpinValue(const char* text, int delta);

  int m_backTarget;

 protected:
  afx_msg void OnUseTimeout();
  afx_msg void OnSpin(NMHDR* header, LRESULT* result);

  DECLARE_MESSAGE_MAP()
};

// The base of the settings pages that lead on: a next target (the check
// page at first).
class BCFirewallPage : public BCAccountPage {
 public:
  BCFirewallPage(BCContact* context, UINT dialogId) : BCAccountPage(context, dialogId, kFirewallHelpId) {}

  LRESULT PreviousPage() override { return PAGE_PROXY_TYPE; }
  LRESULT QueryPage() override { return 1; }
  LRESULT CanGoBack() override { return 1; }

  int m_nextTarget = PAGE_FIREWALL_TEST;

 protected:
  // After the page's own checks: "Done" on the wizard's Close button when
  // the check page follows, and the next target.
  LRESULT BaseNext();
  // The port text at the control, trimmed at the left, checked as an
  // integer 0..32767 under the field name: -1 when refused.
  int CheckedPort(int id, const char* fieldName);
};

class BCSocks5Page : public BCFirewallPage {
 public:
  explicit BCSocks5Page(BCContact* context) : BCFirewallPage(context, IDD_FW_SOCKS5) {}

  BOOL OnInitDialog() override;
  LRESULT CommitPage() override;

 protected:
  afx_msg void OnAuthentication();

  DECLARE_MESSAGE_MAP()
};

class BCSocks4Page : public BCFirewallPage {
 public:
  explicit BCSocks4Page(BCContact* context) : BCFirewallPage(context, IDD_FW_SOCKS4) {}

  BOOL OnInitDialog() override;
  LRESULT CommitPage() override;

 protected:
  afx_msg void OnPortChoice();

  DECLARE_MESSAGE_MAP()
};

class BCListenPortsPage : public BCFirewallPage {
 public:
  explicit BCListenPortsPage(BCContact* context) : BCFirewallPage(context, IDD_FW_LISTEN_PORTS) {}

  BOOL OnInitDialog() override;
  LRESULT CommitPage() override;

 protected:
  afx_msg void OnRangeChoice();

  DECLARE_MESSAGE_MAP()
};

// The failure texts of a connection step's result code (0 for none).
UINT ConnectionFailureText(int code);
