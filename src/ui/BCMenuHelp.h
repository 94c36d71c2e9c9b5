#pragma once
// The help topic of each menu command, for F1 over a highlighted menu item.
#include "platform/kernel/WinTypes.h"

// The topic number of the command, 0 when it has none.
DWORD GetMenuHelpId(UINT command);
