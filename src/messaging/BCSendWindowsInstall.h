#pragma once
// The send windows' makers in the launchers' table and their own close.
void InstallSendWindows();
