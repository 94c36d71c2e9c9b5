#include "ui/BCUiMakers.h"

#include "platform/res/ResourceTables.h"
#include "ui/BCAppDialogsInstall.h"
#include "ui/BCDialog.h"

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
  // Each window class's maker is set here beside the others, as its class
  // comes: MakeAboutDialog, MakeTipsDialog, MakeOneShotNote,
  // MakeFetchUserDialog, MakeMenuConfigDialog, MakeModeChoiceDialog and
  // MakeMissingAppDialog (the application dialogs); MakeTextDialog (the
  // small dialogs).
  FillAppDialogMakers(&makers);
  return InstallWindowMakers(makers);
}
