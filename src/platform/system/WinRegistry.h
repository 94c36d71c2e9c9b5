#pragma once
// The registry: a persistent tree of keys holding typed values, with Win32's
// functions and return codes. Texts are UTF-8; key and value names compare
// with ASCII case ignored and keep the case in which they were first written.
//
// Storage: one SQLite database per user, ConfigDir()/registry.db (see
// WinFiles.h), file 0600 in a 0700 folder, in WAL mode. Every write is one
// transaction, so that two running copies and a crash never corrupt it. The
// log is folded in at every megabyte and when the database closes
// (ReopenRegistry, or the end of the program).
// HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT are three roots
// of that one database; the machine-wide root is the user's own copy, which
// the program seeds with SeedLocalMachine (values that are absent only).
//
// The database follows ConfigDir(): when the roots move (SetFileRoots), the
// next call opens the database of the new root. Handles opened before belong
// to the old database and then answer ERROR_INVALID_HANDLE. Handles may be used from
// several threads. Enumeration gives sub-keys in ASCII-case-insensitive name
// order and values in the order in which they were first written; the last
// write time of RegEnumKeyEx is always zero.
//
// A string value stored without its closing NUL reads back with one added
// (the size reported counts it), so a read text is always terminated.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/WinTypes.h"

LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, DWORD samDesired,
                    LPVOID security, PHKEY result, LPDWORD disposition);
LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD options, DWORD samDesired, PHKEY result);
LONG RegCloseKey(HKEY key);
LONG RegSetValueEx(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved, LPSTR keyClass,
                  LPDWORD classLength, void* lastWriteTime);
LONG RegEnumValue(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved, LPDWORD type,
                  LPBYTE data, LPDWORD dataLength);
LONG RegDeleteValue(HKEY key, LPCSTR valueName);
// Fails with ERROR_ACCESS_DENIED while the key has sub-keys.
LONG RegDeleteKey(HKEY key, LPCSTR subKey);
// Deletes the sub-key and everything below it; with a null sub-key, the
// values and sub-keys of the key itself.
LONG RegDeleteTree(HKEY key, LPCSTR subKey);

// The older forms: full access, and the key's default value as a REG_SZ.
LONG RegCreateKey(HKEY key, LPCSTR subKey, PHKEY result);
LONG RegOpenKey(HKEY key, LPCSTR subKey, PHKEY result);
LONG RegQueryValue(HKEY key, LPCSTR subKey, LPSTR data, PLONG size);
LONG RegSetValue(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD size);

namespace platform {

struct RegistrySeed {
  std::string keyPath;    // below HKEY_LOCAL_MACHINE, '\' separated
  std::string valueName;  // empty: the key's default value
  DWORD type;
  std::string data;       // the value's bytes (a REG_SZ includes its NUL)
};

// Writes each seed value that does not exist yet, creating its key; values
// already present are left alone. One transaction.
LONG SeedLocalMachine(const std::vector<RegistrySeed>& seeds);

// Seeds the install paths that the program looks up under
// HKEY_LOCAL_MACHINE: App Paths\ZEL.exe with its default value (the data
// folder followed by \ZEL.exe) and "Path" (the data folder), both written
// with '\' (platform::WinPath). The program folder is thus the data folder.
LONG SeedInstallPaths();

// Closes the database; the next call opens the one under the current root.
void ReopenRegistry();

// Host path of the database file in use (or to be used).
std::string RegistryPath();

// What the registry held when a mark was taken. RegistryChangedSince answers
// whether it may have changed since *mark (a write by this process or by
// another, another database opened, a mark never taken) and takes the
// current mark into *mark; one cheap look, no transaction. Without
// otherProcesses only this process's writes and databases count, and
// nothing is asked of the database. Callers that keep values read from the
// registry drop them when it answers true.
struct RegistryMark {
  std::uint64_t opened = 0;
  std::uint64_t writes = 0;
  std::int64_t version = -1;
};
bool RegistryChangedSince(RegistryMark* mark, bool otherProcesses = true);

// The transactions this process has run on the registry so far, reads and
// writes (for tests that count them).
std::uint64_t RegistryTransactionCount();
// The transactions begun on the registry's database so far (the reads of a
// RegistryReadBatch count once).
std::uint64_t RegistryDatabaseTransactionCount();

// While one lives, the registry reads of the thread that made it share one
// transaction (one look at the file, one snapshot); a write ends it first.
// Other threads' registry calls wait until it ends: keep it short.
class RegistryReadBatch {
 public:
  RegistryReadBatch();
  ~RegistryReadBatch();
  RegistryReadBatch(const RegistryReadBatch&) = delete;
  RegistryReadBatch& operator=(const RegistryReadBatch&) = delete;
};

}  // namespace platform
