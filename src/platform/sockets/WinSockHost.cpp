/*
 * Turns the host's BSD socket, poll, epoll and resolver calls into functions over plain integers
 * and small structs. Most calls pass through Result or Fail, which turn errno into a negated WSAE*
 * number, while the resolver functions negate a WSAHOST_* style number instead. Addresses go in
 * through Address and come out through Split without any byte swapping. Readiness travels as the
 * k* bits, translated on the way into and out of poll and epoll. The only state kept here is four
 * counters; descriptors and epoll sets belong to the caller.
 */
#include "platform/sockets/WinSockHost.h"

#include <algorithm>
#include <atomic>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::host {
namespace {

// Relaxed order is enough because the counters guard no other data. Counted reads them one after
// another, so its four numbers need not belong to one instant while other threads are sending.
std::atomic<long> g_transfers{0}, g_available{0}, g_setChanges{0}, g_setTakes{0};

void Count(std::atomic<long>& counter) { counter.fetch_add(1, std::memory_order_relaxed); }

// Gives the positive code; Fail adds the minus sign. EINPROGRESS shares 10035 with EAGAIN, so a
// connect that has just begun looks like any other call that would block. EPIPE becomes 10054, the
// same as a reset, and an errno without a case of its own becomes 10050.
int WsaCode(int err) {
  switch (err) {
    case EINTR: return 10004;
    case EBADF: return 10009;
    case EACCES: case EPERM: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE: case ENFILE: return 10024;
    case EAGAIN: case EINPROGRESS: return 10035;
    case EALREADY: return 10037;
    case ENOTSOCK: return 10038;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return 10044;
    case EOPNOTSUPP: return 10045;
    case EPFNOSUPPORT: return 10046;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case ECONNRESET: case EPIPE: return 10054;
    case ENOBUFS: case ENOMEM: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN: return 10058;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    default: return 10050;
  }
}

// Must run directly after the failing call, since any library call in between may change errno.
// ECONNREFUSED, for example, comes back as -10061.
int Fail() { return -WsaCode(errno); }

int Result(int r) { return r < 0 ? Fail() : r; }

// Expects ip and port already in network order and stores them as they are; converting here would
// swap the bytes twice.
sockaddr_in Address(std::uint32_t ip, std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = ip;
  a.sin_port = port;
  return a;
}

// Either pointer may be null when the caller does not want that part.
void Split(const sockaddr_in& a, std::uint32_t* ip, std::uint16_t* port) {
  if (ip) *ip = a.sin_addr.s_addr;
  if (port) *port = a.sin_port;
}

// Answers a positive code that the callers negate. Anything but the three listed cases, EAI_NONAME
// among them, counts as host not found, 11001.
int LookupError(int gai) {
  switch (gai) {
    case EAI_AGAIN: return 11002;
    case EAI_FAIL: return 11003;
    case EAI_NODATA: return 11004;
    default: return 11001;
  }
}

// Copies the texts, because the list points into a buffer that ends with the calling function. A
// null list gives an empty vector.
std::vector<std::string> Aliases(char** list) {
  std::vector<std::string> out;
  for (char** p = list; p && *p; ++p) out.emplace_back(*p);
  return out;
}

// NoDelay is the one option that lives at the TCP level, so it overrides the level set first. A
// value outside the enum reaches the final return, and SetOption and GetOption then answer -10042.
bool OptionName(Option option, int* level, int* name) {
  *level = SOL_SOCKET;
  switch (option) {
    case Option::ReuseAddr: *name = SO_REUSEADDR; return true;
    case Option::KeepAlive: *name = SO_KEEPALIVE; return true;
    case Option::Broadcast: *name = SO_BROADCAST; return true;
    case Option::SendBuffer: *name = SO_SNDBUF; return true;
    case Option::ReceiveBuffer: *name = SO_RCVBUF; return true;
    case Option::OobInline: *name = SO_OOBINLINE; return true;
    case Option::Type: *name = SO_TYPE; return true;
    case Option::AcceptConn: *name = SO_ACCEPTCONN; return true;
    case Option::NoDelay: *level = IPPROTO_TCP; *name = TCP_NODELAY; return true;
    case Option::Linger: *name = SO_LINGER; return true;
  }
  return false;
}

}  // namespace

CallCounts Counted() {
  return {g_transfers.load(std::memory_order_relaxed), g_available.load(std::memory_order_relaxed),
          g_setChanges.load(std::memory_order_relaxed), g_setTakes.load(std::memory_order_relaxed)};
}

