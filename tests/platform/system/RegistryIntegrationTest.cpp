// The registry across processes: values survive a restart, and two processes
// writing at once lose nothing. The test program runs itself again as the
// other process; ZEL_REGISTRY_CHILD tells a copy what to do.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/WinRegistry.h"
#include "support/TempHome.h"

extern char** environ;

namespace {

// Spread over ten buckets, each writer puts 100 values in every bucket.
constexpr int kValuesPerWriter = 1000;
constexpr int kBuckets = 10;

// The bytes are the data exactly as stored, including the terminating zero of a text.
struct Stored {
  const char* name;
  DWORD type;
  std::string bytes;
};

// Both the test that writes and the child that checks take their values from here, so the two
// cannot drift apart. The binary value passes its length explicitly because its first byte is
// zero.
std::vector<Stored> EveryType() {
  const DWORD number = 0x01020304;
  return {
      {"None", REG_NONE, std::string()},
      {"Text", REG_SZ, std::string("Yes") + '\0'},
      {"Expand", REG_EXPAND_SZ, std::string("%TEMP%\\zel") + '\0'},
      {"Binary", REG_BINARY, std::string("\x00\xFE\xFF\x10", 4)},
      {"Number", REG_DWORD, std::string(reinterpret_cast<const char*>(&number), 4)},
  };
}

const char* const kTypesKey = "Software\\Restart\\Types";

bool VerifyEveryType() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kTypesKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  bool ok = true;
  for (const Stored& s : EveryType()) {
    BYTE buf[64];
    // The size goes in as the room in buf and comes back as the bytes stored, so it is set afresh
    // for each value.
    DWORD type = 0, size = sizeof(buf);
    ok = ok && RegQueryValueEx(key, s.name, nullptr, &type, buf, &size) == ERROR_SUCCESS && type == s.type &&
         std::string(reinterpret_cast<char*>(buf), size) == s.bytes;
  }
  RegCloseKey(key);
  return ok;
}

// Value 37 goes to Bucket7. Both writers use the same buckets, so they compete for the same keys.
std::string BucketPath(int i) { return "Software\\Race\\Bucket" + std::to_string(i % kBuckets); }

// Writes kValuesPerWriter values, each its own transaction, into keys that
// the other writer creates and fills at the same time.
bool WriteMany(const std::string& prefix, int goFd) {
  // Touching the registry before waiting gets the opening work out of the way, so that both
  // writers are ready to collide from the first value.
  HKEY warm = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Race", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &warm, nullptr))
    return false;
  RegCloseKey(warm);
  char go;
  // No byte is ever sent. The read blocks until the last write end of the pipe is closed and then
  // returns 0, so only a negative result is an error.
  if (::read(goFd, &go, 1) < 0) return false;
  for (DWORD i = 0; i < kValuesPerWriter; ++i) {
    // The key is opened and closed for each value, so creating keys is part of the race as well.
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, BucketPath(static_cast<int>(i)).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                       nullptr, &key, nullptr) != ERROR_SUCCESS)
      return false;
    // The prefix keeps the writers apart within a shared bucket: a37 and b37 both belong in
    // Bucket7.
    std::string name = prefix + std::to_string(i);
    LONG rc = RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return false;
  }
  return true;
}

const char* const kCrashKey = "Software\\Crash";

// Limits the store to 5000 blobs of 300 bytes, about 1.5 MB, however late the kill comes.
constexpr DWORD kCrashWrites = 5000;

// Writes numbered values, one transaction each, then waits to be killed.
bool WriteUntilKilled() {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kCrashKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr))
    return false;
  std::string blob(300, 'z');
  // The loop ends only through a failed write or the kill. A signal that is handled makes pause
  // return, which is why the limit is checked in a loop.
  for (DWORD i = 0;; ++i) {
    while (i >= kCrashWrites) ::pause();
    std::string name = std::string("v").append(std::to_string(i));
    // One byte changes at each step and the earlier changes stay: at i = 300 the first byte is
    // overwritten again, now with 44, the low byte of 300. The check after the crash must repeat
    // the same steps to know what each value holds.
    blob[i % blob.size()] = static_cast<char>(i);
    if (RegSetValueEx(key, name.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(blob.data()),
                      static_cast<DWORD>(blob.size())) != ERROR_SUCCESS)
      return false;
  }
}

