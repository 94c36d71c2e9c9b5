/*
 * Gives a page neutral answers to the messages of its dialog, which derived pages override where
 * they have something to say. Enter, Esc and closing are passed on to other windows, since a page
 * does not end itself.
 */
#include "ui/BCDialogPage.h"

#include "data/BCWindowRegistry.h"

// A page-protocol message answered by the page operation of that name.
#define ON_PAGE_MESSAGE(message, operation) \
  {static_cast<UINT>(message), 0, 0, 0, ZEL_MSG_THUNK(return static_cast<ThisClass*>(t_)->operation();)},

BEGIN_MESSAGE_MAP(BCDialogPage, CDialog)
  ON_WM_HELPINFO()
  ON_PAGE_MESSAGE(WM_PAGE_CAN_NEXT, QueryPage)
  ON_PAGE_MESSAGE(WM_PAGE_CAN_BACK, CanGoBack)
  ON_PAGE_MESSAGE(WM_PAGE_NEXT, CommitPage)
  ON_PAGE_MESSAGE(WM_PAGE_BACK, PreviousPage)
  ON_PAGE_MESSAGE(WM_PAGE_WIZARD_CLOSING, OnWizardClose)
END_MESSAGE_MAP()

BCDialogPage::BCDialogPage(BCContact* context, UINT dialogId, DWORD helpId, CWnd* parent)
    : CDialog(dialogId, parent), m_context(context), m_helpId(helpId) {}

BOOL BCDialogPage::CreatePage(UINT templateId, CWnd* dialog) { return CDialog::Create(templateId, dialog); }

void BCDialogPage::SetContext(BCContact* record) {
  m_context = record;
  // Without a sub-dialog the pointer is null, the cast in SetWindowContext yields null and nothing
  // happens.
  SetWindowContext(m_subDialog, record);
}

LRESULT BCDialogPage::CommitPage() { return 0; }
LRESULT BCDialogPage::PreviousPage() { return 0; }
LRESULT BCDialogPage::QueryPage() { return 0; }
LRESULT BCDialogPage::CanGoBack() { return 0; }
LRESULT BCDialogPage::OnWizardClose() { return 0; }

int BCDialogPage::CanClose() {
  if (!m_subDialog) return 1;
  // Posted rather than sent, so this call returns 0 to the dialog before the sub-dialog handles
  // its close request.
  m_subDialog->PostMessage(WM_CLOSE_DIALOG);
  m_closing = 1;
  return 0;
}

BOOL BCDialogPage::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1) return FALSE;
  return CDialog::PreTranslateMessage(msg);
}

void BCDialogPage::PostNcDestroy() {
  g_PendingRequests.Unregister(this);
  CDialog::PostNcDestroy();
}

// The base class is not called, as its EndDialog would hide the page inside a dialog that stays
// open.
void BCDialogPage::OnOK() {
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_PAGE_ENTER);
}

void BCDialogPage::OnCancel() {
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_CLOSE);
}

BOOL BCDialogPage::OnHelpInfo(HELPINFO*) {
  ShowHelpTopic(m_hWnd, m_helpId);
  return TRUE;
}
