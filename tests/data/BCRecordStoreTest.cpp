/*
 * Exercises a keyed record store that keeps checked records in a .dat file and a header, key and
 * offset pairs and a closing sentinel in an .idx file. Tests open a store, load its index, save or
 * remove Rec objects, then compare the raw bytes or reopen the files and read the records back in
 * file order. Many run once plain and once enciphered, and check the store's output against
 * OpenSSL's DES and MD5. The fixture gives each test its own folder; copies of live files, a
 * forked child and a write hook stand in for crashes. The last tests take key derivation,
 * keystreams and record checks without a store.
 */
#include "data/BCRecordStore.h"

// Has to come before the OpenSSL headers, which otherwise mark the low-level DES and MD5 functions
// used here as deprecated.
#define OPENSSL_SUPPRESS_DEPRECATED 1
#include <gtest/gtest.h>
#include <openssl/des.h>
#include <openssl/md5.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "StoreTestFiles.h"
#include "data/BCMemoryStream.h"
#include "data/BCRecordCrypto.h"
#include "data/BCRecordDes.h"
#include "support/TempHome.h"

namespace {

using storetest::Bytes;
using storetest::ReadFile;
using storetest::Rec;
using storetest::WriteFile;

// The number from which DeriveKey makes the key of the enciphered files. Decipher must be given
// the same number to read them; tests that want a different key take kOwner + 1 or kOwner + 7.
constexpr std::uint32_t kOwner = 123456789;


// Length of a stored Rec: version 2 + int 4 + text (2 + n + 1) + check 4.
std::int32_t RecordLength(const std::string& text) { return static_cast<std::int32_t>(13 + text.size()); }

// Reads a little-endian int. The top byte is made unsigned before its shift, because a value of
// 128 or more shifted by 24 does not fit a signed int; the bytes FF FF FF FF come back as -1,
// which is how a dead key is stored.
std::int32_t IntAt(const Bytes& b, std::size_t at) {
  return static_cast<std::int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<unsigned>(b[at + 3]) << 24));
}

// Builds a plain index by hand: 2 bytes of version, a 4-byte stamp, a 4-byte copy of that stamp,
// then 8 bytes per entry. The stamp is zero in both places. The closing sentinel is not added for
// the caller, who passes it as a last pair of key 0 and the offset where the data ends, so two
// records make 10 + 3 * 8 = 34 bytes.
Bytes IndexFile(std::initializer_list<std::pair<std::int32_t, std::int32_t>> entries, std::uint16_t version = 160) {
  Bytes b = {static_cast<unsigned char>(version), static_cast<unsigned char>(version >> 8), 0, 0, 0, 0, 0, 0, 0, 0};
  for (auto [key, offset] : entries)
    for (std::int32_t v : {key, offset})
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> (8 * i)));
  return b;
}

// The base path lies in a folder that does not exist yet, so a test either lets the first save
// create it or calls MakeFolder before placing files by hand. Each test gets a new TempHome, and
// with it an empty place to work in.
class BCRecordStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { m_base = m_home.Path() + "/db/100"; }
  std::string Dat() { return m_base + ".dat"; }
  std::string Idx() { return m_base + ".idx"; }
  // Only opens the store; the caller still has to call LoadIndex before saving or reading. The
  // threshold is the number of dead records from which the store may compact itself, so tests that
  // look at dead entries or old offsets pass a large one to keep the files as they are.
  std::unique_ptr<BCRecordStore> OpenStore(int enciphered = 0, int threshold = 5) {
    auto store = std::make_unique<BCRecordStore>();
    store->Open(m_base.c_str(), kOwner, enciphered, threshold);
    return store;
  }
  // Loads every live record in file order.
  std::vector<Rec> LoadAll(BCRecordStore& store) {
    std::vector<Rec> out;
    // Records can be loaded between BeginRead and EndRead. A failure here is noted without
    // stopping, since a function that returns a value cannot use the ASSERT macros.
    EXPECT_TRUE(store.BeginRead());
    BCIndexEntry* sentinel = store.GetIndex().GetSentinel();
    for (BCIndexEntry* e = store.GetIndex().GetFirst(); e && e != sentinel; e = e->m_next) {
      // Dead entries stay in the list until a compaction and have no record to give back.
      if (e->m_key == KEY_DEAD) continue;
      Rec r;
      // Stops at the first record that cannot be read, so damage shows up in the callers as a
      // result shorter than expected.
      if (!store.LoadObject(e, &r)) break;
      out.push_back(r);
    }
    store.EndRead();
    return out;
  }
  // A new store of count records in one batch: record i has the value i,
  // the key 1 + i % keys and a text of shortest + i % lengths letters.
  void SaveMany(int enciphered, int count, int keys, int shortest, int lengths) {
    // With 5 keys, a shortest text of 150 and 5 lengths, record 7 has the key 1 + 7 % 5 = 3 and a
    // text of 152 times the letter h. Tests work these values out again from i to know what to
    // expect.
    auto store = OpenStore(enciphered, 100);
    store->DeleteFiles();
    ASSERT_TRUE(store->LoadIndex());
    // Declared after the store and so destroyed before it: the batch ends, and its records reach
    // the files, while the store is still open. When the function returns, both files are
    // complete.
    BCRecordBatch batch(*store);
    Rec rec;
    for (int i = 0; i < count; ++i) {
      rec.value = i;
      rec.text.assign(static_cast<std::size_t>(shortest + i % lengths), static_cast<char>('a' + i % 26));
      BCIndexEntry* saved = store->Save(1, 1 + i % keys, &rec);
      ASSERT_NE(saved, nullptr);
      saved->m_object = nullptr;  // one object serves every record
    }
  }
  void MakeFolder() { std::filesystem::create_directories(m_home.Path() + "/db"); }
  // A store opened on a copy of the files as they are now.
  std::unique_ptr<BCRecordStore> CrashCopy(int enciphered) {
    // Copying the files while the original store is still open shows what a process killed at this
    // moment would leave, without any help from Close. The copy is a store of its own, so loading
    // it, with the repairs that may bring, does not touch the original files.
    std::string copy = m_home.Path() + "/db/copy";
    std::filesystem::copy_file(Dat(), copy + ".dat", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(Idx(), copy + ".idx", std::filesystem::copy_options::overwrite_existing);
    auto store = std::make_unique<BCRecordStore>();
    store->Open(copy.c_str(), kOwner, enciphered, 5);
    EXPECT_TRUE(store->LoadIndex());
    return store;
  }

  testsupport::TempHome m_home;
  std::string m_base;
};

