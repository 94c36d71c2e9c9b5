/*
 * Keeps a tree of keys and their values in one SQLite file and runs the callers' work on it as
 * transactions. Run takes the lock, sets a deadline, opens or reopens the database through
 * EnsureOpen, and hands the body to RunShared or to RunOnce, which is repeated while the database
 * is busy. The operations at the end are the steps such a body is made of; they use cached
 * statements and report SQLite errors by throwing Failure, which the transaction code turns into a
 * result code. Connection, statement cache, counters and deadline are shared state guarded by the
 * recursive mutex.
 */
#include "platform/system/RegistryStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/system/WinFiles.h"

namespace platform {
namespace {

// Pause between attempts that SQLite answered busy without waiting.
constexpr auto kRetryPause = std::chrono::milliseconds(2);

// The write-ahead log is folded into the database once it holds this many
// pages (a megabyte), and cut back to this many bytes after that. SQLite's
// defaults let it reach 4 MB and stay that size on disk.
constexpr int kLogPages = 256;
constexpr int kLogBytes = 256 * 1024;

// Run at every open, so each statement has to be harmless when repeated. Root ids 1 to 3 must
// match the constants in the class, and their parent 0 has no row, which is where a chain of
// parents ends. UNIQUE on the folded name makes siblings differ by more than ASCII case.
// AUTOINCREMENT keeps the id of a deleted key from being given to a later one.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS reg_keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " folded TEXT NOT NULL,"
    " class TEXT NOT NULL DEFAULT '',"
    " UNIQUE(parent, folded));"
    "CREATE TABLE IF NOT EXISTS reg_values("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " key INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " folded TEXT NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " UNIQUE(key, folded));"
    "CREATE INDEX IF NOT EXISTS reg_values_in_order ON reg_values(key, id);"
    "INSERT OR IGNORE INTO reg_keys(id, parent, name, folded) VALUES"
    " (1, 0, 'HKEY_CURRENT_USER', 'hkey_current_user'),"
    " (2, 0, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine'),"
    " (3, 0, 'HKEY_CLASSES_ROOT', 'hkey_classes_root');";

// Extended codes hold the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
// 0xFF is 5, SQLITE_BUSY.
bool IsBusy(int rc) { return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED; }

// Creates the file 0600 before SQLite opens it; its journal files take the
// same mode from it.
bool PrepareFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat st;
  // The mode given to open counts just for a new file; one that already exists as 0644, say, is
  // narrowed here.
  bool ok = ::fstat(fd, &st) == 0 && ((st.st_mode & 07777) == 0600 || ::fchmod(fd, 0600) == 0);
  ::close(fd);
  return ok;
}

}  // namespace

// Bytes outside A to Z stay as they are, so accented letters still compare by case. Stored folded
// columns depend on this rule: changing it would make existing rows unfindable.
std::string FoldName(const std::string& name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

// A cached prepared statement, reset and unbound when the scope ends.
class RegistryStore::Statement {
 public:
  // Two live Statements with the same SQL pointer would share one sqlite3_stmt and disturb each
  // other's position, so one has to leave its scope before the next is made.
  Statement(RegistryStore& store, const char* sql) : m_store(store), m_stmt(store.Prepare(sql)) {}
  ~Statement() {
    // A statement left unreset refuses new bindings, and a SELECT stopped after its first row
    // would go on holding its read snapshot.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int i, std::int64_t v) {
    m_store.Check(sqlite3_bind_int64(m_stmt, i, v));
    return *this;
  }
  Statement& Bind(int i, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is required because callers pass
    // temporaries such as FoldName's result.
    m_store.Check(sqlite3_bind_text(m_stmt, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& BindBlob(int i, const void* data, size_t size) {
    // Binding a null pointer as a blob stores NULL, which the NOT NULL data column rejects; a
    // zero-length zeroblob stores an empty value whatever data points to.
    if (size == 0)
      m_store.Check(sqlite3_bind_zeroblob(m_stmt, i, 0));
    else
      m_store.Check(sqlite3_bind_blob(m_stmt, i, data, static_cast<int>(size), SQLITE_TRANSIENT));
    return *this;
  }
  // True while a row is available.
  bool Step() {
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) m_store.Check(rc);
    return false;
  }
  std::int64_t Int(int col) { return sqlite3_column_int64(m_stmt, col); }
  std::string Text(int col) {
    // Reading the column as a blob keeps embedded zero bytes. An empty blob comes back as a null
    // pointer, hence the test on p.
    const void* p = sqlite3_column_blob(m_stmt, col);
    int n = sqlite3_column_bytes(m_stmt, col);
    return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
  }

 private:
  RegistryStore& m_store;
  sqlite3_stmt* m_stmt;
};

RegistryStore& RegistryStore::Instance() {
  // Lives until exit, when the database is closed (and its log folded in),
  // so that a program that just returns from main leaves no log behind.
  static RegistryStore* store = [] {
    auto* made = new RegistryStore();
    std::atexit([] { Instance().Close(); });
    return made;
  }();
  return *store;
}

RegistryStore::~RegistryStore() { Close(); }

void RegistryStore::Check(int rc) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) throw Failure{rc};
}

void RegistryStore::Exec(const char* sql) { Check(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr)); }

