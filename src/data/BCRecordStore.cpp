#include "data/BCRecordStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include "data/BCLargePages.h"
#include "data/BCUtil.h"
#include "platform/system/WinFiles.h"

namespace {

std::atomic<BCStoreFileHook> g_fileHook{nullptr};

std::string Host(const char* winPath) { return platform::HostPath(winPath); }

bool Exists(const std::string& hostPath) {
  struct stat st;
  return ::stat(hostPath.c_str(), &st) == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat x, y;
  return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

bool SizeOf(const std::string& hostPath, std::int64_t* size) {
  struct stat st;
  if (::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *size = st.st_size;
  return true;
}

// Whether the hook lets a call that changes a file go ahead.
bool Allowed(BCStoreFileCall call, const std::string& hostPath) {
  BCStoreFileHook hook = g_fileHook.load(std::memory_order_acquire);
  if (hook && !hook(call, hostPath.c_str())) {
    errno = EIO;
    return false;
  }
  return true;
}

bool WriteAll(int fd, const void* data, std::size_t n, off_t offset, const std::string& hostPath) {
  if (!Allowed(BCStoreFileCall::Write, hostPath)) return false;
  const BYTE* p = static_cast<const BYTE*>(data);
  while (n > 0) {
    ssize_t done = offset < 0 ? ::write(fd, p, n) : ::pwrite(fd, p, n, offset);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    p += done;
    n -= static_cast<std::size_t>(done);
    if (offset >= 0) offset += done;
  }
  return true;
}

bool RenameFile(const std::string& from, const std::string& to) {
  return Allowed(BCStoreFileCall::Rename, to) && ::rename(from.c_str(), to.c_str()) == 0;
}

// Removes a file that is there; one that is not needs no call.
bool UnlinkFile(const std::string& hostPath) {
  if (!Exists(hostPath)) return true;
  return Allowed(BCStoreFileCall::Unlink, hostPath) && ::unlink(hostPath.c_str()) == 0;
}

bool LinkFile(const std::string& from, const std::string& to) {
  return Allowed(BCStoreFileCall::Link, to) && ::link(from.c_str(), to.c_str()) == 0;
}

// Writes a whole new file under tmpPath, for the caller to rename.
bool WriteNewFile(const std::string& tmpPath, const void* data, std::size_t n, bool sync) {
  if (!Allowed(BCStoreFileCall::Create, tmpPath)) return false;
  int fd = ::open(tmpPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = (n == 0 || WriteAll(fd, data, n, -1, tmpPath)) && (!sync || ::fsync(fd) == 0);
  ok = (::close(fd) == 0) && ok;
  if (!ok) UnlinkFile(tmpPath);
  return ok;
}

std::string TempPath(const std::string& hostPath) { return hostPath + ".tmp"; }

bool ReplaceFile(const std::string& hostPath, const void* data, std::size_t n, bool sync) {
  std::string tmp = TempPath(hostPath);
  if (!WriteNewFile(tmp, data, n, sync)) return false;
  if (!RenameFile(tmp, hostPath)) {
    UnlinkFile(tmp);
    return false;
  }
  return true;
}

bool ReadWholeFile(const std::string& hostPath, std::vector<BYTE>* out) {
  std::FILE* f = std::fopen(hostPath.c_str(), "rb");
  if (!f) return false;
  out->clear();
  BYTE buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->insert(out->end(), buffer, buffer + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Reads exactly n bytes of the open file from the offset, in one go where it can.
bool ReadAt(int fd, BYTE* out, std::size_t n, off_t offset) {
  std::size_t done = 0;
  while (done < n) {
    ssize_t got = ::pread(fd, out + done, n - done, offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done == n;
}

bool ReadExactly(const std::string& hostPath, BYTE* out, std::size_t n, off_t offset = 0) {
  int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool read = ReadAt(fd, out, n, offset);
  ::close(fd);
  return read;
}

void PutInt(BYTE* p, std::int32_t v) {
  std::uint32_t u = static_cast<std::uint32_t>(v);
  p[0] = static_cast<BYTE>(u);
  p[1] = static_cast<BYTE>(u >> 8);
  p[2] = static_cast<BYTE>(u >> 16);
  p[3] = static_cast<BYTE>(u >> 24);
}

DWORD GetDword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}

// Records a batch holds in memory before they go ahead to the data file.
constexpr std::size_t kBatchHeld = 1 << 20;
// One write inside a block of this size changes it whole, also when the
// process is killed in the middle of the call.
constexpr std::int64_t kWholeBlock = 4096;
// Index files beyond this size are not this store's.
constexpr std::int64_t kLargestIndex = 0x7FFFFFF0;
// A record whose end a torn index lost is looked for this far.
constexpr std::int64_t kLongestMendedRecord = 1 << 20;

// The note a rewrite that moves a record leaves after the new copy, in the
// store's form (enciphered or not) and over before the next record goes
// there: a mark, the replaced entry's offset, the key, the copy's offset and
// length, and the check of those.
constexpr std::size_t kNoteSize = 24;
constexpr std::int32_t kNoteMark = 0x4D564F52;

struct RewriteNote {
  std::int32_t replaced = 0;
  std::int32_t key = 0;
  std::int32_t copy = 0;
  std::int32_t length = 0;
};

void PutNote(BYTE* p, const RewriteNote& note);
bool GetNote(const BYTE* p, RewriteNote* note);

std::string CompactIndexPath(const std::string& hostIndex) { return hostIndex + ".compact"; }
std::string CompactDataPath(const std::string& hostData) { return hostData + ".compact"; }
std::string PrecompactDataPath(const std::string& hostData) { return hostData + ".precompact"; }

// XORs the keystream over n bytes (the two never overlap). Compiled once
// for the processor the build assumes and, on x86, once more for AVX2, whose
// wider registers take a record's bytes in half the steps.
__attribute__((always_inline)) inline void XorBytes(BYTE* __restrict__ bytes, const BYTE* __restrict__ keystream, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) bytes[i] ^= keystream[i];
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void XorBytesWide(BYTE* __restrict__ bytes, const BYTE* __restrict__ keystream,
                                                  std::size_t n) {
  XorBytes(bytes, keystream, n);
}
#endif

void XorKeystream(BYTE* __restrict__ bytes, const BYTE* __restrict__ keystream, std::size_t n) {
#if defined(__x86_64__) || defined(__i386__)
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) return XorBytesWide(bytes, keystream, n);
#endif
  XorBytes(bytes, keystream, n);
}

// Tests a record's check as stored or deciphered (deciphered first in an
// enciphered store, where most records are), leaving the bytes in the form
// that matched.
bool VerifyRecord(BYTE* bytes, std::size_t length, const BYTE* keystream, bool enciphered) {
  if (length < 4) return false;
  std::size_t body = length - 4;
  ++RecordsCheckedAlone();
  auto matches = [&] { return ComputeCheck(bytes, body) == GetDword(bytes + body); };
  auto flip = [&] { XorKeystream(bytes, keystream, length); };
  if (enciphered) flip();
  if (matches()) return true;
  flip();
  return matches();
}

// An index file read into memory and checked against its data file.
struct ParsedIndex {
  BYTE stamp[kStampSize] = {};
  bool oldFormat = false;
  // Kept entries in file order; the last closes it with key 0.
  std::vector<std::pair<std::int32_t, std::int32_t>, BCLargePageAllocator<std::pair<std::int32_t, std::int32_t>>> entries;
  std::int32_t fileEntries = 0;
  // The file holds exactly these entries: nothing dropped, nothing trailing.
  bool exact = true;
  // The key the file gives the last entry kept. A sentinel's is 0: any
  // other live key makes it a record whose end went with a torn tail.
  std::int32_t tailKey = 0;
};

// Of the entries in file order, those whose offsets lie inside the data file
// and rise strictly: the longest such run, so that a damaged entry costs
// only the records around it. Ties keep the later entry.
std::vector<std::int32_t> RisingEntries(const std::vector<std::int32_t>& offsets, std::int64_t dataSize) {
  std::vector<std::int32_t> tails, previous(offsets.size(), -1);
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    std::int32_t o = offsets[i];
    if (o < 0 || o > dataSize) continue;
    auto at = std::lower_bound(tails.begin(), tails.end(), o,
                               [&](std::int32_t t, std::int32_t value) { return offsets[static_cast<std::size_t>(t)] < value; });
    std::size_t p = static_cast<std::size_t>(at - tails.begin());
    previous[i] = p > 0 ? tails[p - 1] : -1;
    if (p == tails.size())
      tails.push_back(static_cast<std::int32_t>(i));
    else
      tails[p] = static_cast<std::int32_t>(i);
  }
  std::vector<std::int32_t> kept(tails.size());
  for (std::int32_t i = tails.empty() ? -1 : tails.back(), n = static_cast<std::int32_t>(tails.size()); i >= 0;
       i = previous[static_cast<std::size_t>(i)])
    kept[static_cast<std::size_t>(--n)] = i;
  return kept;
}

// False when the file is no index of this store (too short for its header,
// or a stamp copy that differs: a wrong key or a damaged header).
bool ParseIndexBytes(BYTE* bytes, std::size_t size, bool enciphered, BCCipher& cipher, std::int64_t dataSize,
                     ParsedIndex* out) {
  if (size < static_cast<std::size_t>(kIndexHeaderSize)) return false;
  WORD version = static_cast<WORD>(bytes[0] | (bytes[1] << 8));
  std::memcpy(out->stamp, bytes + 2, kStampSize);
  out->oldFormat = version <= 103;
  const bool deciphered = enciphered || out->oldFormat;
  if (deciphered) cipher.ApplyAt(out->stamp, 0, bytes + 6, kStampSize);
  if (std::memcmp(bytes + 6, out->stamp, kStampSize) != 0) return false;
  std::size_t count = (size - kIndexHeaderSize) / IndexEntrySize;
  out->fileEntries = static_cast<std::int32_t>(count);
  out->exact = (size - kIndexHeaderSize) % IndexEntrySize == 0;
  BYTE* p = bytes + kIndexHeaderSize;
  out->entries.reserve(count);
  bool rising = true;
  // A piece at a time, so that a keystream still being made is taken as it comes.
  constexpr std::size_t kPiece = 8192;
  for (std::size_t from = 0; from < count; from += kPiece) {
    std::size_t to = std::min(count, from + kPiece);
    if (deciphered)
      cipher.ApplyAt(out->stamp, kStampSize + from * IndexEntrySize, p + from * IndexEntrySize,
                     (to - from) * IndexEntrySize);
    for (std::size_t i = from; i < to; ++i) {
      auto offset = static_cast<std::int32_t>(GetDword(p + i * IndexEntrySize + 4));
      if (offset < 0 || offset > dataSize || (i > 0 && offset <= out->entries.back().second)) rising = false;
      out->entries.emplace_back(static_cast<std::int32_t>(GetDword(p + i * IndexEntrySize)), offset);
    }
  }
  std::size_t rest = size - kIndexHeaderSize - count * IndexEntrySize;
  if (deciphered && rest) cipher.ApplyAt(out->stamp, kStampSize + count * IndexEntrySize, p + count * IndexEntrySize, rest);
  if (!rising) {
    out->exact = false;
    std::vector<std::int32_t> offsets(count);
    for (std::size_t i = 0; i < count; ++i) offsets[i] = out->entries[i].second;
    decltype(out->entries) kept;
    for (std::int32_t i : RisingEntries(offsets, dataSize)) kept.push_back(out->entries[static_cast<std::size_t>(i)]);
    out->entries = std::move(kept);
  }
  if (out->entries.empty()) return true;
  out->tailKey = out->entries.back().first;
  // The last entry closes the file order, whatever key a torn write left it.
  if (out->tailKey != 0) {
    out->entries.back().first = 0;
    out->exact = false;
  }
  return true;
}

// The end of the record at the last kept entry of a torn index, found by its
// check (as stored or deciphered) in the data file: then that record is kept
// and only what was written after it is lost. A last entry of key 0 stays
// the sentinel: it may be one, and a record found after it could belong to
// another key.
void MendTornTail(ParsedIndex* parsed, const std::string& hostData, std::int64_t dataSize, BCCipher& cipher,
                  bool enciphered) {
  if (parsed->entries.empty() || parsed->tailKey == 0 || parsed->tailKey == KEY_DEAD) return;
  std::int32_t at = parsed->entries.back().second;
  std::int64_t span = std::min(dataSize - at, kLongestMendedRecord);
  if (span < 4) return;
  std::vector<BYTE> stored(static_cast<std::size_t>(span));
  if (!ReadExactly(hostData, stored.data(), stored.size(), at)) return;
  std::vector<BYTE> deciphered = stored;
  cipher.Apply(parsed->stamp, deciphered.data(), deciphered.size());
  // Most records of an enciphered store are enciphered; the other form
  // counts only when it ends sooner.
  const std::vector<BYTE>& likely = enciphered ? deciphered : stored;
  const std::vector<BYTE>& other = enciphered ? stored : deciphered;
  std::size_t length = CheckedLength(likely.data(), likely.size());
  std::size_t sooner = CheckedLength(other.data(), length ? length - 1 : other.size());
  if (sooner) length = sooner;
  if (!length) return;
  parsed->entries.back().first = parsed->tailKey;
  parsed->entries.emplace_back(0, at + static_cast<std::int32_t>(length));
}

void PutNote(BYTE* p, const RewriteNote& note) {
  PutInt(p, kNoteMark);
  PutInt(p + 4, note.replaced);
  PutInt(p + 8, note.key);
  PutInt(p + 12, note.copy);
  PutInt(p + 16, note.length);
  PutInt(p + 20, static_cast<std::int32_t>(ComputeCheck(p, 20)));
}

bool GetNote(const BYTE* p, RewriteNote* note) {
  if (static_cast<std::int32_t>(GetDword(p)) != kNoteMark || ComputeCheck(p, 20) != GetDword(p + 20)) return false;
  note->replaced = static_cast<std::int32_t>(GetDword(p + 4));
  note->key = static_cast<std::int32_t>(GetDword(p + 8));
  note->copy = static_cast<std::int32_t>(GetDword(p + 12));
  note->length = static_cast<std::int32_t>(GetDword(p + 16));
  return true;
}

}  // namespace

BYTE* BCRecordStream::Hold(std::int32_t n) {
  if (n < 0) ThrowStreamFailure();
  if (m_buffer != m_heldBuffer || m_capacity != m_heldCapacity) m_held = m_capacity;
  if (n > m_held) {
    BYTE* block = static_cast<BYTE*>(std::realloc(m_buffer, static_cast<std::size_t>(n)));
    if (!block) ThrowStreamFailure();
    m_buffer = block;
    m_held = n;
  }
  m_capacity = n;
  m_position = 0;
  m_heldBuffer = m_buffer;
  m_heldCapacity = n;
  return m_buffer;
}

void SetRecordStoreFileHook(BCStoreFileHook hook) { g_fileHook.store(hook, std::memory_order_release); }

// ---- index entries and the index ------------------------------------------

void BCIndexEntry::Serialize(BCStream* stream, DWORD tag) {
  if (tag == TAG_WRIT) {
    stream->WriteInt(m_key);
    stream->WriteInt(m_offset);
  } else {
    m_key = stream->ReadInt();
    m_offset = stream->ReadInt();
  }
}

std::size_t BCKeyChains::Home(std::int32_t key) const {
  std::uint64_t h = static_cast<std::uint32_t>(key) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(h >> 32) & (m_slots.size() - 1);
}

BCIndexEntry* BCKeyChains::Find(std::int32_t key) const {
  if (m_slots.empty()) return nullptr;
  std::size_t mask = m_slots.size() - 1;
  for (std::size_t i = Home(key);; i = (i + 1) & mask) {
    const Slot& slot = m_slots[i];
    if (!slot.head) return nullptr;
    if (slot.key == key) return slot.head;
  }
}

BCIndexEntry*& BCKeyChains::At(std::int32_t key) {
  if ((m_used + 1) * 2 > m_slots.size()) Grow(std::max<std::size_t>(16, m_slots.size() * 2));
  std::size_t mask = m_slots.size() - 1;
  std::size_t i = Home(key);
  while (m_slots[i].head && m_slots[i].key != key) i = (i + 1) & mask;
  Slot& slot = m_slots[i];
  if (!slot.head) {
    // Taken as soon as the caller gives it its head.
    ++m_used;
    slot.key = key;
  }
  return slot.head;
}

void BCKeyChains::Erase(std::int32_t key) {
  if (m_slots.empty()) return;
  std::size_t mask = m_slots.size() - 1;
  std::size_t i = Home(key);
  while (m_slots[i].head && m_slots[i].key != key) i = (i + 1) & mask;
  if (!m_slots[i].head) return;
  --m_used;
  m_slots[i] = Slot();
  // Keys after the gap that their search would no longer reach move back into it.
  for (std::size_t gap = i, j = (i + 1) & mask; m_slots[j].head; j = (j + 1) & mask) {
    std::size_t home = Home(m_slots[j].key);
    if (((j - home) & mask) >= ((j - gap) & mask)) {
      m_slots[gap] = m_slots[j];
      m_slots[j] = Slot();
      gap = j;
    }
  }
}

void BCKeyChains::Clear() {
  m_slots = {};
  m_used = 0;
}

void BCKeyChains::Reserve(std::size_t n) {
  std::size_t slots = 16;
  while (slots < n * 2) slots *= 2;
  if (slots > m_slots.size()) Grow(slots);
}

void BCKeyChains::Grow(std::size_t slots) {
  std::vector<Slot> old = std::move(m_slots);
  m_slots.assign(slots, Slot());
  std::size_t mask = slots - 1;
  for (const Slot& slot : old) {
    if (!slot.head) continue;
    std::size_t i = Home(slot.key);
    while (m_slots[i].head) i = (i + 1) & mask;
    m_slots[i] = slot;
  }
}

BCIndexEntry* BCRecordIndex::FindChain(std::int32_t key) const {
  return m_chains.Find(key);
}

int BCRecordIndex::CountKey(std::int32_t key) const {
  int n = 0;
  for (BCIndexEntry* e = FirstOfKey(key); e; e = e->m_nextWithKey) ++n;
  return n;
}

BCIndexEntry* BCRecordIndex::FirstOfKey(std::int32_t key) const { return FindChain(key); }

void BCRecordIndex::LinkKey(BCIndexEntry* entry) {
  BCIndexEntry*& head = m_chains.At(entry->m_key);
  entry->m_prevWithKey = nullptr;
  entry->m_nextWithKey = head;
  if (head) head->m_prevWithKey = entry;
  head = entry;
}

void BCRecordIndex::UnlinkKey(BCIndexEntry* entry) {
  if (entry->m_prevWithKey) {
    entry->m_prevWithKey->m_nextWithKey = entry->m_nextWithKey;
  } else {
    if (m_chains.Find(entry->m_key) == entry) {
      if (entry->m_nextWithKey)
        m_chains.At(entry->m_key) = entry->m_nextWithKey;
      else
        m_chains.Erase(entry->m_key);
    }
  }
  if (entry->m_nextWithKey) entry->m_nextWithKey->m_prevWithKey = entry->m_prevWithKey;
  entry->m_prevWithKey = entry->m_nextWithKey = nullptr;
}

void BCRecordIndex::Rekey(BCIndexEntry* entry, std::int32_t key, BCSerializable* object) {
  UnlinkKey(entry);
  entry->m_key = key;
  entry->m_object = object;
  LinkKey(entry);
  if (object) NoteObject(entry, false);
}

void BCRecordIndex::Attach(BCIndexEntry* entry, BCSerializable* object) {
  entry->m_object = object;
  if (object) NoteObject(entry, true);
}

BCIndexEntry* BCRecordIndex::FindObject(std::int32_t key, const BCSerializable* object) {
  if (!object) return nullptr;
  if (const ObjectSlot* hint = FindOrdered(object)) {
    BCIndexEntry* e = hint->entry;
    if (e->m_object == object && e->m_key == key && e != m_last) return e;
  }
  if (!m_byObject.empty()) {
    const ObjectSlot* hint = ProbeObject(object);
    BCIndexEntry* e = hint->entry;
    if (hint->object == object && e->m_object == object && e->m_key == key && e != m_last) return e;
  }
  // A chain runs from the last entry in file order to the first.
  constexpr int kLongWalk = 64;
  int walked = 0;
  BCIndexEntry* found = nullptr;
  for (BCIndexEntry* e = FindChain(key); e && !found; e = e->m_nextWithKey, ++walked)
    if (e->m_object == object && e != m_last) found = e;
  m_chainSteps += walked;
  if (walked > kLongWalk && m_byObject.empty()) BuildObjects();
  return found;
}

BCRecordIndex::ObjectSlot* BCRecordIndex::ProbeObject(const BCSerializable* object) {
  std::size_t mask = m_byObject.size() - 1;
  std::uint64_t bits = reinterpret_cast<std::uintptr_t>(object) >> 3;
  std::size_t i = static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  while (m_byObject[i].object && m_byObject[i].object != object) i = (i + 1) & mask;
  return &m_byObject[i];
}

namespace {

std::uintptr_t AddressOf(const BCSerializable* object) { return reinterpret_cast<std::uintptr_t>(object); }

}  // namespace

// Objects of one array, or made one after the other, lie about evenly
// apart: a guess from the address lands on or next to the object, where
// halving a run of a million would miss the cache some twenty times. A few
// guesses that do not close in hand over to halving.
const BCRecordIndex::ObjectSlot* BCRecordIndex::FindOrdered(const BCSerializable* object) const {
  if (m_ordered.empty()) return nullptr;
  const std::uintptr_t a = AddressOf(object);
  std::size_t low = 0, high = m_ordered.size() - 1;
  constexpr int kGuesses = 4;
  for (int guess = 0; guess < kGuesses && low <= high; ++guess) {
    std::uintptr_t from = AddressOf(m_ordered[low].object), to = AddressOf(m_ordered[high].object);
    if (a < from || a > to) return nullptr;
    std::size_t at = to == from ? low
                                : low + static_cast<std::size_t>(static_cast<double>(a - from) / static_cast<double>(to - from) *
                                                                 static_cast<double>(high - low));
    at = std::min(at, high);
    std::uintptr_t there = AddressOf(m_ordered[at].object);
    if (there == a) return &m_ordered[at];
    if (there < a) {
      low = at + 1;
    } else {
      if (at == 0) return nullptr;
      high = at - 1;
    }
  }
  if (low > high) return nullptr;
  auto first = m_ordered.begin() + static_cast<std::ptrdiff_t>(low);
  auto last = m_ordered.begin() + static_cast<std::ptrdiff_t>(high) + 1;
  auto at = std::lower_bound(first, last, a, [](const ObjectSlot& slot, std::uintptr_t x) { return AddressOf(slot.object) < x; });
  return at != last && at->object == object ? &*at : nullptr;
}

// Of two entries with the object, the later in file order stands (as in
// NoteObject). Only objects records were read into join it (saves keep the
// objects it holds up to date): a batch of appends pays nothing for it. It
// holds no more than twice the entries: objects that come after that are
// left to the other ways.
void BCRecordIndex::NoteOrdered(BCIndexEntry* entry, bool read) {
  const BCSerializable* object = entry->m_object;
  if (m_ordered.empty() || AddressOf(m_ordered.back().object) < AddressOf(object)) {
    if (!read) return;
    constexpr std::size_t kFewest = 1024;
    std::size_t most = static_cast<std::size_t>(m_count) * 2 + kFewest;
    if (m_ordered.size() >= most) return;
    if (m_ordered.empty()) m_ordered.reserve(static_cast<std::size_t>(m_count) + 1);
    m_ordered.push_back({object, entry});
    return;
  }
  // An object read into again and again (a loader's one object for every
  // record) is the last in the run: no search.
  auto* slot = m_ordered.back().object == object ? &m_ordered.back() : const_cast<ObjectSlot*>(FindOrdered(object));
  if (!slot) return;
  const BCIndexEntry* held = slot->entry;
  if (!(held->m_object == object && held->m_key != KEY_DEAD && held->m_slot > entry->m_slot)) slot->entry = entry;
}

// Of two entries with the object, the later in file order stands, as the
// walk of a chain finds it first.
void BCRecordIndex::NoteObject(BCIndexEntry* entry, bool read) {
  NoteOrdered(entry, read);
  if (m_byObject.empty()) return;
  ObjectSlot* slot = ProbeObject(entry->m_object);
  if (!slot->object) {
    if ((m_byObjectUsed + 1) * 2 > m_byObject.size()) {
      BuildObjects();
      slot = ProbeObject(entry->m_object);
      if (slot->object) {
        if (slot->entry->m_slot <= entry->m_slot) slot->entry = entry;
        return;
      }
    }
    ++m_byObjectUsed;
    *slot = {entry->m_object, entry};
    return;
  }
  BCIndexEntry* held = slot->entry;
  bool stands = held->m_object == entry->m_object && held->m_key != KEY_DEAD && held->m_slot > entry->m_slot;
  if (!stands) slot->entry = entry;
}

void BCRecordIndex::BuildObjects() {
  std::size_t size = 1024;
  while (size < static_cast<std::size_t>(m_count) * 2) size *= 2;
  m_byObject.assign(size, ObjectSlot());
  m_byObjectUsed = 0;
  for (BCIndexEntry* e = m_first; e && e != m_last; e = e->m_next) {
    if (!e->m_object || e->m_key == KEY_DEAD) continue;
    ObjectSlot* slot = ProbeObject(e->m_object);
    if (!slot->object) ++m_byObjectUsed;
    *slot = {e->m_object, e};
  }
}

void BCRecordIndex::Append(BCIndexEntry* entry) {
  entry->m_next = nullptr;
  entry->m_prev = m_last;
  if (m_last)
    m_last->m_next = entry;
  else
    m_first = entry;
  m_last = entry;
  entry->m_slot = m_count;
  ++m_count;
  LinkKey(entry);
}

void BCRecordIndex::Unlink(BCIndexEntry* entry) {
  if (entry->m_prev)
    entry->m_prev->m_next = entry->m_next;
  else
    m_first = entry->m_next;
  if (entry->m_next)
    entry->m_next->m_prev = entry->m_prev;
  else
    m_last = entry->m_prev;
  --m_count;
  UnlinkKey(entry);
}

int BCRecordIndex::KillKey(std::int32_t key) {
  int n = 0;
  for (BCIndexEntry* e = m_first; e; e = e->m_next) {
    // The sentinel closes the file order and is never killed.
    if (e->m_key != key || e == m_last) continue;
    Rekey(e, KEY_DEAD, nullptr);
    ++n;
  }
  return n;
}

void BCRecordIndex::DropDead() {
  for (BCIndexEntry* e = m_first; e;) {
    BCIndexEntry* next = e->m_next;
    if (e->m_key == KEY_DEAD && e != m_last) {
      Unlink(e);
      FreeEntry(e);
    }
    e = next;
  }
  if (m_count == 1)
    Clear();
  else
    Renumber();
}

void BCRecordIndex::Clear() {
  m_first = m_last = nullptr;
  m_count = 0;
  m_chains.Clear();
  m_byObject = {};
  m_byObjectUsed = 0;
  m_ordered = {};
  m_blocks.clear();
  m_blockSize = m_blockUsed = 0;
  m_free = nullptr;
}

BCIndexEntry* BCRecordIndex::NewEntry() {
  if (m_free) {
    BCIndexEntry* entry = m_free;
    m_free = entry->m_next;
    *entry = BCIndexEntry();
    return entry;
  }
  // A block's entries are made new as they are handed out.
  if (m_blockUsed == m_blockSize) {
    constexpr std::size_t kFewest = 256, kMost = 65536;
    m_blockSize = std::clamp(static_cast<std::size_t>(m_count), kFewest, kMost);
    m_blocks.emplace_back(m_blockSize);
    m_blockUsed = 0;
  }
  return m_blocks.back().Make(m_blockUsed++);
}

void BCRecordIndex::FreeEntry(BCIndexEntry* entry) {
  entry->m_next = m_free;
  m_free = entry;
}

void BCRecordIndex::ReserveEntries(std::size_t n) {
  if (!IsEmpty() || m_blockSize - m_blockUsed >= n) return;
  m_blocks.emplace_back(n);
  m_blockSize = n;
  m_blockUsed = 0;
}

void BCRecordIndex::Renumber() {
  std::int32_t slot = 0;
  for (BCIndexEntry* e = m_first; e; e = e->m_next) e->m_slot = slot++;
}

int BCRecordIndex::CountDead() const {
  int n = 0;
  for (BCIndexEntry* e = m_first; e; e = e->m_next)
    if (e->m_key == KEY_DEAD) ++n;
  return n;
}

// ---- the store ------------------------------------------------------------

BCRecordStore::BCRecordStore() = default;

BCRecordStore::~BCRecordStore() {
  Close();
  m_read.Close();
}

void BCRecordStore::Open(const char* basePath, std::uint32_t keyNumber, int enciphered, int threshold) {
  Close();
  std::string base = basePath ? basePath : "";
  m_dataPath = strdup((base + ".dat").c_str());
  m_indexPath = strdup((base + ".idx").c_str());
  m_hostData = Host(m_dataPath);
  m_hostIndex = Host(m_indexPath);
  m_enciphered = enciphered;
  m_index.SetEnciphered(enciphered);
  m_threshold = threshold;
  m_dead = 0;
  m_deadBytes = 0;
  m_refused = 0;
  m_folderReady = false;
  DeriveKey(keyNumber, m_cipherKey);
  m_cipher.SetKey(m_cipherKey);
}

void BCRecordStore::ResetIndex() {
  m_index.Clear();
  m_index.m_oldFormat = 0;
  std::memset(m_index.m_stamp, 0, kStampSize);
  m_onDisk = 0;
  m_changedSlot = -1;
  m_changedMany = false;
  m_unreadable.clear();
  m_lastRead = nullptr;
}

void BCRecordStore::Close() {
  if (IsOpen()) FlushTail();
  m_batch = 0;
  DropPending();
  DropPrefetch();
  CloseWriters();
  std::free(m_dataPath);
  std::free(m_indexPath);
  m_dataPath = m_indexPath = nullptr;
  m_hostData.clear();
  m_hostIndex.clear();
  ResetIndex();
  m_refused = 0;
}

void BCRecordStore::CloseWriters() {
  if (m_dataFd >= 0) ::close(m_dataFd);
  if (m_indexFd >= 0) ::close(m_indexFd);
  m_dataFd = m_indexFd = -1;
}

int BCRecordStore::OpenWriter(int* fd, const char* winPath) {
  if (*fd >= 0) return 1;
  // A data file that is gone is started again where the index says the data ends.
  int create = fd == &m_dataFd ? O_CREAT : 0;
  *fd = ::open(Host(winPath).c_str(), O_RDWR | O_CLOEXEC | create, 0600);
  return *fd >= 0;
}

bool BCRecordStore::EnsureFolder() {
  if (m_folderReady) return true;
  std::size_t slash = m_hostData.find_last_of('/');
  if (slash != std::string::npos && slash != 0 && !platform::EnsurePrivateDir(m_hostData.substr(0, slash)))
    return false;
  m_folderReady = true;
  return true;
}

// ---- loading ----------------------------------------------------------------

// Whether a compaction's new index fits the data file in place: not older
// than the live index, nothing in it dropped, its end the end of the file,
// and every record passing its check.
bool BCRecordStore::CompactionFits(const std::string& compactIndex, const std::string& data) {
  struct stat compact, live;
  if (::stat(compactIndex.c_str(), &compact) != 0) return false;
  if (::stat(m_hostIndex.c_str(), &live) == 0) {
    const timespec &a = compact.st_mtim, &b = live.st_mtim;
    if (a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec)) return false;
  }
  std::int64_t dataSize = 0;
  if (compact.st_size > kLargestIndex || !SizeOf(data, &dataSize)) return false;
  std::vector<BYTE> bytes(static_cast<std::size_t>(compact.st_size));
  ParsedIndex parsed;
  if (!ReadExactly(compactIndex, bytes.data(), bytes.size()) ||
      !ParseIndexBytes(bytes.data(), bytes.size(), m_enciphered != 0, m_cipher, dataSize, &parsed) || !parsed.exact)
    return false;
  if (parsed.entries.empty()) return dataSize == 0;
  if (parsed.entries.back().second != dataSize) return false;
  std::vector<BYTE> records(static_cast<std::size_t>(dataSize));
  if (dataSize > 0 && !ReadExactly(data, records.data(), records.size())) return false;
  std::int32_t longest = 0;
  for (std::size_t i = 0; i + 1 < parsed.entries.size(); ++i)
    longest = std::max(longest, parsed.entries[i + 1].second - parsed.entries[i].second);
  const BYTE* keystream = m_cipher.Keystream(parsed.stamp, static_cast<std::size_t>(longest));
  for (std::size_t i = 0; i + 1 < parsed.entries.size(); ++i) {
    std::int32_t at = parsed.entries[i].second, length = parsed.entries[i + 1].second - at;
    if (!VerifyRecord(&records[static_cast<std::size_t>(at)], static_cast<std::size_t>(length), keystream,
                      m_enciphered != 0))
      return false;
  }
  return true;
}

// The old data file keeps a second name from before a compaction puts the
// new one in its place until the new index is in place too. So while a new
// index waits beside the live one, the old pair can always come back, and it
// does unless the new pair fits whole. Nothing the live index refers to is
// removed; false when the files can go neither way.
bool BCRecordStore::RecoverCompaction() {
  const std::string &index = m_hostIndex, &data = m_hostData;
  std::string compactIndex = CompactIndexPath(index), compactData = CompactDataPath(data);
  std::string precompact = PrecompactDataPath(data);
  // Left by a stop between writing a replacement and renaming it.
  UnlinkFile(TempPath(index));
  UnlinkFile(TempPath(data));
  if (Exists(compactData)) {
    // Stopped before anything was replaced: the live pair is the old one.
    UnlinkFile(compactIndex);
    UnlinkFile(compactData);
  } else if (Exists(compactIndex) && !(CompactionFits(compactIndex, data) && RenameFile(compactIndex, index))) {
    // The old data file comes back before the new index goes.
    if (Exists(precompact) && !SameFile(precompact, data) && !RenameFile(precompact, data)) return false;
    UnlinkFile(compactIndex);
  }
  // The live index now refers to the live data file, never to this name.
  UnlinkFile(precompact);
  return true;
}

int BCRecordStore::LoadIndex() {
  if (!IsOpen()) return 0;
  FlushTail();
  CloseWriters();
  DropPrefetch();
  DropPending();
  ResetIndex();
  m_refused = 0;
  m_dead = 0;
  m_deadBytes = 0;
  if (!RecoverCompaction()) {
    Refuse(kTextStoreUnreadable);
    return 0;
  }
  std::int64_t size = 0, dataSize = 0;
  if (!SizeOf(m_hostIndex, &size)) return 1;
  bool haveData = SizeOf(m_hostData, &dataSize);
  if (size < 9) {
    // Too short for its header, the index is an empty store; records its
    // data file holds are kept aside, not written over by the next save.
    if (haveData && dataSize > 0) SetAside();
    return m_refused ? 0 : 1;
  }
  if (size > kLargestIndex) {
    SetAside();
    return 0;
  }
  // Not zeroed first: the file fills it.
  auto unmap = [size](BYTE* pages) { BCLargePageAllocator<BYTE>().deallocate(pages, static_cast<std::size_t>(size)); };
  std::unique_ptr<BYTE[], decltype(unmap)> bytes(BCLargePageAllocator<BYTE>().allocate(static_cast<std::size_t>(size)),
                                                 unmap);
  // The header first: the keystream of an enciphered index is made from its
  // stamp while the rest is read and the entries' room is made.
  constexpr std::size_t kVersionAndStamp = 2 + kStampSize;
  int fd = ::open(m_hostIndex.c_str(), O_RDONLY | O_CLOEXEC);
  bool read = fd >= 0 && ReadAt(fd, bytes.get(), kVersionAndStamp, 0);
  if (read) PrepareIndexKeystream(bytes.get(), static_cast<std::size_t>(size));
  read = read && ReadAt(fd, bytes.get() + kVersionAndStamp, static_cast<std::size_t>(size) - kVersionAndStamp,
                        kVersionAndStamp);
  if (fd >= 0) ::close(fd);
  if (!read) {
    Refuse(kTextStoreUnreadable);
    return 0;
  }
  std::int64_t listed = (size - kIndexHeaderSize) / IndexEntrySize;
  m_index.ReserveEntries(static_cast<std::size_t>(std::max<std::int64_t>(0, std::min(listed, haveData ? dataSize + 1 : 1))));
  ParsedIndex parsed;
  bool ok = ParseIndexBytes(bytes.get(), static_cast<std::size_t>(size), m_enciphered != 0, m_cipher,
                            haveData ? dataSize : 0, &parsed);
  // An index that lists records is nothing without them.
  std::int32_t kept = static_cast<std::int32_t>(parsed.entries.size());
  if (ok && parsed.fileEntries > 0 && (kept == 0 || (!haveData && kept < parsed.fileEntries))) ok = false;
  if (!ok) {
    SetAside();
    return 0;
  }
  if (haveData) MendTornTail(&parsed, m_hostData, dataSize, m_cipher, m_enciphered != 0);
  kept = static_cast<std::int32_t>(parsed.entries.size());
  std::memcpy(m_index.m_stamp, parsed.stamp, kStampSize);
  m_index.m_oldFormat = parsed.oldFormat ? 1 : 0;
  // Room for the keys of a store of a few records each; stores of many
  // records under few keys would only sweep an empty table.
  constexpr std::int32_t kMostKeysGuessed = 16384;
  m_index.m_chains.Reserve(static_cast<std::size_t>(std::min(kept / 8, kMostKeysGuessed) + 1));
  m_index.ReserveEntries(parsed.entries.size());
  m_dead = 0;
  m_deadBytes = 0;
  BCIndexEntry* previous = nullptr;
  for (const auto& [key, offset] : parsed.entries) {
    BCIndexEntry* entry = m_index.NewEntry();
    entry->m_key = key;
    entry->m_offset = offset;
    m_index.Append(entry);
    // Counted as the next entry closes it; the last is the sentinel, never dead.
    if (previous && previous->m_key == KEY_DEAD) CountDeath(previous);
    previous = entry;
  }
  // A file that holds more or other than the index now does is written whole next.
  m_onDisk = parsed.exact && kept == parsed.fileEntries ? kept : 0;
  if (haveData) SettleRewrite(dataSize);
  if (!CompactionDue()) return 1;
  m_dead = 0;
  m_deadBytes = 0;
  return Compact();
}

void BCRecordStore::PrepareIndexKeystream(const BYTE* header, std::size_t size) {
  WORD version = static_cast<WORD>(header[0] | (header[1] << 8));
  if (m_enciphered || version <= 103) m_cipher.Prepare(header + 2, size - 2 - kStampSize);
}

// A rewrite stopped between its two index writes left both copies live and
// its note after the new one, the last record: the old copy dies now, and
// the index is written whole before anything can go over the note.
void BCRecordStore::SettleRewrite(std::int64_t dataSize) {
  BCIndexEntry* sentinel = m_index.m_last;
  BCIndexEntry* copy = sentinel ? sentinel->m_prev : nullptr;
  if (!copy || copy->m_key == KEY_DEAD || sentinel->m_offset + static_cast<std::int64_t>(kNoteSize) > dataSize) return;
  BYTE stored[kNoteSize], deciphered[kNoteSize];
  if (!ReadExactly(m_hostData, stored, kNoteSize, sentinel->m_offset)) return;
  std::memcpy(deciphered, stored, kNoteSize);
  m_cipher.Apply(m_index.m_stamp, deciphered, kNoteSize);
  RewriteNote note;
  if (!GetNote(m_enciphered ? deciphered : stored, &note) && !GetNote(m_enciphered ? stored : deciphered, &note)) return;
  if (note.key != copy->m_key || note.copy != copy->m_offset || note.length != sentinel->m_offset - copy->m_offset ||
      note.replaced >= copy->m_offset)
    return;
  for (BCIndexEntry* e = m_index.m_first; e != copy && e->m_offset <= note.replaced; e = e->m_next) {
    if (e->m_offset != note.replaced || e->m_key != note.key) continue;
    CountDeath(e);
    m_index.Rekey(e, KEY_DEAD, nullptr);
    WriteIndex();
    return;
  }
}

void BCRecordStore::CountDeath(BCIndexEntry* entry) {
  ++m_dead;
  m_deadBytes += entry->m_next->m_offset - entry->m_offset;
}

// Dead records are reclaimed once there are threshold of them and they make
// up a quarter of the data: what a compaction costs (copying the live
// records, and its two syncs) is then paid by the records that died, about
// three copies of each, not by the size of the store.
bool BCRecordStore::CompactionDue() const {
  if (m_dead < m_threshold) return false;
  std::int64_t end = m_index.m_last ? m_index.m_last->m_offset : 0;
  return m_deadBytes * 4 >= end;
}

int BCRecordStore::CompactOrWriteIfDue() {
  if (!CompactionDue()) return WriteChanges();
  m_dead = 0;
  m_deadBytes = 0;
  return CompactOrWrite();
}

void BCRecordStore::SetAside() {
  std::string suffix = ".unreadable";
  for (int n = 2; n < 1000 && (Exists(m_hostIndex + suffix) || Exists(m_hostData + suffix)); ++n)
    suffix = ".unreadable-" + std::to_string(n);
  bool moved = (!Exists(m_hostData) || RenameFile(m_hostData, m_hostData + suffix)) &&
               (!Exists(m_hostIndex) || RenameFile(m_hostIndex, m_hostIndex + suffix));
  ResetIndex();
  if (!moved) {
    Refuse(kTextStoreUnreadable);
    return;
  }
  ReportStoreNotice(kTextStoreSetAside, m_indexPath, (std::string(m_indexPath) + suffix).c_str());
}

void BCRecordStore::Refuse(UINT textId) {
  m_refused = 1;
  DropPending();
  ReportStoreNotice(textId, m_indexPath, nullptr);
}

int BCRecordStore::NoteUnreadable(BCIndexEntry* entry) {
  if (!entry || std::find(m_unreadable.begin(), m_unreadable.end(), entry->m_offset) != m_unreadable.end()) return 0;
  m_unreadable.push_back(entry->m_offset);
  return 1;
}

// ---- writing the index ------------------------------------------------------

std::vector<BYTE> BCRecordStore::IndexBytes(const std::vector<std::pair<std::int32_t, std::int32_t>>& entries) {
  std::size_t span = kStampSize + entries.size() * IndexEntrySize;
  std::vector<BYTE> bytes(6 + span);
  bytes[0] = static_cast<BYTE>(g_BuildNumber);
  bytes[1] = static_cast<BYTE>(g_BuildNumber >> 8);
  std::memcpy(&bytes[2], m_index.m_stamp, kStampSize);
  std::memcpy(&bytes[6], m_index.m_stamp, kStampSize);
  BYTE* p = &bytes[10];
  for (const auto& [key, offset] : entries) {
    PutInt(p, key);
    PutInt(p + 4, offset);
    p += IndexEntrySize;
  }
  if (m_enciphered) m_cipher.Apply(m_index.m_stamp, &bytes[6], span);
  return bytes;
}

int BCRecordStore::WriteIndex() {
  if (!IsOpen() || m_refused || !EnsureFolder()) return 0;
  int dataOk = FlushData();
  std::vector<std::pair<std::int32_t, std::int32_t>> entries;
  entries.reserve(static_cast<std::size_t>(m_index.m_count));
  for (BCIndexEntry* e = m_index.m_first; e; e = e->m_next) entries.emplace_back(e->m_key, e->m_offset);
  std::vector<BYTE> bytes = IndexBytes(entries);
  if (m_indexFd >= 0) ::close(m_indexFd);
  m_indexFd = -1;
  if (!ReplaceFile(m_hostIndex, bytes.data(), bytes.size(), true)) return 0;
  m_onDisk = m_index.m_count;
  m_changedSlot = -1;
  m_changedMany = false;
  return dataOk;
}

void BCRecordStore::MarkChanged(BCIndexEntry* entry) {
  // From the on-disk sentinel on, the entries are new anyway.
  if (entry->m_slot >= m_onDisk - 1) return;
  if (m_changedSlot < 0) {
    m_changedSlot = entry->m_slot;
    m_changedEntry = entry;
  } else if (m_changedSlot != entry->m_slot) {
    m_changedMany = true;
  }
}

int BCRecordStore::WriteChanges() {
  if (!IsOpen() || m_refused) return 0;
  // A batch holds the entries back: until it ends the file closes at an
  // older sentinel, which is a whole and older store. Its records may go
  // ahead, past that sentinel, where they are not data yet.
  if (m_batch > 0) return m_pendingData.size() < kBatchHeld ? 1 : FlushData();
  return FlushTail();
}

int BCRecordStore::EndBatch() {
  if (m_batch == 0 || --m_batch > 0) return 1;
  return IsOpen() ? FlushTail() : 1;
}

// Writes what the index file lacks in positioned writes: from the one
// changed entry, or from the old sentinel, to the end; the changed entry on
// its own after the tail when a rewrite's note covers it. Other changes
// (more than one entry, an older format, a file that holds other entries)
// write the index whole.
int BCRecordStore::FlushTail() {
  BCIndexEntry* noted = m_noted;
  m_noted = nullptr;
  if (!IsOpen() || m_refused) return 0;
  if (!FlushData()) {
    WriteIndex();
    return 0;
  }
  std::int32_t count = m_index.m_count;
  bool grown = count > m_onDisk;
  if (!grown && m_changedSlot < 0 && !m_changedMany) return 1;
  if (m_index.m_oldFormat || m_onDisk < 1 || count < m_onDisk || m_changedMany) return WriteIndex();
  if (!OpenWriter(&m_indexFd, m_indexPath)) return WriteIndex();
  std::int32_t from = grown ? m_onDisk - 1 : count;
  BCIndexEntry* tail = m_index.m_last;
  while (tail && tail->m_slot > from) tail = tail->m_prev;
  if (grown && m_changedSlot >= 0 && m_changedSlot < from - 1 && noted == m_changedEntry) {
    // Apart from the tail, the new copy first: stopped before the old one
    // dies, the note settles it.
    if (!WriteEntries(tail, count)) return 0;
    m_onDisk = count;
    if (!WriteEntries(m_changedEntry, m_changedSlot + 1)) {
      m_changedMany = true;
      return WriteIndex();
    }
    m_changedSlot = -1;
    return 1;
  }
  BCIndexEntry* first = m_changedSlot >= 0 && m_changedSlot < from ? m_changedEntry : tail;
  if (!WriteEntries(first, grown ? count : m_changedSlot + 1)) return 0;
  m_onDisk = count;
  m_changedSlot = -1;
  return 1;
}

// Writes the entries from first up to slot to in one positioned write.
int BCRecordStore::WriteEntries(BCIndexEntry* first, std::int32_t to) {
  if (!first) return 0;
  std::int32_t from = first->m_slot;
  std::vector<BYTE> bytes(static_cast<std::size_t>(to - from) * IndexEntrySize);
  BYTE* p = bytes.data();
  for (BCIndexEntry* e = first; e && e->m_slot < to; e = e->m_next, p += IndexEntrySize) {
    PutInt(p, e->m_key);
    PutInt(p + 4, e->m_offset);
  }
  std::size_t at = kIndexHeaderSize + static_cast<std::size_t>(from) * IndexEntrySize;
  // An enciphered index is one keystream span from offset 6: the entries
  // take the keystream at their own place in it, as a whole rewrite would.
  if (m_enciphered) m_cipher.ApplyAt(m_index.m_stamp, at - 6, bytes.data(), bytes.size());
  if (WriteAll(m_indexFd, bytes.data(), bytes.size(), static_cast<off_t>(at), m_hostIndex)) return 1;
  ::close(m_indexFd);
  m_indexFd = -1;
  return 0;
}

// ---- writing records --------------------------------------------------------

BCIndexEntry* BCRecordStore::AddRecord(std::int32_t key, std::int32_t length, BCSerializable* object) {
  BCIndexEntry* entry;
  if (!m_index.IsEmpty()) {
    entry = m_index.m_last;
    m_index.Rekey(entry, key, object);
  } else {
    entry = m_index.NewEntry();
    entry->m_key = key;
    m_index.Append(entry);
    m_index.Attach(entry, object);
  }
  BCIndexEntry* sentinel = m_index.NewEntry();
  sentinel->m_offset = entry->m_offset + length;
  m_index.Append(sentinel);
  return entry;
}

int BCRecordStore::WriteNewData(BCMemoryStream& stream) {
  if (!IsOpen() || !EnsureFolder()) return 0;
  DropPrefetch();
  BYTE* bytes = stream.GetBuffer();
  std::size_t n = static_cast<std::size_t>(stream.Tell());
  BYTE stamp[kStampSize];
  std::memcpy(stamp, m_index.m_stamp, kStampSize);
  // A new data file of an enciphered store gets a new stamp.
  if (m_enciphered) {
    if (!MakeRandomStamp(stamp)) return 0;
    m_cipher.Apply(stamp, bytes, n);
  }
  if (m_dataFd >= 0) ::close(m_dataFd);
  m_dataFd = -1;
  if (!ReplaceFile(m_hostData, bytes, n, false)) return 0;
  std::memcpy(m_index.m_stamp, stamp, kStampSize);
  return 1;
}

bool BCRecordStore::SerializeRecord(BCSerializable* object, BCMemoryStream& stream, bool check) {
  try {
    stream.Seek(0);
    stream.Reserve(256);
    object->Serialize(&stream, TAG_WRIT);
    stream.WriteInt(check ? static_cast<std::int32_t>(ComputeCheck(stream.GetBuffer(), static_cast<std::size_t>(stream.Tell())))
                          : 0);
  } catch (const ZCException&) {
    return false;
  }
  return true;
}

// The record's bytes go past the data first; then one index write makes
// them the record (and, for a rewrite, the old copy dead).
BCIndexEntry* BCRecordStore::AppendRecord(std::int32_t key, BCSerializable* object, BCMemoryStream& stream,
                                          BCIndexEntry* replacing, bool checked) {
  std::int32_t length = stream.Tell();
  if (m_index.IsEmpty()) {
    if (!WriteNewData(stream)) return nullptr;
    BCIndexEntry* entry = AddRecord(key, length, object);
    return WriteChanges() ? entry : nullptr;
  }
  std::int32_t at = m_index.m_last->m_offset;
  if (length > INT32_MAX - at) return nullptr;  // its end would not fit an offset
  bool through = m_batch == 0 && m_pendingData.empty();
  if (!checked && (through || length < 4)) return nullptr;
  if (m_enciphered && checked) m_cipher.Apply(m_index.m_stamp, stream.GetBuffer(), static_cast<std::size_t>(length));
  std::size_t written = static_cast<std::size_t>(length);
  if (through && replacing) {
    BYTE note[kNoteSize];
    PutNote(note, {replacing->m_offset, key, at, length});
    if (m_enciphered) m_cipher.Apply(m_index.m_stamp, note, kNoteSize);
    try {
      stream.WriteBytes(note, static_cast<int>(kNoteSize));
      written += kNoteSize;
    } catch (const ZCException&) {
      return nullptr;
    }
  }
  if (through) {
    // Written through; a failed write leaves the index as it was.
    if (!EnsureFolder() || !OpenWriter(&m_dataFd, m_dataPath) ||
        !WriteAll(m_dataFd, stream.GetBuffer(), written, static_cast<off_t>(at), m_hostData)) {
      if (m_dataFd >= 0) ::close(m_dataFd);
      m_dataFd = -1;
      return nullptr;
    }
  } else {
    if (m_pendingData.empty()) m_pendingFrom = at;
    if (!checked) m_unchecked.emplace_back(m_pendingData.size(), static_cast<std::size_t>(length) - 4);
    m_pendingData.insert(m_pendingData.end(), stream.GetBuffer(), stream.GetBuffer() + length);
    // Sealed a cache-sized group at a time, while the bytes are still near.
    constexpr std::size_t kSealedTogether = 512;
    if (m_unchecked.size() >= kSealedTogether) SealPending();
  }
  if (replacing) {
    CountDeath(replacing);
    m_index.Rekey(replacing, KEY_DEAD, nullptr);
    MarkChanged(replacing);
    if (through) m_noted = replacing;
  }
  BCIndexEntry* entry = AddRecord(key, length, object);
  int done = replacing ? CompactOrWriteIfDue() : WriteChanges();
  m_noted = nullptr;
  return done ? entry : nullptr;
}

void BCRecordStore::SealPending() {
  constexpr std::size_t kGroup = 64;
  const BYTE* spans[kGroup];
  std::size_t lengths[kGroup];
  DWORD checks[kGroup];
  for (std::size_t from = 0; from < m_unchecked.size(); from += kGroup) {
    std::size_t n = std::min(kGroup, m_unchecked.size() - from);
    for (std::size_t i = 0; i < n; ++i) {
      spans[i] = &m_pendingData[m_unchecked[from + i].first];
      lengths[i] = m_unchecked[from + i].second;
    }
    ComputeChecks(spans, lengths, n, checks);
    for (std::size_t i = 0; i < n; ++i) {
      BYTE* record = &m_pendingData[m_unchecked[from + i].first];
      PutInt(record + lengths[i], static_cast<std::int32_t>(checks[i]));
      if (m_enciphered) m_cipher.Apply(m_index.m_stamp, record, lengths[i] + 4);
    }
  }
  m_unchecked.clear();
}

void BCRecordStore::DropPending() {
  m_pendingData.clear();
  m_unchecked.clear();
}

int BCRecordStore::FlushData() {
  if (m_pendingData.empty()) return 1;
  SealPending();
  bool ok = EnsureFolder() && OpenWriter(&m_dataFd, m_dataPath) &&
            WriteAll(m_dataFd, m_pendingData.data(), m_pendingData.size(), static_cast<off_t>(m_pendingFrom), m_hostData);
  DropPending();
  if (ok) return 1;
  if (m_dataFd >= 0) ::close(m_dataFd);
  m_dataFd = -1;
  // Those records never reached the file: their entries die.
  for (BCIndexEntry* e = m_index.m_first; e && e != m_index.m_last; e = e->m_next) {
    if (e->m_key == KEY_DEAD || e->m_offset < m_pendingFrom) continue;
    CountDeath(e);
    m_index.Rekey(e, KEY_DEAD, nullptr);
    MarkChanged(e);
  }
  return 0;
}

BCIndexEntry* BCRecordStore::Save(int appendOnly, std::int32_t key, BCSerializable* object) {
  if (!IsOpen() || !object || m_refused) return nullptr;
  if (!m_index.IsEmpty() && !appendOnly) {
    if (BCIndexEntry* e = m_index.FindObject(key, object)) return RewriteRecord(e, key, object);
  }
  // An append that a batch holds gets its check with the others held.
  bool held = !m_index.IsEmpty() && (m_batch > 0 || !m_pendingData.empty());
  if (!SerializeRecord(object, m_saving, !held)) return nullptr;
  return AppendRecord(key, object, m_saving, nullptr, !held);
}

BCIndexEntry* BCRecordStore::RewriteRecord(BCIndexEntry* entry, std::int32_t key, BCSerializable* object) {
  BCMemoryStream& stream = m_saving;
  if (!SerializeRecord(object, stream)) return nullptr;
  std::int64_t at = entry->m_offset, stored = entry->m_next->m_offset - entry->m_offset;
  if (stream.Tell() == stored && at / kWholeBlock == (at + stored - 1) / kWholeBlock)
    return RewriteInPlace(entry, stream) ? entry : nullptr;
  return AppendRecord(key, object, stream, entry);
}

int BCRecordStore::RewriteInPlace(BCIndexEntry* entry, BCMemoryStream& stream) {
  BYTE* bytes = stream.GetBuffer();
  std::size_t n = static_cast<std::size_t>(stream.Tell());
  if (m_enciphered) m_cipher.Apply(m_index.m_stamp, bytes, n);
  DropPrefetch();
  if (!m_pendingData.empty() && entry->m_offset >= m_pendingFrom) {
    SealPending();
    std::memcpy(&m_pendingData[static_cast<std::size_t>(entry->m_offset - m_pendingFrom)], bytes, n);
    return 1;
  }
  if (!EnsureFolder() || !OpenWriter(&m_dataFd, m_dataPath) ||
      !WriteAll(m_dataFd, bytes, n, static_cast<off_t>(entry->m_offset), m_hostData)) {
    if (m_dataFd >= 0) ::close(m_dataFd);
    m_dataFd = -1;
    return 0;
  }
  // A read pass may hold the old bytes in its buffer.
  ReopenReadStream();
  return 1;
}

// ---- reading ----------------------------------------------------------------

int BCRecordStore::BeginRead() {
  if (!IsOpen()) return 0;
  FlushData();
  m_read.Close();
  try {
    m_read.Open(m_dataPath, TAG_READ);
  } catch (const ZCException&) {
    return 0;
  }
  m_readSize = m_read.GetSize();
  m_readPos = 0;
  DropPrefetch();
  m_prefetchTried = false;
  m_lastRead = nullptr;
  m_inOrder = 0;
  return 1;
}

void BCRecordStore::EndRead() {
  m_read.Close();
  DropPrefetch();
  m_lastRead = nullptr;
}

// A read pass goes on over the data file as it is now.
void BCRecordStore::ReopenReadStream() {
  if (!m_read.IsOpen()) return;
  m_read.Close();
  BeginRead();
}

namespace {

// Work a read-ahead hands to the thread below: pieces either may take.
class ReadAheadJob {
 public:
  // Takes and does pieces until none is left.
  virtual void DoPieces() = 0;

 protected:
  ~ReadAheadJob() = default;

 private:
  friend class ReadAheadThread;
  // The thread is inside DoPieces (under the thread's lock).
  bool m_inside = false;
};

// The thread that reads ahead for every pass of the process, started by the
// first pass that wants it and kept: a thread started and joined by each pass
// cost a pass of ten thousand records about a twentieth of its time. A pass
// posts each window it shares out; the thread, once idle, takes pieces of the
// job last posted.
class ReadAheadThread {
 public:
  // Never destroyed: the thread waits for work until the process ends.
  static ReadAheadThread& Get() {
    static ReadAheadThread* thread = new ReadAheadThread();
    return *thread;
  }
  void Post(ReadAheadJob* job) {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      Start();
      m_job = job;
      ++m_posts;
    }
    m_posted.notify_all();
  }
  // Once it returns the thread is not in the job, nor will enter it.
  void Withdraw(ReadAheadJob* job) {
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_job == job) m_job = nullptr;
    m_left.wait(hold, [job] { return !job->m_inside; });
  }

 private:
  // Under the lock.
  void Start() {
    if (m_started) return;
    try {
      std::thread([this] { Run(); }).detach();
      m_started = true;
    } catch (const std::system_error&) {
      // Tried again at the next post; meanwhile the passes do every piece.
    }
  }
  void Run() {
    std::unique_lock<std::mutex> hold(m_lock);
    std::uint64_t seen = 0;
    for (;;) {
      m_posted.wait(hold, [&] { return m_job && m_posts != seen; });
      seen = m_posts;
      ReadAheadJob* job = m_job;
      job->m_inside = true;
      hold.unlock();
      job->DoPieces();
      hold.lock();
      job->m_inside = false;
      m_left.notify_all();
    }
  }

  std::mutex m_lock;
  std::condition_variable m_posted, m_left;
  ReadAheadJob* m_job = nullptr;
  std::uint64_t m_posts = 0;
  bool m_started = false;
};

}  // namespace

// Records read ahead for a pass that walks them in file order: windows of
// chunks of records, each read in one go into a block small enough to stay
// in the processor's cache, and then the checks of each chunk tested
// together (several records side by side, ComputeChecks). Each record is
// left in the form that passed, as stored or deciphered. While the pass
// takes the records of one window, the next is shared out in pieces (its
// read, then the checks of each chunk) that the read-ahead thread and the
// pass take one at a time: come to that window, the pass does
// the pieces nobody has taken and waits only for those in hand, so a thread
// that is slow to get a processor costs the pass no more than doing the
// work itself. A pass that jumps elsewhere drops the pieces not taken and
// reads that window itself.
struct BCRecordStore::Prefetch final : ReadAheadJob {
  struct Record {
    std::int32_t offset;
    std::int32_t length;
    bool ok;
  };
  static constexpr std::size_t kChunk = 64;
  static constexpr std::int64_t kWindowBytes = 256 * 1024;
  // A threaded pass starts with a window this long and doubles it up to
  // kWindowBytes: the pass starts on its first records while the thread tests
  // the next.
  static constexpr std::int64_t kFirstWindowBytes = 64 * 1024;

