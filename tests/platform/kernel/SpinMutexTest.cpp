// The message layer's mutex: it excludes as a mutex does, also when its
// holder keeps it longer than the taker tries for.
#include "platform/kernel/SpinMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(SpinMutex, ThreadsThatTakeItInTurnLoseNoIncrement) {
  platform::SpinMutex mutex;
  long counter = 0;
  std::atomic<int> inside{0};
  int overlaps = 0;
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        std::lock_guard<platform::SpinMutex> lock(mutex);
        if (inside.fetch_add(1) != 0) ++overlaps;
        ++counter;
        inside.fetch_sub(1);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, static_cast<long>(kThreads) * kRounds);
  EXPECT_EQ(overlaps, 0);
}

TEST(SpinMutex, ATakerOutlastedByTheHolderSleepsUntilItIsFree) {
  platform::SpinMutex mutex;
  std::unique_lock<platform::SpinMutex> held(mutex);
  EXPECT_FALSE(mutex.try_lock());
  std::atomic<bool> taken{false};
  std::thread taker([&] {
    std::lock_guard<platform::SpinMutex> lock(mutex);
    taken = true;
  });
  // However long the taker has tried, it cannot have it yet.
  for (int i = 0; i < 1000; ++i) std::this_thread::yield();
  EXPECT_FALSE(taken.load());
  held.unlock();
  taker.join();
  EXPECT_TRUE(taken.load());
  EXPECT_TRUE(mutex.try_lock());
  mutex.unlock();
}

}  // namespace
