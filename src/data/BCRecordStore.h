#pragma once
// BCRecordStore: a keyed store of serialized records in a pair of files,
// "<base>.idx" and "<base>.dat". Each record carries a check value and may be
// enciphered; the index is held whole in memory. Removed records stay in the
// data file as dead entries until their count reaches the threshold and
// they make up a quarter of the data, when the data file is rewritten
// without them.
//
// Every save and every other write has reached the files (written, not
// synced) before it returns, and each leaves the files whole whenever the
// process stops: a record's bytes go to the data file first, past the data
// or into a spot nothing points to, and then one write of the index makes
// them part of the store (its entry and the new sentinel over the old
// sentinel). A rewrite that moves a record writes, past the data, the new
// copy and after it a note naming the entry it replaces; then the new entry
// and sentinel, and then the old entry, now dead: two small writes whatever
// the size of the store. A stop between the two leaves both copies in the
// index, and the next load finds the note after the last record and lets
// the old copy die. A rewrite of the same size goes in place when the record
// lies inside one 4 KiB block of the file, which one write changes whole.
// Between BeginBatch and EndBatch (or for the life of a BCRecordBatch)
// appended records and their entries are held and written together at the
// end of the batch, the records first; until then the index file ends at an
// older sentinel, so the files hold an older, whole store. Records of a
// batch that cannot be written lose their entries, and the call that wrote
// them answers 0.
//
// Loading trusts nothing in the index: every offset must lie inside the data
// file and after the one before it. Entries that do not are dropped (a torn
// tail costs the record that was being written, a damaged stretch the
// records it covers) and the rest of the store loads. A record's entry left
// last, its sentinel torn off, ends where the record's check says. An index
// that cannot be read at all is never written over: its files are renamed
// aside ("<base>.idx.unreadable", numbered when taken), the user is told, and
// the store starts empty; when they cannot be moved the store refuses every
// write.
//
// Files are replaced by writing a new file and renaming it over the old one.
// Compaction writes the new pair aside ("<base>.dat.compact",
// "<base>.idx.compact"), keeps the old data file as "<base>.dat.precompact"
// (a second link, else a copy; without it nothing is replaced), then renames
// the data file into place and then the index. Records are copied as they
// are, those that fail their check too. When the index cannot be renamed,
// the old data file goes back and the new files are removed. A load
// completes a compaction only when its new index is not older than the live
// one and fits the data file in place whole (its end is the file's end and
// every record passes its check); otherwise the old data file comes back
// first, and then what is left of the compaction is removed. New files are
// 0600, their folder 0700.
//
// A read pass that walks the records in file order reads them ahead in one
// go and tests their checks a chunk at a time, several records side by
// side; while the caller takes the records of one window, a thread kept for
// the read-aheads of every store reads and tests the next, and what it has
// not begun when the caller gets there the caller does itself. A
// BCRecordStream takes record after record in one block. A long enciphered
// index has its keystream made on a thread of the cipher's own from the
// moment its stamp is read, while the rest of the file is read and then
// deciphered as the keystream comes. The store is used by one thread.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "data/BCFileStream.h"
#include "data/BCLargePages.h"
#include "data/BCMemoryStream.h"
#include "data/BCPtrVector.h"
#include "data/BCRecordCrypto.h"
#include "data/BCSerializable.h"

constexpr std::int32_t KEY_DEAD = -1;
constexpr int IndexEntrySize = 8;
constexpr int kIndexHeaderSize = 10;

struct BCIndexEntry {
  std::int32_t m_key = 0;
  std::int32_t m_offset = 0;
  BCSerializable* m_object = nullptr;  // not owned
  BCIndexEntry* m_prev = nullptr;
  BCIndexEntry* m_next = nullptr;
  BCIndexEntry* m_prevWithKey = nullptr;
  BCIndexEntry* m_nextWithKey = nullptr;
  // Position in file order, as in the index file.
  std::int32_t m_slot = 0;

  void Serialize(BCStream* stream, DWORD tag);
  BCIndexEntry* GetNext() const { return m_next; }
  BCIndexEntry* GetNextWithKey() const { return m_nextWithKey; }
  std::int32_t GetKey() const { return m_key; }
  BCSerializable* GetObject() const { return m_object; }
};

// The head of each key's chain, by key: open addressing in one block, for
// an index that links an entry at a time while it loads.
class BCKeyChains {
 public:
  BCIndexEntry* Find(std::int32_t key) const;
  // The key's head, made null when the key had none.
  BCIndexEntry*& At(std::int32_t key);
  void Erase(std::int32_t key);
  void Clear();
  // Room for n keys without growing.
  void Reserve(std::size_t n);

