// Damaged and stray files, and I/O errors at chosen calls: each store loads
// what is intact or fails cleanly, keeps what it cannot read, and never
// writes over it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/StoreTestFiles.h"
#include "platform/dlg/WinMessageBox.h"
#include "support/TempHome.h"

namespace {

using namespace storetest;
constexpr std::uint32_t kOwner = 123456789;
// With the sentinel, 300 records make 301 index entries, so the index file is 10 + 8 * 301 = 2418
// bytes. The damages below that name a fixed byte range or entry number need an index at least
// that long; a smaller count would move them onto other entries or past the end.
constexpr int kRecords = 300;

using Records = std::vector<std::tuple<std::int32_t, std::int32_t, std::string>>;

// One way to harm a store's two files. The functions edit copies in memory, and the test writes
// the result to disk, so one filled store serves the whole table.
struct Damage {
  const char* name;
  // Either argument may be left untouched. Data left empty means that no data file is written at
  // all.
  std::function<void(Bytes& index, Bytes& data)> apply;
  // At least this many of the store's records load; -1: the load fails.
  int intact;
};

// Offset of entry i in an index file.
std::size_t EntryAt(int i) { return 10 + 8 * static_cast<std::size_t>(i); }

// Flips one bit, counted from the low end of the byte. The access is checked, so an offset past
// the end throws instead of damaging nothing.
void Flip(Bytes& b, std::size_t at, int bit) { b.at(at) ^= static_cast<unsigned char>(1u << bit); }

std::vector<Damage> DamageTable() {
  std::vector<Damage> table;
  // The index as a power cut can leave it after an append: the last entry
  // (the new sentinel) and the one before it torn at every length.
  // A torn tail costs at most the record being written.
  for (int cut = 1; cut <= 16; ++cut)
    table.push_back({"index cut short", [cut](Bytes& index, Bytes&) { index.erase(index.end() - cut, index.end()); },
                     cut <= 8 ? kRecords : kRecords - 1});
  // The last eight bytes are the sentinel's key and offset. No record's own entry is touched, so
  // all 300 must load.
  table.push_back({"zeroed sentinel", [](Bytes& index, Bytes&) {
                     for (std::size_t i = index.size() - 8; i < index.size(); ++i) index[i] = 0;
                   }, kRecords});
  // The file grown for the last append, but neither of the two entries
  // that append wrote (over the old sentinel and after it) there.
  table.push_back({"appended entry and sentinel zeroed", [](Bytes& index, Bytes&) {
                     for (std::size_t i = index.size() - 16; i < index.size(); ++i) index[i] = 0;
                   }, kRecords - 1});
  // Same index as the case before, but with 200 bytes past the last record, so the data file's
  // length no longer shows where that record ends.
  table.push_back({"appended entry and sentinel zeroed, more data after", [](Bytes& index, Bytes& data) {
                     for (std::size_t i = index.size() - 16; i < index.size(); ++i) index[i] = 0;
                     data.insert(data.end(), 200, 0x5C);
                   }, kRecords - 1});
  // An entry is four bytes of key and then four of offset, so this clears the first two bytes of
  // the sentinel's offset. That offset also marks where the last record ends, hence the one record
  // allowed to be lost.
  table.push_back({"half-written sentinel offset", [](Bytes& index, Bytes&) {
                     index[index.size() - 4] = index[index.size() - 3] = 0;
                   }, kRecords - 1});
  table.push_back({"garbage after the sentinel", [](Bytes& index, Bytes&) {
                     for (int i = 0; i < 64; ++i) index.push_back(static_cast<unsigned char>(i * 37 + 11));
                   }, kRecords});
  // Bytes 1024 to 1535 do not line up with entries: (1024 - 10) / 8 falls inside entry 126 and
  // (1535 - 10) / 8 inside entry 190. That touches 65 entries, and the allowance of 67 leaves room
  // for two more.
  table.push_back({"zeroed sector in the middle", [](Bytes& index, Bytes&) {
                     for (std::size_t i = 1024; i < 1536; ++i) index.at(i) = 0;
                   }, kRecords - 67});
  for (int bit = 0; bit < 32; ++bit)
    // The entry and its neighbours' records: which of two entries that
    // both fit was damaged cannot always be told.
    table.push_back({"flipped offset bit", [bit](Bytes& index, Bytes&) { Flip(index, EntryAt(150) + 4 + bit / 8, bit % 8); },
                     kRecords - 3});
  for (int bit : {0, 7, 20, 31})
    table.push_back({"flipped key bit", [bit](Bytes& index, Bytes&) { Flip(index, EntryAt(100) + bit / 8, bit % 8); },
                     kRecords - 1});
  // The bytes F0 F0 F0 7F, lowest first, make the offset 0x7FF0F0F0: still positive as a signed
  // 32-bit number, but far past the end of the data, so a check for negative offsets alone would
  // let it through.
  table.push_back({"sentinel past the data end", [](Bytes& index, Bytes&) {
                     for (int i = 0; i < 4; ++i) index[index.size() - 4 + i] = i == 3 ? 0x7F : 0xF0;
                   }, kRecords - 1});
  table.push_back({"data file cut in its last record", [](Bytes&, Bytes& data) { data.erase(data.end() - 5, data.end()); },
                   kRecords - 1});
  // Text lengths repeat every 50 records, so half of the bytes is close to half of the records.
  // The limit of 140 rather than 150 leaves slack for the cut and what lies around it.
  table.push_back({"data file cut in half", [](Bytes&, Bytes& data) { data.erase(data.begin() + static_cast<long>(data.size() / 2), data.end()); },
                   kRecords / 2 - 10});
  table.push_back({"flipped byte in a record", [](Bytes&, Bytes& data) { Flip(data, data.size() / 3, 2); },
                   kRecords - 1});
  table.push_back({"garbage after the data", [](Bytes&, Bytes& data) { data.insert(data.end(), 300, 0xAB); },
                   kRecords});
  table.push_back({"flipped stamp copy", [](Bytes& index, Bytes&) { Flip(index, 7, 0); }, -1});
  // Nine bytes stay, one short of the ten before the first entry. This length must fail to load,
  // while the lengths 0, 1 and 8 in a later test load as an empty store.
  table.push_back({"header only half there", [](Bytes& index, Bytes&) { index.erase(index.begin() + 9, index.end()); }, -1});
  table.push_back({"missing data file", [](Bytes&, Bytes& data) { data.clear(); }, -1});
  return table;
}

// Runs each test for a plain and an enciphered store. Every test gets its own temporary home, and
// the messages the store would show the user are collected in m_notices, where the tests count
// them.
class RecordStoreDamage : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    m_base = m_home.Path() + "/db/100";
    platform::SetMessageBoxHandler([this](const char* text, const char*, UINT) {
      m_notices.push_back(text);
      return IDOK;
    });
  }
  // The handler holds a pointer to this fixture, so it must be gone before the fixture is
  // destroyed.
  void TearDown() override { platform::SetMessageBoxHandler({}); }
  int Enciphered() const { return GetParam(); }
  std::string Dat() const { return m_base + ".dat"; }
  std::string Idx() const { return m_base + ".idx"; }
  // Opens the store without loading it, because some tests expect the load to fail. The default
  // threshold is far above the ten removals made with this fixture, so compaction happens where a
  // test asks for it.
  std::unique_ptr<BCRecordStore> Open(int threshold = 1000) {
    auto store = std::make_unique<BCRecordStore>();
    store->Open(m_base.c_str(), kOwner, Enciphered(), threshold);
    return store;
  }
  // kRecords records of varied sizes under a few keys (0 among them).
  Records Fill() {
    auto store = Open();
    store->DeleteFiles();
    EXPECT_TRUE(store->LoadIndex());
    std::vector<std::unique_ptr<Rec>> recs;
    Records saved;
    for (int i = 0; i < kRecords; ++i) {
      // Key, length and letter cycle at different rates. Record 57 gets key 57 % 7 = 1 and 20 + 57
      // % 50 = 27 letters 'f'. The value i is unique, so a loaded record can be matched even when
      // its key was damaged. Holding the records by pointer keeps their addresses steady while the
      // vector grows.
      recs.push_back(std::make_unique<Rec>(i, std::string(20 + i % 50, static_cast<char>('a' + i % 26))));
      EXPECT_NE(store->Save(1, i % 7, recs.back().get()), nullptr);
      saved.emplace_back(i % 7, i, recs.back()->text);
    }
    return saved;
  }

  testsupport::TempHome m_home;
  std::string m_base;
  std::vector<std::string> m_notices;
};