// The cache is keyed by the address of the SQL, not its text. Pass string literals here: a buffer
// that is freed and reused could find another query's statement. Texts built at run time go
// through Exec instead.
sqlite3_stmt* RegistryStore::Prepare(const char* sql) {
  auto it = m_statements.find(sql);
  if (it != m_statements.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  Check(sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr));
  m_statements.emplace(sql, stmt);
  return stmt;
}

std::string RegistryStore::Path() {
  const std::string folder = ConfigDir();
  return folder.empty() ? std::string() : folder + "/registry.db";
}

void RegistryStore::Close() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  EndSharedRead();
  if (!m_db) return;
  if (m_pid == static_cast<long>(::getpid())) CloseOwn();
  // A connection inherited across fork is abandoned, never used or closed.
  m_statements.clear();
  m_db = nullptr;
  m_path.clear();
}

// Statements are finalized first, since sqlite3_close_v2 would otherwise leave the connection half
// alive until the last of them is gone.
void RegistryStore::CloseOwn() {
  for (auto& [sql, stmt] : m_statements) sqlite3_finalize(stmt);
  m_statements.clear();
  // The last connection to close folds the log in and removes it; with
  // another copy still open, the log is at least emptied when it can be.
  sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  sqlite3_close_v2(m_db);
}

// Needs m_deadline set by the caller, as LimitWait bounds the attempts. m_db is assigned before
// the setup because Exec and Prepare work on it, and it is cleared again if the setup fails.
bool RegistryStore::OpenAt(const std::string& path) {
  if (path.empty() || !EnsurePrivateDir(ConfigDir()) || !PrepareFile(path)) return false;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and that handle must still be
    // closed.
    sqlite3_close_v2(db);
    return false;
  }
  m_db = db;
  m_path = path;
  m_pid = static_cast<long>(::getpid());
  ++m_generation;
  while (LimitWait()) {
    try {
      // Has to stay outside the transaction below: SQLite cannot switch to the write-ahead log
      // inside one.
      Exec("PRAGMA journal_mode=WAL;");
      Exec("PRAGMA synchronous=NORMAL;");
      Exec(("PRAGMA wal_autocheckpoint=" + std::to_string(kLogPages) + ";").c_str());
      Exec(("PRAGMA journal_size_limit=" + std::to_string(kLogBytes) + ";").c_str());
      Exec("BEGIN IMMEDIATE;");
      try {
        Exec(kSchema);
        Exec("COMMIT;");
      } catch (const Failure&) {
        // Without this the next round's BEGIN would fail, being inside the transaction left open
        // here.
        sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
        throw;
      }
      if (!ParentsEndAtRoots()) break;
      return true;
    } catch (const Failure& f) {
      if (!IsBusy(f.code)) break;
      std::this_thread::sleep_for(kRetryPause);
    }
  }
  // The statements prepared while opening belong to this connection: kept,
  // they would be taken for the next file's.
  for (auto& [sql, stmt] : m_statements) sqlite3_finalize(stmt);
  m_statements.clear();
  sqlite3_close_v2(m_db);
  m_db = nullptr;
  m_path.clear();
  return false;
}

