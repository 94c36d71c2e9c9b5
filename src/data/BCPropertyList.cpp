/*
 * Looks settings up by a linear search on id, and stores the list as a count followed by its
 * items. The getters and setters go through Find, so a setter updates an existing item in place
 * and appends only when the id is absent. The list owns its items, and each item owns its text,
 * released with free.
 */
#include "data/BCPropertyList.h"

#include <cstdlib>

#include "data/BCRecordText.h"
#include "data/BCUtil.h"

BCPropertyItem::BCPropertyItem(std::int32_t id, const char* text, std::int32_t value)
    : m_text(StrDupOrNull(text)), m_id(id), m_value(value) {}

BCPropertyItem::~BCPropertyItem() { std::free(m_text); }

void BCPropertyItem::SetString(const char* text) { ReplaceString(&m_text, StrDupOrNull(text)); }

void BCPropertyItem::Serialize(BCStream* stream, DWORD tag) {
  BCSerializable::Serialize(stream, tag);
  if (tag == TAG_WRIT) {
    stream->WriteInt(m_id);
    stream->WriteLong(m_value);
    WriteRecordString(stream, m_text);
  } else {
    // Must keep the order of the write branch: id, value, text.
    m_id = stream->ReadInt();
    m_value = stream->ReadLong();
    ReplaceString(&m_text, stream->ReadString());
  }
}

// m_items frees only its block of pointers, so the items have to be deleted here first.
BCPropertyList::~BCPropertyList() { DeleteItems(); }

// The first match wins. Serialize appends without looking for an equal id, so a later duplicate
// stays in the list but is not found by id.
BCPropertyItem* BCPropertyList::Find(std::int32_t id) const {
  for (int i = 0; i < GetCount(); ++i)
    if (GetItem(i)->m_id == id) return GetItem(i);
  return nullptr;
}

std::int32_t BCPropertyList::GetInt(std::int32_t id) const {
  BCPropertyItem* item = Find(id);
  return item ? item->m_value : 0;
}

const char* BCPropertyList::GetString(std::int32_t id) const {
  BCPropertyItem* item = Find(id);
  return item ? item->m_text : nullptr;
}

void BCPropertyList::SetInt(std::int32_t id, std::int32_t value) {
  if (BCPropertyItem* item = Find(id))
    item->SetValue(value);
  else
    m_items.Add(new BCPropertyItem(id, nullptr, value));
}

void BCPropertyList::SetString(std::int32_t id, const char* text) {
  if (BCPropertyItem* item = Find(id))
    item->SetString(text);
  else
    m_items.Add(new BCPropertyItem(id, text, 0));
}

void BCPropertyList::Serialize(BCStream* stream, DWORD tag) {
  BCSerializable::Serialize(stream, tag);
  if (tag == TAG_WRIT) {
    stream->WriteInt(GetCount());
    for (int i = 0; i < GetCount(); ++i) GetItem(i)->Serialize(stream, tag);
    return;
  }
  std::int32_t count = stream->ReadInt();
  for (std::int32_t i = 0; i < count; ++i) {
    BCPropertyItem* item = new BCPropertyItem();
    std::int32_t start = stream->Tell();
    try {
      item->Serialize(stream, tag);
    } catch (const ZCException&) {
      delete item;
      // A stream that has run out, or an item that failed without taking a
      // byte, cannot give the next item either (a damaged count could
      // otherwise keep this going for billions of items).
      if (stream->Tell() >= stream->GetSize() || stream->Tell() == start) break;
      // The failed item took some bytes, so reading goes on from where the stream now stands, and
      // fewer than count items may be added.
      continue;
    }
    m_items.Add(item);
  }
}
