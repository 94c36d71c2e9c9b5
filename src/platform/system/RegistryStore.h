#pragma once
// The registry's SQLite database: keys (id, parent, name) and values (key,
// name, type, bytes). Used only by WinRegistry.cpp, which turns its results
// into Win32 codes. Every operation runs inside Run(), one transaction, under
// the store's lock.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/kernel/WinTypes.h"

namespace platform {

class RegistryStore {
 public:
  static constexpr std::int64_t kNoKey = -1;
  static constexpr std::int64_t kClassesRoot = 3;
  static constexpr std::int64_t kCurrentUser = 1;
  static constexpr std::int64_t kLocalMachine = 2;

  struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
  };

  static RegistryStore& Instance();

  // Runs body in one transaction (write: taken at once, so that writers queue
  // instead of failing). A database kept busy by another copy is waited for
  // and retried for at most kBusyBudget in all, then answers
  // ERROR_REGISTRY_IO_FAILED; other failures roll back and answer ERROR_BADDB
  // (cannot open) or ERROR_REGISTRY_IO_FAILED. Any other exception from the
  // body rolls the transaction back and goes on to the caller.
  static constexpr int kBusyBudgetMs = 5000;
  LONG Run(bool write, const std::function<LONG(RegistryStore&)>& body);
  // Closes the database (also at exit); the next Run opens it again.
  void Close();
  std::string Path();

  // Counts the databases opened by this process; handles remember it.
  std::uint64_t Generation() const { return m_generation; }

  // What marks the database's contents now: the database opened, the write
  // transactions this process ran on it, and (version not null) SQLite's
  // count of the changes other connections committed. False when it cannot
  // be opened.
  bool Mark(std::uint64_t* opened, std::uint64_t* writes, std::int64_t* version);
  // The bodies Run has been given so far.
  std::uint64_t Runs() const { return m_runs.load(); }
  // The transactions begun on the database so far (shared reads count once).
  std::uint64_t Transactions() const { return m_transactions.load(); }

  // Between BeginReads and its EndReads, the reads this thread runs share
  // one transaction, begun by the first; a write, or a read that fails in
  // it, ends it first and runs in a transaction of its own. The store's
  // lock is held throughout: other threads' calls wait for EndReads.
  void BeginReads();
  void EndReads();

  // The operations below are valid inside Run only.
  bool KeyExists(std::int64_t id);
  std::int64_t FindChild(std::int64_t parent, const std::string& name);
  std::int64_t CreateChild(std::int64_t parent, const std::string& name, const std::string& keyClass);
  bool HasChildren(std::int64_t id);
  bool ChildAt(std::int64_t parent, DWORD index, std::string* name, std::string* keyClass);
  void DeleteKey(std::int64_t id);
  void DeleteTree(std::int64_t id, bool keepRoot);

  bool GetValue(std::int64_t key, const std::string& name, Value* value);
  bool ValueAt(std::int64_t key, DWORD index, Value* value);
  void SetValue(std::int64_t key, const std::string& name, DWORD type, const void* data, size_t size);
  bool InsertValueIfAbsent(std::int64_t key, const std::string& name, DWORD type, const std::string& data);
  bool DeleteValue(std::int64_t key, const std::string& name);

 private:
  struct Failure {
    int code;
  };
  class Statement;

  RegistryStore() = default;
  ~RegistryStore();
  bool EnsureOpen();
  // Closes this process's own connection, folding the log in.
  void CloseOwn();
  bool OpenAt(const std::string& path);
  bool ParentsEndAtRoots();
  void Exec(const char* sql);
  sqlite3_stmt* Prepare(const char* sql);
  void Check(int rc);
  LONG RunOnce(bool write, const std::function<LONG(RegistryStore&)>& body, bool* busy);
  // A read in the shared transaction; false when it must run on its own.
  bool RunShared(const std::function<LONG(RegistryStore&)>& body, LONG* result);
  void EndSharedRead();
  void RollBack();
  // Lets SQLite wait for a busy database only until m_deadline; false once
  // it has passed.
  bool LimitWait();

  std::recursive_mutex m_mutex;
  int m_readsDepth = 0;
  bool m_readsOpen = false;  // the shared reads' transaction is open
  std::atomic<std::uint64_t> m_transactions{0};
  sqlite3* m_db = nullptr;
  std::string m_path;
  long m_pid = 0;
  std::uint64_t m_generation = 0;
  std::uint64_t m_writes = 0;
  std::atomic<std::uint64_t> m_runs{0};
  // The end of the current Run's waiting. A wait for another process, so it
  // is measured on the host's steady clock, which a virtual clock never stops.
  std::chrono::steady_clock::time_point m_deadline;
  std::unordered_map<const char*, sqlite3_stmt*> m_statements;
};

// ASCII lower case, the form in which names are compared.
std::string FoldName(const std::string& name);

}  // namespace platform
