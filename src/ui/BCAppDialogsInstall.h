#pragma once
// Installs the application dialogs behind the core's window entries: the
// modal password, network-detection and connection-lost dialogs and the
// on-line alert. Called at start-up, before any thread starts.
void InstallAppDialogs();

struct BCWindowMakers;
// Sets the makers of the application dialogs that the core's launchers
// open (the about box, the tip of the day, the one-shot notes, the fetch
// window, the menu-button and work-mode choices, the missing application).
void FillAppDialogMakers(BCWindowMakers* makers);
