#pragma once
// A DDE server that publishes named topics with named items, and the
// instance that the program's client conversations use. Everything runs on
// the thread that called Create; its callback is StdDDECallback, which
// dispatches to the server whose Create ran last.
#include "integration/BCDDEConv.h"
#include "integration/BCDDEItem.h"
#include "integration/BCDDETopic.h"

class BCDDEServer : public CObject {
 public:
  BCDDEServer();
  ~BCDDEServer() override;

  virtual int OnCreate();
  virtual UINT GetLastError();
  virtual HDDEDATA CustomCallback(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                  ULONG_PTR data1, ULONG_PTR data2);
  virtual int Request(UINT format, LPCSTR topic, LPCSTR item, BYTE** data, DWORD* size);
  virtual int Poke(UINT format, LPCSTR topic, LPCSTR item, const BYTE* data, DWORD size);
  virtual int AdviseData(UINT format, HCONV conv, LPCSTR topic, LPCSTR item, const BYTE* data, DWORD size);
  virtual int Execute(LPCSTR topic, const BYTE* data, DWORD size);
  virtual void Status(LPCSTR format, ...) __attribute__((format(printf, 2, 3)));
  virtual int AddTopic(BCDDETopic* topic);
  virtual int CanAdvise(UINT format, LPCSTR topic, LPCSTR item);

  int Create(LPCSTR service, DWORD reserved = 0, DWORD* instance = nullptr);
  void Shutdown();
  BCDDETopic* FindTopic(LPCSTR name);
  void PostAdvise(LPCSTR topic, LPCSTR item);
  CString StringFromHandle(HSZ hsz);
  // Takes the conversation off the list and releases the list's reference;
  // false (and nothing released) when it was not listed.
  bool RemoveConv(BCDDEConv* conv);

  static HDDEDATA CALLBACK StdDDECallback(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                          ULONG_PTR data1, ULONG_PTR data2);

  DWORD m_idInst = 0;
  BCDDETopicList m_topics;
  std::int32_t m_started = 0;
  CString m_service;
  BCHSZ m_hszService;
  BCDDEConvList m_convs;
  BCDDEServerSystemTopic m_systemTopic;
  BCDDESystemItem_TopicList m_topicsItem;
  BCDDESystemItem_ItemList m_sysItemsItem;
  BCDDESystemItem_ItemList m_topicItemListItem;
  BCDDESystemItem_FormatList m_formatsItem;

 private:
  bool CommonHandler(UINT type, UINT format, HCONV conv, HSZ hszTopic, HSZ hszItem, HDDEDATA data,
                     HDDEDATA* result);
  HDDEDATA WildConnect(HSZ topic, HSZ service);
};
