#pragma once
// The owner's status: the six status commands of the menus and the tray,
// the closing of the status-message windows, and the periodic work that
// changes the status on its own: the activity poll, automatic away and
// N/A, and the long timers (automatic N/A after the Away command, the
// fifteen-minute purge of temporary contacts, the twelve-hour step).
// The ticks take the main timer's tick length in milliseconds.

// The long timers: automatic N/A after the Away command, the purge of
// temporary contacts every fifteen minutes, the twelve-hour step.
void CheckLongTimers(int tickMs);
// Every 10 seconds: the cursor position and the 256 key states; any change
// is activity.
void PollUserActivity(int tickMs);
// The screen saver and idle time: automatic away, then N/A, and the old
// status back on input.
void CheckAutoAway(int tickMs);
