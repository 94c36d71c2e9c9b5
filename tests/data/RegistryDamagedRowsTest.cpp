// Registry databases damaged row by row (found by the registry fuzz target
// under fuzz/): every open, walk, read and tree deletion over them ends with
// an answer, and a tree that loops is refused.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "data/BCRegKey.h"
#include "platform/system/WinRegistry.h"
#include "support/TempHome.h"

namespace {

struct DamagedRows {
  const char* name;
  const char* sql;  // run on the database behind the registry's back
  bool loops;
  // What RegDeleteKeyTree answers: it walks by name, so a key that its name
  // does not find is left and reported.
  LONG keyTree = ERROR_SUCCESS;
};

const DamagedRows kDamage[] = {
    // The roots' parent made a key that is its own parent: every root is then
    // a child of a key that loops.
    {"KeyZeroIsItsOwnParent", "INSERT OR REPLACE INTO reg_keys(id, parent, name, folded) VALUES (0, 0, '', '')", true},
    {"KeyUnderAMissingParent", "INSERT INTO reg_keys(id, parent, name, folded) VALUES (90, 77, 'Lost', 'lost')",
     false},
    {"FoldedNameDisagrees",
     "INSERT INTO reg_keys(id, parent, name, folded) VALUES (91, (SELECT id FROM reg_keys WHERE folded = 'zel'),"
     " 'Servers', 'something else')",
     false, ERROR_FILE_NOT_FOUND},
    {"ValueOfNoKey", "INSERT INTO reg_values(key, name, folded, type, data) VALUES (555, 'Port', 'port', 4, x'0F')",
     false},
    {"DwordOfThreeBytesAndAnUnknownType",
     "INSERT INTO reg_values(key, name, folded, type, data) VALUES ((SELECT id FROM reg_keys WHERE folded = 'zel'),"
     " 'Port', 'port', 4, x'0F0000'), ((SELECT id FROM reg_keys WHERE folded = 'zel'), 'Odd', 'odd', 11, x'')",
     false},
};

class RegistryDamagedRows : public ::testing::TestWithParam<DamagedRows> {
 protected:
  void SetUp() override {
    platform::ReopenRegistry();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\ZEL\\Servers", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    platform::ReopenRegistry();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(platform::RegistryPath().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, GetParam().sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  void TearDown() override { platform::ReopenRegistry(); }

  testsupport::TempHome m_home;
};

// Reads every value and walks every sub-key below key, a few levels deep.
void Walk(HKEY key, int depth) {
  for (DWORD i = 0; i < 16; ++i) {
    char name[64];
    DWORD nameLength = sizeof name, type = 0;
    BYTE data[64];
    DWORD size = sizeof data;
    if (RegEnumValue(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
    DWORD number = 0;
    RegQueryDword(key, name, &number);
  }
  for (DWORD i = 0; depth > 0 && i < 16; ++i) {
    char name[260];
    DWORD length = sizeof name;
    if (RegEnumKeyEx(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY sub = nullptr;
    if (RegOpenKeyEx(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
    Walk(sub, depth - 1);
    RegCloseKey(sub);
  }
}

TEST_P(RegistryDamagedRows, WalksAndTreeDeletionsEnd) {
  HKEY software = nullptr;
  const LONG opened = RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &software);
  if (GetParam().loops) {
    EXPECT_EQ(opened, ERROR_BADDB);
  } else {
    ASSERT_EQ(opened, ERROR_SUCCESS);
    Walk(software, 8);
    RegCloseKey(software);
  }
  Walk(HKEY_CURRENT_USER, 3);
  const LONG keyTree = RegDeleteKeyTree(HKEY_CURRENT_USER, "Software\\ZEL");
  const LONG tree = RegDeleteTree(HKEY_CURRENT_USER, "Software");
  if (GetParam().loops) {
    EXPECT_EQ(keyTree, ERROR_BADDB);
    EXPECT_EQ(tree, ERROR_BADDB);
  } else {
    EXPECT_EQ(keyTree, GetParam().keyTree);
    EXPECT_EQ(tree, ERROR_SUCCESS);
  }
}

INSTANTIATE_TEST_SUITE_P(Fuzzed, RegistryDamagedRows, ::testing::ValuesIn(kDamage),
                         [](const ::testing::TestParamInfo<DamagedRows>& info) { return std::string(info.param.name); });

}  // namespace
