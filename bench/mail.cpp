// The Internet clients against real servers on loopback, each beside a
// plain client of the same exchange in the same run: a 5 MB update from
// nginx by the update download against a plain socket read of the same
// file, and a mail check of a 1,000-message box in dovecot by the mail
// checker against the same dialogue by a minimal blocking client. Reports
// each leg's time and their ratio (the client's over the plain one's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "BenchSupport.h"
#include "raw/RawMailClients.h"
#include "core/BCMailHeaders.h"
#include "data/BCConnectionSettings.h"
#include "data/BCContact.h"
#include "integration/BCHttpDownload.h"
#include "integration/BCIntegrationMessages.h"
#include "integration/BCPop3Socket.h"
#include "net/BCPeerCodes.h"
#include "net/BCSocketApi.h"
#include "support/PeerServers.h"

namespace {

constexpr long kUpdateBytes = 5L * 1024 * 1024;
constexpr int kMessages = 1000;

// The download window's parent: notes the end of the transfer.
class Parent : public CWnd {
 public:
  Parent() { CreateEx(0, nullptr, "bench", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr); }
  ~Parent() override { DestroyWindow(); }
  LRESULT OnState(WPARAM code, LPARAM) {
    if (static_cast<int>(code) != 114) failed = true;
    return 0;
  }
  LRESULT OnProgress(WPARAM, LPARAM bytes) {
    if (bytes == kUpdateBytes) done = true;
    return 0;
  }
  bool done = false;
  bool failed = false;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Parent, CWnd)
  ON_MESSAGE(WM_HTTP_DOWNLOAD_STATE, OnState)
  ON_MESSAGE(WM_HTTP_DOWNLOAD_PROGRESS, OnProgress)
END_MESSAGE_MAP()

void UpdateDownload(benchmark::State& state) {
  LoadSocketLibrary("WSock32.dll");
  auto web = testsupport::Nginx::Start();
  if (!web) return state.SkipWithError("nginx did not start");
  web->Put("update.bin", std::string(static_cast<size_t>(kUpdateBytes), 'u'));
  BCHttpDownloadWnd::SetPort(web->Port());
  const std::string local = web->Folder() + "/got.bin";
  std::vector<double> zel, plain;
  for (auto _ : state) {
    auto start = bench::Clock::now();
    benchmark::DoNotOptimize(raw::PlainHttpGet(web->Port(), "GET /update.bin HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n"));
    plain.push_back(bench::MicrosSince(start));
    std::remove(local.c_str());
    Parent parent;
    auto* window = new BCHttpDownloadWnd(new BCConnectionSettings);
    window->CreateChild(&parent, 10);
    start = bench::Clock::now();
    window->Start("127.0.0.1", "update.bin", local, kUpdateBytes);
    bench::PumpUntil([&] { return parent.done || parent.failed; });
    zel.push_back(bench::MicrosSince(start));
    if (!parent.done) state.SkipWithError("the download failed");
  }
  state.counters["zel_ms"] = bench::Median(zel) / 1000;
  state.counters["plain_ms"] = bench::Median(plain) / 1000;
  state.counters["ratio"] = bench::Median(zel) / bench::Median(plain);
  BCHttpDownloadWnd::SetPort(80);
  FreeSocketLibrary();
}

// The checker's window: its socket's notices, and the check's result.
class CheckWindow : public BCSocketWnd {
 public:
  CheckWindow() { CreateHidden("bench mail"); }
  ~CheckWindow() override { DestroyWindow(); }
  LRESULT OnCheck(WPARAM code, LPARAM value) {
    if (code == 146 || code == 112 || code == 102) result = static_cast<int>(code) * 10000 + static_cast<int>(value);
    return 0;
  }
  LRESULT OnSocketEvent(WPARAM, LPARAM) { return 0; }
  int result = 0;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CheckWindow, BCSocketWnd)
  ON_MESSAGE(WM_MAIL_CHECK, OnCheck)
  ON_MESSAGE(WM_MAIL_SOCKET_EVENT, OnSocketEvent)
END_MESSAGE_MAP()

void MailCheck(benchmark::State& state) {
  LoadSocketLibrary("WSock32.dll");
  auto box = testsupport::Dovecot::Start();
  if (!box) return state.SkipWithError("dovecot did not start");
  for (int i = 0; i < kMessages; ++i)
    box->AddMail(std::to_string(i) + ".m", "From: a" + std::to_string(i) + "@x\r\nSubject: s\r\n\r\nbody\r\n");
  raw::PlainPop3Check(box->Port(), kMessages);  // dovecot indexes the box once
  std::vector<double> zel, plain;
  BCConnectionSettings settings;
  for (auto _ : state) {
    auto start = bench::Clock::now();
    raw::PlainPop3Check(box->Port(), kMessages);
    plain.push_back(bench::MicrosSince(start));
    ResetMailboxState();
    CheckWindow window;
    auto* server = new BCPeerAddress;
    server->m_ip = server->m_realIp = g_SocketApi.inet_addr("127.0.0.1");
    server->m_connection = 4;
    server->m_connectPort = server->m_port = box->Port();
    BCPop3Socket checker("alice", "secret", WM_MAIL_SOCKET_EVENT, window.m_hWnd, &settings, server, 1);
    start = bench::Clock::now();
    checker.CreateHandle(0);
    checker.ConnectTo(1);
    bench::PumpUntil([&] { return window.result != 0; });
    zel.push_back(bench::MicrosSince(start));
    if (window.result != 146 * 10000 + kMessages) state.SkipWithError("the check did not find the mail");
  }
  state.counters["zel_ms"] = bench::Median(zel) / 1000;
  state.counters["plain_ms"] = bench::Median(plain) / 1000;
  state.counters["ratio"] = bench::Median(zel) / bench::Median(plain);
  ResetMailboxState();
  FreeSocketLibrary();
}

BENCHMARK(UpdateDownload)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MailCheck)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
