// Two clients on loopback through the whole path of a direct connection:
// the sender's user-interface thread, its sockets thread, the other client's
// sockets thread and recording window, and that window's answer (2010)
// back. Packets per second and round-trip latency (median, 99th percentile)
// at 32, 512 and 8,000 bytes of data, against a raw TCP stream and echo of
// frames of the same size; and 64 MiB as largest-frame packets against a
// plain TCP copy, in the same run. Then the same at 32 bytes to the real
// program (zel, headless) through its listener. Prints the figures, their
// ratios and the number of packets refused by the receiver's test (0).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <signal.h>
#include <sys/resource.h>
#include <string>
#include <thread>
#include <vector>

#include "BenchCount.h"
#include "BenchLine.h"
#include "BenchSupport.h"
#include "data/BCConnectionSettings.h"
#include "data/BCContact.h"
#include "data/BCOwner.h"
#include "net/BCConnectionManagerWnd.h"
#include "net/BCPeerCodes.h"
#include "net/BCPeerConnections.h"
#include "net/BCSocketApi.h"
#include "platform/kernel/WinMessages.h"
#include "platform/kernel/WinSync.h"
#include "support/ChildProcess.h"
#include "raw/RawFloors.h"
#include "support/RawPeer.h"
#include "testserver/TestServer.h"

namespace {

using bench::Clock;
using peertest::RawSocket;

constexpr int kCommonPart = 30;  // the data of an event packet with an empty text, and its id
constexpr int kBodyHeader = 14;
constexpr int kLargestData = 65535 - kBodyHeader;
constexpr int kWindow = 32;      // packets in flight for the rates

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Pages the process has faulted in so far (all its threads).
long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

struct Side {
  explicit Side(DWORD uin) : owner(uin) {
    owner.m_ip = owner.m_realIp = 0x0100007F;
    owner.m_connection = 4;
    peers.SetOwner(&owner);
  }
  BCOwner owner;
  BCPeerConnections peers;
  HWND window = nullptr;
  int port = 0;
  long acks = 0, arrived = 0, refusedCloses = 0, sent = 0;
};

std::map<HWND, Side*> g_sides;

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM code, LPARAM lParam) {
  auto it = g_sides.find(hwnd);
  if (it == g_sides.end()) return DefWindowProc(hwnd, message, code, lParam);
  Side& side = *it->second;
  if (message == WM_CLIENT_REGISTRY) {
    if (code != 3) delete reinterpret_cast<BCPacket*>(lParam);
    return 0;
  }
  if (message != WM_PEER_EVENT) return DefWindowProc(hwnd, message, code, lParam);
  if (code == PEER_EVT_CONNECTION_FAILED) {
    ++side.refusedCloses;
    return 0;
  }
  auto* packet = reinterpret_cast<BCPacket*>(lParam);
  if (code == PEER_EVT_LISTENING) {
    packet->Seek(0);
    packet->ReadShort();
    side.port = packet->ReadInt();
  } else if (code == PEER_EVT_SENT) {
    ++side.sent;
  } else if (code == PEER_EVT_PACKET && packet->m_command == PEER_REQUEST) {
    ++side.arrived;
    packet->Seek(packet->GetSize() - 4);
    auto id = static_cast<short>(packet->ReadInt());
    side.peers.SendEventReply(packet->m_uin, 1, "", 0, id);
  } else if (code == PEER_EVT_PACKET && packet->m_command == PEER_ACK) {
    ++side.acks;
  }
  delete packet;
  return 0;
}