// The folder is missing when the test starts, so this first save has to create it along with both
// files. The modes are checked too: files for the owner alone, and a folder that nobody else can
// enter.
TEST_F(BCRecordStoreTest, FirstSaveCreatesBothFiles) {
  auto store = OpenStore();
  ASSERT_TRUE(store->LoadIndex());
  Rec r(7, "abc");
  ASSERT_NE(store->Save(0, 42, &r), nullptr);
  Bytes data = ReadFile(Dat());
  ASSERT_EQ(data.size(), static_cast<std::size_t>(RecordLength("abc")));
  // The record body is the version 160, the value 7 and the text length 4, which counts the
  // closing zero, followed by the text itself. These 12 bytes are what the check is computed over;
  // the first 4 bytes of their MD5 digest follow.
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 12), (Bytes{160, 0, 7, 0, 0, 0, 4, 0, 'a', 'b', 'c', 0}));
  unsigned char digest[16];
  MD5(data.data(), 12, digest);
  EXPECT_EQ(Bytes(data.begin() + 12, data.end()), Bytes(digest, digest + 4));
  // The sentinel's offset is the end of the data, here 3 + 13 = 16. It gives the last record its
  // length, since a record runs from its own offset to that of the next entry.
  EXPECT_EQ(ReadFile(Idx()), IndexFile({{42, 0}, {0, RecordLength("abc")}}));
  struct stat st;
  ASSERT_EQ(stat(Dat().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(Idx().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((m_home.Path() + "/db").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The old sentinel's place is taken by the new entry and a new sentinel goes behind it, so the
// index grows by one entry of 8 bytes. With records of 14 and 15 bytes the entries end as 5 at 0,
// 6 at 14 and the sentinel at 29.
TEST_F(BCRecordStoreTest, SecondSaveGrowsPlainIndexByEight) {
  auto store = OpenStore();
  ASSERT_TRUE(store->LoadIndex());
  Rec a(1, "a"), b(2, "bb");
  store->Save(0, 5, &a);
  struct stat before;
  ASSERT_EQ(stat(Idx().c_str(), &before), 0);
  store->Save(0, 6, &b);
  std::int32_t la = RecordLength("a"), lb = RecordLength("bb");
  EXPECT_TRUE(store->FlushTail());
  EXPECT_EQ(ReadFile(Dat()).size(), static_cast<std::size_t>(la + lb));
  EXPECT_EQ(ReadFile(Idx()), IndexFile({{5, 0}, {6, la}, {0, la + lb}}));
  // A rewrite through a new file and a rename would give the index another inode; the same number
  // shows the file itself was extended.
  struct stat after;
  ASSERT_EQ(stat(Idx().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // extended in place
}

TEST_F(BCRecordStoreTest, EverySaveHasReachedTheFilesWhenItReturns) {
  for (int enciphered : {0, 1}) {
    auto store = OpenStore(enciphered);
    store->DeleteFiles();
    ASSERT_TRUE(store->LoadIndex());
    // The store's entries remember the address of the object they were saved from, so the records
    // are held by pointer and stay where they are while the vector grows.
    std::vector<std::unique_ptr<Rec>> recs;
    for (int i = 0; i < 4; ++i) {
      recs.push_back(std::make_unique<Rec>(i, "rec" + std::to_string(i)));
      ASSERT_NE(store->Save(1, i, recs.back().get()), nullptr);
      // What a crash right now would leave: the files as they are.
      std::vector<Rec> all = LoadAll(*CrashCopy(enciphered));
      ASSERT_EQ(all.size(), static_cast<std::size_t>(i + 1)) << enciphered;
      EXPECT_EQ(all.back().text, "rec" + std::to_string(i));
    }
    // A header of 10 bytes, four entries and the sentinel: 50 bytes, with nothing left over from
    // the sentinels written after the earlier saves.
    EXPECT_EQ(ReadFile(Idx()).size(), static_cast<std::size_t>(10 + 8 * 5));
  }
}

TEST_F(BCRecordStoreTest, ABatchReachesTheFilesAtItsEndAndLeavesAWholeOlderStoreBefore) {
  for (int enciphered : {0, 1}) {
    auto store = OpenStore(enciphered);
    store->DeleteFiles();
    ASSERT_TRUE(store->LoadIndex());
    std::vector<std::unique_ptr<Rec>> recs;
    auto add = [&](int i, std::size_t size) {
      recs.push_back(std::make_unique<Rec>(i, std::string(size, static_cast<char>('a' + i % 26))));
      ASSERT_NE(store->Save(1, i, recs.back().get()), nullptr);
    };
    // Saved outside the batch, so it is on file at once. It is the whole older store that the
    // copies below must still show.
    add(0, 3);
    {
      BCRecordBatch batch(*store);
      store->BeginBatch();  // nested: only the outermost end writes
      for (int i = 1; i < 6; ++i) add(i, 3);
      // This closes the nested batch that BeginBatch opened just above. It reports success but
      // writes nothing, as the copy with its single record shows.
      EXPECT_EQ(store->EndBatch(), 1);
      EXPECT_EQ(LoadAll(*CrashCopy(enciphered)).size(), 1u) << enciphered;
      // More than a batch holds in memory: the records go ahead, the
      // index file still closes at the older sentinel.
      for (int i = 6; i < 1300; ++i) add(i, 900);
      // A text of 900 letters makes a record of 913 bytes, so the 1294 records of the loop come to
      // about 1.18 million bytes, past the 1048576 tested here. The data file therefore runs ahead
      // of the index in the middle of the batch.
      EXPECT_GT(ReadFile(Dat()).size(), static_cast<std::size_t>(1) << 20);
      std::vector<Rec> older = LoadAll(*CrashCopy(enciphered));
      ASSERT_EQ(older.size(), 1u) << enciphered;
      EXPECT_EQ(older[0].value, 0);
    }
    // The batch object has gone out of scope and written the rest: 1300 entries and the sentinel.
    EXPECT_EQ(ReadFile(Idx()).size(), static_cast<std::size_t>(10 + 8 * 1301));
    std::vector<Rec> all = LoadAll(*CrashCopy(enciphered));
    ASSERT_EQ(all.size(), 1300u) << enciphered;
    EXPECT_EQ(all[1299].text, std::string(900, static_cast<char>('a' + 1299 % 26)));
    // After the batch, saves are written through again.
    add(2000, 3);
    EXPECT_EQ(LoadAll(*CrashCopy(enciphered)).size(), 1301u) << enciphered;
  }
}

TEST_F(BCRecordStoreTest, ClosingAStoreInABatchWritesWhatItHolds) {
  auto store = OpenStore();
  ASSERT_TRUE(store->LoadIndex());
  Rec a(1, "a"), b(2, "b");
  // No EndBatch follows, so the two saves exist only in memory until Close. If Close dropped them,
  // the reopened store would be empty.
  store->BeginBatch();
  ASSERT_NE(store->Save(0, 1, &a), nullptr);
  ASSERT_NE(store->Save(0, 2, &b), nullptr);
  store->Close();
  auto reopened = OpenStore();
  ASSERT_TRUE(reopened->LoadIndex());
  EXPECT_EQ(LoadAll(*reopened).size(), 2u);
  // The closed store's batch is over: an end that has no begin does nothing.
  EXPECT_EQ(store->EndBatch(), 1);
}

// A file too short for a full header is an empty store at 8 bytes but a failed load at 9. From 10
// bytes on the header is complete, and bytes at the end that do not fill an entry are ignored.
// GetCount includes the sentinel, which is why one record gives 2.
TEST_F(BCRecordStoreTest, IndexFileSizes) {
  MakeFolder();
  struct Case { Bytes file; int loads; int entries; };
  Bytes withTrailing = IndexFile({{3, 0}, {0, 14}});
  withTrailing.insert(withTrailing.end(), {1, 2, 3});
  const Case cases[] = {
      {Bytes(8, 0), 1, 0},
      {Bytes(9, 0), 0, 0},
      {IndexFile({}), 1, 0},
      {withTrailing, 1, 2},
  };
  for (const Case& c : cases) {
    WriteFile(Idx(), c.file);
    WriteFile(Dat(), Bytes(14, 0));
    auto store = OpenStore();
    EXPECT_EQ(store->LoadIndex(), c.loads) << c.file.size();
    EXPECT_EQ(store->GetIndex().GetCount(), c.entries) << c.file.size();
  }
}

// Two kinds of failed append are told apart. In a batch the save has already returned an entry, so
// the failure comes from EndBatch and the entry is turned dead; written through, Save itself fails
// and adds no entry. The record saved before the batch keeps its entry in both cases.
TEST_F(BCRecordStoreTest, AppendsThatCannotBeWrittenLoseTheirEntries) {
  auto store = OpenStore();
  ASSERT_TRUE(store->LoadIndex());
  Rec a(1, "a"), b(2, "b"), c(3, "c");
  ASSERT_NE(store->Save(0, 1, &a), nullptr);
  store->BeginBatch();
  BCIndexEntry* eb = store->Save(0, 2, &b);
  ASSERT_NE(eb, nullptr);
  // The data file cannot be opened for writing any more.
  std::filesystem::remove(Dat());
  // A directory under the data file's name makes opening it for writing fail, and does so for root
  // as well, which taking away permissions would not.
  std::filesystem::create_directory(Dat());
  EXPECT_EQ(store->EndBatch(), 0);
  // Written through, a save that cannot write its record changes nothing.
  std::int32_t count = store->GetIndex().GetCount();
  EXPECT_EQ(store->Save(0, 3, &c), nullptr);
  EXPECT_EQ(store->GetIndex().GetCount(), count);
  EXPECT_FALSE(store->HasKey(3));
  // The entry itself outlives the failure, so the caller's pointer can still be read. It is dead
  // and has let go of its object.
  EXPECT_EQ(eb->m_key, KEY_DEAD);
  EXPECT_EQ(eb->m_object, nullptr);
  EXPECT_FALSE(store->HasKey(2));
  EXPECT_TRUE(store->HasKey(1));
}

TEST_F(BCRecordStoreTest, BadStampCopyFailsTheLoadAndOffsetsOutOfOrderAreDropped) {
  MakeFolder();
  Bytes badCopy = IndexFile({{3, 0}, {0, 14}});
  // Byte 6 is the first of the stamp's copy. It no longer matches byte 2, and this alone makes the
  // load fail.
  badCopy[6] = 1;
  WriteFile(Dat(), Bytes(30, 0));
  WriteFile(Idx(), badCopy);
  EXPECT_EQ(OpenStore()->LoadIndex(), 0);
  struct Case { Bytes file; int entries; };
  // In the first case key 5 starts at 28 but the next entry at 15, so it is dropped while 3, 4, 6,
  // 7 and the sentinel stay: 5 entries. In the second its offset is negative, which leaves 3, 4
  // and the sentinel. The rest of the index survives both times.
  const Case cases[] = {{IndexFile({{3, 0}, {4, 10}, {5, 28}, {6, 15}, {7, 20}, {0, 30}}), 5},
                        {IndexFile({{3, 0}, {5, -4}, {4, 20}, {0, 30}}), 3}};
  for (const auto& [file, entries] : cases) {
    WriteFile(Dat(), Bytes(30, 0));
    WriteFile(Idx(), file);
    auto store = OpenStore();
    ASSERT_EQ(store->LoadIndex(), 1);
    EXPECT_EQ(store->GetIndex().GetCount(), entries);
    EXPECT_FALSE(store->HasKey(5));
    EXPECT_EQ(store->GetIndex().GetSentinel()->m_offset, 30);
  }
}

// The key 0 at offset 28 stands exactly where the 28 bytes of data end, and it is taken for the
// sentinel; what follows it in the file is not loaded. The next test has a key 0 at offset 14 of
// 42 bytes, which must load as a record like the others.
TEST_F(BCRecordStoreTest, PlainIndexEndsAtAnEarlyKeyZero) {
  MakeFolder();
  WriteFile(Dat(), Bytes(28, 0));
  WriteFile(Idx(), IndexFile({{1, 0}, {2, 14}, {0, 28}, {3, 42}, {0, 56}}));
  auto store = OpenStore();
  ASSERT_TRUE(store->LoadIndex());
  EXPECT_EQ(store->GetIndex().GetCount(), 3);
  EXPECT_EQ(store->GetIndex().GetSentinel()->m_offset, 28);
  EXPECT_FALSE(store->HasKey(3));
}

TEST_F(BCRecordStoreTest, RecordsFiledUnderKeyZeroSurviveAReload) {
  {
    auto store = OpenStore();
    ASSERT_TRUE(store->LoadIndex());
    Rec a(1, "a"), b(2, "b"), c(3, "c");
    store->Save(0, 4, &a);
    // This record shares its key with the sentinel. Taken for the end of the index on reload, it
    // would cost itself and the record after it.
    store->Save(0, 0, &b);
    store->Save(0, 5, &c);
  }
  auto store = OpenStore();
  ASSERT_TRUE(store->LoadIndex());
  EXPECT_EQ(store->GetIndex().GetCount(), 4);
  std::vector<Rec> all = LoadAll(*store);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].value, 3);
}

// Save with 0 as its first argument looks for the record the object already has. If the new bytes
// have the same length they may go over the old ones, keeping the entry and the index; otherwise
// the record is appended, a new entry is returned and the old one dies.
TEST_F(BCRecordStoreTest, RewriteInPlaceOrAppend) {
  auto store = OpenStore();
  ASSERT_TRUE(store->LoadIndex());
  Rec a(1, "abc"), b(2, "xyz");
  BCIndexEntry* ea = store->Save(0, 5, &a);
  store->Save(0, 6, &b);
  Bytes indexBefore = ReadFile(Idx());
  a.value = 99;  // same size
  EXPECT_EQ(store->Save(0, 5, &a), ea);
  EXPECT_EQ(ReadFile(Idx()), indexBefore);
  Bytes data = ReadFile(Dat());
  // The value lies behind the 2 bytes of version, so the new number is found at offset 2 of the
  // first record, where it was before.
  EXPECT_EQ(IntAt(data, 2), 99);
  a.text = "longer";
  BCIndexEntry* moved = store->Save(0, 5, &a);
  ASSERT_NE(moved, nullptr);
  EXPECT_NE(moved, ea);
  EXPECT_EQ(ea->m_key, KEY_DEAD);
  EXPECT_EQ(store->GetDeadCount(), 1);
  store->Close();
  std::int32_t l = RecordLength("abc");
  // Both first records are 16 bytes long and the longer one 19. The dead entry keeps its offset 0
  // with key -1, key 6 stays at 16, the moved record is at 32 and the sentinel at 51. The dead
  // entry has to stay because the offsets after it still count its bytes.
  EXPECT_EQ(ReadFile(Idx()), IndexFile({{-1, 0}, {6, l}, {5, 2 * l}, {0, 2 * l + RecordLength("longer")}}));
  auto reopened = OpenStore();
  ASSERT_TRUE(reopened->LoadIndex());
  std::vector<Rec> all = LoadAll(*reopened);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].text, "xyz");
  EXPECT_EQ(all[1].text, "longer");
  EXPECT_EQ(all[1].value, 99);
}

// Kills the process at the n-th write to a file whose name ends in suffix.
int g_writesLeft = 0;
const char* g_killSuffix = "";
bool KillAtWrite(BCStoreFileCall call, const char* path) {
  std::string name = path;
  std::string suffix = g_killSuffix;
  bool match = name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
  // The count goes down only for a write that matches, since it is tested last. SIGKILL gives the
  // process no chance to flush or tidy up, so the files stay exactly as the earlier writes left
  // them.
  if (call == BCStoreFileCall::Write && match && --g_writesLeft == 0) raise(SIGKILL);
  return true;
}

// A moved record's new entry and the old one's death are two small index
// writes; a stop between them still loads as the rewrite, in a store far
// bigger than a block of its index, and the next load finds it settled.
TEST_F(BCRecordStoreTest, AMoveStoppedBetweenItsIndexWritesLoadsAsTheRewrite) {
  for (int enciphered : {0, 1}) {
    SCOPED_TRACE(enciphered);
    constexpr int kCount = 2000;
    {
      auto store = OpenStore(enciphered, 1000);
      store->DeleteFiles();
      ASSERT_TRUE(store->LoadIndex());
      std::vector<Rec> recs;
      // Entries point at the objects in this vector. Without the reserve, growing it would move
      // the records and leave those pointers behind.
      recs.reserve(kCount);
      BCRecordBatch batch(*store);
      for (int i = 0; i < kCount; ++i) {
        recs.emplace_back(i, "record " + std::to_string(i));
        ASSERT_NE(store->Save(1, i % 5, &recs.back()), nullptr);
      }
    }
    // The kill has to hit a process of its own. The child leaves by _exit on each path, so it does
    // not run the rest of the test program; the codes 3, 4 and 0 tell a failed load, a failed read
    // and a save that was not interrupted, and the parent accepts none of them.
    pid_t pid = fork();
    if (pid == 0) {
      auto store = OpenStore(enciphered, 1000);
      if (!store->LoadIndex() || !store->BeginRead()) _exit(3);
      BCIndexEntry* entry = store->GetIndex().GetFirst();
      for (int i = 0; i < 10; ++i) entry = entry->m_next;
      Rec r;
      if (!store->LoadObject(entry, &r)) _exit(4);
      store->EndRead();
      r.text += " and more";
      // The first index write of the move goes through and the second ends the process. On file
      // the new entry is there while the old one still looks alive.
      g_writesLeft = 2;
      g_killSuffix = ".idx";
      SetRecordStoreFileHook(KillAtWrite);
      store->Save(0, entry->m_key, &r);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    // The first load has to recognise the move, the second has to find the result on file. Both
    // must see one live record of value 10, the moved one at the end, and one dead entry.
    for (int load = 0; load < 2; ++load) {
      auto store = OpenStore(enciphered, 1000);
      ASSERT_TRUE(store->LoadIndex());
      std::vector<Rec> all = LoadAll(*store);
      ASSERT_EQ(all.size(), static_cast<std::size_t>(kCount));
      int tenth = 0;
      for (const Rec& r : all) tenth += r.value == 10;
      EXPECT_EQ(tenth, 1);
      EXPECT_EQ(all.back().text, "record 10 and more");
      EXPECT_EQ(store->GetDeadCount(), 1);
    }
  }
}

// The note a move leaves after its copy settles nothing once the store has
// gone on: the copy removed, or records appended over the note.
TEST_F(BCRecordStoreTest, ANoteAfterTheLastRecordIsHeededOnlyForTheMoveItNames) {
  for (int enciphered : {0, 1}) {
    SCOPED_TRACE(enciphered);
    auto store = OpenStore(enciphered, 100);
    store->DeleteFiles();
    ASSERT_TRUE(store->LoadIndex());
    Rec a(1, "a"), b(2, "b"), c(3, "c");
    // Two records under one key, so that a move wrongly settled a second time would have another
    // live record of the same key, b, to kill by mistake.
    store->Save(0, 7, &a);
    store->Save(0, 7, &b);
    a.text = "a, longer";
    ASSERT_NE(store->Save(0, 7, &a), nullptr);
    // Removes the moved copy, the last record in the file. The note about the move may still
    // follow it, but now names a copy that is dead, so the reload must leave b alone.
    ASSERT_EQ(store->Remove(&a, 7, 1), 1);
    store.reset();
    auto reopened = OpenStore(enciphered, 100);
    ASSERT_TRUE(reopened->LoadIndex());
    std::vector<Rec> all = LoadAll(*reopened);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].text, "b");
    ASSERT_NE(reopened->Save(0, 7, &c), nullptr);
    b.text = "b, longer";
    // The first entry is the dead original of a and the next one is b's record. Tying that entry
    // to b makes the following Save a rewrite; otherwise b would be appended as a second record.
    reopened->GetIndex().GetFirst()->m_next->m_object = &b;
    ASSERT_NE(reopened->Save(0, 7, &b), nullptr);
    // Saved with 1 as the first argument, c becomes a further record although it has one already.
    // It is appended behind the moved b, where the note was, and the reload must keep both copies
    // of c.
    ASSERT_NE(reopened->Save(1, 7, &c), nullptr);
    reopened.reset();
    auto again = OpenStore(enciphered, 100);
    ASSERT_TRUE(again->LoadIndex());
    all = LoadAll(*again);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].text, "c");
    EXPECT_EQ(all[1].text, "b, longer");
    EXPECT_EQ(all[2].text, "c");
  }
}

