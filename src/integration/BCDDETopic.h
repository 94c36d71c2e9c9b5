#pragma once
// Named topics of a DDE server, each with its items.
#include "integration/BCDDEObjects.h"
#include "platform/afx/AfxString.h"

class BCDDETopic : public CObject {
 public:
  virtual int Request(UINT format, LPCSTR item, BYTE** data, DWORD* size);
  virtual int Poke(UINT format, LPCSTR item, const BYTE* data, DWORD size);
  virtual int Execute(const BYTE* data, DWORD size);
  // The first item of that name, without regard to case; null when none.
  virtual BCDDEItem* FindItem(LPCSTR name);
  virtual int CanAdvise(UINT format, LPCSTR item);

  // Appends an item not yet listed and makes this its topic; answers 1.
  int AddItem(BCDDEItem* item);

  CString m_name;
  BCDDEServer* m_server = nullptr;
  BCDDEItemList m_items;
};

class BCDDEServerSystemTopic : public BCDDETopic {
 public:
  int Request(UINT format, LPCSTR item, BYTE** data, DWORD* size) override;
};
