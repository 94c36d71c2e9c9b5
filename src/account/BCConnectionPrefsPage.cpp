/*
 * Shows and stores the connection preferences. Load copies the program-wide and the owner's values
 * into the controls, and CommitPage copies them back and decides which notice is due. m_found is a
 * snapshot made with the page and renewed by a commit; a cancel restores it. The firewall wizard
 * can run in between, so m_wizardRan tells the commit that settings may have changed although the
 * radios look the same.
 */
#include "account/BCConnectionPrefsPage.h"

#include "account/BCFirewallWizard.h"
#include "account/BCPrefsMessages.h"
#include "core/BCController.h"
#include "core/seams/BCAccountLaunchers.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "data/BCWindowRegistry.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/shell/ShellOpen.h"
#include "platform/system/WinTrace.h"
#include "resources/ids.h"

const char kNetworkDetectionCommand[] = "Network Detection Command";

namespace {

constexpr DWORD kConnectionHelpId = 10;
// The platform kind on which the 16-bit dialer library exists.
constexpr int kOsWindows95 = 95;
constexpr int kCommandSize = 1024;

}  // namespace

BEGIN_MESSAGE_MAP(BCConnectionPrefsPage, BCAccountPage)
  ON_MESSAGE(WM_PAGE_LOAD, OnPageLoad)
  ON_MESSAGE(WM_PREFS_CANCELLED, OnPrefsCancelled)
  ON_COMMAND(IDC_CONN_NETWORK, OnConnectionType)
  ON_COMMAND(IDC_CONN_DIALUP, OnConnectionType)
  ON_COMMAND(IDC_CONN_FIREWALL, OnFirewallChoice)
  ON_COMMAND(IDC_CONN_NO_FIREWALL, OnFirewallChoice)
  ON_COMMAND(IDC_CONN_FIREWALL_SETUP, OnFirewallSetup)
  ON_COMMAND(IDC_CONN_DETECT, OnDetect)
END_MESSAGE_MAP()

BCConnectionPrefsPage::BCConnectionPrefsPage(BCOwner* owner)
    : BCAccountPage(owner, IDD_PREFS_CONNECTION, kConnectionHelpId), m_found(std::make_unique<BCFirewallSettings>()) {}

BCConnectionPrefsPage::~BCConnectionPrefsPage() = default;

bool BCConnectionPrefsPage::ShowsOldSockets() const { return g_OsKind == kOsWindows95; }

BOOL BCConnectionPrefsPage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  Load();
  return TRUE;
}

// Fills the controls from the stored values again, dropping choices not yet committed.
LRESULT BCConnectionPrefsPage::OnPageLoad(WPARAM, LPARAM) {
  Load();
  return 0;
}

void BCConnectionPrefsPage::Load() {
  BCOwner* owner = Owner();
  const bool dialUp = g_ConnectionType == CONNECTION_DYNAMIC;
  Check(IDC_CONN_DIALUP, dialUp);
  Check(IDC_CONN_NETWORK, !dialUp);
  Check(IDC_CONN_FIREWALL, g_FirewallOn != 0);
  Check(IDC_CONN_NO_FIREWALL, g_FirewallOn == 0);
  Check(IDC_CONN_GIVEN_IP, g_UseGivenIP != 0);
  Check(IDC_CONN_SPLASH, owner->m_splashOpen != 0);
  Check(IDC_CONN_LAUNCH_BROWSER, g_LaunchBrowser != 0);
  Check(IDC_CONN_AUTO_SLEEP, owner->m_autoSleepMode != 0);
  Check(IDC_CONN_STARTUP, g_StartWithWindows != 0);
  Check(IDC_CONN_GIVE_STATS, owner->m_giveStats != 0);
  Show(IDC_CONN_OLD_SOCKETS, ShowsOldSockets());
  if (ShowsOldSockets()) Check(IDC_CONN_OLD_SOCKETS, GetOldSockets(0) != 0);
  // Setting a check from code sends no click, so the radios' handlers have not run; this matches
  // the enabled controls to the checks set above.
  EnableFirewall();
}

// Dial-up greys the firewall choice altogether. With a network and no firewall, both radios are
// enabled but the setup button is not.
void BCConnectionPrefsPage::EnableFirewall() {
  const bool network = !Checked(IDC_CONN_DIALUP);
  Enable(IDC_CONN_FIREWALL, network);
  Enable(IDC_CONN_NO_FIREWALL, network);
  Enable(IDC_CONN_FIREWALL_SETUP, network && Checked(IDC_CONN_FIREWALL));
}

void BCConnectionPrefsPage::OnConnectionType() { EnableFirewall(); }

void BCConnectionPrefsPage::OnFirewallChoice() { Enable(IDC_CONN_FIREWALL_SETUP, Checked(IDC_CONN_FIREWALL)); }

