/*
 * Holds the installed table of user interface operations and forwards the dialog calls that have a
 * default form. CreateModeless, RunModal and the window makers have no forwarder here: callers
 * fetch them through UiDialogOps and must allow for null, which is their default.
 */
#include "core/seams/BCUiDialogsSeam.h"

#include <utility>

namespace {

BCUiDialogOps g_uiDialogOps;

}  // namespace

// Returns the table that was in place, which can be installed again to undo the change. The swap
// covers every entry, so a partly filled table resets the rest to their defaults.
BCUiDialogOps InstallUiDialogOps(const BCUiDialogOps& ops) { return std::exchange(g_uiDialogOps, ops); }
const BCUiDialogOps& UiDialogOps() { return g_uiDialogOps; }

int RunPasswordDialog(BCOwner* o, int choose, BCPasswordAnswer* a) {
  return g_uiDialogOps.RunPasswordDialog(o, choose, a);
}
int RunNetMonitorDialog() { return g_uiDialogOps.RunNetMonitorDialog(); }
int RunLinkTextDialog(int captionId, int textId, const char* linkCaption, const char* link) {
  return g_uiDialogOps.RunLinkTextDialog(captionId, textId, linkCaption, link);
}
int RunConnectionLostDialog(int* autoRetry) { return g_uiDialogOps.RunConnectionLostDialog(autoRetry); }
int RunWarningDialog(int captionId, int textId, int withBox, int* dontShowAgain) {
  return g_uiDialogOps.RunWarningDialog(captionId, textId, withBox, dontShowAgain);
}
int MessageBoxById(int textId, int captionId, UINT type) {
  return g_uiDialogOps.MessageBoxById(textId, captionId, type);
}
int OpenOnlineAlert(BCContact* c) { return g_uiDialogOps.OpenOnlineAlert(c); }