// Only 2 selects a datagram socket; every other value gives a stream. Non-blocking mode is set in
// the same call that creates the descriptor, so there is no moment at which it could block.
int Socket(int type) {
  int kind = type == 2 ? SOCK_DGRAM : SOCK_STREAM;
  return Result(::socket(AF_INET, kind | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

int Close(int fd) { return Result(::close(fd)); }

int Bind(int fd, std::uint32_t ip, std::uint16_t port) {
  sockaddr_in a = Address(ip, port);
  return Result(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a));
}

// On a non-blocking stream the usual first answer is -10035, meaning the connect is under way. The
// outcome is known once the descriptor turns writable and PendingError is read.
int Connect(int fd, std::uint32_t ip, std::uint16_t port) {
  sockaddr_in a = Address(ip, port);
  return Result(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a));
}

int Listen(int fd, int backlog) { return Result(::listen(fd, backlog)); }

int Accept(int fd, std::uint32_t* ip, std::uint16_t* port) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  // Linux does not hand the listener's non-blocking flag on to accepted sockets, so it is asked
  // for again here.
  int r = ::accept4(fd, reinterpret_cast<sockaddr*>(&a), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (r < 0) return Fail();
  Split(a, ip, port);
  return r;
}

// Bit 1 asks for out-of-band data and bit 2 for a peek; other bits are dropped. On a stream, 0 for
// a non-zero len means the peer has finished sending, while an empty queue gives -10035.
int Recv(int fd, char* buf, int len, int flags) {
  int f = ((flags & 1) ? MSG_OOB : 0) | ((flags & 2) ? MSG_PEEK : 0);
  Count(g_transfers);
  return Result(static_cast<int>(::recv(fd, buf, static_cast<size_t>(len), f)));
}

// MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE, thus -10054, instead of raising a
// signal that would end the process by default. A stream may take fewer than len bytes, so the
// caller must go by the returned count.
int Send(int fd, const char* buf, int len, int flags) {
  int f = MSG_NOSIGNAL | ((flags & 1) ? MSG_OOB : 0);
  Count(g_transfers);
  return Result(static_cast<int>(::send(fd, buf, static_cast<size_t>(len), f)));
}

int SendTo(int fd, const char* buf, int len, int flags, std::uint32_t ip, std::uint16_t port) {
  sockaddr_in a = Address(ip, port);
  int f = MSG_NOSIGNAL | ((flags & 1) ? MSG_OOB : 0);
  Count(g_transfers);
  return Result(static_cast<int>(
      ::sendto(fd, buf, static_cast<size_t>(len), f, reinterpret_cast<sockaddr*>(&a), sizeof a)));
}

int RecvFrom(int fd, char* buf, int len, int flags, std::uint32_t* ip, std::uint16_t* port) {
  // Zeroed first, so a sender address that the kernel does not fill in reads as 0 and port 0.
  sockaddr_in a{};
  socklen_t alen = sizeof a;
  int f = ((flags & 1) ? MSG_OOB : 0) | ((flags & 2) ? MSG_PEEK : 0);
  Count(g_transfers);
  ssize_t r = ::recvfrom(fd, buf, static_cast<size_t>(len), f, reinterpret_cast<sockaddr*>(&a), &alen);
  if (r < 0) return Fail();
  Split(a, ip, port);
  return static_cast<int>(r);
}

int Shutdown(int fd, int how) {
  // Any value other than 0 or 1 shuts down both directions.
  int h = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
  return Result(::shutdown(fd, h));
}

// For a stream this is the number of bytes waiting to be read; for a datagram socket Linux gives
// the size of the next datagram, not the sum of all that are queued.
int Available(int fd) {
  int n = 0;
  Count(g_available);
  if (::ioctl(fd, FIONREAD, &n) < 0) return Fail();
  return n;
}

// Reading SO_ERROR also clears it, so a second call gives 0 and the caller must keep the first
// answer. The code is positive here, also when getsockopt itself fails.
int PendingError(int fd) {
  int err = 0;
  socklen_t len = sizeof err;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0) return WsaCode(errno);
  return err ? WsaCode(err) : 0;
}

int SockName(int fd, std::uint32_t* ip, std::uint16_t* port) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) < 0) return Fail();
  Split(a, ip, port);
  return 0;
}

int PeerName(int fd, std::uint32_t* ip, std::uint16_t* port) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len) < 0) return Fail();
  Split(a, ip, port);
  return 0;
}

