/*
 * Fills the directory table with three makers, each allocating a new window on every call and
 * handing back the bare pointer without keeping it.
 */
#include "account/BCDirectoryWizardEntries.h"

#include "account/BCAddFindDialog.h"
#include "account/BCSearchWizard.h"
#include "core/seams/BCDirectorySeam.h"

void FillDirectoryWizardEntries(BCDirectoryOps& ops) {
  ops.MakeSearchWizard = [](int force) -> CWnd* { return new BCSearchWizard(force); };
  ops.MakeNotifyWizard = [](int mode) -> CWnd* { return new BCNotifyWizard(mode); };
  ops.MakeAddFindDialog = []() -> CWnd* { return new BCAddFindDialog; };
}
