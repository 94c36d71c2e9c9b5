// "GetOnlineListDetails" of a client with 1,000 listed contacts on its list
// against a plain 4-byte request ("GetVersion") of the same DDE topic, in
// the same run: the ratio is what walking the list and writing 8,004
// bytes costs on top of a round trip. The client is this program started
// again with --serve: its API topic, and a list box holding the contacts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "BenchDesktop.h"
#include "BenchLine.h"
#include "data/BCContact.h"
#include "integration/BCApiDdeServer.h"
#include "integration/BCApiReplies.h"
#include "platform/ctl/WinControls.h"
#include "platform/ipc/WinDde.h"
#include "platform/kernel/WinMessages.h"
#include "platform/system/WinFiles.h"

// Measures request round trips between two processes of one program. main starts the serving copy,
// opens the conversation g_conv and only then lets the library run the two benchmarks, which both
// go through Request. Request keeps its own clock: the microseconds of a round trip go into
// g_version or g_details, and the printed medians come from these, not from the library's timings.
// The serving copy answers until main ends it after the last request.
extern char** environ;

namespace {

constexpr int kContacts = 1000;
constexpr int kRounds = 300;
constexpr DWORD kFirstUin = 100000;

DWORD g_instance = 0;
HCONV g_conv = nullptr;
pid_t g_client = -1;
std::vector<double> g_details, g_version;

// Works on a copy, so the samples keep their order. An even count gives the upper of the two
// middle values: 300 samples give index 150, the 151st smallest.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The serving side: the topic and the list it walks, until it is ended.
[[noreturn]] void Serve() {
  if (!StartApiDdeServer()) _exit(1);
  bench::ControlsDesktop("BenchApiParent", DefWindowProc);
  HWND list = CreateWindowEx(0, "ListBox", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  for (int i = 0; i < kContacts; ++i) {
    auto* contact = new BCContact(KIND_LISTED_ONLINE, kFirstUin + static_cast<DWORD>(i), "contact");
    const LRESULT row = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("contact"));
    // Ties the contact to the row index LB_ADDSTRING returned. The numbers run from 100000 to
    // 100999, and the contacts live until the process ends.
    SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(contact));
  }
  NoteOnlineListHandle(list);
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
  _exit(0);
}

void Request(benchmark::State& state, const char* item, DWORD size, std::vector<double>* samples) {
  HSZ hsz = DdeCreateStringHandle(g_instance, item, CP_WINANSI);
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    HDDEDATA data = DdeClientTransaction(nullptr, 0, g_conv, hsz, CF_TEXT, XTYP_REQUEST, 5000, nullptr);
    // Without a buffer DdeGetData only tells the length. A transaction that fails or exceeds its
    // 5,000 ms counts as 0 bytes and so fails the size check.
    const DWORD got = data ? DdeGetData(data, nullptr, 0, 0) : 0;
    if (got != size) state.SkipWithError((std::string(item) + ": " + std::to_string(got) + " bytes").c_str());
    DdeFreeDataHandle(data);
    samples->push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  DdeFreeStringHandle(g_instance, hsz);
}

void OnlineListDetails(benchmark::State& state) {
  // 4 + 8 * 1000 = 8004 bytes; a reply one contact short would have 7996 and stop the benchmark
  // with an error.
  Request(state, "GetOnlineListDetails", 4 + 8 * kContacts, &g_details);
}
void Version(benchmark::State& state) { Request(state, "GetVersion", 4, &g_version); }
BENCHMARK(Version)->Iterations(kRounds);
BENCHMARK(OnlineListDetails)->Iterations(kRounds);

bool StartClient(const std::string& home) {
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string serve = "--serve";
  char* argv[] = {self.data(), serve.data(), nullptr};
  std::vector<std::string> env = {"ZEL_HOME=" + home};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("ZEL_HOME=", 0) != 0) env.push_back(*e);
  // The pointers are taken only once env is complete, since a later push_back could move its
  // strings and leave them dangling.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  if (posix_spawn(&g_client, argv[0], nullptr, nullptr, argv, envp.data()) != 0) return false;
  HSZ service = DdeCreateStringHandle(g_instance, "ZEL", CP_WINANSI);
  HSZ topic = DdeCreateStringHandle(g_instance, "ZEL_Call", CP_WINANSI);
  // The new process needs time to offer its topic, so the connection is retried with 10 ms between
  // tries, about 5 s of sleep at most.
  for (int tries = 0; tries < 500 && !g_conv; ++tries) {
    g_conv = DdeConnect(g_instance, service, topic, nullptr);
    if (!g_conv) usleep(10000);
  }
  return g_conv != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--serve") {
    platform::ResolveFileRoots();
    Serve();
  }
  std::string home = (std::filesystem::temp_directory_path() / "zel-bench-XXXXXX").string();
  if (!mkdtemp(home.data())) return 1;
  platform::SetFileRoots(platform::RootsUnder(home));
  // The order matters: DdeInitialize fills g_instance, which StartClient needs for its string
  // handles and the connection.
  if (DdeInitialize(&g_instance, nullptr, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR || !StartClient(home)) {
    std::fprintf(stderr, "bench_api_requests: the serving copy cannot be reached\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double details = Median(g_details), version = Median(g_version);
  std::printf("GetOnlineListDetails of %d contacts: median %.1f us; GetVersion: median %.1f us; ratio %.2f\n",
              kContacts, details, version, version > 0 ? details / version : 0.0);
  bench::ReportLine("api_online_list_details", details, version, version > 0 ? details / version : 0.0, "us");
  DdeDisconnect(g_conv);
  DdeUninitialize(g_instance);
  kill(g_client, SIGTERM);
  // Waits for the child to be gone before its home is removed.
  waitpid(g_client, nullptr, 0);
  std::filesystem::remove_all(home);
  return 0;
}
