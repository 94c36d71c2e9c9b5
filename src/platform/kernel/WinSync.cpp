/*
 * Provides critical sections and the handle-based events, mutexes, semaphores and thread objects,
 * with the waits on them. Handles lead to shared objects in one table under one lock, and a second
 * table finds named objects again. A wait registers the thread's waiter with each object, tries to
 * take them, and sleeps between tries; a successful change signals the waiters, which then try
 * again. Each thread also records the mutexes it has taken, so that those still held at its end
 * can be marked abandoned.
 */
#include "platform/kernel/WinSync.h"

#include "platform/kernel/SyncInternal.h"

#include "platform/kernel/WinError.h"
#include "platform/kernel/WinMessages.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// The same thread may enter again, and has to leave as many times as it entered.
class RecursiveLock {
 public:
  std::recursive_mutex mutex;
};

}  // namespace platform

namespace {

enum class Kind { Event, Mutex, Semaphore, Thread };

// One structure serves all kinds, so the meaning of a field depends on kind. Once the object is in
// the tables, its fields are read and changed under the kernel lock.
struct KernelObject {
  Kind kind;
  std::string key;  // namespace and name; empty when unnamed
  bool manualReset = false;
  bool signalled = false;
  DWORD owner = 0;  // mutex: owning thread id
  LONG count = 0;   // mutex: recursion; semaphore: count
  LONG maximum = 0;
  DWORD exitCode = STILL_ACTIVE;
  bool abandoned = false;  // mutex: its owner ended without releasing it
  std::uint64_t pulses = 0;      // event: PulseEvent calls so far
  std::uint64_t pulseTaken = 0;  // auto-reset event: the last pulse a waiter took
  // The threads waiting on it, one entry per wait; each change signals them.
  std::vector<std::shared_ptr<platform::Waiter>> waiters;
  std::shared_ptr<void> sharedLock;  // a "Local\\" mutex: held for the user's other processes
};

// Atomic because it is set and read without the kernel lock.
std::atomic<platform::SharedMutexHook> g_sharedMutexHook{nullptr};
constexpr char kSharedPrefix[] = "Local\\";

void SignalWaiters(const KernelObject& o) {
  for (const auto& waiter : o.waiters) waiter->Signal();
}

// All kernel objects share one lock: waits are rare and short, and one lock
// makes waiting on several objects simple. A wait registers the thread's
// waiter with each of its objects; a change signals the object's waiters.
struct Kernel {
  std::mutex mutex;
  // These are the owning references. The names below are weak, so a name does not keep its object
  // alive once the last handle and wait are gone.
  std::map<std::uintptr_t, std::shared_ptr<KernelObject>> handles;
  std::map<std::string, std::weak_ptr<KernelObject>> names;
  // Starting at 1 keeps a null handle from ever being the first one given out.
  std::uintptr_t nextHandle = 1;
};

Kernel& KernelObjects() {
  static Kernel* kernel = new Kernel;  // outlives every thread's exit
  return *kernel;
}

thread_local std::string t_namespace;

// The mutexes a thread has taken; those it still holds when it ends are
// abandoned, and the next wait on them answers WAIT_ABANDONED.
struct OwnedMutexes {
  DWORD self = 0;
  std::vector<std::weak_ptr<KernelObject>> mutexes;
  ~OwnedMutexes() { Abandon(); }
  void Abandon() {
    Kernel& k = KernelObjects();
    std::lock_guard<std::mutex> lock(k.mutex);
    for (auto& weak : mutexes) {
      auto o = weak.lock();
      // The list is not trimmed on release, so it can name mutexes that are gone, free or now
      // owned by another thread; those are passed over.
      if (!o || o->owner != self || o->count == 0) continue;
      o->owner = 0;
      o->count = 0;
      o->abandoned = true;
      // Wakes the waiting threads; the first to take the mutex learns that it was abandoned.
      SignalWaiters(*o);
    }
    mutexes.clear();
  }
};

thread_local OwnedMutexes t_owned;

void NoteOwned(const std::shared_ptr<KernelObject>& mutex, DWORD self) {
  t_owned.self = self;
  auto& list = t_owned.mutexes;
  // Entries of dead mutexes are cleared at each new take, so the list does not grow with every
  // mutex the thread ever used. A mutex taken again is listed once.
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
  for (auto& weak : list)
    if (weak.lock() == mutex) return;
  list.push_back(mutex);
}

HANDLE AddHandle(Kernel& k, std::shared_ptr<KernelObject> object) {
  // Handle values are multiples of 4: the first is 4, the next 8. Numbers are not used again after
  // a close.
  std::uintptr_t value = (k.nextHandle++) << 2;
  k.handles[value] = std::move(object);
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> Find(Kernel& k, HANDLE handle) {
  auto it = k.handles.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == k.handles.end()) return nullptr;
  return it->second;
}

// The separator keeps the two parts apart: namespace "ab" with name "c" and namespace "a" with
// name "bc" give different keys.
std::string NameKey(LPCSTR name) { return t_namespace + '\x01' + name; }

// Finds the live object of that name; set *wrongKind when another kind holds it.
std::shared_ptr<KernelObject> FindNamed(Kernel& k, const std::string& key, Kind kind, bool* wrongKind) {
  *wrongKind = false;
  auto it = k.names.find(key);
  if (it == k.names.end()) return nullptr;
  auto object = it->second.lock();
  if (!object) {
    // The object died with its last reference and left its name behind. Dropping the entry here
    // frees the name for a new object of any kind.
    k.names.erase(it);
    return nullptr;
  }
  if (object->kind != kind) {
    *wrongKind = true;
    return nullptr;
  }
  return object;
}

// Create-or-open for named kinds. init fills a fresh object.
template <class Init>
HANDLE CreateNamed(Kind kind, LPCSTR name, Init init) {
  Kernel& k = KernelObjects();
  std::lock_guard<std::mutex> lock(k.mutex);
  if (name && *name) {
    bool wrongKind = false;
    std::string key = NameKey(name);
    if (auto existing = FindNamed(k, key, kind, &wrongKind)) {
      // The caller still gets a valid handle, a new one to the same object. init is not run, so
      // the arguments for the initial state have no effect.
      SetLastError(ERROR_ALREADY_EXISTS);
      return AddHandle(k, existing);
    }
    if (wrongKind) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    auto object = std::make_shared<KernelObject>();
    object->kind = kind;
    object->key = key;
    init(*object);
    k.names[key] = object;
    // Cleared on success, so a caller can tell a fresh object from an existing one by the last
    // error.
    SetLastError(ERROR_SUCCESS);
    return AddHandle(k, object);
  }
  auto object = std::make_shared<KernelObject>();
  object->kind = kind;
  init(*object);
  SetLastError(ERROR_SUCCESS);
  return AddHandle(k, object);
}

HANDLE OpenNamed(Kind kind, LPCSTR name) {
  Kernel& k = KernelObjects();
  std::lock_guard<std::mutex> lock(k.mutex);
  bool wrongKind = false;
  auto object = (name && *name) ? FindNamed(k, NameKey(name), kind, &wrongKind) : nullptr;
  if (!object) {
    // A name held by another kind is told apart from a name that is not there. A null or empty
    // name counts as not found.
    SetLastError(wrongKind ? ERROR_INVALID_HANDLE : ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return AddHandle(k, object);
}

// Runs change on the object of the handle when it is of the kind.
template <class Change>
BOOL Modify(HANDLE handle, Kind kind, Change change) {
  Kernel& k = KernelObjects();
  std::lock_guard<std::mutex> lock(k.mutex);
  auto object = Find(k, handle);
  if (!object || object->kind != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A change that returns false must set the last error itself; no waiter is woken then.
  if (!change(*object)) return FALSE;
  SignalWaiters(*object);
  return TRUE;
}

// pulsesAtStart: the event's pulse count when the wait began; a pulse since
// then releases a manual-reset event's waiters and one waiter of an
// auto-reset event.
bool IsSignalled(const KernelObject& o, DWORD self, std::uint64_t pulsesAtStart) {
  switch (o.kind) {
    case Kind::Event:
      // Say a wait began at pulse count 2 and PulseEvent makes it 3. A manual-reset event now
      // passes every such wait. An auto-reset event passes the first, which sets pulseTaken to 3,
      // and the others keep waiting.
      return o.signalled || (o.pulses > pulsesAtStart && (o.manualReset || o.pulseTaken < o.pulses));
    // The owner passes as well, which is what lets a thread take its own mutex again.
    case Kind::Mutex: return o.owner == 0 || o.owner == self;
    case Kind::Semaphore: return o.count > 0;
    default: return o.signalled;
  }
}

// Takes what a successful wait takes from the object; true when it was an
// abandoned mutex.
bool Acquire(const std::shared_ptr<KernelObject>& object, DWORD self) {
  KernelObject& o = *object;
  bool abandoned = false;
  switch (o.kind) {
    case Kind::Event:
      if (!o.manualReset) {
        // Checked before signalled is cleared: a set event gives up its signal and leaves an
        // unused pulse for another waiter. Only a wait let through by the pulse alone marks it as
        // taken.
        if (!o.signalled) o.pulseTaken = o.pulses;
        o.signalled = false;
      }
      break;
    case Kind::Mutex:
      o.owner = self;
      ++o.count;
      abandoned = o.abandoned;
      // Cleared on the first take, so just one wait reports the abandonment.
      o.abandoned = false;
      NoteOwned(object, self);
      break;
    case Kind::Semaphore:
      --o.count;
      break;
    case Kind::Thread:
      break;
  }
  return abandoned;
}

}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION cs) { cs->lock = new platform::RecursiveLock; }
void EnterCriticalSection(LPCRITICAL_SECTION cs) { cs->lock->mutex.lock(); }
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) { return cs->lock->mutex.try_lock() ? TRUE : FALSE; }
void LeaveCriticalSection(LPCRITICAL_SECTION cs) { cs->lock->mutex.unlock(); }
void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
  delete cs->lock;
  cs->lock = nullptr;
}

