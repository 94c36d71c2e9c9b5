// The registry killed at every file call: a child process runs a script of
// registry calls through a file layer that kills it before its n-th write,
// truncation or deletion, for every n. The database then opens whole and
// holds the keys and values of the calls that returned, and of the one
// under way or not; nothing else.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/WinRegistry.h"
#include "support/TempHome.h"

namespace {

// ---- a file layer that counts SQLite's changes to files ---------------------

long g_killAt = 0;
// Counted in the child alone, since the layer is installed after the fork. The first counted call
// makes it 1, so a g_killAt of 0 never matches.
long g_calls = 0;
sqlite3_vfs* g_real = nullptr;

// Runs ahead of the real operation: with g_killAt at 3, two changes have reached the files and the
// third has not. SIGKILL cannot be caught, so no exit handler tidies up.
void Count() {
  if (++g_calls == g_killAt) raise(SIGKILL);
}

// SQLite sees base, which has to stay the first member so that a pointer to it can be cast back to
// the whole struct. real points to the wrapped layer's object, straight behind this one in the
// same block.
struct CountedFile {
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<CountedFile*>(f)->real; }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return Real(f)->pMethods->xRead(Real(f), p, n, at); }
int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
  Count();
  return Real(f)->pMethods->xWrite(Real(f), p, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  Count();
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
// Not counted: a sync changes no contents, and the finished writes of a killed process stay with
// the system, where the parent reads them, synced or not.
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReserved(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int Characteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return Real(f)->pMethods->xFetch(Real(f), at, n, out); }
int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), at, p); }

