#pragma once
// What the core itself hands to the desktop: the program's help topics and
// the "Agent" program of the sleep mode. Neither goes through a command
// interpreter.

// The value of that name under the product's Bookmarks key (the addresses
// of the help topics and of the program's pages), into buffer (size bytes,
// closing NUL included): nonzero when it was read.
int ReadBookmarkValue(char* buffer, int size, const char* name);

// Opens a help topic: its address from the Bookmarks key in the browser
// when there is one and the address is kept (nonzero when the browser
// opened it), otherwise the help page bundled with the program (nonzero
// when it was handed to the desktop's opener).
int OpenHelpTopic(const char* topic);

// Starts the program the App Paths value "Agent" names, as the shell's
// default verb does: a program is spawned with no arguments, never through
// a shell. Answers as the shell does: above 32 when it started.
int StartAgentProgram(const char* path);
