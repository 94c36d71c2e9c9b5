/*
 * Fills the account table with makers that return a newly allocated wizard as a plain CWnd; the
 * unregister and firewall makers read g_CurrentOwner when called, not when the table is filled.
 */
#include "account/BCRegistrationEntries.h"

#include "account/BCFirewallWizard.h"
#include "account/BCRegistrationWizard.h"
#include "account/BCUnregisterWizard.h"
#include "core/seams/BCAccountSeam.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"

void FillRegistrationEntries(BCAccountOps& ops) {
  ops.MakeRegistrationWizard = [](BCOwner* owner, int mode) -> CWnd* { return new BCRegistrationWizard(owner, mode); };
  ops.MakeUnregisterWizard = [](DWORD ownerUin) -> CWnd* { return new BCUnregisterWizard(g_CurrentOwner, ownerUin); };
  ops.MakeFirewallWizard = []() -> CWnd* { return new BCFirewallWizard(g_CurrentOwner); };
}
