/*
 * Fills and answers the application's small windows, modal and modeless. The network offer and the
 * connection question end with EndDialog, so their result goes back to the code that ran them; the
 * others close by posting WM_CLOSE to themselves. The work-mode and menu-button windows hold the
 * owner as the dialog's context and cast it back before reading or changing settings. Work-mode
 * choices are stored at the click, menu-button choices only on OK.
 */
#include "ui/BCAppDialogs.h"

#include "core/BCController.h"
#include "core/BCDesktopStarts.h"
#include "core/BCOwnerWindowSteps.h"
#include "core/BCSharedIcons.h"
#include "core/seams/BCDesktopSeam.h"
#include "core/seams/BCUiLaunchers.h"
#include "data/BCContact.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCWindowRegistry.h"
#include "platform/gdi/WinSysColors.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

// The program's help topic about the state of the network.
constexpr const char* kNetworkStatusTopic = "Network Status";

// An id that is not in the dialog gives a null handle, on which EnableWindow merely fails.
void Enable(HWND dialog, int id, BOOL enable) { ::EnableWindow(::GetDlgItem(dialog, id), enable); }

}  // namespace

// ---- the network-detection offer ------------------------------------------------

BCNetMonitorDialog::BCNetMonitorDialog(CWnd* parent) : BCDialog(nullptr, IDD_NET_MONITOR, nullptr, nullptr, 101, parent) {}

// Both answers pass through here, so a ticked "don't show" box counts for No as well as Yes. The
// box is read before EndDialog, while the controls are still there, and the global is set first
// because SaveLaunchBrowser takes no argument.
void BCNetMonitorDialog::Answer(int launchBrowser, int result) {
  g_LaunchBrowser = launchBrowser;
  if (IsDlgButtonChecked(IDC_DONT_SHOW) && g_CurrentOwner) g_CurrentOwner->SaveLaunchWarning(0);
  SaveLaunchBrowser();
  EndDialog(result);
}

void BCNetMonitorDialog::OnOK() { Answer(1, IDOK); }

void BCNetMonitorDialog::OnCancel() { Answer(0, IDCANCEL); }

// ---- the missing application ----------------------------------------------------

BEGIN_MESSAGE_MAP(BCMissingAppDialog, BCDialog)
  ON_COMMAND(IDC_WEB, OnDownload)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

BCMissingAppDialog::BCMissingAppDialog(BCContact* context, const BCExternalApp& app, int kind, CWnd* parent)
    : BCDialog(context, IDD_MISSING_APP, GetSharedIcon(46), "NoExt", 0, parent), m_app(app), m_kind(kind) {}

BOOL BCMissingAppDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  SetDlgItemText(IDC_APP_NAME, m_app.m_name ? m_app.m_name : "");
  // The pointer is tested before its first character is read. A null or empty address, or no
  // browser, gives 0: the button is disabled and the focus goes to Cancel instead.
  BOOL page = HasBrowser() && m_app.m_url && *m_app.m_url;
  Enable(m_hWnd, IDC_WEB, page);
  // The focus starts on a button that can be pressed.
  ::SetFocus(::GetDlgItem(m_hWnd, page ? IDC_WEB : IDCANCEL));
  // FALSE tells the dialog manager to keep the focus set above; TRUE would move it to the default
  // control.
  return FALSE;
}

void BCMissingAppDialog::OnOK() { OnCancel(); }

// The button is enabled only when there is an address, so m_url is not null on a click. The close
// is posted, not sent, so this handler returns before the window starts to close.
void BCMissingAppDialog::OnDownload() {
  OpenWebPage(m_app.m_url);
  PostMessage(WM_CLOSE);
}

// The placement is stored first, while the window still has a position to read, and only for a
// dialog that has a window name.
void BCMissingAppDialog::OnClose() {
  if (m_windowName) SavePlacement();
  CloseDynamicWindow(m_context, m_kind);
  if (!m_context) PostMessage(WM_CLOSE_DIALOG);
}

// ---- the work-mode choice --------------------------------------------------------

