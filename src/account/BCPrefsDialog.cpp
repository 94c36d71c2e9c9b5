/*
 * Hosts the preference pages and decides when their contents reach the owner. OK runs in two
 * passes, first asking each page whether it can be left and then telling them all to store, so a
 * refusal on a late page leaves the earlier ones unsaved. Restoring the defaults is different: it
 * changes the owner at once, and m_defaultsRestored then makes closing the window apply the
 * result. Page indexes equal tab numbers, which the relayed list messages depend on.
 */
#include "account/BCPrefsDialog.h"

#include "account/BCPrefsMessages.h"
#include "account/BCPrefsPages.h"
#include "core/BCContactList.h"
#include "core/BCServerConfig.h"
#include "core/BCSharedIcons.h"
#include "data/BCControllerState.h"
#include "data/BCNumberedRecords.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"
#include "ui/BCAppBarDialog.h"
#include "ui/BCDialogText.h"

namespace {

constexpr int kPrefsIcon = 14;
constexpr const char* kWindowName = "Prefs";
constexpr const char* kCaptionFormat = "Owner Prefs For: %s";
constexpr std::size_t kCaptionSize = 256;

}  // namespace

BEGIN_MESSAGE_MAP(BCPrefsDialog, BCTabDialog)
  ON_WM_CLOSE()
  ON_COMMAND(IDC_PREFS_DEFAULTS, OnRestoreDefaults)
  ON_MESSAGE(WM_PAGE_ENTER, OnPageEnter)
  ON_MESSAGE(WM_EXTERNAL_APP_CHANGED, OnExternalAppChanged)
  ON_MESSAGE(WM_SERVER_LIST_CHANGED, OnServerListChanged)
  ON_MESSAGE(WM_RANDOM_GROUP_CHANGED, OnRandomGroupChanged)
END_MESSAGE_MAP()

BCPrefsDialog::BCPrefsDialog(int page, CWnd* parent)
    : BCTabDialog(g_CurrentOwner, IDD_PREFS, GetSharedIcon(kPrefsIcon), kWindowName, 0, parent),
      m_startPage(page > 0 && page < kPrefsTabCount ? page : 0) {}

// The context is the current owner given to the constructor; it can be null, and then every tab
// gets a blank page.
BCOwner* BCPrefsDialog::Owner() const { return static_cast<BCOwner*>(m_context); }

BOOL BCPrefsDialog::OnInitDialog() {
  BCTabDialog::OnInitDialog();
  BCOwner* owner = Owner();
  for (int tab = 0; tab < kPrefsTabCount; ++tab) {
    BCDialogPage* page = owner ? MakePrefsPage(tab, owner) : nullptr;
    // A page that cannot be made leaves a blank one in its place, so that
    // every tab keeps its number.
    if (!page || !AddPage(page, page->m_nIDTemplate, PrefsTabCaption(tab)))
      AddPage(new BCBlankPrefsPage(owner), IDD_PREFS_BLANK, PrefsTabCaption(tab));
  }
  LayoutPages();
  SetWindowText(FormatWithName(kCaptionFormat, owner ? owner->GetDisplayName() : "", kCaptionSize));
  if (m_startPage > 0) SelectPage(m_startPage);
  return TRUE;
}

void BCPrefsDialog::OnOK() {
  for (int i = 0; i < GetPageCount(); ++i) {
    if (GetPage(i)->SendMessage(WM_PAGE_CAN_NEXT) == 0) continue;
    // Brings the refusing page to the front. The dialog stays open and nothing has been stored
    // yet.
    if (i != m_current) SelectPage(i);
    return;
  }
  for (int i = 0; i < GetPageCount(); ++i) GetPage(i)->SendMessage(WM_PAGE_NEXT);
  SavePlacement();
  ApplyAndClose();
}

void BCPrefsDialog::ApplyAndClose() {
  const BCOwner* owner = Owner();
  // Looked up before the preferences are applied, because applying them closes a listed window and
  // the registry could no longer give the answer.
  const bool listed = owner && owner->m_windows.FindByKind(WK_PREFERENCES) == this;
  ApplyDisplayPreferences(1);
  if (!listed) PostMessage(WM_CLOSE_DIALOG);
}

// Enter on a page acts like the OK button.
LRESULT BCPrefsDialog::OnPageEnter(WPARAM, LPARAM) {
  OnOK();
  return 0;
}

void BCPrefsDialog::TellPagesCancelled() {
  for (int i = 0; i < GetPageCount(); ++i) GetPage(i)->SendMessage(WM_PREFS_CANCELLED);
}

void BCPrefsDialog::OnClose() {
  TellPagesCancelled();
  // After a restore the owner already holds the defaults, so even a close without OK has to apply
  // them.
  if (m_defaultsRestored) ApplyAndClose();
  else BCDialog::OnClose();
}

void BCPrefsDialog::OnRestoreDefaults() { RestoreDefaults(); }

void BCPrefsDialog::RestoreDefaults() {
  BCOwner* owner = Owner();
  if (!owner) return;
  if (MessageBoxById(IDS_PREFS_RESTORE_TEXT, IDS_PREFS_RESTORE_CAPTION, MB_YESNO | MB_ICONQUESTION, m_hWnd) != IDYES)
    return;
  // Always-on-top is turned on as part of the defaults, while the bar keeps its present auto-hide
  // setting.
  if (auto* bar = dynamic_cast<BCAppBarDialog*>(g_MainWnd)) bar->SetDockOptions(bar->GetState().autoHide, 1, kEdgeNone);
  // The owner is changed right below, so Cancel could no longer keep its promise to write nothing.
  if (HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL)) ::EnableWindow(cancel, FALSE);
  // Without approval a user's phone locations go to whoever asks: the
  // owner's choice is his, not a display default.
  const int phoneApproval = owner->m_phoneApproval;
  owner->SetDefaults();
  owner->m_phoneApproval = phoneApproval;
  // The pages are told to load again from the owner; controls still showing the old settings would
  // write them back on OK.
  for (int i = 0; i < GetPageCount(); ++i) GetPage(i)->SendMessage(WM_PAGE_LOAD);
  m_defaultsRestored = 1;
}

// Sent, not posted: what a removal hands over belongs to the page at once,
// and a message left in the queue of a window that closes would lose it.
LRESULT BCPrefsDialog::RelayTo(int tab, UINT message, WPARAM wParam, LPARAM lParam) {
  BCDialogPage* page = GetPage(tab);
  // A tab without a page gives 0, and the message reaches nobody.
  return page ? page->SendMessage(message, wParam, lParam) : 0;
}

LRESULT BCPrefsDialog::OnExternalAppChanged(WPARAM wParam, LPARAM lParam) {
  return RelayTo(PREFS_TAB_EXTERNAL_APPS, WM_EXTERNAL_APP_CHANGED, wParam, lParam);
}

LRESULT BCPrefsDialog::OnServerListChanged(WPARAM wParam, LPARAM lParam) {
  return RelayTo(PREFS_TAB_SERVERS, WM_SERVER_LIST_CHANGED, wParam, lParam);
}

LRESULT BCPrefsDialog::OnRandomGroupChanged(WPARAM wParam, LPARAM lParam) {
  return RelayTo(PREFS_TAB_RANDOM_CHAT, WM_RANDOM_GROUP_CHANGED, wParam, lParam);
}
