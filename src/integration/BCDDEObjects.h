#pragma once
// The small pieces of the DDE object layer: reference-counted objects,
// owned string handles and the lists of conversations, items and topics.
#include "platform/afx/AfxColl.h"
#include "platform/afx/AfxObject.h"
#include "platform/ipc/WinDde.h"

#include <cstdint>

class BCDDEServer;
class BCDDEConv;
class BCDDEItem;
class BCDDETopic;

class BCDDECountedObject : public CObject {
 public:
  // Both answer the new count; Release deletes the object when it was 1.
  int AddRef();
  int Release();
  int GetRefCount() const { return m_refCount; }

 protected:
  std::int32_t m_refCount = 0;
};

// A string handle of a server's instance, freed with the object.
class BCHSZ : public CObject {
 public:
  BCHSZ() = default;
  ~BCHSZ() override;
  BOOL Create(BCDDEServer* server, LPCSTR text);
  BOOL Set(BCDDEServer* server, LPCSTR text);
  void Free();
  operator HSZ() const { return m_hsz; }

  HSZ m_hsz = nullptr;
  std::int32_t m_time = 0;  // seconds since 1970, set by BCDDEConv::PokeAsync
  DWORD m_idInst = 0;
};

// Ordered lists of pointers that do not own their elements.
template <class T>
class BCDDEList : public CObList {
 public:
  T* ItemAt(int index) const { return static_cast<T*>(const_cast<BCDDEList*>(this)->GetAt(FindIndex(index))); }
  bool Contains(const T* element) const { return Find(const_cast<T*>(element)) != nullptr; }
  // Removes the element; false when it was not listed.
  bool Remove(const T* element) {
    POSITION pos = Find(const_cast<T*>(element));
    if (!pos) return false;
    RemoveAt(pos);
    return true;
  }
};

class BCDDEConvList : public BCDDEList<BCDDEConv> {
 public:
  BCDDEConv* FindByHandle(HCONV conv) const;
};
class BCDDEItemList : public BCDDEList<BCDDEItem> {};
class BCDDETopicList : public BCDDEList<BCDDETopic> {};
