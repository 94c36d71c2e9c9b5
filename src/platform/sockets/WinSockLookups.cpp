// Name lookups: each runs on a worker and posts its reply, built in the
// caller's buffer.

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <cstring>
#include <pthread.h>
#include <thread>

#include "platform/kernel/WinError.h"
#include "platform/kernel/WinMessages.h"
#include "platform/sockets/SocketState.h"

namespace platform::wsock {
namespace detail {

namespace {

// --- lookup replies -----------------------------------------------------------

// Builds a reply block whose pointers point into the caller's buffer.
class Block {
 public:
  // base is used only to work out the addresses the finished block will have; nothing is written
  // there. The bytes gather in m_bytes and are copied to base later.
  explicit Block(char* base) : m_base(base) {}
  // Answers an offset rather than a pointer, since a later Reserve may move the vector. The offset
  // is rounded up to align: with 13 bytes used and an align of 8, it gives 16 and leaves 3 bytes
  // of padding. Pointers are truly aligned only if base is.
  size_t Reserve(size_t n, size_t align = alignof(void*)) {
    size_t at = (m_bytes.size() + align - 1) / align * align;
    m_bytes.resize(at + n);
    return at;
  }
  char* Address(size_t offset) const { return m_base + offset; }
  // Copies bytewise, so the char storage needs no alignment of its own. The range must have been
  // reserved before.
  template <typename T>
  void Put(size_t offset, const T& value) { std::memcpy(m_bytes.data() + offset, &value, sizeof value); }
  size_t Text(const std::string& s) {
    size_t at = Reserve(s.size() + 1, 1);
    std::memcpy(m_bytes.data() + at, s.c_str(), s.size() + 1);
    return at;
  }
  // A null-terminated array of pointers to the texts.
  size_t TextList(const std::vector<std::string>& texts) {
    // One slot more than there are texts, for the closing null. The array is reserved before the
    // texts, which then follow it.
    size_t list = Reserve((texts.size() + 1) * sizeof(char*));
    for (size_t i = 0; i < texts.size(); ++i) {
      size_t t = Text(texts[i]);
      Put(list + i * sizeof(char*), Address(t));
    }
    Put(list + texts.size() * sizeof(char*), static_cast<char*>(nullptr));
    return list;
  }
  const std::vector<char>& Bytes() const { return m_bytes; }