BEGIN_MESSAGE_MAP(BCModeChoiceDialog, BCDialog)
  ON_COMMAND(IDC_SIMPLE_MODE, OnSimple)
  ON_COMMAND(IDC_ADVANCED_MODE, OnAdvanced)
  ON_COMMAND(IDC_NOVICE_REMINDER, OnReminder)
  ON_COMMAND(IDC_MOUSE_SETTINGS, OnMouseSettings)
END_MESSAGE_MAP()

BCModeChoiceDialog::BCModeChoiceDialog(BCOwner* owner, CWnd* parent)
    : BCDialog(owner, IDD_MODE_CHOICE, GetSharedIcon(94), "posNovice", 536, parent) {}

// The cast holds because the constructor accepts only a BCOwner as context. A null owner stays
// null, so callers test the result.
BCOwner* BCModeChoiceDialog::Owner() const { return static_cast<BCOwner*>(m_context); }

void BCModeChoiceDialog::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, IDC_MODE_STATUS, m_status); }

BOOL BCModeChoiceDialog::OnInitDialog() {
  // The base call comes first because the data exchange it runs attaches m_status to its control,
  // which the colour and text calls below need.
  BCDialog::OnInitDialog();
  m_status.SetColors(RGB(255, 0, 0), ::GetSysColor(COLOR_BTNFACE));
  BCOwner* owner = Owner();
  if (!owner) return TRUE;
  CheckDlgButton(IDC_NOVICE_REMINDER, owner->m_noviceReminder ? BST_CHECKED : BST_UNCHECKED);
  // The button of the current mode is disabled, so only a change can be chosen. With m_novice 1,
  // simple is greyed and the focus lands on advanced; with 0 it is the reverse, and the reminder
  // box is greyed too, as it belongs to simple mode.
  if (owner->m_novice) {
    Enable(m_hWnd, IDC_SIMPLE_MODE, FALSE);
    m_status.SetWindowText(ResourceText(IDS_SIMPLE_MODE_STATUS));
  } else {
    Enable(m_hWnd, IDC_ADVANCED_MODE, FALSE);
    m_status.SetWindowText(ResourceText(IDS_ADVANCED_MODE_STATUS));
    Enable(m_hWnd, IDC_NOVICE_REMINDER, FALSE);
  }
  // The focus starts on the mode that can still be chosen.
  ::SetFocus(::GetDlgItem(m_hWnd, owner->m_novice ? IDC_ADVANCED_MODE : IDC_SIMPLE_MODE));
  return FALSE;
}

// The field is set before SaveNovice, which takes no value. Entering simple mode restarts both the
// novice and the menu counter; without an owner nothing is stored, but the button is refreshed and
// the window closes.
void BCModeChoiceDialog::OnSimple() {
  if (BCOwner* owner = Owner()) {
    owner->m_novice = 1;
    owner->SaveNovice();
    owner->ResetNoviceCounter();
    owner->SaveNoviceCounter();
    owner->ResetMenuCounter();
    owner->SaveMenuCounter();
  }
  RefreshWorkModeButton();
  PostMessage(WM_CLOSE);
}

// Unlike the way into simple mode, this leaves the menu counter as it was.
void BCModeChoiceDialog::OnAdvanced() {
  if (BCOwner* owner = Owner()) {
    owner->m_novice = 0;
    owner->SaveNovice();
    owner->ResetNoviceCounter();
    owner->SaveNoviceCounter();
  }
  RefreshWorkModeButton();
  PostMessage(WM_CLOSE);
}

// Takes effect at the click, without waiting for OK. Clearing the box also restarts the novice
// counter; ticking it leaves the count alone.
void BCModeChoiceDialog::OnReminder() {
  BCOwner* owner = Owner();
  if (!owner) return;
  int checked = IsDlgButtonChecked(IDC_NOVICE_REMINDER) ? 1 : 0;
  owner->SaveNoviceReminder(checked);
  if (!checked) {
    owner->ResetNoviceCounter();
    owner->SaveNoviceCounter();
  }
}

void BCModeChoiceDialog::OnOK() { PostMessage(WM_CLOSE); }

void BCModeChoiceDialog::OnMouseSettings() { OpenMenuButtonChoice(1); }

