/*
 * Collects the time-out, proxy and listening-port settings into program-wide globals, one wizard
 * page at a time. A page fills its controls from the globals in OnInitDialog; its CommitPage
 * checks the fields, stores them and returns the id of the page to show next, or PAGE_STAY to
 * refuse. The type page stores just the time-out and routes by the chosen radio button, so the
 * proxy choice itself is recorded by the page it leads to: the SOCKS pages set g_SocksOn and the
 * version, the ports page clears g_SocksOn. Nothing here undoes a stored value.
 */
#include "account/BCFirewallPages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/BCResults.h"
#include "core/BCLoginFlow.h"
#include "data/BCPrefs.h"
#include "data/BCUtil.h"
#include "platform/ctl/WinCommonControls.h"
#include "platform/ctl/WinControls.h"
#include "platform/dlg/WinMessageBox.h"
#include "ui/BCSecretText.h"

namespace {

constexpr int kTimeoutDigits = 4;
constexpr int kHostLimit = 100;
constexpr int kPortDigits = 5;
constexpr int kCredentialLimit = 255;

// True for one to nine digits and nothing else, so a sign, a space, an empty text or null fails.
// The length cap keeps std::atoi in range: 999999999 fits a 32-bit int, 9999999999 would not.
bool AllDigits(const char* text) {
  if (!text || !*text) return false;
  for (const char* p = text; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return std::strlen(text) <= 9;
}

}  // namespace

// A code without a case gives 0, for which the check page shows an empty status instead of loading
// a string.
UINT ConnectionFailureText(int code) {
  switch (code) {
    case RESULT_SOCKS_AUTH_FAILED: return IDS_FW_FAIL_SOCKS_PASSWORD;
    case RESULT_NO_NETWORK: return IDS_FW_FAIL_SETTINGS;
    case RESULT_TIMEOUT: return IDS_FW_FAIL_ERROR;
    case RESULT_CONNECTION_LOST: return IDS_FW_FAIL_CONNECT;
    case RESULT_NO_SESSION: return IDS_FW_FAIL_NETWORK;
    case RESULT_SOCKS4_FAILED: return IDS_FW_FAIL_SOCKS;
    case RESULT_SOCKS5_FAILED: return IDS_FW_FAIL_SOCKS5;
    default: return 0;
  }
}

// ---- proxy type -------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCProxyTypePage, BCAccountPage)
  ON_COMMAND(IDC_FW_USE_TIMEOUT, OnUseTimeout)
  ON_NOTIFY(UDN_DELTAPOS, IDC_FW_TIMEOUT_SPIN, OnSpin)
END_MESSAGE_MAP()

BCProxyTypePage::BCProxyTypePage(BCContact* context, int backTarget)
    : BCAccountPage(context, IDD_FW_PROXY_TYPE, kFirewallHelpId), m_backTarget(backTarget) {}

BOOL BCProxyTypePage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  // With SOCKS on, any version other than 4 selects the SOCKS5 button.
  int radio = !g_SocksOn ? IDC_FW_NO_SOCKS : g_SocksVersion == 4 ? IDC_FW_SOCKS4 : IDC_FW_SOCKS5;
  Check(radio, true);
  Limit(IDC_FW_TIMEOUT, kTimeoutDigits);
  SetNumber(IDC_FW_TIMEOUT, g_FirewallTimeout);
  Check(IDC_FW_USE_TIMEOUT, g_FirewallTimeoutOn != 0);
  // Called directly so that the time-out field and its arrows start out matching the box just set.
  OnUseTimeout();
  return TRUE;
}

void BCProxyTypePage::OnUseTimeout() {
  bool on = Checked(IDC_FW_USE_TIMEOUT);
  Enable(IDC_FW_TIMEOUT, on);
  Enable(IDC_FW_TIMEOUT_SPIN, on);
}

// The delta is subtracted, so "45" with a delta of 1 gives 44 and with -1 gives 46, while "9999"
// with -1 stays at 9999. A text outside the limits is not stepped at all: "20" becomes 30 whatever
// the delta.
int BCProxyTypePage::SpinValue(const char* text, int delta) {
  if (!AllDigits(text)) return kMinFirewallTimeout;
  int value = std::atoi(text);
  if (value < kMinFirewallTimeout || value > kMaxFirewallTimeout) return kMinFirewallTimeout;
  return std::clamp(value - delta, kMinFirewallTimeout, kMaxFirewallTimeout);
}

void BCProxyTypePage::OnSpin(NMHDR* header, LRESULT* result) {
  auto* note = reinterpret_cast<NMUPDOWN*>(header);
  SetNumber(IDC_FW_TIMEOUT, SpinValue(Text(IDC_FW_TIMEOUT), note->iDelta));
  *result = 1;  // the arrows' own change is not wanted
}