HANDLE CreateEvent(LPVOID, BOOL manualReset, BOOL initialState, LPCSTR name) {
  return CreateNamed(Kind::Event, name, [&](KernelObject& o) {
    o.manualReset = manualReset != FALSE;
    o.signalled = initialState != FALSE;
  });
}

HANDLE OpenEvent(DWORD, BOOL, LPCSTR name) { return OpenNamed(Kind::Event, name); }

BOOL SetEvent(HANDLE event) {
  // The assignment also yields true, which tells Modify to signal the waiters.
  return Modify(event, Kind::Event, [](KernelObject& o) { return o.signalled = true; });
}

BOOL ResetEvent(HANDLE event) {
  return Modify(event, Kind::Event, [](KernelObject& o) {
    o.signalled = false;
    return true;
  });
}

// Releases the threads waiting at that moment (one of them for an
// auto-reset event) and leaves the event reset.
BOOL PulseEvent(HANDLE event) {
  return Modify(event, Kind::Event, [](KernelObject& o) {
    // The event stays reset, so only the pulse count lets waiters through. A wait that begins
    // later copies the new count and is not released by this pulse.
    o.signalled = false;
    ++o.pulses;
    return true;
  });
}

HANDLE CreateMutex(LPVOID, BOOL initialOwner, LPCSTR name) {
  DWORD self = GetCurrentThreadId();
  bool owned = false;
  bool heldElsewhere = false;
  auto hook = g_sharedMutexHook.load();
  // sizeof counts the terminating zero, so the prefix is 7 - 1 = 6 characters long.
  bool shared = hook && name && std::strncmp(name, kSharedPrefix, sizeof kSharedPrefix - 1) == 0;
  HANDLE h = CreateNamed(Kind::Mutex, name, [&](KernelObject& o) {
    // Runs only when the mutex is new in this process, with the name after the prefix. The lock it
    // returns lives in the object, so it goes when the object does.
    if (shared) o.sharedLock = hook(name + sizeof kSharedPrefix - 1, &heldElsewhere);
    if (initialOwner) {
      o.owner = self;
      o.count = 1;
      owned = true;
    }
  });
  // Recording ownership needs the shared pointer, which the initialiser did not have, so the
  // object is found again by its handle. Opening an existing mutex leaves owned false: the caller
  // has not taken it.
  if (owned) {
    Kernel& k = KernelObjects();
    std::lock_guard<std::mutex> lock(k.mutex);
    NoteOwned(Find(k, h), self);
  }
  // Has to follow CreateNamed, which sets the last error to success for an object new to this
  // process.
  if (h && heldElsewhere) SetLastError(ERROR_ALREADY_EXISTS);
  return h;
}

