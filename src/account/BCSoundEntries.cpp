/*
 * Puts the maker of the user sound dialog into the account table; each call allocates a new dialog
 * without a parent.
 */
#include "account/BCSoundEntries.h"

#include "account/BCSoundConfigDialog.h"
#include "core/seams/BCAccountSeam.h"

void FillSoundEntries(BCAccountOps& ops) {
  ops.MakeUserSoundDialog = [](BCContact* user) -> CWnd* { return new BCUserSoundDialog(user, nullptr); };
}
