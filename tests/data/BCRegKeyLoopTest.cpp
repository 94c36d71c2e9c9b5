// A registry database whose keys loop (one changed parent in a damaged
// file): it is refused when it opens, and the tree walks end when the loop
// appears under an open key.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "data/BCRegKey.h"
#include "platform/system/WinRegistry.h"
#include "support/TempHome.h"

namespace {

class RegistryLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ReopenRegistry();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Loop\\A\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  void TearDown() override { platform::ReopenRegistry(); }
  // Makes key A a child of its own child B, through a second connection.
  void MakeLoop() {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(platform::RegistryPath().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE reg_keys SET parent = (SELECT id FROM reg_keys WHERE folded = 'b')"
                           " WHERE folded = 'a'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  testsupport::TempHome m_home;
};

TEST_F(RegistryLoop, ADatabaseWhoseKeysLoopIsRefusedWhenItOpens) {
  platform::ReopenRegistry();
  MakeLoop();
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_BADDB);
  EXPECT_EQ(RegDeleteKeyTree(HKEY_CURRENT_USER, "Software\\Loop"), ERROR_BADDB);
  EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Software\\Loop"), ERROR_BADDB);
}

TEST_F(RegistryLoop, AFileRefusedLeavesNothingBehindForTheNextOne) {
  platform::ReopenRegistry();
  MakeLoop();
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_BADDB);
  // Another home's registry opens as a file of its own.
  testsupport::TempHome other;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Other", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Loop", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  platform::ReopenRegistry();
}

TEST_F(RegistryLoop, TreeWalksEndWhenALoopAppearsUnderAnOpenKey) {
  HKEY a = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Loop\\A", 0, KEY_ALL_ACCESS, &a), ERROR_SUCCESS);
  MakeLoop();
  EXPECT_NE(RegDeleteKeyTree(a, "B"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTree(a, nullptr), ERROR_SUCCESS);
  HKEY b = nullptr;
  EXPECT_EQ(RegOpenKeyEx(a, "B", 0, KEY_READ, &b), ERROR_FILE_NOT_FOUND);
  RegCloseKey(a);
}

}  // namespace
