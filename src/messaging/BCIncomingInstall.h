#pragma once
// The incoming side of the messaging windows joins the program: the
// incoming-event window's entries of the core's window table, and the
// makers of the contact notices, status-message windows and confirmations
// (with the modal run of a made window, when nobody filled it before).
void InstallIncomingWindows();
