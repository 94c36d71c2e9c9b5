#pragma once
// The peer applications' install: their one table, filled by each area
// (chat, file transfer) and put in whole.
void InstallPeerApplications();
