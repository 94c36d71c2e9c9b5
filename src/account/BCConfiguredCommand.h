#pragma once
// Programs of the desktop that a preferences button starts (its sound
// settings, say): a command line kept under DefaultPrefs, none by default.
// The line is split into arguments as the system's command lines are and
// started without a shell, so nothing in it is interpreted.

// Starts the program the value names. False (and a trace that says why)
// when none is set, it is not found, or it cannot be started.
bool RunConfiguredCommand(const char* valueName);