HANDLE OpenMutex(DWORD, BOOL, LPCSTR name) { return OpenNamed(Kind::Mutex, name); }

BOOL ReleaseMutex(HANDLE mutex) {
  DWORD self = GetCurrentThreadId();
  return Modify(mutex, Kind::Mutex, [&](KernelObject& o) {
    if (o.owner != self || o.count == 0) {
      SetLastError(ERROR_NOT_OWNER);
      return false;
    }
    // A mutex taken twice needs two releases; only the second makes it free for others.
    if (--o.count == 0) o.owner = 0;
    return true;
  });
}

HANDLE CreateSemaphore(LPVOID, LONG initialCount, LONG maximumCount, LPCSTR name) {
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateNamed(Kind::Semaphore, name, [&](KernelObject& o) {
    o.count = initialCount;
    o.maximum = maximumCount;
  });
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount) {
  return Modify(semaphore, Kind::Semaphore, [&](KernelObject& o) {
    // Written as a subtraction so the sum cannot overflow. With a maximum of 10 and a count of 8,
    // releasing 3 is refused because 8 > 7, and the count stays as it was.
    if (releaseCount <= 0 || o.count > o.maximum - releaseCount) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    if (previousCount) *previousCount = o.count;
    o.count += releaseCount;
    return true;
  });
}

