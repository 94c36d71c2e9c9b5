#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinMessages.h"
#include "platform/kernel/WinSync.h"
#include "platform/kernel/WinWaiter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Times the calling thread gave up the processor of its own accord: a call
// that blocks adds at least one.
long VoluntarySwitches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

TEST(OneWait, ZeroTimeOutNeverBlocks) {
  HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  platform::EnsureMessageQueue();
  long before = VoluntarySwitches();
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
  }
  EXPECT_EQ(VoluntarySwitches(), before);
  CloseHandle(event);
}

TEST(OneWait, ZeroTimeOutSeesWhatIsReady) {
  HANDLE event = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
  PostThreadMessage(GetCurrentThreadId(), WM_USER, 0, 0);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  platform::PumpMessages();
  CloseHandle(event);
}

// A thread that waits on its queue and an event at once wakes for either,
// as many times as it is woken.
TEST(OneWait, ThreadWaitingOnQueueAndEventWakesForEach) {
  HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  std::promise<DWORD> id;
  std::vector<DWORD> results;
  HANDLE woke = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  std::thread waiter([&] {
    platform::EnsureMessageQueue();
    id.set_value(GetCurrentThreadId());
    for (int i = 0; i < 4; ++i) {
      DWORD r = MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT);
      results.push_back(r);
      if (r == WAIT_OBJECT_0 + 1) platform::PumpMessages();
      SetEvent(woke);
    }
  });
  DWORD thread = id.get_future().get();
  for (int i = 0; i < 2; ++i) {
    PostThreadMessage(thread, WM_USER, 0, 0);
    ASSERT_EQ(WaitForSingleObject(woke, 10000), WAIT_OBJECT_0);
    SetEvent(event);
    ASSERT_EQ(WaitForSingleObject(woke, 10000), WAIT_OBJECT_0);
  }
  waiter.join();
  EXPECT_EQ(results, (std::vector<DWORD>{WAIT_OBJECT_0 + 1, WAIT_OBJECT_0, WAIT_OBJECT_0 + 1, WAIT_OBJECT_0}));
  CloseHandle(event);
  CloseHandle(woke);
}

// A descriptor joins the thread's wait and its callback runs on the thread.
TEST(OneWait, WatchedDescriptorIsServedOnItsThread) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  std::promise<DWORD> id;
  std::thread::id served;
  std::thread loop([&] {
    platform::EnsureMessageQueue();
    platform::WatchId watch = platform::WatchDescriptor(pipeFds[0], POLLIN, [&](int fd, short revents) {
      char c;
      EXPECT_TRUE(revents & POLLIN);
      EXPECT_EQ(read(fd, &c, 1), 1);
      served = std::this_thread::get_id();
      PostQuitMessage(static_cast<int>(c));
    });
    id.set_value(GetCurrentThreadId());
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    platform::UnwatchDescriptor(watch);
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(7));
    EXPECT_EQ(served, std::this_thread::get_id());
  });
  id.get_future().get();
  char seven = 7;
  ASSERT_EQ(write(pipeFds[1], &seven, 1), 1);
  loop.join();
  close(pipeFds[0]);
  close(pipeFds[1]);
}

TEST(OneWait, CallbackMayUnwatchItself) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  int calls = 0;
  platform::WatchId watch = 0;
  watch = platform::WatchDescriptor(pipeFds[0], POLLIN, [&](int, short) {
    ++calls;
    platform::UnwatchDescriptor(watch);
  });
  ASSERT_NE(watch, 0u);
  char c = 1;
  ASSERT_EQ(write(pipeFds[1], &c, 1), 1);
  EXPECT_EQ(platform::RunReadyWatches(), 1);
  EXPECT_EQ(platform::RunReadyWatches(), 0);
  EXPECT_EQ(calls, 1);
  close(pipeFds[0]);
  close(pipeFds[1]);
}

