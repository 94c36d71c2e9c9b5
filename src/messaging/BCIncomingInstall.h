#pragma once
// The incoming side of the messaging windows: the incoming-event window's
// entries of the messaging table that InstallMessagingWindows builds, and
// the makers of the contact notices (with their modal run), status-message
// windows and confirmations.
struct BCMessagingOps;

void FillIncomingWindows(BCMessagingOps* ops);
