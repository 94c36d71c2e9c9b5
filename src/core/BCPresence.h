#pragma once
// The owner's status: the six status commands of the menus and the tray,
// the closing of the status-message windows, and the periodic work that
// changes the status on its own: the activity poll, automatic away and
// N/A, and the long timers (automatic N/A after the Away command, the
// fifteen-minute purge of temporary contacts, the twelve-hour step).
// The ticks take the main timer's tick length in milliseconds.
#include "platform/kernel/WinTypes.h"

// The status commands. Each opens the message window of its status (the
// invisible-mode note for Invisible), sets the status and tells the server,
// or logs in when not connected.
void SetAwayStatus();
void SetNaStatus();
void SetDndStatus();
void SetOccupiedStatus();
void SetInvisibleStatus();
void SetFreeForChatStatus();
// Closes the message window of the status being left for newFlag.
void LeaveStatusWindows(DWORD newFlag);

// The long timers: automatic N/A after the Away command, the purge of
// temporary contacts every fifteen minutes, the twelve-hour step; at each
// tick the usage statistics counted since they were last written.
void CheckLongTimers(int tickMs);
// Every 10 seconds: the cursor position and the 256 key states; any change
// is activity.
void PollUserActivity(int tickMs);
// The screen saver and idle time: automatic away, then N/A, and the old
// status back on input.
void CheckAutoAway(int tickMs);

// Program start: the last activity is now, no automatic away, every
// accumulator at 0.
void StartPresence();
// Automatic away ends without giving the old status back: the owner chose a
// status, or another owner logged in. Counts as activity.
void EndAutoAway();
int IsAutoAwayActive();
