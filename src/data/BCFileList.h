#pragma once
// BCFileList: the files and folders offered in a file request, each a
// BCFileEntry, with their total size and folder count. A folder brings in
// everything below it, each folder's entry before its contents. The list
// writes and reads itself on a stream (the request event and the history
// keep it so).
#include <cstdint>

#include "data/BCPtrVector.h"
#include "data/BCStream.h"

struct WIN32_FIND_DATA;

constexpr int FILE_KIND_FILE = 0;
constexpr int FILE_KIND_FOLDER = 1;
constexpr int FILE_KIND_UNKNOWN = 2;
// Sizes travel as signed 32-bit numbers: a file must be smaller.
constexpr std::int64_t FILE_SIZE_LIMIT = 0x80000000LL;
constexpr int FILE_PATH_BUFFER = 520;

struct BCFileEntry {
  BCFileEntry() = default;
  BCFileEntry(const char* name, int size);
  BCFileEntry(const BCFileEntry&) = delete;
  BCFileEntry& operator=(const BCFileEntry&) = delete;
  virtual ~BCFileEntry();

  // Fills the entry from the path's status (keepData 0) or keeps size, kind
  // and time (1); 0 when the status cannot be read without keepData, or the
  // path names neither a file nor a folder.
  int SetFromPath(const char* path, int keepData);
  void InitFromFound(const char* folder, const char* subFolder, const char* name, int size,
                     std::int64_t lastWrite, int kind);
  void SetFolder(const char* folder);
  // Base folder + sub-folder + '\' (the base alone for no sub-folder);
  // null when it does not fit.
  char* FolderPath(char* buffer, int size) const;
  // Base folder + [sub-folder + '\'] + name; null when it does not fit.
  char* FullPath(char* buffer, int size) const;
  BCFileEntry* Clone() const;
  void Serialize(BCStream* stream, DWORD tag);
  void Clear();

  bool IsFolder() const { return m_kind == FILE_KIND_FOLDER; }

  int m_time = 0;
  char* m_name = nullptr;
  char* m_folder = nullptr;
  char* m_subFolder = nullptr;
  int m_kind = FILE_KIND_UNKNOWN;
  int m_size = -1;
};

class BCFileList {
 public:
  BCFileList() = default;
  BCFileList(const BCFileList&) = delete;
  BCFileList& operator=(const BCFileList&) = delete;
  virtual ~BCFileList();

  // A dropped or chosen path and everything below it: 0 when the path
  // cannot be read, a file is 2 GiB or larger (m_tooLarge names it) or the
  // walk below stopped.
  int AddPath(const char* path);
  int AddFound(const char* folder, const char* subFolder, const WIN32_FIND_DATA* found);
  // Adds what lies below a folder entry; 1 for a file.
  int Walk(BCFileEntry* entry);
  void Clear();
  BCFileList* Clone() const;
  void Serialize(BCStream* stream, DWORD tag);
  // A file entry known only by name and size.
  void AddFile(const char* name, int size);
  int GetCount() const { return m_entries.GetCount(); }
  BCFileEntry* GetEntry(int i) const { return static_cast<BCFileEntry*>(m_entries.GetAt(i)); }
  int FileCount() const { return GetCount() - m_dirCount; }

  BCPtrVector m_entries;
  // The sum of the sizes, kept whole here; the wire and the stream carry
  // its low 32 bits.
  std::int64_t m_totalSize = 0;
  int m_dirCount = 0;
  // The path of a file refused for its size, else null.
  char* m_tooLarge = nullptr;

 private:
  int Append(BCFileEntry* entry);
  bool RefuseSize(const char* folder, const char* subFolder, const char* name, std::uint64_t size);
};
