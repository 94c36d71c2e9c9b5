/*
 * Asks whether a record should be removed and acts on the answer according to how the window was
 * opened. Run modal, it only ends with a result and leaves the work to its caller. Modeless, Yes
 * reads the check box and passes the record on to the core, while No and Escape are sent on as
 * WM_CLOSE so that they share one closing path with the close box.
 */
#include "messaging/BCConfirmRemoveDialog.h"

#include <string>

#include "core/BCContactList.h"
#include "core/BCSharedIcons.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "messaging/BCContactNoticeDialog.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

constexpr int kIcon = 26;

}  // namespace

BEGIN_MESSAGE_MAP(BCConfirmRemoveDialog, BCDialog)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

BCConfirmRemoveDialog::BCConfirmRemoveDialog(BCContact* record, UINT captionId, UINT textId, UINT checkBoxId,
                                             int kind, int checkMode, CWnd* parent)
    : BCDialog(record, IDD_CONFIRM, GetSharedIcon(kIcon), "Confirm", 0, parent),
      m_captionId(captionId),
      m_textId(textId),
      m_checkBoxId(checkBoxId),
      m_kind(kind),
      m_checkMode(checkMode) {}

BOOL BCConfirmRemoveDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  SetWindowText(ResourceText(m_captionId));
  // The name replaces "%s" in the question; without a record it is empty.
  SetDlgItemText(IDC_CONFIRM_TEXT,
                 WithName(ResourceText(m_textId), m_context ? m_context->GetDisplayName() : "").c_str());
  if (m_checkMode != 0) {
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_CONFIRM_CHECK), SW_SHOW);
    SetDlgItemText(IDC_CONFIRM_CHECK, ResourceText(m_checkBoxId));
    CheckDlgButton(IDC_CONFIRM_CHECK, m_checkMode == 1 ? BST_CHECKED : BST_UNCHECKED);
  }
  return TRUE;
}

// Yes.
void BCConfirmRemoveDialog::OnOK() {
  if (m_modal) {
    EndDialog(IDOK);
    return;
  }
  BCContact* record = m_context;
  const int forGood = m_checkMode == 0 ? 1 : (IsDlgButtonChecked(IDC_CONFIRM_CHECK) ? 1 : 0);
  // Another local owner's record is no contact: it only closes the window.
  if (record && record->GetListKind() == KIND_OWNER && record != g_CurrentOwner) {
    // The window is closed through the current owner's registry, not that of the record it shows;
    // without a current owner nothing happens.
    if (g_CurrentOwner) g_CurrentOwner->m_windows.CloseWindowEntry(this);
    return;
  }
  if (record) ConfirmRemoveUser(record, forGood, this);
}

// No, Escape.
void BCConfirmRemoveDialog::OnCancel() { SendMessage(WM_CLOSE); }

void BCConfirmRemoveDialog::OnClose() {
  if (m_modal) {
    EndDialog(0);
    return;
  }
  BCContact* record = m_context;
  // Any owner's record is swapped for the current owner, whose registry OnOK also uses to close
  // the window.
  if (record && record->GetListKind() == KIND_OWNER && g_CurrentOwner) record = g_CurrentOwner;
  if (record) CloseUserWindow(record, this);
  else PostMessage(WM_CLOSE_DIALOG);
}
