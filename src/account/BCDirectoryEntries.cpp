/*
 * Puts two makers into the directory table; each allocates its dialog and returns it as a CWnd
 * pointer, so callers need not know the class.
 */
#include "account/BCDirectoryEntries.h"

#include "account/BCDirectorySearchDialog.h"
#include "account/BCOtherDirectoriesDialog.h"
#include "core/seams/BCDirectorySeam.h"

void FillDirectoryEntries(BCDirectoryOps& ops) {
  ops.MakeDirectorySearchDialog = []() -> CWnd* { return new BCDirectorySearchDialog(nullptr); };
  ops.MakeOtherDirectoriesDialog = [](const char* const* names, int count) -> CWnd* {
    return new BCOtherDirectoriesDialog(names, count, nullptr);
  };
}