// The chain heads by key agree with a plain map through any run of links
// and removals, with keys crowding the same slots.
TEST(KeyChains, AgreeWithAMapThroughLinksAndRemovals) {
  // Sized once and not changed afterwards, so the addresses handed to the chains and to the map
  // stay valid for the whole test.
  std::vector<BCIndexEntry> heads(64);
  for (std::uint32_t seed : {1u, 7u, 12345u}) {
    SCOPED_TRACE(seed);
    BCKeyChains chains;
    std::map<std::int32_t, BCIndexEntry*> expected;
    std::uint32_t state = seed;
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    for (int step = 0; step < 20000; ++step) {
      std::uint32_t r = next();
      // Keys are either multiples of 1024 from 0 to 98304 or the small numbers from 0 down to -96.
      // Multiples of a power of two share their low bits, which is what makes them crowd a table
      // that is indexed by those bits.
      std::int32_t key = static_cast<std::int32_t>((r >> 8) % 97) * (r & 1 ? 1024 : -1);
      // About a third of the steps are removals, many of a key that is not there; Erase has to
      // take those without harm.
      if ((r >> 20) % 3 == 0) {
        chains.Erase(key);
        expected.erase(key);
      } else {
        BCIndexEntry* head = &heads[(r >> 16) % heads.size()];
        chains.At(key) = head;
        expected[key] = head;
      }
      if (step % 97 == 0)
        for (std::int32_t k = -100 * 1024; k <= 100 * 1024; k += 1024) {
          auto it = expected.find(k);
          ASSERT_EQ(chains.Find(k), it == expected.end() ? nullptr : it->second) << k;
          // Counted first, because the index operator of a map would insert a missing key and
          // change what is expected from then on.
          ASSERT_EQ(chains.Find(-k / 1024), expected.count(-k / 1024) ? expected[-k / 1024] : nullptr);
        }
    }
    chains.Clear();
    EXPECT_EQ(chains.Find(expected.empty() ? 0 : expected.begin()->first), nullptr);
  }
}

TEST(RecordStream, OnlyTheRecordItHoldsIsReadable) {
  BCRecordStream stream;
  // Fills a larger block first, so that bytes lie behind the 6 of the next record. A stream that
  // went by its block instead of its record would read on into them.
  std::memset(stream.Hold(300), 'x', 300);
  BYTE* bytes = stream.Hold(6);
  const BYTE record[6] = {2, 0, 'a', 'b', 0, 0};
  std::memcpy(bytes, record, 6);
  EXPECT_EQ(stream.GetSize(), 6);
  EXPECT_EQ(stream.ReadShort(), 2);
  BYTE rest[5];
  // Two of the 6 bytes have been read and 4 are left, so asking for 5 must throw.
  EXPECT_THROW(stream.ReadBytes(rest, 5), ZCException);
  // Written to, the stream gives its block up to the next record whole.
  stream.Seek(6);
  stream.WriteInt(1);
  std::memset(stream.Hold(400), 'y', 400);
  EXPECT_EQ(stream.GetSize(), 400);
}

// With 7 records of 15 bytes the data stays at 105 bytes through four removals, and the fifth
// brings it down to the two live records, 30 bytes. In the new index the offsets start again at 0
// and the dead entries are gone.
TEST_F(BCRecordStoreTest, FifthKillCompacts) {
  auto store = OpenStore(0, 5);
  ASSERT_TRUE(store->LoadIndex());
  std::vector<std::unique_ptr<Rec>> recs;
  for (int i = 0; i < 7; ++i) {
    recs.push_back(std::make_unique<Rec>(i, std::string("r").append(std::to_string(i))));
    store->Save(0, 10 + i, recs.back().get());
  }
  std::int32_t l = RecordLength("r0");
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(store->Remove(recs[i].get(), 10 + i, 1));
    EXPECT_EQ(ReadFile(Dat()).size(), static_cast<std::size_t>(7 * l));
  }
  EXPECT_EQ(store->GetDeadCount(), 4);
  // A key of -1 leaves the key open, and the record is found by its object alone.
  EXPECT_TRUE(store->Remove(recs[4].get(), -1, 1));
  EXPECT_EQ(store->GetDeadCount(), 0);
  EXPECT_EQ(ReadFile(Dat()).size(), static_cast<std::size_t>(2 * l));
  EXPECT_EQ(ReadFile(Idx()), IndexFile({{15, 0}, {16, l}, {0, 2 * l}}));
  auto reopened = OpenStore();
  ASSERT_TRUE(reopened->LoadIndex());
  std::vector<Rec> all = LoadAll(*reopened);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].value, 5);
  EXPECT_EQ(all[1].value, 6);
}

// The threshold of 5 is reached early here, but compacting copies every live record, so a bigger
// store waits until a quarter of its records are dead: 20 of 80. Records of 22 bytes make 1760
// bytes, and 1320 after the compaction.
TEST_F(BCRecordStoreTest, ABigStoreCompactsOnceAQuarterOfItIsDead) {
  auto store = OpenStore(0, 5);
  ASSERT_TRUE(store->LoadIndex());
  std::vector<std::unique_ptr<Rec>> recs;
  for (int i = 0; i < 80; ++i) {
    recs.push_back(std::make_unique<Rec>(i, "same size"));
    ASSERT_NE(store->Save(1, i, recs.back().get()), nullptr);
  }
  std::size_t full = ReadFile(Dat()).size();
  for (int i = 0; i < 19; ++i) ASSERT_TRUE(store->Remove(recs[static_cast<std::size_t>(i)].get(), -1, 1));
  EXPECT_EQ(ReadFile(Dat()).size(), full);
  EXPECT_EQ(store->GetDeadCount(), 19);
  ASSERT_TRUE(store->Remove(recs[19].get(), -1, 1));
  EXPECT_EQ(store->GetDeadCount(), 0);
  EXPECT_EQ(ReadFile(Dat()).size(), full / 4 * 3);
}

TEST_F(BCRecordStoreTest, ASameSizeRewriteAcrossABlockMovesTheRecord) {
  auto store = OpenStore(0, 100);
  ASSERT_TRUE(store->LoadIndex());
  // The first record takes 4013 bytes and ends just before the block edge at 4096; the second
  // takes 313 and lies across it. A write over such an edge could be stopped with half of it done,
  // so the record is appended instead although its size is unchanged.
  Rec a(1, std::string(4000, 'a')), b(2, std::string(300, 'b'));
  BCIndexEntry* ea = store->Save(0, 1, &a);
  BCIndexEntry* eb = store->Save(0, 2, &b);  // from 4013 to 4326: across 4096
  b.value = 3;
  BCIndexEntry* moved = store->Save(0, 2, &b);
  ASSERT_NE(moved, nullptr);
  EXPECT_NE(moved, eb);
  EXPECT_EQ(eb->m_key, KEY_DEAD);
  a.value = 4;
  EXPECT_EQ(store->Save(0, 1, &a), ea);  // inside the first block: in place
  store.reset();
  auto reopened = OpenStore(0, 100);
  ASSERT_TRUE(reopened->LoadIndex());
  std::vector<Rec> all = LoadAll(*reopened);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].value, 4);
  EXPECT_EQ(all[1].value, 3);
}

