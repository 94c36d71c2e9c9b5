#pragma once
// A mutex for the message layer's short critical sections (a queue's
// lists, the window registry), which threads on other processors take
// many times for every message they hand on. A thread that finds it held
// tries again for a moment before it sleeps: the holder is almost always
// about to let go, and a sleep costs the taker a wake-up and the holder a
// system call at its unlock. Not for use outside src/platform/kernel.
#include <atomic>
#include <mutex>

namespace platform {

class SpinMutex {
 public:
  void lock() {
    for (int i = 0; i < kTries; ++i) {
      if (try_lock()) return;
      Relax();
    }
    m_mutex.lock();
    Count();
  }
  bool try_lock() {
    if (!m_mutex.try_lock()) return false;
    Count();
    return true;
  }
  void unlock() { m_mutex.unlock(); }
  // How many times it was taken, for tests that count the locks of a path.
  unsigned long Taken() const { return m_taken.load(std::memory_order_relaxed); }

 private:
  // About a microsecond of tries: longer than the sections it guards.
  static constexpr int kTries = 64;
  static void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    for (int i = 0; i < 4; ++i) __builtin_ia32_pause();
#else
    std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
  }
  // Written by the holder alone, on the line the mutex already took.
  void Count() { m_taken.store(m_taken.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
  std::mutex m_mutex;
  std::atomic<unsigned long> m_taken{0};
};

}  // namespace platform