// The wizard runs modal with the firewall on, as its pages expect; the
// flag gets back its earlier value afterwards, the page's radios decide
// it on OK. A wizard already open from the main menu is brought forward
// instead of a second one.
void BCConnectionPrefsPage::OnFirewallSetup() {
  BCOwner* owner = Owner();
  if (owner->m_windows.ActivateKind(WK_FIREWALL_WIZARD)) return;
  const int before = g_FirewallOn;
  g_FirewallOn = 1;
  {
    BCFirewallWizard wizard(owner, this);
    m_subDialog = &wizard;
    wizard.DoModal();
    // The wizard is a local object, so the pointer must be cleared before the block ends.
    m_subDialog = nullptr;
  }
  g_FirewallOn = before;
  // Set whatever the wizard's outcome, since the result of DoModal is not looked at.
  m_wizardRan = 1;
  // With m_closing set, the close goes to the page's parent now that the wizard's modal loop has
  // ended.
  if (m_closing) ::PostMessage(::GetParent(m_hWnd), WM_CLOSE_DIALOG, 0, 0);
}

// A missing or empty command and a failed start leave a trace; the user gets no message.
void BCConnectionPrefsPage::OnDetect() {
  char command[kCommandSize] = "";
  if (!RegReadStringAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", kNetworkDetectionCommand, command, sizeof command) ||
      !*command) {
    TRACE("no network-detection command is set (DefaultPrefs \"%s\")\n", kNetworkDetectionCommand);
    return;
  }
  std::vector<std::string> words = platform::SplitCommandLine(command);
  // A line that is not empty may still hold no words, and front() on an empty vector is undefined.
  if (words.empty()) return;
  const std::vector<std::string> arguments(words.begin() + 1, words.end());
  if (platform::StartProgram(words.front(), arguments) < 0) TRACE("the network-detection command did not start\n");
}

LRESULT BCConnectionPrefsPage::OnPrefsCancelled(WPARAM, LPARAM) {
  m_found->Restore();
  return 0;
}

LRESULT BCConnectionPrefsPage::CommitPage() {
  BCOwner* owner = Owner();
  const bool dialUp = Checked(IDC_CONN_DIALUP);
  // Both comparisons must precede the assignments below, which overwrite the values they compare
  // with.
  const bool oldSocketsChanged = ShowsOldSockets() && Checked(IDC_CONN_OLD_SOCKETS) != (GetOldSockets(0) != 0);
  const bool typeChanged = dialUp != (g_ConnectionType == CONNECTION_DYNAMIC);
  owner->m_splashOpen = Checked(IDC_CONN_SPLASH) ? 1 : 0;
  g_UseGivenIP = Checked(IDC_CONN_GIVEN_IP) ? 1 : 0;
  g_ConnectionType = dialUp ? CONNECTION_DYNAMIC : CONNECTION_PERMANENT;
  g_LaunchBrowser = Checked(IDC_CONN_LAUNCH_BROWSER) ? 1 : 0;
  SaveLaunchBrowser();
  bool settingsChanged = typeChanged;
  if (!dialUp) {
    const bool firewall = Checked(IDC_CONN_FIREWALL);
    // With a network, a notice is due when the type changed, when the firewall was switched on or
    // off, or when it is on and the wizard ran. A firewall that was on and stays on counts as
    // changed if m_wizardRan is 1.
    settingsChanged = settingsChanged || (g_FirewallOn != 0) != firewall || (firewall && m_wizardRan);
    g_FirewallOn = firewall ? 1 : 0;
  } else {
    settingsChanged = g_FirewallOn != 0;
    g_FirewallOn = 0;
  }
  owner->m_autoSleepMode = Checked(IDC_CONN_AUTO_SLEEP) ? 1 : 0;
  const bool startup = Checked(IDC_CONN_STARTUP);
  const bool startupChanged = startup != (g_StartWithWindows != 0);
  if (startupChanged) g_StartWithWindows = startup ? 1 : 0;
  // Runs on a change of connection type too, even if the start-up switch stayed as it was.
  if (startupChanged || typeChanged) SetRunAtStartup(g_StartWithWindows);
  owner->m_giveStats = Checked(IDC_CONN_GIVE_STATS) ? 1 : 0;
  // What the visit changed is the record's now: a later Cancel of the
  // preferences keeps it.
  m_found = std::make_unique<BCFirewallSettings>();
  // Cleared with the new snapshot, so that a second commit does not report the same wizard visit
  // again.
  m_wizardRan = 0;
  // At most one notice appears, and the old-sockets one goes first. The values are stored by the
  // time it opens.
  if (oldSocketsChanged) {
    g_OldSockets = Checked(IDC_CONN_OLD_SOCKETS) ? 1 : 0;
    Ask(IDS_OLD_SOCKETS_CHANGED, IDS_OLD_SOCKETS_CAPTION, MB_OK | MB_ICONEXCLAMATION);
  } else if (settingsChanged) {
    Ask(IDS_CONNECTION_CHANGED, IDS_CONNECTION_CHANGED_CAPTION, MB_OK | MB_ICONEXCLAMATION);
  }
  return 0;
}
