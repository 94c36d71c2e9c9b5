#pragma once
// The single-instance lock: a mutex that the user's other processes see.
//
// A mutex whose name starts with "Local\" is backed by a file in ConfigDir()
// (0600) held with flock(): creating it while another process holds it
// answers a handle with GetLastError() == ERROR_ALREADY_EXISTS; the holder
// keeps it until the mutex's last handle is closed or the process dies
// (the kernel drops the lock). Its descriptor is close-on-exec, so programs
// the client starts never keep it. Other named objects stay process-local.
//
// Start-up (CheckSingleInstance) calls it so (UseSharedMutexes is also done
// before main in every program that links the DDE calls):
//   platform::ipc::UseSharedMutexes();
//   g_InstanceMutex = CreateMutex(nullptr, TRUE, "Local\\Kestrovan ZEL Mutex");
//   bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
//   ReleaseMutex(g_InstanceMutex);
// and, when it existed, hands the file name or "RUN" over to the running
// copy: DDE service "ZEL", topic "ZEL_ADDUSER", an execute of the text with
// its NUL; then answers 0. ExitInstance closes g_InstanceMutex.
#include <string>

namespace platform::ipc {

// Installs the "Local\" mutexes (once; DdeInitialize does it too).
void UseSharedMutexes();

// The lock file of a "Local\" name (tests).
std::string SharedMutexPath(const std::string& name);

}  // namespace platform::ipc