// Every record that loads is one that was saved, whole (a damaged key may
// file it elsewhere).
void ExpectOnlySaved(const Records& loaded, const Records& saved) {
  std::set<std::pair<std::int32_t, std::string>> known;
  for (const auto& r : saved) known.emplace(std::get<1>(r), std::get<2>(r));
  for (const auto& r : loaded) EXPECT_TRUE(known.count({std::get<1>(r), std::get<2>(r)})) << std::get<1>(r);
}

TEST_P(RecordStoreDamage, EachDamagedFileLoadsWhatIsIntactOrFailsCleanly) {
  Records saved = Fill();
  Bytes index = ReadFile(Idx()), data = ReadFile(Dat());
  for (const Damage& damage : DamageTable()) {
    SCOPED_TRACE(damage.name);
    Bytes badIndex = index, badData = data;
    damage.apply(badIndex, badData);
    // Files set aside by the case before would otherwise satisfy or spoil the checks of this one.
    // The folder itself stays.
    for (const auto& entry : std::filesystem::directory_iterator(m_home.Path() + "/db"))
      std::filesystem::remove(entry.path());
    WriteFile(Idx(), badIndex);
    if (!badData.empty()) WriteFile(Dat(), badData);
    m_notices.clear();
    auto store = Open();
    int loaded = store->LoadIndex();
    if (damage.intact < 0) {
      EXPECT_EQ(loaded, 0);
      // The files are kept aside, the user told, and a new store starts.
      EXPECT_EQ(ReadFile(Idx() + ".unreadable"), badIndex);
      // When the data file was missing there is nothing to keep aside, so no such file may appear
      // either.
      EXPECT_EQ(std::filesystem::exists(Dat() + ".unreadable"), !badData.empty());
      EXPECT_EQ(m_notices.size(), 1u);
      EXPECT_TRUE(store->GetIndex().IsEmpty());
      Rec fresh(1, "fresh");
      EXPECT_NE(store->Save(1, 1, &fresh), nullptr);
      // Checked again after a save, since the new store now writes under the original names and
      // must leave the kept copy alone.
      EXPECT_EQ(ReadFile(Idx() + ".unreadable"), badIndex);
      continue;
    }
    ASSERT_EQ(loaded, 1);
    EXPECT_TRUE(m_notices.empty());
    Content content = ReadContent(*store);
    EXPECT_GE(static_cast<int>(content.records.size()), damage.intact);
    ExpectOnlySaved(content.records, saved);
    // The store takes new records after the damage, and keeps them.
    Rec after(-7, "after the damage");
    ASSERT_NE(store->Save(1, 3, &after), nullptr);
    // A save that trusted a damaged offset could write far past the end and leave a huge sparse
    // file. The margin of 1000 over the undamaged size covers the 300 bytes of garbage one case
    // adds plus the small new record.
    EXPECT_LE(std::filesystem::file_size(Dat()), data.size() + 1000);
    // Closes the store first, so that the second one sees what is in the files and not what the
    // first held in memory.
    store.reset();
    auto reopened = Open();
    ASSERT_EQ(reopened->LoadIndex(), 1);
    Content again = ReadContent(*reopened);
    EXPECT_EQ(again.records.size(), content.records.size() + 1);
    ASSERT_FALSE(again.records.empty());
    EXPECT_EQ(again.records.back(), std::make_tuple(3, -7, std::string("after the damage")));
  }
}