// Every key's chain of parents must end at a root: one changed field of a
// damaged file can make it loop, and a walk down such a tree never ends.
bool RegistryStore::ParentsEndAtRoots() {
  // Each walk climbs from a key and marks what it passes. With 10 under 11 and 11 under 10, the
  // walk marks 10, then 11, then meets 10 still marked kOnWalk and returns false, so the file is
  // refused. Reaching a key finished by an earlier walk ends the climb early, so each key is
  // climbed through once.
  std::unordered_map<std::int64_t, std::int64_t> parents;
  {
    Statement s(*this, "SELECT id, parent FROM reg_keys");
    while (s.Step()) parents.emplace(s.Int(0), s.Int(1));
  }
  enum : char { kOnWalk = 1, kEndsAtRoot = 2 };
  std::unordered_map<std::int64_t, char> seen;
  std::vector<std::int64_t> walk;
  for (const auto& [id, parent] : parents) {
    walk.clear();
    for (std::int64_t at = id;;) {
      auto known = seen.find(at);
      if (known != seen.end()) {
        if (known->second == kOnWalk) return false;
        break;
      }
      auto up = parents.find(at);
      if (up == parents.end()) break;  // above the roots, or a key that is gone
      seen[at] = kOnWalk;
      walk.push_back(at);
      at = up->second;
    }
    for (std::int64_t k : walk) seen[k] = kEndsAtRoot;
  }
  return true;
}

// The path is worked out anew each time, so a changed configuration folder switches databases at
// the next call. After a fork the inherited connection and its statements are dropped without
// being finalized, because SQLite connections must not be carried into a child process.
bool RegistryStore::EnsureOpen() {
  std::string path = Path();
  bool forked = m_db && m_pid != static_cast<long>(::getpid());
  if (m_db && (path != m_path || forked)) {
    if (!forked) EndSharedRead();
    m_readsOpen = false;
    if (!forked) CloseOwn();
    m_statements.clear();
    m_db = nullptr;
  }
  return m_db || OpenAt(path);
}

// A result code returned by the body, even an error, still commits what it wrote; only an
// exception rolls back. A failed BEGIN is handled apart since there is nothing to undo yet.
LONG RegistryStore::RunOnce(bool write, const std::function<LONG(RegistryStore&)>& body, bool* busy) {
  *busy = false;
  try {
    ++m_transactions;
    Statement begin(*this, write ? "BEGIN IMMEDIATE" : "BEGIN");
    begin.Step();
  } catch (const Failure& f) {
    *busy = IsBusy(f.code);
    return ERROR_REGISTRY_IO_FAILED;
  }
  try {
    LONG result = body(*this);
    Statement commit(*this, "COMMIT");
    commit.Step();
    return result;
  } catch (const Failure& f) {
    RollBack();
    *busy = IsBusy(f.code);
    return ERROR_REGISTRY_IO_FAILED;
  } catch (...) {
    RollBack();
    throw;
  }
}

void RegistryStore::RollBack() {
  // SQLite ends the transaction by itself after some errors, such as a full disk; a ROLLBACK would
  // then be an error of its own.
  if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
}

// After 1200 ms of a 5000 ms budget the busy timeout becomes 3800 ms. Less than a whole
// millisecond left rounds down to 0 and counts as passed.
bool RegistryStore::LimitWait() {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return false;
  sqlite3_busy_timeout(m_db, static_cast<int>(left.count()));
  return true;
}

// The body may run more than once, after a failed shared read or a busy commit, so it must set its
// outputs afresh and have no lasting effects outside the database. The deadline is set once, so
// opening, the shared attempt and the retries all draw on the same budget.
LONG RegistryStore::Run(bool write, const std::function<LONG(RegistryStore&)>& body) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  ++m_runs;
  m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyBudgetMs);
  if (!write && m_readsDepth > 0) {
    LONG shared = 0;
    if (RunShared(body, &shared)) return shared;
  }
  EndSharedRead();
  if (!EnsureOpen()) return ERROR_BADDB;
  // Counted whether it commits or not: a mark taken before it is stale.
  if (write) ++m_writes;
  while (LimitWait()) {
    bool busy = false;
    LONG result = RunOnce(write, body, &busy);
    if (!busy) return result;
    std::this_thread::sleep_for(kRetryPause);
  }
  return ERROR_REGISTRY_IO_FAILED;
}

