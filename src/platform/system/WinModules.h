#pragma once
// Libraries loaded by name. A small table stands in for the file system's
// libraries: LoadLibrary finds a module by the file name at the end of the
// path (without regard to case) and GetProcAddress its entry points by name.
// "WSock32.dll" and "ZELWSock32.dll" both resolve to the socket library of
// platform/WinSock.h. Tests can make a load or an entry point fail and can
// replace an entry point.
#include "platform/kernel/WinTypes.h"

typedef INT_PTR(WINAPI* FARPROC)();

#ifndef ERROR_MOD_NOT_FOUND
#define ERROR_MOD_NOT_FOUND 126L
#endif
#ifndef ERROR_PROC_NOT_FOUND
#define ERROR_PROC_NOT_FOUND 127L
#endif

// Null (ERROR_MOD_NOT_FOUND) when no module of that file name exists.
HMODULE LoadLibrary(LPCSTR path);
// Null (ERROR_PROC_NOT_FOUND) for a name the module does not export.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// Each load counts; the module is unloaded when the count returns to 0.
BOOL FreeLibrary(HMODULE module);

namespace platform {

// Tests. The changes last until ResetModules.
void SetModuleLoadable(LPCSTR fileName, bool loadable);
// A null function removes the entry point.
void OverrideProcAddress(LPCSTR fileName, LPCSTR name, FARPROC function);
void ResetModules();
// How often the module is loaded now (loads minus frees).
int ModuleLoadCount(LPCSTR fileName);

}  // namespace platform
