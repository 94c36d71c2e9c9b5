#include "platform/sockets/WinSock.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/kernel/WinError.h"
#include "platform/kernel/WinMessages.h"
#include "platform/sockets/WinSockHost.h"

// One poller thread watches every socket that has asked for notices and
// posts them; the calls that re-enable a notice (recv, send, accept,
// WSAAsyncSelect) update the socket's flags under the same lock and wake
// the poller. The state is never destroyed: the poller and lookup workers
// may outlive every static object at exit.

namespace platform::wsock {
namespace {

struct Sock {
  SOCKET id = 0;
  int fd = -1;
  int type = SOCK_STREAM;
  bool blocking = true;
  HWND hwnd = nullptr;
  UINT msg = 0;
  LONG mask = 0;
  bool listening = false;
  bool connecting = false;
  bool connected = false;
  bool readQueued = false;   // an FD_READ is posted and not known taken
  bool readArmed = true;     // a receive has re-enabled FD_READ
  bool acks = false;         // its window reports taken notices (NoticeTaken)
  bool acceptPosted = false;
  bool writeArmed = false;
  bool closePosted = false;
  bool eof = false;  // the peer has closed or reset the connection
  int closeError = 0;
};

struct Lookup {
  HWND hwnd = nullptr;
  UINT msg = 0;
  char* buf = nullptr;
  int buflen = 0;
  bool cancelled = false;
};

struct State {
  std::mutex mu;
  std::unordered_map<SOCKET, std::shared_ptr<Sock>> socks;
  SOCKET nextId = 0x100;
  int started = 0;
  host::Waker waker;
  bool pollerRunning = false;
  std::unordered_map<std::uintptr_t, Lookup> lookups;
  std::uintptr_t nextLookup = 1;
  bool hold = false;
  std::condition_variable holdCv;
  int finished = 0;
};

State& S() {
  static State* state = new State;
  return *state;
}

int Fail(int code) {
  SetLastError(static_cast<DWORD>(code));
  return SOCKET_ERROR;
}

void Post(const Sock& s, int event, int error) {
  if (s.hwnd && s.msg && (s.mask & event))
    PostMessage(s.hwnd, s.msg, static_cast<WPARAM>(s.id), WSAMAKESELECTREPLY(event, error));
}

std::shared_ptr<Sock> Find(SOCKET id) {
  auto it = S().socks.find(id);
  return it == S().socks.end() ? nullptr : it->second;
}

SOCKET NewId() {
  State& st = S();
  do {
    st.nextId = st.nextId >= 0x7FFFFFF0 ? 0x100 : st.nextId + 1;
  } while (st.socks.count(st.nextId));
  return st.nextId;
}

// --- the poller -----------------------------------------------------------

short Interest(const Sock& s) {
  if (!s.hwnd || !s.mask) return 0;
  if (s.listening) return (s.mask & FD_ACCEPT) && !s.acceptPosted ? host::kIn : 0;
  if (s.connecting) return host::kOut;
  short ev = 0;
  if (s.type == SOCK_DGRAM) {
    if ((s.mask & FD_READ) && !s.readQueued && s.readArmed) ev |= host::kIn;
  } else {
    if (!s.connected) return 0;
    if (!s.eof && (s.mask & FD_READ) && !s.readQueued && s.readArmed) ev |= host::kIn;
    if (!s.eof && (s.mask & FD_CLOSE) && !s.closePosted) ev |= host::kRdHup;
  }
  if ((s.mask & FD_WRITE) && s.writeArmed) ev |= host::kOut;
  return ev;
}

void PostRead(Sock& s) {
  s.readQueued = true;
  s.readArmed = false;
  Post(s, FD_READ, 0);
}

void FinishConnect(Sock& s, int error) {
  s.connecting = false;
  s.connected = error == 0;
  Post(s, FD_CONNECT, error);
  if (s.connected && (s.mask & FD_WRITE) && s.hwnd) {
    Post(s, FD_WRITE, 0);
  } else {
    s.writeArmed = s.connected;
  }
}

// FD_CLOSE follows the FD_READ for the data still unread: a socket that
// does not select FD_READ yet is told of the close once it does, or once
// the data is gone.
void MaybePostClose(Sock& s) {
  if (!s.eof || s.closePosted || !s.hwnd || !(s.mask & FD_CLOSE)) return;
  int avail = std::max(0, host::Available(s.fd));
  if (avail > 0 && !(s.mask & FD_READ)) return;
  if (avail > 0 && !s.readQueued) PostRead(s);
  s.closePosted = true;
  Post(s, FD_CLOSE, s.closeError);
}

void PostClose(Sock& s, int error) {
  s.eof = true;
  s.closeError = error;
  MaybePostClose(s);
}

void HandleStream(Sock& s, short rev) {
  bool closing = rev & (host::kRdHup | host::kHup | host::kErr);
  int avail = 0;
  if ((rev & host::kIn) || closing) avail = std::max(0, host::Available(s.fd));
  if ((rev & host::kIn) && avail == 0 && !closing) {
    // Readable with nothing waiting is the end of the stream, unless a
    // receive on another thread took the data after the poll woke.
    char byte;
    int r = host::Recv(s.fd, &byte, 1, MSG_PEEK);
    closing = r == 0 || (r < 0 && r != -WSAEWOULDBLOCK);
  }
  if (avail > 0 && (s.mask & FD_READ) && !s.readQueued && s.readArmed) PostRead(s);
  if (closing && !s.eof) PostClose(s, (rev & host::kErr) ? host::PendingError(s.fd) : 0);
}

void Handle(Sock& s, short rev) {
  if (rev & host::kInvalid) return;
  if (s.listening) {
    if ((rev & host::kIn) && !s.acceptPosted) {
      s.acceptPosted = true;
      Post(s, FD_ACCEPT, 0);
    }
    return;
  }
  if (s.connecting) {
    if (rev & (host::kOut | host::kErr | host::kHup)) FinishConnect(s, host::PendingError(s.fd));
    return;
  }
  if (s.type == SOCK_DGRAM) {
    if ((rev & (host::kIn | host::kErr)) && !s.readQueued && s.readArmed && (s.mask & FD_READ)) PostRead(s);
  } else if (s.connected) {
    HandleStream(s, rev);
  }
  if ((rev & host::kOut) && s.writeArmed && (s.mask & FD_WRITE)) {
    s.writeArmed = false;
    Post(s, FD_WRITE, 0);
  }
}

void PollOnce() {
  State& st = S();
  std::vector<host::PollFd> fds;
  std::vector<std::shared_ptr<Sock>> owners;
  {
    std::lock_guard<std::mutex> lock(st.mu);
    fds.push_back({st.waker.readFd, host::kIn, 0});
    owners.push_back(nullptr);
    for (auto& [id, s] : st.socks) {
      short ev = Interest(*s);
      if (!ev) continue;
      fds.push_back({s->fd, ev, 0});
      owners.push_back(s);
    }
  }
  host::Poll(fds, -1);
  std::lock_guard<std::mutex> lock(st.mu);
  if (fds[0].revents) host::DrainWaker(st.waker);
  for (size_t i = 1; i < fds.size(); ++i) {
    // A socket closed while the poll ran is no longer in the table.
    auto s = Find(owners[i]->id);
    if (s == owners[i] && fds[i].revents) Handle(*s, fds[i].revents);
  }
}

// Called with the lock held.
void WakePoller() {
  State& st = S();
  if (!st.pollerRunning) {
    st.waker = host::MakeWaker();
    st.pollerRunning = true;
    std::thread([] {
      for (;;) PollOnce();
    }).detach();
  }
  host::Wake(st.waker);
}

// Waits, without the lock, until a blocking socket is ready.
bool WaitReady(int fd, short events) {
  std::vector<host::PollFd> fds{{fd, events, 0}};
  host::Poll(fds, -1);
  return !(fds[0].revents & host::kInvalid);
}

// --- addresses --------------------------------------------------------------

int ReadAddress(const SOCKADDR* addr, int len, std::uint32_t* ip, std::uint16_t* port) {
  if (!addr || len < static_cast<int>(sizeof(SOCKADDR_IN))) return WSAEFAULT;
  SOCKADDR_IN in;
  std::memcpy(&in, addr, sizeof in);
  if (in.sin_family != AF_INET) return WSAEAFNOSUPPORT;
  *ip = in.sin_addr.s_addr;
  *port = in.sin_port;
  return 0;
}

int WriteAddress(SOCKADDR* addr, int* len, std::uint32_t ip, std::uint16_t port) {
  if (!addr) return 0;
  if (!len || *len < static_cast<int>(sizeof(SOCKADDR_IN))) return WSAEFAULT;
  SOCKADDR_IN in{};
  in.sin_family = AF_INET;
  in.sin_port = port;
  in.sin_addr.s_addr = ip;
  std::memcpy(addr, &in, sizeof in);
  *len = sizeof in;
  return 0;
}

// --- lookup replies -----------------------------------------------------------

// Builds a reply block whose pointers point into the caller's buffer.
class Block {
 public:
  explicit Block(char* base) : m_base(base) {}
  size_t Reserve(size_t n, size_t align = alignof(void*)) {
    size_t at = (m_bytes.size() + align - 1) / align * align;
    m_bytes.resize(at + n);
    return at;
  }
  char* Address(size_t offset) const { return m_base + offset; }
  template <typename T>
  void Put(size_t offset, const T& value) { std::memcpy(m_bytes.data() + offset, &value, sizeof value); }
  size_t Text(const std::string& s) {
    size_t at = Reserve(s.size() + 1, 1);
    std::memcpy(m_bytes.data() + at, s.c_str(), s.size() + 1);
    return at;
  }
  // A null-terminated array of pointers to the texts.
  size_t TextList(const std::vector<std::string>& texts) {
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

// The work answers 0 and fills the block, or a WSA error code.
using LookupWork = std::function<int(char* base, std::vector<char>* block)>;

void FinishLookup(std::uintptr_t id, int error, const std::vector<char>& block) {
  State& st = S();
  std::lock_guard<std::mutex> lock(st.mu);
  auto it = st.lookups.find(id);
  Lookup l = it->second;
  st.lookups.erase(it);
  ++st.finished;
  if (l.cancelled) return;
  int size = static_cast<int>(block.size());
  if (!error && size > l.buflen) error = WSAENOBUFS;
  if (!error) std::memcpy(l.buf, block.data(), block.size());
  PostMessage(l.hwnd, l.msg, static_cast<WPARAM>(id), WSAMAKEASYNCREPLY(error ? (error == WSAENOBUFS ? size : 0) : size, error));
}

HANDLE StartLookup(HWND hwnd, UINT msg, char* buf, int buflen, LookupWork work) {
  State& st = S();
  std::uintptr_t id;
  {
    std::lock_guard<std::mutex> lock(st.mu);
    if (!st.started) {
      SetLastError(WSANOTINITIALISED);
      return nullptr;
    }
    id = st.nextLookup++;
    st.lookups[id] = Lookup{hwnd, msg, buf, buflen, false};
  }
  std::thread([id, buf, work = std::move(work)] {
    State& st = S();
    {
      std::unique_lock<std::mutex> lock(st.mu);
      st.holdCv.wait(lock, [&] { return !st.hold; });
    }
    std::vector<char> block;
    int error = work(buf, &block);
    FinishLookup(id, error, block);
  }).detach();
  return reinterpret_cast<HANDLE>(id);
}

// --- socket options -------------------------------------------------------------

bool MapOption(int level, int name, host::Option* option) {
  if (level == IPPROTO_TCP && name == TCP_NODELAY) {
    *option = host::Option::NoDelay;
    return true;
  }
  if (level != SOL_SOCKET) return false;
  switch (name) {
    case SO_REUSEADDR: *option = host::Option::ReuseAddr; return true;
    case SO_KEEPALIVE: *option = host::Option::KeepAlive; return true;
    case SO_BROADCAST: *option = host::Option::Broadcast; return true;
    case SO_SNDBUF: *option = host::Option::SendBuffer; return true;
    case SO_RCVBUF: *option = host::Option::ReceiveBuffer; return true;
    case SO_OOBINLINE: *option = host::Option::OobInline; return true;
    case SO_LINGER: *option = host::Option::Linger; return true;
    case SO_TYPE: *option = host::Option::Type; return true;
    case SO_ACCEPTCONN: *option = host::Option::AcceptConn; return true;
    default: return false;
  }
}

bool IsConnectOutcome(int code) {
  return code == WSAECONNREFUSED || code == WSAETIMEDOUT || code == WSAENETUNREACH || code == WSAEHOSTUNREACH;
}

// A receive re-enables FD_READ, posted at once when data is left behind.
// Without reports of taken notices, the receive counts as taking the last
// one; with them, a second receive in one handler posts nothing more.
void AfterReceive(Sock& s) {
  if (!s.acks) s.readQueued = false;
  s.readArmed = true;
  if (!s.readQueued && s.hwnd && (s.mask & FD_READ) && host::Available(s.fd) > 0) {
    PostRead(s);
  } else {
    WakePoller();
  }
  MaybePostClose(s);
}

// Selection of the sockets of a select() set.
struct Selected {
  SOCKET id;
  int fd;
  bool listening;
  bool connecting;
};

}  // namespace

SOCKET accept(SOCKET s, SOCKADDR* addr, int* addrlen) {
  State& st = S();
  std::unique_lock<std::mutex> lock(st.mu);
  auto l = Find(s);
  if (!l) return static_cast<SOCKET>(Fail(WSAENOTSOCK));
  if (!l->listening) return static_cast<SOCKET>(Fail(WSAEINVAL));
  if (addr && (!addrlen || *addrlen < static_cast<int>(sizeof(SOCKADDR_IN))))
    return static_cast<SOCKET>(Fail(WSAEFAULT));
  std::uint32_t ip = 0;
  std::uint16_t port = 0;
  int fd = host::Accept(l->fd, &ip, &port);
  while (fd == -WSAEWOULDBLOCK && l->blocking) {
    lock.unlock();
    if (!WaitReady(l->fd, host::kIn)) return static_cast<SOCKET>(Fail(WSAENOTSOCK));
    lock.lock();
    if (Find(s) != l) return static_cast<SOCKET>(Fail(WSAEINTR));
    fd = host::Accept(l->fd, &ip, &port);
  }
  l->acceptPosted = false;
  WakePoller();
  if (fd < 0) return static_cast<SOCKET>(Fail(-fd));
  auto n = std::make_shared<Sock>();
  n->id = NewId();
  n->fd = fd;
  n->blocking = l->blocking;
  n->hwnd = l->hwnd;
  n->msg = l->msg;
  n->mask = l->mask;
  n->connected = true;
  n->writeArmed = true;
  st.socks[n->id] = n;
  WriteAddress(addr, addrlen, ip, port);
  return n->id;
}

int bind(SOCKET s, const SOCKADDR* addr, int namelen) {
  std::lock_guard<std::mutex> lock(S().mu);
  auto k = Find(s);
  if (!k) return Fail(WSAENOTSOCK);
  std::uint32_t ip;
  std::uint16_t port;
  if (int e = ReadAddress(addr, namelen, &ip, &port)) return Fail(e);
  int r = host::Bind(k->fd, ip, port);
  return r < 0 ? Fail(-r) : 0;
}

int closesocket(SOCKET s) {
  std::lock_guard<std::mutex> lock(S().mu);
  auto k = Find(s);
  if (!k) return Fail(WSAENOTSOCK);
  S().socks.erase(s);
  host::Close(k->fd);
  WakePoller();
  return 0;
}

int connect(SOCKET s, const SOCKADDR* name, int namelen) {
  std::unique_lock<std::mutex> lock(S().mu);
  auto k = Find(s);
  if (!k) return Fail(WSAENOTSOCK);
  if (k->listening) return Fail(WSAEINVAL);
  if (k->connecting) return Fail(WSAEALREADY);
  if (k->connected && k->type == SOCK_STREAM) return Fail(WSAEISCONN);
  std::uint32_t ip;
  std::uint16_t port;
  if (int e = ReadAddress(name, namelen, &ip, &port)) return Fail(e);
  int r = host::Connect(k->fd, ip, port);
  if (k->type == SOCK_DGRAM) return r < 0 ? Fail(-r) : 0;
  if (!k->blocking) {
    if (r == 0 || r == -WSAEWOULDBLOCK) {
      k->connecting = true;
      WakePoller();
    } else if (IsConnectOutcome(-r)) {
      Post(*k, FD_CONNECT, -r);
    } else {
      return Fail(-r);
    }
    return Fail(WSAEWOULDBLOCK);
  }
  if (r == -WSAEWOULDBLOCK) {
    int fd = k->fd;
    lock.unlock();
    WaitReady(fd, host::kOut);
    lock.lock();
    if (Find(s) != k) return Fail(WSAEINTR);
    r = -host::PendingError(fd);
  }
  if (r < 0) return Fail(-r);
  k->connected = true;
  k->writeArmed = true;
  WakePoller();
  return 0;
}

int ioctlsocket(SOCKET s, LONG cmd, ULONG* argp) {
  std::lock_guard<std::mutex> lock(S().mu);
  auto k = Find(s);
  if (!k) return Fail(WSAENOTSOCK);
  if (!argp) return Fail(WSAEFAULT);
  switch (cmd) {
    case FIONBIO:
      if (*argp == 0 && k->hwnd && k->mask) return Fail(WSAEINVAL);
      k->blocking = *argp == 0;
      return 0;
    case FIONREAD: {
      int n = host::Available(k->fd);
      if (n < 0) return Fail(-n);
      *argp = static_cast<ULONG>(n);
      return 0;
    }
    case SIOCATMARK:
      *argp = 1;
      return 0;
    default:
      return Fail(WSAEINVAL);
  }
}

namespace {

// getpeername and getsockname differ only in which end of the socket they ask for.
int SocketEndName(SOCKET s, SOCKADDR* name, int* namelen,
                  int (*query)(int, std::uint32_t*, std::uint16_t*)) {
  std::lock_guard<std::mutex> lock(S().mu);
  auto k = Find(s);
  if (!k) return Fail(WSAENOTSOCK);
  if (!name) return Fail(WSAEFAULT);
  std::uint32_t ip = 0;
  std::uint16_t port = 0;
  int r = query(k->fd, &ip, &port);
  if (r < 0) return Fail(-r);
  if (int e = WriteAddress(name, namelen, ip, port)) return Fail(e);
  return 0;
}

}  // namespace

int getpeername(SOCKET s, SOCKADDR* name, int* namelen) {
  return SocketEndName(s, name, namelen, host::PeerName);
}

int getsockname(SOCKET s, SOCKADDR* name, int* namelen) {
  return SocketEndName(s, name, namelen, host::SockName);
}

int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen) {
  std::lock_guard<std::mutex> lock(S().mu);
  auto k = Find(s);
  if (!k) return Fail(WSAENOTSOCK);
  if (!optval || !optlen) return Fail(WSAEFAULT);
  if (level == SOL_SOCKET && optname == SO_ERROR) {
    if (*optlen < 4) return Fail(WSAEFAULT);
    int e = host::PendingError(k->fd);
    std::memcpy(optval, &e, 4);
    *optlen = 4;
    return 0;
  }
  host::Option option;
  if (!MapOption(level, optname, &option)) return Fail(WSAENOPROTOOPT);
  int value = 0, seconds = 0;
  int r = host::GetOption(k->fd, option, &value, &seconds);
  if (r < 0) return Fail(-r);
  if (option == host::Option::Linger) {
    if (*optlen < static_cast<int>(sizeof(LINGER))) return Fail(WSAEFAULT);
    LINGER l{static_cast<USHORT>(value), static_cast<USHORT>(seconds)};
    std::memcpy(optval, &l, sizeof l);
    *optlen = sizeof l;
    return 0;
  }
  if (*optlen < 4) return Fail(WSAEFAULT);
  std::memcpy(optval, &value, 4);
  *optlen = 4;
  return 0;
}

ULONG htonl(ULONG v) { return __builtin_bswap32(v); }
USHORT htons(USHORT v) { return static_cast<USHORT>(__builtin_bswap16(v)); }
ULONG ntohl(ULONG v) { return __builtin_bswap32(v); }
USHORT ntohs(USHORT v) { return static_cast<USHORT>(__builtin_bswap16(v)); }

ULONG inet_addr(const char* cp) {
  std::uint32_t ip;
  return host::ParseAddress(cp, &ip) ? ip : INADDR_NONE;
}

int listen(SOCKET s, int backlog) {
  std::lock_guard<std::mutex> lock(S().mu);
  auto k = Find(s);
  if (!k) return Fail(WSAENOTSOCK);
  if (k->type != SOCK_STREAM) return Fail(WSAEOPNOTSUPP);
  if (k->connected || k->connecting) return Fail(WSAEISCONN);
  int r = host::Listen(k->fd, backlog);
  if (r < 0) return Fail(-r);
  k->listening = true;
  WakePoller();
  return 0;
}

int recv(SOCKET s, char* buf, int len, int flags) {
  std::unique_lock<std::mutex> lock(S().mu);
  auto k = Find(s);
  if (!k) return Fail(WSAENOTSOCK);
  if (len < 0 || (len > 0 && !buf)) return Fail(WSAEFAULT);
  if (k->type == SOCK_STREAM && !k->connected) return Fail(WSAENOTCONN);
  int r = host::Recv(k->fd, buf, len, flags);
  while (r == -WSAEWOULDBLOCK && k->blocking) {
    int fd = k->fd;
    lock.unlock();
    WaitReady(fd, host::kIn);
    lock.lock();
    if (Find(s) != k) return Fail(WSAEINTR);
    r = host::Recv(k->fd, buf, len, flags);
  }
  AfterReceive(*k);
  return r < 0 ? Fail(-r) : r;
}

int recvfrom(SOCKET s, char* buf, int len, int flags, SOCKADDR* from, int* fromlen) {
  std::unique_lock<std::mutex> lock(S().mu);
  auto k = Find(s);
  if (!k) return Fail(WSAENOTSOCK);
  if (len < 0 || (len > 0 && !buf)) return Fail(WSAEFAULT);
  if (from && (!fromlen || *fromlen < static_cast<int>(sizeof(SOCKADDR_IN)))) return Fail(WSAEFAULT);
  std::uint32_t ip = 0;
  std::uint16_t port = 0;
  int r = host::RecvFrom(k->fd, buf, len, flags, &ip, &port);
  while (r == -WSAEWOULDBLOCK && k->blocking) {
    int fd = k->fd;
    lock.unlock();
    WaitReady(fd, host::kIn);
    lock.lock();
    if (Find(s) != k) return Fail(WSAEINTR);
    r = host::RecvFrom(k->fd, buf, len, flags, &ip, &port);
  }
  AfterReceive(*k);
  if (r < 0) return Fail(-r);
  WriteAddress(from, fromlen, ip, port);
  return r;
}

int select(int, FD_SET* readfds, FD_SET* writefds, FD_SET* exceptfds, const TIMEVAL* timeout) {
  std::vector<Selected> chosen;
  std::vector<host::PollFd> fds;
  {
    std::lock_guard<std::mutex> lock(S().mu);
    auto add = [&](FD_SET* set, int which) -> bool {
      if (!set) return true;
      for (UINT i = 0; i < set->fd_count && i < WSA_FD_SETSIZE; ++i) {
        auto k = Find(set->fd_array[i]);
        if (!k) return false;
        size_t at = 0;
        while (at < chosen.size() && chosen[at].id != k->id) ++at;
        if (at == chosen.size()) {
          chosen.push_back({k->id, k->fd, k->listening, k->connecting});
          fds.push_back({k->fd, 0, 0});
        }
        fds[at].events |= which == 0 ? host::kIn : which == 1 ? host::kOut : host::kPri;
      }
      return true;
    };
    if (!add(readfds, 0) || !add(writefds, 1) || !add(exceptfds, 2)) return Fail(WSAENOTSOCK);
  }
  if (chosen.empty()) return Fail(WSAEINVAL);
  int ms = timeout ? static_cast<int>(timeout->tv_sec * 1000 + timeout->tv_usec / 1000) : -1;
  int r = host::Poll(fds, ms);
  if (r < 0) return Fail(-r);
  auto result = [&](FD_SET* set, int which) {
    if (!set) return 0;
    UINT kept = 0;
    for (UINT i = 0; i < set->fd_count && i < WSA_FD_SETSIZE; ++i) {
      size_t at = 0;
      while (chosen[at].id != set->fd_array[i]) ++at;
      short rev = fds[at].revents;
      bool ready = which == 0   ? (rev & (host::kIn | host::kHup | host::kErr)) != 0
                   : which == 1 ? (rev & host::kOut) != 0 && !(chosen[at].connecting && (rev & host::kErr))
                                : (rev & host::kPri) != 0 || (chosen[at].connecting && (rev & host::kErr));
      if (ready) set->fd_array[kept++] = set->fd_array[i];
    }
    set->fd_count = kept;
    return static_cast<int>(kept);
  };
  return result(readfds, 0) + result(writefds, 1) + result(exceptfds, 2);
}

int send(SOCKET s, const char* buf, int len, int flags) {
  std::unique_lock<std::mutex> lock(S().mu);
  auto k = Find(s);
  if (!k) return Fail(WSAENOTSOCK);
  if (len < 0 || (len > 0 && !buf)) return Fail(WSAEFAULT);
  if (k->type == SOCK_STREAM && !k->connected) return Fail(WSAENOTCONN);
  int sent = 0;
  for (;;) {
    int r = host::Send(k->fd, buf + sent, len - sent, flags);
    if (r >= 0) sent += r;
    if (r >= 0 && sent == len) return sent;
    if (r < 0 && r != -WSAEWOULDBLOCK) return sent ? sent : Fail(-r);
    if (!k->blocking) {
      // A send that was not taken whole would have blocked: FD_WRITE follows.
      k->writeArmed = true;
      WakePoller();
      return sent ? sent : Fail(WSAEWOULDBLOCK);
    }
    int fd = k->fd;
    lock.unlock();
    WaitReady(fd, host::kOut);
    lock.lock();
    if (Find(s) != k) return sent ? sent : Fail(WSAEINTR);
  }
}

int sendto(SOCKET s, const char* buf, int len, int flags, const SOCKADDR* to, int tolen) {
  std::lock_guard<std::mutex> lock(S().mu);
  auto k = Find(s);
  if (!k) return Fail(WSAENOTSOCK);
  if (len < 0 || (len > 0 && !buf)) return Fail(WSAEFAULT);
  std::uint32_t ip;
  std::uint16_t port;
  if (int e = ReadAddress(to, tolen, &ip, &port)) return Fail(e);
  int r = host::SendTo(k->fd, buf, len, flags, ip, port);
  if (r == -WSAEWOULDBLOCK) {
    k->writeArmed = true;
    WakePoller();
  }
  return r < 0 ? Fail(-r) : r;
}

int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
  std::lock_guard<std::mutex> lock(S().mu);
  auto k = Find(s);
  if (!k) return Fail(WSAENOTSOCK);
  if (!optval) return Fail(WSAEFAULT);
  host::Option option;
  if (!MapOption(level, optname, &option)) return Fail(WSAENOPROTOOPT);
  int r;
  if (option == host::Option::Linger) {
    if (optlen < static_cast<int>(sizeof(LINGER))) return Fail(WSAEFAULT);
    LINGER l;
    std::memcpy(&l, optval, sizeof l);
    r = host::SetOption(k->fd, option, l.l_onoff, l.l_linger);
  } else {
    int value = 0;
    if (optlen >= 4) {
      std::memcpy(&value, optval, 4);
    } else if (optlen >= 1) {
      value = static_cast<unsigned char>(optval[0]);
    } else {
      return Fail(WSAEFAULT);
    }
    r = host::SetOption(k->fd, option, value);
  }
  return r < 0 ? Fail(-r) : 0;
}

int shutdown(SOCKET s, int how) {
  std::lock_guard<std::mutex> lock(S().mu);
  auto k = Find(s);
  if (!k) return Fail(WSAENOTSOCK);
  if (how < SD_RECEIVE || how > SD_BOTH) return Fail(WSAEINVAL);
  int r = host::Shutdown(k->fd, how);
  return r < 0 ? Fail(-r) : 0;
}

SOCKET socket(int af, int type, int protocol) {
  std::lock_guard<std::mutex> lock(S().mu);
  if (!S().started) return static_cast<SOCKET>(Fail(WSANOTINITIALISED));
  if (af != AF_INET) return static_cast<SOCKET>(Fail(WSAEAFNOSUPPORT));
  if (type != SOCK_STREAM && type != SOCK_DGRAM) return static_cast<SOCKET>(Fail(WSAESOCKTNOSUPPORT));
  if (protocol != 0 && protocol != (type == SOCK_STREAM ? IPPROTO_TCP : IPPROTO_UDP))
    return static_cast<SOCKET>(Fail(WSAEPROTONOSUPPORT));
  int fd = host::Socket(type);
  if (fd < 0) return static_cast<SOCKET>(Fail(-fd));
  auto k = std::make_shared<Sock>();
  k->id = NewId();
  k->fd = fd;
  k->type = type;
  k->writeArmed = type == SOCK_DGRAM;
  S().socks[k->id] = k;
  return k->id;
}

int gethostname(char* name, int namelen) {
  std::string h;
  int r = host::HostName(&h);
  if (r < 0) return Fail(-r);
  if (!name || namelen <= static_cast<int>(h.size())) return Fail(WSAEFAULT);
  std::memcpy(name, h.c_str(), h.size() + 1);
  return 0;
}

HOSTENT* gethostbyname(const char* name) {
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

void WSASetLastError(int error) { SetLastError(static_cast<DWORD>(error)); }
int WSAGetLastError() { return static_cast<int>(GetLastError()); }
BOOL WSAIsBlocking() { return FALSE; }
int WSACancelBlockingCall() { return Fail(WSAEINVAL); }

HANDLE WSAAsyncGetServByName(HWND hWnd, UINT wMsg, const char* name, const char* proto, char* buf, int buflen) {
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
  std::memcpy(&ip, addr, 4);
  return StartLookup(hWnd, wMsg, buf, buflen, [ip](char* base, std::vector<char>* block) {
    host::HostEntry e;
    int r = host::ResolveAddress(ip, &e);
    if (r < 0) return -r;
    *block = HostBlock(base, e);
    return 0;
  });
}

int WSACancelAsyncRequest(HANDLE hAsyncTaskHandle) {
  std::lock_guard<std::mutex> lock(S().mu);
  auto it = S().lookups.find(reinterpret_cast<std::uintptr_t>(hAsyncTaskHandle));
  if (it == S().lookups.end() || it->second.cancelled) return Fail(WSAEINVAL);
  it->second.cancelled = true;
  return 0;
}

int WSAAsyncSelect(SOCKET s, HWND hWnd, UINT wMsg, LONG lEvent) {
  std::lock_guard<std::mutex> lock(S().mu);
  auto k = Find(s);
  if (!k) return Fail(WSAENOTSOCK);
  bool moved = k->hwnd != hWnd || k->msg != wMsg;
  if (moved || !(k->mask & FD_READ)) {
    k->readQueued = false;
    k->readArmed = true;
  }
  if (moved || !(k->mask & FD_ACCEPT)) k->acceptPosted = false;
  k->hwnd = lEvent ? hWnd : nullptr;
  k->msg = lEvent ? wMsg : 0;
  k->mask = lEvent;
  k->blocking = false;
  if (k->connected) MaybePostClose(*k);
  WakePoller();
  return 0;
}

int WSACleanup() {
  std::lock_guard<std::mutex> lock(S().mu);
  if (!S().started) return Fail(WSANOTINITIALISED);
  --S().started;
  return 0;
}

int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
  if (!lpWSAData) return WSAEFAULT;
  BYTE major = LOBYTE(wVersionRequested);
  BYTE minor = HIBYTE(wVersionRequested);
  std::memset(lpWSAData, 0, sizeof *lpWSAData);
  lpWSAData->wVersion = MAKEWORD(1, 1);
  lpWSAData->wHighVersion = MAKEWORD(1, 1);
  std::strcpy(lpWSAData->szDescription, "Sockets 1.1 over host sockets");
  std::strcpy(lpWSAData->szSystemStatus, "Running");
  lpWSAData->iMaxSockets = 1024;
  lpWSAData->iMaxUdpDg = 65467;
  if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
  std::lock_guard<std::mutex> lock(S().mu);
  ++S().started;
  return 0;
}

const Export* Exports(int* count) {
  using P = void (*)();
  static const Export table[] = {
      {"accept", reinterpret_cast<P>(&accept)},
      {"bind", reinterpret_cast<P>(&bind)},
      {"closesocket", reinterpret_cast<P>(&closesocket)},
      {"connect", reinterpret_cast<P>(&connect)},
      {"ioctlsocket", reinterpret_cast<P>(&ioctlsocket)},
      {"getpeername", reinterpret_cast<P>(&getpeername)},
      {"getsockname", reinterpret_cast<P>(&getsockname)},
      {"getsockopt", reinterpret_cast<P>(&getsockopt)},
      {"htonl", reinterpret_cast<P>(&htonl)},
      {"htons", reinterpret_cast<P>(&htons)},
      {"inet_addr", reinterpret_cast<P>(&inet_addr)},
      {"listen", reinterpret_cast<P>(&listen)},
      {"ntohl", reinterpret_cast<P>(&ntohl)},
      {"ntohs", reinterpret_cast<P>(&ntohs)},
      {"recv", reinterpret_cast<P>(&recv)},
      {"select", reinterpret_cast<P>(&select)},
      {"send", reinterpret_cast<P>(&send)},
      {"setsockopt", reinterpret_cast<P>(&setsockopt)},
      {"shutdown", reinterpret_cast<P>(&shutdown)},
      {"socket", reinterpret_cast<P>(&socket)},
      {"gethostname", reinterpret_cast<P>(&gethostname)},
      {"gethostbyname", reinterpret_cast<P>(&gethostbyname)},
      {"WSASetLastError", reinterpret_cast<P>(&WSASetLastError)},
      {"WSAGetLastError", reinterpret_cast<P>(&WSAGetLastError)},
      {"WSAIsBlocking", reinterpret_cast<P>(&WSAIsBlocking)},
      {"WSACancelBlockingCall", reinterpret_cast<P>(&WSACancelBlockingCall)},
      {"WSAAsyncGetServByName", reinterpret_cast<P>(&WSAAsyncGetServByName)},
      {"WSAAsyncGetServByPort", reinterpret_cast<P>(&WSAAsyncGetServByPort)},
      {"WSAAsyncGetProtoByName", reinterpret_cast<P>(&WSAAsyncGetProtoByName)},
      {"WSAAsyncGetProtoByNumber", reinterpret_cast<P>(&WSAAsyncGetProtoByNumber)},
      {"WSAAsyncGetHostByName", reinterpret_cast<P>(&WSAAsyncGetHostByName)},
      {"WSAAsyncGetHostByAddr", reinterpret_cast<P>(&WSAAsyncGetHostByAddr)},
      {"WSACancelAsyncRequest", reinterpret_cast<P>(&WSACancelAsyncRequest)},
      {"WSAAsyncSelect", reinterpret_cast<P>(&WSAAsyncSelect)},
      {"WSACleanup", reinterpret_cast<P>(&WSACleanup)},
      {"WSAStartup", reinterpret_cast<P>(&WSAStartup)},
  };
  *count = static_cast<int>(sizeof table / sizeof table[0]);
  return table;
}

void NoticeTaken(SOCKET s, LONG event) {
  std::lock_guard<std::mutex> lock(S().mu);
  auto k = Find(s);
  if (!k || !(event & FD_READ)) return;
  k->acks = true;
  k->readQueued = false;
  WakePoller();
}

void HoldLookups(bool hold) {
  State& st = S();
  {
    std::lock_guard<std::mutex> lock(st.mu);
    st.hold = hold;
  }
  st.holdCv.notify_all();
}

int LookupsFinished() {
  std::lock_guard<std::mutex> lock(S().mu);
  return S().finished;
}

}  // namespace platform::wsock
