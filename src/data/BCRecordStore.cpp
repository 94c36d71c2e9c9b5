#include "data/BCRecordStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "data/BCUtil.h"
#include "platform/system/WinFiles.h"

namespace {

std::string Host(const char* winPath) { return platform::HostPath(winPath); }

bool Exists(const std::string& hostPath) {
  struct stat st;
  return ::stat(hostPath.c_str(), &st) == 0;
}

bool SizeOf(const std::string& hostPath, std::int64_t* size) {
  struct stat st;
  if (::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *size = st.st_size;
  return true;
}

bool WriteAll(int fd, const void* data, std::size_t n, off_t offset) {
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

// Writes a whole new file next to the target and renames it over the target
// (or, with no target, leaves it under tmpPath for the caller to rename).
bool WriteNewFile(const std::string& tmpPath, const void* data, std::size_t n, bool sync) {
  int fd = ::open(tmpPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data, n, -1) && (!sync || ::fsync(fd) == 0);
  ok = (::close(fd) == 0) && ok;
  if (!ok) ::unlink(tmpPath.c_str());
  return ok;
}

bool ReplaceFile(const std::string& hostPath, const void* data, std::size_t n, bool sync) {
  std::string tmp = hostPath + ".tmp";
  if (!WriteNewFile(tmp, data, n, sync)) return false;
  if (::rename(tmp.c_str(), hostPath.c_str()) != 0) {
    ::unlink(tmp.c_str());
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

// Reads exactly n bytes from the start of the file, in one go where it can.
bool ReadExactly(const std::string& hostPath, BYTE* out, std::size_t n) {
  int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < n) {
    ssize_t got = ::read(fd, out + done, n - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return done == n;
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

std::string CompactIndexPath(const std::string& hostIndex) { return hostIndex + ".compact"; }
std::string CompactDataPath(const std::string& hostData) { return hostData + ".compact"; }

}  // namespace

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

BCIndexEntry* BCRecordIndex::FindChain(std::int32_t key) const {
  auto it = m_chains.find(key);
  return it == m_chains.end() ? nullptr : it->second;
}

int BCRecordIndex::CountKey(std::int32_t key) const {
  int n = 0;
  for (BCIndexEntry* e = FirstOfKey(key); e; e = e->m_nextWithKey) ++n;
  return n;
}

BCIndexEntry* BCRecordIndex::FirstOfKey(std::int32_t key) const { return FindChain(key); }

void BCRecordIndex::LinkKey(BCIndexEntry* entry) {
  BCIndexEntry*& head = m_chains[entry->m_key];
  entry->m_prevWithKey = nullptr;
  entry->m_nextWithKey = head;
  if (head) head->m_prevWithKey = entry;
  head = entry;
}

void BCRecordIndex::UnlinkKey(BCIndexEntry* entry) {
  if (entry->m_prevWithKey) {
    entry->m_prevWithKey->m_nextWithKey = entry->m_nextWithKey;
  } else {
    auto it = m_chains.find(entry->m_key);
    if (it != m_chains.end() && it->second == entry) {
      if (entry->m_nextWithKey)
        it->second = entry->m_nextWithKey;
      else
        m_chains.erase(it);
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
}

void BCRecordIndex::Append(BCIndexEntry* entry) {
  entry->m_next = nullptr;
  entry->m_prev = m_last;
  if (m_last)
    m_last->m_next = entry;
  else
    m_first = entry;
  m_last = entry;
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
      delete e;
    }
    e = next;
  }
  if (m_count == 1) Clear();
}

void BCRecordIndex::Clear() {
  for (BCIndexEntry* e = m_first; e;) {
    BCIndexEntry* next = e->m_next;
    delete e;
    e = next;
  }
  m_first = m_last = nullptr;
  m_count = 0;
  m_chains.clear();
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
  m_enciphered = enciphered;
  m_index.SetEnciphered(enciphered);
  m_threshold = threshold;
  m_dead = 0;
  m_folderReady = false;
  DeriveKey(keyNumber, m_cipherKey);
  m_cipher.SetKey(m_cipherKey);
}

void BCRecordStore::Close() {
  if (IsOpen()) FlushTail();
  m_batch = 0;
  DropPrefetch();
  m_lastRead = nullptr;
  m_onDisk = 0;
  CloseWriters();
  std::free(m_dataPath);
  std::free(m_indexPath);
  m_dataPath = m_indexPath = nullptr;
  m_index.Clear();
  std::memset(m_index.m_stamp, 0, kStampSize);
  m_index.m_oldFormat = 0;
}

void BCRecordStore::CloseWriters() {
  if (m_dataFd >= 0) ::close(m_dataFd);
  if (m_indexFd >= 0) ::close(m_indexFd);
  m_dataFd = m_indexFd = -1;
}

int BCRecordStore::OpenWriter(int* fd, const char* winPath) {
  if (*fd >= 0) return 1;
  *fd = ::open(Host(winPath).c_str(), O_RDWR | O_CLOEXEC);
  return *fd >= 0;
}

bool BCRecordStore::EnsureFolder() {
  if (m_folderReady) return true;
  std::string host = Host(m_dataPath);
  std::size_t slash = host.find_last_of('/');
  if (slash != std::string::npos && slash != 0 && !platform::EnsurePrivateDir(host.substr(0, slash))) return false;
  m_folderReady = true;
  return true;
}

void BCRecordStore::RecoverCompaction() {
  std::string index = Host(m_indexPath), data = Host(m_dataPath);
  std::string compactIndex = CompactIndexPath(index), compactData = CompactDataPath(data);
  if (!Exists(compactIndex)) {
    ::unlink(compactData.c_str());
    return;
  }
  if (Exists(compactData)) {
    // Stopped before the data file was replaced: the old pair is intact.
    ::unlink(compactData.c_str());
    ::unlink(compactIndex.c_str());
  } else {
    // The new data file is in place: its index completes the pair.
    ::rename(compactIndex.c_str(), index.c_str());
  }
}

int BCRecordStore::LoadIndex() {
  if (!IsOpen()) return 0;
  FlushTail();
  CloseWriters();
  DropPrefetch();
  m_lastRead = nullptr;
  m_onDisk = 0;
  m_index.Clear();
  m_index.m_oldFormat = 0;
  std::memset(m_index.m_stamp, 0, kStampSize);
  RecoverCompaction();
  std::string host = Host(m_indexPath);
  std::int64_t size = 0;
  if (!SizeOf(host, &size) || size < 9) return 1;
  if (size > 0x7FFFFFF0) return 0;
  BCMemoryStream file;
  file.Reserve(static_cast<std::int32_t>(size));
  if (!ReadExactly(host, file.GetBuffer(), static_cast<std::size_t>(size))) return 0;
  int dead;
  try {
    dead = ParseIndex(file, static_cast<std::int32_t>(size));
  } catch (const ZCException&) {
    dead = -1;
  }
  if (dead < 0) {
    m_index.Clear();
    return 0;
  }
  m_onDisk = m_index.m_count;
  if (dead < m_threshold) {
    m_dead = dead;
    return 1;
  }
  m_dead = 0;
  return Compact();
}

// In a plain store an entry of key 0 before the end closes the index, and
// what follows it is left over. But key 0 also files real records: the entry
// is one of them when the rest of the index goes on as entries do (offsets
// moving forward, a last entry of key 0) over a data file long enough to
// hold them, as only this store's own writes leave it.
bool BCRecordStore::RecordsFollow(BCMemoryStream& file, std::int32_t from, std::int32_t count, std::int32_t offset) {
  const BYTE* p = file.GetBuffer() + kIndexHeaderSize;
  // Once the whole rest was found in order, only the next step is new.
  if (m_followFrom >= 0 && from > m_followFrom)
    return static_cast<std::int32_t>(GetDword(p + static_cast<std::size_t>(from) * IndexEntrySize + 4)) >= offset + 4;
  std::int32_t previous = offset;
  for (std::int32_t i = from; i < count; ++i) {
    std::int32_t next = static_cast<std::int32_t>(GetDword(p + static_cast<std::size_t>(i) * IndexEntrySize + 4));
    if (next < previous + (i == from ? 4 : 0)) return false;
    previous = next;
  }
  if (GetDword(p + static_cast<std::size_t>(count - 1) * IndexEntrySize) != 0) return false;
  std::int64_t dataSize = 0;
  if (!SizeOf(Host(m_dataPath), &dataSize) || dataSize < previous) return false;
  m_followFrom = from;
  return true;
}

// Parses an index file held in memory; the number of dead entries, or -1.
int BCRecordStore::ParseIndex(BCMemoryStream& file, std::int32_t size) {
  m_followFrom = -1;
  WORD version = static_cast<WORD>(file.ReadShort());
  file.ReadBytes(m_index.m_stamp, kStampSize);
  if (version <= 103) m_index.m_oldFormat = 1;
  if (m_enciphered || m_index.m_oldFormat) m_cipher.Apply(m_index.m_stamp, file.GetBuffer() + 6, size - 6);
  BYTE copy[kStampSize];
  file.ReadBytes(copy, kStampSize);
  if (std::memcmp(copy, m_index.m_stamp, kStampSize) != 0) return -1;
  std::int32_t count = (size - kIndexHeaderSize) / IndexEntrySize;
  std::int32_t previous = 0;
  m_index.m_chains.reserve(static_cast<std::size_t>(count > 0 ? count / 8 + 1 : 1));
  // count was taken from the size, so every entry lies inside the buffer.
  const BYTE* p = file.GetBuffer() + kIndexHeaderSize;
  for (std::int32_t i = 0; i < count; ++i, p += IndexEntrySize) {
    BCIndexEntry* entry = new BCIndexEntry();
    entry->m_key = static_cast<std::int32_t>(GetDword(p));
    entry->m_offset = static_cast<std::int32_t>(GetDword(p + 4));
    // Offsets run forward through the data file; anything else is damage.
    if (entry->m_offset < previous) {
      delete entry;
      return -1;
    }
    previous = entry->m_offset;
    m_index.Append(entry);
    if (!m_enciphered && entry->m_key == 0 && i != count - 1 && !RecordsFollow(file, i + 1, count, entry->m_offset))
      break;
  }
  // The last entry closes the file order, whatever key a torn write left it.
  if (m_index.m_last && m_index.m_last->m_key != 0) m_index.Rekey(m_index.m_last, 0, nullptr);
  return m_index.CountDead();
}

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
  if (!IsOpen() || !EnsureFolder()) return 0;
  int dataOk = FlushData();
  std::vector<std::pair<std::int32_t, std::int32_t>> entries;
  entries.reserve(static_cast<std::size_t>(m_index.m_count));
  for (BCIndexEntry* e = m_index.m_first; e; e = e->m_next) entries.emplace_back(e->m_key, e->m_offset);
  std::vector<BYTE> bytes = IndexBytes(entries);
  if (m_indexFd >= 0) ::close(m_indexFd);
  m_indexFd = -1;
  if (!ReplaceFile(Host(m_indexPath), bytes.data(), bytes.size(), true)) return 0;
  m_onDisk = m_index.m_count;
  return dataOk;
}

int BCRecordStore::WriteTail() {
  if (m_index.m_oldFormat || m_index.m_count < 2 || m_onDisk < 1 || m_onDisk > m_index.m_count) return WriteIndex();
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

int BCRecordStore::FlushTail() {
  if (!FlushData()) {
    WriteIndex();
    return 0;
  }
  if (m_onDisk < 1 || m_onDisk >= m_index.m_count || m_index.m_oldFormat) return 1;
  if (!OpenWriter(&m_indexFd, m_indexPath)) return 0;
  // From the entry that was the sentinel on disk to the end.
  BCIndexEntry* from = m_index.m_last;
  for (std::int32_t n = m_index.m_count - 1; n > m_onDisk - 1; --n) from = from->m_prev;
  std::vector<BYTE> tail(static_cast<std::size_t>(m_index.m_count - m_onDisk + 1) * IndexEntrySize);
  BYTE* p = tail.data();
  for (BCIndexEntry* e = from; e; e = e->m_next, p += IndexEntrySize) {
    PutInt(p, e->m_key);
    PutInt(p + 4, e->m_offset);
  }
  std::size_t at = kIndexHeaderSize + static_cast<std::size_t>(m_onDisk - 1) * IndexEntrySize;
  // An enciphered index is one keystream span from offset 6: the tail takes
  // the keystream at its own place in that span, as a whole rewrite would.
  if (m_enciphered) m_cipher.ApplyAt(m_index.m_stamp, at - 6, tail.data(), tail.size());
  if (!WriteAll(m_indexFd, tail.data(), tail.size(), static_cast<off_t>(at))) {
    ::close(m_indexFd);
    m_indexFd = -1;
    return 0;
  }
  m_onDisk = m_index.m_count;
  return 1;
}

BCIndexEntry* BCRecordStore::AddRecord(std::int32_t key, std::int32_t length, BCSerializable* object) {
  BCIndexEntry* entry;
  int written;
  if (!m_index.IsEmpty()) {
    entry = m_index.m_last;
    m_index.Rekey(entry, key, object);
    BCIndexEntry* sentinel = new BCIndexEntry();
    sentinel->m_offset = entry->m_offset + length;
    m_index.Append(sentinel);
    written = WriteTail();
  } else {
    entry = new BCIndexEntry();
    entry->m_key = key;
    entry->m_object = object;
    m_index.Append(entry);
    BCIndexEntry* sentinel = new BCIndexEntry();
    sentinel->m_offset = length;
    m_index.Append(sentinel);
    written = WriteIndex();
  }
  return written ? entry : nullptr;
}

int BCRecordStore::WriteData(BCMemoryStream& stream, std::int32_t offset, int newFile) {
  if (!IsOpen() || !EnsureFolder()) return 0;
  DropPrefetch();
  BYTE* bytes = stream.GetBuffer();
  std::size_t n = static_cast<std::size_t>(stream.Tell());
  BYTE stamp[kStampSize];
  std::memcpy(stamp, m_index.m_stamp, kStampSize);
  if (m_enciphered) {
    if (newFile && !MakeRandomStamp(stamp)) return 0;
    m_cipher.Apply(stamp, bytes, n);
  }
  std::string host = Host(m_dataPath);
  if (newFile) {
    if (m_dataFd >= 0) ::close(m_dataFd);
    m_dataFd = -1;
    if (!ReplaceFile(host, bytes, n, false)) return 0;
    std::memcpy(m_index.m_stamp, stamp, kStampSize);
    return 1;
  }
  std::int32_t end = m_index.m_last ? m_index.m_last->m_offset : 0;
  if (offset >= 0 && offset < end) {
    // Overwriting a live record: a new file with the bytes in place.
    if (!FlushData()) return 0;
    std::vector<BYTE> data;
    if (!ReadWholeFile(host, &data) || data.size() < static_cast<std::size_t>(offset) + n) return 0;
    std::memcpy(&data[static_cast<std::size_t>(offset)], bytes, n);
    if (m_dataFd >= 0) ::close(m_dataFd);
    m_dataFd = -1;
    if (!ReplaceFile(host, data.data(), data.size(), true)) return 0;
    ReopenReadStream();
    return 1;
  }
  // Past the live data nothing is overwritten that the index points to.
  if (!OpenWriter(&m_dataFd, m_dataPath)) return 0;
  off_t at = offset >= 0 ? static_cast<off_t>(offset) : ::lseek(m_dataFd, 0, SEEK_END);
  if (at < 0 || !WriteAll(m_dataFd, bytes, n, at)) {
    ::close(m_dataFd);
    m_dataFd = -1;
    return 0;
  }
  return 1;
}

BCIndexEntry* BCRecordStore::SerializeAndWrite(std::int32_t key, BCSerializable* object) {
  BCMemoryStream stream;
  try {
    stream.Reserve(256);
    object->Serialize(&stream, TAG_WRIT);
    stream.WriteInt(static_cast<std::int32_t>(ComputeCheck(stream.GetBuffer(), static_cast<std::size_t>(stream.Tell()))));
  } catch (const ZCException&) {
    return nullptr;
  }
  std::int32_t length = stream.Tell();
  if (m_index.IsEmpty()) {
    if (!WriteData(stream, 0, 1)) return nullptr;
    return AddRecord(key, length, object);
  }
  if (m_enciphered) m_cipher.Apply(m_index.m_stamp, stream.GetBuffer(), static_cast<std::size_t>(length));
  if (m_batch == 0 && m_pendingData.empty()) {
    // Written through: the record first, at the sentinel's offset; a failed
    // write leaves the index as it was.
    if (!EnsureFolder() || !OpenWriter(&m_dataFd, m_dataPath) ||
        !WriteAll(m_dataFd, stream.GetBuffer(), static_cast<std::size_t>(length),
                  static_cast<off_t>(m_index.m_last->m_offset))) {
      if (m_dataFd >= 0) ::close(m_dataFd);
      m_dataFd = -1;
      return nullptr;
    }
    return AddRecord(key, length, object);
  }
  if (m_pendingData.empty()) m_pendingFrom = m_index.m_last->m_offset;
  m_pendingData.insert(m_pendingData.end(), stream.GetBuffer(), stream.GetBuffer() + length);
  return AddRecord(key, length, object);
}

int BCRecordStore::FlushData() {
  if (m_pendingData.empty()) return 1;
  bool ok = EnsureFolder() && OpenWriter(&m_dataFd, m_dataPath) &&
            WriteAll(m_dataFd, m_pendingData.data(), m_pendingData.size(), static_cast<off_t>(m_pendingFrom));
  m_pendingData.clear();
  if (ok) return 1;
  if (m_dataFd >= 0) ::close(m_dataFd);
  m_dataFd = -1;
  // Those records never reached the file: their entries die.
  for (BCIndexEntry* e = m_index.m_first; e && e != m_index.m_last; e = e->m_next) {
    if (e->m_key == KEY_DEAD || e->m_offset < m_pendingFrom) continue;
    m_index.Rekey(e, KEY_DEAD, nullptr);
    ++m_dead;
  }
  return 0;
}

BCIndexEntry* BCRecordStore::Save(int appendOnly, std::int32_t key, BCSerializable* object) {
  if (!IsOpen() || !object) return nullptr;
  if (!m_index.IsEmpty() && !appendOnly) {
    for (BCIndexEntry* e = m_index.FirstOfKey(key); e; e = e->m_nextWithKey)
      if (e->m_object == object && e != m_index.m_last) return RewriteRecord(e, key, object);
  }
  return SerializeAndWrite(key, object);
}

BCIndexEntry* BCRecordStore::RewriteRecord(BCIndexEntry* entry, std::int32_t key, BCSerializable* object) {
  BCMemoryStream stream;
  try {
    object->Serialize(&stream, TAG_WRIT);
    stream.WriteInt(static_cast<std::int32_t>(ComputeCheck(stream.GetBuffer(), static_cast<std::size_t>(stream.Tell()))));
  } catch (const ZCException&) {
    return nullptr;
  }
  std::int32_t stored = entry->m_next->m_offset - entry->m_offset;
  if (stream.Tell() == stored) return WriteData(stream, entry->m_offset, 0) ? entry : nullptr;
  if (!KillEntry(entry, 1)) return nullptr;
  return SerializeAndWrite(key, object);
}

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

// A read pass goes on over the data file that replaced the one it opened.
void BCRecordStore::ReopenReadStream() {
  if (!m_read.IsOpen()) return;
  m_read.Close();
  BeginRead();
}

namespace {

// Tests a record's check as stored or deciphered (deciphered first in an
// enciphered store, where most records are), leaving the bytes in the form
// that matched.
bool VerifyRecord(BYTE* bytes, std::size_t length, const BYTE* keystream, bool enciphered) {
  std::size_t body = length - 4;
  auto matches = [&] { return ComputeCheck(bytes, body) == GetDword(bytes + body); };
  auto flip = [&] {
    for (std::size_t i = 0; i < length; ++i) bytes[i] ^= keystream[i];
  };
  if (enciphered) flip();
  if (matches()) return true;
  flip();
  return matches();
}

}  // namespace

// Checks tested ahead for a pass that walks the records in file order: one
// read of the data file, then helper threads test chunks of records from the
// far end while the reader takes its chunks from the near end, so that it
// waits only where the two meet.
struct BCRecordStore::Prefetch {
  struct Record {
    std::int32_t offset;
    std::int32_t length;
    std::size_t at;  // in bytes
    bool ok;
  };
  static constexpr std::size_t kChunk = 64;
  enum : int { FREE = 0, CLAIMED = 1, DONE = 2 };

  std::unique_ptr<BYTE[]> bytes;  // not zeroed first: the file fills it
  std::vector<Record> records;
  std::size_t cursor = 0;
  std::shared_ptr<const std::vector<BYTE>> keystreamBytes;
  const BYTE* keystream = nullptr;
  bool enciphered = false;
  std::size_t chunks = 0;
  std::unique_ptr<std::atomic<int>[]> state;
  std::atomic<std::size_t> top{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> helpers;

  ~Prefetch() {
    stop.store(true);
    for (std::thread& t : helpers) t.join();
  }

  void Start(unsigned helperCount) {
    chunks = (records.size() + kChunk - 1) / kChunk;
    state = std::make_unique<std::atomic<int>[]>(chunks);
    for (std::size_t c = 0; c < chunks; ++c) state[c].store(FREE);
    top.store(chunks);
    // Without helpers (none could be started) the reader tests every chunk.
    try {
      for (unsigned i = 0; i < helperCount; ++i) helpers.emplace_back([this] { Help(); });
    } catch (const std::system_error&) {
    }
  }
  bool Claim(std::size_t c) {
    int expected = FREE;
    return state[c].compare_exchange_strong(expected, CLAIMED, std::memory_order_acq_rel);
  }
  void Verify(std::size_t c) {
    std::size_t last = std::min(records.size(), (c + 1) * kChunk);
    for (std::size_t i = c * kChunk; i < last; ++i)
      records[i].ok = VerifyRecord(bytes.get() + records[i].at, static_cast<std::size_t>(records[i].length),
                                   keystream, enciphered);
    state[c].store(DONE, std::memory_order_release);
  }
  void Help() {
    while (!stop.load(std::memory_order_relaxed)) {
      std::size_t t = top.fetch_sub(1);
      if (t == 0 || t > chunks) return;
      // A chunk the reader has taken means it has come this far: the rest is its own.
      if (!Claim(t - 1)) return;
      Verify(t - 1);
    }
  }
  void EnsureDone(std::size_t c) {
    if (state[c].load(std::memory_order_acquire) == DONE) return;
    if (Claim(c)) {
      Verify(c);
      return;
    }
    while (state[c].load(std::memory_order_acquire) != DONE) std::this_thread::yield();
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
    cursor = i + 1;
    EnsureDone(i / kChunk);
    return &records[i];
  }
};

void BCRecordStore::DropPrefetch() { m_prefetch.reset(); }

void BCRecordStore::StartPrefetch(BCIndexEntry* from) {
  constexpr std::int32_t kMinSpan = 64 * 1024, kMaxSpan = 64 * 1024 * 1024;
  std::int32_t begin = from->m_offset, end = m_index.m_last->m_offset;
  if (end - begin < kMinSpan || end - begin > kMaxSpan || end > m_readSize) return;
  auto prefetch = std::make_unique<Prefetch>();
  std::int32_t longest = 0;
  for (BCIndexEntry* e = from; e != m_index.m_last; e = e->m_next) {
    std::int32_t length = e->m_next->m_offset - e->m_offset;
    if (e->m_key == KEY_DEAD || length < 4) continue;
    prefetch->records.push_back({e->m_offset, length, static_cast<std::size_t>(e->m_offset - begin), false});
    longest = std::max(longest, length);
  }
  if (prefetch->records.size() < 256) return;
  prefetch->bytes.reset(new BYTE[static_cast<std::size_t>(end - begin)]);
  m_readPos = -1;
  try {
    if (!m_read.Seek(begin)) return;
    m_read.ReadBytes(prefetch->bytes.get(), end - begin);
  } catch (const ZCException&) {
    return;
  }
  m_readPos = end;
  prefetch->keystreamBytes = m_cipher.SharedKeystream(m_index.m_stamp, static_cast<std::size_t>(longest));
  prefetch->keystream = prefetch->keystreamBytes->data();
  prefetch->enciphered = m_enciphered != 0;
  unsigned cores = std::thread::hardware_concurrency();
  prefetch->Start(cores > 1 ? std::min(7u, cores - 1) : 0u);
  m_prefetch = std::move(prefetch);
}

int BCRecordStore::ReadRecord(BCIndexEntry* entry, BCMemoryStream& stream) {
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
      stream.Reserve(length);
      std::memcpy(stream.GetBuffer(), m_prefetch->bytes.get() + r->at, static_cast<std::size_t>(length));
      stream.Seek(0);
      return r->ok;
    }
  }
  // Saves made during the pass may have grown the file since it was opened.
  if (length > m_readSize - entry->m_offset) m_readSize = m_read.GetSize();
  bool ok = length >= 4 && entry->m_offset >= 0 && length <= m_readSize - entry->m_offset &&
            (m_readPos == entry->m_offset || m_read.Seek(entry->m_offset));
  if (ok) {
    try {
      stream.Reserve(length);
      stream.Seek(0);
      m_readPos = -1;
      m_read.ReadBytes(stream.GetBuffer(), length);
      m_readPos = entry->m_offset + length;
    } catch (const ZCException&) {
      ok = false;
    }
  }
  if (!ok) {
    m_read.Close();
    DropPrefetch();
    m_lastRead = nullptr;
    KillEntry(entry, 1);
    return 0;
  }
  const BYTE* keystream = m_cipher.Keystream(m_index.m_stamp, static_cast<std::size_t>(length));
  bool match = VerifyRecord(stream.GetBuffer(), static_cast<std::size_t>(length), keystream, m_enciphered != 0);
  stream.Seek(0);
  return match;
}

int BCRecordStore::LoadObject(BCIndexEntry* entry, BCSerializable* object) {
  if (!object) return 0;
  BCMemoryStream stream;
  if (!ReadRecord(entry, stream)) return 0;
  try {
    object->Serialize(&stream, TAG_READ);
  } catch (const ZCException&) {
    return 0;
  }
  entry->m_object = object;
  return 1;
}

int BCRecordStore::KillEntry(BCIndexEntry* entry, int save) {
  if (!entry || entry == m_index.m_last) return 0;
  m_index.Rekey(entry, KEY_DEAD, nullptr);
  ++m_dead;
  if (!save) return 1;
  if (m_dead < m_threshold) return WriteIndex();
  m_dead = 0;
  return Compact();
}

int BCRecordStore::Remove(BCSerializable* object, std::int32_t key, int save) {
  if (!object) return 0;
  BCIndexEntry* found = nullptr;
  if (key == -1) {
    for (BCIndexEntry* e = m_index.m_first; e && !found; e = e->m_next)
      if (e->m_object == object) found = e;
  } else {
    for (BCIndexEntry* e = m_index.FirstOfKey(key); e && !found; e = e->m_nextWithKey)
      if (e->m_object == object) found = e;
  }
  return found ? KillEntry(found, save) : 0;
}

int BCRecordStore::RemoveKey(std::int32_t key) {
  int killed = m_index.KillKey(key);
  if (killed == 0) return 1;
  m_dead += killed;
  if (m_dead < m_threshold) return WriteIndex();
  m_dead = 0;
  return Compact();
}

int BCRecordStore::Flush() {
  if (m_dead < m_threshold) return WriteIndex();
  m_dead = 0;
  return Compact();
}

int BCRecordStore::Compact() {
  if (m_read.IsOpen()) return 1;
  if (!IsOpen()) return 0;
  if (m_index.IsEmpty()) return WriteIndex();
  if (!FlushData()) {
    WriteIndex();
    return 0;
  }
  std::string data = Host(m_dataPath), index = Host(m_indexPath);
  std::vector<BYTE> old;
  if (!ReadWholeFile(data, &old)) return 0;
  // The new pair is made aside; memory changes only once it is in place.
  std::vector<BYTE> kept;
  std::vector<std::pair<std::int32_t, std::int32_t>> entries;
  for (BCIndexEntry* e = m_index.m_first; e != m_index.m_last; e = e->m_next) {
    if (e->m_key == KEY_DEAD) continue;
    // Dead records may lie past the end (appends that never reached the
    // file); a live one must be there whole.
    if (e->m_offset < 0 || static_cast<std::size_t>(e->m_next->m_offset) > old.size() ||
        e->m_next->m_offset < e->m_offset)
      return 0;
    entries.emplace_back(e->m_key, static_cast<std::int32_t>(kept.size()));
    kept.insert(kept.end(), old.begin() + e->m_offset, old.begin() + e->m_next->m_offset);
  }
  bool empty = entries.empty();
  if (!empty) entries.emplace_back(0, static_cast<std::int32_t>(kept.size()));
  std::string compactData = CompactDataPath(data), compactIndex = CompactIndexPath(index);
  if (!WriteNewFile(compactData, kept.data(), kept.size(), true)) return 0;
  std::vector<BYTE> indexBytes = IndexBytes(entries);
  if (!WriteNewFile(compactIndex, indexBytes.data(), indexBytes.size(), true)) {
    ::unlink(compactData.c_str());
    return 0;
  }
  CloseWriters();
  if (::rename(compactData.c_str(), data.c_str()) != 0) {
    ::unlink(compactData.c_str());
    ::unlink(compactIndex.c_str());
    return 0;
  }
  // From here the new data file is in place; its index follows it, now or
  // at the next load.
  int result = ::rename(compactIndex.c_str(), index.c_str()) == 0;
  std::size_t i = 0;
  for (BCIndexEntry* e = m_index.m_first; e;) {
    BCIndexEntry* next = e->m_next;
    if (e->m_key == KEY_DEAD) {
      m_index.Unlink(e);
      delete e;
    } else if (!empty) {
      e->m_offset = entries[i++].second;
    }
    e = next;
  }
  if (empty) m_index.Clear();
  m_onDisk = m_index.m_count;
  return result;
}

void BCRecordStore::DeleteFiles() {
  m_pendingData.clear();
  CloseWriters();
  DropPrefetch();
  m_onDisk = 0;
  // With its files gone the store is empty: the next save starts new files
  // rather than fail to update ones that are no longer there.
  m_lastRead = nullptr;
  m_index.Clear();
  m_index.m_oldFormat = 0;
  std::memset(m_index.m_stamp, 0, kStampSize);
  m_dead = 0;
  if (!IsOpen()) return;
  ::unlink(Host(m_dataPath).c_str());
  ::unlink(Host(m_indexPath).c_str());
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
  if (!SizeOf(host, &size) || size <= 2 || size < 6 || size > 0x7FFFFFF0 || !ReadWholeFile(host, &bytes) ||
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
  ::unlink(platform::HostPath((base + ".dat").c_str()).c_str());
  ::unlink(platform::HostPath((base + ".idx").c_str()).c_str());
}