LRESULT BCProxyTypePage::CommitPage() {
  if (Checked(IDC_FW_USE_TIMEOUT)) {
    CString text = Text(IDC_FW_TIMEOUT);
    // The check comes before either global is written, so a refused text leaves the stored
    // time-out as it was.
    if (!CheckIntegerField(text, "Time Out", kMinFirewallTimeout, kMaxFirewallTimeout, m_hWnd)) return PAGE_STAY;
    g_FirewallTimeoutOn = 1;
    g_FirewallTimeout = std::atoi(text);
  } else {
    g_FirewallTimeoutOn = 0;
    // An unused time-out is stored as 0, which is below the minimum. If the box is ticked on a
    // later visit, a value from 30 up has to be entered, or one click on the arrows puts 30 there.
    g_FirewallTimeout = 0;
  }
  if (Checked(IDC_FW_SOCKS5)) return PAGE_SOCKS5;
  if (Checked(IDC_FW_SOCKS4)) return PAGE_SOCKS4;
  // Reached when neither SOCKS button is chosen.
  return PAGE_LISTEN_PORTS;
}

// A back target of 0 means that there is no page before this one; CanGoBack makes the same test.
LRESULT BCProxyTypePage::PreviousPage() { return m_backTarget ? m_backTarget : PAGE_STAY; }

// ---- the settings pages' base ------------------------------------------------

LRESULT BCFirewallPage::BaseNext() {
  // Call this last in CommitPage, after every check that can return PAGE_STAY, or the button's
  // text would change while the page stays. The check page's PreviousPage sends the opposite
  // message on the way back.
  if (m_nextTarget == PAGE_FIREWALL_TEST) ::SendMessage(Wizard(), WM_WIZARD_CAPTION_DONE, 0, 0);
  return m_nextTarget;
}

int BCFirewallPage::CheckedPort(int id, const char* fieldName) {
  CString text = TextTrimmedLeft(id);
  // Port 0 is accepted, so a refusal needs a negative value, and callers have to test for less
  // than 0 instead of for 0.
  if (!CheckIntegerField(text, fieldName, 0, kMaxPort, m_hWnd)) return -1;
  return std::atoi(text);
}

// ---- SOCKS5 ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCSocks5Page, BCFirewallPage)
  ON_COMMAND(IDC_FW_AUTH, OnAuthentication)
END_MESSAGE_MAP()

BOOL BCSocks5Page::OnInitDialog() {
  BCFirewallPage::OnInitDialog();
  Limit(IDC_FW_HOST, kHostLimit);
  Limit(IDC_FW_PORT, kPortDigits);
  Limit(IDC_FW_USER, kCredentialLimit);
  Limit(IDC_FW_PASSWORD, kCredentialLimit);
  SetDlgItemText(IDC_FW_HOST, g_SocksServer ? g_SocksServer : "");
  SetNumber(IDC_FW_PORT, g_SocksPort);
  SetDlgItemText(IDC_FW_USER, g_SocksUser ? g_SocksUser : "");
  SetDlgItemText(IDC_FW_PASSWORD, g_SocksPassword ? g_SocksPassword : "");
  // Only the value 1 counts as authentication being on.
  Check(IDC_FW_AUTH, g_SocksAuthentication == 1);
  OnAuthentication();
  return TRUE;
}

void BCSocks5Page::OnAuthentication() {
  bool on = Checked(IDC_FW_AUTH);
  Enable(IDC_FW_USER, on);
  Enable(IDC_FW_PASSWORD, on);
}

LRESULT BCSocks5Page::CommitPage() {
  int port = CheckedPort(IDC_FW_PORT, "Socks Port");
  // The port is the one field that can be refused here, so it is checked before the first global
  // changes; a refusal leaves the old proxy settings whole.
  if (port < 0) return PAGE_STAY;
  g_SocksOn = 1;
  g_SocksPort = port;
  SetSocksServer(TextTrimmedLeft(IDC_FW_HOST));
  g_SocksVersion = 5;
  if (Checked(IDC_FW_AUTH)) {
    g_SocksAuthentication = 1;
    SetSocksUser(Text(IDC_FW_USER));
    CString password = Text(IDC_FW_PASSWORD);
    SetSocksPassword(password);
    // The local copy is overwritten only after SetSocksPassword has been given it; the other order
    // would pass on a wiped text.
    WipeText(password);
  } else {
    // The stored user and password are left alone, so they fill the disabled fields when the page
    // is next set up.
    g_SocksAuthentication = 0;
  }
  return BaseNext();
}

// ---- SOCKS4 ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCSocks4Page, BCFirewallPage)
  ON_COMMAND(IDC_FW_OPEN_UDP, OnPortChoice)
  ON_COMMAND(IDC_FW_MAPPED, OnPortChoice)
END_MESSAGE_MAP()

