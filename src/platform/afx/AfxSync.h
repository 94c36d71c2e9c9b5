/*
 * Wraps events, mutexes, semaphores and critical sections behind one Lock and Unlock pair.
 * CSingleLock works through a CSyncObject pointer and the virtual calls, so it can guard with
 * whichever kind it is given, and that object must outlive it.
 */
#pragma once
// The class library's synchronisation objects over WinSync's kernel objects.
#include "platform/afx/AfxObject.h"
#include "platform/kernel/WinSync.h"

class CSyncObject : public CObject {
 public:
  ~CSyncObject() override;
  virtual BOOL Lock(DWORD timeout = INFINITE);
  virtual BOOL Unlock() = 0;
  operator HANDLE() const { return m_hObject; }

  HANDLE m_hObject = nullptr;
};

// Auto-reset unless asked; names follow WinSync's object namespaces.
class CEvent : public CSyncObject {
 public:
  explicit CEvent(BOOL initiallyOwn = FALSE, BOOL manualReset = FALSE, LPCSTR name = nullptr,
                  LPSECURITY_ATTRIBUTES security = nullptr);
  BOOL SetEvent();
  BOOL ResetEvent();
  BOOL PulseEvent();
  // Waiting on an event gives no ownership to hand back, so this succeeds without touching the
  // signal state.
  BOOL Unlock() override { return TRUE; }
};

class CMutex : public CSyncObject {
 public:
  explicit CMutex(BOOL initiallyOwn = FALSE, LPCSTR name = nullptr, LPSECURITY_ATTRIBUTES security = nullptr);
  BOOL Unlock() override;
};

class CSemaphore : public CSyncObject {
 public:
  explicit CSemaphore(LONG initialCount = 1, LONG maxCount = 1, LPCSTR name = nullptr,
                      LPSECURITY_ATTRIBUTES security = nullptr);
  BOOL Unlock() override;
  BOOL Unlock(LONG count, LONG* previousCount);
};

class CCriticalSection : public CSyncObject {
 public:
  CCriticalSection();
  ~CCriticalSection() override;
  BOOL Lock(DWORD timeout = INFINITE) override;
  BOOL Unlock() override;
  operator CRITICAL_SECTION*() { return &m_sect; }

  // Lives inside the object, so the pointer from the conversion above is valid only while the
  // CCriticalSection exists.
  CRITICAL_SECTION m_sect;
};

// Holds one object locked for a scope; unlocks in the destructor.
class CSingleLock {
 public:
  explicit CSingleLock(CSyncObject* object, BOOL initialLock = FALSE);
  ~CSingleLock();
  // A copy would share m_object and m_locked, and two destructors would then release one lock.
  CSingleLock(const CSingleLock&) = delete;
  CSingleLock& operator=(const CSingleLock&) = delete;

  BOOL Lock(DWORD timeout = INFINITE);
  BOOL Unlock();
  BOOL IsLocked() const { return m_locked; }

 private:
  CSyncObject* m_object;
  BOOL m_locked = FALSE;
};

// The class library's program-wide locks, one per purpose, recursive.
#define CRIT_DYNLINKLIST 0
#define CRIT_RUNTIMECLASSLIST 1
#define CRIT_SPLITTERWND 2
#define CRIT_MAX 16
void AfxLockGlobals(int lockType);
void AfxUnlockGlobals(int lockType);
