#pragma once
// What a window's next paint covers already, for the controls that would
// otherwise invalidate or scroll what is to be painted anew anyway.
#include "platform/kernel/WinTypes.h"

namespace platform {

// Whether the window's update region holds all of the area (client
// coordinates); false for an empty area.
bool ClientAreaDue(HWND hwnd, const RECT& area);

}  // namespace platform
