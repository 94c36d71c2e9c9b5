// The registry database's write-ahead log stays small while a program runs
// and is folded back into the database when the registry closes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/system/WinRegistry.h"
#include "support/TempHome.h"

namespace {

// The log's size; 0 when there is none.
long long LogSize() {
  struct stat st;
  return ::stat((platform::RegistryPath() + "-wal").c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

void WriteMany(int count) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Journal", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                           nullptr),
            ERROR_SUCCESS);
  const std::string blob(1500, 'x');
  for (int i = 0; i < count; ++i) {
    const std::string name = "Value" + std::to_string(i % 40);
    ASSERT_EQ(RegSetValueEx(key, name.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(blob.data()),
                            static_cast<DWORD>(blob.size())),
              ERROR_SUCCESS);
  }
  RegCloseKey(key);
}

class RegistryJournal : public ::testing::Test {
 protected:
  void SetUp() override { platform::ReopenRegistry(); }
  void TearDown() override { platform::ReopenRegistry(); }
  testsupport::TempHome m_home;
};

TEST_F(RegistryJournal, StaysSmallOverThousandsOfWrites) {
  WriteMany(3000);
  // At most a megabyte between two foldings (SQLite alone lets it reach 4).
  EXPECT_LE(LogSize(), 1280 * 1024);
  platform::ReopenRegistry();
  EXPECT_EQ(LogSize(), 0);
}

// A program that writes and ends without closing anything leaves no log.
TEST_F(RegistryJournal, IsFoldedInWhenTheProgramEnds) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    platform::ReopenRegistry();  // the child's own connection
    HKEY key = nullptr;
    if (RegCreateKey(HKEY_CURRENT_USER, "Software\\Journal", &key) != ERROR_SUCCESS) _exit(3);
    const DWORD value = 7;
    if (RegSetValueEx(key, "Seven", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) !=
        ERROR_SUCCESS)
      _exit(4);
    if (LogSize() == 0) _exit(5);  // a write goes to the log first
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(LogSize(), 0);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\Journal", &key), ERROR_SUCCESS);
  DWORD value = 0, size = sizeof value;
  EXPECT_EQ(RegQueryValueEx(key, "Seven", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(value, 7u);
  RegCloseKey(key);
}

}  // namespace
