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
  if (m_signalled.exchange(true)) return;
  // An awake owner looks at the flag before it blocks (FallAsleep), so a
  // signal that finds it awake is never lost: the owner's store and load
  // and these two are all sequentially consistent, and of the two loads at
  // least one sees the other side's change.
  if (m_awake.load()) return;
  m_wrote = true;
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
  m_wrote = false;
  [[maybe_unused]] ssize_t r = ::read(m_fd, &count, sizeof count);
  // Cleared after the read: a signal that skipped its write in between made
  // its change before this, and the owner looks at it after this wait.
  m_signalled = false;
}

void Waiter::Take() {
  // A write still on its way (its flag set, its call not yet made) lands
  // after this and only makes the next wait look once more.
  if (m_wrote.load()) {
    Drain();
    return;
  }
  m_signalled = false;
}

void Waiter::Hand(int fd, short events, WatchCallback onReady, std::function<bool()> serveNow) {
  {
    std::lock_guard<std::mutex> lock(m_handMutex);
    m_handedWatches.push_back(Handed{fd, events, std::move(onReady), std::move(serveNow)});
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
  std::function<bool()> serveNow;  // set: looks that do not block call it instead of a poll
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
  // Waits in a row whose work did not come back within the spin's ceiling,
  // waits since the last spin while they are many, how long this thread's
  // work usually takes to come back (microseconds, learned), and the
  // setting they were counted under.
  int spinMisses = 0;
  int waitsSinceSpin = 0;
  std::int64_t comeBackMicros = -1;
  int spinGeneration = 0;
  WaitCounts counts;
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
    t_wait.watches.push_back(Watch{NextWatchId(), h.fd, h.events, std::move(h.onReady), true, std::move(h.serveNow)});
}

// A callback may unwatch itself or others: a watch is looked up each time.
const Watch* FindWatch(WatchId id) {
  auto it = std::find_if(t_wait.watches.begin(), t_wait.watches.end(), [&](const Watch& w) { return w.id == id; });
  return it == t_wait.watches.end() ? nullptr : &*it;
}

// The descriptors of one wait: the waiter's first, then the caller's extra
// ones, then the watches' from watchAt on (ids in the same order). A look
// that does not block needs no look at the waiter's (its flag is set
// before anything is written to it). When every other descriptor is a
// watch that serves itself, the look serves them at once (direct);
// otherwise one poll looks at them all (polled, the indices in fds of
// polledFds), as that costs no more than the poll the others need.
struct WaitSet {
  std::vector<pollfd> fds;
  std::size_t watchAt = 1;
  std::vector<WatchId> ids;
  bool direct = false;
  std::vector<pollfd> polledFds;
  std::vector<std::size_t> polled;
};

void Gather(WaitSet& set, std::vector<WaitFd>* extra, bool runWatches) {
  const std::size_t extraCount = extra ? extra->size() : 0;
  set.fds.reserve(1 + extraCount + t_wait.watches.size());
  set.fds.push_back({t_wait.waiter ? t_wait.waiter->Descriptor() : -1, POLLIN, 0});
  for (std::size_t i = 0; i < extraCount; ++i) set.fds.push_back({(*extra)[i].fd, (*extra)[i].events, 0});
  set.watchAt = set.fds.size();
  bool allServeThemselves = true;
  for (const Watch& w : t_wait.watches) {
    if (!runWatches && !w.everyWait) continue;
    set.fds.push_back({w.fd, w.events, 0});
    set.ids.push_back(w.id);
    allServeThemselves = allServeThemselves && w.serveNow;
  }
  set.direct = extraCount == 0 && !set.ids.empty() && allServeThemselves;
  if (set.direct) return;
  for (std::size_t i = 1; i < set.fds.size(); ++i) {
    set.polledFds.push_back(set.fds[i]);
    set.polled.push_back(i);
  }
}

// Whether a look has anything to look at.
bool HasLooks(const WaitSet& set) { return !set.polledFds.empty() || set.direct; }

// Calls the callbacks of the watches whose entries in the set's
// descriptors are ready, and clears those entries.
int RunCallbacks(WaitSet& set) {
  int ran = 0;
  for (std::size_t i = set.watchAt; i < set.fds.size(); ++i) {
    const short revents = set.fds[i].revents;
    if (!revents) continue;
    set.fds[i].revents = 0;
    const Watch* watch = FindWatch(set.ids[i - set.watchAt]);
    if (!watch) continue;
    WatchCallback callback = watch->onReady;
    callback(set.fds[i].fd, revents);
    ++ran;
  }
  return ran;
}

int PollFor(std::vector<pollfd>& fds, std::int64_t timeoutMs);

// Looks once without blocking: polls the set's polled descriptors (their
// entries in fds filled) and serves its direct watches, whose callbacks
// run now. Answers how many of them were ready (of which *served direct).
int Look(WaitSet& set, int* served = nullptr) {
  int ready = 0, direct = 0;
  if (!set.polledFds.empty()) {
    for (pollfd& p : set.polledFds) p.revents = 0;
    ready = std::max(0, PollFor(set.polledFds, 0));
    for (std::size_t k = 0; k < set.polled.size(); ++k) set.fds[set.polled[k]].revents = set.polledFds[k].revents;
  }
  for (std::size_t i = 0; set.direct && i < set.ids.size(); ++i) {
    const Watch* watch = FindWatch(set.ids[i]);
    if (watch && watch->serveNow()) ++direct;
  }
  if (served) *served = direct;
  return ready + direct;
}

// How recent the work must be for a wait to spin first.
constexpr auto kJustServed = std::chrono::milliseconds(10);

int SettingFromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  return std::max(0, std::atoi(text));
}