 private:
  char* m_base;
  std::vector<char> m_bytes;
};


// The struct is reserved first, so that it sits at offset 0 where the receiver casts the buffer,
// and filled last, when the other offsets are known. With 8-byte pointers, http over tcp without
// aliases takes 32 bytes for the struct, 8 for the empty list, 5 and 4 for the texts: 49 in all.
std::vector<char> ServiceBlock(char* base, const host::ServiceEntry& e) {
  Block b(base);
  size_t head = b.Reserve(sizeof(SERVENT));
  size_t aliases = b.TextList(e.aliases);
  size_t name = b.Text(e.name);
  size_t proto = b.Text(e.protocol);
  SERVENT s{b.Address(name), reinterpret_cast<char**>(b.Address(aliases)), static_cast<SHORT>(e.port),
            b.Address(proto)};
  b.Put(head, s);
  return b.Bytes();
}

std::vector<char> ProtocolBlock(char* base, const host::ProtocolEntry& e) {
  Block b(base);
  size_t head = b.Reserve(sizeof(PROTOENT));
  size_t aliases = b.TextList(e.aliases);
  size_t name = b.Text(e.name);
  PROTOENT p{b.Address(name), reinterpret_cast<char**>(b.Address(aliases)), static_cast<SHORT>(e.number)};
  b.Put(head, p);
  return b.Bytes();
}

// Runs once for each scheduled lookup, on the worker. The entry is certain to be found, since
// StartLookup adds it before scheduling and only this function erases it; a cancel merely marks
// it.
void FinishLookup(std::uintptr_t id, int error, const std::vector<char>& block) {
  SocketTable& st = Sockets();
  TableLock lock;
  auto it = st.lookups.find(id);
  // A copy, because erasing the entry ends the iterator.
  Lookup l = it->second;
  st.lookups.erase(it);
  ++st.finished;
  if (l.cancelled) return;
  int size = static_cast<int>(block.size());
  // A block that does not fit is not written at all. The reply then carries the size needed: 1100
  // bytes for a 1024-byte buffer give 1100 in the low word and WSAENOBUFS in the high one. Other
  // errors carry 0 as the size.
  if (!error && size > l.buflen) error = WSAENOBUFS;
  if (!error) std::memcpy(l.buf, block.data(), block.size());
  Enqueue(l.hwnd, l.msg, static_cast<WPARAM>(id), WSAMAKEASYNCREPLY(error ? (error == WSAENOBUFS ? size : 0) : size, error));
}

// Lookups run on at most this many workers; more wait their turn.
constexpr int kLookupWorkers = 4;
// The workers' thread name, as /proc shows it.
constexpr char kLookupThreadName[] = "zel-lookup";

// idle counts the workers waiting for a job, and Schedule reads it to decide on a new thread.
// workers only grows, since the threads never end.
struct LookupPool {
  std::deque<std::function<void()>> jobs;
  int workers = 0;
  int idle = 0;
  std::condition_variable ready;
};

LookupPool& Pool() {
  // Never deleted, so the detached workers can still use it while the process shuts down.
  static LookupPool* pool = new LookupPool;  // guarded by the table's lock
  return *pool;
}

void RunLookups() {
  SocketTable& st = Sockets();
  LookupPool& pool = Pool();
  std::unique_lock<std::mutex> lock(st.mu);
  for (;;) {
    ++pool.idle;
    // The hold is tested here, before a job is taken, so it stops waiting jobs but not those
    // already running.
    pool.ready.wait(lock, [&] { return !pool.jobs.empty() && !st.hold; });
    --pool.idle;
    auto job = std::move(pool.jobs.front());
    pool.jobs.pop_front();
    // The lookup may take seconds, and FinishLookup takes the table's lock itself, so the job must
    // run without it.
    lock.unlock();
    job();
    lock.lock();
  }
}

// Called with the table's lock held.
void Schedule(std::function<void()> job) {
  LookupPool& pool = Pool();
  pool.jobs.push_back(std::move(job));
  // A thread is added only when none is idle. With four already running, a fifth job stays in the
  // queue until a worker comes back for it.
  if (pool.idle == 0 && pool.workers < kLookupWorkers) {
    ++pool.workers;
    // The new thread first blocks on the lock that Schedule's caller holds, so it cannot take a
    // job before it has its name.
    std::thread worker(RunLookups);
    pthread_setname_np(worker.native_handle(), kLookupThreadName);  // before any lookup can be counted
    worker.detach();
  }
  // A worker that is not waiting yet loses nothing, because it tests the queue before it sleeps.
  pool.ready.notify_one();
}


}  // namespace

// Same scheme as ServiceBlock, with the raw addresses placed before the pointers to them. With
// 8-byte pointers and one address, the struct fills 0 to 31, the address 32 to 35, its pointer
// list 40 to 55, the empty alias list 56 to 63, and the name starts at 64.
std::vector<char> HostBlock(char* base, const host::HostEntry& e) {
  Block b(base);
  size_t head = b.Reserve(sizeof(HOSTENT));
  size_t addrs = b.Reserve(e.addresses.size() * 4, 4);
  size_t addrList = b.Reserve((e.addresses.size() + 1) * sizeof(char*));
  for (size_t i = 0; i < e.addresses.size(); ++i) {
    b.Put(addrs + i * 4, e.addresses[i]);
    b.Put(addrList + i * sizeof(char*), b.Address(addrs + i * 4));
  }
  b.Put(addrList + e.addresses.size() * sizeof(char*), static_cast<char*>(nullptr));
  size_t aliases = b.TextList(e.aliases);
  size_t name = b.Text(e.name);
  HOSTENT h{b.Address(name), reinterpret_cast<char**>(b.Address(aliases)), AF_INET, 4,
            reinterpret_cast<char**>(b.Address(addrList))};
  b.Put(head, h);
  return b.Bytes();
}

// A null answer means no message will come; the reason is in the last error. Otherwise buf must
// stay valid until the reply arrives or the request is cancelled.
HANDLE StartLookup(HWND hwnd, UINT msg, char* buf, int buflen, LookupWork work) {
  if (!buf) {
    SetLastError(WSAEFAULT);
    return nullptr;
  }
  SocketTable& st = Sockets();
  // Held until the job is queued, so the entry is in the table before any worker can finish it.
  std::lock_guard<std::mutex> lock(st.mu);
  if (!st.started) {
    SetLastError(WSANOTINITIALISED);
    return nullptr;
  }
  // The id is both the handle returned and the wParam of the reply, which lets the window match
  // the two.
  std::uintptr_t id = st.nextLookup++;
  st.lookups[id] = Lookup{hwnd, msg, buf, buflen, false};
  Schedule([id, buf, work = std::move(work)] {
    std::vector<char> block;
    int error = work(buf, &block);
    FinishLookup(id, error, block);
  });
  return reinterpret_cast<HANDLE>(id);
}

}  // namespace detail

using namespace detail;

HOSTENT* gethostbyname(const char* name) {
  // One buffer per thread: the result lasts until the same thread calls again and must not be
  // freed. The alignment lets the buffer be read as a HOSTENT.
  alignas(HOSTENT) static thread_local char buffer[MAXGETHOSTSTRUCT];
  if (!name) {
    Fail(WSAEFAULT);
    return nullptr;
  }
  host::HostEntry e;
  int r = host::ResolveName(name, &e);
  if (r < 0) {
    Fail(-r);
    return nullptr;
  }
  std::vector<char> block = HostBlock(buffer, e);
  if (block.size() > sizeof buffer) {
    Fail(WSAENOBUFS);
    return nullptr;
  }
  std::memcpy(buffer, block.data(), block.size());
  return reinterpret_cast<HOSTENT*>(buffer);
}

HANDLE WSAAsyncGetServByName(HWND hWnd, UINT wMsg, const char* name, const char* proto, char* buf, int buflen) {
  // The texts are copied because the worker reads them after this call has returned. A null proto
  // is remembered as a flag and passed on as null, which matches any protocol.
  std::string n = name ? name : "";
  std::string p = proto ? proto : "";
  bool anyProto = proto == nullptr;
  return StartLookup(hWnd, wMsg, buf, buflen, [n, p, anyProto](char* base, std::vector<char>* block) {
    host::ServiceEntry e;
    int r = host::FindService(n.c_str(), anyProto ? nullptr : p.c_str(), &e);
    if (r < 0) return -r;
    *block = ServiceBlock(base, e);
    return 0;
  });
}

HANDLE WSAAsyncGetServByPort(HWND hWnd, UINT wMsg, int port, const char* proto, char* buf, int buflen) {
  std::string p = proto ? proto : "";
  bool anyProto = proto == nullptr;
  return StartLookup(hWnd, wMsg, buf, buflen, [port, p, anyProto](char* base, std::vector<char>* block) {
    host::ServiceEntry e;
    // The port keeps its network order and only its low 16 bits are used.
    int r = host::FindServiceByPort(static_cast<std::uint16_t>(port), anyProto ? nullptr : p.c_str(), &e);
    if (r < 0) return -r;
    *block = ServiceBlock(base, e);
    return 0;
  });
}

HANDLE WSAAsyncGetProtoByName(HWND hWnd, UINT wMsg, const char* name, char* buf, int buflen) {
  std::string n = name ? name : "";
  return StartLookup(hWnd, wMsg, buf, buflen, [n](char* base, std::vector<char>* block) {
    host::ProtocolEntry e;
    int r = host::FindProtocol(n.c_str(), &e);
    if (r < 0) return -r;
    *block = ProtocolBlock(base, e);
    return 0;
  });
}

HANDLE WSAAsyncGetProtoByNumber(HWND hWnd, UINT wMsg, int number, char* buf, int buflen) {
  return StartLookup(hWnd, wMsg, buf, buflen, [number](char* base, std::vector<char>* block) {
    host::ProtocolEntry e;
    int r = host::FindProtocolByNumber(number, &e);
    if (r < 0) return -r;
    *block = ProtocolBlock(base, e);
    return 0;
  });
}

HANDLE WSAAsyncGetHostByName(HWND hWnd, UINT wMsg, const char* name, char* buf, int buflen) {
  // Checked before a string is built from name, so a null fails at once instead of through a
  // reply.
  if (!name || !buf) {
    SetLastError(WSAEFAULT);
    return nullptr;
  }
  std::string n = name;
  return StartLookup(hWnd, wMsg, buf, buflen, [n](char* base, std::vector<char>* block) {
    host::HostEntry e;
    int r = host::ResolveName(n, &e);
    if (r < 0) return -r;
    *block = HostBlock(base, e);
    return 0;
  });
}

HANDLE WSAAsyncGetHostByAddr(HWND hWnd, UINT wMsg, const char* addr, int len, int type, char* buf, int buflen) {
  if (!addr || !buf || len != 4) {
    SetLastError(WSAEFAULT);
    return nullptr;
  }
  if (type != AF_INET) {
    SetLastError(WSAEAFNOSUPPORT);
    return nullptr;
  }
  std::uint32_t ip;
  // addr may be unaligned and may be gone when the worker runs, so its four bytes are copied now,
  // still in network order.
  std::memcpy(&ip, addr, 4);
  return StartLookup(hWnd, wMsg, buf, buflen, [ip](char* base, std::vector<char>* block) {
    host::HostEntry e;
    int r = host::ResolveAddress(ip, &e);
    if (r < 0) return -r;
    *block = HostBlock(base, e);
    return 0;
  });
}

// Only marks the entry; the worker still completes the lookup, and FinishLookup then drops the
// result. An id that is unknown, finished or already cancelled gives WSAEINVAL.
int WSACancelAsyncRequest(HANDLE hAsyncTaskHandle) {
  std::lock_guard<std::mutex> lock(Sockets().mu);
  auto it = Sockets().lookups.find(reinterpret_cast<std::uintptr_t>(hAsyncTaskHandle));
  if (it == Sockets().lookups.end() || it->second.cancelled) return Fail(WSAEINVAL);
  it->second.cancelled = true;
  return 0;
}

void HoldLookups(bool hold) {
  SocketTable& st = Sockets();
  {
    std::lock_guard<std::mutex> lock(st.mu);
    st.hold = hold;
  }
  // Wakes every worker, because the single notices sent during a hold were spent on workers that
  // went back to sleep.
  Pool().ready.notify_all();
}

int LookupsFinished() {
  std::lock_guard<std::mutex> lock(Sockets().mu);
  return Sockets().finished;
}

}  // namespace platform::wsock
