/*
 * Shows copies of the owner's external applications in a list box and lets the user add, change
 * and delete them. Each row carries the pointer to its definition in m_apps, which owns the copies
 * until CommitPage hands them to the owner. User edits and WM_EXTERNAL_APP_CHANGED work on the
 * same list, but only user edits set m_changed, which decides whether CommitPage stores the list
 * and whether OnLoad may copy it afresh. Dialogs and message boxes run message loops, so the
 * handlers check afterwards that the window and the definition are still there.
 */
#include "account/BCExternalAppsPrefsPage.h"

#include <strings.h>

#include "account/BCExternalAppDialog.h"
#include "account/BCExternalParamsDialog.h"
#include "account/BCSubDialogHost.h"
#include "core/BCOwners.h"
#include "core/BCServerConfig.h"
#include "data/BCArrayDeleters.h"
#include "data/BCOwner.h"
#include "data/BCWindowRegistry.h"
#include "platform/ctl/WinControls.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"

namespace {

constexpr DWORD kExternalAppsHelp = 8;
constexpr int kExtensionKind = 1;
constexpr int kNewKind = 10;

// These kinds are changed in the parameter dialog, the others in BCExternalAppDialog.
bool ByParameters(int kind) { return kind == 6 || kind == 8; }

// Compares addresses and never reads the item, so it may be asked about a definition that has been
// deleted meanwhile.
int IndexOf(const BCPtrVector& list, const void* item) {
  for (int i = 0; i < list.GetCount(); ++i)
    if (list.GetAt(i) == item) return i;
  return -1;
}

}  // namespace

BEGIN_MESSAGE_MAP(BCExternalAppsPrefsPage, BCDialogPage)
  ON_CONTROL(LBN_SELCHANGE, IDC_EXTAPPS_LIST, OnSelChange)
  ON_COMMAND(IDC_EXTAPPS_ADD, OnAdd)
  ON_COMMAND(IDC_EXTAPPS_CHANGE, OnChange)
  ON_COMMAND(IDC_EXTAPPS_DELETE, OnDelete)
  ON_COMMAND(IDC_EXTAPPS_UPDATE, OnUpdate)
  ON_MESSAGE(WM_EXTERNAL_APP_CHANGED, OnExternalAppChanged)
  ON_MESSAGE(WM_PAGE_LOAD, OnLoad)
END_MESSAGE_MAP()

BCExternalAppsPrefsPage::BCExternalAppsPrefsPage(BCOwner* owner)
    : BCDialogPage(owner, IDD_EXTERNAL_APPS_PAGE, kExternalAppsHelp), m_owner(owner) {
  CopyOwnersDefinitions();
}

BCExternalAppsPrefsPage::~BCExternalAppsPrefsPage() { DeleteExternalApps(&m_apps); }

// Drops the present copies first; without an owner the list stays empty.
void BCExternalAppsPrefsPage::CopyOwnersDefinitions() {
  DeleteExternalApps(&m_apps);
  if (!m_owner) return;
  for (int i = 0; i < m_owner->m_externalApps.GetCount(); ++i)
    m_apps.Add(new BCExternalApp(*m_owner->m_externalApps.GetApp(i)));
}

BOOL BCExternalAppsPrefsPage::OnInitDialog() {
  BCDialogPage::OnInitDialog();
  m_list.SubclassDlgItem(IDC_EXTAPPS_LIST, this);
  FillRows();
  return TRUE;
}

void BCExternalAppsPrefsPage::FillRows() {
  m_list.ResetContent();
  for (int i = 0; i < m_apps.GetCount(); ++i) AddRow(m_apps.GetApp(i));
  EnableButtons();
}

// The pointer is passed in place of a string: an owner-drawn list box without LBS_HASSTRINGS
// stores it as the row's item data, which GetSelectedItemData reads back.
void BCExternalAppsPrefsPage::AddRow(BCExternalApp* app) { m_list.AddString(reinterpret_cast<LPCSTR>(app)); }

