#pragma once
// The system's version as the program asks for it. The platform answers as
// a Windows NT 4.0 system (platform VER_PLATFORM_WIN32_NT, 4.0, build 1381):
// the newest family the program knows, where the socket library needs no
// replacement.
#include "platform/kernel/WinTypes.h"

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

struct OSVERSIONINFO {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
typedef OSVERSIONINFO* LPOSVERSIONINFO;

// FALSE with ERROR_INSUFFICIENT_BUFFER when dwOSVersionInfoSize is smaller
// than the structure.
BOOL GetVersionEx(LPOSVERSIONINFO info);
// The same version packed: major in the low byte, minor in the next, the
// build in the high word (its top bit clear on the NT family).
DWORD GetVersion();