// A Failure in the body also ends the transaction shared with earlier reads; a later read begins a
// new one and may see newer data.
bool RegistryStore::RunShared(const std::function<LONG(RegistryStore&)>& body, LONG* result) {
  if (!EnsureOpen() || !LimitWait()) return false;
  if (!m_readsOpen) {
    try {
      ++m_transactions;
      Statement begin(*this, "BEGIN");
      begin.Step();
    } catch (const Failure&) {
      return false;
    }
    m_readsOpen = true;
  }
  try {
    *result = body(*this);
    return true;
  } catch (const Failure&) {
    RollBack();
    m_readsOpen = false;
    return false;
  } catch (...) {
    RollBack();
    m_readsOpen = false;
    throw;
  }
}

void RegistryStore::EndSharedRead() {
  if (!m_readsOpen) return;
  m_readsOpen = false;
  // The transaction holds reads alone, so a failing COMMIT loses nothing and its result is
  // ignored.
  if (m_db && !sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "COMMIT;", nullptr, nullptr, nullptr);
}

// Calls may nest, and the outermost EndReads ends the transaction. Each call needs its EndReads on
// the same thread, because the lock stays held in between.
void RegistryStore::BeginReads() {
  m_mutex.lock();
  ++m_readsDepth;
}

void RegistryStore::EndReads() {
  if (--m_readsDepth == 0) EndSharedRead();
  m_mutex.unlock();
}

bool RegistryStore::Mark(std::uint64_t* opened, std::uint64_t* writes, std::int64_t* version) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // Opening the database waits by m_deadline, and this call does not pass through Run, so it sets
  // its own.
  m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyBudgetMs);
  if (!EnsureOpen()) return false;
  *opened = m_generation;
  *writes = m_writes;
  if (!version) return true;
  try {
    // data_version does not move for this connection's own commits, which is why m_writes is
    // reported beside it.
    Statement s(*this, "PRAGMA data_version");
    *version = s.Step() ? s.Int(0) : -1;
  } catch (const Failure&) {
    return false;
  }
  return true;
}

bool RegistryStore::KeyExists(std::int64_t id) {
  Statement s(*this, "SELECT 1 FROM reg_keys WHERE id = ?1");
  return s.Bind(1, id).Step();
}

std::int64_t RegistryStore::FindChild(std::int64_t parent, const std::string& name) {
  Statement s(*this, "SELECT id FROM reg_keys WHERE parent = ?1 AND folded = ?2");
  s.Bind(1, parent).Bind(2, FoldName(name));
  return s.Step() ? s.Int(0) : kNoKey;
}

// An existing sibling with the same folded name breaks the UNIQUE rule and throws, failing the
// whole Run, so look with FindChild first in the same body. The parent's existence is not checked
// here.
std::int64_t RegistryStore::CreateChild(std::int64_t parent, const std::string& name, const std::string& keyClass) {
  Statement s(*this, "INSERT INTO reg_keys(parent, name, folded, class) VALUES (?1, ?2, ?3, ?4)");
  s.Bind(1, parent).Bind(2, name).Bind(3, FoldName(name)).Bind(4, keyClass).Step();
  return sqlite3_last_insert_rowid(m_db);
}

bool RegistryStore::HasChildren(std::int64_t id) {
  Statement s(*this, "SELECT 1 FROM reg_keys WHERE parent = ?1 LIMIT 1");
  return s.Bind(1, id).Step();
}

bool RegistryStore::ChildAt(std::int64_t parent, DWORD index, std::string* name, std::string* keyClass) {
  // Position follows the folded name: with children "Beta" and "alpha", index 0 is "alpha". Adding
  // or deleting a key between calls can shift the later positions.
  Statement s(*this, "SELECT name, class FROM reg_keys WHERE parent = ?1 ORDER BY folded LIMIT 1 OFFSET ?2");
  if (!s.Bind(1, parent).Bind(2, static_cast<std::int64_t>(index)).Step()) return false;
  *name = s.Text(0);
  *keyClass = s.Text(1);
  return true;
}

