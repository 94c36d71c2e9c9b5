#pragma once
// Named items of a DDE topic. Every request operation hands out data in
// new memory that the caller frees with delete[].
#include "integration/BCDDEObjects.h"
#include "platform/afx/AfxString.h"

class BCDDEItem : public CObject {
 public:
  virtual int RequestWithArgument(UINT format, LPCSTR argument, BYTE** data, DWORD* size);
  virtual int Request(UINT format, BYTE** data, DWORD* size);
  virtual int PokeWithArgument(UINT format, LPCSTR argument, const BYTE* data, DWORD size);
  virtual int Poke(UINT format, const BYTE* data, DWORD size);
  virtual int IsSupportedFormat(UINT format);
  // Zero-terminated; null for none.
  virtual const UINT* GetFormatList();
  virtual int CanAdvise(UINT format);

  // Asks the server to post an advise for this item on its topic.
  void PostAdvise();

  CString m_name;
  BCDDETopic* m_topic = nullptr;
};

class BCDDEStringItem : public BCDDEItem {
 public:
  int Request(UINT format, BYTE** data, DWORD* size) override;
  int Poke(UINT format, const BYTE* data, DWORD size) override;
  const UINT* GetFormatList() override;
  virtual void OnPoke();
  // Stores the value and posts an advise.
  virtual void SetData(LPCSTR text);
  virtual CString GetData();

  CString m_value;
};

class BCDDESystemItem : public BCDDEItem {
 public:
  int Request(UINT format, BYTE** data, DWORD* size) override;
  // The value as asked through topic, which may not be the item's own:
  // "TopicItemList" and "Formats" are shared by every topic.
  virtual CString Value(BCDDETopic* topic) = 0;
  int RequestOnTopic(BCDDETopic* topic, BYTE** data, DWORD* size);
};

// "Topics": the server's topics.
class BCDDESystemItem_TopicList : public BCDDESystemItem {
 public:
  CString Value(BCDDETopic* topic) override;
};

// "SysItems" and "TopicItemList": the items of the topic.
class BCDDESystemItem_ItemList : public BCDDESystemItem {
 public:
  CString Value(BCDDETopic* topic) override;
};

// "Formats": the formats of the topic's items, once each.
class BCDDESystemItem_FormatList : public BCDDESystemItem {
 public:
  CString Value(BCDDETopic* topic) override;
};

// The name of a clipboard format: the standard names for the predefined
// ones, else the registered name, else empty.
CString ClipboardFormatName(UINT format);