// Under the virtual clock a waiting loop wakes for its timer when the clock
// is moved, and not before.
// A thread that signals itself is between two waits: nothing is written,
// and its next wait only looks, as it would at a written signal.
TEST(OneWait, ASignalOfItsOwnThreadEndsItsNextWaitWithoutAWrite) {
  std::shared_ptr<platform::Waiter> waiter = platform::ThreadWaiter();
  platform::WaitOnce(0);
  waiter->Signal();
  pollfd written{waiter->Descriptor(), POLLIN, 0};
  EXPECT_EQ(poll(&written, 1, 0), 0);
  long before = VoluntarySwitches();
  platform::WaitOnce(-1);
  EXPECT_EQ(VoluntarySwitches(), before) << "the wait did not block";
}

// Signals from other threads before the owner takes one are one write.
TEST(OneWait, SignalsBeforeTheOwnerTakesOneAreWrittenOnce) {
  platform::Waiter waiter;
  pollfd written{waiter.Descriptor(), POLLIN, 0};
  for (int i = 0; i < 3; ++i) waiter.Signal();
  EXPECT_EQ(poll(&written, 1, 0), 1);
  waiter.Drain();
  EXPECT_EQ(poll(&written, 1, 0), 0);
  waiter.Signal();
  waiter.Signal();
  std::uint64_t writes = 0;
  ASSERT_EQ(read(waiter.Descriptor(), &writes, sizeof writes), static_cast<ssize_t>(sizeof writes));
  EXPECT_EQ(writes, 1u);
}

// A message loop's look right after a wait that served the watches leaves
// them to its next look; a look never skips them twice in a row.
TEST(OneWait, ALoopsLookRightAfterAWaitLeavesTheWatchesToTheNextLook) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  char c = 1;
  ASSERT_EQ(write(pipeFds[1], &c, 1), 1);  // stays readable: the callback reads nothing
  int calls = 0;
  platform::WatchId watch = platform::WatchDescriptor(pipeFds[0], POLLIN, [&](int, short) { ++calls; });
  platform::WaitOnce(0, nullptr, true);
  EXPECT_EQ(calls, 1);
  const int expected[] = {0, 1, 0, 1};
  for (int ran : expected) EXPECT_EQ(platform::RunReadyWatches(true), ran);
  EXPECT_EQ(platform::RunReadyWatches(), 1) << "an explicit look always serves them";
  platform::UnwatchDescriptor(watch);
  close(pipeFds[0]);
  close(pipeFds[1]);
}

// The spin setting for one test, the default again after it.
class SpinSetting {
 public:
  explicit SpinSetting(int micros, int ceilingMicros = -1) { platform::SetWaitSpinMicros(micros, ceilingMicros); }
  ~SpinSetting() { platform::SetWaitSpinMicros(platform::kDefaultWaitSpinMicros); }
};

// Ends the calling thread's wait with a signal from another thread, which
// counts as work served.
void WakeForWork() {
  std::shared_ptr<platform::Waiter> waiter = platform::ThreadWaiter();
  platform::WaitOnce(0);
  std::thread([waiter] { waiter->Signal(); }).join();
  platform::WaitOnce(-1);
}

// Right after work a wait looks without sleeping, for as long as the spin
// setting allows (here its whole time-out); with the setting at 0 it sleeps.
TEST(OneWait, AWaitRightAfterWorkSpinsUnlessTheSpinIsOff) {
  struct Case {
    int spinMicros;
    bool sleeps;
  };
  for (const Case& c : {Case{10000000, false}, Case{0, true}}) {
    SpinSetting spin(c.spinMicros);
    WakeForWork();
    long before = VoluntarySwitches();
    platform::WaitOnce(20);
    EXPECT_EQ(VoluntarySwitches() > before, c.sleeps) << "spin " << c.spinMicros << " us";
  }
}

// A thread whose last wait ended by its time-out is idle: its next wait
// sleeps at once, however long the spin may be.
TEST(OneWait, AnIdleThreadSleepsAtOnce) {
  SpinSetting spin(10000000);
  WakeForWork();
  platform::WaitOnce(1);  // nothing comes: spins, then ends by its time-out
  long before = VoluntarySwitches();
  platform::WaitOnce(20);
  EXPECT_GT(VoluntarySwitches(), before);
}

