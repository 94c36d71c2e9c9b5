/*
 * Puts the function that creates the preferences dialog into the table.
 */
#include "account/BCPrefsEntries.h"

#include "account/BCPrefsDialog.h"
#include "core/seams/BCAccountSeam.h"

void FillPrefsEntries(BCAccountOps& ops) {
  ops.MakePrefsDialog = [](int page) -> CWnd* { return new BCPrefsDialog(page); };
}
