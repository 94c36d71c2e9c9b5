/*
 * Connects DDEML to the topics, items and conversations of a server. Create starts an instance,
 * lists the system topic and registers the service name; from then on StdDDECallback receives the
 * transactions, turns their handles into names and passes them by topic to the item. What no
 * handler takes goes to CustomCallback. Each listed conversation carries one reference owned by
 * the list, and RemoveConv is where that reference is given back. Shutdown undoes Create while the
 * instance still exists.
 */
#include "integration/BCDDEServer.h"

#include <vector>

namespace {

BCDDEServer* g_callbackServer = nullptr;

}  // namespace

BCDDEServer::BCDDEServer() = default;

// A server created later has replaced the callback pointer, and then it stays as it is.
BCDDEServer::~BCDDEServer() {
  Shutdown();
  if (g_callbackServer == this) g_callbackServer = nullptr;
}

int BCDDEServer::OnCreate() { return 1; }
UINT BCDDEServer::GetLastError() { return DdeGetLastError(m_idInst); }
HDDEDATA BCDDEServer::CustomCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }
void BCDDEServer::Status(LPCSTR, ...) {}

int BCDDEServer::Create(LPCSTR service, DWORD, DWORD* instance) {
  // Set before DdeInitialize because the callback gets no pointer to its server and finds it only
  // through this variable.
  g_callbackServer = this;
  // DdeInitialize takes 0 as the request for a new instance; another value would mean
  // reinitializing an existing one.
  m_idInst = 0;
  if (DdeInitialize(&m_idInst, &BCDDEServer::StdDDECallback, APPCLASS_STANDARD, 0) != DMLERR_NO_ERROR) return 0;
  if (instance) *instance = m_idInst;
  m_service = service;
  m_hszService.Set(this, service);
  m_systemTopic.m_name = "System";
  // Already puts the TopicItemList and Formats items on the system topic when it is new to the
  // list, so the AddItem calls for these two below then change nothing. The items can be listed
  // before they are named, since names are read only at lookup.
  AddTopic(&m_systemTopic);
  m_topicsItem.m_name = "Topics";
  m_sysItemsItem.m_name = "SysItems";
  m_topicItemListItem.m_name = "TopicItemList";
  m_formatsItem.m_name = "Formats";
  m_systemTopic.AddItem(&m_topicsItem);
  m_systemTopic.AddItem(&m_sysItemsItem);
  m_systemTopic.AddItem(&m_topicItemListItem);
  m_systemTopic.AddItem(&m_formatsItem);
  // The name is announced once the system topic is complete, so a client that answers the
  // announcement finds its items.
  DdeNameService(m_idInst, m_hszService, nullptr, DNS_REGISTER);
  m_started = 1;
  return OnCreate();
}

void BCDDEServer::Shutdown() {
  if (!m_started) return;
  // Disconnect takes each off the list: walk a copy.
  std::vector<BCDDEConv*> convs;
  for (int i = 0; i < m_convs.GetCount(); ++i) convs.push_back(m_convs.ItemAt(i));
  // Disconnecting one conversation can run the callback for its partner in this same process and
  // take that one off the list, perhaps deleting it. Contains compares pointers only, so such an
  // entry is skipped without being touched.
  for (BCDDEConv* conv : convs)
    if (m_convs.Contains(conv)) conv->Disconnect();
  DdeNameService(m_idInst, m_hszService, nullptr, DNS_UNREGISTER);
  // String handles belong to the instance and have to be freed before DdeUninitialize ends it. The
  // member's own destructor then finds null and does nothing.
  m_hszService.Free();
  DdeUninitialize(m_idInst);
  m_started = 0;
}

int BCDDEServer::AddTopic(BCDDETopic* topic) {
  if (!m_topics.Contains(topic)) {
    m_topics.AddTail(topic);
    topic->m_server = this;
    topic->AddItem(&m_topicItemListItem);
    topic->AddItem(&m_formatsItem);
  }
  return 1;
}

BCDDETopic* BCDDEServer::FindTopic(LPCSTR name) {
  for (int i = 0; i < m_topics.GetCount(); ++i)
    if (m_topics.ItemAt(i)->m_name.CompareNoCase(name ? name : "") == 0) return m_topics.ItemAt(i);
  return nullptr;
}

int BCDDEServer::Request(UINT format, LPCSTR topic, LPCSTR item, BYTE** data, DWORD* size) {
  BCDDETopic* found = FindTopic(topic);
  return found ? found->Request(format, item, data, size) : 0;
}

