// DDE request round trips between two processes (this one and zelctl
// serving) against a raw Unix-socket echo of the same bytes between two
// processes. Prints the medians of each and their ratio, and the context
// switches of both processes (every thread) per round trip.
//
// Both pairs run on the one processor the benchmark starts on (the partners
// inherit it). Left to the scheduler, a pair sometimes shares a processor
// and sometimes not, and on a virtual machine a hop between two processors
// costs an idle wake-up of tens of microseconds, for the echo as for the
// request: the ratio then tells where each pair happened to land, not what
// the request costs. ZEL_BENCH_SPREAD=1 leaves the placement to the
// scheduler.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <map>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "BenchLine.h"
#include "platform/ipc/WinDde.h"
#include "platform/kernel/WinMessages.h"
#include "platform/system/WinFiles.h"

extern char** environ;

namespace {

constexpr int kSizes[] = {16, 4096};
constexpr int kRounds = 200;

int g_echo = -1;        // this end of the socket pair to the echo process
pid_t g_server = -1;    // zelctl serving the values
pid_t g_echoPid = -1;
DWORD g_instance = 0;
HCONV g_conv = nullptr;

std::vector<double>& Samples(const std::string& name) {
  static std::map<std::string, std::vector<double>> samples;
  return samples[name];
}

// "<prefix><n>", built so that no false overlap warning comes of it.
std::string Named(const char* prefix, long n) {
  std::string name = prefix;
  name += std::to_string(n);
  return name;
}

// The context switches, voluntary and not, of every thread of process pid.
long ContextSwitches(pid_t pid) {
  long total = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        total += std::atol(line.c_str() + line.find(':') + 1);
  }
  return total;
}

// Context switches per round trip of one benchmark, both processes together.
class SwitchCount {
 public:
  explicit SwitchCount(pid_t other) : m_other(other), m_start(Now()) {}
  double PerRound(long rounds) const { return rounds > 0 ? static_cast<double>(Now() - m_start) / rounds : 0; }

 private:
  long Now() const { return ContextSwitches(getpid()) + ContextSwitches(m_other); }
  pid_t m_other;
  long m_start;
};

std::map<std::string, double>& Switches() {
  static std::map<std::string, double> switches;
  return switches;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The echo process: reads a block of the announced size and writes it back.
[[noreturn]] void Echo(int fd) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n <= 0) _exit(0);
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(fd, buffer.data() + done, static_cast<size_t>(n - done));
      if (w <= 0) _exit(0);
      done += w;
    }
  }
}

void RawEcho(benchmark::State& state) {
  std::string block(static_cast<size_t>(state.range(0)), 'x');
  std::vector<char> back(block.size());
  auto& samples = Samples(Named("raw ", state.range(0)));
  SwitchCount switches(g_echoPid);
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    if (write(g_echo, block.data(), block.size()) != static_cast<ssize_t>(block.size())) state.SkipWithError("write");
    for (size_t got = 0; got < back.size();) {
      ssize_t n = read(g_echo, back.data() + got, back.size() - got);
      if (n <= 0) {
        state.SkipWithError("read");
        break;
      }
      got += static_cast<size_t>(n);
    }
    samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  Switches()[Named("raw ", state.range(0))] = switches.PerRound(static_cast<long>(state.iterations()));
}

void DdeRequest(benchmark::State& state) {
  std::string item = Named("V", state.range(0));
  HSZ hsz = DdeCreateStringHandle(g_instance, item.c_str(), CP_WINANSI);
  auto& samples = Samples(Named("dde ", state.range(0)));
  SwitchCount switches(g_server);
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    HDDEDATA data = DdeClientTransaction(nullptr, 0, g_conv, hsz, CF_TEXT, XTYP_REQUEST, 5000, nullptr);
    if (!data || DdeGetData(data, nullptr, 0, 0) != static_cast<DWORD>(state.range(0))) state.SkipWithError("request");
    DdeFreeDataHandle(data);
    samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  Switches()[Named("dde ", state.range(0))] = switches.PerRound(static_cast<long>(state.iterations()));
  DdeFreeStringHandle(g_instance, hsz);
}

BENCHMARK(RawEcho)->Arg(kSizes[0])->Arg(kSizes[1])->Iterations(kRounds);
BENCHMARK(DdeRequest)->Arg(kSizes[0])->Arg(kSizes[1])->Iterations(kRounds);

std::string Zelctl() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools/zelctl/zelctl").string();
}

bool StartServer(const std::string& home) {
  std::vector<std::string> args = {Zelctl(), "serve", "Bench", "Values"};
  for (int size : kSizes) args.push_back(Named("Values|V", size) + "=" + std::string(static_cast<size_t>(size), 'v'));
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"ZEL_HOME=" + home};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("ZEL_HOME=", 0) != 0) env.push_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t quiet;  // its transaction lines would mix with the figures
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  int spawned = posix_spawn(&g_server, argv[0], &quiet, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return false;
  HSZ service = DdeCreateStringHandle(g_instance, "Bench", CP_WINANSI);
  HSZ topic = DdeCreateStringHandle(g_instance, "Values", CP_WINANSI);
  for (int tries = 0; tries < 500 && !g_conv; ++tries) {
    g_conv = DdeConnect(g_instance, service, topic, nullptr);
    if (!g_conv) usleep(10000);
  }
  return g_conv != nullptr;
}

// Keeps this process, and the processes it starts, on the processor it runs on now.
void StayOnThisProcessor() {
  const char* spread = std::getenv("ZEL_BENCH_SPREAD");
  if (spread && std::string(spread) == "1") return;
  int cpu = sched_getcpu();
  if (cpu < 0) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  sched_setaffinity(0, sizeof one, &one);
}

}  // namespace

int main(int argc, char** argv) {
  StayOnThisProcessor();
  // The echo process is forked before any thread starts.
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 1;
  pid_t echo = fork();
  if (echo == 0) {
    close(pair[0]);
    Echo(pair[1]);
  }
  close(pair[1]);
  g_echo = pair[0];
  g_echoPid = echo;

  std::string home = (std::filesystem::temp_directory_path() / "zel-bench-XXXXXX").string();
  if (!mkdtemp(home.data())) return 1;
  platform::SetFileRoots(platform::RootsUnder(home));
  if (DdeInitialize(&g_instance, nullptr, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR || !StartServer(home)) {
    std::fprintf(stderr, "bench_ipc: zelctl serve cannot be reached (%s)\n", Zelctl().c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (int size : kSizes) {
    double raw = Median(Samples(Named("raw ", size)));
    double dde = Median(Samples(Named("dde ", size)));
    std::printf("%5d bytes: DDE request median %.1f us, raw echo median %.1f us, ratio %.1f; "
                "context switches per round trip %.1f against %.1f\n",
                size, dde, raw, raw > 0 ? dde / raw : 0.0, Switches()[Named("dde ", size)],
                Switches()[Named("raw ", size)]);
    bench::ReportLine("ipc_dde_" + std::to_string(size), dde, raw, raw > 0 ? dde / raw : 0.0, "us");
  }
  DdeDisconnect(g_conv);
  DdeUninitialize(g_instance);
  kill(g_server, SIGTERM);
  close(g_echo);
  waitpid(g_server, nullptr, 0);
  waitpid(echo, nullptr, 0);
  std::filesystem::remove_all(home);
  return 0;
}