TEST_P(RecordStoreDamage, StrayCompactionFilesNeverReplaceTheLiveStore) {
  Records saved = Fill();
  Bytes index = ReadFile(Idx()), data = ReadFile(Dat());
  // A whole, older compacted pair: the index of the first ten records.
  auto older = std::make_unique<BCRecordStore>();
  std::string olderBase = m_home.Path() + "/db/older";
  older->Open(olderBase.c_str(), kOwner, Enciphered(), 1000);
  ASSERT_TRUE(older->LoadIndex());
  std::vector<std::unique_ptr<Rec>> recs;
  for (int i = 0; i < 10; ++i) {
    recs.push_back(std::make_unique<Rec>(i, "older"));
    older->Save(1, 1, recs.back().get());
  }
  // Closes the older store so that its files are complete before they are read below.
  older.reset();
  // Each stray is tried alone beside an intact live pair. The 40 bytes of the second one are the
  // header, three whole entries and six bytes of a fourth. The .dat.precompact one holds the same
  // bytes as the live data file.
  const std::pair<const char*, Bytes> strays[] = {
      {".idx.compact", ReadFile(olderBase + ".idx")},
      {".idx.compact", Bytes(index.begin(), index.begin() + 40)},
      {".dat.compact", ReadFile(olderBase + ".dat")},
      {".dat.precompact", data},
      {".idx.tmp", Bytes(5, 1)},
  };
  for (const auto& [suffix, bytes] : strays) {
    SCOPED_TRACE(suffix);
    WriteFile(Idx(), index);
    WriteFile(Dat(), data);
    std::string stray = m_base + suffix;
    WriteFile(stray, bytes);
    auto store = Open();
    ASSERT_EQ(store->LoadIndex(), 1);
    EXPECT_EQ(ReadContent(*store).records, saved);
    EXPECT_FALSE(std::filesystem::exists(stray));
    // Loading must clear the stray away without rewriting the live index, so the file is compared
    // byte for byte.
    EXPECT_EQ(ReadFile(Idx()), index);
  }
}

