#pragma once
// Installs the operation tables through which the core reaches the windows
// of every subsystem: what the program does first at its start (before the
// main window is made), and what a harness that makes the client in
// process does alike.
#include <span>

void InstallClientTables();

// The install functions InstallClientTables calls, one per owner. Each
// installs its own tables whole and reads no other's, so any order gives
// the same tables.
using BCClientInstall = void (*)();
std::span<const BCClientInstall> ClientTableInstalls();
