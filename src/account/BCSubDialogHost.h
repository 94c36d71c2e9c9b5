#pragma once
// A modal settings dialog that opens modal dialogs of its own, one at a
// time: a close request that comes while one is open is passed on to it,
// and carried out once it has ended.
#include "ui/BCDialog.h"

// Asks a dialog to close: our dialogs by their close request, the others
// (the file dialogs) by their Cancel.
void PassCloseRequest(CWnd* window);

class BCSubDialogHost : public BCDialog {
 public:
  using BCDialog::BCDialog;

  // With a dialog of its own open: that one is asked to close, and 0.
  int CanClose() override;
  // Runs the dialog modally as the open one: its answer, or IDCANCEL when
  // this dialog was asked to close meanwhile (the close is then carried
  // out).
  INT_PTR RunSubDialog(CDialog& dialog);
  CWnd* OpenSubDialog() const { return m_subDialog; }

 private:
  CWnd* m_subDialog = nullptr;
};
