/*
 * Implements the DDE management calls over the hub's connections, one connection for each
 * conversation. DdeInitialize comes first: it joins the hub and makes the instance whose id the
 * connect calls need. The client calls send frames that OnConnectFrame, OnWildQueryFrame and
 * ServerFrame receive, and the server's callback runs on the thread that called DdeInitialize,
 * reached through a message-only window. Handles are ids into the maps of D(), guarded by one
 * non-recursive mutex that must be free whenever a callback or a wait runs. A conversation ends
 * through RemoveConv, whichever side closes it.
 */
#include "platform/ipc/WinDde.h"

#include "platform/ipc/IpcHub.h"
#include "platform/ipc/IpcSingleInstance.h"
#include "platform/ipc/IpcWindows.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinMessages.h"
#include "platform/system/RegistryStore.h"
#include "platform/system/WinTrace.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using platform::ipc::Connection;
using platform::ipc::Frame;
using platform::ipc::FrameReader;
using platform::ipc::FrameWriter;
using platform::ipc::Hub;
using platform::ipc::Pending;

namespace {

constexpr DWORD kConnectTimeoutMs = 5000;

// One string handle. Names that fold to the same key share it; text keeps the spelling of the
// first one, and refs counts the holders.
struct Atom {
  std::string text;
  std::string key;
  int refs = 0;
};

// Bytes behind an HDDEDATA. appOwned means that answering it from a callback or passing it to
// DdeClientTransaction leaves it in place; otherwise either use consumes it. DdeFreeDataHandle
// removes both kinds.
struct DataObject {
  DWORD instance;
  std::string bytes;
  HSZ item;
  UINT format;
  bool appOwned;
};

struct Instance {
  DWORD id = 0;
  PFNCALLBACK callback = nullptr;
  DWORD thread = 0;
  HWND window = nullptr;
  UINT lastError = 0;
  bool clientOnly = false;
  std::set<std::string> services;  // folded
  // Keys come from OfferKey; a multiset, so a pair offered twice can be taken twice.
  std::multiset<std::string> offered;  // wild-connect pairs not yet taken
};

struct Link {
  std::string item;  // folded
  UINT format;
};

// One end of a conversation; client tells which. After AddConv, links and list change under
// D().mutex. On the server, links are what DdePostAdvise feeds; on the client they only show in
// DdeQueryConvInfo.
struct Conv {
  ULONG_PTR id = 0;
  DWORD instance = 0;
  bool client = false;
  std::shared_ptr<Connection> conn;
  std::string service, topic;
  HSZ hszService = nullptr, hszTopic = nullptr;
  bool self = false;
  std::vector<Link> links;
  // Id of the DdeConnectList list it belongs to, 0 for none.
  ULONG_PTR list = 0;
};

// Ties a connection to its conversation, which exists only once the
// connect was answered.
struct ConvLink {
  std::mutex mutex;
  ULONG_PTR conv = 0;
  // Set when the connection ends, whether or not conv is known yet; ConnectOne checks it, so a
  // partner lost in between leaves no conversation behind.
  bool dead = false;
};

// An asynchronous call in flight. Its entry in Dde::transactions owns one reference to item,
// released by whoever erases the entry.
struct Transaction {
  ULONG_PTR conv;
  UINT type;
  UINT format;
  HSZ item;
};

struct Dde {
  std::mutex mutex;
  // One counter serves all handle kinds, so an id found in one map is in no other. Ids start above
  // 0xFFFF and thus never equal the plain 1 or the 16-bit flags that stand in for an HDDEDATA.
  ULONG_PTR next = 0x100000;
  std::map<ULONG_PTR, Atom> atoms;
  std::map<std::string, ULONG_PTR> atomByKey;
  std::map<ULONG_PTR, DataObject> data;
  std::map<DWORD, std::shared_ptr<Instance>> instances;
  std::map<ULONG_PTR, std::shared_ptr<Conv>> convs;
  std::map<ULONG_PTR, std::vector<ULONG_PTR>> lists;
  std::map<DWORD, Transaction> transactions;
};

Dde& D() {
  static Dde* dde = new Dde;  // used by the hub's thread until the process ends
  return *dde;
}

template <class T>
T Handle(ULONG_PTR id) {
  return reinterpret_cast<T>(id);
}
ULONG_PTR Id(const void* handle) { return reinterpret_cast<ULONG_PTR>(handle); }

// --- strings -----------------------------------------------------------

HSZ AtomLocked(Dde& d, const std::string& text) {
  // An empty string has no handle: it becomes null, which is also how a wild service or topic
  // reaches a callback.
  if (text.empty()) return nullptr;
  std::string key = platform::FoldName(text);
  auto it = d.atomByKey.find(key);
  if (it != d.atomByKey.end()) {
    ++d.atoms[it->second].refs;
    return Handle<HSZ>(it->second);
  }
  ULONG_PTR id = d.next++;
  d.atoms[id] = Atom{text, key, 1};
  d.atomByKey[key] = id;
  return Handle<HSZ>(id);
}

void ReleaseAtomLocked(Dde& d, HSZ hsz) {
  auto it = d.atoms.find(Id(hsz));
  if (it == d.atoms.end()) return;
  if (--it->second.refs <= 0) {
    d.atomByKey.erase(it->second.key);
    d.atoms.erase(it);
  }
}

HSZ MakeAtom(const std::string& text) {
  std::lock_guard<std::mutex> lock(D().mutex);
  return AtomLocked(D(), text);
}

void ReleaseAtom(HSZ hsz) {
  std::lock_guard<std::mutex> lock(D().mutex);
  ReleaseAtomLocked(D(), hsz);
}

std::string AtomTextLocked(Dde& d, HSZ hsz) {
  auto it = d.atoms.find(Id(hsz));
  return it == d.atoms.end() ? std::string() : it->second.text;
}

std::string AtomText(HSZ hsz) {
  std::lock_guard<std::mutex> lock(D().mutex);
  return AtomTextLocked(D(), hsz);
}

// --- data --------------------------------------------------------------

HDDEDATA MakeData(DWORD instance, std::string bytes, HSZ item, UINT format, bool appOwned = false) {
  Dde& d = D();
  std::lock_guard<std::mutex> lock(d.mutex);
  ULONG_PTR id = d.next++;
  d.data[id] = DataObject{instance, std::move(bytes), item, format, appOwned};
  return Handle<HDDEDATA>(id);
}

// The bytes of a handle a callback answered; freed unless the application
// owns it.
bool TakeData(HDDEDATA handle, std::string* bytes) {
  Dde& d = D();
  std::lock_guard<std::mutex> lock(d.mutex);
  auto it = d.data.find(Id(handle));
  // A callback may answer a value that is no data handle, such as 1; that is refused here rather
  // than read as data.
  if (it == d.data.end()) return false;
  *bytes = it->second.bytes;
  if (!it->second.appOwned) d.data.erase(it);
  return true;
}

void FreeData(HDDEDATA handle) {
  std::lock_guard<std::mutex> lock(D().mutex);
  D().data.erase(Id(handle));
}

// Numbers from 0xC000 up are registered at run time and may differ between processes, so such a
// format crosses by name. A predefined one such as CF_TEXT (1) gives an empty name, and FormatOf
// then uses the number.
std::string FormatName(UINT format) {
  if (format < 0xC000) return {};
  char name[256];
  int n = GetClipboardFormatName(format, name, sizeof name);
  return std::string(name, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// The reverse of FormatName: registering the name yields this process's own number for it.
UINT FormatOf(UINT number, const std::string& name) {
  return name.empty() ? number : RegisterClipboardFormat(name.c_str());
}

// --- instances and conversations ----------------------------------------

std::shared_ptr<Instance> FindInstance(DWORD id) {
  // The shared pointer keeps the instance usable after the lock is gone, even when DdeUninitialize
  // drops it from the map meanwhile.
  std::lock_guard<std::mutex> lock(D().mutex);
  auto it = D().instances.find(id);
  return it == D().instances.end() ? nullptr : it->second;
}

std::shared_ptr<Conv> FindConv(ULONG_PTR id) {
  std::lock_guard<std::mutex> lock(D().mutex);
  auto it = D().convs.find(id);
  return it == D().convs.end() ? nullptr : it->second;
}

void SetError(DWORD instance, UINT error) {
  std::lock_guard<std::mutex> lock(D().mutex);
  auto it = D().instances.find(instance);
  if (it != D().instances.end()) it->second->lastError = error;
}

// Called without D().mutex held: the application's callback may call Dde functions, which lock it,
// and a second lock on the same thread would hang.
HDDEDATA Callback(const Instance& in, UINT type, UINT format, ULONG_PTR conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                  ULONG_PTR data1, ULONG_PTR data2) {
  if (!in.callback) return nullptr;
  return in.callback(type, format, Handle<HCONV>(conv), hsz1, hsz2, data, data1, data2);
}

ULONG_PTR AddConv(const std::shared_ptr<Conv>& conv) {
  Dde& d = D();
  std::lock_guard<std::mutex> lock(d.mutex);
  conv->id = d.next++;
  // The conversation takes its own references to both names, so the handles stay valid for
  // callbacks until RemoveConv releases them.
  conv->hszService = AtomLocked(d, conv->service);
  conv->hszTopic = AtomLocked(d, conv->topic);
  d.convs[conv->id] = conv;
  return conv->id;
}

// Removes a conversation and what only it held; answers it, or null when
// it was already gone (so that each is freed once).
std::shared_ptr<Conv> RemoveConv(ULONG_PTR id) {
  Dde& d = D();
  std::lock_guard<std::mutex> lock(d.mutex);
  auto it = d.convs.find(id);
  if (it == d.convs.end()) return nullptr;
  auto conv = it->second;
  d.convs.erase(it);
  ReleaseAtomLocked(d, conv->hszService);
  ReleaseAtomLocked(d, conv->hszTopic);
  // Dropping the entries here makes a late answer find nothing in AsyncComplete, so no completion
  // is reported for an ended conversation.
  for (auto t = d.transactions.begin(); t != d.transactions.end();) {
    if (t->second.conv == id) {
      ReleaseAtomLocked(d, t->second.item);
      t = d.transactions.erase(t);
    } else {
      ++t;
    }
  }
  return conv;
}

// Runs job(true) on the thread of the instance's window: at once when that
// is this thread, else queued after what was sent to it before; job(false)
// when the window is gone.
void OnInstanceThread(const Instance& in, std::function<void(bool ran)> job) {
  if (IsWindow(in.window) && GetWindowThreadProcessId(in.window, nullptr) == GetCurrentThreadId())
    job(true);
  else
    platform::ipc::RunOnWindowThreadLater(in.window, std::move(job));
}

// The partner went away: the instance hears XTYP_DISCONNECT, then the
// conversation is gone.
void PartnerGone(const std::shared_ptr<ConvLink>& link) {
  ULONG_PTR id;
  {
    // The lock ends before FindConv takes D().mutex. ConnectOne nests the two with link first and
    // D() second; the opposite nesting could deadlock.
    std::lock_guard<std::mutex> lock(link->mutex);
    link->dead = true;
    id = link->conv;
  }
  auto conv = id ? FindConv(id) : nullptr;
  if (!conv) return;
  auto in = FindInstance(conv->instance);
  if (!in) {
    RemoveConv(id);
    return;
  }
  OnInstanceThread(*in, [in, id, self = conv->self](bool ran) {
    // A DdeDisconnect that ran while the job was queued has removed the conversation, and then no
    // disconnect is reported.
    if (ran && FindConv(id)) Callback(*in, XTYP_DISCONNECT, 0, id, nullptr, nullptr, nullptr, 0, self);
    RemoveConv(id);
  });
}

// Runs step on the thread of each instance in turn, each after the one
// before is done, until one answers true; then last, when none did.
struct InstanceChain {
  std::vector<std::shared_ptr<Instance>> instances;
  std::size_t next = 0;
  std::function<bool(const Instance&)> step;
  std::function<void()> last;
};

void RunChain(const std::shared_ptr<InstanceChain>& chain) {
  // Traced with two instances: the first call posts step for instance 0 with next at 1; a false
  // answer or a lost window comes back here for instance 1; after that next equals the size 2 and
  // last runs. A true answer stops the chain, so last is skipped. The posted job holds the chain
  // alive, and the calling thread does not wait.
  if (chain->next == chain->instances.size()) {
    chain->last();
    return;
  }
  auto in = chain->instances[chain->next++];
  platform::ipc::RunOnWindowThreadLater(in->window, [chain, in](bool ran) {
    if (ran && chain->step(*in)) return;
    RunChain(chain);
  });
}

// Instances of this process offered a connect for the service ("" = wild).
std::vector<std::shared_ptr<Instance>> Candidates(const std::string& service) {
  std::lock_guard<std::mutex> lock(D().mutex);
  std::vector<std::shared_ptr<Instance>> found;
  std::string key = platform::FoldName(service);
  for (auto& [id, in] : D().instances)
    if (!in->clientOnly && (service.empty() || in->services.count(key))) found.push_back(in);
  return found;
}

// Identifies an offer by client and names, for example "2:1048577:" followed by the two folded
// names. The \x01 between them keeps the pairs "ab", "c" and "a", "bc" apart.
std::string OfferKey(std::uint8_t process, DWORD instance, const std::string& service, const std::string& topic) {
  return std::to_string(process) + ':' + std::to_string(instance) + ':' + platform::FoldName(service) + '\x01' +
         platform::FoldName(topic);
}

// Whether the client that names its process and instance so is this
// instance: the names are the client's word, so its process must also be
// this one as the socket's credentials tell it.
bool SameInstance(const Connection& conn, std::uint8_t process, DWORD clientInstance, DWORD instance) {
  Hub* hub = Hub::Joined();
  return hub && process == hub->Number() && clientInstance == instance &&
         conn.PeerProcessId() == GetCurrentProcessId();
}

std::string ReplyBody(DWORD flags, const std::string& bytes = {}) {
  return FrameWriter().U32(flags).Str(bytes).Take();
}

// --- server side --------------------------------------------------------

void ServerFrame(const std::weak_ptr<Connection>& weak, const std::shared_ptr<ConvLink>& link, Frame&& frame);

// On the instance's thread: asks the callback and, when it accepts, makes
// the conversation and answers the client.
bool ServerAccept(const Instance& in, const std::shared_ptr<Connection>& conn, const std::shared_ptr<ConvLink>& link,
                  const Frame& request, const std::string& service, const std::string& topic, std::uint8_t process,
                  DWORD clientInstance, bool wild) {
  bool self = SameInstance(*conn, process, clientInstance, in.id);
  bool accepted;
  // A wild connect was already approved by XTYP_WILDCONNECT, so the callback is not asked again:
  // the client must present a pair that this instance offered to it, and each offer is used up by
  // one connect.
  if (wild) {
    std::lock_guard<std::mutex> lock(D().mutex);
    auto it = in.id ? D().instances.find(in.id) : D().instances.end();
    accepted = false;
    if (it != D().instances.end()) {
      auto offer = it->second->offered.find(OfferKey(process, clientInstance, service, topic));
      if (offer != it->second->offered.end()) {
        it->second->offered.erase(offer);
        accepted = true;
      }
    }
  } else {
    HSZ hszTopic = MakeAtom(topic), hszService = MakeAtom(service);
    // No conversation exists yet, hence the id 0; the callback gets the topic first, then the
    // service.
    accepted = Callback(in, XTYP_CONNECT, 0, 0, hszTopic, hszService, nullptr, 0, self) != nullptr;
    ReleaseAtom(hszTopic);
    ReleaseAtom(hszService);
  }
  if (!accepted) return false;
  auto conv = std::make_shared<Conv>();
  conv->instance = in.id;
  conv->conn = conn;
  conv->service = service;
  conv->topic = topic;
  conv->self = self;
  ULONG_PTR id = AddConv(conv);
  {
    std::lock_guard<std::mutex> lock(link->mutex);
    // Published before the answer goes out, since the client may send its first transaction at
    // once and ServerFrame looks the conversation up through link.
    link->conv = id;
  }
  // The conversation's requests come after this answer: this thread reads
  // them in its own wait, as the client's thread reads the answers.
  conn->ReadHere();
  conn->Reply(request, FrameWriter().U8(1).U8(self).Take());
  Callback(in, XTYP_CONNECT_CONFIRM, 0, id, conv->hszTopic, conv->hszService, nullptr, 0, self);
  return true;
}

void OnConnectFrame(const std::shared_ptr<Connection>& conn, Frame&& frame) {
  FrameReader r(frame.body);
  std::string service = r.Str(), topic = r.Str();
  std::uint8_t process = r.U8();
  DWORD clientInstance = r.U32();
  bool wild = r.U8() != 0;
  // Exact names are needed here; wild requests come as kFrameWildQuery, and the connects that
  // follow them carry the names from the offers.
  if (!r.Done() || service.empty() || topic.empty()) {
    conn->Drop();
    return;
  }
  auto link = std::make_shared<ConvLink>();
  // The connection stores its handlers, so a strong pointer in them would make it keep itself
  // alive.
  std::weak_ptr<Connection> weak = conn;
  // On the thread that reads the connection, in the order the frames came.
  conn->SetHandlers([weak, link](Frame&& f) { ServerFrame(weak, link, std::move(f)); }, [link] { PartnerGone(link); });
  auto chain = std::make_shared<InstanceChain>();
  chain->instances = Candidates(service);
  // step copies the frame and last moves it, so step must be set first.
  chain->step = [conn, link, request = frame, service, topic, process, clientInstance, wild](const Instance& in) {
    return ServerAccept(in, conn, link, request, service, topic, process, clientInstance, wild);
  };
  chain->last = [conn, request = std::move(frame)] {
    conn->Reply(request, FrameWriter().U8(0).Take());
    conn->Close();
  };
  RunChain(chain);
}

std::string ServerTransact(const Instance& in, const std::shared_ptr<Conv>& conv, const Frame& frame) {
  FrameReader r(frame.body);
  UINT type = r.U32();
  UINT number = r.U32();
  std::string formatName = r.Str(), item = r.Str(), bytes = r.Str();
  if (!r.Done()) return ReplyBody(0);
  UINT format = FormatOf(number, formatName);
  HSZ hszItem = MakeAtom(item);
  std::string answer = ReplyBody(0);
  switch (type) {
    case XTYP_REQUEST: {
      HDDEDATA result = Callback(in, XTYP_REQUEST, format, conv->id, conv->hszTopic, hszItem, nullptr, 0, 0);
      std::string out;
      // Empty data is still a positive answer; a null or unknown handle leaves the refusal in
      // place.
      if (result && TakeData(result, &out)) answer = ReplyBody(DDE_FACK, out);
      break;
    }
    case XTYP_POKE:
    case XTYP_EXECUTE: {
      HDDEDATA data = MakeData(in.id, bytes, hszItem, format);
      HDDEDATA result = Callback(in, type, type == XTYP_POKE ? format : 0, conv->id, conv->hszTopic,
                                 type == XTYP_POKE ? hszItem : nullptr, data, 0, 0);
      FreeData(data);
      // The callback answers a flag word in place of a handle, and its low 16 bits go back:
      // DDE_FACK (0x8000) tells the client it was processed, while 0 makes a synchronous call fail
      // with DMLERR_NOTPROCESSED.
      answer = ReplyBody(static_cast<DWORD>(Id(result)) & 0xFFFF);
      break;
    }
    // The client's type still carries its XTYPF flags, hence the four cases; the callback sees
    // plain XTYP_ADVSTART.
    case XTYP_ADVSTART:
    case XTYP_ADVSTART | XTYPF_NODATA:
    case XTYP_ADVSTART | XTYPF_ACKREQ:
    case XTYP_ADVSTART | XTYPF_NODATA | XTYPF_ACKREQ:
      if (Callback(in, XTYP_ADVSTART, format, conv->id, conv->hszTopic, hszItem, nullptr, 0, 0)) {
        std::lock_guard<std::mutex> lock(D().mutex);
        conv->links.push_back(Link{platform::FoldName(item), format});
        answer = ReplyBody(DDE_FACK);
      }
      break;
    case XTYP_ADVSTOP: {
      {
        std::lock_guard<std::mutex> lock(D().mutex);
        std::erase_if(conv->links, [&](const Link& l) { return l.item == platform::FoldName(item) && l.format == format; });
      }
      // The link is gone before the callback hears of it, so a DdePostAdvise made inside the
      // callback no longer feeds it.
      Callback(in, XTYP_ADVSTOP, format, conv->id, conv->hszTopic, hszItem, nullptr, 0, 0);
      answer = ReplyBody(DDE_FACK);
      break;
    }
    default:
      break;
  }
  ReleaseAtom(hszItem);
  return answer;
}

void ServerFrame(const std::weak_ptr<Connection>& weak, const std::shared_ptr<ConvLink>& link, Frame&& frame) {
  auto conn = weak.lock();
  if (!conn) return;
  if (frame.type != platform::ipc::kFrameTransact) {
    conn->Drop();
    return;
  }
  ULONG_PTR id;
  {
    std::lock_guard<std::mutex> lock(link->mutex);
    id = link->conv;
  }
  auto conv = id ? FindConv(id) : nullptr;
  auto in = conv ? FindInstance(conv->instance) : nullptr;
  // id is 0 until ServerAccept has made the conversation, and the instance may have been
  // uninitialized; both are answered as not processed, so the client need not wait for its
  // timeout.
  if (!in) {
    conn->Reply(frame, ReplyBody(0));
    return;
  }
  // Served on the instance's thread (which reads the conversation itself),
  // and answered from there.
  OnInstanceThread(*in, [conn, in, conv, id, request = std::move(frame)](bool ran) {
    // Checked again because the conversation may have ended while the job was queued. A reply goes
    // out in either case.
    conn->Reply(request, ran && FindConv(id) ? ServerTransact(*in, conv, request) : ReplyBody(0));
  });
}

void OnWildQueryFrame(const std::shared_ptr<Connection>& conn, Frame&& frame) {
  FrameReader r(frame.body);
  std::string service = r.Str(), topic = r.Str();
  std::uint8_t process = r.U8();
  DWORD clientInstance = r.U32();
  if (!r.Done()) {
    conn->Drop();
    return;
  }
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  auto pairs = std::make_shared<Pairs>();
  auto chain = std::make_shared<InstanceChain>();
  chain->instances = Candidates(service);
  // Runs on each candidate's own thread, one after another, so pairs needs no lock of its own.
  chain->step = [conn, pairs, service, topic, process, clientInstance](const Instance& in) {
    bool self = SameInstance(*conn, process, clientInstance, in.id);
    HSZ hszTopic = MakeAtom(topic), hszService = MakeAtom(service);
    HDDEDATA result = Callback(in, XTYP_WILDCONNECT, 0, 0, hszTopic, hszService, nullptr, 0, self);
    ReleaseAtom(hszTopic);
    ReleaseAtom(hszService);
    std::string bytes;
    if (!result || !TakeData(result, &bytes)) return false;
    std::lock_guard<std::mutex> lock(D().mutex);
    // The data is an array of HSZPAIR ended by a null pair; the end of the data also stops it, and
    // a partial pair at the tail is ignored. With 16-byte pairs, 40 bytes give at most the pairs
    // at 0 and 16. A pair with just one usable name is skipped.
    for (std::size_t at = 0; at + sizeof(HSZPAIR) <= bytes.size(); at += sizeof(HSZPAIR)) {
      HSZPAIR pair;
      std::memcpy(&pair, bytes.data() + at, sizeof pair);
      if (!pair.hszSvc && !pair.hszTopic) break;
      std::string s = AtomTextLocked(D(), pair.hszSvc), t = AtomTextLocked(D(), pair.hszTopic);
      if (s.empty() || t.empty()) continue;
      pairs->emplace_back(s, t);
      auto it = D().instances.find(in.id);
      if (it != D().instances.end()) it->second->offered.insert(OfferKey(process, clientInstance, s, t));
    }
    return false;  // every instance is asked
  };
  chain->last = [conn, pairs, request = std::move(frame)] {
    FrameWriter w;
    w.U32(static_cast<std::uint32_t>(pairs->size()));
    for (auto& [s, t] : *pairs) w.Str(s).Str(t);
    conn->Reply(request, w.Take());
  };
  RunChain(chain);
}

// --- client side ------------------------------------------------------

void ClientFrame(const std::weak_ptr<Connection>& weak, const std::shared_ptr<ConvLink>& link, Frame&& frame) {
  auto conn = weak.lock();
  if (!conn) return;
  if (frame.type != platform::ipc::kFrameAdvData) {
    conn->Drop();
    return;
  }
  FrameReader r(frame.body);
  UINT number = r.U32();
  std::string formatName = r.Str(), item = r.Str(), bytes = r.Str();
  ULONG_PTR id;
  {
    std::lock_guard<std::mutex> lock(link->mutex);
    id = link->conv;
  }
  auto conv = id && r.Done() ? FindConv(id) : nullptr;
  auto in = conv ? FindInstance(conv->instance) : nullptr;
  if (!in) return;
  OnInstanceThread(*in, [in, conv, id, number, formatName, item, bytes](bool ran) {
    if (!ran || !FindConv(id)) return;
    UINT format = FormatOf(number, formatName);
    HSZ hszItem = MakeAtom(item);
    // Data and item are held only for the length of the callback; an application that wants the
    // bytes later must copy them.
    HDDEDATA data = MakeData(in->id, bytes, hszItem, format);
    Callback(*in, XTYP_ADVDATA, format, id, conv->hszTopic, hszItem, data, 0, 0);
    FreeData(data);
    ReleaseAtom(hszItem);
  });
}

void InstallHandlers(Hub* hub) {
  static std::once_flag once;
  std::call_once(once, [hub] {
    hub->SetRequestHandler(platform::ipc::kFrameConnect, OnConnectFrame);
    hub->SetRequestHandler(platform::ipc::kFrameWildQuery, OnWildQueryFrame);
  });
}

// Opens one conversation with process n; 0 when refused.
ULONG_PTR ConnectOne(DWORD instance, const std::string& service, const std::string& topic, std::uint8_t n, bool wild) {
  Hub* hub = Hub::Joined();
  auto conn = hub ? hub->ConnectTo(n) : nullptr;
  if (!conn) return 0;
  auto link = std::make_shared<ConvLink>();
  std::weak_ptr<Connection> weak = conn;
  // On the thread that read the frame: a waiting caller or the watch.
  conn->SetHandlers([weak, link](Frame&& f) { ClientFrame(weak, link, std::move(f)); }, [link] { PartnerGone(link); });
  auto pending = conn->Call(platform::ipc::kFrameConnect,
                            FrameWriter().Str(service).Str(topic).U8(hub->Number()).U32(instance).U8(wild).Take());
  bool done = platform::ipc::WaitServing(*conn, *pending, kConnectTimeoutMs);
  bool accepted = false, self = false;
  if (done && pending->ok) {
    FrameReader r(pending->reply.body);
    // A refusal is the single byte 0; an acceptance is 1 and the self byte, with nothing after
    // them.
    accepted = r.U8() == 1;
    // The server's word counts only when it is this process.
    self = r.U8() != 0 && n == hub->Number() && conn->PeerProcessId() == GetCurrentProcessId();
    accepted = accepted && r.Done();
  }
  if (!accepted) {
    if (!done) conn->Forget(pending);
    conn->Close();
    return 0;
  }
  auto conv = std::make_shared<Conv>();
  conv->instance = instance;
  conv->client = true;
  conv->conn = conn;
  conv->service = service;
  conv->topic = topic;
  conv->self = self;
  ULONG_PTR id;
  {
    std::lock_guard<std::mutex> lock(link->mutex);
    // PartnerGone takes the same lock: either it ran first and dead is seen here, or it runs later
    // and finds the conversation by its id.
    if (link->dead) return 0;
    id = link->conv = AddConv(conv);
  }
  // Between calls the instance's thread reads the conversation in its
  // message loop: hot-link data, the answers of asynchronous calls, the end.
  if (auto in = FindInstance(instance))
    OnInstanceThread(*in, [conn](bool ran) {
      if (ran) conn->Watch();
    });
  return id;
}

UINT TimeoutError(UINT type) {
  // The two advise modifiers are stripped, so a start with XTYPF_ACKREQ still maps to
  // DMLERR_ADVACKTIMEOUT.
  switch (type & ~static_cast<UINT>(XTYPF_NODATA | XTYPF_ACKREQ)) {
    case XTYP_REQUEST: return DMLERR_DATAACKTIMEOUT;
    case XTYP_POKE: return DMLERR_POKEACKTIMEOUT;
    case XTYP_EXECUTE: return DMLERR_EXECACKTIMEOUT;
    case XTYP_ADVSTART: return DMLERR_ADVACKTIMEOUT;
    default: return DMLERR_UNADVACKTIMEOUT;
  }
}

// Ends an asynchronous transaction (once).
void FinishTransaction(DWORD transaction, HSZ item) {
  std::lock_guard<std::mutex> lock(D().mutex);
  // Releases the item only when this call erased the entry; DdeAbandonTransaction and RemoveConv
  // release it themselves.
  if (D().transactions.erase(transaction)) ReleaseAtomLocked(D(), item);
}

// On the thread that read the answer (failed: the conversation ended):
// the instance hears XTYP_XACT_COMPLETE on its own thread.
void AsyncComplete(DWORD transaction, const Pending& pending) {
  Transaction t;
  std::shared_ptr<Conv> conv;
  {
    std::lock_guard<std::mutex> lock(D().mutex);
    auto it = D().transactions.find(transaction);
    if (it == D().transactions.end()) return;  // abandoned or its conversation ended
    t = it->second;
    auto c = D().convs.find(t.conv);
    if (c != D().convs.end()) conv = c->second;
  }
  DWORD flags = 0;
  std::string bytes;
  if (pending.ok) {
    FrameReader r(pending.reply.body);
    flags = r.U32();
    bytes = r.Str();
    if (!r.Done()) flags = 0;
  }
  auto in = conv && pending.ok ? FindInstance(conv->instance) : nullptr;
  if (!in) {
    FinishTransaction(transaction, t.item);
    return;
  }
  OnInstanceThread(*in, [in, conv, t, transaction, flags, bytes](bool ran) {
    bool open;
    {
      // The transaction may have been abandoned between the answer and this job.
      std::lock_guard<std::mutex> lock(D().mutex);
      open = D().transactions.count(transaction) != 0;
    }
    if (ran && open) {
      HDDEDATA data = nullptr;
      if (t.type == XTYP_REQUEST && (flags & DDE_FACK)) data = MakeData(in->id, bytes, t.item, t.format);
      // A request hands over a data handle; the other types get 1 for accepted and 0 for refused.
      // The temporary handle is freed after the callback.
      HDDEDATA answer = data ? data : Handle<HDDEDATA>((flags & DDE_FACK) ? 1 : 0);
      Callback(*in, XTYP_XACT_COMPLETE, t.format, t.conv, conv->hszTopic, t.item, answer, transaction, flags);
      if (data) FreeData(data);
    }
    FinishTransaction(transaction, t.item);
  });
}

HDDEDATA Transact(std::string bytes, const std::shared_ptr<Conv>& conv, HSZ item, UINT format, UINT type,
                  DWORD timeout, LPDWORD result) {
  std::string itemText = AtomText(item);
  std::string body = FrameWriter().U32(type).U32(format).Str(FormatName(format)).Str(itemText).Str(bytes).Take();
  // The full type goes to the server; base, without the modifiers, is for the comparisons here.
  UINT base = type & ~static_cast<UINT>(XTYPF_NODATA | XTYPF_ACKREQ);
  // Dropped before the server is asked, so the link is gone here even when the call then fails.
  if (base == XTYP_ADVSTOP) {
    std::lock_guard<std::mutex> lock(D().mutex);
    std::erase_if(conv->links, [&](const Link& l) { return l.item == platform::FoldName(itemText) && l.format == format; });
  }
  if (timeout == TIMEOUT_ASYNC) {
    DWORD id;
    {
      std::lock_guard<std::mutex> lock(D().mutex);
      id = static_cast<DWORD>(D().next++);
      if (item) ++D().atoms[Id(item)].refs;  // held until the transaction completes
      // Registered before Call, because the answer may be read on another thread before Call
      // returns, and AsyncComplete ignores an id it cannot find.
      D().transactions[id] = Transaction{conv->id, base, format, item};
    }
    auto pending = std::make_shared<Pending>();
    pending->onDone = [id](Pending& p) { AsyncComplete(id, p); };
    conv->conn->Call(platform::ipc::kFrameTransact, std::move(body), pending);
    // The meaning of *result differs: the transaction id for an asynchronous call, the server's
    // flag word for a synchronous one. The 1 returned here says only that the call was started.
    if (result) *result = id;
    return Handle<HDDEDATA>(1);
  }
  auto pending = conv->conn->Call(platform::ipc::kFrameTransact, std::move(body));
  // Three failures are told apart by the last error: no answer in time, a connection that ended,
  // and an answer without DDE_FACK.
  if (!platform::ipc::WaitServing(*conv->conn, *pending, timeout)) {
    conv->conn->Forget(pending);
    SetError(conv->instance, TimeoutError(type));
    return nullptr;
  }
  if (!pending->ok) {
    SetError(conv->instance, DMLERR_SERVER_DIED);
    return nullptr;
  }
  FrameReader r(pending->reply.body);
  DWORD flags = r.U32();
  std::string reply = r.Str();
  if (!r.Done()) flags = 0;
  if (result) *result = flags;
  if (!(flags & DDE_FACK)) {
    SetError(conv->instance, DMLERR_NOTPROCESSED);
    return nullptr;
  }
  if (base == XTYP_REQUEST) return MakeData(conv->instance, std::move(reply), item, format);
  if (base == XTYP_ADVSTART) {
    std::lock_guard<std::mutex> lock(D().mutex);
    conv->links.push_back(Link{platform::FoldName(itemText), format});
  }
  return Handle<HDDEDATA>(1);
}

// A program that speaks DDE also has the shared single-instance mutex from
// its start, before its first CreateMutex.
const bool g_sharedMutexes = (platform::ipc::UseSharedMutexes(), true);

LRESULT CALLBACK InstanceProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (platform::ipc::HandleRunMessage(message, lParam)) return 1;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

UINT DdeInitialize(LPDWORD instance, PFNCALLBACK callback, DWORD commands, DWORD) {
  if (!instance) return DMLERR_INVALIDPARAMETER;
  // A nonzero id means a repeated call: only the callback is replaced, and the commands are
  // ignored.
  if (*instance) {
    std::lock_guard<std::mutex> lock(D().mutex);
    auto it = D().instances.find(*instance);
    if (it == D().instances.end()) return DMLERR_INVALIDPARAMETER;
    it->second->callback = callback;
    return DMLERR_NO_ERROR;
  }
  std::string error;
  platform::ipc::UseSharedMutexes();
  Hub* hub = platform::ipc::UseInterProgramWindows(&error) ? Hub::Joined() : nullptr;
  if (!hub) {
    TRACE("DDE: %s\n", error.c_str());
    return DMLERR_SYS_ERROR;
  }
  InstallHandlers(hub);
  static std::once_flag registered;
  std::call_once(registered, [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = InstanceProc;
    wc.lpszClassName = "ZelDdeInstance";
    RegisterClass(&wc);
  });
  auto in = std::make_shared<Instance>();
  in->callback = callback;
  in->thread = GetCurrentThreadId();
  in->clientOnly = (commands & APPCMD_CLIENTONLY) != 0;
  // The window belongs to the calling thread, whose message handling therefore drives the
  // callbacks.
  in->window = CreateWindowEx(0, "ZelDdeInstance", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (!in->window) return DMLERR_SYS_ERROR;
  std::lock_guard<std::mutex> lock(D().mutex);
  in->id = static_cast<DWORD>(D().next++);
  // Entered in the map last, so Candidates never sees an instance without its window.
  D().instances[in->id] = in;
  *instance = in->id;
  return DMLERR_NO_ERROR;
}

BOOL DdeUninitialize(DWORD instance) {
  std::shared_ptr<Instance> in;
  std::vector<std::shared_ptr<Conv>> convs;
  {
    Dde& d = D();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.instances.find(instance);
    if (it == d.instances.end()) return FALSE;
    in = it->second;
    // Erased first, so that no later lookup finds the instance while its conversations are being
    // closed.
    d.instances.erase(it);
    for (auto& [id, conv] : d.convs)
      if (conv->instance == instance) convs.push_back(conv);
    for (auto it2 = d.data.begin(); it2 != d.data.end();)
      it2 = it2->second.instance == instance ? d.data.erase(it2) : std::next(it2);
  }
  // Done outside the lock, which RemoveConv takes itself. String handles are not tied to an
  // instance and stay.
  for (auto& conv : convs) {
    RemoveConv(conv->id);
    conv->conn->Close();
  }
  if (in->window) DestroyWindow(in->window);
  return TRUE;
}

UINT DdeGetLastError(DWORD instance) {
  std::lock_guard<std::mutex> lock(D().mutex);
  auto it = D().instances.find(instance);
  if (it == D().instances.end()) return DMLERR_DLL_NOT_INITIALIZED;
  // Reading the error resets it, so a second call answers DMLERR_NO_ERROR.
  UINT error = it->second->lastError;
  it->second->lastError = DMLERR_NO_ERROR;
  return error;
}

HSZ DdeCreateStringHandle(DWORD instance, LPCSTR text, int) {
  if (!FindInstance(instance)) return nullptr;
  if (!text || !*text) {
    SetError(instance, DMLERR_INVALIDPARAMETER);
    return nullptr;
  }
  return MakeAtom(text);
}

DWORD DdeQueryString(DWORD instance, HSZ hsz, LPSTR buffer, DWORD size, int) {
  std::string text;
  {
    std::lock_guard<std::mutex> lock(D().mutex);
    auto it = D().atoms.find(Id(hsz));
    if (it == D().atoms.end()) {
      auto in = D().instances.find(instance);
      // Written directly, since SetError would lock the mutex already held.
      if (in != D().instances.end()) in->second->lastError = DMLERR_INVALIDPARAMETER;
      if (buffer && size) buffer[0] = '\0';
      return 0;
    }
    text = it->second.text;
  }
  // The length leaves out the ending NUL. With "System" and a size of 5, four characters and a NUL
  // are stored and 4 is returned; without a buffer the answer is 6.
  if (!buffer) return static_cast<DWORD>(text.size());
  if (size == 0) return 0;
  std::size_t n = std::min<std::size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<DWORD>(n);
}

BOOL DdeFreeStringHandle(DWORD, HSZ hsz) {
  std::lock_guard<std::mutex> lock(D().mutex);
  if (!D().atoms.count(Id(hsz))) return FALSE;
  ReleaseAtomLocked(D(), hsz);
  return TRUE;
}

// Each added reference needs its own DdeFreeStringHandle: the handle dies when the count reaches
// 0.
BOOL DdeKeepStringHandle(DWORD, HSZ hsz) {
  std::lock_guard<std::mutex> lock(D().mutex);
  auto it = D().atoms.find(Id(hsz));
  if (it == D().atoms.end()) return FALSE;
  ++it->second.refs;
  return TRUE;
}

int DdeCmpStringHandles(HSZ a, HSZ b) {
  if (a == b) return 0;
  std::lock_guard<std::mutex> lock(D().mutex);
  auto x = D().atoms.find(Id(a)), y = D().atoms.find(Id(b));
  // Compares folded keys; null and unknown handles count as the empty key and so sort first.
  std::string ka = x == D().atoms.end() ? "" : x->second.key, kb = y == D().atoms.end() ? "" : y->second.key;
  int c = ka.compare(kb);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

HDDEDATA DdeNameService(DWORD instance, HSZ service, HSZ, UINT command) {
  std::lock_guard<std::mutex> lock(D().mutex);
  auto it = D().instances.find(instance);
  if (it == D().instances.end()) return nullptr;
  auto atom = D().atoms.find(Id(service));
  if (command & DNS_REGISTER) {
    if (atom == D().atoms.end()) {
      it->second->lastError = DMLERR_INVALIDPARAMETER;
      return nullptr;
    }
    it->second->services.insert(atom->second.key);
  } else if (command & DNS_UNREGISTER) {
    if (!service)
      it->second->services.clear();
    else if (atom != D().atoms.end())
      it->second->services.erase(atom->second.key);
  }
  return Handle<HDDEDATA>(1);
}

HCONVLIST DdeConnectList(DWORD instance, HSZ service, HSZ topic, HCONVLIST previous, PCONVCONTEXT) {
  Hub* hub = Hub::Joined();
  auto in = FindInstance(instance);
  if (!hub || !in) return nullptr;
  std::string serviceText = AtomText(service), topicText = AtomText(topic);
  std::vector<ULONG_PTR> made;
  for (std::uint8_t n : hub->Peers()) {
    auto conn = hub->ConnectTo(n);
    if (!conn) continue;
    auto pending = conn->Call(platform::ipc::kFrameWildQuery,
                              FrameWriter().Str(serviceText).Str(topicText).U8(hub->Number()).U32(instance).Take());
    bool done = platform::ipc::WaitServing(*conn, *pending, kConnectTimeoutMs);
    std::vector<std::pair<std::string, std::string>> pairs;
    if (done && pending->ok) {
      FrameReader r(pending->reply.body);
      std::uint32_t count = r.U32();
      // The count is the peer's word; the loop stops as soon as the reader runs out, and a list
      // that does not parse to its end is discarded whole.
      for (std::uint32_t i = 0; i < count && r.Ok(); ++i) {
        std::string s = r.Str(), t = r.Str();
        if (r.Ok()) pairs.emplace_back(s, t);
      }
      if (!r.Done()) pairs.clear();
    }
    if (!done) conn->Forget(pending);
    conn->Close();
    // Each pair gets a connection of its own; the true marks it as wild, so the server checks its
    // offer rather than asking its callback.
    for (auto& [s, t] : pairs)
      if (ULONG_PTR id = ConnectOne(instance, s, t, n, true)) made.push_back(id);
  }
  std::lock_guard<std::mutex> lock(D().mutex);
  // A valid previous list is extended under its own handle; otherwise a new id is taken.
  ULONG_PTR list = previous && D().lists.count(Id(previous)) ? Id(previous) : D().next++;
  auto& members = D().lists[list];
  for (ULONG_PTR id : made) {
    members.push_back(id);
    auto c = D().convs.find(id);
    if (c != D().convs.end()) c->second->list = list;
  }
  if (members.empty()) {
    D().lists.erase(list);
    in->lastError = DMLERR_NO_CONV_ESTABLISHED;
    return nullptr;
  }
  return Handle<HCONVLIST>(list);
}

HCONV DdeQueryNextServer(HCONVLIST list, HCONV previous) {
  std::lock_guard<std::mutex> lock(D().mutex);
  auto it = D().lists.find(Id(list));
  if (it == D().lists.end()) return nullptr;
  // passed turns true after previous itself was seen. With members 10, 11 and 12, previous 10 and
  // 11 ended, the answer is 12. Ended conversations stay listed, so the walk can also go on from
  // one of them.
  bool passed = previous == nullptr;
  for (ULONG_PTR id : it->second) {
    if (passed && D().convs.count(id)) return Handle<HCONV>(id);
    if (id == Id(previous)) passed = true;
  }
  return nullptr;
}

BOOL DdeDisconnectList(HCONVLIST list) {
  std::vector<ULONG_PTR> members;
  {
    std::lock_guard<std::mutex> lock(D().mutex);
    auto it = D().lists.find(Id(list));
    if (it == D().lists.end()) return FALSE;
    // Copied and erased first, because DdeDisconnect takes the mutex. A member that already ended
    // is simply skipped there.
    members = it->second;
    D().lists.erase(it);
  }
  for (ULONG_PTR id : members) DdeDisconnect(Handle<HCONV>(id));
  return TRUE;
}

HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, PCONVCONTEXT context) {
  Hub* hub = Hub::Joined();
  if (!hub || !FindInstance(instance)) return nullptr;
  // A null name means any: connect to all that offer, keep the first live conversation and
  // disconnect the rest. The temporary list is then dropped and the kept one's list set to 0, so
  // DdeQueryConvInfo does not report ST_INLIST.
  if (!service || !topic) {
    HCONVLIST list = DdeConnectList(instance, service, topic, nullptr, context);
    if (!list) return nullptr;
    HCONV first = DdeQueryNextServer(list, nullptr);
    std::vector<ULONG_PTR> others;
    {
      std::lock_guard<std::mutex> lock(D().mutex);
      for (ULONG_PTR id : D().lists[Id(list)])
        if (id != Id(first)) others.push_back(id);
      if (auto c = D().convs.find(Id(first)); c != D().convs.end()) c->second->list = 0;
      D().lists.erase(Id(list));
    }
    for (ULONG_PTR id : others) DdeDisconnect(Handle<HCONV>(id));
    return first;
  }
  std::string serviceText = AtomText(service), topicText = AtomText(topic);
  if (serviceText.empty() || topicText.empty()) {
    SetError(instance, DMLERR_INVALIDPARAMETER);
    return nullptr;
  }
  // The peers are asked one at a time, and the first to accept wins; a silent one can cost
  // kConnectTimeoutMs.
  for (std::uint8_t n : hub->Peers())
    if (ULONG_PTR id = ConnectOne(instance, serviceText, topicText, n, false)) return Handle<HCONV>(id);
  SetError(instance, DMLERR_NO_CONV_ESTABLISHED);
  return nullptr;
}

// Removed before Close, so that PartnerGone finds nothing and the side that disconnects gets no
// XTYP_DISCONNECT.
BOOL DdeDisconnect(HCONV conv) {
  auto removed = RemoveConv(Id(conv));
  if (!removed) return FALSE;
  removed->conn->Close();
  return TRUE;
}

UINT DdeQueryConvInfo(HCONV hconv, DWORD transaction, PCONVINFO info) {
  if (!info) return 0;
  std::lock_guard<std::mutex> lock(D().mutex);
  auto it = D().convs.find(Id(hconv));
  if (it == D().convs.end()) return 0;
  const Conv& conv = *it->second;
  // Saved because the memset clears it; a caller's 0 becomes the full size.
  DWORD cb = info->cb;
  std::memset(info, 0, sizeof *info);
  info->cb = cb ? cb : sizeof *info;
  info->hszSvcPartner = conv.hszService;
  info->hszServiceReq = conv.hszService;
  info->hszTopic = conv.hszTopic;
  info->wStatus = ST_CONNECTED | ST_ISLOCAL | (conv.client ? ST_CLIENT : 0) | (conv.self ? ST_ISSELF : 0) |
                  (conv.links.empty() ? 0 : ST_ADVISE) | (conv.list ? ST_INLIST : 0);
  info->wConvst = XST_CONNECTED;
  info->hConvList = Handle<HCONVLIST>(conv.list);
  // For a given transaction its item, format and base type are added; one that is finished or
  // belongs to another conversation answers 0.
  if (transaction && transaction != QID_SYNC) {
    auto t = D().transactions.find(transaction);
    if (t == D().transactions.end() || t->second.conv != conv.id) return 0;
    info->hszItem = t->second.item;
    info->wFmt = t->second.format;
    info->wType = t->second.type;
  }
  return sizeof *info;
}

HDDEDATA DdeClientTransaction(LPBYTE data, DWORD size, HCONV hconv, HSZ item, UINT format, UINT type, DWORD timeout,
                              LPDWORD result) {
  auto conv = FindConv(Id(hconv));
  if (!conv || !conv->client) return nullptr;
  std::string bytes;
  // A size of -1 says that data is really an HDDEDATA. Its bytes are copied and the handle is
  // consumed unless appOwned; an unknown handle sends empty bytes.
  if (size == static_cast<DWORD>(-1)) {
    HDDEDATA handle = reinterpret_cast<HDDEDATA>(data);
    std::lock_guard<std::mutex> lock(D().mutex);
    auto it = D().data.find(Id(handle));
    if (it != D().data.end()) {
      bytes = it->second.bytes;
      if (!it->second.appOwned) D().data.erase(it);
    }
  } else if (data && size) {
    bytes.assign(reinterpret_cast<const char*>(data), size);
  }
  return Transact(std::move(bytes), conv, item, format, type, timeout, result);
}

BOOL DdeAbandonTransaction(DWORD instance, HCONV conv, DWORD transaction) {
  std::lock_guard<std::mutex> lock(D().mutex);
  bool any = false;
  for (auto it = D().transactions.begin(); it != D().transactions.end();) {
    auto c = D().convs.find(it->second.conv);
    bool mine = c != D().convs.end() && c->second->instance == instance;
    // A null conv means all conversations of the instance, and 0 all their transactions. The
    // server may still work on the request; its late answer finds no entry in AsyncComplete.
    if (mine && (!conv || it->second.conv == Id(conv)) && (!transaction || it->first == transaction)) {
      ReleaseAtomLocked(D(), it->second.item);
      it = D().transactions.erase(it);
      any = true;
    } else {
      ++it;
    }
  }
  return any ? TRUE : FALSE;
}

BOOL DdePostAdvise(DWORD instance, HSZ topic, HSZ item) {
  auto in = FindInstance(instance);
  if (!in) return FALSE;
  struct Target {
    std::shared_ptr<Conv> conv;
    Link link;
  };
  // Collected under the lock and served after it, since the callback may itself call functions
  // that take the mutex.
  std::vector<Target> targets;
  std::string topicKey, itemKey, itemText;
  {
    std::lock_guard<std::mutex> lock(D().mutex);
    topicKey = platform::FoldName(AtomTextLocked(D(), topic));
    itemText = AtomTextLocked(D(), item);
    itemKey = platform::FoldName(itemText);
    for (auto& [id, conv] : D().convs) {
      // Only server ends of this instance are fed; a null topic or item matches each one.
      if (conv->client || conv->instance != instance) continue;
      if (topic && platform::FoldName(conv->topic) != topicKey) continue;
      for (const Link& l : conv->links)
        if (!item || l.item == itemKey) targets.push_back(Target{conv, l});
    }
  }
  for (auto& target : targets) {
    // Links hold the folded item, so when the caller named one, its own spelling is used for the
    // callback and the client.
    HSZ hszItem = MakeAtom(target.link.item);
    if (item) {
      ReleaseAtom(hszItem);
      hszItem = MakeAtom(itemText);
    }
    HDDEDATA result = Callback(*in, XTYP_ADVREQ, target.link.format, target.conv->id, target.conv->hszTopic, hszItem,
                               nullptr, 1, 0);
    std::string bytes;
    // When the callback declines, nothing is sent to that client; a client sends no
    // acknowledgement for the data it gets.
    if (result && TakeData(result, &bytes))
      target.conv->conn->Send(platform::ipc::kFrameAdvData, 0,
                              FrameWriter()
                                  .U32(target.link.format)
                                  .Str(FormatName(target.link.format))
                                  .Str(AtomText(hszItem))
                                  .Str(bytes)
                                  .Take());
    ReleaseAtom(hszItem);
  }
  return TRUE;
}

HDDEDATA DdeCreateDataHandle(DWORD instance, LPBYTE source, DWORD size, DWORD offset, HSZ item, UINT format,
                             UINT commands) {
  if (!FindInstance(instance)) return nullptr;
  // The source lands after offset zero bytes: size 3 at offset 4 makes 7 bytes, the first four of
  // them 0.
  std::string bytes(static_cast<std::size_t>(size) + offset, '\0');
  if (source && size) std::memcpy(bytes.data() + offset, source, size);
  return MakeData(instance, std::move(bytes), item, format, (commands & HDATA_APPOWNED) != 0);
}

DWORD DdeGetData(HDDEDATA data, LPBYTE destination, DWORD size, DWORD offset) {
  std::lock_guard<std::mutex> lock(D().mutex);
  auto it = D().data.find(Id(data));
  if (it == D().data.end()) return 0;
  const std::string& bytes = it->second.bytes;
  // An offset equal to the length is allowed and gives 0 bytes. With 10 bytes stored, offset 6 and
  // size 8, 4 bytes are copied; with no destination the answer is the 4 that remain.
  if (offset > bytes.size()) return 0;
  if (!destination) return static_cast<DWORD>(bytes.size() - offset);
  std::size_t n = std::min<std::size_t>(size, bytes.size() - offset);
  std::memcpy(destination, bytes.data() + offset, n);
  return static_cast<DWORD>(n);
}

// Points into the stored string, so it is valid until the handle is freed or consumed; other
// handles coming and going do not move it, since map nodes stay in place.
LPBYTE DdeAccessData(HDDEDATA data, LPDWORD size) {
  std::lock_guard<std::mutex> lock(D().mutex);
  auto it = D().data.find(Id(data));
  if (it == D().data.end()) return nullptr;
  if (size) *size = static_cast<DWORD>(it->second.bytes.size());
  return reinterpret_cast<LPBYTE>(it->second.bytes.data());
}

// DdeAccessData counts nothing, so this just tells whether the handle still exists.
BOOL DdeUnaccessData(HDDEDATA data) {
  std::lock_guard<std::mutex> lock(D().mutex);
  return D().data.count(Id(data)) ? TRUE : FALSE;
}

BOOL DdeFreeDataHandle(HDDEDATA data) {
  std::lock_guard<std::mutex> lock(D().mutex);
  return D().data.erase(Id(data)) ? TRUE : FALSE;
}
