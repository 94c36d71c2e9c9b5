// Round trips between two threads: PostMessage there and a posted answer
// back, and a cross-thread SendMessage, against a bare ping-pong over a
// mutex and a condition variable in the same run. Prints round trips per
// second of each and the ratios to the bare ping-pong.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

#include "BenchLine.h"
#include "platform/kernel/WinMessages.h"

namespace {

using Clock = std::chrono::steady_clock;

// Measures how fast two threads can hand a message over and get an answer, in three ways. The post
// and send benchmarks each run an EchoThread, whose window procedure answers with a posted thread
// message or with its return value; the third passes a turn flag back and forth under a mutex.
// Each benchmark leaves its rate in a global, and main reads these after the run to form the
// ratios.
constexpr UINT kPing = WM_USER + 1;
constexpr UINT kPong = WM_USER + 2;
constexpr UINT kStop = WM_USER + 3;

double g_postRate = 0, g_sendRate = 0, g_bareRate = 0;
DWORD g_answerTo = 0;

// A ping is answered by a message to the thread in g_answerTo, a plain WM_USER by the return
// value, which SendMessage hands back to its caller.
LRESULT CALLBACK EchoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPing) {
    PostThreadMessage(g_answerTo, kPong, wParam, 0);
    return 0;
  }
  if (message == kStop) {
    // Makes GetMessage return 0 in the calling thread, so this must run in the window's own
    // thread, which is why the destructor posts kStop.
    PostQuitMessage(0);
    return 0;
  }
  if (message == WM_USER) return static_cast<LRESULT>(wParam + 1);
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// The other thread: one window, one message loop.
class EchoThread {
 public:
  EchoThread() {
    // Static, so the class is registered once per process; registering the same name again would
    // fail.
    static bool registered = [] {
      WNDCLASS wc{};
      wc.lpfnWndProc = EchoProc;
      wc.lpszClassName = "Bench Echo";
      return RegisterClass(&wc) != 0;
    }();
    (void)registered;
    std::promise<HWND> made;
    m_thread = std::thread([&made] {
      HWND hwnd = CreateWindow("Bench Echo", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
      made.set_value(hwnd);
      MSG msg;
      while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
      // Only the thread that created a window can destroy it, so this belongs here and not in the
      // destructor.
      DestroyWindow(hwnd);
    });
    // Blocks until the thread has created its window, so that Window() has its handle once the
    // constructor returns.
    m_hwnd = made.get_future().get();
  }
  ~EchoThread() {
    PostMessage(m_hwnd, kStop, 0, 0);
    m_thread.join();
  }
  HWND Window() const { return m_hwnd; }

 private:
  std::thread m_thread;
  HWND m_hwnd = nullptr;
};

double Rate(benchmark::State& state, Clock::time_point start) {
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return seconds > 0 ? static_cast<double>(state.iterations()) / seconds : 0;
}

void PostRoundTrip(benchmark::State& state) {
  // PostThreadMessage fails for a thread without a message queue, so the queue must exist before
  // the first ping is answered.
  platform::EnsureMessageQueue();
  g_answerTo = GetCurrentThreadId();
  EchoThread echo;
  auto start = Clock::now();
  for (auto _ : state) {
    PostMessage(echo.Window(), kPing, 0, 0);
    // The pong belongs to no window, so the loop knows it by its number and dispatches whatever
    // else comes first.
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) && msg.message != kPong) DispatchMessage(&msg);
  }
  g_postRate = Rate(state, start);
  state.counters["round_trips/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall-clock time, because this thread spends part of each trip waiting, which CPU time would not
// count.
BENCHMARK(PostRoundTrip)->UseRealTime()->MinTime(1.0);

void SendRoundTrip(benchmark::State& state) {
  EchoThread echo;
  WPARAM n = 0;
  auto start = Clock::now();
  // Each answer is the next trip's argument: 0 comes back as 1, 1 as 2, so every call depends on
  // the one before.
  for (auto _ : state) benchmark::DoNotOptimize(n = static_cast<WPARAM>(SendMessage(echo.Window(), WM_USER, n, 0)));
  g_sendRate = Rate(state, start);
  state.counters["round_trips/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(SendRoundTrip)->UseRealTime()->MinTime(1.0);

void ConditionVariablePingPong(benchmark::State& state) {
  std::mutex mutex;
  std::condition_variable changed;
  int turn = 0;  // 0: this thread's, 1: the other's, 2: stop
  std::thread other([&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      // The wait releases the mutex; the predicate covers spurious wakeups and a turn set before
      // the wait began.
      changed.wait(lock, [&] { return turn != 0; });
      if (turn == 2) return;
      turn = 0;
      changed.notify_all();
    }
  });
  auto start = Clock::now();
  for (auto _ : state) {
    std::unique_lock<std::mutex> lock(mutex);
    turn = 1;
    changed.notify_all();
    changed.wait(lock, [&] { return turn == 0; });
  }
  g_bareRate = Rate(state, start);
  {
    // The last trip left turn at 0, so no pending 1 is overwritten. Setting it under the mutex
    // keeps the other thread from missing it between its test and its sleep.
    std::lock_guard<std::mutex> lock(mutex);
    turn = 2;
  }
  changed.notify_all();
  other.join();
  state.counters["round_trips/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ConditionVariablePingPong)->UseRealTime()->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Stays 0 if a filter left the bare benchmark out; then there is nothing to divide by.
  if (g_bareRate > 0) {
    std::printf("round trips per second: post %.0f, send %.0f, bare condition variable %.0f\n", g_postRate,
                g_sendRate, g_bareRate);
    std::printf("ratio to the bare ping-pong: post %.3f, send %.3f\n", g_postRate / g_bareRate,
                g_sendRate / g_bareRate);
    bench::ReportLine("messages_post", g_postRate, g_bareRate, g_postRate / g_bareRate, "trips/s");
    bench::ReportLine("messages_send", g_sendRate, g_bareRate, g_sendRate / g_bareRate, "trips/s");
  }
  return 0;
}