// With a threshold of 2 the second removal compacts a store in which nothing is left alive. The
// data file becomes empty and the index a bare header of 10 bytes, and the store must still take a
// new record, giving 10 + 2 * 8 = 26 bytes, and reload it.
TEST_F(BCRecordStoreTest, CompactingAllDeadLeavesEmptyFiles) {
  for (int enciphered : {0, 1}) {
    auto store = OpenStore(enciphered, 2);
    store->DeleteFiles();
    ASSERT_TRUE(store->LoadIndex());
    Rec a(1, "a"), b(2, "b");
    store->Save(0, 1, &a);
    store->Save(0, 2, &b);
    Bytes firstIndex = ReadFile(Idx());
    Bytes stamp(firstIndex.begin() + 2, firstIndex.begin() + 6);
    EXPECT_TRUE(store->RemoveKey(1));
    EXPECT_TRUE(store->RemoveKey(2));
    EXPECT_TRUE(ReadFile(Dat()).empty());
    EXPECT_EQ(ReadFile(Idx()).size(), 10u);
    EXPECT_TRUE(store->GetIndex().IsEmpty());
    Rec c(3, "c");
    ASSERT_NE(store->Save(0, 3, &c), nullptr);
    EXPECT_EQ(ReadFile(Dat()).size(), static_cast<std::size_t>(RecordLength("c")));
    Bytes index = ReadFile(Idx());
    EXPECT_EQ(index.size(), 26u);
    if (enciphered) {
      // The stamp starts the keystream, and record offsets begin again at 0. Under the old stamp
      // the new records would be enciphered with the same keystream as the ones they replace.
      EXPECT_NE(Bytes(index.begin() + 2, index.begin() + 6), stamp);
    }
    auto reopened = OpenStore(enciphered, 2);
    ASSERT_TRUE(reopened->LoadIndex());
    std::vector<Rec> all = LoadAll(*reopened);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].value, 3);
  }
}

// The first store may hold 100 dead records and closes with five, its 84 bytes untouched. Opened
// again with a threshold of 5, the store compacts during LoadIndex, which leaves one record of 14
// bytes and two entries, the record's and the sentinel.
TEST_F(BCRecordStoreTest, LoadingAtTheThresholdCompactsAtOnce) {
  MakeFolder();
  {
    auto store = OpenStore(0, 100);
    ASSERT_TRUE(store->LoadIndex());
    std::vector<std::unique_ptr<Rec>> recs;
    for (int i = 0; i < 6; ++i) {
      recs.push_back(std::make_unique<Rec>(i, "x"));
      store->Save(0, i + 1, recs.back().get());
    }
    for (int i = 0; i < 5; ++i) store->Remove(recs[i].get(), -1, 1);
  }
  EXPECT_EQ(ReadFile(Dat()).size(), 6u * RecordLength("x"));
  auto store = OpenStore(0, 5);
  ASSERT_TRUE(store->LoadIndex());
  EXPECT_EQ(store->GetDeadCount(), 0);
  EXPECT_EQ(store->GetIndex().GetCount(), 2);
  EXPECT_EQ(ReadFile(Dat()).size(), static_cast<std::size_t>(RecordLength("x")));
  std::vector<Rec> all = LoadAll(*store);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].value, 5);
}

// Remove needs both the object and the key to fit. Key 8 does not match a record filed under 7,
// and without an object there is nothing to find; neither changes the store. The removal that
// succeeds writes -1 over the key of the first entry, at byte 10 of the index.
TEST_F(BCRecordStoreTest, RemoveByObjectAndKey) {
  auto store = OpenStore();
  ASSERT_TRUE(store->LoadIndex());
  Rec a(1, "a");
  store->Save(0, 7, &a);
  EXPECT_EQ(store->Remove(&a, 8, 1), 0);
  EXPECT_EQ(store->Remove(nullptr, -1, 1), 0);
  EXPECT_EQ(store->Remove(&a, -1, 1), 1);
  EXPECT_FALSE(store->HasKey(7));
  Bytes index = ReadFile(Idx());
  EXPECT_EQ(IntAt(index, 10), -1);
}

// A key with far more records than a chain walk should take (more than the
// first table of objects holds): each rewrite and removal still finds the
// object's own record (of two copies the later one), and an object its entry
// no longer holds is saved as a new record.
TEST_F(BCRecordStoreTest, AKeyOfManyRecordsRewritesEachObjectsOwnRecord) {
  struct Case {
    int enciphered;
    bool longer;
  };
  for (Case c : {Case{0, false}, Case{0, true}, Case{1, false}, Case{1, true}}) {
    SCOPED_TRACE(testing::Message() << "enciphered " << c.enciphered << " longer " << c.longer);
    // Each case starts without the folder, so its first save creates everything anew.
    std::filesystem::remove_all(m_home.Path() + "/db");
    constexpr int kCount = 1200;
    {
      auto store = OpenStore(c.enciphered, 100000);
      ASSERT_TRUE(store->LoadIndex());
      BCRecordBatch batch(*store);
      for (int i = 0; i < kCount; ++i) {
        Rec r(i, "record " + std::to_string(i));
        // Every third record goes to key 8 and the rest to key 7, which gives chains of 400 and
        // 800 records.
        ASSERT_NE(store->Save(1, i % 3 == 0 ? 8 : 7, &r), nullptr);
      }
    }
    auto store = OpenStore(c.enciphered, 100000);
    ASSERT_TRUE(store->LoadIndex());
    // Full size from the start: loading ties each entry to the address of its object, and the
    // saves below find their records by that address.
    std::vector<Rec> loaded(kCount);
    ASSERT_TRUE(store->BeginRead());
    int n = 0;
    for (BCIndexEntry* e = store->GetIndex().GetFirst(); e != store->GetIndex().GetSentinel(); e = e->m_next)
      ASSERT_TRUE(store->LoadObject(e, &loaded[static_cast<std::size_t>(n++)]));
    store->EndRead();
    for (int k = 0; k < kCount; ++k) {
      // 7 and 1200 have no common factor, so k * 7 % 1200 reaches each record exactly once while
      // jumping about instead of following the file order.
      Rec& r = loaded[static_cast<std::size_t>(k * 7 % kCount)];
      r.value += 1000;
      if (c.longer) r.text += "+";
      ASSERT_NE(store->Save(0, (r.value - 1000) % 3 == 0 ? 8 : 7, &r), nullptr);
    }
    // Not under the other key, nor once its entry has let it go.
    Rec& removed = loaded[1];
    EXPECT_EQ(store->Remove(&removed, 8, 1), 0);
    EXPECT_EQ(store->Remove(&removed, 7, 1), 1);
    // Clearing m_object cuts the link from the entry to the object. The record of value 1002 stays
    // in the store, and saving the object again, now with the value -2, has to append a new one
    // instead of overwriting it.
    Rec& let = loaded[2];
    BCIndexEntry* held = store->GetIndex().FindObject(7, &let);
    ASSERT_NE(held, nullptr);
    held->m_object = nullptr;
    let.value = -2;
    ASSERT_NE(store->Save(0, 7, &let), nullptr);
    Rec twice(-1, "twice");
    store->Save(1, 7, &twice);
    // The same object now has two records under key 7. The rewrite below takes the later one, so
    // the earlier copy still reads "twice" at the end.
    store->Save(1, 7, &twice);
    twice.text = "twice, rewritten";
    ASSERT_NE(store->Save(0, 7, &twice), nullptr);
    store.reset();

    auto reopened = OpenStore(c.enciphered, 100000);
    ASSERT_TRUE(reopened->LoadIndex());
    std::vector<Rec> all = LoadAll(*reopened);
    std::map<int, std::vector<std::string>> byValue;
    for (const Rec& r : all) byValue[r.value].push_back(r.text);
    // Of 1200 records one was removed; the object that was let go added one and the object saved
    // twice added two, so 1202 are left.
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kCount - 1 + 1 + 2));
    for (int i = 0; i < kCount; ++i) {
      if (i == 1) continue;
      std::string text = "record " + std::to_string(i) + (c.longer ? "+" : "");
      EXPECT_EQ(byValue[i + 1000], std::vector<std::string>{text}) << i;
    }
    EXPECT_EQ(byValue[1001].size(), 0u);
    EXPECT_EQ(byValue[-2].size(), 1u);
    EXPECT_EQ(byValue[-1], (std::vector<std::string>{"twice", "twice, rewritten"}));
  }
}

// Rewrites in a big store of long key chains: records loaded into one array
// find their entries without a step along a chain, objects that came in no
// order of address find theirs the other way, and both leave the files with
// the same bytes, plain and enciphered, in place and moved.
TEST_F(BCRecordStoreTest, RewritesAtScaleFindTheirEntriesWithoutWalkingAndWriteTheSameBytes) {
  // 100000 records over 50 keys make chains of 2000. Looking through those for each rewrite would
  // be slow, which is what the step count further down measures.
  constexpr int kCount = 100000, kKeys = 50, kRewrites = 3000;
  for (int enciphered : {0, 1}) {
    // Both runs begin with the same bytes, stamp included, since the twin is a copy of files that
    // SaveMany has closed. For that reason even the enciphered results can be compared byte for
    // byte.
    SaveMany(enciphered, kCount, kKeys, 150, 5);
    std::string twin = m_home.Path() + "/db/twin";
    for (const char* suffix : {".dat", ".idx"})
      std::filesystem::copy_file(m_base + suffix, twin + suffix, std::filesystem::copy_options::overwrite_existing);
    // Rewrites the records at the same places in file order, every seventh
    // one longer; objects[i] is the object of the i-th record.
    auto rewrite = [&](const char* base, std::vector<Rec*>& objects) {
      auto store = std::make_unique<BCRecordStore>();
      store->Open(base, kOwner, enciphered, 100000);
      EXPECT_TRUE(store->LoadIndex());
      EXPECT_TRUE(store->BeginRead());
      int n = 0;
      for (BCIndexEntry* e = store->GetIndex().GetFirst(); e != store->GetIndex().GetSentinel(); e = e->m_next)
        EXPECT_TRUE(store->LoadObject(e, objects[static_cast<std::size_t>(n++)]));
      store->EndRead();
      for (int k = 0; k < kRewrites; ++k) {
        // 7919 shares no factor with 100000, so the 3000 rewrites hit 3000 different records,
        // spread over the store.
        Rec& r = *objects[static_cast<std::size_t>(k * 7919 % kCount)];
        // Changing one letter keeps the length, so these rewrites can go in place; the added
        // character below makes 429 records longer and moves them.
        r.text[0] = static_cast<char>(r.text[0] ^ 1);
        if (k % 7 == 0) r.text += "+";
        EXPECT_NE(store->Save(0, 1 + r.value % kKeys, &r), nullptr);
      }
      return store->GetIndex().GetChainSteps();
    };
    std::vector<Rec> array(kCount);
    std::vector<Rec*> inOrder;
    for (Rec& r : array) inOrder.push_back(&r);
    // The objects lie in the array in the order of the records, so an object's address is enough
    // to work out its entry, and no chain is walked.
    EXPECT_EQ(rewrite(m_base.c_str(), inOrder), 0) << "enciphered " << enciphered;
    std::vector<Rec> other(kCount);
    std::vector<Rec*> reversed;
    for (auto it = other.rbegin(); it != other.rend(); ++it) reversed.push_back(&*it);
    // Here addresses fall while file positions rise. The count above 0 shows that the chains were
    // walked, and so that the two runs really took different ways to the same files.
    EXPECT_GT(rewrite(twin.c_str(), reversed), 0) << "enciphered " << enciphered;
    for (const char* suffix : {".dat", ".idx"})
      EXPECT_TRUE(ReadFile(m_base + suffix) == ReadFile(twin + suffix)) << suffix << " enciphered " << enciphered;
    auto reopened = OpenStore(enciphered, 100000);
    ASSERT_TRUE(reopened->LoadIndex());
    std::vector<Rec> all = LoadAll(*reopened);
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kCount));
    // Moved records have gone to the end of the file, so the order by value has to be restored
    // before comparing with the array.
    std::sort(all.begin(), all.end(), [](const Rec& a, const Rec& b) { return a.value < b.value; });
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(all[static_cast<std::size_t>(i)].text, array[static_cast<std::size_t>(i)].text) << i;
  }
}

