#pragma once
// Fills the messaging table's entries for the history window, the reminder
// window and the announcements.
struct BCMessagingOps;

void FillHistoryWindows(BCMessagingOps* ops);
