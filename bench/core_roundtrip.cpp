// Round trips of a message between two whole client cores, each its own
// process (zel-driver), through the project's server on loopback: A sends,
// B's core answers at once with the same text ("echo on"), and A times from
// its command to the answer's event line. The baseline, in the same run and
// through the same server, is the same exchange between two bare sessions
// as bench/session drives them (the second answers each user event as it
// arrives), each on a thread of its own and driven through pipes as the
// drivers are. Prints medians, the 99th percentiles and their ratios.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "BenchCount.h"
#include "BenchLine.h"
#include "BenchSupport.h"
#include "net/BCSocketApi.h"
#include "platform/kernel/WinMessages.h"
#include "platform/kernel/WinWaiter.h"
#include "platform/system/WinFiles.h"
#include "support/ChildProcess.h"
#include "testserver/TestServer.h"

namespace {

using bench::Clock;

constexpr int kRoundTrips = 3000;
constexpr int kWarmUp = 20;
constexpr DWORD kUinA = 1001, kUinB = 1002;

std::vector<double> g_coreMicros;
std::vector<double> g_bareMicros;

// Texts of one length for both runs; the number makes each answer known.
std::string TextOf(int i) {
  char text[40];
  std::snprintf(text, sizeof text, "round trip %08d of the benchmark", i);
  return text;
}

// The timed part of both runs: a warm-up, then one exchange (message i and
// its answer) per iteration, its time kept in micros.
void TimeExchanges(benchmark::State& state, const char* phase, const std::function<bool(int)>& exchange,
                   std::vector<double>& micros) {
  bool lost = false;
  for (int i = 0; i < kWarmUp && !lost; ++i) lost = !exchange(-1 - i);
  bench::CountedPhase counted(phase);
  int i = 0;
  for (auto _ : state) {
    if (lost) break;
    const auto start = Clock::now();
    if (!exchange(i++)) {
      lost = true;
      break;
    }
    micros.push_back(bench::MicrosSince(start));
  }
  counted.End(static_cast<long>(micros.size()));
  if (lost) state.SkipWithError("an answer did not come");
}

bool Seed(const std::string& home, DWORD uin, DWORD contact, WORD port) {
  testsupport::Child seed({bench::BuiltProgram("tools/seedowner/zel-seed-owner"), std::to_string(uin), "--server",
                           "127.0.0.1:" + std::to_string(port), "--contact", std::to_string(contact) + ":peer"},
                          home);
  seed.Say("bench");
  return seed.Wait(20000) == 0;
}

void BM_CoreRoundTrip(benchmark::State& state) {
  testserver::TestServer server;
  if (!server.Start()) {
    state.SkipWithError("no server");
    return;
  }
  bench::ScratchDir homeA, homeB;
  if (!Seed(homeA.Path(), kUinA, kUinB, server.Port()) || !Seed(homeB.Path(), kUinB, kUinA, server.Port())) {
    state.SkipWithError("zel-seed-owner failed (is it built?)");
    return;
  }
  const std::string driver = bench::BuiltProgram("tests/driver/zel-driver");
  testsupport::Child a({driver}, homeA.Path());
  testsupport::Child b({driver}, homeB.Path());
  if (a.LineStarting("state online", 30000).empty() || b.LineStarting("state online", 30000).empty() ||
      a.LineStarting("contact " + std::to_string(kUinB) + " online", 30000).empty()) {
    state.SkipWithError("the drivers did not log in");
    return;
  }
  b.Say("echo on");
  if (b.LineStarting("ok", 10000) != "ok") {
    state.SkipWithError("the driver has no echo command");
    return;
  }
  // B's lines are read away all along, so that it never blocks on a full pipe.
  std::atomic<bool> draining{true};
  std::thread drain([&] {
    while (draining && !b.Ended()) b.Line(100);
  });
  const std::string answerOf = "event " + std::to_string(kUinB) + " 1 ";
  auto exchange = [&](int i) {
    const std::string text = TextOf(i);
    a.Say("message " + std::to_string(kUinB) + " " + text);
    return !a.LineStarting(answerOf + text, 10000).empty();
  };
  TimeExchanges(state, "core", exchange, g_coreMicros);
  draining = false;
  drain.join();
  a.Say("quit");
  b.Say("quit");
  a.Wait(20000);
  b.Wait(20000);
  server.Stop();
}
BENCHMARK(BM_CoreRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(kRoundTrips);

// A bare session on a thread of its own, as each core has its own
// user-interface thread, and, like a driver, told what to send through a
// pipe that its thread watches, and telling what came through another:
// the baseline crosses the same threads and hand-offs as the cores (the
// benchmark's thread, the client's thread, its session thread) without a
// core's work. B answers each user event as it arrives, as B's core does;
// A writes a line for each.
class BareClient {
 public:
  BareClient(DWORD uin, DWORD peer, WORD port, bool answers) {
    if (::pipe2(m_commands, O_CLOEXEC) != 0 || ::pipe2(m_lines, O_CLOEXEC) != 0) std::abort();
    std::promise<std::string> loggedIn;
    std::future<std::string> failed = loggedIn.get_future();
    m_thread = std::thread([this, uin, peer, port, answers, &loggedIn] { Run(uin, peer, port, answers, loggedIn); });
    m_failed = failed.get();
  }
  ~BareClient() {
    ::close(m_commands[1]);  // the thread stops at the end of its commands
    m_thread.join();
    for (int fd : {m_commands[0], m_lines[0], m_lines[1]}) ::close(fd);
  }
  BareClient(const BareClient&) = delete;
  BareClient& operator=(const BareClient&) = delete;

  const std::string& Failed() const { return m_failed; }
  void Say(const std::string& text) {
    const std::string line = text + "\n";
    [[maybe_unused]] ssize_t n = ::write(m_commands[1], line.data(), line.size());
  }
  // Waits for the next line; false when none came in ms.
  bool NextLine(int ms) {
    for (;;) {
      const std::size_t end = m_read.find('\n');
      if (end != std::string::npos) {
        m_read.erase(0, end + 1);
        return true;
      }
      pollfd p{m_lines[0], POLLIN, 0};
      if (::poll(&p, 1, ms) <= 0) return false;
      char buffer[4096];
      const ssize_t n = ::read(m_lines[0], buffer, sizeof buffer);
      if (n <= 0) return false;
      m_read.append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  void Run(DWORD uin, DWORD peer, WORD port, bool answers, std::promise<std::string>& loggedIn) {
    bench::SessionWindow window;
    BCServerSession session;
    const std::string failed = bench::LogInBareSession(session, window, uin, port);
    loggedIn.set_value(failed);
    if (!failed.empty()) {
      session.Stop();
      return;
    }
    window.onEvent = [&](BCPacket*) {
      if (answers) {
        session.SendUserEvent(peer, 1, TextOf(window.events).c_str());
      } else {
        const std::string line = "event " + std::to_string(window.events) + "\n";
        [[maybe_unused]] ssize_t n = ::write(m_lines[1], line.data(), line.size());
      }
    };
    std::string input;
    platform::WatchDescriptor(m_commands[0], POLLIN, [&](int fd, short) {
      char buffer[4096];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) {
        ::PostQuitMessage(0);
        return;
      }
      input.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t end; (end = input.find('\n')) != std::string::npos;) {
        session.SendUserEvent(peer, 1, input.substr(0, end).c_str());
        input.erase(0, end + 1);
      }
    });
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
    session.Stop();
  }

  int m_commands[2] = {-1, -1};
  int m_lines[2] = {-1, -1};
  std::string m_read;
  std::string m_failed;
  std::thread m_thread;
};

void BM_BareSessionRoundTrip(benchmark::State& state) {
  bench::ScratchDir home;
  platform::SetFileRoots(platform::RootsUnder(home.Path()));
  if (LoadSocketLibrary("WSock32.dll") != 1) {
    state.SkipWithError("no socket library");
    return;
  }
  testserver::TestServer server;
  server.Start();
  {
    BareClient a(kUinA, kUinB, server.Port(), false);
    BareClient b(kUinB, kUinA, server.Port(), true);
    const std::string failed = !a.Failed().empty() ? a.Failed() : b.Failed();
    if (!failed.empty()) {
      state.SkipWithError(failed.c_str());
    } else {
      auto exchange = [&](int i) {
        a.Say(TextOf(i));
        return a.NextLine(10000);
      };
      TimeExchanges(state, "core_bare", exchange, g_bareMicros);
    }
  }
  server.Stop();
  FreeSocketLibrary();
}
BENCHMARK(BM_BareSessionRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(kRoundTrips);

// The median of the first and of the last tenth: a rise shows work that
// grows with the number of events the cores have seen.
void PrintDrift(const char* what, const std::vector<double>& v) {
  if (v.size() < 20) return;
  const auto tenth = static_cast<std::ptrdiff_t>(v.size() / 10);
  std::printf("  %s: first tenth median %.1f us, last tenth %.1f us\n", what,
              bench::Median(std::vector<double>(v.begin(), v.begin() + tenth)),
              bench::Median(std::vector<double>(v.end() - tenth, v.end())));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double core = bench::Median(g_coreMicros), bare = bench::Median(g_bareMicros);
  const double core99 = bench::Percentile(g_coreMicros, 0.99), bare99 = bench::Percentile(g_bareMicros, 0.99);
  std::printf("message and answer between two client cores (processes) through the server, %zu round trips:\n"
              "  median %.1f us, p99 %.1f us\n",
              g_coreMicros.size(), core, core99);
  std::printf("the same between two bare sessions in one process, %zu round trips:\n  median %.1f us, p99 %.1f us\n",
              g_bareMicros.size(), bare, bare99);
  if (bare > 0 && bare99 > 0) std::printf("ratio core / bare: median %.2f, p99 %.2f\n", core / bare, core99 / bare99);
  bench::ReportLine("core_roundtrip", core, bare, bare > 0 ? core / bare : 0, "us");
  PrintDrift("cores", g_coreMicros);
  PrintDrift("bare sessions", g_bareMicros);
  return 0;
}