namespace platform::sync {

struct WaitState {
  DWORD self = 0;
  bool waitAll = false;
  std::shared_ptr<platform::Waiter> waiter;
  // Strong references, so closing a handle during the wait does not destroy the object under it.
  std::vector<std::shared_ptr<KernelObject>> held;
  std::vector<std::uint64_t> pulses;  // each event's pulse count when the wait began
};

ObjectWait::ObjectWait(DWORD count, const HANDLE* handles, bool waitAll) : m_state(std::make_unique<WaitState>()) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return;
  }
  WaitState& w = *m_state;
  w.self = GetCurrentThreadId();
  w.waitAll = waitAll;
  w.waiter = platform::ThreadWaiter();
  Kernel& k = KernelObjects();
  std::lock_guard<std::mutex> lock(k.mutex);
  for (DWORD i = 0; i < count; ++i) {
    // All handles are resolved before any waiter is registered, so a bad one leaves nothing to
    // undo.
    auto object = Find(k, handles[i]);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      w.held.clear();
      return;
    }
    w.held.push_back(std::move(object));
  }
  for (auto& o : w.held) {
    w.pulses.push_back(o->pulses);
    o->waiters.push_back(w.waiter);
  }
  m_valid = true;
}

ObjectWait::~ObjectWait() {
  if (!m_valid) return;
  Kernel& k = KernelObjects();
  std::lock_guard<std::mutex> lock(k.mutex);
  for (auto& o : m_state->held) {
    // Removes a single entry, because the same waiter can be listed more than once, for a repeated
    // handle or an outer wait of this thread.
    auto it = std::find(o->waiters.begin(), o->waiters.end(), m_state->waiter);
    if (it != o->waiters.end()) o->waiters.erase(it);
  }
}

