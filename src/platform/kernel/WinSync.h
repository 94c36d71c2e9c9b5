#pragma once
// Critical sections, events, mutexes and semaphores, with Win32's names.
//
// Named events, mutexes and semaphores are local to the process and, inside
// it, to an object namespace: a name is looked up in the namespace of the
// calling thread. Threads start in the namespace of the thread that started
// them through the platform (AfxBeginThread); otherwise in the process's
// default namespace "". Two clients in one process therefore set different
// namespaces on their user-interface threads and never see each other's
// objects.
//
// A mutex still held by a thread that ends is abandoned: the next wait that
// takes it answers WAIT_ABANDONED (+ index) instead of WAIT_OBJECT_0.
//
// Wait time-outs are measured in real time, also under the virtual clock:
// they only guard against waiting forever.
#include "platform/kernel/WinTypes.h"

#include <memory>
#include <string>

struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define STILL_ACTIVE 259u
#define MAXIMUM_WAIT_OBJECTS 64

#define SYNCHRONIZE 0x00100000u
#define EVENT_MODIFY_STATE 0x0002u
#define EVENT_ALL_ACCESS 0x001F0003u
#define MUTEX_ALL_ACCESS 0x001F0001u

namespace platform { class RecursiveLock; }

struct CRITICAL_SECTION {
  platform::RecursiveLock* lock = nullptr;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION cs);
void EnterCriticalSection(LPCRITICAL_SECTION cs);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs);
void LeaveCriticalSection(LPCRITICAL_SECTION cs);
void DeleteCriticalSection(LPCRITICAL_SECTION cs);

// A named object that already exists is opened instead, and GetLastError
// then answers ERROR_ALREADY_EXISTS (otherwise 0). A name taken by an object
// of another kind fails with ERROR_INVALID_HANDLE.
HANDLE CreateEvent(LPVOID security, BOOL manualReset, BOOL initialState, LPCSTR name);
HANDLE OpenEvent(DWORD access, BOOL inherit, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
BOOL PulseEvent(HANDLE event);

HANDLE CreateMutex(LPVOID security, BOOL initialOwner, LPCSTR name);
HANDLE OpenMutex(DWORD access, BOOL inherit, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex);

HANDLE CreateSemaphore(LPVOID security, LONG initialCount, LONG maximumCount, LPCSTR name);
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount);

DWORD WaitForSingleObject(HANDLE object, DWORD ms);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD ms);
BOOL CloseHandle(HANDLE object);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

namespace platform {

// A mutex named "Local\\<name>" is also seen by the user's other processes
// (the single-instance lock): the inter-program layer installs the hook that
// takes a lock for the name. It answers a token that holds the lock until
// destroyed (with the mutex's last handle), or null with *heldElsewhere set
// when another process holds it. Without the hook such names stay local.
using SharedMutexHook = std::shared_ptr<void> (*)(const std::string& name, bool* heldElsewhere);
void SetSharedMutexHook(SharedMutexHook hook);

void SetObjectNamespace(const std::string& name);
std::string ObjectNamespace();

// Another handle on the same object (closed separately).
HANDLE DuplicateObjectHandle(HANDLE object);

// Marks the mutexes the calling thread still holds abandoned; done when a
// thread ends.
void AbandonOwnedMutexes();

// Thread objects: signalled once the thread has ended, with its exit code.
HANDLE CreateThreadObject();
void EndThreadObject(HANDLE thread, DWORD exitCode);

}  // namespace platform