// One value written, then the end.
bool WriteOne() {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Marked", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr))
    return false;
  const DWORD one = 1;
  const LONG rc = RegSetValueEx(key, "one", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

// Without the variable it returns and the tests run as usual. With it, the process does its role
// and exits here: 0 for success, 1 for a failure or an unknown role.
int RunChildIfAsked() {
  const char* role = std::getenv("ZEL_REGISTRY_CHILD");
  if (!role) return 0;
  bool ok = false;
  if (std::strcmp(role, "verify") == 0) ok = VerifyEveryType();
  if (std::strcmp(role, "endless") == 0) ok = WriteUntilKilled();
  if (std::strcmp(role, "one") == 0) ok = WriteOne();
  // What follows "write:" is the prefix for the value names. The descriptor keeps its number
  // across fork and exec, so passing the number is enough.
  if (std::strncmp(role, "write:", 6) == 0) ok = WriteMany(role + 6, std::atoi(std::getenv("ZEL_REGISTRY_GO_FD")));
  std::exit(ok ? 0 : 1);
}

// Initialised before main runs, so a child finishes its role and exits without starting any test.
const int kChildRole = RunChildIfAsked();

// The child shares this test's home.
pid_t StartChild(const std::string& role, int goFd = -1) {
  // The environment is built before the fork, so the child has nothing to allocate before it calls
  // execve.
  std::vector<std::string> environment = testsupport::ChildEnvironment(
      platform::ConfigDir(), {"ZEL_REGISTRY_CHILD=" + role, "ZEL_REGISTRY_GO_FD=" + std::to_string(goFd)});
  std::vector<char*> envp = testsupport::ChildEnvp(environment);
  // This path leads to the running test program itself. The role travels in the environment, so
  // the arguments hold only the program name.
  char exe[] = "/proc/self/exe";
  char* argv[] = {exe, nullptr};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the test
    ::execve(exe, argv, envp.data());
    ::_exit(127);
  }
  return pid;
}

// Gives the exit code, or 128 plus the signal number as shells do: a child ended by SIGKILL gives
// 137. A child whose execve failed gives 127.
int WaitChild(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class RegistryProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)kChildRole;
    m_home = std::make_unique<testsupport::TempHome>();
    platform::ReopenRegistry();
  }
  void TearDown() override {
    platform::ReopenRegistry();
    m_home.reset();
  }
  std::unique_ptr<testsupport::TempHome> m_home;
};

TEST_F(RegistryProcesses, ValuesOfEveryTypeSurviveARestart) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kTypesKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  for (const Stored& s : EveryType())
    ASSERT_EQ(RegSetValueEx(key, s.name, 0, s.type, reinterpret_cast<const BYTE*>(s.bytes.data()),
                            static_cast<DWORD>(s.bytes.size())),
              ERROR_SUCCESS);
  RegCloseKey(key);
  // The registry is let go as at the end of a program, so the child starts from what was stored.
  platform::ReopenRegistry();
  EXPECT_EQ(WaitChild(StartChild("verify")), 0);
}

// A mark taken here tells of a write by another process, and only once.
TEST_F(RegistryProcesses, AMarkSeesAnotherProcesssWrite) {
  // A new mark counts as changed, and asking brings it up to date, so each change is reported by
  // one call and not by the next.
  platform::RegistryMark mark;
  EXPECT_TRUE(platform::RegistryChangedSince(&mark)) << "a mark never taken";
  EXPECT_FALSE(platform::RegistryChangedSince(&mark));
  // Waiting for the child makes sure its write is finished before the mark is asked.
  ASSERT_EQ(WaitChild(StartChild("one")), 0);
  EXPECT_TRUE(platform::RegistryChangedSince(&mark));
  EXPECT_FALSE(platform::RegistryChangedSince(&mark));
}

