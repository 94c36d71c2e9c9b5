#pragma once
// The launchers of the account and settings windows (their makers:
// BCAccountOps, core/seams/BCAccountSeam.h).
#include "core/seams/BCAccountSeam.h"
#include "core/seams/BCLaunch.h"

class BCContact;

int OpenPreferences(int page);
// The registration wizard; without its window the registration ends at
// once without a number (FinishRegistration) and the answer is 0.
int OpenRegistrationWizard(int mode);
// The unregistering wizard of the current owner, and the owner command's
// unregistering of owner i (33458 + i).
int OpenUnregisterWizard();
int OpenUnregisterOwner(int command);
int OpenSoundSettings(BCContact* user);
// The firewall and proxy wizard of the current owner: the connection
// preferences and the main menu open the same one.
constexpr int WK_FIREWALL_WIZARD = 2058;
int OpenFirewallWizard();
// The mail check's progress (the main window or a page waits as parent).
int OpenMailCheckProgress(const char* server, const char* user, const char* password, int headers, HWND parent);
// A user's details.
int OpenUserInfo(BCContact* user);
