/*
 * Translates the folder with HostPath, asks statvfs about its file system, and turns block counts
 * into bytes or errno into a last error.
 */
#include "platform/system/WinDiskSpace.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <string>

#include "platform/kernel/WinError.h"
#include "platform/system/WinFiles.h"

BOOL GetDiskFreeSpaceEx(LPCSTR directory, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER totalBytes,
                        PULARGE_INTEGER totalFreeBytes) {
  // A null or empty folder means the current one.
  std::string host = platform::HostPath(directory && *directory ? directory : ".");
  struct statvfs fs {};
  if (statvfs(host.c_str(), &fs) != 0) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The block counts are in units of f_frsize; f_bsize is used only when that is 0.
  const ULONGLONG unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
  if (freeToCaller) freeToCaller->QuadPart = unit * fs.f_bavail;
  if (totalBytes) totalBytes->QuadPart = unit * fs.f_blocks;
  if (totalFreeBytes) totalFreeBytes->QuadPart = unit * fs.f_bfree;
  return TRUE;
}