BOOL BCSocks4Page::OnInitDialog() {
  BCFirewallPage::OnInitDialog();
  for (int id : {IDC_FW_HOST, IDC_FW_PROXY_HOST}) Limit(id, kHostLimit);
  for (int id : {IDC_FW_PORT, IDC_FW_PROXY_PORT}) Limit(id, kPortDigits);
  SetDlgItemText(IDC_FW_HOST, g_SocksServer ? g_SocksServer : "");
  SetNumber(IDC_FW_PORT, g_SocksPort);
  SetDlgItemText(IDC_FW_PROXY_HOST, g_ProxySocks4Host ? g_ProxySocks4Host : "");
  SetNumber(IDC_FW_PROXY_PORT, g_ProxySocks4Port);
  Check(g_ProxySocks4On ? IDC_FW_MAPPED : IDC_FW_OPEN_UDP, true);
  OnPortChoice();
  return TRUE;
}

void BCSocks4Page::OnPortChoice() {
  bool mapped = Checked(IDC_FW_MAPPED);
  Enable(IDC_FW_PROXY_HOST, mapped);
  Enable(IDC_FW_PROXY_PORT, mapped);
}

LRESULT BCSocks4Page::CommitPage() {
  int port = CheckedPort(IDC_FW_PORT, "Socks Port");
  if (port < 0) return PAGE_STAY;
  bool mapped = Checked(IDC_FW_MAPPED);
  // The second port is checked only when its field is in use. Otherwise 0 stands in and passes the
  // test below, so a bad number in the disabled field cannot block Next. Both ports are checked
  // before anything is stored.
  int proxyPort = mapped ? CheckedPort(IDC_FW_PROXY_PORT, "Proxy Port") : 0;
  if (proxyPort < 0) return PAGE_STAY;
  if (mapped) {
    g_ProxySocks4On = 1;
    g_ProxySocks4Port = proxyPort;
    SetProxyHost(TextTrimmedLeft(IDC_FW_PROXY_HOST));
  } else {
    // The mapped host and port keep their old values; this flag alone switches them off.
    g_ProxySocks4On = 0;
  }
  g_SocksOn = 1;
  g_SocksPort = port;
  SetSocksServer(TextTrimmedLeft(IDC_FW_HOST));
  g_SocksVersion = 4;
  return BaseNext();
}

// ---- listening ports -----------------------------------------------------------

BEGIN_MESSAGE_MAP(BCListenPortsPage, BCFirewallPage)
  ON_COMMAND(IDC_FW_LISTEN_DYNAMIC, OnRangeChoice)
  ON_COMMAND(IDC_FW_LISTEN_RANGE, OnRangeChoice)
END_MESSAGE_MAP()

BOOL BCListenPortsPage::OnInitDialog() {
  BCFirewallPage::OnInitDialog();
  Limit(IDC_FW_FROM_PORT, kPortDigits);
  Limit(IDC_FW_TO_PORT, kPortDigits);
  SetNumber(IDC_FW_FROM_PORT, g_FirewallFromPort);
  SetNumber(IDC_FW_TO_PORT, g_FirewallToPort);
  Check(g_FirewallRangeOn ? IDC_FW_LISTEN_RANGE : IDC_FW_LISTEN_DYNAMIC, true);
  OnRangeChoice();
  return TRUE;
}

void BCListenPortsPage::OnRangeChoice() {
  bool range = Checked(IDC_FW_LISTEN_RANGE);
  Enable(IDC_FW_FROM_PORT, range);
  Enable(IDC_FW_TO_PORT, range);
}

LRESULT BCListenPortsPage::CommitPage() {
  if (Checked(IDC_FW_LISTEN_RANGE)) {
    int from = CheckedPort(IDC_FW_FROM_PORT, "From Port");
    if (from < 0) return PAGE_STAY;
    int to = CheckedPort(IDC_FW_TO_PORT, "To Port");
    if (to < 0) return PAGE_STAY;
    // Equal ports pass this test, so a range may be a single port, though the next test then asks
    // about it.
    if (to < from) {
      Say("'To Port' must be greater or equeal to 'From Port'", MB_OK | MB_ICONSTOP);
      return PAGE_STAY;
    }
    // The difference is compared, not the number of ports: 5000 to 5010 gives 10 and asks, 5000 to
    // 5011 gives 11 and does not. Yes keeps the user on the page with nothing stored; any other
    // answer accepts the range.
    if (to - from <= kNarrowPortRange &&
        Ask(IDS_FW_NARROW_RANGE, IDS_FW_NARROW_RANGE_CAPTION, MB_YESNO | MB_ICONQUESTION) == IDYES)
      return PAGE_STAY;
    g_FirewallRangeOn = 1;
    g_FirewallFromPort = from;
    g_FirewallToPort = to;
  } else {
    g_FirewallRangeOn = 0;
  }
  g_SocksOn = 0;  // the branch without a SOCKS proxy
  return BaseNext();
}