// A batch's appends get their checks together, and their bytes on file
// are those of appends written one by one: also past a group of them, with a
// held record rewritten in place and one read back before the batch ends.
TEST_F(BCRecordStoreTest, RecordsHeldByABatchAreTheRecordsWrittenOneByOne) {
  constexpr int kCount = 1300;
  auto text = [](int i) { return "record " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 37), '.'); };
  auto fill = [&](const std::string& base, int enciphered, bool batch) {
    BCRecordStore store;
    store.Open(base.c_str(), kOwner, enciphered, 100000);
    ASSERT_TRUE(store.LoadIndex());
    if (batch) store.BeginBatch();
    std::vector<Rec> recs(kCount);
    for (int i = 0; i < kCount; ++i) {
      recs[static_cast<std::size_t>(i)] = Rec(i, text(i));
      ASSERT_NE(store.Save(1, i % 7, &recs[static_cast<std::size_t>(i)]), nullptr);
      // Record 600 is still held in memory when a batch is open. Its length has not changed, so
      // the held bytes themselves must be altered, and its check must come from the new value.
      if (i == 700) {
        recs[600].value = -600;
        ASSERT_NE(store.Save(0, 600 % 7, &recs[600]), nullptr);
      }
      if (i == 900) {
        ASSERT_TRUE(store.BeginRead());
        Rec back;
        // The first entry of a key is the one saved last: 900 % 7 is 4, and record 900 has just
        // been filed under 4. Within a batch the read has to give back a record that was saved a
        // moment ago.
        EXPECT_TRUE(store.LoadObject(store.FirstOfKey(900 % 7), &back));
        EXPECT_EQ(back.value, 900);
        store.EndRead();
      }
    }
    if (batch) {
      EXPECT_TRUE(store.EndBatch());
    }
  };
  MakeFolder();
  std::string one = m_home.Path() + "/db/one", held = m_home.Path() + "/db/held";
  fill(one, 0, false);
  fill(held, 0, true);
  EXPECT_EQ(ReadFile(held + ".dat"), ReadFile(one + ".dat"));
  EXPECT_EQ(ReadFile(held + ".idx"), ReadFile(one + ".idx"));
  // The enciphered run is not compared with a twin, since each new store has its own stamp.
  // Instead a text must not show up in the data file, and all records have to read back.
  fill(m_base, 1, true);
  Bytes data = ReadFile(Dat());
  std::string plain = text(5);
  EXPECT_EQ(std::search(data.begin(), data.end(), plain.begin(), plain.end()), data.end());
  auto reopened = OpenStore(1, 100000);
  ASSERT_TRUE(reopened->LoadIndex());
  std::vector<Rec> all = LoadAll(*reopened);
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(all[static_cast<std::size_t>(i)].value, i == 600 ? -600 : i);
    EXPECT_EQ(all[static_cast<std::size_t>(i)].text, text(i));
  }
}

// A removal that finds nothing counts as success. The index is deleted beforehand to make a write
// visible: it stays missing after key 9, and comes back after key 7, whose two records both die.
TEST_F(BCRecordStoreTest, RemoveKeyOfMissingKeyWritesNothing) {
  auto store = OpenStore();
  ASSERT_TRUE(store->LoadIndex());
  Rec a(1, "a"), b(2, "b");
  store->Save(0, 7, &a);
  store->Save(1, 7, &b);
  EXPECT_EQ(store->CountKey(7), 2);
  std::filesystem::remove(Idx());
  EXPECT_TRUE(store->RemoveKey(9));
  EXPECT_FALSE(std::filesystem::exists(Idx()));
  EXPECT_TRUE(store->RemoveKey(7));
  EXPECT_EQ(store->GetDeadCount(), 2);
  EXPECT_TRUE(std::filesystem::exists(Idx()));
}

// The sentinel carries key 0 as well. Removing that key must kill the record filed under it and
// leave the sentinel, without which the next save would have no offset to append at and the reload
// no end of data.
TEST_F(BCRecordStoreTest, RemoveKeyZeroKeepsTheSentinel) {
  auto store = OpenStore();
  ASSERT_TRUE(store->LoadIndex());
  Rec a(1, "a"), b(2, "b");
  store->Save(0, 0, &a);
  store->Save(0, 3, &b);
  EXPECT_TRUE(store->RemoveKey(0));
  EXPECT_EQ(store->GetIndex().GetSentinel()->m_key, 0);
  Rec c(3, "c");
  ASSERT_NE(store->Save(0, 4, &c), nullptr);
  store.reset();
  auto reopened = OpenStore();
  ASSERT_TRUE(reopened->LoadIndex());
  std::vector<Rec> all = LoadAll(*reopened);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].value, 2);
  EXPECT_EQ(all[1].value, 3);
}

// Independent OFB over the store's key and stamp.
void Decipher(std::uint32_t number, const unsigned char stamp[4], unsigned char* data, long n) {
  BYTE key7[7];
  DeriveKey(number, key7);
  DES_cblock key = {};
  // DES takes 8 key bytes and the store derives 7, so the last one is zero. The derived bytes do
  // not carry the parity DES keys are expected to have, which is why the unchecked call sets the
  // key.
  std::memcpy(key, key7, 7);
  DES_key_schedule schedule;
  DES_set_key_unchecked(&key, &schedule);
  // The starting block is the 4 bytes of the stamp followed by 4 zero bytes.
  DES_cblock iv = {};
  std::memcpy(iv, stamp, 4);
  int num = 0;
  DES_ofb64_encrypt(data, data, n, &schedule, &iv, &num);
}

TEST_F(BCRecordStoreTest, EncipheredFilesDecipherWithDesOfb) {
  auto store = OpenStore(1);
  ASSERT_TRUE(store->LoadIndex());
  Rec a(5, "secret"), b(6, "other");
  store->Save(0, 11, &a);
  store->Save(0, 12, &b);
  ASSERT_TRUE(store->FlushTail());
  Bytes index = ReadFile(Idx());
  const Bytes raw = index;
  ASSERT_EQ(index.size(), 34u);
  unsigned char stamp[4] = {index[2], index[3], index[4], index[5]};
  // Version and stamp have to be readable before there is a keystream, so the cipher starts at
  // byte 6, with the copy of the stamp. If it deciphers to the stamp itself, the key is the right
  // one.
  Decipher(kOwner, stamp, index.data() + 6, static_cast<long>(index.size() - 6));
  EXPECT_EQ(Bytes(index.begin() + 6, index.begin() + 10), Bytes(stamp, stamp + 4));
  std::int32_t la = RecordLength("secret");
  EXPECT_EQ(IntAt(index, 10), 11);
  EXPECT_EQ(IntAt(index, 14), 0);
  EXPECT_EQ(IntAt(index, 18), 12);
  EXPECT_EQ(IntAt(index, 22), la);
  EXPECT_EQ(IntAt(index, 30), la + RecordLength("other"));
  Bytes data = ReadFile(Dat());
  Bytes second(data.begin() + la, data.end());
  Decipher(kOwner, stamp, second.data(), static_cast<long>(second.size()));  // keystream restarts per record
  EXPECT_EQ(IntAt(second, 2), 6);
  unsigned char digest[16];
  // The check is taken over the plain bytes and then enciphered with them, so a reader has to
  // decipher a record before testing it.
  MD5(second.data(), second.size() - 4, digest);
  EXPECT_EQ(Bytes(second.end() - 4, second.end()), Bytes(digest, digest + 4));
  // The tail written in place equals a whole rewrite of the index.
  ASSERT_TRUE(store->Flush());
  // Enciphered bytes depend on their position in the index. An entry written into the tail must
  // therefore use the keystream of its own place, or it would differ from what a whole rewrite
  // puts there.
  EXPECT_EQ(ReadFile(Idx()), raw);
}

TEST_F(BCRecordStoreTest, AnOldIndexIsEncipheredWhateverTheStoreAndIsWrittenWhole) {
  Rec a(1, "old");
  {
    auto store = OpenStore();
    ASSERT_TRUE(store->LoadIndex());
    ASSERT_NE(store->Save(0, 7, &a), nullptr);
  }
  std::int32_t la = RecordLength("old");
  // Version 100 marks the index as enciphered although the store is opened plain. The stamp is set
  // in both places and the rest enciphered from byte 6, as the test above finds it in the files
  // the store writes.
  Bytes old = IndexFile({{7, 0}, {0, la}}, 100);
  unsigned char stamp[4] = {9, 8, 7, 6};
  std::memcpy(&old[2], stamp, 4);
  std::memcpy(&old[6], stamp, 4);
  Decipher(kOwner, stamp, old.data() + 6, static_cast<long>(old.size() - 6));
  WriteFile(Idx(), old);
  auto store = OpenStore();
  ASSERT_TRUE(store->LoadIndex());
  std::vector<Rec> all = LoadAll(*store);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].text, "old");
  Rec b(2, "new");
  ASSERT_NE(store->Save(0, 8, &b), nullptr);
  Bytes index = ReadFile(Idx());
  // Entries could not be added to an enciphered index of the old version in plain form, so the
  // save replaces the file: version 160, plain, two records and the sentinel in 34 bytes. The
  // offsets are 0, 16 and 32.
  ASSERT_EQ(index.size(), 34u);
  EXPECT_EQ(index[0] | (index[1] << 8), 160);
  EXPECT_EQ(IntAt(index, 10), 7);
  EXPECT_EQ(IntAt(index, 18), 8);
  EXPECT_EQ(IntAt(index, 22), la);
  EXPECT_EQ(IntAt(index, 30), la + RecordLength("new"));
  store.reset();
  auto reopened = OpenStore();
  ASSERT_TRUE(reopened->LoadIndex());
  EXPECT_EQ(LoadAll(*reopened).size(), 2u);
}

TEST_F(BCRecordStoreTest, PlainAndEncipheredRecordsBothReadBack) {
  {
    auto plain = OpenStore(0);
    ASSERT_TRUE(plain->LoadIndex());
    Rec a(1, "plain");
    plain->Save(0, 1, &a);
  }
  // An older file: plain records in a store now opened enciphered, whose
  // index is of data version 103 and so enciphered under a zero stamp.
  Bytes index = ReadFile(Idx());
  index[0] = 103;
  unsigned char zero[4] = {};
  // Applied to a plain index this enciphers it. The zero bytes already in the header serve as both
  // the stamp and its copy.
  Decipher(kOwner, zero, index.data() + 6, static_cast<long>(index.size() - 6));
  WriteFile(Idx(), index);
  auto store = OpenStore(1);
  ASSERT_TRUE(store->LoadIndex());
  Rec b(2, "enciphered");
  ASSERT_NE(store->Save(0, 2, &b), nullptr);
  std::vector<Rec> all = LoadAll(*store);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].text, "plain");
  EXPECT_EQ(all[1].text, "enciphered");
}

TEST_F(BCRecordStoreTest, WrongKeyFailsTheLoad) {
  auto store = OpenStore(1);
  ASSERT_TRUE(store->LoadIndex());
  Rec a(1, "a");
  store->Save(0, 1, &a);
  BCRecordStore other;
  // Another number gives another key, so the copy of the stamp deciphers to something else and the
  // load is refused before any entry is believed.
  other.Open(m_base.c_str(), kOwner + 1, 1, 5);
  EXPECT_EQ(other.LoadIndex(), 0);
}