void Start(Side& side, const char* space) {
  side.window = CreateWindowEx(0, "BenchPeer", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  g_sides[side.window] = &side;
  platform::SetObjectNamespace(space);
  auto* settings = new BCConnectionSettings;
  settings->m_address.m_number = side.owner.m_number;
  settings->m_address.m_connection = 5;
  settings->m_address.m_protocolVersion = 6;
  settings->m_firewallTimeout = settings->m_firstFirewallPort = settings->m_lastFirewallPort = -1;
  side.peers.Start(side.window, settings);
  platform::SetObjectNamespace("");
  side.peers.Configure(side.owner.m_number, side.owner.m_ip, side.owner.m_realIp, 0, 0, 4, -1, -1, -1, 0, 0, 0, 0,
                       nullptr, nullptr);
  while (!side.port) bench::PumpOnce();
  side.owner.m_port = side.port;
  side.peers.SetStarted(1);
}

struct Figures {
  double rate = 0;     // per second
  double median = 0;   // us
  double p99 = 0;      // us
  bool lost = false;   // an answer did not come in ten seconds
};

void Percentiles(std::vector<double> v, Figures* f) {
  std::sort(v.begin(), v.end());
  f->median = v[v.size() / 2];
  f->p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

// An event packet with that much data in all (the common part, filler, the id).
void SendData(Side& a, BCContact* toB, const std::vector<BYTE>& filler) {
  BCPeerPacket* p = a.peers.MakePacketFor(toB, 1, "", 0, PEER_REQUEST);
  p->WriteBytes(filler.data(), static_cast<int>(filler.size()));
  a.peers.PostRequest(p, PEER_REQ_SEND, 1);
}

// The peer path: round trips one at a time, then a stream with kWindow in flight.
Figures PeerRun(Side& a, Side& b, BCContact* toB, int data, int trips, int stream, const char* counted = "") {
  std::vector<BYTE> filler(static_cast<size_t>(std::max(0, data - kCommonPart)), 'x');
  Figures f;
  std::vector<double> rtt;
  bench::CountedPhase phase(counted);
  for (int i = 0; i < trips; ++i) {
    long want = a.acks + 1;
    auto t0 = Clock::now();
    SendData(a, toB, filler);
    if (!bench::PumpUntil([&] { return a.acks >= want; })) {
      f.lost = true;
      return f;
    }
    rtt.push_back(Micros(Clock::now() - t0));
  }
  phase.End(trips);
  Percentiles(rtt, &f);
  long base = a.acks;
  int posted = 0;
  auto t0 = Clock::now();
  while (a.acks - base < stream) {
    while (posted < stream && posted - (a.acks - base) < kWindow) {
      SendData(a, toB, filler);
      ++posted;
    }
    bench::PumpOnce();
  }
  f.rate = stream / std::chrono::duration<double>(Clock::now() - t0).count();
  (void)b;
  return f;
}

// A raw TCP echo of frames of the same body size.
Figures RawRun(int body, int trips, int stream, const char* counted = "") {
  int port = 0;
  RawSocket listener = RawSocket::Listen(&port);
  std::thread echo([&] {
    RawSocket link = listener.Accept(5000);
    for (;;) {
      auto frame = link.ReadFrame(5000);
      if (frame.empty()) break;
      link.SendFrame({0, 0, 0, 0});
    }
  });
  RawSocket c = RawSocket::Connect(port);
  std::vector<uint8_t> frame(static_cast<size_t>(body), 'x');
  Figures f;
  std::vector<double> rtt;
  bench::CountedPhase phase(counted);
  for (int i = 0; i < trips; ++i) {
    auto t0 = Clock::now();
    c.SendFrame(frame);
    c.ReadFrame(5000);
    rtt.push_back(Micros(Clock::now() - t0));
  }
  phase.End(trips);
  Percentiles(rtt, &f);
  auto t0 = Clock::now();
  int posted = 0, done = 0;
  while (done < stream) {
    while (posted < stream && posted - done < kWindow) {
      c.SendFrame(frame);
      ++posted;
    }
    c.ReadFrame(5000);
    ++done;
  }
  f.rate = stream / std::chrono::duration<double>(Clock::now() - t0).count();
  c.Close();
  echo.join();
  return f;
}

// 64 MiB through the tests' scripted peer (a poll before every read of at
// most 4 KiB): seconds. Kept for comparison with the plain copy.
double RawCopy(size_t bytes) {
  int port = 0;
  RawSocket listener = RawSocket::Listen(&port);
  std::thread sink([&] {
    RawSocket link = listener.Accept(5000);
    size_t got = 0;
    while (got < bytes) {
      auto part = link.Read(std::min<size_t>(65536, bytes - got), 5000);
      if (part.empty()) break;
      got += part.size();
    }
    link.SendBytes({1});
  });
  RawSocket c = RawSocket::Connect(port);
  std::vector<uint8_t> block(65536, 'y');
  auto t0 = Clock::now();
  for (size_t sent = 0; sent < bytes; sent += block.size()) c.SendBytes(block);
  c.Read(1, 10000);
  double s = std::chrono::duration<double>(Clock::now() - t0).count();
  sink.join();
  return s;
}

// The real program's listener: zel, headless, on an owner seeded with a's
// owner among its contacts, logged in to the project's server, which tells
// the port its listener took. Round trips from a to it, as to b above.
class ZelPeer {
 public:
  static constexpr DWORD kUin = 3000003;
  bool Start(DWORD contact) {
    if (!m_server.Start()) return false;
    const std::string server = "127.0.0.1:" + std::to_string(m_server.Port());
    testsupport::Child seed({bench::BuiltProgram("tools/seedowner/zel-seed-owner"), std::to_string(kUin), "--server",
                             server, "--contact", std::to_string(contact) + ":a"},
                            m_home.Path());
    seed.Say("bench");
    if (seed.Wait(60000) != 0) return false;
    setenv("ZEL_DISPLAY", "headless", 1);
    // exec keeps the shell's process; the program's log is left out.
    m_zel = std::make_unique<testsupport::Child>(
        std::vector<std::string>{"/bin/sh", "-c", "exec \"$0\" 2>/dev/null", bench::BuiltProgram("src/app/zel")},
        m_home.Path());
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end && !m_port) {
      bench::PumpOnce(10);
      for (const auto& login : m_server.CommandsOf(testserver::CLI_LOGIN)) {
        const auto& d = login.command.data;
        if (login.command.uin == kUin && d.size() >= 8) m_port = static_cast<int>(peertest::Get32(d, 4));
      }
    }
    return m_port > 0;
  }
  ~ZelPeer() {
    if (!m_zel) return;
    m_zel->Signal(SIGTERM);
    m_zel->Wait(20000);
  }
  int Port() const { return m_port; }

 private:
  testserver::TestServer m_server;
  bench::ScratchDir m_home;
  std::unique_ptr<testsupport::Child> m_zel;
  int m_port = 0;
};

}  // namespace