// Version 3 promises SQLite the shared-memory and fetch calls too. The forwards call the real
// methods without a null check, so the wrapped layer has to offer them as well.
const sqlite3_io_methods kCountedMethods = {
    3,        Close,       Read,     Write,      Truncate,  Sync,       FileSize,   Lock,   Unlock, CheckReserved,
    FileControl, SectorSize, Characteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, Fetch, Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* counted = reinterpret_cast<CountedFile*>(file);
  counted->real = reinterpret_cast<sqlite3_file*>(counted + 1);
  int rc = g_real->xOpen(g_real, name, counted->real, flags, outFlags);
  // SQLite calls xClose whenever pMethods is set, even after a failed open. It is set only if the
  // real layer set its own; otherwise Close would go through a null table.
  counted->base.pMethods = counted->real->pMethods ? &kCountedMethods : nullptr;
  return rc;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  Count();
  return g_real->xDelete(g_real, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return g_real->xFullPathname(g_real, name, n, out); }
int Randomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int Sleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int LastError(sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError(g_real, n, out); }
int CurrentTime64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

// Made the default, so that the registry's own open goes through it.
void InstallCountingFiles(long killAt) {
  g_killAt = killAt;
  g_calls = 0;
  // Looked up before the new layer is registered. Afterwards the default is the counted layer
  // itself, and the forwards would call themselves without end, so this may run only once in a
  // process.
  g_real = sqlite3_vfs_find(nullptr);
  static sqlite3_vfs counted;
  counted = sqlite3_vfs{};
  counted.iVersion = 2;
  // What SQLite allocates for each open file: the wrapper and, behind it, the real layer's object
  // that Open places there.
  counted.szOsFile = static_cast<int>(sizeof(CountedFile)) + g_real->szOsFile;
  counted.mxPathname = g_real->mxPathname;
  counted.zName = "zel-counted";
  counted.xOpen = Open;
  counted.xDelete = Delete;
  counted.xAccess = Access;
  counted.xFullPathname = FullPathname;
  counted.xRandomness = Randomness;
  counted.xSleep = Sleep;
  counted.xCurrentTime = CurrentTime;
  counted.xGetLastError = LastError;
  counted.xCurrentTimeInt64 = CurrentTime64;
  sqlite3_vfs_register(&counted, 1);
}

// ---- the script and what it leaves ------------------------------------------

enum class Kind { CreateKey, SetValue, DeleteValue, DeleteKey, DeleteTree };

struct Call {
  Kind kind;
  std::string key;  // under kRoot
  std::string name;
  std::string data;
};

const char* const kRoot = "Software\\KillTest";

// The order matters: SetValue and DeleteValue only open their key, so a CreateKey must come first.
// The 9000-byte values exceed SQLite's default page of 4096 bytes, so one call touches several
// pages. A full run leaves the root, E, and E\F with v as "five".
const std::vector<Call>& Script() {
  static const std::vector<Call> script = {
      {Kind::CreateKey, "A", "", ""},
      {Kind::SetValue, "A", "x", "one"},
      {Kind::SetValue, "A", "y", "two"},
      {Kind::CreateKey, "A\\B\\C", "", ""},
      {Kind::SetValue, "A\\B\\C", "z", std::string(300, 'z')},
      {Kind::SetValue, "A", "x", "three"},
      {Kind::DeleteValue, "A", "y", ""},
      {Kind::CreateKey, "D", "", ""},
      {Kind::SetValue, "D", "w", "four"},
      {Kind::SetValue, "A", "big", std::string(9000, 'b')},
      {Kind::DeleteTree, "A\\B", "", ""},
      {Kind::DeleteKey, "D", "", ""},
      {Kind::SetValue, "A", "big", std::string(9000, 'c')},
      {Kind::CreateKey, "E\\F", "", ""},
      {Kind::SetValue, "E\\F", "v", "five"},
      {Kind::DeleteTree, "A", "", ""},
  };
  return script;
}

// Keys (paths under kRoot, "" for it) and their values.
using Tree = std::map<std::string, std::map<std::string, std::string>>;

// The separator check keeps siblings apart: A\B lies under A, while AB does not. Case counts here,
// so the script has to spell a key one way.
bool Under(const std::string& path, const std::string& top) {
  return path == top || (path.size() > top.size() && path.compare(0, top.size(), top) == 0 && path[top.size()] == '\\');
}

void ApplyToTree(Tree& tree, const Call& call) {
  switch (call.kind) {
    case Kind::CreateKey:
      tree[""];
      // Creating a key creates its parents: A\B\C adds A, then A\B, then the whole path. At the
      // last part find gives npos, and substr then takes all of the key.
      for (std::size_t at = 0;; ++at) {
        at = call.key.find('\\', at);
        tree[call.key.substr(0, at)];
        if (at == std::string::npos) break;
      }
      break;
    case Kind::SetValue:
      tree[call.key][call.name] = call.data;
      break;
    case Kind::DeleteValue:
      tree[call.key].erase(call.name);
      break;
    case Kind::DeleteKey:
    case Kind::DeleteTree:
      // Both kinds can share this because the script uses DeleteKey only on D, which has no
      // sub-keys; the registry refuses a key that has some.
      for (auto it = tree.begin(); it != tree.end();) it = Under(it->first, call.key) ? tree.erase(it) : ++it;
      break;
  }
}

std::string Full(const std::string& key) { return key.empty() ? kRoot : std::string(kRoot) + "\\" + key; }

LONG ApplyToRegistry(const Call& call) {
  HKEY key = nullptr;
  LONG rc = ERROR_SUCCESS;
  switch (call.kind) {
    case Kind::CreateKey:
      rc = RegCreateKeyEx(HKEY_CURRENT_USER, Full(call.key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
      if (rc == ERROR_SUCCESS) RegCloseKey(key);
      return rc;
    case Kind::SetValue:
    case Kind::DeleteValue:
      rc = RegOpenKeyEx(HKEY_CURRENT_USER, Full(call.key).c_str(), 0, KEY_ALL_ACCESS, &key);
      if (rc != ERROR_SUCCESS) return rc;
      rc = call.kind == Kind::SetValue
               ? RegSetValueEx(key, call.name.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(call.data.data()),
                               static_cast<DWORD>(call.data.size()))
               : RegDeleteValue(key, call.name.c_str());
      RegCloseKey(key);
      return rc;
    case Kind::DeleteKey:
      return RegDeleteKey(HKEY_CURRENT_USER, Full(call.key).c_str());
    case Kind::DeleteTree:
      return RegDeleteTree(HKEY_CURRENT_USER, Full(call.key).c_str());
  }
  return ERROR_INVALID_PARAMETER;
}

// Reads the keys and values under kRoot as they stand.
bool ReadTree(const std::string& path, Tree* tree) {
  HKEY key = nullptr;
  LONG rc = RegOpenKeyEx(HKEY_CURRENT_USER, Full(path).c_str(), 0, KEY_READ, &key);
  // A missing root is a valid state: the kill came before the first call took hold, and the tree
  // stays empty like the model. Below the root a missing key is an error, since its parent has
  // just listed it.
  if (rc == ERROR_FILE_NOT_FOUND && path.empty()) return true;
  if (rc != ERROR_SUCCESS) return false;
  // Makes the entry even for a key without values, so that empty keys take part in the comparison.
  auto& values = (*tree)[path];
  bool ok = true;
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD nameSize = sizeof name, type = 0, size = 0;
    if (RegEnumValue(key, i, name, &nameSize, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
    std::string data(size, '\0');
    DWORD got = size;
    ok = ok && RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(data.data()), &got) == ERROR_SUCCESS;
    values[name] = data.substr(0, got);
  }
  // The names are gathered and the key closed before going down, so one handle is open at a time
  // however deep the tree is.
  std::vector<std::string> children;
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD size = sizeof name;
    if (RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    children.push_back(name);
  }
  RegCloseKey(key);
  for (const std::string& child : children) ok = ok && ReadTree(path.empty() ? child : path + "\\" + child, tree);
  return ok;
}

// Never returns, as the child is a copy of the test program and must not run on into the parent's
// part of the test.
[[noreturn]] void RunChild(long killAt, int out) {
  InstallCountingFiles(killAt);
  const std::vector<Call>& script = Script();
  for (int step = 0; step < static_cast<int>(script.size()); ++step) {
    if (ApplyToRegistry(script[static_cast<std::size_t>(step)]) != ERROR_SUCCESS) _exit(4);
    // Sent only after the call returned, so a number in the pipe entitles the parent to insist on
    // that step's effect.
    if (::write(out, &step, sizeof step) != sizeof step) _exit(5);
  }
  // Folding the log in changes files too, so these calls are counted and give kill points after
  // the last step.
  platform::ReopenRegistry();
  int end = -1;
  if (::write(out, &end, sizeof end) != sizeof end || ::write(out, &g_calls, sizeof g_calls) != sizeof g_calls) _exit(5);
  _exit(0);
}

class RegistryKill : public ::testing::Test {
 protected:
  void SetUp() override { platform::ReopenRegistry(); }
  void TearDown() override { platform::ReopenRegistry(); }
  // Runs the script in a child from an empty database; the steps it finished.
  int RunScript(long killAt, long* calls, int* status) {
    // Lets go of the database before its files are removed and before the fork, because an SQLite
    // connection must not be carried into a child.
    platform::ReopenRegistry();
    std::string db = platform::RegistryPath();
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(db + suffix);
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      RunChild(killAt, fds[1]);
    }
    ::close(fds[1]);
    int finished = 0, step;
    // Ends when the child dies, which shows only because the parent has closed its own writing
    // end. The count follows the end marker, so a killed run leaves *calls as it was.
    while (::read(fds[0], &step, sizeof step) == sizeof step) {
      if (step < 0) {
        if (::read(fds[0], calls, sizeof *calls) != sizeof *calls) *calls = 0;
        break;
      }
      // If step 4 is the last number read, five calls returned, and index 5 is the call under way.
      finished = step + 1;
    }
    ::close(fds[0]);
    ::waitpid(pid, status, 0);
    return finished;
  }
  void Check(int finished, long killAt) {
    SCOPED_TRACE("killed before file call " + std::to_string(killAt) + ", after step " + std::to_string(finished));
    Tree before, after;
    const std::vector<Call>& script = Script();
    for (int step = 0; step < finished; ++step) ApplyToTree(before, script[static_cast<std::size_t>(step)]);
    after = before;
    // The call under way may have been committed before the kill, so its result is accepted too.
    // Once the whole script has finished there is none, and both trees are equal.
    if (finished < static_cast<int>(script.size())) ApplyToTree(after, script[static_cast<std::size_t>(finished)]);
    platform::ReopenRegistry();
    Tree found;
    ASSERT_TRUE(ReadTree("", &found));
    EXPECT_TRUE(found == before || found == after) << "found " << found.size() << " keys";
    // And it takes writes again.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\After", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  testsupport::TempHome m_home;
};

TEST_F(RegistryKill, EveryKillPointLeavesTheCallsThatReturned) {
  long calls = 0;
  int status = 0;
  int finished = RunScript(0, &calls, &status);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_EQ(finished, static_cast<int>(Script().size()));
  // Guards the loop below: if the registry bypassed the counting layer, calls would be 0 and no
  // kill point would be tried.
  ASSERT_GT(calls, 10);
  Check(finished, 0);
  for (long at = 1; at <= calls; ++at) {
    long ignored = 0;
    int done = RunScript(at, &ignored, &status);
    // A child that ended by itself made fewer file calls than the first run and so missed its kill
    // point.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "kill point " << at << ": " << status;
    Check(done, at);
  }
}

}  // namespace
