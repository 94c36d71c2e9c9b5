#pragma once
// The user interface's window makers for the core's launchers
// (BCWindowMakers, core/BCCoreOps.h), installed at start-up before any
// thread starts.
#include "core/BCCoreOps.h"

// Fills the makers' table with every window class the user interface has;
// answers the table it replaced.
BCWindowMakers InstallUiMakers();

// The table's CreateModeless: creates a BCDialog modeless from the
// template. It takes the object over: one that is no BCDialog, or whose
// template is missing, is deleted, and one that ends while it is made
// deletes itself; FALSE then.
BOOL CreateMadeWindow(CWnd* window, UINT templateId);
