#pragma once
// The launchers of the directory and security windows (their makers:
// BCDirectoryOps, core/seams/BCDirectorySeam.h).
#include <string>
#include <vector>

#include "core/seams/BCDirectorySeam.h"
#include "core/seams/BCLaunch.h"

// The user search (choice 10: the wizard, 20: the directory search, 0: as
// the owner prefers; a choice is stored as his preference). The force flag
// opens the wizard whatever the choice.
int OpenUserSearch(int choice, int force);
// The user search, forced into its wizard form or as the owner prefers.
int OpenAddUsersSearch(int wizardForm);
// With the wizard flag the future-users watch wizard; otherwise, with a
// choice, the user search; otherwise nothing (0).
int OpenSearchByChoice(int choice, int wizard);
int OpenNotifyWizard(int mode);
int OpenSecurityOptions();
int OpenRandomChatSearch();
// The other directories' window, with the names of the menu-data
// library's directory list (none: nothing opens). The names are read up
// to the list's end marker, at most 1016.
int OpenOtherDirectories();
std::vector<std::string> SearchDirectoryNames(const char* (*read)(int), const char* endMarker);
// The add/find users window, after which the menu button shows released.
int OpenAddFindUser();
