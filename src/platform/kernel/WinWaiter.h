#pragma once
// One wait per thread.
//
// Every thread that waits (for its queue, for kernel objects, in a blocking
// socket call) has one waiter, an event descriptor that anything able to
// wake the thread signals: posting and sending to its queue, a change of a
// kernel object it waits on, the clock, a socket closed under a blocking
// call. The thread checks what it waits for, then waits once; a signal that
// comes in between is kept, so nothing is lost, and a signal that finds
// nothing new only costs one more look.
//
// Later backends (the display's event source, the inter-program sockets)
// join the same wait with WatchDescriptor: the descriptor is polled
// together with the waiter whenever the thread waits for messages
// (GetMessage, WaitMessage, MsgWaitForMultipleObjects) or looks for them
// (PeekMessage), and its callback runs on that thread, before the queue is
// looked at again. Readiness is level-triggered: the callback must read
// what is ready (and typically posts or dispatches what it read), or
// unwatch the descriptor. Blocking calls that are not message loops
// (SendMessage, WaitForSingleObject, a blocking recv) do not run callbacks,
// except those of descriptors handed to the thread by Waiter::Hand, which
// join every wait of the thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/kernel/WinTypes.h"

namespace platform {

using WatchCallback = std::function<void(int fd, short revents)>;

class Waiter {
 public:
  Waiter();
  ~Waiter();
  Waiter(const Waiter&) = delete;
  Waiter& operator=(const Waiter&) = delete;

  // Any thread, any time: the owner's current or next wait returns.
  void Signal();
  // The descriptor that is readable while a signal is pending.
  int Descriptor() const { return m_fd; }
  // Takes a pending signal, if any.
  void Drain();
  // Takes a given signal, with a read only when it was written.
  void Take();
  // The owner's thread: answers and takes a signal it gave itself.
  bool TakeSelfSignal();
  // Whether a signal is given and not yet taken (written or not).
  bool Signalled() const { return m_signalled.load(); }
  // The owner's thread: while it is awake (working or spinning, anything
  // but blocked on the descriptor), a signal only sets the flag the owner
  // looks at before it blocks, with no write. A waiter starts asleep.
  void SetAwake(bool awake) { m_awake.store(awake); }
  // Whether the owner spins before a wait now (for those who answer it).
  void SetSpinning(bool spinning) { m_spinning.store(spinning, std::memory_order_relaxed); }
  bool Spinning() const { return m_spinning.load(std::memory_order_relaxed); }
  // The owner's thread, just before it blocks on the descriptor: no longer
  // awake, and whether a signal came that wrote nothing (then it must not
  // block).
  bool FallAsleep() {
    m_awake.store(false);
    return m_signalled.load();
  }
  // Any thread: fd joins every wait of the waiter's thread from its next
  // wait on, message loop or not, and onReady runs there when fd is ready;
  // it stays watched for the thread's life. onReady may run in any wait of
  // the thread, so it only takes locks of its own and posts. serveNow,
  // when given, serves fd without waiting and answers whether anything
  // was ready: the looks that do not block call it instead of polling fd.
  // Neither watches nor unwatches a descriptor.
  void Hand(int fd, short events, WatchCallback onReady, std::function<bool()> serveNow = nullptr);

  struct Handed {
    int fd;
    short events;
    WatchCallback onReady;
    std::function<bool()> serveNow;
  };
  // The owner's waits take what was handed to it.
  std::vector<Handed> TakeHanded();

 private:
  int m_fd;
  std::atomic<bool> m_signalled{false};  // a signal given (written unless the owner was awake), not yet taken
  std::atomic<bool> m_wrote{false};      // that signal was written (set before the write)
  std::atomic<bool> m_awake{false};
  std::atomic<bool> m_spinning{false};
  bool m_selfSignalled = false;        // only the owner's thread reads or writes it
  std::atomic<bool> m_handed{false};
  std::mutex m_handMutex;
  std::vector<Handed> m_handedWatches;
};

// The calling thread's waiter, made on first need. Other threads keep it
// (shared) to signal it, also after the thread has ended.
std::shared_ptr<Waiter> ThreadWaiter();
// Makes waiter the calling thread's waiter (a queue prepared for a thread
// before it ran brings its own).
void AdoptWaiter(std::shared_ptr<Waiter> waiter);
// The waiter of the thread that owns hwnd; null when it is no window. Any
// thread (defined with the thread queues).
std::shared_ptr<Waiter> WindowWaiter(HWND hwnd);

// Readiness in poll(2)'s bits: POLLIN, POLLOUT, POLLERR, POLLHUP, ...
struct WaitFd {
  int fd;
  short events;
  short revents;
};

// A thread that has just served work (its last wait ended for a signal or
// a ready descriptor, or a look ran watched descriptors' callbacks, less
// than 10 ms ago) looks again and again without blocking before it blocks
// (never past the wait's time-out): what is answered within that time then
// costs no sleep and wake-up of the thread, a costly hand-off between
// processors. The spin lasts twice the time the thread's work has lately
// taken to come back (learned from every wait that could block, spun or
// slept), at least WaitSpinMicros and at most WaitSpinCeilingMicros, so
// that a trip slower than the least spin does not make every thread sleep
// and so every trip slower still. An idle thread, woken by its time-out
// alone, blocks at once; a thread whose last four waits' work did not come
// back within the ceiling spins only at every sixteenth wait, until one
// comes back within it. 0: never spin. The least spin is
// kDefaultWaitSpinMicros, or $ZEL_WAIT_SPIN_US when set at the first wait
// of the process; the ceiling kDefaultWaitSpinCeilingMicros, or
// $ZEL_WAIT_SPIN_MAX_US (never below the least spin).
constexpr int kDefaultWaitSpinMicros = 100;
constexpr int kDefaultWaitSpinCeilingMicros = 500;
// A negative ceiling: the default.
void SetWaitSpinMicros(int micros, int ceilingMicros = -1);
int WaitSpinMicros();
int WaitSpinCeilingMicros();

// What the calling thread's waits have done, for tests and benchmarks.
struct WaitCounts {
  long spins = 0;   // waits that spun before they blocked or found work
  long blocks = 0;  // waits that blocked in the system
  long polls = 0;   // system polls of the waits and looks, blocking or not
};
WaitCounts ThreadWaitCounts();
// How long the calling thread's next spin may last, from what it learned.
int LearnedWaitSpinMicros();

// The calling thread waits once: until its waiter is signalled, one of
// extra is ready (revents filled), or timeoutMs real milliseconds pass
// (negative: no limit). The signal is taken. With runWatches, the thread's
// watched descriptors join the wait and the callbacks of those that are
// ready run before the answer.
void WaitOnce(std::int64_t timeoutMs, std::vector<WaitFd>* extra = nullptr, bool runWatches = false);

using WatchId = std::uint64_t;
// Adds fd to the calling thread's wait for events; onReady runs on this
// thread when it is ready. Answers an id for UnwatchDescriptor (0 on a bad
// descriptor). The descriptor stays the caller's to close, after unwatching.
WatchId WatchDescriptor(int fd, short events, WatchCallback onReady);
// From the thread that watched it; also from inside its own callback.
void UnwatchDescriptor(WatchId id);
// Runs the callbacks of the calling thread's watched descriptors that are
// ready now, without waiting. Answers how many ran. With unlessJustServed,
// for the looks of a message loop: nothing is done when the thread's last
// look or wait served the watches, and no look is skipped twice in a row,
// so that a loop that only looks still serves them at every other look.
int RunReadyWatches(bool unlessJustServed = false);

}  // namespace platform
