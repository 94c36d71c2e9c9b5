// Round trips of a message between two whole client cores, each its own
// process (zel-driver), through the project's server on loopback: A sends,
// B's core answers at once with the same text ("echo on"), and A times from
// its command to the answer's event line. The baseline, in the same run and
// through the same server, is the same exchange between two bare sessions
// as bench/session drives them (the second answers each user event as it
// arrives). Prints medians, the 99th percentiles and their ratios.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BenchLine.h"
#include "BenchSupport.h"
#include "net/BCSocketApi.h"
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
void TimeExchanges(benchmark::State& state, const std::function<bool(int)>& exchange, std::vector<double>& micros) {
  bool lost = false;
  for (int i = 0; i < kWarmUp && !lost; ++i) lost = !exchange(-1 - i);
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
  TimeExchanges(state, exchange, g_coreMicros);
  draining = false;
  drain.join();
  a.Say("quit");
  b.Say("quit");
  a.Wait(20000);
  b.Wait(20000);
  server.Stop();
}
BENCHMARK(BM_CoreRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(kRoundTrips);

void BM_BareSessionRoundTrip(benchmark::State& state) {
  bench::ScratchDir home;
  platform::SetFileRoots(platform::RootsUnder(home.Path()));
  if (LoadSocketLibrary("WSock32.dll") != 1) {
    state.SkipWithError("no socket library");
    return;
  }
  testserver::TestServer server;
  server.Start();
  bench::SessionWindow windowA, windowB;
  BCServerSession sessionA, sessionB;
  std::string failed = bench::LogInBareSession(sessionA, windowA, kUinA, server.Port());
  if (failed.empty()) failed = bench::LogInBareSession(sessionB, windowB, kUinB, server.Port());
  if (!failed.empty()) {
    state.SkipWithError(failed.c_str());
    return;
  }
  // B answers each user event as it arrives, as B's core does.
  windowB.onEvent = [&](BCPacket*) { sessionB.SendUserEvent(kUinA, 1, TextOf(windowB.events).c_str()); };
  auto exchange = [&](int i) {
    const int before = windowA.events;
    sessionA.SendUserEvent(kUinB, 1, TextOf(i).c_str());
    return bench::PumpUntil([&] { return windowA.events > before; });
  };
  TimeExchanges(state, exchange, g_bareMicros);
  sessionA.Stop();
  sessionB.Stop();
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
