/*
 * Fills the table of dialog operations and installs it, so that callers holding only a CWnd
 * pointer can run a made dialog modal or modeless. Both runners take ownership of the window they
 * are given.
 */
#include "ui/BCUiMakers.h"

#include "data/BCUtil.h"
#include "platform/res/ResourceTables.h"
#include "ui/BCAppDialogsInstall.h"
#include "ui/BCDialog.h"
#include "ui/BCSmallDialogs.h"

namespace {

// A made dialog run modal, then deleted.
int RunMadeDialog(CWnd* window, UINT) {
  auto* dialog = dynamic_cast<BCDialog*>(window);
  // A window that is no BCDialog answers 0 without being shown, yet is deleted all the same.
  const int answer = dialog ? static_cast<int>(dialog->DoModal()) : 0;
  delete window;
  return answer;
}

}  // namespace

BOOL CreateMadeWindow(CWnd* window, UINT templateId) {
  auto* dialog = dynamic_cast<BCDialog*>(window);
  if (!dialog || !platform::res::FindDialog(templateId)) {
    delete window;
    return FALSE;
  }
  return dialog->CreateModeless(templateId);
}

BCUiDialogOps InstallUiDialogs() {
  BCUiDialogOps ops;
  ops.CreateModeless = &CreateMadeWindow;
  ops.RunModal = &RunMadeDialog;
  // A string-table box over the window the user is in.
  ops.MessageBoxById = [](int textId, int captionId, UINT type) {
    return ::MessageBoxById(static_cast<UINT>(textId), static_cast<UINT>(captionId), type, ::GetActiveWindow());
  };
  FillSmallDialogs(&ops);
  FillAppDialogs(&ops);
  return InstallUiDialogOps(ops);
}
