/*
 * Puts two makers into the table, each a lambda returning a newly allocated dialog with a null
 * parent.
 */
#include "account/BCSecurityEntries.h"

#include "account/BCRandomChatDialog.h"
#include "account/BCSecurityDialog.h"
#include "core/seams/BCDirectorySeam.h"

void FillSecurityEntries(BCDirectoryOps& ops) {
  ops.MakeSecurityDialog = []() -> CWnd* { return new BCSecurityDialog(nullptr); };
  ops.MakeRandomChatDialog = []() -> CWnd* { return new BCRandomChatDialog(nullptr); };
}