int BCDDEServer::Poke(UINT format, LPCSTR topic, LPCSTR item, const BYTE* data, DWORD size) {
  BCDDETopic* found = FindTopic(topic);
  return found ? found->Poke(format, item, data, size) : 0;
}

int BCDDEServer::Execute(LPCSTR topic, const BYTE* data, DWORD size) {
  BCDDETopic* found = FindTopic(topic);
  return found ? found->Execute(data, size) : 0;
}

int BCDDEServer::CanAdvise(UINT format, LPCSTR topic, LPCSTR item) {
  BCDDETopic* found = FindTopic(topic);
  return found ? found->CanAdvise(format, item) : 0;
}

int BCDDEServer::AdviseData(UINT format, HCONV conv, LPCSTR topic, LPCSTR item, const BYTE* data, DWORD size) {
  BCDDEConv* found = m_convs.FindByHandle(conv);
  return found ? found->AdviseData(format, topic, item, data, size) : 0;
}

// DDEML answers with an XTYP_ADVREQ callback for the links on this topic and item, and
// CommonHandler then fetches the current value through Request.
void BCDDEServer::PostAdvise(LPCSTR topic, LPCSTR item) {
  BCHSZ hszTopic, hszItem;
  hszTopic.Create(this, topic);
  hszItem.Create(this, item);
  DdePostAdvise(m_idInst, hszTopic, hszItem);
}

CString BCDDEServer::StringFromHandle(HSZ hsz) {
  // The length comes without the NUL, hence the extra character in the buffer: "System" reports 6
  // and needs 7. A null handle gives the text "<null>", which is then looked up like any other
  // name.
  DWORD length = DdeQueryString(m_idInst, hsz, nullptr, 0, CP_WINANSI);
  if (length == 0) return CString("<null>");
  std::string text(length + 1, '\0');
  if (DdeQueryString(m_idInst, hsz, text.data(), length + 1, CP_WINANSI) == 0) return CString("<error>");
  return CString(text.c_str());
}

bool BCDDEServer::RemoveConv(BCDDEConv* conv) {
  // Taken off the list before Release, which may delete the conversation.
  if (!m_convs.Remove(conv)) return false;
  conv->Release();
  return true;
}

// A null service or topic is a wildcard. A named topic gives one pair if it exists; no topic gives
// a pair for each listed one. The array ends with a pair of nulls, so three topics make four
// pairs.
HDDEDATA BCDDEServer::WildConnect(HSZ topic, HSZ service) {
  if (service && DdeCmpStringHandles(service, m_hszService) != 0) return nullptr;
  std::vector<HSZPAIR> pairs;
  if (topic) {
    CString name = StringFromHandle(topic);
    if (!FindTopic(name)) {
      Status("Wild connect to %s refused", static_cast<LPCSTR>(name));
      return nullptr;
    }
    Status("Wild connect to %s", static_cast<LPCSTR>(name));
    pairs.push_back(HSZPAIR{m_hszService, topic});
  } else {
    for (int i = 0; i < m_topics.GetCount(); ++i)
      pairs.push_back(HSZPAIR{DdeCreateStringHandle(m_idInst, m_service, CP_WINANSI),
                              DdeCreateStringHandle(m_idInst, m_topics.ItemAt(i)->m_name, CP_WINANSI)});
  }
  pairs.push_back(HSZPAIR{nullptr, nullptr});
  return DdeCreateDataHandle(m_idInst, reinterpret_cast<LPBYTE>(pairs.data()),
                             static_cast<DWORD>(pairs.size() * sizeof(HSZPAIR)), 0, nullptr, 0, 0);
}

