#include "account/BCDirectoryEntries.h"

#include "account/BCDirectorySearchDialog.h"
#include "core/seams/BCDirectorySeam.h"

void FillDirectoryEntries(BCDirectoryOps& ops) {
  ops.MakeDirectorySearchDialog = []() -> CWnd* { return new BCDirectorySearchDialog(nullptr); };
}