TEST_F(RegistryProcesses, TwoWritersAtOnceLoseNothing) {
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  // A write end inherited by a child would keep the pipe open after the parent closes its own, and
  // both reads would wait for ever.
  ASSERT_EQ(::fcntl(go[1], F_SETFD, FD_CLOEXEC), 0);  // only this process may hold the write end
  pid_t a = StartChild("write:a", go[0]);
  pid_t b = StartChild("write:b", go[0]);
  ::close(go[0]);
  ::close(go[1]);  // both start writing now
  EXPECT_EQ(WaitChild(a), 0);
  EXPECT_EQ(WaitChild(b), 0);

  int found = 0;
  for (int bucket = 0; bucket < kBuckets; ++bucket) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, BucketPath(bucket).c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    // Bucket 3 should hold 3, 13, 23 and so on up to 993 from each writer. A value counts only if
    // it is present and equals the number in its name.
    for (const char* prefix : {"a", "b"})
      for (int i = bucket; i < kValuesPerWriter; i += kBuckets) {
        DWORD v = 0, size = 4;
        std::string name = prefix + std::to_string(i);
        if (RegQueryValueEx(key, name.c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(&v), &size) ==
                ERROR_SUCCESS &&
            v == static_cast<DWORD>(i))
          ++found;
      }
    RegCloseKey(key);
  }
  EXPECT_EQ(found, 2 * kValuesPerWriter);
}

}  // namespace

namespace {

// Asks for the size alone, without a buffer. A key that does not exist yet counts as no value,
// which lets a test poll before the writer has created it.
bool HasValue(const char* path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD size = 0;
  bool found = RegQueryValueEx(key, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return found;
}

DWORD CountValues(const char* path) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  DWORD count = 0;
  char name[32];
  // The call replaces len with the length of the name it found, so the full buffer size is
  // restored before each step. The index reached when the enumeration stops is the count.
  for (DWORD len = sizeof(name);
       RegEnumValue(key, count, name, &len, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS; len = sizeof(name))
    ++count;
  RegCloseKey(key);
  return count;
}

TEST_F(RegistryProcesses, AWriterKilledMidWayLeavesEveryFinishedWriteIntact) {
  pid_t writer = StartChild("endless");
  bool running = true;
  // Waits until v300 shows that at least 301 writes are finished. With WNOHANG, waitpid gives 0
  // while the writer lives, so a writer that ends early stops the loop instead of leaving it
  // waiting.
  while (running && !HasValue(kCrashKey, "v300")) {
    ::usleep(1000);
    running = ::waitpid(writer, nullptr, WNOHANG) == 0;
  }
  ::kill(writer, SIGKILL);
  ASSERT_TRUE(running) << "the writer stopped on its own";
  // Killed by the signal, not ended by an exit of its own.
  ASSERT_EQ(WaitChild(writer), 128 + SIGKILL);

  platform::ReopenRegistry();
  sqlite3* db = nullptr;
  // Opens the database file directly with SQLite, so the verdict does not pass through the
  // registry code.
  ASSERT_EQ(sqlite3_open(platform::RegistryPath().c_str(), &db), SQLITE_OK);
  std::string verdict;
  // A sound database answers with the single row "ok". Problems come as rows of their own, which
  // are joined into the verdict and then appear in the failed comparison.
  sqlite3_exec(
      db, "PRAGMA integrity_check;",
      [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) += values[0] ? values[0] : "";
        return 0;
      },
      &verdict, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(verdict, "ok");

  // The values were written in order, so those present are v0 .. v(n-1),
  // each with the bytes its write gave it.
  DWORD n = CountValues(kCrashKey);
  // The loop above saw v300, so v0 to v300 must be there, which makes 301; the writer stops at
  // kCrashWrites.
  EXPECT_GE(n, 301u);
  EXPECT_LE(n, kCrashWrites);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kCrashKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  std::string blob(300, 'z');
  for (DWORD i = 0; i < n; ++i) {
    // Repeats the writer's change step by step, so blob holds at each i the bytes that were
    // written under that number.
    blob[i % blob.size()] = static_cast<char>(i);
    char buf[300];
    DWORD size = sizeof(buf);
    std::string name = std::string("v").append(std::to_string(i));
    ASSERT_EQ(RegQueryValueEx(key, name.c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(buf), &size),
              ERROR_SUCCESS)
        << name;
    ASSERT_EQ(std::string(buf, size), blob) << name;
  }
  RegCloseKey(key);
}

}  // namespace
