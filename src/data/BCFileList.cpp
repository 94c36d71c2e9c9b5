/*
 * Turns a chosen path into a flat list of entries by walking folders depth first, and copies or
 * streams that list. AddPath builds the first entry and hands it to Append, which stores it and
 * calls Walk; Walk passes what it finds to AddFound, which calls Append again, so the recursion
 * runs through these three. Entries found below a chosen folder share its base folder and differ
 * in sub-folder and name. The list owns its entries, and a refused file stops the whole walk.
 */
#include "data/BCFileList.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/BCRecordText.h"
#include "data/BCUtil.h"
#include "platform/system/FolderFiles.h"
#include "platform/system/WinFiles.h"
#include "platform/system/WinTrace.h"

namespace {

// FILETIME counts 100 ns steps from 1601, so a value of 116444736010000000 becomes 1 second after
// 1970.
constexpr std::uint64_t kFileTimeEpoch = 116444736000000000ull;  // 1601 to 1970 in 100 ns
constexpr std::uint64_t kFileTimeUnits = 10000000ull;
// Covers the added backslash and the terminator: with a 520 byte buffer the parts may total 515
// characters, while 516 is refused.
constexpr int kPathSlack = 4;

// Times before 1970 become 0, since the unsigned subtraction would otherwise wrap to a huge value.
std::int64_t SecondsOf(const FILETIME& time) {
  std::uint64_t v = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return v < kFileTimeEpoch ? 0 : static_cast<std::int64_t>((v - kFileTimeEpoch) / kFileTimeUnits);
}

size_t Length(const char* text) { return text ? std::strlen(text) : 0; }
const char* Text(const char* text) { return text ? text : ""; }

}  // namespace

// --- the entry ---------------------------------------------------------------------------

BCFileEntry::BCFileEntry(const char* name, int size)
    : m_name(StrDupOrNull(name)), m_subFolder(StrDupOrNull("")), m_kind(FILE_KIND_FILE), m_size(size) {
  m_folder = StrDupOrNull("");
}

BCFileEntry::~BCFileEntry() { Clear(); }

// The strings are released with free, so whatever is stored in these fields must come from malloc
// or strdup. Nulling them lets the destructor run after an explicit Clear.
void BCFileEntry::Clear() {
  free(m_name);
  free(m_folder);
  free(m_subFolder);
  m_name = m_folder = m_subFolder = nullptr;
}

// With keepData set the disk is not consulted, so the path need not exist and only the three
// strings change.
int BCFileEntry::SetFromPath(const char* path, int keepData) {
  if (!path || !*path) return 0;
  if (!keepData) {
    platform::EntryStatus status = platform::PathStatus(path, true);
    if (status.kind != platform::EntryKind::File && status.kind != platform::EntryKind::Folder) return 0;
    m_kind = status.kind == platform::EntryKind::Folder ? FILE_KIND_FOLDER : FILE_KIND_FILE;
    m_size = m_kind == FILE_KIND_FOLDER ? 0 : static_cast<int>(status.size & 0x7FFFFFFFu);
    m_time = static_cast<int>(status.mtime);
  }
  // Trailing separators go first, or the name would come out empty: "C:\data\docs\" gives folder
  // "C:\data\" and name "docs". The folder keeps its closing backslash because FullPath joins it
  // to the next part without adding one.
  std::string whole = path;
  while (whole.size() > 1 && (whole.back() == '\\' || whole.back() == '/')) whole.pop_back();
  size_t cut = whole.find_last_of("\\/");
  std::string folder = cut == std::string::npos ? "" : whole.substr(0, cut + 1);
  std::string name = cut == std::string::npos ? whole : whole.substr(cut + 1);
  ReplaceString(&m_name, StrDupOrNull(name.c_str()));
  ReplaceString(&m_folder, StrDupOrNull(folder.c_str()));
  ReplaceString(&m_subFolder, StrDupOrNull(""));
  return 1;
}

void BCFileEntry::InitFromFound(const char* folder, const char* subFolder, const char* name, int size,
                                std::int64_t lastWrite, int kind) {
  ReplaceString(&m_folder, StrDupOrNull(Text(folder)));
  ReplaceString(&m_subFolder, StrDupOrNull(Text(subFolder)));
  ReplaceString(&m_name, StrDupOrNull(Text(name)));
  m_size = size;
  m_time = static_cast<int>(lastWrite);
  m_kind = kind;
}

