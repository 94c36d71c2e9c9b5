/*
 * Puts a function into the table that creates the mail check window, so callers need not know its
 * class.
 */
#include "account/BCMailPrefsEntries.h"

#include "account/BCMailCheckDialog.h"
#include "core/seams/BCAccountSeam.h"

void FillMailPrefsEntries(BCAccountOps& ops) {
  ops.MakeMailCheckDialog = [](const char* server, const char* user, const char* password, int headers,
                               HWND parent) -> CWnd* {
    return new BCMailCheckDialog(server, user, password, headers, parent);
  };
}
