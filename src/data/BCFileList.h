#pragma once
// BCFileList: the files offered in a file request, with their total size
// and directory count; it writes and reads itself on a stream.
#include "data/BCPtrVector.h"
#include "data/BCStream.h"

struct BCFileEntry {
  BCFileEntry() = default;
  BCFileEntry(const char* name, int size);
  BCFileEntry(const BCFileEntry&) = delete;
  BCFileEntry& operator=(const BCFileEntry&) = delete;
  ~BCFileEntry();

  void Serialize(BCStream* stream, DWORD tag);

  char* m_name = nullptr;
  int m_size = 0;
};

class BCFileList {
 public:
  BCFileList() = default;
  BCFileList(const BCFileList&) = delete;
  BCFileList& operator=(const BCFileList&) = delete;
  virtual ~BCFileList();

  BCFileList* Clone() const;
  void Serialize(BCStream* stream, DWORD tag);
  void AddFile(const char* name, int size);
  int GetCount() const { return m_entries.GetCount(); }
  BCFileEntry* GetEntry(int i) const { return static_cast<BCFileEntry*>(m_entries.GetAt(i)); }

  BCPtrVector m_entries;
  int m_totalSize = 0;
  int m_dirCount = 0;
};