// ---- the on-line alert ---------------------------------------------------------------

BCOnlineAlertDialog::BCOnlineAlertDialog(BCContact* contact, CWnd* parent)
    : BCDialog(contact, IDD_ONLINE_ALERT, GetSharedIcon(22), "Alert", 105, parent) {}

BOOL BCOnlineAlertDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  SetDlgItemText(IDC_ALERT_TEXT, FormatWithName("User %s is Online", m_context ? m_context->GetName() : "", 260));
  return TRUE;
}

// The window is modeless, so the library's own OnOK, which calls EndDialog, would only hide it and
// not destroy it.
void BCOnlineAlertDialog::OnOK() { PostMessage(WM_CLOSE); }

// ---- the connection lost -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCConnectionLostDialog, BCDialog)
  ON_COMMAND(IDC_CONNECT_NOW, OnConnect)
  ON_COMMAND(IDC_CONNECT_LATER, OnLater)
  ON_COMMAND(IDC_NETWORK_STATUS, OnNetworkStatus)
END_MESSAGE_MAP()

BCConnectionLostDialog::BCConnectionLostDialog(CWnd* parent)
    : BCDialog(g_CurrentOwner, IDD_CONNECTION_LOST, nullptr, nullptr, 484, parent) {}

void BCConnectionLostDialog::DoDataExchange(CDataExchange* dx) { DDX_Check(dx, IDC_RECONNECT, m_autoReconnect); }

// The member is set before the base call, which copies it into the box. A g_ReconnectAttempt of -1
// leaves the box clear; 0 or 3 ticks it.
BOOL BCConnectionLostDialog::OnInitDialog() {
  m_autoReconnect = g_ReconnectAttempt != -1 ? 1 : 0;
  return BCDialog::OnInitDialog();
}

// UpdateData brings the box into m_autoReconnect before the window goes, since the caller reads
// that member after DoModal returns.
void BCConnectionLostDialog::OnConnect() {
  UpdateData(TRUE);
  EndDialog(IDC_CONNECT_NOW);
}

void BCConnectionLostDialog::OnLater() {
  UpdateData(TRUE);
  EndDialog(IDC_CONNECT_LATER);
}

// There is no EndDialog here, so the question stays open behind the help.
void BCConnectionLostDialog::OnNetworkStatus() {
  if (!OpenHelpTopic(kNetworkStatusTopic)) SayBrowserFailed();
}

// ---- the menus' mouse button -------------------------------------------------------------

BCMenuConfigDialog::BCMenuConfigDialog(BCOwner* owner, int iconIndex, CWnd* parent)
    : BCDialog(owner, IDD_MENU_CONFIG, GetSharedIcon(iconIndex), "posMenuConfig", 539, parent) {}

BCOwner* BCMenuConfigDialog::Owner() const { return static_cast<BCOwner*>(m_context); }

BOOL BCMenuConfigDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  BCOwner* owner = Owner();
  if (!owner) return TRUE;
  CheckDlgButton(owner->m_menuLeftClick ? IDC_MENU_LEFT : IDC_MENU_RIGHT, BST_CHECKED);
  // The box says "no warning", so it is the inverse of the stored flag: a warning flag of 1 shows
  // it clear, 0 shows it ticked. OnOK turns it back the same way.
  CheckDlgButton(IDC_MENU_NO_WARNING, owner->m_warnings[WARN_LEFT_BUTTON] ? BST_UNCHECKED : BST_CHECKED);
  return TRUE;
}

// A left button that is not ticked is stored as 0, meaning right. The field must be set before
// SaveMenuLeftClick, which takes no value.
void BCMenuConfigDialog::OnOK() {
  if (BCOwner* owner = Owner()) {
    owner->m_menuLeftClick = IsDlgButtonChecked(IDC_MENU_LEFT) ? 1 : 0;
    owner->SaveLeftButtonWarning(IsDlgButtonChecked(IDC_MENU_NO_WARNING) ? 0 : 1);
    owner->SaveMenuLeftClick();
  }
  PostMessage(WM_CLOSE);
}