// An index cut shorter than its header loads as an empty store, but the
// data file it described is kept aside, never written over by the next save.
TEST_P(RecordStoreDamage, AnIndexShorterThanItsHeaderKeepsItsDataFileAside) {
  for (std::size_t size : {0u, 1u, 8u}) {
    SCOPED_TRACE(size);
    std::filesystem::remove_all(m_home.Path() + "/db");
    Records saved = Fill();
    Bytes index = ReadFile(Idx()), data = ReadFile(Dat());
    index.resize(size);
    WriteFile(Idx(), index);
    m_notices.clear();
    auto store = Open();
    ASSERT_EQ(store->LoadIndex(), 1);
    EXPECT_TRUE(store->GetIndex().IsEmpty());
    // The load counts as a success here, yet the user must still be told that the old files were
    // put aside.
    EXPECT_EQ(m_notices.size(), 1u);
    Rec fresh(1, "fresh");
    ASSERT_NE(store->Save(1, 1, &fresh), nullptr);
    store.reset();
    EXPECT_EQ(ReadFile(Dat() + ".unreadable"), data);
    EXPECT_EQ(ReadFile(Idx() + ".unreadable"), index);
    auto reopened = Open();
    ASSERT_EQ(reopened->LoadIndex(), 1);
    EXPECT_EQ(ReadContent(*reopened).records, Records{std::make_tuple(1, 1, std::string("fresh"))});
  }
}

long g_killAt = 0;
long g_calls = 0;

// The count rises before the comparison and so starts at 1; a g_killAt of 0 therefore kills
// nothing. SIGKILL cannot be caught, so no destructor or exit handler gets to tidy the files.
// Returning true lets the call go ahead.
bool KillAtCall(BCStoreFileCall, const char*) {
  if (++g_calls == g_killAt) raise(SIGKILL);
  return true;
}

