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
//
// A receiver learns who sent a block with CopyDataSenderProcessId: wParam
// and dwData are whatever the sender chose, so a receiver that acts only for
// its own process asks this, never them.
#include <string>

#include "platform/kernel/WinMessages.h"

namespace platform::ipc {

inline constexpr unsigned kCopyDataTimeoutMs = 5000;

// Joins the user's processes (once); false with a reason when the private
// folder is unsafe.
bool UseInterProgramWindows(std::string* error = nullptr);

// While a WM_COPYDATA is handled: the id of the process that sent the block
// (lParam's COPYDATASTRUCT), as the kernel tells it for the socket it came
// over; this process's own id for a block sent within the process.
DWORD CopyDataSenderProcessId(const COPYDATASTRUCT* block);

}  // namespace platform::ipc
