#pragma once
// Files and folders. Paths given to these functions are in the program's own
// form, with '\' as separator; HostPath is the one place that maps them.
//
// Where things live: everything is under one root.
//   HomeDir()   $ZEL_HOME when set, else ConfigDir()'s XDG folder
//   ConfigDir() $ZEL_HOME, else $XDG_CONFIG_HOME/zel (default ~/.config/zel);
//               holds registry.db
//   DataDir()   $ZEL_HOME/data, else $XDG_DATA_HOME/zel (default
//               ~/.local/share/zel); databases and received files
//   ipc         $ZEL_HOME/ipc, else $XDG_RUNTIME_DIR/zel, else ConfigDir()/ipc
//   autostart   $ZEL_HOME/autostart, else $XDG_CONFIG_HOME/autostart (default
//               ~/.config/autostart): the desktop's start-with-the-session
//               entries. Under $ZEL_HOME they stay inside the one root, where
//               no desktop reads them: a client kept apart keeps everything
//               apart.
// A relative $ZEL_HOME is taken against the working folder. A relative value
// of any other variable ($HOME, $TMPDIR, $XDG_*) is ignored, as the XDG base
// directory rules say, and its default applies. The user's home is $HOME,
// else the password database's entry; there is no other fallback (no shared
// folder such as /tmp). The roots are resolved from
// the environment once, by ResolveFileRoots at start-up before any thread
// starts (or else at the first use); later changes of the environment do not
// move them. Tests move them with SetFileRoots. Without a home the roots are
// empty and every file function that needs them fails.
//
// Path mapping: every '\' becomes '/'. A leading drive "X:" maps to the folder
// HomeDir()/drive_x (lower-case letter), so "C:\Temp\a.txt" names
// <home>/drive_c/Temp/a.txt. Other absolute and relative paths keep their
// meaning on the host. GetModuleFileName and GetTempPath answer host folders
// written with '\' (WinPath), so that code which cuts a path at its last '\'
// and appends "\name" keeps working and maps back through HostPath.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/kernel/WinTypes.h"

namespace platform {

std::string HostPath(const char* winPath);
std::string WinPath(const std::string& hostPath);
std::string HomeDir();
std::string ConfigDir();
std::string DataDir();
// The host path of the running executable; empty when it cannot be told.
std::string RunningProgram();

struct FileRoots {
  std::string config;
  std::string data;
  std::string temp = "/tmp";  // GetTempPath: $TMPDIR, else the system's
  std::string ipc;            // the inter-program interfaces' private folder
  std::string autostart;      // where the desktop looks for autostart entries
  bool operator==(const FileRoots&) const = default;
};
// The roots that an environment gives: lookup answers a variable's value or
// nullptr; passwordHome is the user's home in the password database and
// workingFolder the folder a relative $ZEL_HOME is taken against (when it is
// empty, such a $ZEL_HOME gives no roots at all rather than other ones).
FileRoots RootsFromEnvironment(const std::function<const char*(const char*)>& lookup,
                               const std::string& passwordHome, const std::string& workingFolder);
// Every root under one folder, as $ZEL_HOME gives them.
FileRoots RootsUnder(const std::string& home, const std::string& temp = "/tmp");
// Resolves the roots from this process's environment, once.
void ResolveFileRoots();
FileRoots CurrentFileRoots();
void SetFileRoots(const FileRoots& roots);

// Makes the folder and any missing parents; the folder itself ends up 0700.
bool EnsurePrivateDir(const std::string& hostDir);

// Opens a stream by four-character mode tag: 'READ' rb, 'WRIT' wb, 'APPN' ab,
// 'UPDT' r+b. Files it creates are 0600. nullptr and GetLastError on failure.
FILE* OpenStreamFile(const char* winPath, DWORD modeTag);

// Size of a regular file; false (and GetLastError) when it is not one.
bool FileSize(const char* winPath, std::uint64_t* size);

// Win32 error for an errno value, as the file functions report it.
DWORD ErrorFromErrno(int err);

}  // namespace platform

struct WIN32_FIND_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATA* LPWIN32_FIND_DATA;

BOOL CreateDirectory(LPCSTR path, LPVOID security);
BOOL RemoveDirectory(LPCSTR path);
BOOL DeleteFile(LPCSTR path);
BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags);
BOOL MoveFile(LPCSTR from, LPCSTR to);
BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL failIfExists);
DWORD GetFileAttributes(LPCSTR path);
DWORD GetTempPath(DWORD bufferLength, LPSTR buffer);
// The running program's file name in the data folder (which it makes when
// missing), so that the program folder derived from it is writable.
DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);
DWORD GetCurrentDirectory(DWORD bufferLength, LPSTR buffer);

// Enumerates the entries of one folder whose names match the last component
// of the pattern ('*' and '?', ASCII case ignored; "*.*" matches every name).
// The entries "." and ".." are not reported.
HANDLE FindFirstFile(LPCSTR pattern, LPWIN32_FIND_DATA data);
BOOL FindNextFile(HANDLE find, LPWIN32_FIND_DATA data);
BOOL FindClose(HANDLE find);