// A signal the thread gives itself (a post to its own window) is work too:
// the wait that takes it does not make the thread idle, and the next wait
// still spins instead of sleeping.
TEST(OneWait, AWaitAfterTheThreadsOwnSignalStillSpins) {
  SpinSetting spin(10000000);
  WakeForWork();
  platform::ThreadWaiter()->Signal();
  platform::WaitOnce(-1);  // takes its own signal at once
  long before = VoluntarySwitches();
  platform::WaitOnce(20);
  EXPECT_EQ(VoluntarySwitches(), before);
}

// Spins that keep finding nothing stop: the thread then sleeps at once
// (and spins again only at one wait in sixteen).
TEST(OneWait, AThreadWhoseSpinsFindNothingStopsSpinning) {
  SpinSetting spin(10000000);
  for (int i = 0; i < 4; ++i) {
    WakeForWork();
    platform::WaitOnce(2);  // spins its whole time-out for nothing
  }
  WakeForWork();
  long before = VoluntarySwitches();
  platform::WaitOnce(2);
  EXPECT_GT(VoluntarySwitches(), before);
}

// An idle thread, whose waits end by their time-outs, sleeps at each of
// them: after the one spin that follows its last work, it spins no more.
TEST(OneWait, AnIdleThreadNeverSpins) {
  SpinSetting spin(10000000);
  WakeForWork();
  platform::WaitOnce(1);  // the spin after work, ended by the time-out
  const platform::WaitCounts before = platform::ThreadWaitCounts();
  constexpr int kIdleWaits = 50;
  for (int i = 0; i < kIdleWaits; ++i) platform::WaitOnce(1);
  const platform::WaitCounts after = platform::ThreadWaitCounts();
  EXPECT_EQ(after.spins - before.spins, 0);
  EXPECT_EQ(after.blocks - before.blocks, kIdleWaits);
}

// Answers each of the owner's waits from another thread: after a pause of
// at least delay, or (delay zero) as soon as the owner spins.
class Answerer {
 public:
  explicit Answerer(std::shared_ptr<platform::Waiter> owner) : m_owner(std::move(owner)) {}
  void Answer(std::chrono::microseconds delay) {
    std::thread([owner = m_owner, delay] {
      if (delay.count() > 0) {
        std::this_thread::sleep_for(delay);
      } else {
        while (!owner->Spinning()) std::this_thread::yield();
      }
      owner->Signal();
    }).detach();
  }

 private:
  std::shared_ptr<platform::Waiter> m_owner;
};

// Work that comes back later than the least spin teaches the thread to
// spin longer (never past the ceiling); then a wait whose work comes back
// within what it learned does not sleep.
TEST(OneWait, AThreadLearnsHowLongItsWorkTakesToComeBack) {
  constexpr int kLeast = 1;
  constexpr int kCeiling = 10000000;
  constexpr auto kComeBack = std::chrono::milliseconds(2);
  SpinSetting spin(kLeast, kCeiling);
  std::shared_ptr<platform::Waiter> self = platform::ThreadWaiter();
  Answerer answerer(self);
  EXPECT_EQ(platform::LearnedWaitSpinMicros(), kLeast);
  for (int i = 0; i < 8; ++i) {
    WakeForWork();
    answerer.Answer(kComeBack);
    platform::WaitOnce(-1);
  }
  const int learned = platform::LearnedWaitSpinMicros();
  EXPECT_GE(learned, std::chrono::microseconds(kComeBack).count()) << "learned " << learned << " us";
  EXPECT_LE(learned, kCeiling);
  WakeForWork();
  const platform::WaitCounts before = platform::ThreadWaitCounts();
  answerer.Answer(std::chrono::microseconds(0));
  platform::WaitOnce(-1);
  const platform::WaitCounts after = platform::ThreadWaitCounts();
  EXPECT_EQ(after.spins - before.spins, 1);
  EXPECT_EQ(after.blocks - before.blocks, 0);
}