int SetOption(int fd, Option option, int value, int seconds) {
  int level = 0, name = 0;
  if (!OptionName(option, &level, &name)) return -10042;
  if (option == Option::Linger) {
    // value switches lingering on or off and seconds is the time; for the other options seconds is
    // ignored.
    linger l{value, seconds};
    return Result(::setsockopt(fd, level, name, &l, sizeof l));
  }
  return Result(::setsockopt(fd, level, name, &value, sizeof value));
}

int GetOption(int fd, Option option, int* value, int* seconds) {
  int level = 0, name = 0;
  if (!OptionName(option, &level, &name)) return -10042;
  if (option == Option::Linger) {
    linger l{};
    socklen_t len = sizeof l;
    if (::getsockopt(fd, level, name, &l, &len) < 0) return Fail();
    *value = l.l_onoff;
    if (seconds) *seconds = l.l_linger;
    return 0;
  }
  // Linux reports buffer sizes with its own overhead included, so a send buffer set to 16384
  // normally reads back as 32768.
  socklen_t len = sizeof *value;
  if (::getsockopt(fd, level, name, value, &len) < 0) return Fail();
  // Translates back to the numbers that Socket takes: 2 for datagram, 1 for anything else.
  if (option == Option::Type) *value = *value == SOCK_DGRAM ? 2 : 1;
  return 0;
}

// Only four bits can be asked for. Errors, hang-ups and invalid descriptors are reported by poll
// unasked, so kErr, kHup and kInvalid are dropped. For example, 33 (kIn and kRdHup) becomes POLLIN
// and POLLRDHUP.
short ToPollBits(short events) {
  short e = 0;
  if (events & kIn) e |= POLLIN;
  if (events & kOut) e |= POLLOUT;
  if (events & kPri) e |= POLLPRI;
  if (events & kRdHup) e |= POLLRDHUP;
  return e;
}

short FromPollBits(short got) {
  short out = 0;
  if (got & POLLIN) out |= kIn;
  if (got & POLLOUT) out |= kOut;
  if (got & POLLPRI) out |= kPri;
  if (got & POLLERR) out |= kErr;
  if (got & POLLHUP) out |= kHup;
  if (got & POLLRDHUP) out |= kRdHup;
  if (got & POLLNVAL) out |= kInvalid;
  return out;
}

int Poll(std::vector<PollFd>& fds, int timeoutMs) {
  std::vector<pollfd> p(fds.size());
  for (size_t i = 0; i < fds.size(); ++i) p[i] = pollfd{fds[i].fd, ToPollBits(fds[i].events), 0};
  int r = ::poll(p.data(), p.size(), timeoutMs);
  // An interrupted wait counts as nothing ready. This return comes before the copy below, so
  // revents then still hold their earlier values and the caller must look at the answer first.
  if (r < 0) return errno == EINTR ? 0 : Fail();
  for (size_t i = 0; i < fds.size(); ++i) fds[i].revents = FromPollBits(p[i].revents);
  return r;
}

// Answers the raw -1 on failure, not a WSAE* code. CloseSet and SetWatch do nothing for a negative
// set, and SetTake then finds nothing ready.
int MakeSet() { return ::epoll_create1(EPOLL_CLOEXEC); }

void CloseSet(int set) {
  if (set >= 0) ::close(set);
}

namespace {

// No edge-triggered flag is added, so a descriptor that stays ready is reported again by each
// SetTake until the caller drains it or changes its watch.
std::uint32_t ToSetBits(short events) {
  std::uint32_t e = 0;
  if (events & kIn) e |= EPOLLIN;
  if (events & kOut) e |= EPOLLOUT;
  if (events & kPri) e |= EPOLLPRI;
  if (events & kRdHup) e |= EPOLLRDHUP;
  return e;
}

short FromSetBits(std::uint32_t got) {
  short out = 0;
  if (got & EPOLLIN) out |= kIn;
  if (got & EPOLLOUT) out |= kOut;
  if (got & EPOLLPRI) out |= kPri;
  if (got & EPOLLERR) out |= kErr;
  if (got & EPOLLHUP) out |= kHup;
  if (got & EPOLLRDHUP) out |= kRdHup;
  return out;
}

}  // namespace

// The caller must remember what it last asked for, because before picks the operation. From 0 to
// kIn adds the descriptor, from kIn to kIn and kOut modifies it, and from kIn to 0 removes it.
// Equal values return early, which saves a system call.
void SetWatch(int set, int fd, std::uint64_t key, short before, short after) {
  if (set < 0 || before == after) return;
  epoll_event ev{};
  ev.events = ToSetBits(after);
  // The key comes back unchanged from SetTake and is all that identifies the descriptor there.
  ev.data.u64 = key;
  int op = !before ? EPOLL_CTL_ADD : !after ? EPOLL_CTL_DEL : EPOLL_CTL_MOD;
  Count(g_setChanges);
  [[maybe_unused]] int r = ::epoll_ctl(set, op, fd, &ev);
}