std::atomic<int> g_spinMicros{-1};
std::atomic<int> g_spinCeilingMicros{-1};
std::atomic<int> g_spinGeneration{0};

// A thread whose work keeps not coming back within the spin's ceiling
// spins only at one wait in kBackOffEvery; a wait whose work comes back
// within the ceiling, spun or slept, makes it spin at every wait again.
constexpr int kMissesBeforeBackOff = 4;
constexpr int kBackOffEvery = 16;
// A spin lasts this many times the learned come-back time, so that a trip
// a little slower than usual is still caught.
constexpr std::int64_t kSpinHeadroom = 2;
// The learned time moves by a quarter of the distance to each new one.
constexpr std::int64_t kLearnWeight = 4;

std::int64_t SpinCeiling() { return std::max(WaitSpinMicros(), WaitSpinCeilingMicros()); }

bool JustServed() {
  return t_wait.servedAt != SteadyClock::time_point{} && SteadyClock::now() - t_wait.servedAt < kJustServed;
}

// Starts the thread's learning again after a change of the setting.
void FollowSetting() {
  const int generation = g_spinGeneration.load();
  if (generation == t_wait.spinGeneration) return;
  t_wait.spinGeneration = generation;
  t_wait.spinMisses = 0;
  t_wait.waitsSinceSpin = 0;
  t_wait.comeBackMicros = -1;
}

std::int64_t LearnedBudget() {
  const std::int64_t floor = WaitSpinMicros();
  if (t_wait.comeBackMicros < 0) return floor;
  return std::clamp(kSpinHeadroom * t_wait.comeBackMicros, floor, SpinCeiling());
}

// How long this wait may spin, in microseconds.
std::int64_t SpinBudget() {
  if (WaitSpinMicros() == 0) return 0;
  FollowSetting();
  if (t_wait.spinMisses < kMissesBeforeBackOff) return LearnedBudget();
  if (++t_wait.waitsSinceSpin < kBackOffEvery) return 0;
  t_wait.waitsSinceSpin = 0;
  return LearnedBudget();
}