void BCFileEntry::SetFolder(const char* folder) { ReplaceString(&m_folder, StrDupOrNull(Text(folder))); }

// The length is checked before anything is written, so a null result leaves the buffer untouched.
char* BCFileEntry::FolderPath(char* buffer, int size) const {
  if (Length(m_folder) + Length(m_subFolder) + kPathSlack >= static_cast<size_t>(size)) return nullptr;
  if (Length(m_subFolder) == 0)
    std::snprintf(buffer, static_cast<size_t>(size), "%s", Text(m_folder));
  else
    std::snprintf(buffer, static_cast<size_t>(size), "%s%s\\", Text(m_folder), m_subFolder);
  return buffer;
}

// Folder "C:\data\", sub-folder "docs" and name "a.txt" give "C:\data\docs\a.txt". The sub-folder
// is stored without its closing backslash, which is added here.
char* BCFileEntry::FullPath(char* buffer, int size) const {
  if (Length(m_folder) + Length(m_subFolder) + Length(m_name) + kPathSlack >= static_cast<size_t>(size)) return nullptr;
  if (Length(m_subFolder) == 0)
    std::snprintf(buffer, static_cast<size_t>(size), "%s%s", Text(m_folder), Text(m_name));
  else
    std::snprintf(buffer, static_cast<size_t>(size), "%s%s\\%s", Text(m_folder), m_subFolder, Text(m_name));
  return buffer;
}

BCFileEntry* BCFileEntry::Clone() const {
  auto* copy = new BCFileEntry;
  copy->InitFromFound(m_folder, m_subFolder, m_name, m_size, m_time, m_kind);
  return copy;
}

// Reading must follow the order of writing exactly, as the fields carry no tags. The strings that
// ReadString returns become the entry's own.
void BCFileEntry::Serialize(BCStream* stream, DWORD tag) {
  if (tag == TAG_WRIT) {
    stream->WriteInt(m_time);
    WriteRecordString(stream, Text(m_name));
    WriteRecordString(stream, Text(m_folder));
    WriteRecordString(stream, Text(m_subFolder));
    stream->WriteInt(m_kind);
    stream->WriteInt(m_size);
    return;
  }
  m_time = stream->ReadInt();
  ReplaceString(&m_name, stream->ReadString(0));
  ReplaceString(&m_folder, stream->ReadString(0));
  ReplaceString(&m_subFolder, stream->ReadString(0));
  m_kind = stream->ReadInt();
  m_size = stream->ReadInt();
}

// --- the list ----------------------------------------------------------------------------

BCFileList::~BCFileList() {
  Clear();
  free(m_tooLarge);
}

// Leaves m_tooLarge alone, so the refused path can still be read after the list is emptied; the
// destructor frees it separately.
void BCFileList::Clear() {
  m_entries.DeleteAll<BCFileEntry>();
  m_totalSize = 0;
  m_dirCount = 0;
}

// The entry is stored and counted before its folder is walked, which puts a folder ahead of its
// contents. When the walk fails, this entry and those already added below it stay in the list, so
// a result of 0 does not mean the list is unchanged.
int BCFileList::Append(BCFileEntry* entry) {
  m_entries.Add(entry);
  m_totalSize += entry->IsFolder() ? 0 : entry->m_size;
  if (entry->IsFolder()) ++m_dirCount;
  return Walk(entry);
}

// The largest accepted size is 2147483647 bytes, which is what makes the later casts to int
// lossless.
bool BCFileList::RefuseSize(const char* folder, const char* subFolder, const char* name, std::uint64_t size) {
  if (size < static_cast<std::uint64_t>(FILE_SIZE_LIMIT)) return false;
  std::string path = std::string(Text(folder)) + Text(subFolder) + (Length(subFolder) ? "\\" : "") + Text(name);
  TRACE("%s is too large to send\n", path.c_str());
  ReplaceString(&m_tooLarge, StrDupOrNull(path.c_str()));
  return true;
}

int BCFileList::AddPath(const char* path) {
  auto* entry = new BCFileEntry;
  platform::EntryStatus status = path ? platform::PathStatus(path, true) : platform::EntryStatus{};
  // SetFromPath keeps only 31 bits of the size, so the limit is tested on the full status size. It
  // also rejects a null or empty path before RefuseSize is reached.
  if (!entry->SetFromPath(path, 0) || RefuseSize(nullptr, nullptr, path, status.size)) {
    delete entry;
    return 0;
  }
  return Append(entry);
}

