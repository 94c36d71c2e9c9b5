#include "platform/kernel/WinWaiter.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

Waiter::Waiter() : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Waiter::~Waiter() {
  if (m_fd >= 0) ::close(m_fd);
}

namespace {
bool IsCallingThreads(const Waiter* waiter);
}  // namespace

void Waiter::Signal() {
  // The owner signals itself only between two waits: its next wait only
  // looks, as it would at a written signal, and no one need be woken.
  if (IsCallingThreads(this)) {
    m_selfSignalled = true;
    return;
  }
  // One write stands for every signal until the owner takes it.
  if (m_written.exchange(true)) return;
  // A spinning owner sees the flag: it looks at it once more after it
  // stops spinning, so a signal that finds it spinning is never lost.
  if (m_spinning.load()) return;
  std::uint64_t one = 1;
  [[maybe_unused]] ssize_t r = ::write(m_fd, &one, sizeof one);
}

bool Waiter::TakeSelfSignal() {
  bool was = m_selfSignalled;
  m_selfSignalled = false;
  return was;
}

void Waiter::Drain() {
  std::uint64_t count;
  [[maybe_unused]] ssize_t r = ::read(m_fd, &count, sizeof count);
  // Cleared after the read: a signal that skipped its write in between made
  // its change before this, and the owner looks at it after this wait.
  m_written = false;
}

void Waiter::TakeUnwritten() {
  // A write still on its way lands after this and only makes the next wait
  // look once more.
  m_written = false;
}

void Waiter::Hand(int fd, short events, WatchCallback onReady) {
  {
    std::lock_guard<std::mutex> lock(m_handMutex);
    m_handedWatches.push_back(Handed{fd, events, std::move(onReady)});
    m_handed = true;
  }
  Signal();
}

std::vector<Waiter::Handed> Waiter::TakeHanded() {
  std::vector<Handed> taken;
  if (!m_handed) return taken;
  std::lock_guard<std::mutex> lock(m_handMutex);
  taken.swap(m_handedWatches);
  m_handed = false;
  return taken;
}