  // The records [first, end) are in the block, which starts at begin in the
  // file; none are when the file could not give them.
  struct Window {
    std::unique_ptr<BYTE[]> bytes;  // not zeroed first: the file fills it
    std::size_t capacity = 0;
    std::size_t first = 0, end = 0;
    std::int32_t begin = 0;
  };

  explicit Prefetch(int file) : fd(file) {}
  ~Prefetch() {
    if (open) {
      DropUntaken();
      AwaitPieces();
    }
    if (posted) ReadAheadThread::Get().Withdraw(this);
    ::close(fd);
  }
  Prefetch(const Prefetch&) = delete;
  Prefetch& operator=(const Prefetch&) = delete;

  int fd;
  // Each record's ok is written by whoever tests its chunk, and read by the
  // pass once the window is done.
  std::vector<Record, BCLargePageAllocator<Record>> records;
  std::size_t cursor = 0;
  Window windows[2];
  // The pass's window, and the one shared out.
  Window* current = &windows[0];
  Window* ahead = &windows[1];
  std::shared_ptr<const std::vector<BYTE>> keystreamBytes;
  const BYTE* keystream = nullptr;
  bool enciphered = false;

  // Unset for a pass too short to pay for the thread's wake-ups: the pass
  // does every piece.
  bool threaded = false;
  // Windows were shared out to the thread.
  bool posted = false;
  // The longest the next window may be.
  std::int64_t windowBytes = kWindowBytes;

