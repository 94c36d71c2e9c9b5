// The registry's transactions: a body that throws leaves nothing open, and a
// database that another copy keeps busy is waited for only so long.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/system/RegistryStore.h"
#include "platform/system/WinRegistry.h"
#include "support/TempHome.h"

namespace {

// The helpers below both work under this one subkey, so a value written through one is found by
// the other.
const char* const kKey = "Software\\Transactions";

// Makes the key if it is not there yet, then sets the value. The first call that fails gives the
// answer, so a busy database shows up here whether the create or the set ran into it, and the key
// is closed even when the set fails.
LONG WriteNumber(const char* name, DWORD value) {
  HKEY key = nullptr;
  LONG rc = RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  rc = RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
  return rc;
}

// Opens the key and never creates it, so a missing key is an error and not an empty answer. The
// size goes in as the room at value.
LONG ReadNumber(const char* name, DWORD* value) {
  HKEY key = nullptr;
  LONG rc = RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key);
  if (rc != ERROR_SUCCESS) return rc;
  DWORD type = 0, size = sizeof *value;
  rc = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return rc;
}

class RegistryTransaction : public ::testing::Test {
 protected:
  // Besides giving the tests a value to read, this write brings the database into being before a
  // test opens it by path. A failed ASSERT here keeps the test body from running.
  void SetUp() override { ASSERT_EQ(WriteNumber("Before", 1), ERROR_SUCCESS); }
  // TearDown runs before the fixture's members are destroyed, so the store is closed while home
  // still exists.
  void TearDown() override { platform::RegistryStore::Instance().Close(); }

  testsupport::TempHome home;
};

TEST_F(RegistryTransaction, AnExceptionFromTheBodyRollsBackAndLaterCallsWork) {
  auto& store = platform::RegistryStore::Instance();
  EXPECT_THROW(store.Run(true,
                         [](platform::RegistryStore& s) -> LONG {
                           const DWORD two = 2;
                           // Set directly on the root, so the check below needs no subkey to be
                           // opened.
                           s.SetValue(platform::RegistryStore::kCurrentUser, "Inside", REG_DWORD, &two, sizeof two);
                           throw std::runtime_error("not the store's");
                         }),
               std::runtime_error);
  DWORD value = 0, type = 0, size = sizeof value;
  EXPECT_NE(RegQueryValueEx(HKEY_CURRENT_USER, "Inside", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS)
      << "the body's write was kept";
  // SQLite refuses a BEGIN inside an open transaction, so a transaction left over from the throw
  // would show in later writes.
  EXPECT_EQ(WriteNumber("After", 3), ERROR_SUCCESS);
  ASSERT_EQ(ReadNumber("After", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 3u);
}

TEST_F(RegistryTransaction, AWriterKeptBusyByAnotherCopyGetsAnErrorInBoundedTime) {
  sqlite3* other = nullptr;
  // Without SQLITE_OPEN_CREATE the file must already exist; the fixture's first write sees to
  // that.
  ASSERT_EQ(sqlite3_open_v2(platform::RegistryStore::Instance().Path().c_str(), &other, SQLITE_OPEN_READWRITE,
                            nullptr),
            SQLITE_OK);
  // IMMEDIATE takes the write lock at once, not at the first write, so the database is already
  // held when the clock starts. Readers are still admitted under it.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_NE(WriteNumber("Blocked", 4), ERROR_SUCCESS);
  const auto waited = std::chrono::steady_clock::now() - start;
  // The whole wait is bounded by one budget, not one per retry.
  EXPECT_LT(waited, std::chrono::milliseconds(3 * platform::RegistryStore::kBusyBudgetMs));
  DWORD value = 0;
  EXPECT_EQ(ReadNumber("Before", &value), ERROR_SUCCESS) << "readers go on while a writer holds the database";

  // With the lock gone the same write must succeed, which shows that the lock made it fail and
  // that the store recovers from giving up.
  sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
  sqlite3_close_v2(other);
  EXPECT_EQ(WriteNumber("Blocked", 4), ERROR_SUCCESS);
}

// Reads in a batch: one transaction for all of them, the values as read
// one by one, a write in the middle kept, and another thread let in after.
TEST_F(RegistryTransaction, ReadsInABatchShareOneTransactionAndAWriteEndsIt) {
  ASSERT_EQ(WriteNumber("Second", 2), ERROR_SUCCESS);
  constexpr int kReads = 20;
  const std::uint64_t alone = platform::RegistryDatabaseTransactionCount();
  DWORD value = 0;
  for (int i = 0; i < kReads; ++i) ASSERT_EQ(ReadNumber(i % 2 ? "Before" : "Second", &value), ERROR_SUCCESS);
  // Whole-number division: 20 transactions for 20 reads give 1, while 19 would give 0 and fail.
  const std::uint64_t perRead = (platform::RegistryDatabaseTransactionCount() - alone) / kReads;
  EXPECT_GE(perRead, 1u);

  std::uint64_t before = platform::RegistryDatabaseTransactionCount();
  DWORD first = 0, second = 0, written = 0, other = 0;
  // Declared outside the block so that it can be joined after the batch ends. The batch is
  // expected to hold the thread back, so a join inside could wait for ever.
  std::thread waiting;
  {
    platform::RegistryReadBatch batch;
    for (int i = 0; i < kReads; ++i) {
      ASSERT_EQ(ReadNumber("Before", &first), ERROR_SUCCESS);
      ASSERT_EQ(ReadNumber("Second", &second), ERROR_SUCCESS);
    }
    // Forty reads have run by now. The count is taken before the write and the second thread,
    // which would add their own.
    EXPECT_EQ(platform::RegistryDatabaseTransactionCount() - before, 1u);
    // Started before the write, yet expected to read 5 and not 2: it has to wait until the batch
    // is over.
    waiting = std::thread([&] { ReadNumber("Second", &other); });
    EXPECT_EQ(WriteNumber("Second", 5), ERROR_SUCCESS);
    ASSERT_EQ(ReadNumber("Second", &written), ERROR_SUCCESS);
  }
  waiting.join();
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(second, 2u);
  EXPECT_EQ(written, 5u);
  EXPECT_EQ(other, 5u) << "the other thread read before the batch ended";
  DWORD after = 0;
  ASSERT_EQ(ReadNumber("Second", &after), ERROR_SUCCESS);
  EXPECT_EQ(after, 5u);
}

}  // namespace
