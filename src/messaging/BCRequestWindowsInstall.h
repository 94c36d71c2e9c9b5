#pragma once
// The request windows' entries of the messaging table: the send windows of
// chat, file, external-application and phone requests, their panes and the
// owner's confirmation of an external application.
struct BCMessagingOps;

void FillRequestWindows(BCMessagingOps* ops);
