/*
 * Puts the firewall pages together in one wizard and decides whether their changes last. m_found
 * copies the settings while the wizard is constructed, before any page can store a value, and the
 * destructor restores them unless m_finished was set.
 */
#include "account/BCFirewallWizard.h"

#include "account/BCFirewallTestPage.h"
#include "core/BCDesktopStarts.h"
#include "core/BCSharedIcons.h"
#include "core/seams/BCDesktopSeam.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

constexpr int kFirewallIcon = 69;

}  // namespace

BEGIN_MESSAGE_MAP(BCFirewallWizard, BCWizardDialog)
  ON_COMMAND(IDC_FW_WEB_HELP, OnWebHelp)
END_MESSAGE_MAP()

BCFirewallWizard::BCFirewallWizard(BCOwner* owner, CWnd* parent)
    : BCWizardDialog(owner, IDD_FIREWALL_WIZARD, GetSharedIcon(kFirewallIcon), 0, "FireWall", kFirewallHelpId,
                     parent) {}

BCFirewallWizard::~BCFirewallWizard() {
  if (!m_finished) m_found.Restore();
}

BOOL BCFirewallWizard::OnInitDialog() {
  BCWizardDialog::OnInitDialog();
  if (HWND help = ::GetDlgItem(m_hWnd, IDC_FW_WEB_HELP)) ::EnableWindow(help, HasBrowser());
  BCContact* owner = GetContext();
  // The back target 0 makes this the first page, with no way back.
  AddPage(PAGE_PROXY_TYPE, IDD_FW_PROXY_TYPE, new BCProxyTypePage(owner, 0));
  AddPage(PAGE_SOCKS5, IDD_FW_SOCKS5, new BCSocks5Page(owner));
  AddPage(PAGE_SOCKS4, IDD_FW_SOCKS4, new BCSocks4Page(owner));
  AddPage(PAGE_LISTEN_PORTS, IDD_FW_LISTEN_PORTS, new BCListenPortsPage(owner));
  AddPage(PAGE_FIREWALL_TEST, IDD_FW_TEST, new BCFirewallTestPage(owner));
  for (int id : {PAGE_PROXY_TYPE, PAGE_SOCKS5, PAGE_SOCKS4, PAGE_LISTEN_PORTS, PAGE_FIREWALL_TEST}) NamePage(this, id);
  ShowPage(PAGE_PROXY_TYPE);
  return TRUE;
}

void BCFirewallWizard::OnPageChanged(int oldPageId, int newPageId) {
  if (newPageId != PAGE_FIREWALL_TEST) return;
  // Set on arrival at the check page, whatever the check's result, and not cleared by going back,
  // so settings stored after that are kept too.
  m_finished = 1;
  // The check page can follow SOCKS5, SOCKS4 or the listening ports, so its Back must lead to the
  // page just left. The cast relies on OnInitDialog having added a BCFirewallTestPage under this
  // id.
  static_cast<BCFirewallTestPage*>(FindPage(PAGE_FIREWALL_TEST))->m_backTarget = oldPageId;
}

void BCFirewallWizard::OnWebHelp() {
  if (!OpenHelpTopic("Firewall")) MessageBoxById(IDS_BROWSER_FAILED, 0, MB_OK | MB_ICONSTOP, m_hWnd);
}
