// The socket calls.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/kernel/WinError.h"
#include "platform/kernel/WinMessages.h"
#include "platform/sockets/SocketState.h"

namespace platform::wsock {
namespace detail {

SocketTable& Sockets() {
  static SocketTable* table = new SocketTable;
  return *table;
}

// Leaves the code as the thread's last error, where WSAGetLastError reads it. Calls that return a
// SOCKET cast the answer, and -1 then becomes INVALID_SOCKET.
int Fail(int code) {
  SetLastError(static_cast<DWORD>(code));
  return SOCKET_ERROR;
}

namespace {
void PostBatch(std::vector<Notice>& collected, std::mutex& postLock, const std::function<void()>& release);
}  // namespace

TableLock::TableLock() : m_lock(Sockets().mu) {}

TableLock::~TableLock() {
  if (m_lock.owns_lock()) unlock();
}

void TableLock::lock() { m_lock.lock(); }

void TableLock::unlock() {
  SocketTable& st = Sockets();
  // With nothing collected there is nothing to keep in order, so the post lock is not taken.
  if (st.pending.empty()) {
    m_lock.unlock();
    return;
  }
  PostBatch(st.pending, st.postLock, [&] { m_lock.unlock(); });
}

namespace {

// Posts notices collected under a lock that the caller still holds; the
// post lock is taken before it is released.
void PostBatch(std::vector<Notice>& collected, std::mutex& postLock, const std::function<void()>& release) {
  std::vector<Notice> notices;
  // The batch is taken while the caller's lock still guards the vector; after release() another
  // thread may already be collecting the next batch there.
  notices.swap(collected);
  std::lock_guard<std::mutex> posting(postLock);
  release();
  // Posting runs in the lock's destructor, after a call has chosen its answer. If
  // Fail(WSAEWOULDBLOCK) was that answer, a PostMessage that changed the last error would
  // otherwise hide the code from the program.
  DWORD error = GetLastError();  // the caller's answer, not the posts'
  for (const Notice& n : notices) PostMessage(n.hwnd, n.msg, n.wParam, n.lParam);
  SetLastError(error);
}

}  // namespace

// Find takes the table's lock and lets it go before the socket's lock is taken. Holding on to it
// would reverse the lock order, in which the socket's lock comes first.
SockLock::SockLock(SOCKET id) : SockLock(Find(id)) {}

SockLock::SockLock(std::shared_ptr<Sock> k) : m_sock(std::move(k)) {
  if (!m_sock) return;
  lock();
  // Closed between the look-up and the lock.
  if (m_sock->closed) {
    unlock();
    // An empty lock tests false, so a caller reports WSAENOTSOCK just as for an id that was never
    // in the table.
    m_sock.reset();
  }
}

SockLock::~SockLock() {
  if (m_locked) unlock();
}

void SockLock::lock() {
  m_sock->mu.lock();
  m_locked = true;
}

void SockLock::unlock() {
  m_locked = false;
  // m_sock keeps the socket and both of its mutexes alive through the posting, even when
  // closesocket has just taken it out of the table.
  Sock& k = *m_sock;
  if (k.pending.empty()) {
    k.mu.unlock();
    return;
  }
  PostBatch(k.pending, k.postLock, [&] { k.mu.unlock(); });
}

void Enqueue(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Takes no lock itself: the caller must hold the table's lock through a TableLock, whose release
  // does the posting.
  Sockets().pending.push_back(Notice{hwnd, msg, wParam, lParam});
}

void Post(Sock& s, int event, int error) {
  // An event outside the mask is dropped, not kept for a later WSAAsyncSelect. The reply carries
  // the event in the low word of lParam and the error in the high word.
  if (s.hwnd && s.msg && (s.mask & event))
    s.pending.push_back(Notice{s.hwnd, s.msg, static_cast<WPARAM>(s.id), WSAMAKESELECTREPLY(event, error)});
}

std::shared_ptr<Sock> Find(SOCKET id) {
  std::lock_guard<std::mutex> lock(Sockets().mu);
  auto it = Sockets().socks.find(id);
  return it == Sockets().socks.end() ? nullptr : it->second;
}

// Counts on from the last id, so the first is 0x101. After 0x7FFFFFF0 it starts again at 0x100,
// and ids still in the table are skipped. A closed id is thus not given out again until the count
// has gone all the way round, which keeps late notices from naming a newer socket.
SOCKET NewId() {
  SocketTable& st = Sockets();
  do {
    st.nextId = st.nextId >= 0x7FFFFFF0 ? 0x100 : st.nextId + 1;
  } while (st.socks.count(st.nextId));
  return st.nextId;
}

}  // namespace detail

using namespace detail;

namespace {

// --- addresses --------------------------------------------------------------

int ReadAddress(const SOCKADDR* addr, int len, std::uint32_t* ip, std::uint16_t* port) {
  // Answers 0 or a WSA code, and sets ip and port only on success. Both stay in network byte
  // order, as they stand in the structure.
  if (!addr || len < static_cast<int>(sizeof(SOCKADDR_IN))) return WSAEFAULT;
  SOCKADDR_IN in;
  std::memcpy(&in, addr, sizeof in);
  if (in.sin_family != AF_INET) return WSAEAFNOSUPPORT;
  *ip = in.sin_addr.s_addr;
  *port = in.sin_port;
  return 0;
}

int WriteAddress(SOCKADDR* addr, int* len, std::uint32_t ip, std::uint16_t port) {
  // A null address means that the caller does not want it, which is a success. A buffer too small
  // is refused before anything is written to it.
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

// --- socket options -------------------------------------------------------------

bool MapOption(int level, int name, host::Option* option) {
  if (level == IPPROTO_TCP && name == TCP_NODELAY) {
    *option = host::Option::NoDelay;
    return true;
  }
  // A pair not known here answers false, which the callers report as WSAENOPROTOOPT. SO_ERROR is
  // among them, since getsockopt answers it before asking for a mapping.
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

// These codes tell how an attempt to connect ended, so a non-blocking connect delivers them as
// FD_CONNECT. Other codes fail the call itself.
bool IsConnectOutcome(int code) {
  return code == WSAECONNREFUSED || code == WSAETIMEDOUT || code == WSAENETUNREACH || code == WSAEHOSTUNREACH;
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
  SocketTable& st = Sockets();
  SockLock l(s);
  if (!l) return static_cast<SOCKET>(Fail(WSAENOTSOCK));
  if (!l->listening) return static_cast<SOCKET>(Fail(WSAEINVAL));
  // The buffer is checked before a connection is taken, because one already taken could not be put
  // back in the queue.
  if (addr && (!addrlen || *addrlen < static_cast<int>(sizeof(SOCKADDR_IN))))
    return static_cast<SOCKET>(Fail(WSAEFAULT));
  std::uint32_t ip = 0;
  std::uint16_t port = 0;
  int fd = host::Accept(l->fd, &ip, &port);
  // BlockOn waits without the socket's lock, so another thread may take the connection first. The
  // loop then finds WSAEWOULDBLOCK again and goes back to waiting.
  while (fd == -WSAEWOULDBLOCK && l->blocking) {
    if (BlockOn(l, host::kIn) < 0) return static_cast<SOCKET>(Fail(WSAEINTR));
    fd = host::Accept(l->fd, &ip, &port);
  }
  // Done whether or not a connection was taken, so that the next one waiting can be announced with
  // a new FD_ACCEPT.
  l->acceptPosted = false;
  Rewatch(*l);
  if (fd < 0) return static_cast<SOCKET>(Fail(-fd));
  auto n = std::make_shared<Sock>();
  // Held until the return. Once the socket is in the table another thread can find its id, but has
  // to wait here until the set-up is finished.
  std::lock_guard<std::mutex> taken(n->mu);
  n->fd = fd;
  n->blocking = l->blocking;
  // The new socket inherits the listener's window, message, events and blocking mode, so its
  // notices come without a WSAAsyncSelect of its own. With writeArmed set, FD_WRITE is due for the
  // fresh connection.
  n->hwnd = l->hwnd;
  n->msg = l->msg;
  n->mask = l->mask;
  n->connected = true;
  n->writeArmed = true;
  n->set = l->set;
  {
    std::lock_guard<std::mutex> table(st.mu);
    n->id = NewId();
    st.socks[n->id] = n;
  }
  Rewatch(*n);
  // Cannot fail here: a null addr is accepted, and the size of a given one was checked above.
  WriteAddress(addr, addrlen, ip, port);
  return n->id;
}

int bind(SOCKET s, const SOCKADDR* addr, int namelen) {
  SockLock k(s);
  if (!k) return Fail(WSAENOTSOCK);
  std::uint32_t ip;
  std::uint16_t port;
  if (int e = ReadAddress(addr, namelen, &ip, &port)) return Fail(e);
  int r = host::Bind(k->fd, ip, port);
  return r < 0 ? Fail(-r) : 0;
}

int closesocket(SOCKET s) {
  SockLock k(s);
  if (!k) return Fail(WSAENOTSOCK);
  {
    std::lock_guard<std::mutex> table(Sockets().mu);
    // Taken out of the table first, so that no later call finds the id. A call that already got
    // the pointer from Find sees closed once it has the lock, and gives up.
    Sockets().socks.erase(s);
  }
  k->closed = true;
  // Has to come before the set is let go and before the descriptor is closed, as the watch is kept
  // in that set under that descriptor.
  Rewatch(*k);
  k->set.reset();
  if (k->blockedCalls > 0) {
    host::Shutdown(k->fd, SD_BOTH);
    for (const auto& waiter : k->blocked) waiter->Signal();
  } else {
    host::Close(k->fd);
  }
  return 0;
}

int connect(SOCKET s, const SOCKADDR* name, int namelen) {
  SockLock k(s);
  if (!k) return Fail(WSAENOTSOCK);
  if (k->listening) return Fail(WSAEINVAL);
  if (k->connecting) return Fail(WSAEALREADY);
  if (k->connected && k->type == SOCK_STREAM) return Fail(WSAEISCONN);
  std::uint32_t ip;
  std::uint16_t port;
  if (int e = ReadAddress(name, namelen, &ip, &port)) return Fail(e);
  int r = host::Connect(k->fd, ip, port);
  // For a datagram socket connecting only fixes the peer, so there is nothing to wait for or to
  // announce.
  if (k->type == SOCK_DGRAM) return r < 0 ? Fail(-r) : 0;
  if (!k->blocking) {
    // A connection made at once takes the same path as one still under way: the call answers
    // WSAEWOULDBLOCK and the outcome follows from the watch. The program then needs to handle only
    // one order of events.
    if (r == 0 || r == -WSAEWOULDBLOCK) {
      k->connecting = true;
      Rewatch(*k);
    } else if (IsConnectOutcome(-r)) {
      // A refusal known at once is still delivered as a notice, while the call answers
      // WSAEWOULDBLOCK as for any other attempt.
      Post(*k, FD_CONNECT, -r);
    } else {
      return Fail(-r);
    }
    return Fail(WSAEWOULDBLOCK);
  }
  while (r == -WSAEWOULDBLOCK) {
    if (BlockOn(k, host::kOut) < 0) return Fail(WSAEINTR);
    std::vector<host::PollFd> ready{{k->fd, host::kOut, 0}};
    // When the wait ended for another reason the poll finds nothing, r stays -WSAEWOULDBLOCK and
    // the loop waits again. Once the socket is writable, the pending error decides: 0 makes r 0
    // and the connection stands, while WSAECONNREFUSED makes r its negative and the call fails
    // with it.
    if (host::Poll(ready, 0) > 0) r = -host::PendingError(k->fd);
  }
  if (r < 0) return Fail(-r);
  k->connected = true;
  k->writeArmed = true;
  Rewatch(*k);
  return 0;
}

int ioctlsocket(SOCKET s, LONG cmd, ULONG* argp) {
  SockLock k(s);
  if (!k) return Fail(WSAENOTSOCK);
  if (!argp) return Fail(WSAEFAULT);
  switch (cmd) {
    case FIONBIO:
      // A socket with a window selected must stay non-blocking. WSAAsyncSelect with no events has
      // to come first.
      if (*argp == 0 && k->hwnd && k->mask) return Fail(WSAEINVAL);
      // The mode is only this flag, which the calls read to choose between waiting in BlockOn and
      // answering WSAEWOULDBLOCK.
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
  SockLock k(s);
  if (!k) return Fail(WSAENOTSOCK);
  // Checked here because WriteAddress takes a null address for a success.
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
  SockLock k(s);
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
    // Linger holds two numbers, the switch and the seconds, so it has a size check of its own. The
    // other options are answered as one 4-byte int.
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

// The swap gives network order on a little-endian processor: htons(80) turns 0x0050 into 0x5000.
// Swapping twice restores the value, so the ntoh pair does the same work.
ULONG htonl(ULONG v) { return __builtin_bswap32(v); }
USHORT htons(USHORT v) { return static_cast<USHORT>(__builtin_bswap16(v)); }
ULONG ntohl(ULONG v) { return __builtin_bswap32(v); }
USHORT ntohs(USHORT v) { return static_cast<USHORT>(__builtin_bswap16(v)); }

ULONG inet_addr(const char* cp) {
  std::uint32_t ip;
  return host::ParseAddress(cp, &ip) ? ip : INADDR_NONE;
}

int listen(SOCKET s, int backlog) {
  SockLock k(s);
  if (!k) return Fail(WSAENOTSOCK);
  if (k->type != SOCK_STREAM) return Fail(WSAEOPNOTSUPP);
  if (k->connected || k->connecting) return Fail(WSAEISCONN);
  int r = host::Listen(k->fd, backlog);
  if (r < 0) return Fail(-r);
  // From here on accept takes the socket and connect refuses it. Rewatch comes after, as what the
  // socket waits for has changed.
  k->listening = true;
  Rewatch(*k);
  return 0;
}

int recv(SOCKET s, char* buf, int len, int flags) {
  SockLock k(s);
  if (!k) return Fail(WSAENOTSOCK);
  if (len < 0 || (len > 0 && !buf)) return Fail(WSAEFAULT);
  if (k->type == SOCK_STREAM && !k->connected) return Fail(WSAENOTCONN);
  int r = host::Recv(k->fd, buf, len, flags);
  // Only WSAEWOULDBLOCK leads to a wait. A count of 0, the peer's orderly end, is returned like
  // data.
  while (r == -WSAEWOULDBLOCK && k->blocking) {
    if (BlockOn(k, host::kIn) < 0) return Fail(WSAEINTR);
    r = host::Recv(k->fd, buf, len, flags);
  }
  // Called even when the receive found nothing, because the attempt itself re-enables FD_READ. An
  // interrupted wait returns earlier, since its socket has been closed.
  AfterReceive(*k);
  return r < 0 ? Fail(-r) : r;
}

int recvfrom(SOCKET s, char* buf, int len, int flags, SOCKADDR* from, int* fromlen) {
  SockLock k(s);
  if (!k) return Fail(WSAENOTSOCK);
  if (len < 0 || (len > 0 && !buf)) return Fail(WSAEFAULT);
  // Checked before receiving: a datagram already read would be lost if its sender's address could
  // not be stored.
  if (from && (!fromlen || *fromlen < static_cast<int>(sizeof(SOCKADDR_IN)))) return Fail(WSAEFAULT);
  std::uint32_t ip = 0;
  std::uint16_t port = 0;
  int r = host::RecvFrom(k->fd, buf, len, flags, &ip, &port);
  while (r == -WSAEWOULDBLOCK && k->blocking) {
    if (BlockOn(k, host::kIn) < 0) return Fail(WSAEINTR);
    r = host::RecvFrom(k->fd, buf, len, flags, &ip, &port);
  }
  AfterReceive(*k);
  if (r < 0) return Fail(-r);
  WriteAddress(from, fromlen, ip, port);
  return r;
}

namespace {

// select's time-out in milliseconds, rounded up, without overflow; -1 for
// none, 0 for a negative one.
int TimeOutMillis(const TIMEVAL* timeout) {
  if (!timeout) return -1;
  // 1 microsecond becomes (1 + 999) / 1000 = 1 ms, where rounding down would give 0 and not wait
  // at all. The sum is made in 64 bits, so 3000000 seconds give 3000000000 ms, which the clamp
  // lowers to 0x7FFFFFFF.
  std::int64_t ms = static_cast<std::int64_t>(timeout->tv_sec) * 1000 + (static_cast<std::int64_t>(timeout->tv_usec) + 999) / 1000;
  return static_cast<int>(std::clamp<std::int64_t>(ms, 0, 0x7FFFFFFF));
}

}  // namespace

int select(int, FD_SET* readfds, FD_SET* writefds, FD_SET* exceptfds, const TIMEVAL* timeout) {
  std::vector<Selected> chosen;
  std::vector<std::shared_ptr<Sock>> socks;
  std::vector<host::PollFd> fds;
  // Gives each distinct socket one entry, at the same index in chosen, socks and fds. A socket in
  // both the read and the write set has one entry that asks for kIn and kOut. An id that names no
  // open socket fails the whole select.
  auto add = [&](FD_SET* set, int which) -> bool {
    if (!set) return true;
    for (UINT i = 0; i < set->fd_count && i < WSA_FD_SETSIZE; ++i) {
      SockLock k(set->fd_array[i]);
      if (!k) return false;
      size_t at = 0;
      while (at < chosen.size() && chosen[at].id != k->id) ++at;
      if (at == chosen.size()) {
        // The state is copied under the socket's lock, since the results are worked out after the
        // wait without it.
        chosen.push_back({k->id, k->fd, k->listening, k->connecting});
        socks.push_back(k.Get());
        fds.push_back({k->fd, 0, 0});
      }
      fds[at].events |= which == 0 ? host::kIn : which == 1 ? host::kOut : host::kPri;
    }
    return true;
  };
  if (!add(readfds, 0) || !add(writefds, 1) || !add(exceptfds, 2)) return Fail(WSAENOTSOCK);
  // Sets that are all null or empty are refused, so select cannot serve as a plain sleep.
  if (chosen.empty()) return Fail(WSAEINVAL);
  const int ms = TimeOutMillis(timeout);
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (int r = BlockOn(socks, fds, ms); r < 0) return Fail(-r);
    if (std::any_of(fds.begin(), fds.end(), [](const host::PollFd& f) { return f.revents != 0; })) break;
    // Woken for the thread's other waits: go on until the time-out.
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // With a time-out of 0 this ends the loop after one look; with -1 only a ready socket or an
    // error does.
    if (ms >= 0 && waited.count() >= ms) break;
  }
  auto result = [&](FD_SET* set, int which) {
    if (!set) return 0;
    UINT kept = 0;
    for (UINT i = 0; i < set->fd_count && i < WSA_FD_SETSIZE; ++i) {
      // Needs no bound, because add has put each id of these sets into chosen. Sorting out in
      // place works since kept never runs ahead of i, so no id is overwritten before it has been
      // read.
      size_t at = 0;
      while (chosen[at].id != set->fd_array[i]) ++at;
      short rev = fds[at].revents;
      // A hang-up or an error counts as readable, because a receive would then return without
      // waiting. A failed connect belongs to the exception set only: a connecting socket with kOut
      // and kErr is left out of the write set and kept in the third.
      bool ready = which == 0   ? (rev & (host::kIn | host::kHup | host::kErr)) != 0
                   : which == 1 ? (rev & host::kOut) != 0 && !(chosen[at].connecting && (rev & host::kErr))
                                : (rev & host::kPri) != 0 || (chosen[at].connecting && (rev & host::kErr));
      if (ready) set->fd_array[kept++] = set->fd_array[i];
    }
    set->fd_count = kept;
    return static_cast<int>(kept);
  };
  // A socket that is ready in two sets counts twice.
  return result(readfds, 0) + result(writefds, 1) + result(exceptfds, 2);
}

int send(SOCKET s, const char* buf, int len, int flags) {
  SockLock k(s);
  if (!k) return Fail(WSAENOTSOCK);
  if (len < 0 || (len > 0 && !buf)) return Fail(WSAEFAULT);
  if (k->type == SOCK_STREAM && !k->connected) return Fail(WSAENOTCONN);
  int sent = 0;
  for (;;) {
    // Goes on where the last piece ended. If 600 of 1000 bytes are taken, a blocking socket waits
    // and offers the other 400 from buf + 600, while a non-blocking one returns 600 and arms
    // FD_WRITE.
    int r = host::Send(k->fd, buf + sent, len - sent, flags);
    if (r >= 0) sent += r;
    if (r >= 0 && sent == len) return sent;
    // Once some bytes have gone out their count is the answer, even after an error. Reporting only
    // the error would make the program send them again.
    if (r < 0 && r != -WSAEWOULDBLOCK) return sent ? sent : Fail(-r);
    if (!k->blocking) {
      // A send that was not taken whole would have blocked: FD_WRITE follows.
      k->writeArmed = true;
      Rewatch(*k);
      return sent ? sent : Fail(WSAEWOULDBLOCK);
    }
    if (BlockOn(k, host::kOut) < 0) return sent ? sent : Fail(WSAEINTR);
  }
}

int sendto(SOCKET s, const char* buf, int len, int flags, const SOCKADDR* to, int tolen) {
  SockLock k(s);
  if (!k) return Fail(WSAENOTSOCK);
  if (len < 0 || (len > 0 && !buf)) return Fail(WSAEFAULT);
  std::uint32_t ip;
  std::uint16_t port;
  if (int e = ReadAddress(to, tolen, &ip, &port)) return Fail(e);
  int r = host::SendTo(k->fd, buf, len, flags, ip, port);
  // A datagram is taken whole or not at all, so there is no partial count to keep, unlike in send.
  if (r == -WSAEWOULDBLOCK) {
    k->writeArmed = true;
    Rewatch(*k);
  }
  return r < 0 ? Fail(-r) : r;
}

int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
  SockLock k(s);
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
      // Takes an option passed as a single byte. Read as unsigned, 0xFF gives 255 and not -1.
      value = static_cast<unsigned char>(optval[0]);
    } else {
      return Fail(WSAEFAULT);
    }
    r = host::SetOption(k->fd, option, value);
  }
  return r < 0 ? Fail(-r) : 0;
}

int shutdown(SOCKET s, int how) {
  SockLock k(s);
  if (!k) return Fail(WSAENOTSOCK);
  if (how < SD_RECEIVE || how > SD_BOTH) return Fail(WSAEINVAL);
  int r = host::Shutdown(k->fd, how);
  return r < 0 ? Fail(-r) : 0;
}

SOCKET socket(int af, int type, int protocol) {
  // Held throughout, because NewId needs it and the socket must be in the table before another
  // call can pick the same id.
  TableLock lock;
  if (!Sockets().started) return static_cast<SOCKET>(Fail(WSANOTINITIALISED));
  if (af != AF_INET) return static_cast<SOCKET>(Fail(WSAEAFNOSUPPORT));
  if (type != SOCK_STREAM && type != SOCK_DGRAM) return static_cast<SOCKET>(Fail(WSAESOCKTNOSUPPORT));
  // Protocol 0 stands for the type's usual one; otherwise it has to match the type.
  if (protocol != 0 && protocol != (type == SOCK_STREAM ? IPPROTO_TCP : IPPROTO_UDP))
    return static_cast<SOCKET>(Fail(WSAEPROTONOSUPPORT));
  int fd = host::Socket(type);
  if (fd < 0) return static_cast<SOCKET>(Fail(-fd));
  auto k = std::make_shared<Sock>();
  k->id = NewId();
  k->fd = fd;
  k->type = type;
  // A datagram socket can send at once, so FD_WRITE is due as soon as it is selected. A stream
  // socket is armed when it connects.
  k->writeArmed = type == SOCK_DGRAM;
  Sockets().socks[k->id] = k;
  return k->id;
}

int gethostname(char* name, int namelen) {
  std::string h;
  int r = host::HostName(&h);
  if (r < 0) return Fail(-r);
  // The terminator needs room too: a name of 4 characters takes a buffer of at least 5.
  if (!name || namelen <= static_cast<int>(h.size())) return Fail(WSAEFAULT);
  std::memcpy(name, h.c_str(), h.size() + 1);
  return 0;
}

// Socket errors share the thread's one last-error value with the other Win32 calls, so a later
// call of either kind may replace them.
void WSASetLastError(int error) { SetLastError(static_cast<DWORD>(error)); }
int WSAGetLastError() { return static_cast<int>(GetLastError()); }
BOOL WSAIsBlocking() { return FALSE; }
int WSACancelBlockingCall() { return Fail(WSAEINVAL); }

int WSAAsyncSelect(SOCKET s, HWND hWnd, UINT wMsg, LONG lEvent) {
  SockLock k(s);
  if (!k) return Fail(WSAENOTSOCK);
  bool moved = k->hwnd != hWnd || k->msg != wMsg;
  // A new window or message, or an event not selected before, starts afresh, so that data or a
  // connection already waiting is announced to the new selection.
  if (moved || !(k->mask & FD_READ)) k->readArmed = true;
  if (moved || !(k->mask & FD_ACCEPT)) k->acceptPosted = false;
  // No events cancels the selection. The socket stays non-blocking even then, until FIONBIO
  // changes it.
  k->hwnd = lEvent ? hWnd : nullptr;
  k->msg = lEvent ? wMsg : 0;
  k->mask = lEvent;
  k->blocking = false;
  MoveWatch(*k, k->hwnd);
  // The peer may have closed before the window was selected, and the new selection still has to
  // hear of it.
  if (k->connected) MaybePostClose(*k);
  Rewatch(*k);
  return 0;
}

int WSACleanup() {
  TableLock lock;
  if (!Sockets().started) return Fail(WSANOTINITIALISED);
  // Start-ups are counted: after two calls of WSAStartup, socket goes on working until the second
  // WSACleanup.
  --Sockets().started;
  return 0;
}

int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
  // Errors are returned directly and not through Fail, as Winsock does here, where WSAGetLastError
  // cannot yet be relied on.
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
  // The major version is in the low byte. 1.0 is refused, while 2.2 passes and is answered with
  // 1.1, which the program has to check. The block is filled in before the refusal, so the caller
  // can still read the version offered.
  if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
  TableLock lock;
  ++Sockets().started;
  return 0;
}

// The table is static and not the caller's to free. Its pointers all have one common type, so each
// must be cast back to the function's real signature before it is called.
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


}  // namespace platform::wsock
