// The record store against SQLite storing the same bytes: 10,000 records
// (or $ZEL_BENCH_RECORDS) of about 200 bytes saved (the store in one batch, SQLite in one transaction
// into one table of key and blob) and then all loaded back, plain and
// enciphered (as the first load of the program, and loaded again with the
// keystreams the process kept). Also the store's saves written through one by one, each on
// the files when it returns, against the same single SQLite transaction;
// and, in a store of that many records, 3,000 rewrites (of the same size and
// of another) against 3,000 appends of the same size. Prints the ratios.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchLine.h"
#include "data/BCMemoryStream.h"
#include "data/BCRecordCrypto.h"
#include "data/BCRecordStore.h"

namespace {

// The number of records: $ZEL_BENCH_RECORDS, else 10,000.
int RecordCount() {
  static const int count = [] {
    const char* text = std::getenv("ZEL_BENCH_RECORDS");
    long n = text ? std::strtol(text, nullptr, 10) : 0;
    return n >= 1000 && n <= 10000000 ? static_cast<int>(n) : 10000;
  }();
  return count;
}
const int kRecords = RecordCount();
constexpr std::uint32_t kOwner = 123456789;

struct Contact : BCSerializable {
  void Serialize(BCStream* s, DWORD tag) override {
    BCSerializable::Serialize(s, tag);
    if (tag == TAG_WRIT) {
      s->WriteInt(number);
      s->WriteString(text.c_str());
    } else {
      number = s->ReadInt();
      char* t = s->ReadString(-1);
      text = t ? t : "";
      std::free(t);
    }
  }
  std::int32_t number = 0;
  std::string text;
};

std::vector<Contact>& Records() {
  static std::vector<Contact> records = [] {
    std::vector<Contact> v(kRecords);
    for (int i = 0; i < kRecords; ++i) {
      v[static_cast<std::size_t>(i)].number = 100000 + i;
      v[static_cast<std::size_t>(i)].text = std::string(185, static_cast<char>('a' + i % 26)) + std::to_string(i);
    }
    return v;
  }();
  return records;
}

std::string MakeDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zel-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  return pattern;
}

struct Dir {
  Dir() : path(MakeDir()) {}
  ~Dir() { std::filesystem::remove_all(path); }
  std::string path;
};

void SaveAll(const std::string& base, int enciphered, bool batch = true) {
  BCRecordStore store;
  store.Open(base.c_str(), kOwner, enciphered, 10);
  if (!store.LoadIndex()) std::abort();
  if (batch) store.BeginBatch();
  for (Contact& c : Records())
    if (!store.Save(1, c.number % 500, &c)) std::abort();
  if (batch && !store.EndBatch()) std::abort();
}

