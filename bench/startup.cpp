// The start of a large owner: 1,000 contacts and 10,000 stored events (9,500
// in the histories, 300 saved unread, 200 in the outbox), seeded once by
// zel-seed-owner. Each run starts a whole client core (zel-driver), and then
// the program as shipped (zel, headless), on a freshly seeded home against
// the project's server on loopback, and times it from the start of the
// process to the whole contact list at the server (its last 1030, which the
// server answers with 540), with the peak resident set (VmHWM) at that
// moment; it also notes when the outbox has gone out, and each start must
// bring the whole list and the whole outbox to the server. The baseline is a process that opens the same stores with the
// record store alone, reading the records the core reads whole at start
// (the owner's store, reminders, outbox, unread) and only the index of the
// others, as the core does. Prints both, and the ratios.
//
//   bench_startup [--scale N] [benchmark options]
//
// --scale N multiplies the contacts, the histories and the unread events
// (not the outbox), to see how the start grows with them.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "BenchLine.h"
#include "BenchSupport.h"
#include "data/BCMemoryStream.h"
#include "data/BCRecordStore.h"
#include "support/ChildProcess.h"
#include "testserver/TestServer.h"

namespace {

using bench::Clock;

constexpr DWORD kOwner = 5001;
int g_contacts = 1000, g_history = 9500, g_unread = 300;
constexpr int kOutbox = 200;
constexpr int kRuns = 7;
constexpr int kListChunk = 100;  // UINs in one contact-list packet

struct StoreFile {
  const char* suffix;
  int enciphered;
  int threshold;
  bool readWhole;  // the core reads every record at start
};
// The owner's stores as the core opens them at start.
constexpr StoreFile kStores[] = {{"", 1, 5, true},       {"msg", 0, 10, false}, {"ign", 1, 5, false},
                                 {"inv", 1, 5, false},   {"slr", 1, 5, true},   {"vis", 1, 5, false},
                                 {"snd", 0, 5, true},    {"his", 0, 5, true}};

// Peak resident set of a running process, in KiB (0 when unknown).
long PeakRssKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// --- the baseline process: bench_startup --open-stores FOLDER -------------

int OpenStoresAlone(const std::string& folder) {
  const auto start = Clock::now();
  int records = 0;
  for (const StoreFile& file : kStores) {
    const std::string base = folder + "/" + std::to_string(kOwner) + file.suffix;
    BCRecordStore store;
    store.Open(base.c_str(), kOwner, file.enciphered, file.threshold);
    if (!store.LoadIndex()) return 1;
    if (!file.readWhole || store.GetIndex().GetCount() < 2 || !store.BeginRead()) continue;
    BCIndexEntry* sentinel = store.GetIndex().GetSentinel();
    for (BCIndexEntry* e = store.GetIndex().GetFirst(); e && e != sentinel; e = e->m_next) {
      if (e->m_key == -1) continue;
      BCMemoryStream record;
      if (store.ReadRecord(e, record)) ++records;
    }
    store.EndRead();
  }
  const double micros = bench::MicrosSince(start);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("opened %d %.0f %ld\n", records, micros, usage.ru_maxrss);
  std::fflush(stdout);
  return 0;
}

// --- the runs ----------------------------------------------------------------

// One server for every run, as the seeded owners name its port.
testserver::TestServer* Server() {
  static testserver::TestServer* server = [] {
    auto* s = new testserver::TestServer;
    return s->Start() ? s : nullptr;
  }();
  return server;
}

// A fresh home with the large owner for one run. Each run seeds its own: a
// start changes the stores (the outbox goes out), and a copied home would
// not do, as the registry names the data folder by its full path.
bool SeedHome(const std::string& home) {
  if (!Server()) return false;
  testsupport::Child seed({bench::BuiltProgram("tools/seedowner/zel-seed-owner"), std::to_string(kOwner), "--server",
                           "127.0.0.1:" + std::to_string(Server()->Port()), "--contacts", std::to_string(g_contacts),
                           "--events", std::to_string(g_history), "--unread", std::to_string(g_unread), "--outbox",
                           std::to_string(kOutbox)},
                          home);
  seed.Say("bench");
  return seed.Wait(60000) == 0;
}

struct CoreRun {
  double ready = 0, online = 0, listSent = 0, outboxSent = 0;  // ms from the start
  long rssAtList = 0, rssAtEnd = 0;                            // KiB
  int unreadShown = 0;
};
struct BaselineRun {
  double process = 0, open = 0;  // ms
  long rss = 0;
  int records = 0;
};
std::vector<CoreRun> g_core, g_zel;
std::vector<BaselineRun> g_baseline;

// The contact-list packets (1030) the server took so far, the UINs the
// owner's carried, and whether one that was not full has come (the last).
struct ListProgress {
  std::size_t seen = 0;
  int uins = 0;
  bool done = false;
};
void Advance(testserver::TestServer& server, ListProgress& list) {
  std::vector<testserver::ReceivedCommand> lists = server.CommandsOf(testserver::CLI_CONTACT_LIST);
  for (; list.seen < lists.size(); ++list.seen) {
    const auto& data = lists[list.seen].command.data;
    if (lists[list.seen].command.uin != kOwner) continue;
    const int count = data.empty() ? 0 : data[0];
    list.uins += count;
    if (count < kListChunk) list.done = true;
  }
}

// One start of a client program on a freshly seeded home, up to the outbox
// at the server; what went wrong, or "". The driver's lines are read for
// its readiness; the real program is only watched from the server's side.
std::string StartOnce(const std::vector<std::string>& program, bool driver, CoreRun& run) {
  bench::ScratchDir home;
  if (!SeedHome(home.Path())) return "no server, or zel-seed-owner failed (is it built?)";
  testserver::TestServer& server = *Server();
  ListProgress list;
  Advance(server, list);
  list = ListProgress{list.seen};
  const std::size_t eventsBefore = server.CountOf(testserver::CLI_SEND_THROUGH_SERVER);
  auto ms = [](Clock::time_point start) { return bench::MicrosSince(start) / 1000.0; };
  const auto start = Clock::now();
  testsupport::Child core(program, home.Path());
  const auto deadline = start + std::chrono::seconds(60);
  std::size_t outbox = 0;
  while (Clock::now() < deadline && !core.Ended()) {
    // The lines waiting (a few hundred at most), or a short wait; then a
    // look at the server. Looking at it for each of the driver's lines (one
    // per contact and per unread event) held the server's lock against its
    // own thread and let the driver's pipe fill, so that the start was timed
    // at the pace of this loop.
    constexpr int kLinesBetweenLooks = 512;
    int lines = 0;
    for (std::string line = core.Line(2); !line.empty() && lines < kLinesBetweenLooks; line = core.Line(1), ++lines) {
      if (line.rfind("ready ", 0) == 0) run.ready = ms(start);
      if (line == "state online") run.online = ms(start);
      if (line.rfind("event ", 0) == 0) ++run.unreadShown;
    }
    if (!run.listSent) {
      Advance(server, list);
      if (list.done) {
        run.listSent = ms(start);
        run.rssAtList = PeakRssKib(core.Pid());
      }
    }
    outbox = server.CountOf(testserver::CLI_SEND_THROUGH_SERVER) - eventsBefore;
    if (run.listSent && outbox >= kOutbox) {
      run.outboxSent = ms(start);
      break;
    }
  }
  run.rssAtEnd = PeakRssKib(core.Pid());
  if (driver) {
    core.Say("quit");
    while (!core.Ended() && !core.Line(1000).empty()) {
    }
  } else {
    core.Signal(SIGTERM);
  }
  const int code = core.Wait(20000);
  char failure[160] = "";
  if (!run.listSent || !run.outboxSent)
    std::snprintf(failure, sizeof failure, "list at %.1f ms, %zu of %d outbox events at the server", run.listSent,
                  outbox, kOutbox);
  else if (list.uins != g_contacts)
    std::snprintf(failure, sizeof failure, "%d of %d contacts in the list at the server", list.uins, g_contacts);
  else if (outbox != kOutbox)
    std::snprintf(failure, sizeof failure, "%zu outbox events at the server, not %d", outbox, kOutbox);
  else if (code != 0)
    std::snprintf(failure, sizeof failure, "the program ended with %d", code);
  return failure;
}

void RunStarts(benchmark::State& state, const std::vector<std::string>& program, bool driver,
               std::vector<CoreRun>& runs) {
  for (auto _ : state) {
    CoreRun run;
    const std::string failed = StartOnce(program, driver, run);
    if (!failed.empty()) {
      std::fprintf(stderr, "bench_startup: %s: %s\n", program.back().c_str(), failed.c_str());
      state.SkipWithError(failed.c_str());
      return;
    }
    state.SetIterationTime(run.listSent / 1000.0);
    runs.push_back(run);
  }
}

void BM_CoreStart(benchmark::State& state) {
  RunStarts(state, {bench::BuiltProgram("tests/driver/zel-driver")}, true, g_core);
}
BENCHMARK(BM_CoreStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kRuns);

// The program as shipped, without a display; its standard error (its log)
// is left out of the benchmark's output. exec keeps the shell's process, so
// the peak resident set read is the program's.
void BM_ZelStart(benchmark::State& state) {
  setenv("ZEL_DISPLAY", "headless", 1);
  RunStarts(state, {"/bin/sh", "-c", "exec \"$0\" 2>/dev/null", bench::BuiltProgram("src/app/zel")}, false, g_zel);
}
BENCHMARK(BM_ZelStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kRuns);

void BM_OpenStoresAlone(benchmark::State& state) {
  const std::string self = bench::BuiltProgram("bench/bench_startup");
  for (auto _ : state) {
    bench::ScratchDir home;
    if (!SeedHome(home.Path())) {
      state.SkipWithError("no server, or zel-seed-owner failed (is it built?)");
      return;
    }
    const auto start = Clock::now();
    testsupport::Child alone({self, "--open-stores", home.Path() + "/data/Db"}, home.Path());
    const std::string line = alone.LineStarting("opened ", 20000);
    BaselineRun run;
    run.process = bench::MicrosSince(start) / 1000.0;
    double micros = 0;
    if (line.empty() || std::sscanf(line.c_str(), "opened %d %lf %ld", &run.records, &micros, &run.rss) != 3) {
      state.SkipWithError("the stores did not open");
      return;
    }
    alone.Wait(20000);
    run.open = micros / 1000.0;
    state.SetIterationTime(run.process / 1000.0);
    g_baseline.push_back(run);
  }
}
BENCHMARK(BM_OpenStoresAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kRuns);

template <class Run, class Field>
double MedianOf(const std::vector<Run>& runs, Field field) {
  std::vector<double> v;
  for (const Run& r : runs) v.push_back(static_cast<double>(r.*field));
  return bench::Median(v);
}

// The medians of one program's starts against the store alone.
void PrintStarts(const char* what, const std::vector<CoreRun>& runs, const BaselineRun& alone, bool driver) {
  const double list = MedianOf(runs, &CoreRun::listSent), outbox = MedianOf(runs, &CoreRun::outboxSent);
  const double rssList = MedianOf(runs, &CoreRun::rssAtList), rssEnd = MedianOf(runs, &CoreRun::rssAtEnd);
  std::printf("  %s, medians of %zu starts: contact list at the server %.1f ms, outbox out %.1f ms\n", what,
              runs.size(), list, outbox);
  if (driver)
    std::printf("               (the driver's lines, on its 50 ms poll: ready %.1f ms, on-line %.1f ms; "
                "%d unread events shown)\n",
                MedianOf(runs, &CoreRun::ready), MedianOf(runs, &CoreRun::online), runs.back().unreadShown);
  std::printf("               peak RSS %.0f KiB at the contact list, %.0f KiB once the outbox is out\n", rssList,
              rssEnd);
  std::printf("  ratio to the store alone: time to the contact list %.1f (against the opening alone %.1f), "
              "peak RSS %.2f\n",
              list / alone.process, list / alone.open, rssList / static_cast<double>(alone.rss));
  const std::string name = std::string(driver ? "startup_driver_" : "startup_zel_") + std::to_string(g_contacts);
  bench::ReportLine(name, list, alone.process, list / alone.process, "ms");
  // Against the budget of a start: on-line with the list painted in 200 ms.
  constexpr double kBudgetMs = 200;
  bench::ReportLine(name + "_budget", list, kBudgetMs, list / kBudgetMs, "ms");
  bench::ReportLine(name + "_rss", rssList, static_cast<double>(alone.rss), rssList / static_cast<double>(alone.rss),
                    "KiB");
  constexpr double kBudgetKib = 60 * 1024;
  bench::ReportLine(name + "_rss_budget", rssList, kBudgetKib, rssList / kBudgetKib, "KiB");
}

void PrintResults() {
  if (g_baseline.empty()) return;
  BaselineRun alone = g_baseline.back();
  alone.process = MedianOf(g_baseline, &BaselineRun::process);
  alone.open = MedianOf(g_baseline, &BaselineRun::open);
  alone.rss = static_cast<long>(MedianOf(g_baseline, &BaselineRun::rss));
  std::printf("\nowner with %d contacts and %d stored events (%d in histories, %d unread, %d in the outbox):\n",
              g_contacts, g_history + g_unread + kOutbox, g_history, g_unread, kOutbox);
  std::printf("  record store alone: %d records read, process %.1f ms (opening %.1f ms), peak RSS %ld KiB\n",
              alone.records, alone.process, alone.open, alone.rss);
  if (!g_core.empty()) PrintStarts("client core (zel-driver)", g_core, alone, true);
  if (!g_zel.empty()) PrintStarts("the program (zel, headless)", g_zel, alone, false);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--open-stores") return OpenStoresAlone(argv[2]);
  if (argc >= 3 && std::string(argv[1]) == "--scale") {
    const int scale = std::atoi(argv[2]);
    if (scale < 1 || scale > 100) {
      std::fputs("usage: bench_startup [--scale 1..100] [benchmark options]\n", stderr);
      return 2;
    }
    g_contacts *= scale;
    g_history *= scale;
    g_unread *= scale;
    argv[2] = argv[0];
    argc -= 2;
    argv += 2;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintResults();
  return 0;
}
