// Round trips of a user event through the project's server on loopback (a
// session sends an event to itself: client -> server -> client, with the
// acknowledgements) against round trips of a raw UDP echo of a datagram of
// the same size, in the same run. Prints both medians and their ratio.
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

#include "data/BCPacket.h"
#include "net/BCServerSession.h"
#include "net/BCSessionCodes.h"
#include "net/BCSocketApi.h"
#include "platform/afx/AfxWnd.h"
#include "platform/kernel/WinMessages.h"
#include "platform/system/WinFiles.h"
#include "testserver/TestServer.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kText(32, 'x');
// The client datagram of a 1110 with that text: header, UIN, type, text.
const int kDatagramSize = 24 + 4 + 2 + 2 + static_cast<int>(kText.size()) + 1;

std::vector<double> g_sessionMicros;
std::vector<double> g_echoMicros;

class CountingWindow : public CWnd {
 public:
  CountingWindow() { CreateEx(0, nullptr, "Bench UI", 0, 0, 0, 0, 0, nullptr, nullptr); }
  ~CountingWindow() override { DestroyWindow(); }
  LRESULT OnSessionEvent(WPARAM code, LPARAM value) {
    const bool packet = code == SESSION_EVT_READY || code == SESSION_EVT_PACKET || code == SESSION_EVT_COMMAND_FAILED ||
                        code == SESSION_EVT_COMMAND_ACKED || code == SESSION_EVT_NOT_CONNECTED;
    if (code == SESSION_EVT_READY) ++ready;
    if (packet && value) {
      auto* p = reinterpret_cast<BCPacket*>(value);
      if (code == SESSION_EVT_PACKET && p->m_command == 90) ++loggedIn;
      if (code == SESSION_EVT_PACKET && p->m_command == 270) ++events;
      delete p;
    }
    return 0;
  }
  int ready = 0, loggedIn = 0, events = 0;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CountingWindow, CWnd)
  ON_MESSAGE(WM_SESSION_EVENT, OnSessionEvent)
END_MESSAGE_MAP()

bool PumpUntil(const std::function<bool()>& done) {
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (!done()) {
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    else std::this_thread::yield();
    if (Clock::now() > end) return false;
  }
  return true;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

void BM_SessionUserEventRoundTrip(benchmark::State& state) {
  char home[] = "/tmp/zel-bench-XXXXXX";
  platform::SetFileRoots(platform::RootsUnder(mkdtemp(home)));
  if (LoadSocketLibrary("WSock32.dll") != 1) {
    state.SkipWithError("no socket library");
    return;
  }
  testserver::TestServer server;
  server.Start();
  CountingWindow ui;
  BCServerSession session;
  BCSessionOwnerValues owner;
  owner.uin = 8001;
  owner.loginPassword = "bench";
  session.SetOwnerValues(owner);
  session.Start(ui.GetSafeHwnd());
  session.Connect(0, "127.0.0.1", server.Port(), 4, 0, 0, nullptr, 0, 0, nullptr, nullptr);
  if (!PumpUntil([&] { return ui.ready > 0; })) {
    state.SkipWithError("no path to the server");
    return;
  }
  session.SetConnected(1, 0);
  session.Login(0);
  if (!PumpUntil([&] { return ui.loggedIn > 0; })) {
    state.SkipWithError("no log-in");
    return;
  }
  session.SetLoginState(1);
  for (auto _ : state) {
    const int before = ui.events;
    const auto start = Clock::now();
    session.SendUserEvent(8001, 1, kText.c_str());
    if (!PumpUntil([&] { return ui.events > before; })) {
      state.SkipWithError("event lost");
      break;
    }
    g_sessionMicros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  session.Stop();
  server.Stop();
  FreeSocketLibrary();
}
BENCHMARK(BM_SessionUserEventRoundTrip)->UseRealTime()->Iterations(3000);

// Both ends through the same socket library the session uses, so that the
// only difference is the session's own work and the server's.
SOCKET LoopbackSocket() {
  SOCKET s = g_SocketApi.socket(AF_INET, SOCK_DGRAM, 0);
  SOCKADDR_IN a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = g_SocketApi.inet_addr("127.0.0.1");
  g_SocketApi.bind(s, reinterpret_cast<SOCKADDR*>(&a), sizeof a);
  return s;
}

SOCKADDR_IN AddressOf(SOCKET s) {
  SOCKADDR_IN a{};
  int length = sizeof a;
  g_SocketApi.getsockname(s, reinterpret_cast<SOCKADDR*>(&a), &length);
  return a;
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
  const SOCKET echo = LoopbackSocket(), client = LoopbackSocket();
  SOCKADDR_IN echoAddress = AddressOf(echo), clientAddress = AddressOf(client);
  g_SocketApi.connect(echo, reinterpret_cast<SOCKADDR*>(&clientAddress), sizeof clientAddress);
  g_SocketApi.connect(client, reinterpret_cast<SOCKADDR*>(&echoAddress), sizeof echoAddress);
  std::atomic<bool> running{true};
  std::thread echoer([&] {
    char buffer[2048];
    while (running) {
      const int n = ReceiveWithin(echo, buffer, sizeof buffer);
      if (n > 0) g_SocketApi.send(echo, buffer, n, 0);
    }
  });
  std::vector<char> datagram(kDatagramSize, 'x'), reply(2048);
  for (auto _ : state) {
    const auto start = Clock::now();
    g_SocketApi.send(client, datagram.data(), static_cast<int>(datagram.size()), 0);
    while (ReceiveWithin(client, reply.data(), static_cast<int>(reply.size())) <= 0) {
    }
    g_echoMicros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  running = false;
  echoer.join();
  g_SocketApi.closesocket(echo);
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
  std::printf("user event round trip through the server: median %.1f us\n", session);
  std::printf("raw UDP echo of %d bytes:                median %.1f us\n", kDatagramSize, echo);
  if (echo > 0) std::printf("ratio: %.2f\n", session / echo);
  return 0;
}
