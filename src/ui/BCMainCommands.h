#pragma once
// The commands that reach the main window from its menus, its two buttons,
// the tray icon and other programs, and the smaller set the relay window
// runs for a chat participant's menu. Each command id is the id of the
// string that captions it.
#include "platform/kernel/WinTypes.h"

class BCMainWnd;
class BCMainRelayWnd;

// Runs a main-window command; false when the id is none of them, so that
// the class library's routing goes on.
bool RunMainCommand(BCMainWnd& wnd, UINT command);

// Runs a participant-menu command for the record the relay window keeps;
// false when the id is none of them.
bool RunParticipantCommand(BCMainRelayWnd& relay, UINT command);