 private:
  struct Slot {
    std::int32_t key = 0;
    BCIndexEntry* head = nullptr;  // null: the slot is free
  };
  std::size_t Home(std::int32_t key) const;
  void Grow(std::size_t slots);
  std::vector<Slot> m_slots;
  std::size_t m_used = 0;
};

class BCRecordIndex {
 public:
  BCRecordIndex() = default;
  ~BCRecordIndex() { Clear(); }
  BCRecordIndex(const BCRecordIndex&) = delete;
  BCRecordIndex& operator=(const BCRecordIndex&) = delete;

  void SetEnciphered(int flag) { m_enciphered = flag; }
  int HasKey(std::int32_t key) const { return FindChain(key) != nullptr; }
  int CountKey(std::int32_t key) const;
  BCIndexEntry* FirstOfKey(std::int32_t key) const;
  // File order: GetFirst(), then each entry's m_next, up to the sentinel.
  BCIndexEntry* GetFirst() const { return m_first; }
  BCIndexEntry* GetSentinel() const { return m_last; }
  std::int32_t GetCount() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }

  // The head of the key's chain, or null.
  BCIndexEntry* FindChain(std::int32_t key) const;
  // The key's live entry whose object this is (of several, the last in
  // file order; the sentinel never counts), or null.
  BCIndexEntry* FindObject(std::int32_t key, const BCSerializable* object);
  // Gives the entry the object its record was read into. Non-null objects
  // go to entries this way (or by Rekey), so that FindObject knows them.
  void Attach(BCIndexEntry* entry, BCSerializable* object);
  void LinkKey(BCIndexEntry* entry);
  void UnlinkKey(BCIndexEntry* entry);
  void Rekey(BCIndexEntry* entry, std::int32_t key, BCSerializable* object);
  void Append(BCIndexEntry* entry);
  void Unlink(BCIndexEntry* entry);
  int KillKey(std::int32_t key);
  void DropDead();
  void Clear();
  // A new entry: one given back before, else the next of the index's blocks
  // of entries (the one ReserveEntries made, then ever larger ones).
  // FreeEntry gives back one that is out of the list; the blocks go whole
  // at Clear.
  BCIndexEntry* NewEntry();
  void FreeEntry(BCIndexEntry* entry);
  // One block for the next n entries of an empty index (an index read whole).
  void ReserveEntries(std::size_t n);
  // Number of dead entries.
  int CountDead() const;
  // Gives every entry its position in file order.
  void Renumber();
  // Entries FindObject has visited walking key chains, since the index was made.
  std::int64_t GetChainSteps() const { return m_chainSteps; }

  BYTE m_stamp[kStampSize] = {};
  int m_enciphered = 0;
  // Chain heads by key.
  BCKeyChains m_chains;
  std::int32_t m_count = 0;
  BCIndexEntry* m_first = nullptr;
  BCIndexEntry* m_last = nullptr;
  // Read from a file of data version 103 or below: always written whole.
  int m_oldFormat = 0;

 private:
  // Large blocks lie in pages of their own, which the system may make huge:
  // an index of a million entries is then a few dozen faults, not thousands.
  // A block is never resized, so its entries stay where they are; its room
  // is not cleared first, each entry is made as NewEntry hands it out.
  class Block {
   public:
    explicit Block(std::size_t n) : m_room(BCLargePageAllocator<BCIndexEntry>().allocate(n)), m_size(n) {}
    ~Block() {
      if (m_room) BCLargePageAllocator<BCIndexEntry>().deallocate(m_room, m_size);
    }
    Block(Block&& other) noexcept : m_room(std::exchange(other.m_room, nullptr)), m_size(other.m_size) {}
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    Block& operator=(Block&&) = delete;
    BCIndexEntry* Make(std::size_t i) { return ::new (static_cast<void*>(m_room + i)) BCIndexEntry(); }

   private:
    BCIndexEntry* m_room;
    std::size_t m_size;
  };
  static_assert(std::is_trivially_destructible_v<BCIndexEntry>, "a block's entries need no destroying");
  std::vector<Block> m_blocks;
  // Of the last block.
  std::size_t m_blockSize = 0;
  std::size_t m_blockUsed = 0;
  // Entries given back, linked by m_next.
  BCIndexEntry* m_free = nullptr;

  // Entries by their objects, made once a search has walked a long chain:
  // then a rewrite finds its entry at once, however many records its key
  // has. A hint: a hit counts only when the entry still holds the object
  // under the key, and a miss walks the chain. Open addressing, never
  // emptied but at Clear; filling up remakes it from the live entries.
  struct ObjectSlot {
    const BCSerializable* object = nullptr;
    BCIndexEntry* entry = nullptr;
  };
  std::vector<ObjectSlot> m_byObject;
  std::size_t m_byObjectUsed = 0;
  ObjectSlot* ProbeObject(const BCSerializable* object);
  // read: the entry's record was read into the object (Attach).
  void NoteObject(BCIndexEntry* entry, bool read);
  void BuildObjects();
  // The same for the objects that came in rising order of address (records
  // loaded into one array, or into objects made one after the other): a
  // sorted run, searched by a guess from the address, that a load fills as
  // it goes for no more than a store per record. Also a hint; objects that
  // came out of order are found as above.
  std::vector<ObjectSlot, BCLargePageAllocator<ObjectSlot>> m_ordered;
  std::int64_t m_chainSteps = 0;
  const ObjectSlot* FindOrdered(const BCSerializable* object) const;
  void NoteOrdered(BCIndexEntry* entry, bool read);
};