TEST_F(BCRecordStoreTest, ReopenedInAnotherProcessReadsEveryRecord) {
  for (int enciphered : {0, 1}) {
    {
      auto store = OpenStore(enciphered);
      store->DeleteFiles();
      ASSERT_TRUE(store->LoadIndex());
      std::vector<std::unique_ptr<Rec>> recs;
      for (int i = 0; i < 50; ++i) {
        // Lengths run from 0 to 49, so the first record has an empty text, the shortest a record
        // can be.
        recs.push_back(std::make_unique<Rec>(i, std::string(static_cast<std::size_t>(i), 'q')));
        ASSERT_NE(store->Save(1, i % 7, recs.back().get()), nullptr);
      }
    }
    // The child builds its store from nothing but the files and the number. It reports through its
    // exit code and stderr, because test assertions made in it would not reach the parent, and
    // leaves by _exit so that the parent's objects are not destroyed twice.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      BCRecordStore store;
      store.Open(m_base.c_str(), kOwner, enciphered, 5);
      int ok = store.LoadIndex() && store.BeginRead();
      int i = 0;
      for (BCIndexEntry* e = store.GetIndex().GetFirst(); ok && e != store.GetIndex().GetSentinel(); e = e->m_next, ++i) {
        Rec r;
        ok = store.LoadObject(e, &r) && r.value == i && r.text == std::string(static_cast<std::size_t>(i), 'q') &&
             e->m_key == i % 7;
        if (!ok) fprintf(stderr, "record %d: value %d key %d\n", i, r.value, e->m_key);
      }
      if (!(ok && i == 50)) fprintf(stderr, "ok %d i %d count %d\n", ok, i, store.GetIndex().GetCount());
      _exit(ok && i == 50 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "enciphered " << enciphered;
  }
}

TEST_F(BCRecordStoreTest, LongPassesReadEveryRecordAndFindTheDamagedOne) {
  for (int enciphered : {0, 1}) {
    constexpr int kCount = 3000;
    {
      auto store = OpenStore(enciphered, 100);
      store->DeleteFiles();
      ASSERT_TRUE(store->LoadIndex());
      std::vector<std::unique_ptr<Rec>> recs;
      for (int i = 0; i < kCount; ++i) {
        recs.push_back(std::make_unique<Rec>(i, std::string(80 + i % 40, static_cast<char>('a' + i % 26))));
        ASSERT_NE(store->Save(1, i % 97, recs.back().get()), nullptr);
      }
    }
    Bytes data = ReadFile(Dat());
    // The records come to 337500 bytes, so the changed byte 168750 lies in the text of record
    // 1501. Its check fails, and the pass must go on to read the other 2999.
    data[data.size() / 2] ^= 0x10;  // one record somewhere in the middle
    WriteFile(Dat(), data);
    auto store = OpenStore(enciphered, 100);
    ASSERT_TRUE(store->LoadIndex());
    ASSERT_TRUE(store->BeginRead());
    int read = 0, failed = 0, i = 0;
    Rec rewritten, ahead;
    constexpr int kAhead = 1010;
    for (BCIndexEntry* e = store->GetIndex().GetFirst(); e != store->GetIndex().GetSentinel(); e = e->m_next, ++i) {
      Rec r;
      if (!store->LoadObject(e, &r)) {
        ++failed;
        continue;
      }
      ++read;
      EXPECT_EQ(r.value, i);
      ASSERT_EQ(r.text.size(), static_cast<std::size_t>(80 + i % 40));
      if (i == kAhead) {
        EXPECT_EQ(r.text, ahead.text);
      }
      if (i == 1000) {
        // A record the pass has read ahead, rewritten in place: the pass reads the new bytes.
        BCIndexEntry* later = e;
        for (int k = i; k < kAhead; ++k) later = later->m_next;
        // Record 1010 has a text of 90 letters before and after. It lies from byte 113475 to
        // 113578, inside one block, so the save goes over the old bytes and the entry the pass
        // will come to stays the same.
        ahead = Rec(kAhead, std::string(80 + kAhead % 40, 'Z'));
        later->m_object = &ahead;
        ASSERT_NE(store->Save(0, later->m_key, &ahead), nullptr);
      }
      if (i == 2500) {
        // A save in the middle of the pass: the pass goes on over the new file.
        rewritten = r;
        rewritten.value = -1;
        // The entry is tied to the changed copy first, so that the save rewrites this record
        // instead of adding one that the pass would then meet at the end.
        e->m_object = &rewritten;
        ASSERT_NE(store->Save(0, e->m_key, &rewritten), nullptr);
      }
    }
    store->EndRead();
    EXPECT_EQ(failed, 1) << "enciphered " << enciphered;
    EXPECT_EQ(read, kCount - 1);
  }
}

// A pass long enough to read ahead on a thread of its own: a record in the
// window being read ahead, rewritten in place, reads back new, and a pass
// that stops half way ends cleanly.
TEST_F(BCRecordStoreTest, APassReadingAheadOnItsOwnThreadSeesRewritesAndStopsHalfWay) {
  // Some 79 MB of records. The rewritten one lies 1500 records ahead of the reader, and the pass
  // stops at 200000 with more than half of the file unread, so EndRead has to stop work that may
  // still be going on.
  constexpr int kCount = 450000, kAt = 1000, kAhead = 2500, kStop = 200000;
  SaveMany(0, kCount, 1000, 160, 8);
  auto store = OpenStore(0, 100);
  ASSERT_TRUE(store->LoadIndex());
  ASSERT_TRUE(store->BeginRead());
  Rec ahead;
  int i = 0;
  for (BCIndexEntry* e = store->GetIndex().GetFirst(); i < kStop; e = e->m_next, ++i) {
    Rec r;
    ASSERT_TRUE(store->LoadObject(e, &r)) << i;
    ASSERT_EQ(r.value, i);
    if (i == kAhead) {
      EXPECT_EQ(r.text, ahead.text);
    }
    if (i == kAt) {
      BCIndexEntry* later = e;
      for (int k = i; k < kAhead; ++k) later = later->m_next;
      // The length is the one SaveMany gave record 2500, 160 + 4 letters, and its bytes do not
      // cross a block edge, so the record is rewritten where it is.
      ahead = Rec(kAhead, std::string(static_cast<std::size_t>(160 + kAhead % 8), 'Z'));
      later->m_object = &ahead;
      ASSERT_NE(store->Save(0, later->m_key, &ahead), nullptr);
    }
  }
  store->EndRead();
  store->DeleteFiles();
}

// A pass over a million records (some 80 MB, more than the read-ahead once
// took on): every record after the first two is tested among others in the
// lanes, none alone, plain and enciphered, and each reads back.
TEST_F(BCRecordStoreTest, AMillionRecordsAreCheckedInTheLanesNotOneByOne) {
  constexpr int kCount = 1000000;
  for (int enciphered : {0, 1}) {
    SaveMany(enciphered, kCount, 1000, 60, 8);
    auto store = OpenStore(enciphered, 100);
    ASSERT_TRUE(store->LoadIndex());
    ASSERT_TRUE(store->BeginRead());
    // The counter belongs to the process and earlier tests have moved it, so only the difference
    // over this pass counts.
    const std::int64_t aloneBefore = RecordsCheckedAlone();
    int read = 0, i = 0;
    BCMemoryStream record;
    for (BCIndexEntry* e = store->GetIndex().GetFirst(); e != store->GetIndex().GetSentinel(); e = e->m_next, ++i)
      read += store->ReadRecord(e, record);
    store->EndRead();
    EXPECT_EQ(read, kCount) << "enciphered " << enciphered;
    // The two reads that show the pass walks in file order come alone.
    EXPECT_EQ(RecordsCheckedAlone() - aloneBefore, 2) << "enciphered " << enciphered;
    store->DeleteFiles();
  }
}

// A pass long enough to share its checks with a thread, that jumps ahead
// past the window being shared out and back again, and stops before the
// end: every record reads back as saved, each tested once among others in
// the lanes (tested twice, an enciphered record would fail and be tested
// alone), plain and enciphered.
TEST_F(BCRecordStoreTest, APassThatJumpsAboutWhileItsChecksAreSharedTestsEachRecordOnce) {
  constexpr int kCount = 60000, kJumpAt = 10000, kJumpTo = 30000, kThere = 5, kStop = 50000;
  for (int enciphered : {0, 1}) {
    SaveMany(enciphered, kCount, 1000, 90, 8);
    auto store = OpenStore(enciphered, 100);
    ASSERT_TRUE(store->LoadIndex());
    ASSERT_TRUE(store->BeginRead());
    const std::int64_t aloneBefore = RecordsCheckedAlone();
    std::vector<BCIndexEntry*> entries;
    for (BCIndexEntry* e = store->GetIndex().GetFirst(); e != store->GetIndex().GetSentinel(); e = e->m_next)
      entries.push_back(e);
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(kCount));
    std::vector<int> order;
    for (int i = 0; i <= kJumpAt; ++i) order.push_back(i);
    // The five records from 30000 on are read early and then again when the pass comes to them in
    // order, so the list holds 50005 reads. The second reading must not need a check of a record
    // on its own either.
    for (int i = kJumpTo; i < kJumpTo + kThere; ++i) order.push_back(i);
    for (int i = kJumpAt + 1; i < kStop; ++i) order.push_back(i);
    int read = 0;
    for (int i : order) {
      Rec r;
      ASSERT_TRUE(store->LoadObject(entries[static_cast<std::size_t>(i)], &r)) << i << " enciphered " << enciphered;
      ASSERT_EQ(r.value, i);
      ASSERT_EQ(r.text, std::string(static_cast<std::size_t>(90 + i % 8), static_cast<char>('a' + i % 26)));
      ++read;
    }
    store->EndRead();
    EXPECT_EQ(read, static_cast<int>(order.size()));
    // The two reads that show the pass walks in file order come alone.
    EXPECT_EQ(RecordsCheckedAlone() - aloneBefore, 2) << "enciphered " << enciphered;
    store->DeleteFiles();
  }
}

// An enciphered index's keystream is made once per load, no more than the
// index needs and its room to grow, and a second load of a store that the
// process keeps the keystream of makes none; the records load as saved.
TEST_F(BCRecordStoreTest, AnEncipheredLoadMakesTheIndexKeystreamOnce) {
  constexpr int kCount = 60000;  // an index of 480 KB: made beside the load
  SaveMany(1, kCount, 500, 20, 8);
  const std::int64_t indexBytes = static_cast<std::int64_t>(std::filesystem::file_size(Idx()));
  const Bytes indexBefore = ReadFile(Idx()), dataBefore = ReadFile(Dat());
  {
    // Other stores' keystreams push out the one the saves left in the process.
    BYTE key[7];
    DeriveKey(kOwner, key);
    BCCipher others;
    others.SetKey(key);
    // The process keeps a limited number of keystreams. Eight stamps of another sort use up that
    // room, so the first load below really has to make its own.
    for (BYTE i = 0; i < 8; ++i) {
      const BYTE stamp[4] = {0xEE, i, 0xEE, i};
      others.Keystream(stamp, 4096);
    }
  }
  // Loaded, loaded again, and loaded once the process has forgotten its keystreams.
  std::int64_t made[3];
  for (std::int64_t& blocks : made) {
    // The third round starts with nothing kept, and so has to cost as much as the first.
    if (&blocks == &made[2]) ForgetSharedKeystreams();
    const std::int64_t before = DesBlocksComputed();
    auto store = OpenStore(1, 100);
    ASSERT_TRUE(store->LoadIndex());
    EXPECT_EQ(store->GetIndex().GetCount(), kCount + 1);
    std::vector<Rec> all = LoadAll(*store);
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kCount));
    EXPECT_EQ(all[kCount - 1].value, kCount - 1);
    EXPECT_EQ(all[kCount - 1].text, std::string(static_cast<std::size_t>(20 + (kCount - 1) % 8), static_cast<char>('a' + (kCount - 1) % 26)));
    // Closed before the counter is read, so any blocks made while closing would be counted too.
    store.reset();
    blocks = DesBlocksComputed() - before;
  }
  // The cipher leaves out the first 6 bytes of the index. For 60001 entries that is 480012 bytes
  // to cover and a quarter more to grow, 600015 in all, or 75002 blocks of 8 bytes. The records
  // start their keystream from the same stamp, so reading them adds no blocks.
  const std::int64_t needed = indexBytes - 6, room = (needed + needed / 4 + 7) / 8;
  EXPECT_EQ(made[0], room);
  EXPECT_EQ(made[1], 0);
  EXPECT_EQ(made[2], room);
  EXPECT_EQ(ReadFile(Idx()), indexBefore);
  EXPECT_EQ(ReadFile(Dat()), dataBefore);
}