int main() {
  if (LoadSocketLibrary("WSock32.dll") != 1) return 1;
  platform::EnsureMessageQueue();
  WNDCLASS wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "BenchPeer";
  RegisterClass(&wc);
  Side a(1000001), b(2000002);
  Start(a, "bench-a");
  Start(b, "bench-b");
  BCContact toB(2, b.owner.m_number, "b");
  toB.m_ip = toB.m_realIp = b.owner.m_ip;
  toB.m_port = b.port;
  toB.m_connection = 4;
  toB.m_protocolVersion = 6;

  // ZEL_BENCH_LISTENER_ONLY=N: only the real program's listener, N times
  // the round trips and the stream (to profile it).
  const char* listenerOnly = std::getenv("ZEL_BENCH_LISTENER_ONLY");
  const int listenerScale = listenerOnly ? std::max(1, std::atoi(listenerOnly)) : 1;
  // ZEL_BENCH_BULK_ONLY=N: only the 64 MiB copy, N times (to profile it).
  const char* bulkOnly = std::getenv("ZEL_BENCH_BULK_ONLY");
  const int bulkRuns = bulkOnly ? std::max(1, std::atoi(bulkOnly)) : 1;
  // ZEL_BENCH_TRIPS_ONLY=N: only the peer link's round trips at N bytes
  // (to profile them), ten times as many.
  const char* tripsOnly = std::getenv("ZEL_BENCH_TRIPS_ONLY");
  if (tripsOnly) {
    const int data = std::max(kCommonPart, std::atoi(tripsOnly));
    Figures p = PeerRun(a, b, &toB, data, 20000, 200000, ("peer_" + std::to_string(data)).c_str());
    std::printf("%d bytes: median %.1fus (p99 %.1fus), %.0f pkt/s\n", data, p.median, p.p99, p.rate);
    a.peers.StopThread();
    b.peers.StopThread();
    FreeSocketLibrary();
    return p.lost ? 1 : 0;
  }
  std::printf("%-10s %12s %12s %7s | %10s %10s %10s %10s\n", "data", "peer pkt/s", "raw frm/s", "ratio",
              "peer med", "peer p99", "raw med", "raw p99");
  for (int data : {32, 512, 8000}) {
    if (listenerOnly || bulkOnly) break;
    const std::string size = std::to_string(data);
    Figures p = PeerRun(a, b, &toB, data, 2000, 20000, ("peer_" + size).c_str());
    Figures r = RawRun(data + kBodyHeader, 2000, 20000, ("peer_echo_" + size).c_str());
    bench::CountedPhase floorPhase(("peer_floor_" + size).c_str());
    const double floor = bench::Median(bench::BarePeerRoundTrips(2000, static_cast<size_t>(data + kBodyHeader)));
    floorPhase.End(2000);
    std::printf("%-10d %12.0f %12.0f %7.2f | %8.1fus %8.1fus %8.1fus %8.1fus | floor %8.1fus, ratio %.2f\n", data,
                p.rate, r.rate, r.rate / p.rate, p.median, p.p99, r.median, r.p99, floor, p.median / floor);
    bench::ReportLine("peer_" + std::to_string(data), p.median, r.median, p.median / r.median, "us");
    bench::ReportLine("peer_floor_" + std::to_string(data), floor, r.median, floor / r.median, "us");
    bench::ReportLine("peer_on_floor_" + std::to_string(data), p.median, floor, p.median / floor, "us");
  }
  // 64 MiB: a first pass, then kWarmPasses more, each beside a plain copy.
  // The first pass is the process's first bulk transfer: its heap and the
  // link's buffers grow to the size of a window of largest frames, and the
  // pages it takes for the first time are faulted in and zeroed. That cost
  // comes once, so it is shown on its own (peer_64mib_first), and the goal
  // row is the median of the passes after it, each against the copy made
  // right after it, when the load of the machine is the same.
  constexpr size_t kTotal = size_t{64} << 20;
  constexpr int kWarmPasses = 3;
  const int passes = bulkOnly ? bulkRuns : 1 + kWarmPasses;
  std::vector<double> peerPasses, rawPasses;
  for (int run = 0; run < passes && !listenerOnly; ++run) {
    int packets = static_cast<int>((kTotal + kLargestData - 1) / kLargestData);
    const long faults0 = MinorFaults();
    auto t0 = Clock::now();
    Figures big = PeerRun(a, b, &toB, kLargestData, 1, packets);
    double peerSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const long faults = MinorFaults() - faults0;
    double rawSeconds = bench::PlainCopySeconds(kTotal);
    double polledSeconds = RawCopy(kTotal);
    std::printf("64 MiB as %d largest-frame packets: %.0f MiB/s (%.0f pkt/s), %ld page faults; plain TCP copy %.0f "
                "MiB/s; ratio %.2f; polled 4 KiB reads %.0f MiB/s\n",
                packets + 1, 64 / peerSeconds, big.rate, faults, 64 / rawSeconds, peerSeconds / rawSeconds,
                64 / polledSeconds);
    if (run == 0) {
      bench::ReportLine("peer_64mib_first", peerSeconds, rawSeconds, peerSeconds / rawSeconds, "s");
    }
    if (run > 0 || passes == 1) {
      peerPasses.push_back(peerSeconds);
      rawPasses.push_back(rawSeconds);
    }
  }
  if (!peerPasses.empty()) {
    std::vector<double> ratios;
    for (size_t i = 0; i < peerPasses.size(); ++i) ratios.push_back(peerPasses[i] / rawPasses[i]);
    bench::ReportLine("peer_64mib", bench::Median(peerPasses), bench::Median(rawPasses), bench::Median(ratios), "s");
  }
  long refused = (a.sent - b.arrived) + b.refusedCloses + a.refusedCloses;
  std::printf("packets sent %ld, arrived %ld, refused by their test %ld\n", a.sent, b.arrived, refused);
  if (bulkOnly) {
    a.peers.StopThread();
    b.peers.StopThread();
    FreeSocketLibrary();
    return refused == 0 ? 0 : 1;
  }

  ZelPeer zel;
  if (zel.Start(a.owner.m_number)) {
    BCContact toZel(3, ZelPeer::kUin, "zel");
    toZel.m_ip = toZel.m_realIp = a.owner.m_ip;
    toZel.m_port = zel.Port();
    toZel.m_connection = 4;
    toZel.m_protocolVersion = 6;
    constexpr int kData = 32;
    Figures p = PeerRun(a, a, &toZel, kData, 500 * listenerScale, 2000 * listenerScale, "listener_32");
    if (p.lost) {
      std::fprintf(stderr, "bench_peer: zel did not answer\n");
      return 1;
    }
    Figures r = RawRun(kData + kBodyHeader, 500, 2000);
    const double floor = bench::Median(bench::BarePeerRoundTrips(2000, static_cast<size_t>(kData + kBodyHeader)));
    bench::ReportLine("listener_on_floor_32", p.median, floor, p.median / floor, "us");
    std::printf("through zel's listener, %d bytes: median %.1fus (p99 %.1fus), %.0f pkt/s; raw median %.1fus; "
                "ratio %.2f\n",
                kData, p.median, p.p99, p.rate, r.median, p.median / r.median);
    bench::ReportLine("listener_32", p.median, r.median, p.median / r.median, "us");
  } else {
    std::fprintf(stderr, "bench_peer: zel did not start and log in (are zel and zel-seed-owner built?)\n");
  }
  a.peers.StopThread();
  b.peers.StopThread();
  FreeSocketLibrary();
  return refused == 0 ? 0 : 1;
}