// After a wait that could block: its work came back after micros, or not
// at all (negative).
void LearnComeBack(std::int64_t micros) {
  FollowSetting();
  const std::int64_t ceiling = SpinCeiling();
  if (micros < 0 || micros > ceiling) {
    if (t_wait.spinMisses < kMissesBeforeBackOff) ++t_wait.spinMisses;
    return;
  }
  t_wait.spinMisses = 0;
  std::int64_t& learned = t_wait.comeBackMicros;
  learned = learned < 0 ? micros : learned + (micros - learned) / kLearnWeight;
}

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
}

// A spin gives up its processor at its first look and then at one look in
// this many: often enough for a thread it woke on the same processor to
// run, rarely enough to keep its system calls few.
constexpr unsigned kYieldEvery = 4;

// Looks at the waiter and the descriptors without blocking until one of
// them has something or the spin's time is up. Answers how many
// descriptors were ready (polled ones' entries filled, direct watches
// served) when some were, 0 when only the waiter was signalled, -1 when
// nothing came.
int Spin(Waiter& waiter, WaitSet& set, std::int64_t micros) {
  const auto end = SteadyClock::now() + std::chrono::microseconds(micros);
  int found = -1;
  const bool looks = HasLooks(set);
  unsigned round = 0;
  waiter.SetSpinning(true);
  do {
    int r = looks ? Look(set) : 0;
    if (r > 0) {
      found = r;
      break;
    }
    // Between two looks the flag alone, which a signal sets at once. A
    // thread this one has just woken may have been queued on this
    // processor: it runs first.
    for (int i = 0; i < 16 && !waiter.Signalled(); ++i) CpuRelax();
    if (round++ % kYieldEvery == 0 && !waiter.Signalled()) sched_yield();
    if (waiter.Signalled()) {
      found = 0;
      break;
    }
  } while (SteadyClock::now() < end);
  waiter.SetSpinning(false);
  return found;
}

int PollFor(std::vector<pollfd>& fds, std::int64_t timeoutMs) {
  int ms = timeoutMs < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(timeoutMs, 0x7FFFFFFF));
  ++t_wait.counts.polls;
  for (;;) {
    int r = ::poll(fds.data(), fds.size(), ms);
    if (r >= 0 || errno != EINTR) return r;
  }
}

// Blocks in poll until the waiter's descriptor or another is ready or the
// time is up, unless a signal came that wrote nothing; awake again after.
int Block(Waiter& waiter, WaitSet& set, std::int64_t limit) {
  int ready = 0;
  if (waiter.FallAsleep()) {
    // Signalled as it was about to block: what is ready stays so for the
    // thread's next look.
    waiter.SetAwake(true);
  } else {
    if (limit != 0) ++t_wait.counts.blocks;
    ready = PollFor(set.fds, limit);
    waiter.SetAwake(true);
    if (ready > 0 && set.fds[0].revents) --ready;
  }
  return ready;
}

}  // namespace

std::shared_ptr<Waiter> ThreadWaiter() {
  if (!t_wait.waiter) t_wait.waiter = std::make_shared<Waiter>();
  return t_wait.waiter;
}

void AdoptWaiter(std::shared_ptr<Waiter> waiter) { t_wait.waiter = std::move(waiter); }

void SetWaitSpinMicros(int micros, int ceilingMicros) {
  g_spinMicros = std::max(0, micros);
  g_spinCeilingMicros = ceilingMicros < 0 ? kDefaultWaitSpinCeilingMicros : ceilingMicros;
  ++g_spinGeneration;
}

namespace {
int ReadOnce(std::atomic<int>& setting, const char* name, int fallback) {
  int value = setting.load();
  if (value < 0) {
    // A setting made meanwhile stands.
    setting.compare_exchange_strong(value, SettingFromEnvironment(name, fallback));
    value = setting.load();
  }
  return value;
}
}  // namespace

int WaitSpinMicros() { return ReadOnce(g_spinMicros, "ZEL_WAIT_SPIN_US", kDefaultWaitSpinMicros); }

