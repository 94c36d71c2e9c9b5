/*
 * Connects the dialog classes to a table of function pointers, so that code holding the table can
 * open dialogs without knowing their classes. The Run functions block in DoModal and return its
 * result, OpenAlert creates and shows its window itself, and the Make functions only construct an
 * object and hand it to the caller.
 */
#include "ui/BCAppDialogsInstall.h"

#include "core/BCContactList.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCContact.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "data/BCWindowRegistry.h"
#include "resources/ids.h"
#include "ui/BCAboutDialog.h"
#include "ui/BCAppDialogs.h"
#include "ui/BCFetchUserDialog.h"
#include "ui/BCOneShotNoteDialog.h"
#include "ui/BCPasswordDialog.h"
#include "ui/BCTipsDialog.h"

namespace {

// Without the owner choice the dialog is the log-in's: it only takes the
// password for the caller. With it, it checks the password itself.
int RunPassword(BCOwner* owner, int chooseOwner, BCPasswordAnswer* answer) {
  const char* name = owner ? owner->GetDisplayName() : nullptr;
  int loginMode = chooseOwner ? 0 : 1;
  // The owner's setting wins over the one in the answer; with neither, the box starts at 0.
  int save = owner ? owner->m_savePassword : (answer ? answer->savePassword : 0);
  // The stored password is passed only in log-in mode with an owner. With chooseOwner 1, loginMode
  // is 0 and null goes in, even when an owner is given.
  BCPasswordDialog dialog(name, loginMode && owner ? owner->m_storedPassword : nullptr, save, IDS_PASSWORD_CAPTION,
                          IDS_PASSWORD_PROMPT, loginMode, chooseOwner, nullptr);
  int result = static_cast<int>(dialog.DoModal());
  // On any result but IDOK the caller's answer stays untouched. ownerUin is written only when an
  // owner could be chosen.
  if (result == IDOK && answer) {
    CopyTextCut(answer->password, sizeof answer->password, static_cast<const char*>(dialog.m_password));
    answer->savePassword = dialog.m_savePassword;
    if (chooseOwner) answer->ownerUin = dialog.m_chosenOwner;
  }
  return result;
}

int RunNetMonitor() {
  BCNetMonitorDialog dialog;
  return static_cast<int>(dialog.DoModal());
}

int RunConnectionLost(int* autoRetry) {
  BCConnectionLostDialog dialog;
  int result = static_cast<int>(dialog.DoModal());
  // Written whichever way the dialog ended; the object outlives its window, so the member can
  // still be read.
  if (autoRetry) *autoRetry = dialog.m_autoReconnect;
  return result;
}

int OpenAlert(BCContact* contact) {
  if (!contact) return 0;
  auto* alert = new BCOnlineAlertDialog(contact);
  // The alert is registered before its window exists. If creation fails, the entry is dropped
  // before the delete, so the registry does not keep a pointer to a dead object.
  contact->m_windows.Add(alert, WK_ONLINE_ALERT, KEY_NONE, 0);
  if (!alert->CreateModeless(IDD_ONLINE_ALERT)) {
    contact->m_windows.DropKind(WK_ONLINE_ALERT);
    delete alert;
    return 0;
  }
  alert->ShowWindow(SW_SHOW);
  return 1;
}

CWnd* MakeAbout() { return new BCAboutDialog; }
CWnd* MakeTips() { return new BCTipsDialog; }
CWnd* MakeNote(BCContact* context, int notice, int captionId, int textId, int picture) {
  return new BCOneShotNoteDialog(context, notice, static_cast<UINT>(captionId), static_cast<UINT>(textId), picture);
}
CWnd* MakeFetch(BCContact* user, int kind) { return new BCFetchUserDialog(user, kind); }
CWnd* MakeMenuConfig(BCOwner* owner, int picture) { return new BCMenuConfigDialog(owner, picture); }
CWnd* MakeModeChoice(BCOwner* owner) { return new BCModeChoiceDialog(owner); }
// A null app gives null, because the constructor takes a reference and copies the record into the
// dialog.
CWnd* MakeMissingApp(BCContact* context, BCExternalApp* app, int kind) {
  return app ? new BCMissingAppDialog(context, *app, kind) : nullptr;
}

}  // namespace

// The functions above are local to this unit, so callers reach them only through these pointers;
// the table must be filled before its entries are used, and ops must not be null.
void FillAppDialogs(BCUiDialogOps* ops) {
  ops->RunPasswordDialog = RunPassword;
  ops->RunNetMonitorDialog = RunNetMonitor;
  ops->RunConnectionLostDialog = RunConnectionLost;
  ops->OpenOnlineAlert = OpenAlert;
  ops->MakeAboutDialog = MakeAbout;
  ops->MakeTipsDialog = MakeTips;
  ops->MakeOneShotNote = MakeNote;
  ops->MakeFetchUserDialog = MakeFetch;
  ops->MakeMenuConfigDialog = MakeMenuConfig;
  ops->MakeModeChoiceDialog = MakeModeChoice;
  ops->MakeMissingAppDialog = MakeMissingApp;
}
