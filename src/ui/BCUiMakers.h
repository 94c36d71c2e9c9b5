#pragma once
// The user interface's dialogs behind the core's seam (BCUiDialogOps,
// core/seams/BCUiDialogsSeam.h), installed at start-up before any thread
// starts.
#include "core/seams/BCUiDialogsSeam.h"

// Installs the whole table: the application dialogs, the small dialogs,
// and the creation and modal run of every made window; answers the table
// it replaced.
BCUiDialogOps InstallUiDialogs();

// The table's CreateModeless: creates a BCDialog modeless from the
// template. It takes the object over: one that is no BCDialog, or whose
// template is missing, is deleted, and one that ends while it is made
// deletes itself; FALSE then.
BOOL CreateMadeWindow(CWnd* window, UINT templateId);
