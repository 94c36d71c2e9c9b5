/*
 * Answers with fixed numbers; GetVersion packs what GetVersionEx fills in, so the two agree.
 */
#include "platform/system/WinVersion.h"

#include <cstring>

#include "platform/kernel/WinError.h"

BOOL GetVersionEx(LPOSVERSIONINFO info) {
  if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFO)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->dwMajorVersion = 4;
  info->dwMinorVersion = 0;
  info->dwBuildNumber = 1381;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return TRUE;
}

DWORD GetVersion() {
  OSVERSIONINFO info{};
  // Set before the call, or GetVersionEx refuses and the fields stay zero.
  info.dwOSVersionInfoSize = sizeof info;
  GetVersionEx(&info);
  // 4, 0 and 1381 (0x565) pack to 0x05650004.
  return info.dwMajorVersion | (info.dwMinorVersion << 8) | ((info.dwBuildNumber & 0x7FFF) << 16);
}