// Arguments: enciphered, batch.
void BM_StoreSave(benchmark::State& state) {
  int enciphered = static_cast<int>(state.range(0));
  bool batch = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto dir = std::make_unique<Dir>();
    state.ResumeTiming();
    SaveAll(dir->path + "/db", enciphered, batch);
    state.PauseTiming();
    dir.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// Arguments: enciphered, again. A first load makes its keystreams as the
// program's start does; a load again (the owner logging in again) finds
// those the process kept.
void BM_StoreLoad(benchmark::State& state) {
  int enciphered = static_cast<int>(state.range(0));
  bool again = state.range(1) != 0;
  Dir dir;
  std::string base = dir.path + "/db";
  SaveAll(base, enciphered);
  for (auto _ : state) {
    if (!again) {
      state.PauseTiming();
      ForgetSharedKeystreams();
      state.ResumeTiming();
    }
    BCRecordStore store;
    store.Open(base.c_str(), kOwner, enciphered, 10);
    if (!store.LoadIndex() || !store.BeginRead()) std::abort();
    int n = 0;
    BCIndexEntry* sentinel = store.GetIndex().GetSentinel();
    for (BCIndexEntry* e = store.GetIndex().GetFirst(); e != sentinel; e = e->m_next) {
      Contact c;
      if (!store.LoadObject(e, &c)) std::abort();
      ++n;
    }
    store.EndRead();
    if (n != kRecords) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

constexpr int kChanges = 3000;

// Arguments: change (0 append, 1 rewrite of the same size, 2 rewrite of
// another size), enciphered. Each change is written through on its own, in
// a store of kRecords records loaded as a session would (every object
// remembered by its entry), with the message store's threshold.
void BM_StoreChange(benchmark::State& state) {
  int change = static_cast<int>(state.range(0)), enciphered = static_cast<int>(state.range(1));
  Dir source;
  std::string from = source.path + "/db";
  SaveAll(from, enciphered);
  for (auto _ : state) {
    state.PauseTiming();
    auto dir = std::make_unique<Dir>();
    std::string base = dir->path + "/db";
    for (const char* suffix : {".dat", ".idx"}) std::filesystem::copy_file(from + suffix, base + suffix);
    auto store = std::make_unique<BCRecordStore>();
    store->Open(base.c_str(), kOwner, enciphered, 10);
    if (!store->LoadIndex() || !store->BeginRead()) std::abort();
    std::vector<Contact> loaded(kRecords), added(Records().begin(), Records().begin() + kChanges);
    int n = 0;
    BCIndexEntry* sentinel = store->GetIndex().GetSentinel();
    for (BCIndexEntry* e = store->GetIndex().GetFirst(); e != sentinel; e = e->m_next)
      if (!store->LoadObject(e, &loaded[static_cast<std::size_t>(n++)])) std::abort();
    store->EndRead();
    state.ResumeTiming();
    for (int i = 0; i < kChanges; ++i) {
      Contact& c = change == 0 ? added[static_cast<std::size_t>(i)] : loaded[static_cast<std::size_t>(i * 7919 % kRecords)];
      if (change == 1) c.text[0] = static_cast<char>(c.text[0] ^ 1);
      if (change == 2) c.text.push_back('+');
      if (!store->Save(change == 0, c.number % 500, &c)) std::abort();
    }
    state.PauseTiming();
    store.reset();
    dir.reset();
    // The loaded records go while the clock is stopped too.
    std::vector<Contact>().swap(loaded);
    std::vector<Contact>().swap(added);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kChanges);
}

sqlite3* OpenDb(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
  sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS records (k INTEGER, v BLOB)", nullptr, nullptr, nullptr);
  return db;
}

// synced: SQLite's default, which syncs the file at the commit; the store
// only writes (a crash of the program loses nothing, a power cut may).
void SqliteSaveAll(const std::string& path, bool synced = true) {
  sqlite3* db = OpenDb(path);
  if (!synced) sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO records (k, v) VALUES (?, ?)", -1, &insert, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (Contact& c : Records()) {
    BCMemoryStream s;
    c.Serialize(&s, TAG_WRIT);
    sqlite3_bind_int(insert, 1, c.number % 500);
    sqlite3_bind_blob(insert, 2, s.GetBuffer(), s.Tell(), SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
    sqlite3_reset(insert);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

// Argument: synced.
void BM_SqliteSave(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto dir = std::make_unique<Dir>();
    state.ResumeTiming();
    SqliteSaveAll(dir->path + "/db.sqlite", state.range(0) != 0);
    state.PauseTiming();
    dir.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_SqliteLoad(benchmark::State& state) {
  Dir dir;
  std::string path = dir.path + "/db.sqlite";
  SqliteSaveAll(path);
  for (auto _ : state) {
    sqlite3* db = OpenDb(path);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT k, v FROM records", -1, &select, nullptr);
    int n = 0;
    // One stream for every row, as the store keeps one for every record:
    // both sides copy each record into a kept block and decode it alike.
    BCRecordStream s;
    while (sqlite3_step(select) == SQLITE_ROW) {
      int size = sqlite3_column_bytes(select, 1);
      std::memcpy(s.Hold(size), sqlite3_column_blob(select, 1), static_cast<std::size_t>(size));
      Contact c;
      c.Serialize(&s, TAG_READ);
      ++n;
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    if (n != kRecords) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// Medians of several runs: the ratios should not swing with a busy machine.
BENCHMARK(BM_StoreSave)->Args({0, 1})->Args({1, 1})->Args({0, 0})->Args({1, 0})->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_StoreLoad)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_SqliteSave)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_SqliteLoad)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_StoreChange)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Keeps each run's real time per iteration so that the ratios can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !m_times.count(run.run_name.str()))
        m_times[run.run_name.str()] = run.GetAdjustedRealTime();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        m_times[run.run_name.str()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf("\nSQLite time / record store time, medians (above 1: the store is faster)\n");
    Ratio("save, plain", "BM_SqliteSave/1/repeats:7", "BM_StoreSave/0/1/repeats:7");
    Ratio("save, enciphered", "BM_SqliteSave/1/repeats:7", "BM_StoreSave/1/1/repeats:7");
    std::printf("  the same against SQLite without its sync at the commit (as the store):\n");
    Ratio("save, plain", "BM_SqliteSave/0/repeats:7", "BM_StoreSave/0/1/repeats:7", "store_save_plain");
    Ratio("save, enciphered", "BM_SqliteSave/0/repeats:7", "BM_StoreSave/1/1/repeats:7", "store_save_enciphered");
    std::printf("  each save written through on its own, against SQLite's one synced transaction:\n");
    Ratio("save, plain", "BM_SqliteSave/1/repeats:7", "BM_StoreSave/0/0/repeats:7");
    Ratio("save, enciphered", "BM_SqliteSave/1/repeats:7", "BM_StoreSave/1/0/repeats:7");
    std::printf("  ... and against it without the sync:\n");
    Ratio("save, plain", "BM_SqliteSave/0/repeats:7", "BM_StoreSave/0/0/repeats:7");
    Ratio("save, enciphered", "BM_SqliteSave/0/repeats:7", "BM_StoreSave/1/0/repeats:7");
    Ratio("load, plain", "BM_SqliteLoad/repeats:7", "BM_StoreLoad/0/0/repeats:7", "store_load_plain");
    Ratio("load, enciphered", "BM_SqliteLoad/repeats:7", "BM_StoreLoad/1/0/repeats:7", "store_load_enciphered");
    std::printf("  loaded again in the same process, its keystreams kept:\n");
    Ratio("load, enciphered", "BM_SqliteLoad/repeats:7", "BM_StoreLoad/1/1/repeats:7", "store_reload_enciphered");
    std::printf("\nrewrites per second / appends per second, %d of each in a store of %d (same record sizes)\n",
                kChanges, kRecords);
    const char* const runs[] = {"BM_StoreChange/0/0/iterations:3/repeats:5", "BM_StoreChange/1/0/iterations:3/repeats:5",
                                "BM_StoreChange/2/0/iterations:3/repeats:5", "BM_StoreChange/0/1/iterations:3/repeats:5",
                                "BM_StoreChange/1/1/iterations:3/repeats:5", "BM_StoreChange/2/1/iterations:3/repeats:5"};
    for (int enciphered : {0, 1}) {
      const char* kind = enciphered ? "enciphered" : "plain";
      auto append = m_times.find(runs[enciphered * 3]);
      if (append == m_times.end()) continue;
      std::printf("  appends, %-10s %9.0f /s\n", kind, kChanges / (append->second / 1e3));
      for (int change : {1, 2}) {
        auto rewrite = m_times.find(runs[enciphered * 3 + change]);
        if (rewrite == m_times.end()) continue;
        std::printf("  rewrites of %s size, %-10s %9.0f /s  %5.2fx\n", change == 1 ? "the same" : "another", kind,
                    kChanges / (rewrite->second / 1e3), append->second / rewrite->second);
        bench::ReportLine(std::string("store_rewrite_") + (change == 1 ? "same_" : "other_") + kind + "_" +
                              std::to_string(kRecords),
                          kChanges / (rewrite->second / 1e3), kChanges / (append->second / 1e3),
                          append->second / rewrite->second, "changes/s");
      }
    }
  }

 private:
  // name, when given, is the figure's name for scripts/bench.
  void Ratio(const char* what, const std::string& sqlite, const std::string& store, const char* name = nullptr) const {
    auto a = m_times.find(sqlite), b = m_times.find(store);
    if (a == m_times.end() || b == m_times.end() || b->second <= 0) return;
    std::printf("  %-18s %6.2fx\n", what, a->second / b->second);
    if (name)
      bench::ReportLine(std::string(name) + "_" + std::to_string(kRecords), b->second, a->second, a->second / b->second,
                        "ms");
  }
  std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