// True means that result is the final answer for DDEML; false sends the transaction on to
// CustomCallback. Topic and item are already text here, and a transaction without data passes null
// bytes and size 0.
bool BCDDEServer::CommonHandler(UINT type, UINT format, HCONV conv, HSZ hszTopic, HSZ hszItem, HDDEDATA data,
                                HDDEDATA* result) {
  CString topic = StringFromHandle(hszTopic);
  CString item = StringFromHandle(hszItem);
  DWORD size = 0;
  const BYTE* bytes = data ? DdeAccessData(data, &size) : nullptr;
  *result = nullptr;
  switch (type) {
    case XTYP_EXECUTE:
      if (Execute(topic, bytes, size)) {
        Status("Exec");
        *result = reinterpret_cast<HDDEDATA>(DDE_FACK);
        return true;
      }
      Status("Exec failed");
      return false;
    // For a connect the second handle names the service, so item holds the service name here and
    // is not used.
    case XTYP_CONNECT:
      Status("Connect to %s", static_cast<LPCSTR>(topic));
      if (!FindTopic(topic)) return false;
      *result = reinterpret_cast<HDDEDATA>(TRUE);
      return true;
    case XTYP_ADVSTART:
      if (!CanAdvise(format, topic, item)) {
        Status("Can't advise on %s|%s", static_cast<LPCSTR>(topic), static_cast<LPCSTR>(item));
        return false;
      }
      *result = reinterpret_cast<HDDEDATA>(TRUE);
      return true;
    case XTYP_REQUEST:
    case XTYP_ADVREQ: {
      Status("Request %s|%s", static_cast<LPCSTR>(topic), static_cast<LPCSTR>(item));
      BYTE* out = nullptr;
      DWORD outSize = 0;
      if (!Request(format, topic, item, &out, &outSize)) {
        Status("Request %s|%s failed", static_cast<LPCSTR>(topic), static_cast<LPCSTR>(item));
        return false;
      }
      *result = DdeCreateDataHandle(m_idInst, out, outSize, 0, hszItem, format, 0);
      // DdeCreateDataHandle has copied the bytes, so the buffer that the item allocated with new[]
      // ends here.
      delete[] out;
      return true;
    }
    case XTYP_ADVDATA:
      if (AdviseData(format, conv, topic, item, bytes, size)) {
        *result = reinterpret_cast<HDDEDATA>(DDE_FACK);
        return true;
      }
      Status("AdviseData %s|%s failed", static_cast<LPCSTR>(topic), static_cast<LPCSTR>(item));
      return false;
    case XTYP_POKE: {
      if (!Poke(format, topic, item, bytes, size)) {
        Status("Poke %s|%s failed", static_cast<LPCSTR>(topic), static_cast<LPCSTR>(item));
        return false;
      }
      CONVINFO info{};
      info.cb = sizeof info;
      DdeQueryConvInfo(conv, QID_SYNC, &info);
      // A poke from another instance is followed by an advise, so that linked clients receive the
      // new value; one from this instance's own conversation is not.
      if (!(info.wStatus & ST_ISSELF)) PostAdvise(topic, item);
      *result = reinterpret_cast<HDDEDATA>(DDE_FACK);
      return true;
    }
    default:
      return false;
  }
}

HDDEDATA CALLBACK BCDDEServer::StdDDECallback(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                              ULONG_PTR data1, ULONG_PTR data2) {
  BCDDEServer* server = g_callbackServer;
  if (!server) return nullptr;
  server->Status("Callback %4.4XH", type);
  switch (type) {
    case XTYP_WILDCONNECT:
      return server->WildConnect(hsz1, hsz2);
    case XTYP_CONNECT_CONFIRM: {
      auto* made = new BCDDEConv(server, conv, hsz1);
      // This single reference belongs to the list, so RemoveConv deletes the object unless someone
      // has added another.
      made->AddRef();
      server->m_convs.AddTail(made);
      return nullptr;
    }
    case XTYP_DISCONNECT: {
      CONVINFO info{};
      info.cb = sizeof info;
      DdeQueryConvInfo(conv, QID_SYNC, &info);
      server->Status("Disconnect");
      // A client conversation still held elsewhere outlives this; its handle is null by then, so
      // its own Disconnect returns 0 and the list's reference is not released twice.
      if (BCDDEConv* gone = server->m_convs.FindByHandle(conv)) {
        gone->m_hConv = nullptr;  // a later Disconnect finds nothing to release
        server->RemoveConv(gone);
      }
      return nullptr;
    }
    case XTYP_CONNECT:
    case XTYP_REQUEST:
    case XTYP_ADVREQ:
    case XTYP_EXECUTE:
    case XTYP_POKE:
    case XTYP_ADVSTART:
    case XTYP_ADVDATA:
    case XTYP_XACT_COMPLETE: {
      HDDEDATA result = nullptr;
      if (server->CommonHandler(type, format, conv, hsz1, hsz2, data, &result)) return result;
      return server->CustomCallback(type, format, conv, hsz1, hsz2, data, data1, data2);
    }
    default:
      return server->CustomCallback(type, format, conv, hsz1, hsz2, data, data1, data2);
  }
}
