#pragma once
// A wait on kernel objects, for the waits of the kernel's own sources
// (WaitForMultipleObjects, MsgWaitForMultipleObjects). Not for use outside
// src/platform/kernel.
#include "platform/kernel/WinSync.h"
#include "platform/kernel/WinWaiter.h"

#include <memory>
#include <vector>

namespace platform::sync {

struct WaitState;

// Registers the calling thread's waiter with each object for its lifetime,
// so that every change of one of them signals it.
class ObjectWait {
 public:
  ObjectWait(DWORD count, const HANDLE* handles, bool waitAll);
  ~ObjectWait();
  ObjectWait(const ObjectWait&) = delete;
  ObjectWait& operator=(const ObjectWait&) = delete;

  // False (with the last error set) for a bad handle or count.
  bool Valid() const { return m_valid; }
  // WAIT_OBJECT_0 (+ index) or WAIT_ABANDONED (+ index) when the wait is
  // satisfied now, taking what it takes from the objects; else WAIT_TIMEOUT.
  DWORD TryAcquire();

 private:
  std::unique_ptr<WaitState> m_state;
  bool m_valid = false;
};

}  // namespace platform::sync
