#pragma once
// Windows among the user's processes.
//
// Once a process has joined (UseInterProgramWindows, also done by
// DdeInitialize), its window handles carry its number, FindWindow finds the
// top-level windows of the other joined processes, and WM_COPYDATA sent to
// one of their windows is handled by the window's thread as a sent message
// (also while that thread waits in a send or a DDE call of its own); wParam
// and the whole dwData cross, and the receiver may send back during the
// call. A window or process that is gone answers 0 at once; a receiver
// that does not answer within 5000 ms on the platform clock answers 0. No
// other message crosses. Received blocks keep an uncounted zero byte after
// their end.
#include <string>

namespace platform::ipc {

inline constexpr unsigned kCopyDataTimeoutMs = 5000;

// Joins the user's processes (once); false with a reason when the private
// folder is unsafe.
bool UseInterProgramWindows(std::string* error = nullptr);

}  // namespace platform::ipc