// A stream for one record after another that keeps its block: only the
// record it holds is readable, and a longer one grows the block.
class BCRecordStream : public BCMemoryStream {
 public:
  // Room for an n-byte record, readable from 0 to n (the bytes as they were).
  BYTE* Hold(std::int32_t n);

 private:
  std::int32_t m_held = 0;
  // The block and capacity as Hold left them: writes may have changed both.
  BYTE* m_heldBuffer = nullptr;
  std::int32_t m_heldCapacity = 0;
};

class BCRecordStore {
 public:
  BCRecordStore();
  ~BCRecordStore();
  BCRecordStore(const BCRecordStore&) = delete;
  BCRecordStore& operator=(const BCRecordStore&) = delete;

  void Open(const char* basePath, std::uint32_t keyNumber, int enciphered, int threshold);
  int IsOpen() const { return m_dataPath != nullptr && m_indexPath != nullptr; }
  int LoadIndex();
  int BeginRead();
  void EndRead();
  int ReadRecord(BCIndexEntry* entry, BCMemoryStream& stream);
  int ReadRecord(BCIndexEntry* entry, BCRecordStream& stream);
  int LoadObject(BCIndexEntry* entry, BCSerializable* object);
  BCIndexEntry* Save(int appendOnly, std::int32_t key, BCSerializable* object);
  int Remove(BCSerializable* object, std::int32_t key, int save);
  int RemoveKey(std::int32_t key);
  int Flush();
  // Groups the appends until the matching EndBatch (batches nest; the
  // outermost one writes). EndBatch answers whether everything held reached
  // the files.
  void BeginBatch() { ++m_batch; }
  int EndBatch();
  // Writes what a batch holds so far (also done by Close, LoadIndex, a read
  // of a held record and every whole write of the index).
  int FlushTail();
  int Compact();
  int KillEntry(BCIndexEntry* entry, int save);
  void DeleteFiles();
  void SaveSingle(const char* path, BCSerializable* object, int enciphered);
  int LoadSingle(const char* path, BCSerializable* object, int enciphered);
  void Close();

  BCRecordIndex& GetIndex() { return m_index; }
  int HasKey(std::int32_t key) const { return m_index.HasKey(key); }
  int CountKey(std::int32_t key) const { return m_index.CountKey(key); }
  BCIndexEntry* FirstOfKey(std::int32_t key) const { return m_index.FirstOfKey(key); }
  const char* GetDataPath() const { return m_dataPath; }
  const char* GetIndexPath() const { return m_indexPath; }
  std::int32_t GetDeadCount() const { return m_dead; }
  int IsEnciphered() const { return m_enciphered; }
  // 1 when the store keeps its files unwritten: they could not be read and
  // could not be moved aside, or a compaction could not be undone.
  int IsRefused() const { return m_refused; }
  // 1 the first time the entry's record is found unreadable since the index
  // was loaded: loaders report such records once and leave them in place.
  int NoteUnreadable(BCIndexEntry* entry);

  int m_enciphered = 0;
  BYTE m_cipherKey[kCipherKeySize] = {};
  char* m_dataPath = nullptr;
  char* m_indexPath = nullptr;
  BCFileStream m_read;
  std::int32_t m_dead = 0;
  std::int32_t m_threshold = 0;
  // Bytes of the records counted in m_dead.
  std::int64_t m_deadBytes = 0;
  BCRecordIndex m_index;