// The learned spin stays under the ceiling however slowly work comes back.
TEST(OneWait, TheLearnedSpinKeepsUnderItsCeiling) {
  constexpr int kCeiling = 300;
  SpinSetting spin(1, kCeiling);
  std::shared_ptr<platform::Waiter> self = platform::ThreadWaiter();
  Answerer answerer(self);
  for (int i = 0; i < 4; ++i) {
    WakeForWork();
    answerer.Answer(std::chrono::microseconds(kCeiling / 2));
    platform::WaitOnce(-1);
  }
  EXPECT_LE(platform::LearnedWaitSpinMicros(), kCeiling);
}

// A thread that stopped spinning because its work did not come back spins
// again at the first wait after one whose work came back within the
// ceiling, though that wait slept: a slow spell does not keep it asleep.
TEST(OneWait, AThreadThatStoppedSpinningSpinsAgainOnceWorkComesBack) {
  SpinSetting spin(1000, 10000000);
  for (int i = 0; i < 4; ++i) {
    WakeForWork();
    platform::WaitOnce(2);  // nothing comes back
  }
  std::shared_ptr<platform::Waiter> self = platform::ThreadWaiter();
  Answerer answerer(self);
  WakeForWork();
  platform::WaitCounts before = platform::ThreadWaitCounts();
  answerer.Answer(std::chrono::milliseconds(2));
  platform::WaitOnce(-1);  // backed off: sleeps, and the work comes back
  platform::WaitCounts after = platform::ThreadWaitCounts();
  EXPECT_EQ(after.spins - before.spins, 0);
  EXPECT_EQ(after.blocks - before.blocks, 1);
  WakeForWork();
  before = platform::ThreadWaitCounts();
  platform::WaitOnce(1);
  after = platform::ThreadWaitCounts();
  EXPECT_EQ(after.spins - before.spins, 1);
}

// The read calls the calling thread has made so far, as the kernel counts
// them (the look itself is one more).
long ReadCalls() {
  std::FILE* io = std::fopen("/proc/thread-self/io", "r");
  if (!io) return -1;
  long calls = -1;
  char name[32];
  long value;
  while (std::fscanf(io, "%31s %ld", name, &value) == 2)
    if (std::string(name) == "syscr:") calls = value;
  std::fclose(io);
  return calls;
}

// A signal that found the owner awake wrote nothing to its descriptor:
// the wait that takes it reads nothing either, and the next wait blocks as
// it should.
TEST(OneWait, ASignalThatWroteNothingIsTakenWithoutARead) {
  std::shared_ptr<platform::Waiter> waiter = platform::ThreadWaiter();
  platform::WaitOnce(0);
  waiter->SetAwake(true);
  std::thread([waiter] { waiter->Signal(); }).join();
  const long look = ReadCalls();
  const long before = ReadCalls();
  platform::WaitOnce(-1);  // takes the signal at once
  const long after = ReadCalls();
  ASSERT_GE(look, 0);
  EXPECT_EQ(after - before, before - look) << "reads of the wait";
  EXPECT_FALSE(waiter->Signalled());
  pollfd p{waiter->Descriptor(), POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 0), 0) << "nothing left to read";
}

// A signal from another thread to one at work between its waits sets only
// the flag its next wait looks at: no write, no read, and that wait ends at
// once without blocking.
TEST(OneWait, ASignalToAThreadAtWorkIsGivenWithoutAWrite) {
  SpinSetting spin(0);
  std::shared_ptr<platform::Waiter> waiter = platform::ThreadWaiter();
  platform::WaitOnce(0);
  std::thread([waiter] { waiter->Signal(); }).join();
  pollfd p{waiter->Descriptor(), POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 0), 0) << "nothing written";
  EXPECT_TRUE(waiter->Signalled());
  const long before = VoluntarySwitches();
  const long blocks = platform::ThreadWaitCounts().blocks;
  platform::WaitOnce(-1);
  EXPECT_EQ(platform::ThreadWaitCounts().blocks, blocks) << "the wait did not block";
  EXPECT_EQ(VoluntarySwitches(), before);
  EXPECT_FALSE(waiter->Signalled());
}

