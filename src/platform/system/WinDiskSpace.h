#pragma once
// Free space of the file system that holds a folder, in 64 bits, over
// statvfs: the bytes the caller may still write, the size and the bytes
// free for everyone.
#include <cstdint>

#include "platform/kernel/WinTypes.h"

typedef std::uint64_t ULONGLONG;
union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
};
typedef ULARGE_INTEGER* PULARGE_INTEGER;

// Any of the three outputs may be null. FALSE (with the last error) when the
// folder cannot be read.
BOOL GetDiskFreeSpaceEx(LPCSTR directory, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER totalBytes,
                        PULARGE_INTEGER totalFreeBytes);
