// Round trips of a user event through the project's server on loopback (a
// session sends an event to itself: client -> server -> client, with the
// acknowledgements) against round trips of a raw UDP echo of a datagram of
// the same size, in the same run. Prints both medians and their ratio.
// The echo's client end goes through the socket library the session uses;
// its echoing end is plain system calls that block in poll, as the server
// does, so that the baseline's far end wakes as the server must.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchCount.h"
#include "BenchLine.h"
#include "BenchSupport.h"
#include "raw/RawFloors.h"
#include "raw/RawUdpEcho.h"
#include "net/BCSocketApi.h"
#include "platform/system/WinFiles.h"
#include "testserver/TestServer.h"

namespace {

using bench::Clock;
using bench::Median;

const std::string kText(32, 'x');
// The client datagram of a 1110 with that text: header, UIN, type, text.
const int kDatagramSize = 24 + 4 + 2 + 2 + static_cast<int>(kText.size()) + 1;

std::vector<double> g_sessionMicros;
std::vector<double> g_echoMicros;

void BM_SessionUserEventRoundTrip(benchmark::State& state) {
  bench::ScratchDir home;
  platform::SetFileRoots(platform::RootsUnder(home.Path()));
  if (LoadSocketLibrary("WSock32.dll") != 1) {
    state.SkipWithError("no socket library");
    return;
  }
  testserver::TestServer server;
  server.Start();
  bench::SessionWindow ui;
  BCServerSession session;
  std::string failed = bench::LogInBareSession(session, ui, 8001, server.Port());
  if (!failed.empty()) {
    state.SkipWithError(failed.c_str());
    return;
  }
  bench::CountedPhase counted("session");
  for (auto _ : state) {
    const int before = ui.events;
    const auto start = Clock::now();
    session.SendUserEvent(8001, 1, kText.c_str());
    if (!bench::PumpUntil([&] { return ui.events > before; })) {
      state.SkipWithError("event lost");
      break;
    }
    g_sessionMicros.push_back(bench::MicrosSince(start));
  }
  counted.End(static_cast<long>(g_sessionMicros.size()));
  session.Stop();
  server.Stop();
  FreeSocketLibrary();
}
BENCHMARK(BM_SessionUserEventRoundTrip)->UseRealTime()->Iterations(3000);

// The client end: a datagram socket of the library, bound on loopback.
SOCKET LoopbackSocket() {
  SOCKET s = g_SocketApi.socket(AF_INET, SOCK_DGRAM, 0);
  SOCKADDR_IN a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = g_SocketApi.inet_addr("127.0.0.1");
  g_SocketApi.bind(s, reinterpret_cast<SOCKADDR*>(&a), sizeof a);
  return s;
}

// Waits up to 20 ms for a datagram; its length, or -1.
int ReceiveWithin(SOCKET s, char* buffer, int size) {
  FD_SET set{};
  set.fd_count = 1;
  set.fd_array[0] = s;
  TIMEVAL wait{0, 20000};
  if (g_SocketApi.select(0, &set, nullptr, nullptr, &wait) <= 0) return -1;
  return g_SocketApi.recv(s, buffer, size, 0);
}

void BM_RawUdpEcho(benchmark::State& state) {
  if (LoadSocketLibrary("WSock32.dll") != 1) {
    state.SkipWithError("no socket library");
    return;
  }
  bench::RawUdpEcho echo;
  const SOCKET client = LoopbackSocket();
  SOCKADDR_IN echoAddress{};
  echoAddress.sin_family = AF_INET;
  echoAddress.sin_addr.s_addr = g_SocketApi.inet_addr("127.0.0.1");
  echoAddress.sin_port = g_SocketApi.htons(echo.Port());
  g_SocketApi.connect(client, reinterpret_cast<SOCKADDR*>(&echoAddress), sizeof echoAddress);
  echo.Start();
  std::vector<char> datagram(kDatagramSize, 'x'), reply(2048);
  bench::CountedPhase counted("session_echo");
  for (auto _ : state) {
    const auto start = Clock::now();
    g_SocketApi.send(client, datagram.data(), static_cast<int>(datagram.size()), 0);
    while (ReceiveWithin(client, reply.data(), static_cast<int>(reply.size())) <= 0) {
    }
    g_echoMicros.push_back(bench::MicrosSince(start));
  }
  counted.End(static_cast<long>(g_echoMicros.size()));
  g_SocketApi.closesocket(client);
  FreeSocketLibrary();
}
BENCHMARK(BM_RawUdpEcho)->UseRealTime()->Iterations(3000);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double session = Median(g_sessionMicros), echo = Median(g_echoMicros);
  bench::CountedPhase counted("session_floor");
  const std::vector<double> floorMicros = bench::BareSessionRoundTrips(3000, static_cast<std::size_t>(kDatagramSize));
  counted.End(static_cast<long>(floorMicros.size()));
  const double floor = Median(floorMicros);
  std::printf("user event round trip through the server: median %.1f us\n", session);
  std::printf("raw UDP echo of %d bytes:                median %.1f us\n", kDatagramSize, echo);
  std::printf("bare two-thread session (the floor):      median %.1f us\n", floor);
  if (echo > 0) std::printf("ratio: %.2f against the echo, %.2f against the floor\n", session / echo, session / floor);
  bench::ReportLine("session_roundtrip", session, echo, echo > 0 ? session / echo : 0, "us");
  bench::ReportLine("session_floor", floor, echo, echo > 0 ? floor / echo : 0, "us");
  bench::ReportLine("session_on_floor", session, floor, floor > 0 ? session / floor : 0, "us");
  return 0;
}
