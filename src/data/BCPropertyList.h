#pragma once
// BCPropertyList: id-keyed settings of a user record, each item holding an
// int and a text; a missing item reads as 0 or null, a write creates it.
#include <cstdint>

#include "data/BCPtrVector.h"
#include "data/BCSerializable.h"

class BCPropertyItem : public BCSerializable {
 public:
  BCPropertyItem() = default;
  BCPropertyItem(std::int32_t id, const char* text, std::int32_t value);
  BCPropertyItem(const BCPropertyItem&) = delete;
  BCPropertyItem& operator=(const BCPropertyItem&) = delete;

  void Serialize(BCStream* stream, DWORD tag) override;
  ~BCPropertyItem() override;

  void SetString(const char* text);
  void SetValue(std::int32_t value) { m_value = value; }

  char* m_text = nullptr;
  std::int32_t m_id = 0;
  std::int32_t m_value = 0;
};

class BCPropertyList : public BCSerializable {
 public:
  BCPropertyList() = default;
  BCPropertyList(const BCPropertyList&) = delete;
  BCPropertyList& operator=(const BCPropertyList&) = delete;

  // Reading appends the items read; an item that cannot be read is dropped.
  void Serialize(BCStream* stream, DWORD tag) override;
  ~BCPropertyList() override;

  std::int32_t GetInt(std::int32_t id) const;
  const char* GetString(std::int32_t id) const;
  void SetInt(std::int32_t id, std::int32_t value);
  void SetString(std::int32_t id, const char* text);
  BCPropertyItem* Find(std::int32_t id) const;
  int GetCount() const { return m_items.GetCount(); }
  BCPropertyItem* GetItem(int i) const { return static_cast<BCPropertyItem*>(m_items.GetAt(i)); }
  void DeleteItems() { m_items.DeleteAll<BCPropertyItem>(); }
  void Clear() { DeleteItems(); }

  BCPtrVector m_items;
};
