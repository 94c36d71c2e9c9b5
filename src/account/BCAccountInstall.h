#pragma once
// Installs the account and settings windows' table whole.
void InstallAccountWindows();