TEST_F(BCRecordStoreTest, TruncatedDataFileGivesFailedReadsNotCrashes) {
  auto store = OpenStore();
  ASSERT_TRUE(store->LoadIndex());
  Rec a(1, "first"), b(2, "second");
  store->Save(0, 1, &a);
  store->Save(0, 2, &b);
  store.reset();
  Bytes data = ReadFile(Dat());
  // The records take 18 and 19 bytes, so the file now ends at 34 while the index places the end at
  // 37. The second record has lost part of its check.
  data.erase(data.end() - 3, data.end());
  WriteFile(Dat(), data);
  auto reopened = OpenStore();
  ASSERT_TRUE(reopened->LoadIndex());
  ASSERT_TRUE(reopened->BeginRead());
  BCIndexEntry* first = reopened->GetIndex().GetFirst();
  Rec r;
  EXPECT_TRUE(reopened->LoadObject(first, &r));
  EXPECT_FALSE(reopened->LoadObject(first->m_next, &r));
  reopened->EndRead();
  // The lost record is dropped; the first stays.
  auto again = OpenStore();
  ASSERT_TRUE(again->LoadIndex());
  std::vector<Rec> all = LoadAll(*again);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].text, "first");
}

// The flipped bit lies in the value, which would still read as a number; the check is what gives
// it away. The entry keeps its key, so a damaged record is not quietly taken out of the store,
// unlike one that the file no longer holds.
TEST_F(BCRecordStoreTest, DamagedRecordFailsItsCheckAndStays) {
  auto store = OpenStore();
  ASSERT_TRUE(store->LoadIndex());
  Rec a(1, "first");
  store->Save(0, 1, &a);
  Bytes data = ReadFile(Dat());
  data[3] ^= 0x40;
  WriteFile(Dat(), data);
  auto reopened = OpenStore();
  ASSERT_TRUE(reopened->LoadIndex());
  ASSERT_TRUE(reopened->BeginRead());
  Rec r;
  EXPECT_FALSE(reopened->LoadObject(reopened->GetIndex().GetFirst(), &r));
  reopened->EndRead();
  EXPECT_EQ(reopened->GetIndex().GetFirst()->m_key, 1);
}

TEST_F(BCRecordStoreTest, IndexPointingPastTheDataLoadsOnlyWhatLiesInside) {
  MakeFolder();
  WriteFile(Dat(), Bytes(20, 0));
  // The record of key 2 would run from byte 2 to nearly 2 GiB in a file of 20 bytes, so it is
  // dropped and the sentinel moves back to 2. Key 1 keeps its 2 bytes.
  WriteFile(Idx(), IndexFile({{1, 0}, {2, 2}, {0, 0x7FFFFF00}}));
  auto store = OpenStore();
  ASSERT_TRUE(store->LoadIndex());
  EXPECT_EQ(store->GetIndex().GetCount(), 2);
  EXPECT_EQ(store->GetIndex().GetSentinel()->m_offset, 2);
  ASSERT_TRUE(store->BeginRead());
  BCMemoryStream s;
  EXPECT_FALSE(store->ReadRecord(store->GetIndex().GetFirst(), s));  // shorter than its check
  store->EndRead();
  // The next record goes where the data ends, not 2 GiB further.
  Rec r(1, "r");
  ASSERT_NE(store->Save(1, 3, &r), nullptr);
  // The new record takes 14 bytes from offset 2 to 16, over old bytes, so the file stays at 20.
  EXPECT_EQ(std::filesystem::file_size(Dat()), 20u);
}

// Compaction writes a new pair under names ending in .compact and then renames the data first and
// the index second. The test lays out by hand the files a stop at two points would leave; the load
// has to finish or drop the work, and never pair an index with the other version's data.
TEST_F(BCRecordStoreTest, InterruptedCompactionLeavesOldOrNewStore) {
  auto store = OpenStore(0, 100);
  ASSERT_TRUE(store->LoadIndex());
  std::vector<std::unique_ptr<Rec>> recs;
  for (int i = 0; i < 4; ++i) {
    recs.push_back(std::make_unique<Rec>(i, std::string("v").append(std::to_string(i))));
    store->Save(0, i + 1, recs.back().get());
  }
  store->Remove(recs[0].get(), -1, 1);
  store->Remove(recs[2].get(), -1, 1);
  Bytes oldData = ReadFile(Dat()), oldIndex = ReadFile(Idx());
  ASSERT_TRUE(store->Compact());
  Bytes newData = ReadFile(Dat()), newIndex = ReadFile(Idx());
  ASSERT_LT(newData.size(), oldData.size());
  store.reset();

  // Stopped while writing the new pair: the old store is kept.
  WriteFile(Dat(), oldData);
  WriteFile(Idx(), oldIndex);
  WriteFile(Dat() + ".compact", newData);
  // A whole index of two records and the sentinel has 34 bytes. Cut to 12 it cannot be used, so
  // both new files are thrown away and the old pair with its two dead records is loaded.
  WriteFile(Idx() + ".compact", Bytes(newIndex.begin(), newIndex.begin() + 12));
  auto a = OpenStore(0, 100);
  ASSERT_TRUE(a->LoadIndex());
  EXPECT_EQ(a->GetDeadCount(), 2);
  std::vector<Rec> all = LoadAll(*a);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].value, 1);
  EXPECT_FALSE(std::filesystem::exists(Dat() + ".compact"));
  EXPECT_FALSE(std::filesystem::exists(Idx() + ".compact"));

  // Stopped between the two renames: the new index completes the new data.
  WriteFile(Dat(), newData);
  WriteFile(Idx(), oldIndex);
  // No .compact data file is left, because it already bears the final name. The old index
  // describes 60 bytes and the data has 30, so the new index must be put in place instead.
  WriteFile(Idx() + ".compact", newIndex);
  auto b = OpenStore(0, 100);
  ASSERT_TRUE(b->LoadIndex());
  EXPECT_EQ(b->GetDeadCount(), 0);
  all = LoadAll(*b);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].value, 1);
  EXPECT_EQ(all[1].value, 3);
  EXPECT_EQ(ReadFile(Idx()), newIndex);
}

TEST_F(BCRecordStoreTest, SingleObjectFiles) {
  MakeFolder();
  for (int enciphered : {0, 1}) {
    BCRecordStore store;
    // The store is opened enciphered in both rounds, yet the argument of SaveSingle and LoadSingle
    // decides, as the first byte of the file shows.
    store.Open(m_base.c_str(), kOwner, 1, 5);
    std::string path = m_home.Path() + "/db/100ph.idx";
    Rec a(77, "tree");
    store.SaveSingle(path.c_str(), &a, enciphered);
    Bytes file = ReadFile(path);
    EXPECT_EQ(file.size(), static_cast<std::size_t>(RecordLength("tree")));
    EXPECT_EQ(file[0] == 160, enciphered == 0);
    Rec b;
    EXPECT_TRUE(store.LoadSingle(path.c_str(), &b, enciphered));
    EXPECT_EQ(b.value, 77);
    EXPECT_EQ(b.text, "tree");
    Rec c(5, "keep");
    // Read the wrong way, the file fails its check and the object must stay as it was, so a caller
    // can keep its defaults.
    EXPECT_FALSE(store.LoadSingle(path.c_str(), &c, !enciphered));
    EXPECT_EQ(c.value, 5);
    // Lengths on both sides of the 4 bytes a check takes: nothing at all, less than a check, and a
    // check with a single byte before it.
    for (std::size_t size : {0u, 2u, 3u, 5u}) {
      WriteFile(path, Bytes(file.begin(), file.begin() + static_cast<long>(size)));
      EXPECT_FALSE(store.LoadSingle(path.c_str(), &c, enciphered)) << size;
    }
  }
  BCRecordStore store;
  store.Open(m_base.c_str(), kOwner, 0, 5);
  Rec c;
  EXPECT_FALSE(store.LoadSingle((m_home.Path() + "/none").c_str(), &c, 0));
}

TEST_F(BCRecordStoreTest, DeleteStoreFilesRemovesBoth) {
  auto store = OpenStore();
  ASSERT_TRUE(store->LoadIndex());
  Rec a(1, "a");
  store->Save(0, 1, &a);
  DeleteStoreFiles(m_base.c_str());
  EXPECT_FALSE(std::filesystem::exists(Dat()));
  EXPECT_FALSE(std::filesystem::exists(Idx()));
}

// The open store goes on after its files are gone. Deleting has to empty the index in memory too,
// or the next save would write an entry for a record that no longer exists or extend a file that
// is not there. The new index holds one record and the sentinel, 26 bytes.
TEST_F(BCRecordStoreTest, AStoreWhoseFilesWereDeletedTakesNewRecords) {
  for (int enciphered : {0, 1}) {
    auto store = OpenStore(enciphered);
    ASSERT_TRUE(store->LoadIndex());
    Rec a(1, "a"), b(2, "bb");
    ASSERT_NE(store->Save(0, 1, &a), nullptr);
    store->DeleteFiles();
    EXPECT_FALSE(std::filesystem::exists(Dat()));
    EXPECT_FALSE(store->HasKey(1));
    ASSERT_NE(store->Save(0, 2, &b), nullptr) << enciphered;
    EXPECT_EQ(ReadFile(Idx()).size(), 26u);
    store.reset();
    auto reopened = OpenStore(enciphered);
    ASSERT_TRUE(reopened->LoadIndex());
    std::vector<Rec> all = LoadAll(*reopened);
    ASSERT_EQ(all.size(), 1u) << enciphered;
    EXPECT_EQ(all[0].text, "bb");
    reopened->DeleteFiles();
  }
}

TEST(RecordCrypto, SelfTestPasses) { EXPECT_EQ(CryptoSelfTest(), 1); }

// The keys are fixed because files depend on them: a derivation that gave another key for a number
// would leave the files enciphered under it unreadable. Both ends of the 32-bit range are
// included.
TEST(RecordCrypto, DerivedKeysNeverChange) {
  struct Case { std::uint32_t number; BYTE key[7]; };
  const Case cases[] = {
      {0, {0, 0, 1, 4, 0, 0, 11}},
      {1, {0, 8, 0, 12, 0, 0, 8}},
      {12345, {3, 11, 2, 4, 6, 0, 12}},
      {123456789, {10, 5, 14, 13, 3, 8, 12}},
      {4294967295u, {3, 6, 6, 11, 9, 7, 0}},
  };
  for (const Case& c : cases) {
    BYTE key[7];
    DeriveKey(c.number, key);
    EXPECT_EQ(Bytes(key, key + 7), Bytes(c.key, c.key + 7)) << c.number;
  }
}

