/*
 * Runs two modal dialogs owned by g_CurrentOwner and makes a third for its caller to open.
 * FillSmallDialogs stores the three functions in the table through which they are called.
 */
#include "ui/BCSmallDialogs.h"

#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "ui/BCTextDialog.h"
#include "ui/BCWarningDialog.h"

namespace smalldialogs {

int RunLinkTextDialog(int captionId, int textId, const char* linkCaption, const char* link) {
  BCLinkTextDialog dialog(g_CurrentOwner, static_cast<UINT>(captionId), static_cast<UINT>(textId), linkCaption, link,
                          -1, 0);
  return static_cast<int>(dialog.DoModal());
}

int RunWarningDialog(int captionId, int textId, int withBox, int* dontShowAgain) {
  // The constructor takes the opposite sense, so withBox is negated.
  BCWarningDialog dialog(g_CurrentOwner, static_cast<UINT>(captionId), static_cast<UINT>(textId), -1, 0, !withBox,
                         FALSE);
  const int result = static_cast<int>(dialog.DoModal());
  // After any other result the caller's variable keeps its old value, so it should be set
  // beforehand. A null pointer means that the state is not wanted.
  if (result == IDOK && dontShowAgain) *dontShowAgain = dialog.m_dontShowAgain;
  return result;
}

CWnd* MakeTextDialog(BCContact* context, int limit, int captionId, int labelId, const char* text, int picture) {
  return new BCTextDialog(context, limit, static_cast<UINT>(captionId), static_cast<UINT>(labelId), text, picture);
}

}  // namespace smalldialogs

void FillSmallDialogs(BCUiDialogOps* ops) {
  ops->RunLinkTextDialog = &smalldialogs::RunLinkTextDialog;
  ops->RunWarningDialog = &smalldialogs::RunWarningDialog;
  ops->MakeTextDialog = &smalldialogs::MakeTextDialog;
}