// A compaction of a store that holds a record failing its check, killed
// before each of its file calls in turn: the next load finds every record
// as it was, the damaged one still there and still unreadable.
TEST_P(RecordStoreDamage, ACompactionKilledAtAnyPointKeepsEveryRecordBesideADamagedOne) {
  Fill();
  {
    auto store = Open();
    ASSERT_EQ(store->LoadIndex(), 1);
    // The list is walked from the first entry up to the sentinel, which holds no record, so
    // entries[i] is the i-th record saved.
    std::vector<BCIndexEntry*> entries;
    for (BCIndexEntry* e = store->GetIndex().GetFirst(); e != store->GetIndex().GetSentinel(); e = e->m_next)
      entries.push_back(e);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(store->KillEntry(entries[static_cast<std::size_t>(i)], 1), 1);
    BCIndexEntry* damaged = entries[200];
    // A record's bytes run from its own offset to the next entry's, so the midpoint lies inside
    // record 200. It is worked out before the store is closed, because the entries belong to the
    // store.
    std::size_t middle = static_cast<std::size_t>(damaged->m_offset + (damaged->m_next->m_offset - damaged->m_offset) / 2);
    store.reset();
    Bytes data = ReadFile(Dat());
    Flip(data, middle, 3);
    WriteFile(Dat(), data);
  }
  const Bytes index = ReadFile(Idx()), data = ReadFile(Dat());
  // The lambda's store is a temporary that lives until the end of this statement, long enough for
  // ReadContent to read from it.
  Content expected = ReadContent(*[&] {
    auto store = Open();
    EXPECT_EQ(store->LoadIndex(), 1);
    return store;
  }());
  // Of 300 records, ten were removed and one is damaged, which leaves 289 readable.
  ASSERT_EQ(expected.records.size(), static_cast<std::size_t>(kRecords - 11));
  ASSERT_EQ(expected.unreadable, 1);
  const std::string folder = m_home.Path() + "/db";
  bool finished = false;
  // The number of file calls in a compaction need not be known: killAt rises until the child gets
  // through without being killed, and that complete run is checked too.
  for (long killAt = 1; !finished; ++killAt) {
    SCOPED_TRACE("killed before file call " + std::to_string(killAt));
    // Every round starts from the same two files, since the round before changed them.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    WriteFile(Idx(), index);
    WriteFile(Dat(), data);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto store = Open();
      if (store->LoadIndex() != 1) _exit(3);
      // Counting starts after the load, so call 1 is the first one the compaction makes. The hook
      // is set in the child alone; the parent's later load runs without it.
      g_killAt = killAt;
      g_calls = 0;
      SetRecordStoreFileHook(KillAtCall);
      // Leaves by _exit so that the child runs neither the fixture's cleanup nor the rest of the
      // test program. The codes 3 and 4 tell a failed load from a failed compaction.
      _exit(store->Compact() == 1 ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    finished = WIFEXITED(status);
    if (finished) {
      ASSERT_EQ(WEXITSTATUS(status), 0);
    } else {
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }
    auto store = Open();
    ASSERT_EQ(store->LoadIndex(), 1);
    ASSERT_EQ(store->IsRefused(), 0);
    Content content = ReadContent(*store);
    EXPECT_EQ(content.records, expected.records);
    EXPECT_EQ(content.unreadable, 1);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "100.idx" || name == "100.dat") << name;
    }
    // Stops a compaction that makes ever more calls from keeping the loop going without end.
    ASSERT_LT(killAt, 50);
  }
}

INSTANTIATE_TEST_SUITE_P(PlainAndEnciphered, RecordStoreDamage, ::testing::Values(0, 1));

// ---- injected I/O errors ---------------------------------------------------

// Fails the n-th call of a kind (counted from 1), and every later one when sticky.
struct Injection {
  BCStoreFileCall call = BCStoreFileCall::Write;
  int at = 0;
  bool sticky = false;
  int seen = 0;
};
Injection g_injection;

// Returns false to make a call fail. With at = 2, call 1 passes (1 < 2), call 2 fails, and call 3
// passes unless sticky is set. The default at = 0 without sticky fails nothing. Calls of other
// kinds pass uncounted.
bool InjectFailure(BCStoreFileCall call, const char*) {
  if (call != g_injection.call) return true;
  ++g_injection.seen;
  return g_injection.seen < g_injection.at || (!g_injection.sticky && g_injection.seen > g_injection.at);
}

class RecordStoreFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    m_base = m_home.Path() + "/db/100";
    platform::SetMessageBoxHandler([this](const char* text, const char*, UINT) {
      m_notices.push_back(text);
      return IDOK;
    });
  }
  // The hook is global, and an ASSERT can leave a test while it is still set, so it is cleared
  // here for the next test.
  void TearDown() override {
    SetRecordStoreFileHook(nullptr);
    platform::SetMessageBoxHandler({});
  }
  // Starts the count afresh, so at is counted from this point and not from calls made while the
  // store was being filled.
  void Inject(BCStoreFileCall call, int at, bool sticky = false) {
    g_injection = Injection{call, at, sticky, 0};
    SetRecordStoreFileHook(InjectFailure);
  }
  // Opens and loads, expecting success. Tests in which the load must fail build their store by
  // hand.
  std::unique_ptr<BCRecordStore> Open(int threshold) {
    auto store = std::make_unique<BCRecordStore>();
    store->Open(m_base.c_str(), kOwner, 1, threshold);
    EXPECT_TRUE(store->LoadIndex());
    return store;
  }
  std::vector<std::string> Leftovers() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_home.Path() + "/db")) {
      std::string name = entry.path().filename().string();
      if (name != "100.idx" && name != "100.dat") names.push_back(name);
    }
    return names;
  }

  testsupport::TempHome m_home;
  std::string m_base;
  std::vector<std::string> m_notices;
};

// Compaction renames the data file, then the index; each can fail.
TEST_F(RecordStoreFaults, AFailedCompactionRemovesItsNewFilesAndLosesNothingLater) {
  for (int failingRename : {1, 2}) {
    SCOPED_TRACE(failingRename);
    SetRecordStoreFileHook(nullptr);
    std::filesystem::remove_all(m_home.Path() + "/db");
    auto store = Open(3);
    std::vector<std::unique_ptr<Rec>> recs;
    for (int i = 0; i < 6; ++i) {
      recs.push_back(std::make_unique<Rec>(i, "r" + std::to_string(i)));
      ASSERT_NE(store->Save(1, i, recs.back().get()), nullptr);
    }
    ASSERT_TRUE(store->Remove(recs[0].get(), -1, 1));
    ASSERT_TRUE(store->Remove(recs[1].get(), -1, 1));
    Inject(BCStoreFileCall::Rename, failingRename);
    // The third removal compacts; the compaction fails, the removal holds.
    EXPECT_EQ(store->Remove(recs[2].get(), -1, 1), 1);
    SetRecordStoreFileHook(nullptr);
    EXPECT_TRUE(Leftovers().empty());
    EXPECT_EQ(store->IsRefused(), 0);
    // Records saved after it are kept; the removed ones stay removed.
    for (int i = 6; i < 17; ++i) {
      recs.push_back(std::make_unique<Rec>(i, "later" + std::to_string(i)));
      ASSERT_NE(store->Save(1, i, recs.back().get()), nullptr);
    }
    store.reset();
    auto reopened = Open(3);
    Content content = ReadContent(*reopened);
    // Six records less the three removed, plus the eleven saved as 6 to 16, make 14. The first
    // left is 3 and the last is 16.
    ASSERT_EQ(content.records.size(), 14u);
    EXPECT_EQ(std::get<1>(content.records.front()), 3);
    EXPECT_EQ(std::get<1>(content.records.back()), 16);
  }
}

