#pragma once
// The controller's entries in the data layer's seams (data/BCSeams.h). The
// program installs them once at start-up, before any thread starts.

void InstallCoreSeams();