  // The window shared out: the round (high 32 bits), its number of pieces
  // (16 bits) and the next piece to take (low 16). Piece 0 reads the window,
  // piece k tests its chunk k - 1.
  static constexpr std::uint64_t kRound = std::uint64_t{1} << 32;
  static constexpr std::uint64_t kPieceMask = 0xFFFF;
  static_assert(kWindowBytes / 4 / kChunk + 2 < kPieceMask, "a window's pieces fit their count");
  std::atomic<std::uint64_t> claim{0};
  // Pieces of the round done; the pass waits for all before it uses the window.
  std::atomic<std::uint32_t> finished{0};
  enum ReadState : int { kReading, kRead, kReadFailed };
  std::atomic<int> readState{kReading};
  // The round's window and records, set by the pass before it opens the
  // round; read by a piece's taker once it holds the piece, and changed only
  // after every piece is done.
  Window* shared = nullptr;
  std::size_t sharedFrom = 0, sharedTo = 0;
  std::uint32_t pieces = 0;
  // The pass's own: a round is open.
  bool open = false;

  BYTE* At(const Record& r) { return At(*current, r); }
  static BYTE* At(const Window& w, const Record& r) { return w.bytes.get() + (r.offset - w.begin); }
  void Flip(const Window& w, const Record& r) { XorKeystream(At(w, r), keystream, static_cast<std::size_t>(r.length)); }
  bool Matches(const Window& w, const Record& r) {
    const BYTE* p = At(w, r);
    std::size_t body = static_cast<std::size_t>(r.length) - 4;
    ++RecordsCheckedAlone();
    return ComputeCheck(p, body) == GetDword(p + body);
  }
  // Tests the records [from, to) of the window.
  void Test(const Window& w, std::size_t from, std::size_t to) {
    const BYTE* spans[kChunk];
    std::size_t lengths[kChunk];
    DWORD checks[kChunk];
    for (std::size_t at = from; at < to; at += kChunk) {
      std::size_t n = std::min(kChunk, to - at);
      for (std::size_t i = 0; i < n; ++i) {
        Record& r = records[at + i];
        // Most records of an enciphered store are enciphered.
        if (enciphered) Flip(w, r);
        spans[i] = At(w, r);
        lengths[i] = static_cast<std::size_t>(r.length) - 4;
      }
      ComputeChecks(spans, lengths, n, checks);
      for (std::size_t i = 0; i < n; ++i) {
        Record& r = records[at + i];
        r.ok = checks[i] == GetDword(spans[i] + lengths[i]);
        if (r.ok) continue;
        Flip(w, r);
        r.ok = Matches(w, r);
        // A record that fails both ways stays as stored.
        if (!r.ok && !enciphered) Flip(w, r);
      }
    }
  }
  // The end of the window of whole chunks that starts with record from: most
  // bytes long at the most, unless its first chunk alone is longer.
  std::size_t WindowEnd(std::size_t from, std::int64_t most) const {
    std::size_t to = std::min(from + kChunk, records.size());
    std::int64_t start = records[from].offset;
    while (to < records.size() && Stop(std::min(to + kChunk, records.size())) - start <= most)
      to = std::min(to + kChunk, records.size());
    return to;
  }
  std::int64_t Stop(std::size_t j) const { return static_cast<std::int64_t>(records[j - 1].offset) + records[j - 1].length; }
  // Makes the window ready for the records [from, WindowEnd(from,
  // windowBytes)), and answers that end; may throw std::bad_alloc.
  std::size_t Ready(Window& w, std::size_t from) {
    w.first = w.end = 0;
    std::size_t to = WindowEnd(from, windowBytes);
    windowBytes = std::min(windowBytes * 2, kWindowBytes);
    std::size_t size = static_cast<std::size_t>(Stop(to) - records[from].offset);
    if (size > w.capacity) {
      w.bytes.reset(new BYTE[size]);
      w.capacity = size;
    }
    w.begin = records[from].offset;
    return to;
  }
  bool Read(Window& w, std::size_t to) {
    std::size_t size = static_cast<std::size_t>(Stop(to) - w.begin);
    for (std::size_t done = 0; done < size;) {
      ssize_t got = ::pread(fd, w.bytes.get() + done, size - done, static_cast<off_t>(w.begin + static_cast<std::int64_t>(done)));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return true;
  }
  // Reads and tests the window that starts with record from, here.
  bool Fill(Window& w, std::size_t from) {
    std::size_t to = Ready(w, from);
    if (!Read(w, to)) return false;
    Test(w, from, to);
    w.first = from;
    w.end = to;
    return true;
  }

  // Shares out the window that starts with record from.
  void Share(std::size_t from) {
    if (from >= records.size()) return;
    std::size_t to;
    try {
      to = Ready(*ahead, from);
    } catch (const std::bad_alloc&) {
      return;  // the pass reads the window itself
    }
    shared = ahead;
    sharedFrom = from;
    sharedTo = to;
    pieces = static_cast<std::uint32_t>(1 + (to - from + kChunk - 1) / kChunk);
    finished.store(0, std::memory_order_relaxed);
    readState.store(kReading, std::memory_order_relaxed);
    std::uint64_t round = (claim.load(std::memory_order_relaxed) & ~(kRound - 1)) + kRound;
    claim.store(round | (std::uint64_t{pieces} << 16), std::memory_order_release);
    open = true;
    if (!threaded) return;
    ReadAheadThread::Get().Post(this);
    posted = true;
  }
  // Takes the next piece of the round, word the claim as last seen; false
  // when none is left.
  bool TakePiece(std::uint64_t& word, std::uint32_t* piece) {
    for (;;) {
      std::uint32_t next = static_cast<std::uint32_t>(word & kPieceMask);
      if (next >= static_cast<std::uint32_t>((word >> 16) & kPieceMask)) return false;
      if (claim.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
        *piece = next;
        return true;
      }
    }
  }
  void DoPiece(std::uint32_t piece) {
    Window& w = *shared;
    if (piece == 0) {
      readState.store(Read(w, sharedTo) ? kRead : kReadFailed, std::memory_order_release);
      readState.notify_all();
    } else {
      int state;
      while ((state = readState.load(std::memory_order_acquire)) == kReading)
        readState.wait(kReading, std::memory_order_acquire);
      std::size_t from = sharedFrom + (piece - 1) * kChunk;
      if (state == kRead) Test(w, from, std::min(from + kChunk, sharedTo));
    }
    EndPieces(1);
  }
  void EndPieces(std::uint32_t n) {
    // Read first: once the last piece counts, the pass may open the next round.
    const std::uint32_t total = pieces;
    if (finished.fetch_add(n, std::memory_order_acq_rel) + n == total) finished.notify_all();
  }
  // The pieces not taken yet: the thread's share, and the pass's part of the
  // round when it comes to the window.
  void DoPieces() override {
    std::uint64_t word = claim.load(std::memory_order_acquire);
    std::uint32_t piece;
    while (TakePiece(word, &piece)) DoPiece(piece);
  }
  // Takes every piece not taken yet and leaves it undone: the window will
  // not be used.
  void DropUntaken() {
    std::uint64_t word = claim.load(std::memory_order_acquire);
    std::uint32_t next;
    do {
      next = static_cast<std::uint32_t>(word & kPieceMask);
      if (next >= pieces) return;
    } while (!claim.compare_exchange_weak(word, (word & ~kPieceMask) | pieces, std::memory_order_acq_rel,
                                          std::memory_order_acquire));
    // Pieces that wait for a read nobody will make are let go.
    if (next == 0) {
      readState.store(kReadFailed, std::memory_order_release);
      readState.notify_all();
    }
    EndPieces(pieces - next);
  }
  // Waits for the pieces in other hands, and closes the round.
  void AwaitPieces() {
    std::uint32_t done;
    while ((done = finished.load(std::memory_order_acquire)) != pieces) finished.wait(done, std::memory_order_acquire);
    open = false;
  }
  // Makes the window with record i the pass's: the one shared out when it
  // holds it, else read here.
  bool Take(std::size_t i) {
    bool taken = false;
    if (open) {
      bool wanted = i >= sharedFrom && i < sharedTo;
      if (wanted)
        DoPieces();
      else
        DropUntaken();
      AwaitPieces();
      if (wanted && readState.load(std::memory_order_acquire) == kRead) {
        ahead->first = sharedFrom;
        ahead->end = sharedTo;
        std::swap(current, ahead);
        taken = true;
      }
    }
    if (!taken && !Fill(*current, i / kChunk * kChunk)) return false;
    if (current->end <= i) return false;
    Share(current->end);
    return true;
  }
  const Record* Find(std::int32_t offset, std::int32_t length) {
    std::size_t i;
    if (cursor < records.size() && records[cursor].offset == offset) {
      i = cursor;
    } else {
      auto it = std::lower_bound(records.begin(), records.end(), offset,
                                 [](const Record& r, std::int32_t o) { return r.offset < o; });
      if (it == records.end() || it->offset != offset) return nullptr;
      i = static_cast<std::size_t>(it - records.begin());
    }
    if (records[i].length != length) return nullptr;
    if ((i < current->first || i >= current->end) && !Take(i)) return nullptr;
    cursor = i + 1;
    return &records[i];
  }
};

void BCRecordStore::DropPrefetch() { m_prefetch.reset(); }

void BCRecordStore::StartPrefetch(BCIndexEntry* from) {
  // The window it reads stays small however long the pass: only the list
  // of the records' places grows with the file.
  constexpr std::int32_t kMinSpan = 64 * 1024;
  std::int32_t begin = from->m_offset, end = m_index.m_last->m_offset;
  if (end - begin < kMinSpan || end > m_readSize || begin < 0) return;
  std::vector<Prefetch::Record, BCLargePageAllocator<Prefetch::Record>> records;
  records.reserve(static_cast<std::size_t>(std::max(0, m_index.m_count - from->m_slot)));
  std::int32_t longest = 0;
  for (BCIndexEntry* e = from; e != m_index.m_last; e = e->m_next) {
    std::int32_t length = e->m_next->m_offset - e->m_offset;
    if (e->m_key == KEY_DEAD || length < 4) continue;
    records.push_back({e->m_offset, length, false});
    longest = std::max(longest, length);
  }
  if (records.size() < 256) return;
  int fd = ::open(m_hostData.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  auto prefetch = std::make_unique<Prefetch>(fd);
  // Below a few windows (a store of some five thousand records) the
  // thread's wake-ups cost what it saves.
  constexpr std::int64_t kThreadedSpan = 4 * Prefetch::kWindowBytes;
  prefetch->threaded = end - begin >= kThreadedSpan;
  prefetch->records = std::move(records);
  prefetch->keystreamBytes = m_cipher.SharedKeystream(m_index.m_stamp, static_cast<std::size_t>(longest));
  prefetch->keystream = prefetch->keystreamBytes->data();
  prefetch->enciphered = m_enciphered != 0;
  if (prefetch->threaded) {
    prefetch->windowBytes = Prefetch::kFirstWindowBytes;
    // The first window is shared out too: the thread tests part of it while
    // the pass reads it.
    prefetch->Share(0);
  }
  m_prefetch = std::move(prefetch);
}

int BCRecordStore::ReadRecord(BCIndexEntry* entry, BCMemoryStream& stream) {
  int ok = ReadInto(entry, [&](std::int32_t n) {
    stream.Reserve(n);
    stream.Seek(0);
    return stream.GetBuffer();
  });
  stream.Seek(0);
  return ok;
}

int BCRecordStore::ReadRecord(BCIndexEntry* entry, BCRecordStream& stream) {
  return ReadInto(entry, [&](std::int32_t n) { return stream.Hold(n); });
}

// Reads the entry's record into the room room(length) gives (which may
// throw ZCException); answers whether it passed its check.
template <class Room>
int BCRecordStore::ReadInto(BCIndexEntry* entry, Room room) {
  if (!entry || !entry->m_next || !m_read.IsOpen()) return 0;
  std::int32_t length = entry->m_next->m_offset - entry->m_offset;
  if (!m_pendingData.empty() && entry->m_offset + length > m_pendingFrom) FlushData();
  // A pass that walks the records in file order gets them tested ahead;
  // one that picks a few here and there reads just those.
  BCIndexEntry* expected = m_lastRead ? m_lastRead->m_next : nullptr;
  while (expected && expected != m_index.m_last && expected->m_key == KEY_DEAD) expected = expected->m_next;
  m_inOrder = expected == entry ? m_inOrder + 1 : 0;
  m_lastRead = entry;
  if (!m_prefetch && !m_prefetchTried && m_inOrder >= 2) {
    m_prefetchTried = true;
    StartPrefetch(entry);
  }
  if (m_prefetch) {
    if (const Prefetch::Record* r = m_prefetch->Find(entry->m_offset, length)) {
      try {
        std::memcpy(room(length), m_prefetch->At(*r), static_cast<std::size_t>(length));
      } catch (const ZCException&) {
        return 0;
      }
      return r->ok;
    }
  }
  // Saves made during the pass may have grown the file since it was opened.
  if (length > m_readSize - entry->m_offset) m_readSize = m_read.GetSize();
  bool ok = length >= 4 && entry->m_offset >= 0 && length <= m_readSize - entry->m_offset &&
            (m_readPos == entry->m_offset || m_read.Seek(entry->m_offset));
  BYTE* bytes = nullptr;
  if (ok) {
    try {
      bytes = room(length);
      m_readPos = -1;
      m_read.ReadBytes(bytes, length);
      m_readPos = entry->m_offset + length;
    } catch (const ZCException&) {
      ok = false;
    }
  }
  // A record that cannot be read stays as it is, and the pass goes on.
  if (!ok) return 0;
  const BYTE* keystream = m_cipher.Keystream(m_index.m_stamp, static_cast<std::size_t>(length));
  return VerifyRecord(bytes, static_cast<std::size_t>(length), keystream, m_enciphered != 0);
}

int BCRecordStore::LoadObject(BCIndexEntry* entry, BCSerializable* object) {
  if (!object) return 0;
  BCRecordStream& stream = m_record;
  if (!ReadRecord(entry, stream)) return 0;
  try {
    object->Serialize(&stream, TAG_READ);
  } catch (const ZCException&) {
    return 0;
  }
  m_index.Attach(entry, object);
  return 1;
}

// ---- removing and compacting --------------------------------------------------

int BCRecordStore::KillEntry(BCIndexEntry* entry, int save) {
  if (!entry || entry == m_index.m_last) return 0;
  CountDeath(entry);
  m_index.Rekey(entry, KEY_DEAD, nullptr);
  MarkChanged(entry);
  if (!save) return 1;
  return CompactOrWriteIfDue();
}

int BCRecordStore::Remove(BCSerializable* object, std::int32_t key, int save) {
  if (!object) return 0;
  BCIndexEntry* found = nullptr;
  if (key == -1) {
    for (BCIndexEntry* e = m_index.m_first; e && !found; e = e->m_next)
      if (e->m_object == object) found = e;
  } else {
    found = m_index.FindObject(key, object);
  }
  return found ? KillEntry(found, save) : 0;
}

int BCRecordStore::RemoveKey(std::int32_t key) {
  for (BCIndexEntry* e = m_index.FirstOfKey(key); e; e = e->m_nextWithKey) {
    if (e == m_index.m_last) continue;
    MarkChanged(e);
    CountDeath(e);
  }
  if (m_index.KillKey(key) == 0) return 1;
  return CompactOrWriteIfDue();
}

int BCRecordStore::Flush() { return CompactOrWriteIfDue(); }

// A compaction that cannot be made leaves the files as they were; the
// changes that called for it then go to the index as any others.
int BCRecordStore::CompactOrWrite() { return Compact() || WriteChanges(); }

int BCRecordStore::Compact() {
  if (!IsOpen() || m_refused) return 0;
  // Not during a read pass: the changes wait in the index.
  if (m_read.IsOpen()) return WriteChanges();
  if (m_index.IsEmpty()) return WriteIndex();
  if (!FlushData()) {
    WriteIndex();
    return 0;
  }
  const std::string &data = m_hostData, &index = m_hostIndex;
  std::int32_t end = m_index.m_last->m_offset;
  std::int64_t dataSize = 0;
  if (!SizeOf(data, &dataSize) || dataSize < end) return 0;
  std::vector<BYTE> old(static_cast<std::size_t>(end));
  if (end > 0 && !ReadExactly(data, old.data(), old.size())) return 0;
  // The new pair is made aside; memory changes only once it is in place.
  std::vector<BYTE> kept;
  kept.reserve(old.size());
  std::vector<std::pair<std::int32_t, std::int32_t>> entries;
  for (BCIndexEntry* e = m_index.m_first; e != m_index.m_last; e = e->m_next) {
    if (e->m_key == KEY_DEAD) continue;
    if (e->m_offset < 0 || e->m_next->m_offset > end || e->m_next->m_offset < e->m_offset) return 0;
    entries.emplace_back(e->m_key, static_cast<std::int32_t>(kept.size()));
    kept.insert(kept.end(), old.begin() + e->m_offset, old.begin() + e->m_next->m_offset);
  }
  bool empty = entries.empty();
  if (!empty) entries.emplace_back(0, static_cast<std::int32_t>(kept.size()));
  std::string compactData = CompactDataPath(data), compactIndex = CompactIndexPath(index);
  std::string precompact = PrecompactDataPath(data);
  auto dropNew = [&] {
    UnlinkFile(compactData);
    UnlinkFile(compactIndex);
  };
  std::vector<BYTE> indexBytes = IndexBytes(entries);
  if (!WriteNewFile(compactData, kept.data(), kept.size(), true) ||
      !WriteNewFile(compactIndex, indexBytes.data(), indexBytes.size(), true)) {
    dropNew();
    return 0;
  }
  CloseWriters();
  // The old data file is kept under a second name (or as a copy where links
  // cannot be made), so that it can come back: without it, nothing is
  // replaced.
  if (!UnlinkFile(precompact) ||
      !(LinkFile(data, precompact) || WriteNewFile(precompact, old.data(), old.size(), true))) {
    dropNew();
    return 0;
  }
  if (!RenameFile(compactData, data)) {
    dropNew();
    UnlinkFile(precompact);
    return 0;
  }
  if (!RenameFile(compactIndex, index)) {
    if (RenameFile(precompact, data)) {
      UnlinkFile(compactIndex);
      return 0;
    }
    // Neither back nor forward: the next load completes the new pair or
    // brings the old one back, and nothing more is written until then.
    Refuse(kTextStoreNotWritten);
  } else {
    UnlinkFile(precompact);
  }
  std::size_t i = 0;
  for (BCIndexEntry* e = m_index.m_first; e;) {
    BCIndexEntry* next = e->m_next;
    if (e->m_key == KEY_DEAD) {
      m_index.Unlink(e);
      m_index.FreeEntry(e);
    } else if (!empty) {
      e->m_offset = entries[i++].second;
    }
    e = next;
  }
  if (empty)
    m_index.Clear();
  else
    m_index.Renumber();
  m_onDisk = m_index.m_count;
  m_changedSlot = -1;
  m_changedMany = false;
  m_unreadable.clear();
  m_dead = 0;
  m_deadBytes = 0;
  return m_refused ? 0 : 1;
}

void BCRecordStore::DeleteFiles() {
  // Files kept from writing are kept from deleting too.
  if (m_refused) return;
  DropPending();
  CloseWriters();
  DropPrefetch();
  // With its files gone the store is empty: the next save starts new files
  // rather than fail to update ones that are no longer there.
  ResetIndex();
  m_dead = 0;
  m_deadBytes = 0;
  if (!IsOpen()) return;
  // The index first: a data file without one is an empty store.
  UnlinkFile(m_hostIndex);
  UnlinkFile(m_hostData);
}

void BCRecordStore::SaveSingle(const char* path, BCSerializable* object, int enciphered) {
  if (!path || !object) return;
  BCMemoryStream stream;
  try {
    object->Serialize(&stream, TAG_WRIT);
    stream.WriteInt(static_cast<std::int32_t>(ComputeCheck(stream.GetBuffer(), static_cast<std::size_t>(stream.Tell()))));
  } catch (const ZCException&) {
    return;
  }
  if (enciphered) m_cipher.Apply(m_index.m_stamp, stream.GetBuffer(), static_cast<std::size_t>(stream.Tell()));
  ReplaceFile(Host(path), stream.GetBuffer(), static_cast<std::size_t>(stream.Tell()), true);
}

int BCRecordStore::LoadSingle(const char* path, BCSerializable* object, int enciphered) {
  if (!path || !object) return 0;
  std::vector<BYTE> bytes;
  std::int64_t size = 0;
  std::string host = Host(path);
  // Shorter than a version and a check is no record at all.
  if (!SizeOf(host, &size) || size <= 2 || size < 6 || size > kLargestIndex || !ReadWholeFile(host, &bytes) ||
      static_cast<std::int64_t>(bytes.size()) != size)
    return 0;
  if (enciphered) m_cipher.Apply(m_index.m_stamp, bytes.data(), bytes.size());
  std::size_t body = bytes.size() - 4;
  if (ComputeCheck(bytes.data(), body) != GetDword(&bytes[body])) return 0;
  BCMemoryStream stream;
  try {
    stream.Reserve(static_cast<std::int32_t>(bytes.size()));
    std::memcpy(stream.GetBuffer(), bytes.data(), bytes.size());
    object->Serialize(&stream, TAG_READ);
  } catch (const ZCException&) {
    return 0;
  }
  return 1;
}


void DeleteStoreFiles(const char* basePath) {
  if (!basePath) return;
  std::string base = basePath;
  UnlinkFile(platform::HostPath((base + ".idx").c_str()));
  UnlinkFile(platform::HostPath((base + ".dat").c_str()));
}
