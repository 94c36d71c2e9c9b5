/*
 * Wraps the system's waitable objects, critical sections and a set of process-wide locks in
 * classes and functions. Derived constructors fill m_hObject, on which the base class waits and
 * which it closes. CSingleLock remembers whether it holds its object and releases it on
 * destruction.
 */
#include "platform/afx/AfxSync.h"

#include <mutex>

CSyncObject::~CSyncObject() {
  if (m_hObject) CloseHandle(m_hObject);
}

BOOL CSyncObject::Lock(DWORD timeout) {
  DWORD result = WaitForSingleObject(m_hObject, timeout);
  // An abandoned mutex still passes to the waiter, so it counts as locked and must be unlocked.
  return (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) ? TRUE : FALSE;
}

CEvent::CEvent(BOOL initiallyOwn, BOOL manualReset, LPCSTR name, LPSECURITY_ATTRIBUTES security) {
  // CreateEvent takes manualReset before the initial state, the reverse of this constructor's
  // order.
  m_hObject = ::CreateEvent(security, manualReset, initiallyOwn, name);
}

BOOL CEvent::SetEvent() { return ::SetEvent(m_hObject); }
BOOL CEvent::ResetEvent() { return ::ResetEvent(m_hObject); }
BOOL CEvent::PulseEvent() { return ::PulseEvent(m_hObject); }

CMutex::CMutex(BOOL initiallyOwn, LPCSTR name, LPSECURITY_ATTRIBUTES security) {
  m_hObject = ::CreateMutex(security, initiallyOwn, name);
}

BOOL CMutex::Unlock() { return ::ReleaseMutex(m_hObject); }

CSemaphore::CSemaphore(LONG initialCount, LONG maxCount, LPCSTR name, LPSECURITY_ATTRIBUTES security) {
  m_hObject = ::CreateSemaphore(security, initialCount, maxCount, name);
}

BOOL CSemaphore::Unlock() { return Unlock(1, nullptr); }
BOOL CSemaphore::Unlock(LONG count, LONG* previousCount) {
  return ::ReleaseSemaphore(m_hObject, count, previousCount);
}

CCriticalSection::CCriticalSection() { InitializeCriticalSection(&m_sect); }
CCriticalSection::~CCriticalSection() { DeleteCriticalSection(&m_sect); }

// The timeout is ignored; the call blocks until the section is free.
BOOL CCriticalSection::Lock(DWORD) {
  EnterCriticalSection(&m_sect);
  return TRUE;
}

BOOL CCriticalSection::Unlock() {
  LeaveCriticalSection(&m_sect);
  return TRUE;
}

CSingleLock::CSingleLock(CSyncObject* object, BOOL initialLock) : m_object(object) {
  if (initialLock) Lock();
}

CSingleLock::~CSingleLock() { Unlock(); }

BOOL CSingleLock::Lock(DWORD timeout) {
  if (!m_locked && m_object) m_locked = m_object->Lock(timeout);
  return m_locked;
}

BOOL CSingleLock::Unlock() {
  // A failed release leaves m_locked set, so a later Unlock tries again.
  if (m_locked && m_object) m_locked = !m_object->Unlock();
  return !m_locked;
}

namespace {

std::recursive_mutex& GlobalLock(int lockType) {
  // Never deleted, so the locks outlast static destructors; being recursive, they let one thread
  // nest calls.
  static std::recursive_mutex* locks = new std::recursive_mutex[CRIT_MAX];
  return locks[(lockType >= 0 && lockType < CRIT_MAX) ? lockType : 0];
}

}  // namespace

void AfxLockGlobals(int lockType) { GlobalLock(lockType).lock(); }
void AfxUnlockGlobals(int lockType) { GlobalLock(lockType).unlock(); }
