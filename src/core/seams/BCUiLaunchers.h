#pragma once
// The launchers of the user interface's application and small dialogs
// (their makers: BCUiDialogOps, core/seams/BCUiDialogsSeam.h).
#include "core/seams/BCLaunch.h"
#include "core/seams/BCUiDialogsSeam.h"

class BCContact;

// Program-wide windows (the owner's registry).
int OpenAbout();
int OpenTipOfTheDay();
int OpenMenuButtonChoice(int force);
int OpenWorkModeChoice();
// The one-shot notes of the owner: each opens when its preference flag is
// set (2041 always), as kind and notice of its row.
int ShowOneShotNote(int kind);
int ShowAlreadyRunningNote();
int ShowInvisibleModeNote();
int ShowConnectionLostNote(int flag);
int ShowDialUserNote();
int ShowInvisibleToUserNote();
int ShowVisibleToUserNote();
int ShowIncomingBookmarksNote();
int ShowRandomUserNote();
int ShowAddBookmarkNote();
int ShowAddReminderNote();
// The help page of the basic steps.
int ShowBasicStepsHelp();

// Windows about one user (his registry). The fetch windows (kinds 1000 to
// 1004) give a user of an older protocol, or one in the standard mode, a
// note instead; the older-version note stands unregistered, so that it
// never takes the place of a fetch window.
int OpenFetchUserDialog(BCContact* contact);
int OpenFetchWindow(int kind, BCContact* user);
int ShowOlderVersionNote(BCContact* user);
