#pragma once
// The open transfer windows (by handle: a window leaves when it is gone),
// the openers the core calls through the peer applications' table, and the
// close of them all.
#include <vector>

#include "platform/kernel/WinTypes.h"

class BCFileList;
struct BCConnectionSettings;
struct BCPeerAddress;
struct BCPeerOps;

void RegisterTransferWindow(HWND window);
void UnregisterTransferWindow(HWND window);
std::vector<HWND> TransferWindows();

// Both take the settings; the send takes the list too, and copies the
// address. 1 (send) or the listening port in network order (receive) when
// open; -1 when the window could not be made, -2 when it could not start.
int OpenTransferSendWindow(HWND relay, BCConnectionSettings* settings, BCPeerAddress* address, int number,
                       BCFileList* files, const char* ownerPath);
int OpenTransferReceiveWindow(HWND relay, BCConnectionSettings* settings, const char* folder, int minimized,
                          const char* ownerPath, const char* peerName);
// Asks every open transfer window to close (a question it shows closes first).
void CloseAllFileTransfers();

// The file transfer's entries of the peer applications' table.
void FillFileEntries(BCPeerOps& ops);
