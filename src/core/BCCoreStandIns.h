#pragma once
// The controller's entries in the data layer's seams (data/BCSeams.h). The
// program installs them once at start-up, before any thread starts.

void InstallCoreSeams();
// The session's log-in state as the controller records it; IsConnected
// answers it once installed.
void SetSessionConnected(int connected);