// An extension can be deleted but not changed; with no selection both buttons are off.
void BCExternalAppsPrefsPage::EnableButtons() {
  auto* chosen = static_cast<BCExternalApp*>(GetSelectedItemData(&m_list));
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_EXTAPPS_DELETE), chosen != nullptr);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_EXTAPPS_CHANGE), chosen && chosen->m_kind != kExtensionKind);
}

void BCExternalAppsPrefsPage::OnSelChange() { EnableButtons(); }

void BCExternalAppsPrefsPage::Say(const char* text) { ::MessageBox(m_hWnd, text, nullptr, MB_OK | MB_ICONSTOP); }

// edited is the listed definition, or null for a new one. While the dialog runs,
// OnExternalAppChanged uses m_editing to put off a removal and m_subDialog to ask the dialog to
// close.
INT_PTR BCExternalAppsPrefsPage::RunDialog(CDialog& dialog, BCExternalApp* edited) {
  m_editing = edited;
  m_removedWhileEditing = false;
  m_subDialog = &dialog;
  INT_PTR answer = dialog.DoModal();
  m_subDialog = nullptr;
  m_editing = nullptr;
  if (m_removedWhileEditing) {
    // Only now that no dialog holds it.
    m_removedWhileEditing = false;
    Remove(edited);
    // Whatever the user answered, the definition is gone, so the caller must treat the edit as
    // cancelled.
    answer = IDCANCEL;
  }
  // Posted and not sent, so the parent handles it after the calling handler has returned.
  if (answer != IDOK && m_closing) ::PostMessage(::GetParent(m_hWnd), WM_CLOSE_DIALOG, 0, 0);
  return answer;
}

// Two definitions of one name would share one registry key.
bool BCExternalAppsPrefsPage::NameTaken(const BCExternalApp* app, const BCExternalApp* replaced) const {
  for (int i = 0; i < m_apps.GetCount(); ++i) {
    const BCExternalApp* other = m_apps.GetApp(i);
    if (other != replaced && other->m_name && app->m_name && !strcasecmp(other->m_name, app->m_name)) return true;
  }
  return false;
}

void BCExternalAppsPrefsPage::OnAdd() {
  BCExternalApp fresh(kNewKind);
  BCExternalAppDialog dialog(m_context, &fresh, this);
  // Null is passed because the new definition is not listed yet, so no removal can concern it.
  if (RunDialog(dialog, nullptr) != IDOK || !m_hWnd) return;
  if (m_apps.FindEqual(&fresh)) {
    Say("External application alreay exists");
    return;
  }
  if (NameTaken(&fresh, nullptr)) {
    Say("An external application of that name exists already");
    return;
  }
  auto* copy = new BCExternalApp(fresh);
  m_apps.Add(copy);
  AddRow(copy);
  m_changed = true;
}

void BCExternalAppsPrefsPage::OnChange() {
  auto* app = static_cast<BCExternalApp*>(GetSelectedItemData(&m_list));
  if (!app || app->m_kind == kExtensionKind) return;
  // The dialog edits a copy, so that a name refused here changes nothing.
  BCExternalApp edited(*app);
  INT_PTR answer;
  if (ByParameters(app->m_kind)) {
    BCExternalParamsDialog dialog(&edited, this);
    answer = RunDialog(dialog, app);
  } else {
    BCExternalAppDialog dialog(m_context, &edited, this);
    answer = RunDialog(dialog, app);
  }
  // The definition may have left the list while the dialog was open; its address is looked up
  // before anything reads it again.
  if (answer != IDOK || !m_hWnd || IndexOf(m_apps, app) < 0) return;
  if (NameTaken(&edited, app)) {
    Say("An external application of that name exists already");
    return;
  }
  // The new pointer goes into the list and the rows before the old definition is deleted, so no
  // row is left pointing at freed memory.
  auto* replacement = new BCExternalApp(edited);
  m_apps.SetAt(IndexOf(m_apps, app), replacement);
  for (int row = 0; row < m_list.GetCount(); ++row)
    if (m_list.GetItemData(row) == reinterpret_cast<DWORD_PTR>(app))
      m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(replacement));
  delete app;
  ::InvalidateRect(m_list.m_hWnd, nullptr, TRUE);
  // Setting item data does not repaint the rows, hence the redraw above; the flag makes CommitPage
  // store the list.
  m_changed = true;
}

