#pragma once
// The program's inter-program server and the hand-over of a second copy's
// command line to the running one (service "ZEL", topic "ZEL_ADDUSER").

// Starts the DDE server; 0 when it cannot start.
int StartDdeServer();
void StopDdeServer();
// Executes the text on the running copy's "ZEL_ADDUSER" topic, retrying for
// a few seconds while that copy is still starting its server. 1 when the
// running copy took it.
int HandOverCommand(const char* text);