 private:
  int WriteIndex();
  int WriteEntries(BCIndexEntry* first, std::int32_t to);
  void SettleRewrite(std::int64_t dataSize);
  // Starts the keystream of the index whose header (version and stamp) this
  // is, size bytes long.
  void PrepareIndexKeystream(const BYTE* header, std::size_t size);
  template <class Room>
  int ReadInto(BCIndexEntry* entry, Room room);
  std::vector<BYTE> IndexBytes(const std::vector<std::pair<std::int32_t, std::int32_t>>& entries);
  int WriteChanges();
  void MarkChanged(BCIndexEntry* entry);
  int CompactOrWrite();
  int CompactOrWriteIfDue();
  bool CompactionDue() const;
  void CountDeath(BCIndexEntry* entry);
  int FlushData();
  BCIndexEntry* AddRecord(std::int32_t key, std::int32_t length, BCSerializable* object);
  int WriteNewData(BCMemoryStream& stream);
  BCIndexEntry* RewriteRecord(BCIndexEntry* entry, std::int32_t key, BCSerializable* object);
  int RewriteInPlace(BCIndexEntry* entry, BCMemoryStream& stream);
  BCIndexEntry* AppendRecord(std::int32_t key, BCSerializable* object, BCMemoryStream& stream, BCIndexEntry* replacing,
                             bool checked = true);
  // Without check, the record's last four bytes are held for it.
  bool SerializeRecord(BCSerializable* object, BCMemoryStream& stream, bool check = true);
  void SealPending();
  void DropPending();
  bool RecoverCompaction();
  bool CompactionFits(const std::string& compactIndex, const std::string& data);
  void SetAside();
  void Refuse(UINT textId);
  void ResetIndex();
  void ReopenReadStream();
  struct Prefetch;
  void StartPrefetch(BCIndexEntry* from);
  void DropPrefetch();
  std::unique_ptr<Prefetch> m_prefetch;
  bool m_prefetchTried = false;
  BCIndexEntry* m_lastRead = nullptr;
  int m_inOrder = 0;
  int OpenWriter(int* fd, const char* winPath);
  void CloseWriters();
  bool EnsureFolder();
  bool m_folderReady = false;

  BCCipher m_cipher;
  // The two paths as the host names them.
  std::string m_hostData;
  std::string m_hostIndex;
  int m_dataFd = -1;
  // Entries of the index file as written; appended ones follow in groups.
  std::int32_t m_onDisk = 0;
  // Appended records not yet written, from m_pendingFrom in the data file.
  std::vector<BYTE> m_pendingData;
  std::int32_t m_pendingFrom = 0;
  // Held records whose checks are still to be made (and then enciphered),
  // all together, several side by side: where each starts in m_pendingData
  // and the length of its body.
  std::vector<std::pair<std::size_t, std::size_t>> m_unchecked;
  std::int32_t m_readSize = 0;
  std::int32_t m_readPos = -1;
  int m_indexFd = -1;
  int m_batch = 0;
  int m_refused = 0;
  // The one entry before the on-disk sentinel changed since the index file
  // was written (-1: none), or more than one (written whole then).
  std::int32_t m_changedSlot = -1;
  BCIndexEntry* m_changedEntry = nullptr;
  bool m_changedMany = false;
  // The entry a rewrite just replaced, its note written after the new copy.
  BCIndexEntry* m_noted = nullptr;
  BCRecordStream m_record;
  BCMemoryStream m_saving;
  std::vector<std::int32_t> m_unreadable;
};

// A batch for the life of a scope.
class BCRecordBatch {
 public:
  explicit BCRecordBatch(BCRecordStore& store) : m_store(store) { m_store.BeginBatch(); }
  ~BCRecordBatch() { m_store.EndBatch(); }
  BCRecordBatch(const BCRecordBatch&) = delete;
  BCRecordBatch& operator=(const BCRecordBatch&) = delete;

 private:
  BCRecordStore& m_store;
};

// Deletes "<base>.dat" and "<base>.idx".
void DeleteStoreFiles(const char* basePath);

// The store's calls that change files, as a test hook sees them. A hook
// that answers false makes the call fail as an I/O error would.
enum class BCStoreFileCall { Create, Write, Rename, Link, Unlink };
using BCStoreFileHook = bool (*)(BCStoreFileCall call, const char* hostPath);
void SetRecordStoreFileHook(BCStoreFileHook hook);

// The store's notices to the user (string ids; the texts take the store's
// index path and, for the first, the name its files were kept under).
constexpr UINT kTextStoreSetAside = 64810;
constexpr UINT kTextStoreUnreadable = 64811;
constexpr UINT kTextStoreNotWritten = 64812;
constexpr UINT kTextUnreadableRecords = 64813;
void ReportStoreNotice(UINT textId, const char* path, const char* aside);

// Tells the user that count records of the store could not be read and
// were left in its files.
void ReportUnreadableRecords(const BCRecordStore& store, int count);