// The row goes before the definition it points to, and the definition is deleted only if the list
// really held it.
void BCExternalAppsPrefsPage::Remove(BCExternalApp* app) {
  if (m_hWnd) RemoveItemsByData(&m_list, app);
  if (m_apps.RemoveLastOf(app)) delete app;
  if (m_hWnd) EnableButtons();
}

void BCExternalAppsPrefsPage::OnDelete() {
  auto* app = static_cast<BCExternalApp*>(GetSelectedItemData(&m_list));
  if (!app) return;
  // Kept in a local, so the window can be tested after the message box without relying on the
  // page's member.
  HWND self = m_hWnd;
  const int answer = ::MessageBox(m_hWnd, "Are you sure you want to delete\nthe external application",
                                  "Confirm delete external", MB_YESNO | MB_ICONQUESTION);
  if (answer != IDYES || !::IsWindow(self) || IndexOf(m_apps, app) < 0) return;
  Remove(app);
  m_changed = true;
}

void BCExternalAppsPrefsPage::OnUpdate() {
  SetExternalAppsVersion(0);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_EXTAPPS_UPDATE), FALSE);
}

// A nonzero wParam means added, zero removed. Version -1 stands for a definition without a number:
// an added one is then compared by content, others are looked up by version. m_changed stays as it
// is.
LRESULT BCExternalAppsPrefsPage::OnExternalAppChanged(WPARAM wParam, LPARAM lParam) {
  auto* app = reinterpret_cast<BCExternalApp*>(lParam);
  if (!app) return 0;
  if (wParam) {
    // The sender keeps the definition.
    const bool listed = app->m_version == -1 ? m_apps.FindEqual(app) != nullptr
                                              : m_apps.FindByNumber(app->m_version) != nullptr;
    if (listed) return 0;
    auto* copy = new BCExternalApp(*app);
    m_apps.Add(copy);
    if (m_hWnd) AddRow(copy);
    return 0;
  }
  // In a removal the message's object belongs to this handler; its version has to be read before
  // it is deleted.
  BCExternalApp* listed = app->m_version == -1 ? nullptr : m_apps.FindByNumber(app->m_version);
  delete app;
  if (!listed) return 0;
  // A dialog is open for this definition, so it is only marked and the dialog asked to close;
  // RunDialog removes it afterwards.
  if (listed == m_editing) {
    m_removedWhileEditing = true;
    PassCloseRequest(m_subDialog);
    return 0;
  }
  Remove(listed);
  return 0;
}

LRESULT BCExternalAppsPrefsPage::OnLoad(WPARAM, LPARAM) {
  // Edits not yet committed survive a reload.
  if (!m_changed) CopyOwnersDefinitions();
  if (m_hWnd) FillRows();
  return 0;
}

LRESULT BCExternalAppsPrefsPage::CommitPage() {
  if (m_changed && m_owner) {
    // The definitions change hands as pointers. Setting the count to 0 keeps the page's destructor
    // from deleting what the owner now holds, and saving waits until his list is complete.
    DeleteExternalApps(&m_owner->m_externalApps);
    for (int i = 0; i < m_apps.GetCount(); ++i) m_owner->m_externalApps.Add(m_apps.GetApp(i));
    m_apps.m_count = 0;  // the owner's now
    SaveOwnerPart(PART_EXTERNALS);
    m_changed = false;
  } else {
    DeleteExternalApps(&m_apps);
  }
  // The page's list is empty after either branch, so the rows must not keep their pointers.
  if (m_hWnd) m_list.ResetContent();
  return 0;
}
