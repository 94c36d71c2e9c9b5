#include "ui/BCUiMakers.h"

#include "platform/res/ResourceTables.h"
#include "ui/BCAppDialogsInstall.h"
#include "ui/BCDialog.h"
#include "ui/BCSmallDialogs.h"

namespace {

// A made dialog run modal, then deleted.
int RunMadeDialog(CWnd* window, UINT) {
  auto* dialog = dynamic_cast<BCDialog*>(window);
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
  FillSmallDialogs(&ops);
  FillAppDialogs(&ops);
  return InstallUiDialogOps(ops);
}