namespace {

struct Watch {
  WatchId id;
  int fd;
  short events;
  WatchCallback onReady;
  bool everyWait = false;  // handed by another thread: served in every wait
};

using SteadyClock = std::chrono::steady_clock;

struct ThreadWait {
  std::shared_ptr<Waiter> waiter;
  std::vector<Watch> watches;
  // The last look of the thread at its queue or wait served every watch.
  bool watchesJustServed = false;
  // When the thread last found work in a wait or look; zero after a wait
  // that ended by its time-out.
  SteadyClock::time_point servedAt{};
  // Spins in a row that found nothing, waits since the last spin while
  // they are many, and the setting they were counted under.
  int spinMisses = 0;
  int waitsSinceSpin = 0;
  int spinGeneration = 0;
};

thread_local ThreadWait t_wait;
thread_local WatchId t_watchBase = 0;

bool IsCallingThreads(const Waiter* waiter) { return t_wait.waiter.get() == waiter; }

WatchId NextWatchId() {
  // Ids need only be unique per thread: the thread's own list holds them.
  return ++t_watchBase;
}

void TakeHandedWatches() {
  if (!t_wait.waiter) return;
  for (Waiter::Handed& h : t_wait.waiter->TakeHanded())
    t_wait.watches.push_back(Watch{NextWatchId(), h.fd, h.events, std::move(h.onReady), true});
}

// Calls the callbacks of the watches whose entries in fds are ready; fds
// holds the watches from index first on, in the order of ids.
int RunCallbacks(const std::vector<pollfd>& fds, std::size_t first, const std::vector<WatchId>& ids) {
  int ran = 0;
  for (std::size_t i = first; i < fds.size(); ++i) {
    if (!fds[i].revents) continue;
    WatchId id = ids[i - first];
    // The callback may unwatch itself or others: look it up each time.
    auto it = std::find_if(t_wait.watches.begin(), t_wait.watches.end(), [&](const Watch& w) { return w.id == id; });
    if (it == t_wait.watches.end()) continue;
    WatchCallback callback = it->onReady;
    callback(fds[i].fd, fds[i].revents);
    ++ran;
  }
  return ran;
}

// How recent the work must be for a wait to spin first.
constexpr auto kJustServed = std::chrono::milliseconds(10);

int SpinSetting() {
  const char* text = std::getenv("ZEL_WAIT_SPIN_US");
  if (!text || !*text) return kDefaultWaitSpinMicros;
  return std::max(0, std::atoi(text));
}

std::atomic<int> g_spinMicros{-1};
std::atomic<int> g_spinGeneration{0};

// A thread whose spins keep finding nothing (its work does not come back
// within the spin) spins only at one wait in kBackOffEvery, to notice
// when it does again.
constexpr int kMissesBeforeBackOff = 4;
constexpr int kBackOffEvery = 16;

bool JustServed() {
  return t_wait.servedAt != SteadyClock::time_point{} && SteadyClock::now() - t_wait.servedAt < kJustServed;
}

// How long this wait may spin, in microseconds.
int SpinBudget() {
  const int micros = WaitSpinMicros();
  if (micros == 0) return 0;
  const int generation = g_spinGeneration.load();
  if (generation != t_wait.spinGeneration) {
    t_wait.spinGeneration = generation;
    t_wait.spinMisses = 0;
  }
  if (t_wait.spinMisses < kMissesBeforeBackOff) return micros;
  if (++t_wait.waitsSinceSpin < kBackOffEvery) return 0;
  t_wait.waitsSinceSpin = 0;
  return micros;
}

void CountSpin(bool found) {
  if (found) {
    t_wait.spinMisses = 0;
  } else if (t_wait.spinMisses < kMissesBeforeBackOff) {
    ++t_wait.spinMisses;
  }
}

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
}

// Looks at the waiter and the descriptors without blocking until one of
// them has something or the spin's time is up. Answers poll's answer when
// a descriptor was found ready (fds filled), 0 when only the waiter was
// signalled, -1 when nothing came.
int Spin(Waiter& waiter, std::vector<pollfd>& fds, int micros) {
  const auto end = SteadyClock::now() + std::chrono::microseconds(micros);
  int found = -1;
  waiter.SetSpinning(true);
  do {
    int r = ::poll(fds.data(), fds.size(), 0);
    if (r > 0) {
      found = r;
      break;
    }
    // Between two polls the flag alone, which a signal sets at once. A
    // thread this one has just woken may have been queued on this
    // processor: it runs first.
    for (int i = 0; i < 16 && !waiter.Signalled(); ++i) CpuRelax();
    if (!waiter.Signalled()) sched_yield();
    if (waiter.Signalled()) {
      found = 0;
      break;
    }
  } while (SteadyClock::now() < end);
  waiter.SetSpinning(false);
  // A signal given as the spin ended, which found the owner still spinning
  // and so wrote nothing.
  if (found < 0 && waiter.Signalled()) found = 0;
  return found;
}

int PollFor(std::vector<pollfd>& fds, std::int64_t timeoutMs) {
  int ms = timeoutMs < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(timeoutMs, 0x7FFFFFFF));
  for (;;) {
    int r = ::poll(fds.data(), fds.size(), ms);
    if (r >= 0 || errno != EINTR) return r;
  }
}

}  // namespace

std::shared_ptr<Waiter> ThreadWaiter() {
  if (!t_wait.waiter) t_wait.waiter = std::make_shared<Waiter>();
  return t_wait.waiter;
}

void AdoptWaiter(std::shared_ptr<Waiter> waiter) { t_wait.waiter = std::move(waiter); }

void SetWaitSpinMicros(int micros) {
  g_spinMicros = std::max(0, micros);
  ++g_spinGeneration;
}