TEST(RecordCrypto, KeystreamGrownOnDemandIsDesOfb) {
  const unsigned char stamp[4] = {9, 8, 7, 6};
  BYTE key[7];
  DeriveKey(kOwner, key);
  BCCipher cipher;
  cipher.SetKey(key);
  // One cipher serves growing lengths, so the keystream made for 100 bytes has to be extended to
  // 5000 and 40000 with its beginning unchanged. Applied to zeros, the result is the keystream
  // itself.
  for (std::size_t n : {std::size_t{100}, std::size_t{5000}, std::size_t{40000}}) {
    Bytes data(n, 0);
    cipher.Apply(stamp, data.data(), n);
    Bytes expected(n, 0);
    Decipher(kOwner, stamp, expected.data(), static_cast<long>(n));
    EXPECT_EQ(data, expected) << n;
  }
  Bytes tail(16, 0), expected(40016, 0);
  // Starts right behind what has been made so far and must give bytes 40000 to 40015, as if the
  // whole had been applied from the start.
  cipher.ApplyAt(stamp, 40000, tail.data(), tail.size());
  Decipher(kOwner, stamp, expected.data(), static_cast<long>(expected.size()));
  EXPECT_EQ(tail, Bytes(expected.end() - 16, expected.end()));
}

// The store's own rounds give the library's answer for any key and block,
// and its output feedback the library's keystream.
TEST(RecordCrypto, OwnDesIsTheLibrarysDes) {
  std::uint64_t seed = 88172645463325252ull;
  // A shift-register generator with a fixed seed, so a failing round comes back the same. The
  // commas run the three steps in order, and one byte of the last result is used.
  auto next = [&] { return static_cast<BYTE>((seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17) >> 24); };
  for (int round = 0; round < 500; ++round) {
    DES_cblock key, block, theirs;
    for (BYTE& b : key) b = next();
    for (BYTE& b : block) b = next();
    DES_key_schedule schedule;
    DES_set_key_unchecked(&key, &schedule);
    DES_ecb_encrypt(&block, &theirs, &schedule, DES_ENCRYPT);
    BCDesSchedule own;
    DesSchedule(key, &own);
    BYTE ours[8];
    DesEncrypt(own, block, ours);
    ASSERT_EQ(Bytes(ours, ours + 8), Bytes(theirs, theirs + 8)) << round;
    // Lengths from 1 to 200, many of them not a multiple of 8, so the last block is often used in
    // part.
    std::size_t n = 1 + static_cast<std::size_t>(round) * 7 % 200;
    Bytes stream(n), expected(n, 0);
    DesKeystream(own, block, stream.data(), n);
    DES_cblock iv;
    // The library writes the running feedback back into the vector it is given, so it gets a copy
    // and block keeps its value.
    std::memcpy(iv, block, 8);
    int num = 0;
    DES_ofb64_encrypt(expected.data(), expected.data(), static_cast<long>(n), &schedule, &iv, &num);
    ASSERT_EQ(stream, expected) << round;
  }
}

// A long keystream made beside the caller: every part asked for while it is
// being made, and after, is the stamp's keystream, each block made once.
TEST(RecordCrypto, KeystreamMadeAheadIsDesOfbAndMadeOnce) {
  const unsigned char stamp[4] = {1, 2, 3, 4};
  BYTE key[7];
  DeriveKey(kOwner + 7, key);
  constexpr std::size_t kLong = 6 * 1024 * 1024;  // beyond what the process keeps
  Bytes expected(kLong + 64, 0);
  Decipher(kOwner + 7, stamp, expected.data(), static_cast<long>(expected.size()));
  BCCipher cipher;
  cipher.SetKey(key);
  const std::int64_t before = DesBlocksComputed();
  cipher.Prepare(stamp, kLong);
  // Places chosen to ask before, across and far beyond a stretch that is already made: the start,
  // a part that crosses 64 KiB, 1 MiB, and the last 16 bytes, which the caller may have to wait
  // for.
  for (std::size_t at : {std::size_t{0}, std::size_t{65536 - 3}, std::size_t{1 << 20}, kLong - 16}) {
    Bytes part(16, 0);
    cipher.ApplyAt(stamp, at, part.data(), part.size());
    EXPECT_EQ(part, Bytes(expected.begin() + static_cast<long>(at), expected.begin() + static_cast<long>(at) + 16))
        << at;
  }
  Bytes whole(kLong, 0);
  cipher.Apply(stamp, whole.data(), whole.size());
  EXPECT_EQ(whole, Bytes(expected.begin(), expected.begin() + static_cast<long>(kLong)));
  // Made once, with the room a whole keystream gets (a quarter more), which
  // is there to be taken without more work.
  cipher.Keystream(stamp, kLong + kLong / 4);
  // 6 MiB and a quarter more is 7864320 bytes, or 983040 blocks. A higher count would mean that
  // the caller and the work beside it had made the same block.
  EXPECT_EQ(DesBlocksComputed() - before, static_cast<std::int64_t>((kLong + kLong / 4) / 8));
  // Another stamp while one is being made: the first is finished, the other right.
  const unsigned char other[4] = {4, 3, 2, 1};
  // Longer than the room the first keystream was given, so work has to start again and may be
  // under way when the other stamp is asked for.
  cipher.Prepare(stamp, kLong + 4096 * 1024);
  Bytes part(64, 0), otherExpected(64, 0);
  cipher.Apply(other, part.data(), part.size());
  Decipher(kOwner + 7, other, otherExpected.data(), 64);
  EXPECT_EQ(part, otherExpected);
}

TEST(RecordCrypto, ChecksOfManyRecordsAtOnceAreEachRecordsCheck) {
  std::vector<Bytes> records;
  unsigned seed = 7;
  // Lengths 0 to 299, so that the records end at each position within an MD5 block of 64 bytes,
  // with the empty one among them.
  for (std::size_t length = 0; length < 300; ++length) {
    Bytes r(length);
    for (unsigned char& b : r) b = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
    records.push_back(r);
  }
  for (BCCheckWay way :
       {BCCheckWay::OneByOne, BCCheckWay::FourLanes, BCCheckWay::EightLanes, BCCheckWay::SixteenLanes}) {
    if (!HasCheckWay(way)) continue;
    // Counts just below, at and above the lane numbers leave groups partly filled, and the steps
    // of 37 place other lengths side by side. Lanes that are not in use must not change the checks
    // of the others.
    for (std::size_t count : {1u, 3u, 8u, 9u, 17u, 33u, 300u}) {
    for (std::size_t from = 0; from + count <= records.size(); from += 37) {
      std::vector<const BYTE*> spans;
      std::vector<std::size_t> lengths;
      for (std::size_t i = from; i < from + count; ++i) {
        spans.push_back(records[i].data());
        lengths.push_back(records[i].size());
      }
      std::vector<DWORD> checks(count);
      ComputeChecksBy(way, spans.data(), lengths.data(), count, checks.data());
      for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(checks[i], ComputeCheck(spans[i], lengths[i]))
            << "way " << static_cast<int>(way) << ", length " << lengths[i];
    }
    }
  }
  std::vector<const BYTE*> spans;
  std::vector<std::size_t> lengths;
  for (const Bytes& r : records) {
    spans.push_back(r.data());
    lengths.push_back(r.size());
  }
  std::vector<DWORD> checks(records.size());
  // Here the code picks its own way, which must agree with the single check as well.
  ComputeChecks(spans.data(), lengths.data(), records.size(), checks.data());
  for (std::size_t i = 0; i < records.size(); ++i) ASSERT_EQ(checks[i], ComputeCheck(spans[i], lengths[i]));
}

// The checks of the spans by each way this build and processor have.
std::vector<std::pair<BCCheckWay, std::vector<DWORD>>> ChecksByEveryWay(const std::vector<const BYTE*>& spans,
                                                                        const std::vector<std::size_t>& lengths) {
  std::vector<std::pair<BCCheckWay, std::vector<DWORD>>> all;
  for (BCCheckWay way :
       {BCCheckWay::OneByOne, BCCheckWay::FourLanes, BCCheckWay::EightLanes, BCCheckWay::SixteenLanes}) {
    // A way this processor or build does not have is left out of the result, so callers loop over
    // what is there. The single check needs no lanes.
    if (!HasCheckWay(way)) continue;
    std::vector<DWORD> checks(spans.size());
    ComputeChecksBy(way, spans.data(), lengths.data(), spans.size(), checks.data());
    all.emplace_back(way, std::move(checks));
  }
  return all;
}

// Lengths on either side of where the padding or the length field takes
// another block, mixed in one call so that lanes of one group end at
// different blocks, and more than one group's worth.
TEST(RecordCrypto, ChecksOfMixedLengthsAroundBlockEdgesAreEachRecordsCheck) {
  // MD5 adds one byte and an 8-byte length to fill blocks of 64. A record of 55 bytes just fits,
  // 55 + 1 + 8 = 64, while 56 needs a second block; the same happens between 119 and 120, and
  // between 183 and 184.
  const std::size_t edges[] = {0,   1,   54,  55,  56,  57,  63,  64,  65,  118, 119, 120, 121,
                               127, 128, 129, 183, 184, 191, 192, 247, 248, 255, 256, 1000, 4096};
  std::vector<Bytes> records;
  unsigned seed = 11;
  // The steps 1, 3, 5, 7, 9 and 11 share no factor with the 26 lengths, so each copy holds every
  // length once in a different order, and short records come to lie next to long ones.
  for (int copy = 0; copy < 6; ++copy)
    for (std::size_t k = 0; k < std::size(edges); ++k) {
      // Each copy takes the edges in another order.
      Bytes r(edges[(k * (2 * copy + 1) + copy) % std::size(edges)]);
      for (unsigned char& b : r) b = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
      records.push_back(r);
    }
  std::vector<const BYTE*> spans;
  std::vector<std::size_t> lengths;
  for (const Bytes& r : records) {
    spans.push_back(r.data());
    lengths.push_back(r.size());
  }
  for (const auto& [way, checks] : ChecksByEveryWay(spans, lengths))
    for (std::size_t i = 0; i < records.size(); ++i)
      ASSERT_EQ(checks[i], ComputeCheck(spans[i], lengths[i]))
          << "way " << static_cast<int>(way) << ", record " << i << ", length " << lengths[i];
}

// The test suite of the MD5 definition: each digest's first four bytes,
// little-endian, all in one call by every way.
TEST(RecordCrypto, ChecksOfTheDigestSuiteByEveryWay) {
  // The digest of "a" begins 0c c1 75 b9, and read little-endian that is 0xb975c10c. The texts of
  // 62 and 80 letters need a second block, so one call mixes records of one and two blocks.
  struct Case {
    const char* text;
    DWORD check;
  };
  const Case cases[] = {
      {"", 0xd98c1dd4u},
      {"a", 0xb975c10cu},
      {"abc", 0x98500190u},
      {"message digest", 0x7d696bf9u},
      {"abcdefghijklmnopqrstuvwxyz", 0xd7d3fcc3u},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 0x98ab74d1u},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890", 0xa2f4ed57u},
  };
  std::vector<const BYTE*> spans;
  std::vector<std::size_t> lengths;
  for (const Case& c : cases) {
    spans.push_back(reinterpret_cast<const BYTE*>(c.text));
    lengths.push_back(std::strlen(c.text));
  }
  for (const auto& [way, checks] : ChecksByEveryWay(spans, lengths))
    for (std::size_t i = 0; i < spans.size(); ++i)
      EXPECT_EQ(checks[i], cases[i].check) << "way " << static_cast<int>(way) << ", \"" << cases[i].text << '"';
}

TEST(RecordCrypto, CheckIsFirstFourDigestBytesLittleEndian) {
  // MD5("abc") = 900150983cd24fb0...
  EXPECT_EQ(ComputeCheck("abc", 3), 0x98500190u);
}

}  // namespace
