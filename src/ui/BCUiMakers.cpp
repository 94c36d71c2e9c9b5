#include "ui/BCUiMakers.h"

#include "platform/res/ResourceTables.h"
#include "ui/BCAppDialogsInstall.h"
#include "ui/BCDialog.h"
#include "ui/BCSmallDialogs.h"

BOOL CreateMadeWindow(CWnd* window, UINT templateId) {
  auto* dialog = dynamic_cast<BCDialog*>(window);
  if (!dialog || !platform::res::FindDialog(templateId)) {
    delete window;
    return FALSE;
  }
  return dialog->CreateModeless(templateId);
}

BCWindowMakers InstallUiMakers() {
  BCWindowMakers makers;
  makers.CreateModeless = &CreateMadeWindow;
  makers.MakeTextDialog = &smalldialogs::MakeTextDialog;
  // The application dialogs: the about box, the tip of the day, the
  // one-shot notes, the fetch window, the menu-button and work-mode choices
  // and the missing application.
  FillAppDialogMakers(&makers);
  return InstallWindowMakers(makers);
}
