#pragma once
// The send windows' makers and their own close, in the messaging table
// that InstallMessagingWindows builds.
struct BCMessagingOps;

void FillSendWindows(BCMessagingOps* ops);
