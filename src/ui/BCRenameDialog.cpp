/*
 * Lets the user edit one short name: the dialog opens with the caller's text in the edit field,
 * and OK stores the edited text, cut to length, in m_newName.
 */
#include "ui/BCRenameDialog.h"

#include "platform/ctl/WinControls.h"
#include "resources/ids.h"

namespace {
constexpr DWORD kHelpId = 25;
}

BCRenameDialog::BCRenameDialog(const char* currentName, int mode, CWnd* parent)
    : BCDialog(nullptr, IDD_RENAME, nullptr, nullptr, kHelpId, parent),
      m_currentName(currentName ? currentName : ""),
      m_mode(mode) {}

BOOL BCRenameDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  SendDlgItemMessage(IDC_RENAME_NAME, EM_LIMITTEXT, kMaxName);
  SetDlgItemText(IDC_RENAME_NAME, m_currentName.c_str());
  return TRUE;
}

void BCRenameDialog::OnOK() {
  CString text;
  GetDlgItemText(IDC_RENAME_NAME, text);
  m_newName = static_cast<const char*>(text);
  // EM_LIMITTEXT binds only typing, not text set from code.
  if (m_newName.size() > static_cast<size_t>(kMaxName)) m_newName.resize(kMaxName);
  EndDialog(IDOK);
}