int WaitSpinCeilingMicros() {
  return ReadOnce(g_spinCeilingMicros, "ZEL_WAIT_SPIN_MAX_US", kDefaultWaitSpinCeilingMicros);
}

WaitCounts ThreadWaitCounts() { return t_wait.counts; }

int LearnedWaitSpinMicros() { return WaitSpinMicros() == 0 ? 0 : static_cast<int>(LearnedBudget()); }

void WaitOnce(std::int64_t timeoutMs, std::vector<WaitFd>* extra, bool runWatches) {
  Waiter& waiter = *ThreadWaiter();
  TakeHandedWatches();
  WaitSet set;
  Gather(set, extra, runWatches);
  // A signal already given (by the thread itself, or by another whose write
  // may still be on its way) ends the wait at once. The thread's own
  // signal is work it has just done: that wait leaves it not idle.
  const bool selfSignalled = waiter.TakeSelfSignal();
  std::int64_t limit = selfSignalled || waiter.Signalled() ? 0 : timeoutMs;
  const bool mayBlock = limit != 0;
  const auto start = mayBlock ? SteadyClock::now() : SteadyClock::time_point{};
  // How many descriptors were found ready, or -1 before any look.
  int ready = -1;
  waiter.SetAwake(true);
  if (mayBlock && JustServed()) {
    // The spin is part of the wait: never longer than its time-out.
    std::int64_t micros = SpinBudget();
    if (limit > 0) micros = std::min(micros, limit * 1000);
    if (micros > 0) {
      ++t_wait.counts.spins;
      ready = Spin(waiter, set, micros);
      if (limit > 0)
        limit = std::max<std::int64_t>(
            0, limit - std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count());
    }
  }
  // A signal seen while spinning takes no new look at the descriptors: the
  // spin's last look found none ready, and one ready since stays ready for
  // the thread's next look.
  if (ready < 0) ready = limit == 0 ? (HasLooks(set) ? Look(set) : 0) : Block(waiter, set, limit);
  const bool signalled = set.fds[0].revents || waiter.Signalled();
  if (mayBlock) {
    const bool cameBack = signalled || ready > 0;
    LearnComeBack(cameBack ? std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - start).count()
                           : -1);
  }
  if (set.fds[0].revents) waiter.Drain();
  else if (signalled) waiter.Take();
  for (std::size_t i = 1; i < set.watchAt; ++i) (*extra)[i - 1].revents = set.fds[i].revents;
  RunCallbacks(set);
  t_wait.watchesJustServed = runWatches;
  // Only a wait that could block and found nothing makes the thread idle.
  if (signalled || selfSignalled || ready > 0) t_wait.servedAt = SteadyClock::now();
  else if (mayBlock) t_wait.servedAt = SteadyClock::time_point{};
}

WatchId WatchDescriptor(int fd, short events, WatchCallback onReady) {
  if (fd < 0 || !onReady) return 0;
  WatchId id = NextWatchId();
  t_wait.watches.push_back(Watch{id, fd, events, std::move(onReady), false, nullptr});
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
  // Watches that all serve themselves need no poll, nor the list of one.
  if (std::all_of(t_wait.watches.begin(), t_wait.watches.end(), [](const Watch& w) { return bool(w.serveNow); })) {
    int ran = 0;
    for (std::size_t i = 0; i < t_wait.watches.size(); ++i)
      if (t_wait.watches[i].serveNow()) ++ran;
    if (ran > 0) t_wait.servedAt = SteadyClock::now();
    return ran;
  }
  WaitSet set;
  Gather(set, nullptr, true);
  int served = 0;
  const int ready = Look(set, &served);
  // The direct watches that had something ran in the look.
  const int ran = served + (ready > served ? RunCallbacks(set) : 0);
  if (ran > 0) t_wait.servedAt = SteadyClock::now();
  return ran;
}

}  // namespace platform