int SetTake(int set, Ready* out, int max) {
  epoll_event events[64];
  Count(g_setTakes);
  // At most 64 entries are taken per call, however large max is; the rest stay ready for the next
  // call. The timeout of 0 makes this a pure query.
  int r = ::epoll_wait(set, events, std::min(max, 64), 0);
  for (int i = 0; i < r; ++i) out[i] = Ready{events[i].data.u64, FromSetBits(events[i].events)};
  // A failed wait gives -1, which skips the loop above and is answered as 0.
  return std::max(r, 0);
}

// Appends to out->addresses without clearing it, so callers pass a fresh entry. The aliases stay
// empty.
int ResolveName(const std::string& name, HostEntry* out) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Without a fixed type getaddrinfo lists each address once per socket type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* list = nullptr;
  int r = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
  if (r != 0) return -LookupError(r);
  // The canonical name, if there is one, is carried by the first entry of the list only.
  out->name = list->ai_canonname ? list->ai_canonname : name;
  for (addrinfo* p = list; p; p = p->ai_next) {
    std::uint32_t ip = reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr.s_addr;
    bool seen = false;
    // Drops repeats but keeps the resolver's order, so the first address stays first.
    for (auto a : out->addresses) seen = seen || a == ip;
    if (!seen) out->addresses.push_back(ip);
  }
  ::freeaddrinfo(list);
  return 0;
}

int ResolveAddress(std::uint32_t ip, HostEntry* out) {
  sockaddr_in a = Address(ip, 0);
  char host[NI_MAXHOST];
  // NI_NAMEREQD turns an address without a name into an error; otherwise its digits would come
  // back as if they were a host name.
  int r = ::getnameinfo(reinterpret_cast<sockaddr*>(&a), sizeof a, host, sizeof host, nullptr, 0, NI_NAMEREQD);
  if (r != 0) return -LookupError(r);
  out->name = host;
  out->addresses = {ip};
  return 0;
}

// A null protocol matches any. The texts of the result lie in buf, so they are copied into out
// before returning. The answer is read from found alone: null gives -11004.
int FindService(const char* name, const char* protocol, ServiceEntry* out) {
  servent entry{}, *found = nullptr;
  char buf[1024];
  ::getservbyname_r(name, protocol, &entry, buf, sizeof buf, &found);
  if (!found) return -11004;
  *out = ServiceEntry{found->s_name, Aliases(found->s_aliases), static_cast<std::uint16_t>(found->s_port), found->s_proto};
  return 0;
}

// port is in network order, as getservbyport_r expects; port 80 arrives as 0x5000 on a
// little-endian host.
int FindServiceByPort(std::uint16_t port, const char* protocol, ServiceEntry* out) {
  servent entry{}, *found = nullptr;
  char buf[1024];
  ::getservbyport_r(port, protocol, &entry, buf, sizeof buf, &found);
  if (!found) return -11004;
  *out = ServiceEntry{found->s_name, Aliases(found->s_aliases), static_cast<std::uint16_t>(found->s_port), found->s_proto};
  return 0;
}

int FindProtocol(const char* name, ProtocolEntry* out) {
  protoent entry{}, *found = nullptr;
  char buf[1024];
  ::getprotobyname_r(name, &entry, buf, sizeof buf, &found);
  if (!found) return -11004;
  *out = ProtocolEntry{found->p_name, Aliases(found->p_aliases), found->p_proto};
  return 0;
}

int FindProtocolByNumber(int number, ProtocolEntry* out) {
  protoent entry{}, *found = nullptr;
  char buf[1024];
  ::getprotobynumber_r(number, &entry, buf, sizeof buf, &found);
  if (!found) return -11004;
  *out = ProtocolEntry{found->p_name, Aliases(found->p_aliases), found->p_proto};
  return 0;
}

int HostName(std::string* out) {
  char buf[256] = {};
  // One byte is held back and the buffer starts zeroed, so the text is terminated whatever
  // gethostname writes.
  if (::gethostname(buf, sizeof buf - 1) < 0) return Fail();
  *out = buf;
  return 0;
}

bool ParseAddress(const char* text, std::uint32_t* ip) {
  if (!text || !*text) return false;
  in_addr a{};
  if (::inet_aton(text, &a) == 0) return false;
  *ip = a.s_addr;
  return true;
}

}  // namespace platform::host
