#pragma once
// Stand-ins for window calls that the platform layer does not offer yet
// (minimised test, activation, window rectangle). Delete this file once
// IsIconic, SetActiveWindow, BringWindowToTop and GetWindowRect exist.
#include "platform/WinTypes.h"

namespace standin {

inline bool IsIconic(HWND) { return false; }
inline void SetActiveWindow(HWND) {}
inline void BringWindowToTop(HWND) {}
inline bool GetWindowRect(HWND, RECT*) { return false; }

}  // namespace standin
