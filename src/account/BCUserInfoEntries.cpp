/*
 * Gives the account table a maker of separate, parentless user information windows, handed back as
 * plain CWnd pointers.
 */
#include "account/BCUserInfoEntries.h"

#include "account/BCUserInfoDialog.h"
#include "core/seams/BCAccountSeam.h"

void FillUserInfoEntries(BCAccountOps& ops) {
  ops.MakeUserInfoDialog = [](BCContact* user, int fetch) -> CWnd* {
    return new BCUserInfoDialog(0, user, fetch, nullptr);
  };
}
