#pragma once
// The application dialogs behind the core's entries: the modal password,
// network-detection and connection-lost dialogs, the on-line alert, and the
// makers of the application dialogs that the core's launchers open (the
// about box, the tip of the day, the one-shot notes, the fetch window, the
// menu-button and work-mode choices, the missing application).
struct BCUiDialogOps;

// Sets the application dialogs' entries of the user interface's table that
// InstallUiDialogs (ui/BCUiMakers.h) builds.
void FillAppDialogs(BCUiDialogOps* ops);
