/*
 * Fills two entries of the account operations table with functions that create the definition
 * dialog and the parameter dialog; both return null when they are given no definition.
 */
#include "account/BCExternalAppEntries.h"

#include "account/BCExternalAppDialog.h"
#include "account/BCExternalParamsDialog.h"
#include "core/seams/BCAccountSeam.h"

void FillExternalAppEntries(BCAccountOps& ops) {
  ops.MakeExternalAppDialog = [](BCContact* user, BCExternalApp* app, CWnd* parent) -> CWnd* {
    return app ? new BCExternalAppDialog(user, app, parent) : nullptr;
  };
  ops.MakeExternalParamsDialog = [](BCContact* user, BCExternalApp* app, int mode, BCPtrVector* args,
                                    CWnd* parent) -> CWnd* {
    return app ? new BCExternalParamsDialog(user, app, mode, args, parent) : nullptr;
  };
}