TEST_F(RecordStoreFaults, ACompactionThatCanGoNeitherWayRefusesWritesAndCompletesAtTheNextLoad) {
  auto store = Open(2);
  Rec a(1, "a"), b(2, "b"), c(3, "c");
  store->Save(1, 1, &a);
  store->Save(1, 2, &b);
  store->Save(1, 3, &c);
  ASSERT_TRUE(store->Remove(&a, -1, 1));
  // The index rename and the way back both fail.
  Inject(BCStoreFileCall::Rename, 2, true);
  // Rename 1, of the data file, succeeds; renames 2 and later fail, so the new data file can
  // neither get its index nor be moved back.
  EXPECT_EQ(store->Remove(&b, -1, 1), 0);
  EXPECT_EQ(store->IsRefused(), 1);
  EXPECT_EQ(m_notices.size(), 1u);
  Rec d(4, "d");
  EXPECT_EQ(store->Save(1, 4, &d), nullptr);
  SetRecordStoreFileHook(nullptr);
  store.reset();
  auto reopened = Open(2);
  Content content = ReadContent(*reopened);
  ASSERT_EQ(content.records.size(), 1u);
  // The removal of b was reported as failed, yet the next load finishes the compaction, so c alone
  // is left.
  EXPECT_EQ(std::get<1>(content.records[0]), 3);
  EXPECT_TRUE(Leftovers().empty());
}

// Calls of each kind that fail from their n-th on (0: none fail).
int g_failFrom[5] = {};
int g_seen[5] = {};

// Both arrays are indexed by the number of the call's kind, so they need an element for each kind.
// Unlike InjectFailure, this can fail several kinds in one run, each from its own count.
bool FailFrom(BCStoreFileCall call, const char*) {
  int kind = static_cast<int>(call);
  ++g_seen[kind];
  return g_failFrom[kind] == 0 || g_seen[kind] < g_failFrom[kind];
}

// Clears both arrays before setting the new limits, so nothing carries over from an earlier case
// and a kind not listed keeps working.
void FailCalls(std::initializer_list<std::pair<BCStoreFileCall, int>> from) {
  for (int& n : g_failFrom) n = 0;
  for (int& n : g_seen) n = 0;
  for (const auto& [call, n] : from) g_failFrom[static_cast<int>(call)] = n;
  SetRecordStoreFileHook(FailFrom);
}

