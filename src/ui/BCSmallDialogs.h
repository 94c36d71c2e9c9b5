#pragma once
// The controller's modal link-text and warning dialogs, as the core's dialogs
// table calls them, and the maker of the text dialogs its launchers
// open.
#include "core/seams/BCUiDialogsSeam.h"

// Sets the small dialogs' entries of the user interface's table that
// InstallUiDialogs (ui/BCUiMakers.h) builds: RunLinkTextDialog,
// RunWarningDialog and MakeTextDialog.
void FillSmallDialogs(BCUiDialogOps* ops);

namespace smalldialogs {

// The link-text dialog (caption and text string ids, link caption, link),
// modal; its result.
int RunLinkTextDialog(int captionId, int textId, const char* linkCaption, const char* link);
// The warning (caption and text string ids), with its don't-show-again box
// when withBox is set, modal; its result, the box's state in *dontShowAgain
// after OK.
int RunWarningDialog(int captionId, int textId, int withBox, int* dontShowAgain);

// The table's MakeTextDialog: a new BCTextDialog, not yet created.
CWnd* MakeTextDialog(BCContact* context, int limit, int captionId, int labelId, const char* text, int picture);

}  // namespace smalldialogs
