#pragma once
// The search wizards' and the add/find window's makers in the directory
// table.
struct BCDirectoryOps;

void FillDirectoryWizardEntries(BCDirectoryOps& ops);