// A compaction that can go neither back nor forward, in a store with a
// record that fails its check; then perhaps a load that cannot rename
// either. Whatever failed, a later load has every record the store held.
TEST_F(RecordStoreFaults, ACompactionStoppedByFailuresNeverCostsARecordBesideADamagedOne) {
  struct Case {
    const char* name;
    bool noLinks;
    bool loadCannotRename;
  };
  const Case cases[] = {
      {"the index rename and the way back fail", false, false},
      {"no links, the index rename and the way back fail", true, false},
      {"then a load cannot rename", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetRecordStoreFileHook(nullptr);
    std::filesystem::remove_all(m_home.Path() + "/db");
    {
      auto store = Open(3);
      std::vector<std::unique_ptr<Rec>> recs;
      for (int i = 0; i < 6; ++i) {
        recs.push_back(std::make_unique<Rec>(i, "record " + std::to_string(i)));
        ASSERT_NE(store->Save(1, i + 1, recs.back().get()), nullptr);
      }
      ASSERT_EQ(store->Remove(recs[0].get(), -1, 1), 1);
      ASSERT_EQ(store->Remove(recs[1].get(), -1, 1), 1);
    }
    auto store = Open(3);
    BCIndexEntry* damaged = store->GetIndex().GetFirst();
    // Removed entries keep their place in the list, so four steps from record 0 reach record 4,
    // the value absent from the 2, 3 and 5 expected below.
    for (int i = 0; i < 4; ++i) damaged = damaged->m_next;
    Bytes data = ReadFile(m_base + ".dat");
    Flip(data, static_cast<std::size_t>(damaged->m_offset + 2), 5);
    // The file changes behind the open store, after its load, so the damage is there when the
    // compaction comes to this record.
    WriteFile(m_base + ".dat", data);
    // The third removal compacts.
    if (c.noLinks)
      FailCalls({{BCStoreFileCall::Link, 1}, {BCStoreFileCall::Rename, 2}});
    else
      FailCalls({{BCStoreFileCall::Rename, 2}});
    // Two steps reach record 2. Its removal is reported as failed, and the last load is expected
    // to bring the record back.
    EXPECT_EQ(store->KillEntry(store->GetIndex().GetFirst()->m_next->m_next, 1), 0);
    EXPECT_EQ(store->IsRefused(), 1);
    store.reset();
    if (c.loadCannotRename) {
      // A copy of the whole folder, names and bytes, to show that a refused load and the closing
      // of that store change nothing on disk.
      std::map<std::string, Bytes> files;
      for (const auto& entry : std::filesystem::directory_iterator(m_home.Path() + "/db"))
        files[entry.path().string()] = ReadFile(entry.path().string());
      FailCalls({{BCStoreFileCall::Rename, 1}});
      auto refused = std::make_unique<BCRecordStore>();
      refused->Open(m_base.c_str(), kOwner, 1, 3);
      EXPECT_EQ(refused->LoadIndex(), 0);
      EXPECT_EQ(refused->IsRefused(), 1);
      refused.reset();
      std::map<std::string, Bytes> after;
      for (const auto& entry : std::filesystem::directory_iterator(m_home.Path() + "/db"))
        after[entry.path().string()] = ReadFile(entry.path().string());
      EXPECT_EQ(after, files);
    }
    SetRecordStoreFileHook(nullptr);
    auto reopened = Open(3);
    EXPECT_EQ(reopened->IsRefused(), 0);
    Content content = ReadContent(*reopened);
    ASSERT_EQ(content.records.size(), 3u);
    EXPECT_EQ(std::get<1>(content.records[0]), 2);
    EXPECT_EQ(std::get<1>(content.records[1]), 3);
    EXPECT_EQ(std::get<1>(content.records[2]), 5);
    EXPECT_EQ(content.unreadable, 1);
    EXPECT_TRUE(Leftovers().empty());
  }
}

TEST_F(RecordStoreFaults, AStoreThatCannotBeSetAsideIsNeverWritten) {
  {
    auto store = Open(5);
    Rec a(1, "a");
    store->Save(1, 1, &a);
  }
  Bytes index = ReadFile(m_base + ".idx");
  // The same header byte as in the flipped stamp case above: the load fails and the store tries to
  // put its files aside, which the failing renames then prevent.
  index[7] ^= 1;
  WriteFile(m_base + ".idx", index);
  Bytes data = ReadFile(m_base + ".dat");
  Inject(BCStoreFileCall::Rename, 1, true);
  auto store = std::make_unique<BCRecordStore>();
  store->Open(m_base.c_str(), kOwner, 1, 5);
  EXPECT_EQ(store->LoadIndex(), 0);
  EXPECT_EQ(store->IsRefused(), 1);
  SetRecordStoreFileHook(nullptr);
  Rec b(2, "b");
  EXPECT_EQ(store->Save(1, 2, &b), nullptr);
  EXPECT_EQ(store->Flush(), 0);
  // Saving, flushing and deleting must all leave the files of a refused store as they are. Closing
  // it is covered too, as the files are compared after the reset.
  store->DeleteFiles();
  store.reset();
  EXPECT_EQ(ReadFile(m_base + ".idx"), index);
  EXPECT_EQ(ReadFile(m_base + ".dat"), data);
  EXPECT_EQ(m_notices.size(), 1u);
}

TEST_F(RecordStoreFaults, OffsetsNeverOverflow) {
  // A sentinel just below the largest offset: a record that would end past
  // it is refused, not wrapped.
  std::filesystem::create_directories(m_home.Path() + "/db");
  auto store = Open(5);
  Rec a(1, "a");
  ASSERT_NE(store->Save(1, 1, &a), nullptr);
  // Four bytes are left below the limit, and the text of b alone has eight, so its end cannot be
  // held in a signed 32-bit offset.
  store->GetIndex().GetSentinel()->m_offset = INT32_MAX - 4;
  Rec b(2, "bbbbbbbb");
  EXPECT_EQ(store->Save(1, 2, &b), nullptr);
  // The count includes the sentinel: one entry for a and the sentinel make 2, so the refused save
  // left no entry behind.
  EXPECT_EQ(store->GetIndex().GetCount(), 2);
}

}  // namespace