// The size is put together from both halves before the test; the low half alone would let a file
// of 4 GiB pass as 0 bytes.
int BCFileList::AddFound(const char* folder, const char* subFolder, const WIN32_FIND_DATA* found) {
  std::uint64_t size = (static_cast<std::uint64_t>(found->nFileSizeHigh) << 32) | found->nFileSizeLow;
  bool isFolder = (found->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (!isFolder && RefuseSize(folder, subFolder, found->cFileName, size)) return 0;
  auto* entry = new BCFileEntry;
  entry->InitFromFound(folder, subFolder, found->cFileName, isFolder ? 0 : static_cast<int>(size),
                       SecondsOf(found->ftLastWriteTime), isFolder ? FILE_KIND_FOLDER : FILE_KIND_FILE);
  return Append(entry);
}

// The entry stays valid while the list grows, because the list holds pointers and not the entries
// themselves. A folder whose path does not fit the buffer, or which cannot be searched, counts as
// success and stays in the list without contents. The fixed buffer also bounds how deep the
// recursion can go.
int BCFileList::Walk(BCFileEntry* entry) {
  if (!entry->IsFolder()) return 1;
  char base[FILE_PATH_BUFFER];
  if (!entry->FullPath(base, sizeof base)) return 1;
  std::string pattern = std::string(base) + "\\*";
  // The sub-folder for the children is this entry's sub-folder plus its name: "docs" at the top
  // gives "docs", and "old" inside it gives "docs\old". The base folder is passed on unchanged.
  std::string children = Length(entry->m_subFolder) ? std::string(entry->m_subFolder) + "\\" + Text(entry->m_name)
                                                     : std::string(Text(entry->m_name));
  WIN32_FIND_DATA found;
  HANDLE find = FindFirstFile(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 1;
  int result = 1;
  do {
    // Links, devices and pipes are not offered: only what the folder holds.
    std::string child = std::string(base) + "\\" + found.cFileName;
    platform::EntryKind kind = platform::PathStatus(child.c_str(), false).kind;
    if (kind != platform::EntryKind::File && kind != platform::EntryKind::Folder) continue;
    // A refusal at any depth returns 0 through each level above. The loop is left with break so
    // that the find handle is still closed.
    if (!AddFound(entry->m_folder, children.c_str(), &found)) {
      result = 0;
      break;
    }
  } while (FindNextFile(find, &found));
  FindClose(find);
  return result;
}

// Entries are copied one by one without walking the disk again, and the totals are taken over. The
// copy's m_tooLarge stays null.
BCFileList* BCFileList::Clone() const {
  BCFileList* copy = new BCFileList;
  for (int i = 0; i < GetCount(); ++i) copy->m_entries.Add(GetEntry(i)->Clone());
  copy->m_totalSize = m_totalSize;
  copy->m_dirCount = m_dirCount;
  return copy;
}

void BCFileList::AddFile(const char* name, int size) {
  m_entries.Add(new BCFileEntry(name, size));
  m_totalSize += size;
}

// Reading appends entries but overwrites both totals, so it belongs on an empty list.
void BCFileList::Serialize(BCStream* stream, DWORD tag) {
  if (tag == TAG_WRIT) {
    stream->WriteInt(GetCount());
    for (int i = 0; i < GetCount(); ++i) GetEntry(i)->Serialize(stream, tag);
    stream->WriteInt(static_cast<std::int32_t>(m_totalSize));
    stream->WriteInt(m_dirCount);
    return;
  }
  int count = stream->ReadInt();
  for (int i = 0; i < count; ++i) {
    BCFileEntry* entry = new BCFileEntry;
    // The entry is not in the list yet, so nobody else would free it if the stream ends early.
    // Entries read before the failure remain, with the totals not yet updated.
    try {
      entry->Serialize(stream, tag);
    } catch (const ZCException&) {
      delete entry;
      throw;
    }
    m_entries.Add(entry);
  }
  // The cast to unsigned restores totals from 2 to 4 GiB: 3000000000 is written as -1294967296 and
  // comes back as 3000000000. A total of 5 GiB comes back as 1 GiB.
  m_totalSize = static_cast<std::uint32_t>(stream->ReadInt());
  m_dirCount = stream->ReadInt();
}