// The schema has no cascade, so values are deleted explicitly. Child keys are left alone; check
// HasChildren first or they stay behind without a parent.
void RegistryStore::DeleteKey(std::int64_t id) {
  {
    Statement s(*this, "DELETE FROM reg_values WHERE key = ?1");
    s.Bind(1, id).Step();
  }
  Statement s(*this, "DELETE FROM reg_keys WHERE id = ?1");
  s.Bind(1, id).Step();
}

// UNION keeps each key once, so that even a tree that loops ends.
void RegistryStore::DeleteTree(std::int64_t id, bool keepRoot) {
  {
    // Values go first, because this walk finds the subtree through the reg_keys rows that the
    // second statement deletes. With keepRoot the root's row stays, but its own values are still
    // removed.
    Statement s(*this,
                "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION"
                " SELECT k.id FROM reg_keys k JOIN tree ON k.parent = tree.id)"
                " DELETE FROM reg_values WHERE key IN tree");
    s.Bind(1, id).Step();
  }
  Statement s(*this,
              "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION"
              " SELECT k.id FROM reg_keys k JOIN tree ON k.parent = tree.id)"
              " DELETE FROM reg_keys WHERE id IN tree AND (?2 = 0 OR id <> ?1)");
  s.Bind(1, id).Bind(2, keepRoot ? 1 : 0).Step();
}

bool RegistryStore::GetValue(std::int64_t key, const std::string& name, Value* value) {
  Statement s(*this, "SELECT name, type, data FROM reg_values WHERE key = ?1 AND folded = ?2");
  if (!s.Bind(1, key).Bind(2, FoldName(name)).Step()) return false;
  value->name = s.Text(0);
  value->type = static_cast<DWORD>(s.Int(1));
  value->data = s.Text(2);
  return true;
}

bool RegistryStore::ValueAt(std::int64_t key, DWORD index, Value* value) {
  // Ids grow with each insertion, so this is the order in which values were first created.
  Statement s(*this, "SELECT name, type, data FROM reg_values WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
  if (!s.Bind(1, key).Bind(2, static_cast<std::int64_t>(index)).Step()) return false;
  value->name = s.Text(0);
  value->type = static_cast<DWORD>(s.Int(1));
  value->data = s.Text(2);
  return true;
}

void RegistryStore::SetValue(std::int64_t key, const std::string& name, DWORD type, const void* data, size_t size) {
  // Updating in place keeps the row's id, and so its position in ValueAt, as well as the first
  // spelling: writing "PATH" over "Path" changes type and data but leaves the name "Path".
  Statement s(*this,
              "INSERT INTO reg_values(key, name, folded, type, data) VALUES (?1, ?2, ?3, ?4, ?5)"
              " ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data");
  s.Bind(1, key).Bind(2, name).Bind(3, FoldName(name)).Bind(4, static_cast<std::int64_t>(type));
  s.BindBlob(5, data, size).Step();
}

bool RegistryStore::InsertValueIfAbsent(std::int64_t key, const std::string& name, DWORD type,
                                        const std::string& data) {
  Statement s(*this, "INSERT OR IGNORE INTO reg_values(key, name, folded, type, data) VALUES (?1, ?2, ?3, ?4, ?5)");
  s.Bind(1, key).Bind(2, name).Bind(3, FoldName(name)).Bind(4, static_cast<std::int64_t>(type));
  s.BindBlob(5, data.data(), data.size()).Step();
  // An ignored insert counts 0 changes, so true means the value was added now and an existing one
  // was left as it was.
  return sqlite3_changes(m_db) > 0;
}

bool RegistryStore::DeleteValue(std::int64_t key, const std::string& name) {
  Statement s(*this, "DELETE FROM reg_values WHERE key = ?1 AND folded = ?2");
  s.Bind(1, key).Bind(2, FoldName(name)).Step();
  // A value that was not there gives 0 changes and so false, without raising a Failure.
  return sqlite3_changes(m_db) > 0;
}

}  // namespace platform