DWORD ObjectWait::TryAcquire() {
  WaitState& w = *m_state;
  Kernel& k = KernelObjects();
  std::lock_guard<std::mutex> lock(k.mutex);
  DWORD count = static_cast<DWORD>(w.held.size());
  // Everything is tested before anything is taken, under one lock. If one object is not ready,
  // none of the others is touched.
  if (w.waitAll) {
    for (DWORD i = 0; i < count; ++i)
      if (!IsSignalled(*w.held[i], w.self, w.pulses[i])) return WAIT_TIMEOUT;
    bool abandoned = false;
    // Acquire stands on the left of the or, so it runs for every object even after one was found
    // abandoned.
    for (auto& o : w.held) abandoned = Acquire(o, w.self) || abandoned;
    return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
  }
  // The lowest ready index wins and only that object is taken: if 1 and 2 are ready, the result is
  // WAIT_OBJECT_0 + 1, or WAIT_ABANDONED + 1 for an abandoned mutex.
  for (DWORD i = 0; i < count; ++i)
    if (IsSignalled(*w.held[i], w.self, w.pulses[i]))
      return (Acquire(w.held[i], w.self) ? WAIT_ABANDONED : WAIT_OBJECT_0) + i;
  return WAIT_TIMEOUT;
}

}  // namespace platform::sync

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD ms) {
  // The waiter is registered before the first try, so a change between a try and the sleep still
  // signals it.
  platform::sync::ObjectWait wait(count, objects, waitAll != FALSE);
  if (!wait.Valid()) return WAIT_FAILED;
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    DWORD result = wait.TryAcquire();
    if (result != WAIT_TIMEOUT) return result;
    std::int64_t left = -1;
    if (ms != INFINITE) {
      auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      left = static_cast<std::int64_t>(ms) - waited.count();
      if (left <= 0) return WAIT_TIMEOUT;
    }
    // Waking only means that something may have changed, and another thread may have been quicker,
    // so the loop tries again with the time that is left.
    platform::WaitOnce(left);
  }
}

DWORD WaitForSingleObject(HANDLE object, DWORD ms) { return WaitForMultipleObjects(1, &object, FALSE, ms); }

BOOL CloseHandle(HANDLE object) {
  Kernel& k = KernelObjects();
  std::lock_guard<std::mutex> lock(k.mutex);
  auto it = k.handles.find(reinterpret_cast<std::uintptr_t>(object));
  if (it == k.handles.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Drops this handle only. The object lives on while another handle or a running wait refers to
  // it.
  k.handles.erase(it);
  return TRUE;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
  Kernel& k = KernelObjects();
  std::lock_guard<std::mutex> lock(k.mutex);
  auto object = Find(k, thread);
  if (!object || object->kind != Kind::Thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Reads STILL_ACTIVE until EndThreadObject has stored the real code.
  if (exitCode) *exitCode = object->exitCode;
  return TRUE;
}

namespace platform {

void SetSharedMutexHook(SharedMutexHook hook) { g_sharedMutexHook = hook; }

// Applies to names this thread creates or opens from now on; existing objects keep their keys.
void SetObjectNamespace(const std::string& name) { t_namespace = name; }
std::string ObjectNamespace() { return t_namespace; }

HANDLE DuplicateObjectHandle(HANDLE handle) {
  Kernel& k = KernelObjects();
  std::lock_guard<std::mutex> lock(k.mutex);
  auto object = Find(k, handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The new handle has its own value and is closed separately from the first.
  return AddHandle(k, object);
}

HANDLE CreateThreadObject() {
  return CreateNamed(Kind::Thread, nullptr, [](KernelObject&) {});
}

void AbandonOwnedMutexes() { t_owned.Abandon(); }

void EndThreadObject(HANDLE thread, DWORD exitCode) {
  Modify(thread, Kind::Thread, [&](KernelObject& o) {
    // Code and signal are set under one lock, so a woken waiter finds the final code. Waits take
    // nothing from a thread object, so it stays signalled.
    o.exitCode = exitCode;
    return o.signalled = true;
  });
}

}  // namespace platform
