#pragma once
// The calling thread's last error, as Win32 keeps it.
#include "platform/kernel/WinTypes.h"

DWORD GetLastError();
void SetLastError(DWORD code);