int WaitSpinMicros() {
  int micros = g_spinMicros.load();
  if (micros < 0) {
    int read = SpinSetting();
    // A setting made meanwhile stands.
    g_spinMicros.compare_exchange_strong(micros, read);
    micros = g_spinMicros.load();
  }
  return micros;
}

void WaitOnce(std::int64_t timeoutMs, std::vector<WaitFd>* extra, bool runWatches) {
  Waiter& waiter = *ThreadWaiter();
  std::vector<pollfd> fds;
  fds.push_back({waiter.Descriptor(), POLLIN, 0});
  std::size_t extraCount = extra ? extra->size() : 0;
  for (std::size_t i = 0; i < extraCount; ++i) fds.push_back({(*extra)[i].fd, (*extra)[i].events, 0});
  std::vector<WatchId> ids;
  TakeHandedWatches();
  for (const Watch& w : t_wait.watches) {
    if (!runWatches && !w.everyWait) continue;
    fds.push_back({w.fd, w.events, 0});
    ids.push_back(w.id);
  }
  // A signal already given (by the thread itself, or by another whose write
  // may still be on its way) ends the wait at once. The thread's own
  // signal is work it has just done: that wait leaves it not idle.
  const bool selfSignalled = waiter.TakeSelfSignal();
  std::int64_t limit = selfSignalled || waiter.Signalled() ? 0 : timeoutMs;
  const bool mayBlock = limit != 0;
  int ready = -1;
  if (limit != 0 && JustServed()) {
    // The spin is part of the wait: never longer than its time-out.
    std::int64_t micros = SpinBudget();
    if (limit > 0) micros = std::min(micros, limit * 1000);
    if (micros > 0) {
      const auto start = SteadyClock::now();
      ready = Spin(waiter, fds, static_cast<int>(micros));
      CountSpin(ready >= 0);
      if (limit > 0)
        limit = std::max<std::int64_t>(
            0, limit - std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count());
    }
  }
  if (ready == 0) ready = PollFor(fds, 0);
  if (ready < 0) ready = PollFor(fds, limit);
  const bool signalled = fds[0].revents || waiter.Signalled();
  // A signal that found the owner spinning wrote nothing: nothing to read.
  if (fds[0].revents) waiter.Drain();
  else if (signalled) waiter.TakeUnwritten();
  for (std::size_t i = 0; i < extraCount; ++i) (*extra)[i].revents = fds[1 + i].revents;
  RunCallbacks(fds, 1 + extraCount, ids);
  t_wait.watchesJustServed = runWatches;
  // Only a wait that could block and found nothing makes the thread idle.
  if (signalled || selfSignalled || ready > 0) t_wait.servedAt = SteadyClock::now();
  else if (mayBlock) t_wait.servedAt = SteadyClock::time_point{};
}

WatchId WatchDescriptor(int fd, short events, WatchCallback onReady) {
  if (fd < 0 || !onReady) return 0;
  WatchId id = NextWatchId();
  t_wait.watches.push_back(Watch{id, fd, events, std::move(onReady)});
  return id;
}

void UnwatchDescriptor(WatchId id) {
  auto& list = t_wait.watches;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Watch& w) { return w.id == id; }), list.end());
}

int RunReadyWatches(bool unlessJustServed) {
  if (unlessJustServed && t_wait.watchesJustServed) {
    t_wait.watchesJustServed = false;
    return 0;
  }
  t_wait.watchesJustServed = unlessJustServed;
  TakeHandedWatches();
  if (t_wait.watches.empty()) return 0;
  std::vector<pollfd> fds;
  std::vector<WatchId> ids;
  for (const Watch& w : t_wait.watches) {
    fds.push_back({w.fd, w.events, 0});
    ids.push_back(w.id);
  }
  if (PollFor(fds, 0) <= 0) return 0;
  int ran = RunCallbacks(fds, 0, ids);
  if (ran > 0) t_wait.servedAt = SteadyClock::now();
  return ran;
}

}  // namespace platform