// A descriptor handed with a serving of its own is served by the looks that
// do not block without a poll; a wait that blocks polls it with the rest
// and runs its callback when it is ready.
TEST(OneWait, AHandedDescriptorThatServesItselfIsLookedAtWithoutAPoll) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  std::thread owner([&] {
    std::shared_ptr<platform::Waiter> waiter = platform::ThreadWaiter();
    int served = 0, called = 0;
    auto readOne = [&] {
      char c;
      return read(pipeFds[0], &c, 1) == 1;
    };
    waiter->Hand(pipeFds[0], POLLIN, [&](int, short) {
      ++called;
      readOne();
    }, [&] {
      ++served;
      pollfd p{pipeFds[0], POLLIN, 0};
      return ::poll(&p, 1, 0) == 1 && readOne();
    });
    platform::WaitOnce(0);  // takes the handed watch
    const long polls = platform::ThreadWaitCounts().polls;
    const int servedBefore = served;
    EXPECT_EQ(platform::RunReadyWatches(), 0);
    char c = 1;
    ASSERT_EQ(write(pipeFds[1], &c, 1), 1);
    EXPECT_EQ(platform::RunReadyWatches(), 1);
    EXPECT_EQ(served - servedBefore, 2);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(platform::ThreadWaitCounts().polls, polls) << "looks at it alone make no poll";
    ASSERT_EQ(write(pipeFds[1], &c, 1), 1);
    platform::SetWaitSpinMicros(0);
    platform::WaitOnce(1000);
    platform::SetWaitSpinMicros(platform::kDefaultWaitSpinMicros);
    EXPECT_EQ(called, 1) << "the blocking wait ran the callback";
    EXPECT_EQ(platform::ThreadWaitCounts().polls, polls + 1);
  });
  owner.join();
  close(pipeFds[0]);
  close(pipeFds[1]);
}

// Signals given while the owner spins, while it sleeps and in between all
// end its wait: a lost one would leave it waiting for ever.
TEST(OneWait, EverySignalEndsTheWaitWhetherTheOwnerSpinsOrSleeps) {
  SpinSetting spin(200);
  constexpr int kRounds = 2000;
  std::promise<std::shared_ptr<platform::Waiter>> owned;
  std::atomic<int> given{0}, seen{0};
  std::thread owner([&] {
    owned.set_value(platform::ThreadWaiter());
    for (int i = 1; i <= kRounds; ++i) {
      while (given.load() < i) platform::WaitOnce(-1);
      seen = i;
    }
  });
  std::shared_ptr<platform::Waiter> waiter = owned.get_future().get();
  for (int i = 1; i <= kRounds; ++i) {
    // Every third signal comes after the spin has given up.
    if (i % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(400));
    given = i;
    waiter->Signal();
    while (seen.load() < i) std::this_thread::yield();
  }
  owner.join();
  EXPECT_EQ(seen.load(), kRounds);
}

TEST(OneWait, VirtualClockMoveWakesTheTimerOfAWaitingLoop) {
  platform::UseVirtualClock(1000000000);
  std::promise<DWORD> id;
  std::atomic<int> ticks{0};
  std::thread loop([&] {
    UINT_PTR timer = SetTimer(nullptr, 0, 1000, nullptr);
    id.set_value(GetCurrentThreadId());
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0))
      if (msg.message == WM_TIMER && msg.wParam == timer && ++ticks == 1) PostQuitMessage(0);
    KillTimer(nullptr, timer);
  });
  id.get_future().get();
  platform::AdvanceClock(1000);
  loop.join();
  EXPECT_EQ(ticks.load(), 1);
  platform::UseRealClock();
}

}  // namespace
