#include "data/BCFileList.h"

#include <cstdlib>

#include "data/BCRecordText.h"
#include "data/BCUtil.h"

BCFileEntry::BCFileEntry(const char* name, int size) : m_name(StrDupOrNull(name)), m_size(size) {}

BCFileEntry::~BCFileEntry() { free(m_name); }

void BCFileEntry::Serialize(BCStream* stream, DWORD tag) {
  if (tag == TAG_WRIT) {
    WriteRecordString(stream, m_name);
    stream->WriteInt(m_size);
  } else {
    ReplaceString(&m_name, stream->ReadString(0));
    m_size = stream->ReadInt();
  }
}

BCFileList::~BCFileList() { m_entries.DeleteAll<BCFileEntry>(); }

BCFileList* BCFileList::Clone() const {
  BCFileList* copy = new BCFileList;
  for (int i = 0; i < GetCount(); ++i)
    copy->m_entries.Add(new BCFileEntry(GetEntry(i)->m_name, GetEntry(i)->m_size));
  copy->m_totalSize = m_totalSize;
  copy->m_dirCount = m_dirCount;
  return copy;
}

void BCFileList::AddFile(const char* name, int size) {
  m_entries.Add(new BCFileEntry(name, size));
  m_totalSize += size;
}

void BCFileList::Serialize(BCStream* stream, DWORD tag) {
  if (tag == TAG_WRIT) {
    stream->WriteInt(GetCount());
    for (int i = 0; i < GetCount(); ++i) GetEntry(i)->Serialize(stream, tag);
    stream->WriteInt(m_totalSize);
    stream->WriteInt(m_dirCount);
    return;
  }
  int count = stream->ReadInt();
  for (int i = 0; i < count; ++i) {
    BCFileEntry* entry = new BCFileEntry;
    try {
      entry->Serialize(stream, tag);
    } catch (const ZCException&) {
      delete entry;
      throw;
    }
    m_entries.Add(entry);
  }
  m_totalSize = stream->ReadInt();
  m_dirCount = stream->ReadInt();
}
