/*
 * Tracks the nested modal dialog in m_subDialog while RunSubDialog runs it. CanClose passes a
 * close request to it and answers 0; RunSubDialog posts the request again once the nested dialog
 * has ended.
 */
#include "account/BCSubDialogHost.h"

#include "data/BCWindowRegistry.h"

void PassCloseRequest(CWnd* window) {
  if (!window || !window->m_hWnd) return;
  if (dynamic_cast<BCDialog*>(window))
    window->PostMessage(WM_CLOSE_DIALOG, 0, 0);
  else
    window->PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

int BCSubDialogHost::CanClose() {
  if (!m_subDialog) return 1;
  PassCloseRequest(m_subDialog);
  return 0;
}

INT_PTR BCSubDialogHost::RunSubDialog(CDialog& dialog) {
  m_subDialog = &dialog;
  const INT_PTR answer = dialog.DoModal();
  m_subDialog = nullptr;
  if (!m_closing) return answer;
  // Posted, so the caller gets IDCANCEL back before the close is handled.
  PostMessage(WM_CLOSE_DIALOG, 0, 0);
  return IDCANCEL;
}
