// The registry against SQLite storing the same values: one DWORD written per
// transaction, and one read, through RegSetValueEx/RegQueryValueEx and through
// a plain key-value table in the same journal mode. Prints the ratios.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "BenchLine.h"
#include "platform/system/WinFiles.h"
#include "platform/system/WinRegistry.h"

namespace {

constexpr int kValues = 1000;

// Filled by Measure and read by main under the same names, such as "registry read"; a changed name
// must be changed in both places.
std::map<std::string, double>& NsPerOp() {
  static std::map<std::string, double> m;
  return m;
}

// Gives each run an empty directory of its own. mkdtemp replaces the X's in place, so the string
// then holds the real path. The roots are set before the registry is reopened, so that the
// reopening follows the new ones.
std::string FreshHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zel-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  platform::SetFileRoots(platform::RootsUnder(pattern));
  platform::ReopenRegistry();
  return pattern;
}

// Times whole calls of fn and counts kValues operations for each, so fn must do exactly that many:
// a call of 2 ms comes out as 2,000 ns per operation. Setup done by the caller before this stays
// outside the figure.
template <typename Fn>
void Measure(benchmark::State& state, const char* name, Fn&& fn) {
  double total = 0;
  long ops = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    fn();
    total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    ops += kValues;
  }
  NsPerOp()[name] = total / static_cast<double>(ops);
  state.SetItemsProcessed(ops);
}

void RegistryWriteRead(benchmark::State& state) {
  std::string home = FreshHome();
  HKEY key = nullptr;
  RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Bench\\Prefs", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  std::string names[kValues];
  // Every value exists before the timing starts, so the reads find their names and the writes
  // replace values instead of adding them.
  for (int i = 0; i < kValues; ++i) {
    names[i] = "Value" + std::to_string(i);
    DWORD v = static_cast<DWORD>(i);
    RegSetValueEx(key, names[i].c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
  }
  Measure(state, state.range(0) ? "registry read" : "registry write", [&] {
    for (int i = 0; i < kValues; ++i) {
      // The size is set again for each value because RegQueryValueEx takes the buffer's capacity
      // in it and returns the data's length there.
      DWORD v = static_cast<DWORD>(i), size = 4;
      if (state.range(0))
        RegQueryValueEx(key, names[i].c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(&v), &size);
      else
        RegSetValueEx(key, names[i].c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
      benchmark::DoNotOptimize(v);
    }
  });
  // The key is closed and the registry reopened before the directory under it is removed.
  RegCloseKey(key);
  platform::ReopenRegistry();
  std::filesystem::remove_all(home);
}

void SqliteWriteRead(benchmark::State& state) {
  std::string home = FreshHome();
  sqlite3* db = nullptr;
  sqlite3_open((home + "/baseline.db").c_str(), &db);
  // No BEGIN is issued on this connection, so each insert below commits as a transaction of its
  // own.
  sqlite3_exec(db,
               "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
               "CREATE TABLE v(name TEXT PRIMARY KEY, data BLOB);",
               nullptr, nullptr, nullptr);
  sqlite3_stmt *put = nullptr, *get = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO v VALUES (?1, ?2)", -1, &put, nullptr);
  sqlite3_prepare_v2(db, "SELECT data FROM v WHERE name = ?1", -1, &get, nullptr);
  std::string names[kValues];
  for (int i = 0; i < kValues; ++i) {
    names[i] = "Value" + std::to_string(i);
    DWORD v = static_cast<DWORD>(i);
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so the name and v must outlive
    // the step that uses them; both do, as v lives to the end of the loop's pass.
    sqlite3_bind_text(put, 1, names[i].c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_blob(put, 2, &v, 4, SQLITE_STATIC);
    sqlite3_step(put);
    sqlite3_reset(put);
  }
  Measure(state, state.range(0) ? "sqlite read" : "sqlite write", [&] {
    for (int i = 0; i < kValues; ++i) {
      DWORD v = static_cast<DWORD>(i);
      sqlite3_stmt* s = state.range(0) ? get : put;
      sqlite3_bind_text(s, 1, names[i].c_str(), -1, SQLITE_STATIC);
      if (!state.range(0)) sqlite3_bind_blob(s, 2, &v, 4, SQLITE_STATIC);
      sqlite3_step(s);
      // A statement must be reset before it can be bound again. For the select, which stops at its
      // row, this also ends the read transaction.
      sqlite3_reset(s);
      benchmark::DoNotOptimize(v);
    }
  });
  // Both statements are finalized first, as sqlite3_close refuses to close a connection that still
  // has some.
  sqlite3_finalize(put);
  sqlite3_finalize(get);
  sqlite3_close(db);
  std::filesystem::remove_all(home);
}

BENCHMARK(RegistryWriteRead)->Arg(0)->Arg(1);
BENCHMARK(SqliteWriteRead)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto& m = NsPerOp();
  for (const char* op : {"write", "read"}) {
    // The ratio is the registry's time over SQLite's, so above 1 the registry is slower: 3,000 ns
    // against 2,000 ns gives 1.50. A benchmark that did not run reads as 0 here.
    double ours = m[std::string("registry ") + op], base = m[std::string("sqlite ") + op];
    if (base > 0) std::printf("registry %s: %.0f ns per value, %.2fx plain SQLite\n", op, ours, ours / base);
    bench::ReportLine(std::string("registry_") + op, ours, base, base > 0 ? ours / base : 0, "ns");
  }
  return 0;
}
