#pragma once
// Installs the operation tables through which the core reaches the windows
// of every subsystem: what the program does first at its start (before the
// main window is made), and what a harness that makes the client in
// process does alike.
void InstallClientTables();
