// Each thread that owns windows with selected sockets watches them in its
// own waits, through its socket set; the calls that re-enable a notice
// (recv, send, accept, WSAAsyncSelect) update the socket's flags under its
// lock and change what the set watches it for, which wakes the thread only
// when the socket is ready for it.
//
// FD_READ, for every window alike: a notice is posted when data is there
// and a receive has re-enabled it since the last one (or none was posted
// yet), and never while one for the socket still waits in the window's
// queue; data a receive leaves behind is posted at the next look of the
// window's thread at its sockets.

#include <algorithm>
#include <cstring>
#include <mutex>
#include <poll.h>

#include "platform/kernel/WinError.h"
#include "platform/kernel/WinMessages.h"
#include "platform/sockets/SocketState.h"

namespace platform::wsock::detail {

namespace {

// What a socket's set may go on watching after the socket stopped waiting
// for it, until the set reports it.
constexpr short kNarrowable = host::kIn;

void RewatchExactly(Sock& s);

bool SparesALook(const Sock& s) {
  const bool reading = s.type == SOCK_DGRAM || (s.connected && !s.eof);
  return s.spareLook && reading && s.hwnd && (s.mask & FD_READ) && !s.readArmed;
}

short Interest(const Sock& s) {
  if (!s.hwnd || !s.mask) return 0;
  if (s.listening) return (s.mask & FD_ACCEPT) && !s.acceptPosted ? host::kIn : 0;
  if (s.connecting) return host::kOut;
  short ev = 0;
  if (s.type == SOCK_DGRAM) {
    if ((s.mask & FD_READ) && s.readArmed) ev |= host::kIn;
  } else {
    if (!s.connected) return 0;
    if (!s.eof && (s.mask & FD_READ) && s.readArmed) ev |= host::kIn;
    if (!s.eof && (s.mask & FD_CLOSE) && !s.closePosted) ev |= host::kRdHup;
  }
  if ((s.mask & FD_WRITE) && s.writeArmed) ev |= host::kOut;
  return ev;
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

void PostClose(Sock& s, int error) {
  s.eof = true;
  s.closeError = error;
  MaybePostClose(s);
}

void HandleStream(Sock& s, short rev) {
  bool closing = rev & (host::kRdHup | host::kHup | host::kErr);
  // While the set watches for the end of the stream, readable without it
  // is data: no query of its size. (Should a receive on another thread
  // have taken it after the set reported it, the notice's receive would
  // block, as a receive after any read notice may.)
  if ((rev & host::kIn) && !closing && (s.watched & host::kRdHup)) {
    if ((s.mask & FD_READ) && s.readArmed) PostRead(s);
    return;
  }
  int avail = 0;
  if ((rev & host::kIn) || closing) avail = std::max(0, host::Available(s.fd));
  if ((rev & host::kIn) && avail == 0 && !closing) {
    // Readable with nothing waiting is the end of the stream, unless a
    // receive on another thread took the data after the poll woke.
    char byte;
    int r = host::Recv(s.fd, &byte, 1, MSG_PEEK);
    closing = r == 0 || (r < 0 && r != -WSAEWOULDBLOCK);
  }
  if (avail > 0 && (s.mask & FD_READ) && s.readArmed) PostRead(s);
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
    if ((rev & (host::kIn | host::kErr)) && s.readArmed && (s.mask & FD_READ)) PostRead(s);
  } else if (s.connected) {
    HandleStream(s, rev);
  }
  if ((rev & host::kOut) && s.writeArmed && (s.mask & FD_WRITE)) {
    s.writeArmed = false;
    Post(s, FD_WRITE, 0);
  }
}

// Serves what the set tells is ready, on the thread whose windows own its
// sockets; answers how many it told of. A socket closed or moved to
// another thread's set meanwhile is left alone.
int Serve(SocketSet& set) {
  host::Ready ready[64];
  int served = 0;
  for (;;) {
    int n = host::SetTake(set.fd, ready, 64);
    served += n;
    for (int i = 0; i < n; ++i) {
      SockLock lock(static_cast<SOCKET>(ready[i].key));
      if (!lock || lock->set.get() != &set) continue;
      // Reported for what it no longer waits for: the set is narrowed now
      // (an FD_READ that waits for its receive gets one look's grace:
      // narrowing and widening again would cost two calls).
      bool unwanted = (ready[i].revents & kNarrowable & ~Interest(*lock)) != 0;
      if (unwanted && SparesALook(*lock)) {
        lock->spareLook = false;
        unwanted = false;
      }
      Handle(*lock, ready[i].revents);
      if (unwanted) {
        RewatchExactly(*lock);
      } else {
        Rewatch(*lock);
      }
    }
    if (n < 64) return served;
  }
}

// The set of the thread that owns hwnd, made and handed to the thread's
// waiter on first need; null for no window.
std::shared_ptr<SocketSet> SetOf(HWND hwnd) {
  if (!hwnd) return nullptr;
  std::shared_ptr<platform::Waiter> waiter = platform::WindowWaiter(hwnd);
  if (!waiter) return nullptr;
  SocketTable& st = Sockets();
  std::lock_guard<std::mutex> lock(st.mu);
  auto& sets = st.sets;
  sets.erase(std::remove_if(sets.begin(), sets.end(), [](const auto& w) { return w.expired(); }), sets.end());
  for (const auto& w : sets) {
    auto set = w.lock();
    if (set && set->waiter.lock() == waiter) return set;
  }
  auto set = std::make_shared<SocketSet>(host::MakeSet(), waiter);
  if (set->fd < 0) return nullptr;
  sets.push_back(set);
  // The thread's watch keeps the set while the thread lives, and each socket
  // in it keeps it too: a socket that outlives the thread is still taken
  // out of the set when it is closed.
  // The looks that do not block take from the set at once: no poll of it
  // before each take.
  waiter->Hand(
      set->fd, POLLIN, [set](int, short) { Serve(*set); }, [set] { return Serve(*set) > 0; });
  return set;
}

// Whether an FD_READ of the socket is collected or waits in its window's
// queue. Taking the post lock first makes sure that no batch is on its way.
bool ReadNoticeWaiting(Sock& s) {
  for (const Notice& n : s.pending)
    if (n.wParam == static_cast<WPARAM>(s.id) && WSAGETSELECTEVENT(n.lParam) == FD_READ) return true;
  std::lock_guard<std::mutex> posting(s.postLock);
  return platform::PostedMessageWaiting(s.hwnd, s.msg, static_cast<WPARAM>(s.id), FD_READ);
}

}  // namespace

// A receive re-arms the notice; until then the set does not look.
void PostRead(Sock& s) {
  s.readArmed = false;
  s.spareLook = true;
  if (!ReadNoticeWaiting(s)) Post(s, FD_READ, 0);
}

void MaybePostClose(Sock& s) {
  if (!s.eof || s.closePosted || !s.hwnd || !(s.mask & FD_CLOSE)) return;
  int avail = std::max(0, host::Available(s.fd));
  if (avail > 0 && !(s.mask & FD_READ)) return;
  // An FD_READ already posted and not yet answered by a receive covers the
  // unread data; a second one would be a notice Winsock never gives.
  if (avail > 0 && s.readArmed) PostRead(s);
  s.closePosted = true;
  Post(s, FD_CLOSE, s.closeError);
}

namespace {

short Wanted(const Sock& s) { return s.closed || !s.set ? 0 : Interest(s); }

void RewatchExactly(Sock& s) {
  short want = Wanted(s);
  if (s.set) host::SetWatch(s.set->fd, s.fd, s.id, s.watched, want);
  s.watched = want;
}

}  // namespace

// The set is changed at once for what the socket waits for, except that a
// selected socket stays watched for reading until the set reports data it
// does not wait for: an FD_READ taken by a receive soon after it was
// posted, the usual case, then changes the set neither way.
void Rewatch(Sock& s) {
  short want = Wanted(s);
  if (s.set && !s.closed && s.hwnd && s.mask) want |= s.watched & kNarrowable;
  if (s.set) host::SetWatch(s.set->fd, s.fd, s.id, s.watched, want);
  s.watched = want;
}

void MoveWatch(Sock& s, HWND hwnd) {
  std::shared_ptr<SocketSet> set = SetOf(hwnd);
  if (set == s.set) return;
  if (s.set) host::SetWatch(s.set->fd, s.fd, s.id, s.watched, 0);
  s.watched = 0;
  s.set = std::move(set);
}

namespace {

void Register(Sock& k, const std::shared_ptr<platform::Waiter>& waiter) {
  ++k.blockedCalls;
  k.blocked.push_back(waiter);
}

// Answers whether the socket was closed meanwhile; the last blocked call
// on a closed socket closes its descriptor.
bool Unregister(Sock& k, const std::shared_ptr<platform::Waiter>& waiter) {
  --k.blockedCalls;
  k.blocked.erase(std::find(k.blocked.begin(), k.blocked.end(), waiter));
  if (!k.closed) return false;
  if (k.blockedCalls == 0) host::Close(k.fd);
  return true;
}

// The thread's one wait, which also serves the thread's socket set.
void Wait(std::vector<host::PollFd>& fds, int timeoutMs) {
  std::vector<platform::WaitFd> extra;
  for (const host::PollFd& f : fds) extra.push_back({f.fd, host::ToPollBits(f.events), 0});
  platform::WaitOnce(timeoutMs, &extra);
  for (size_t i = 0; i < fds.size(); ++i) fds[i].revents = host::FromPollBits(extra[i].revents);
}

}  // namespace

int BlockOn(const std::vector<std::shared_ptr<Sock>>& socks, std::vector<host::PollFd>& fds, int timeoutMs) {
  auto waiter = platform::ThreadWaiter();
  for (size_t i = 0; i < socks.size(); ++i) {
    SockLock lock(socks[i]);
    if (!lock) {
      for (size_t j = 0; j < i; ++j) {
        std::lock_guard<std::mutex> undo(socks[j]->mu);
        Unregister(*socks[j], waiter);
      }
      return -WSAENOTSOCK;
    }
    Register(*lock, waiter);
  }
  Wait(fds, timeoutMs);
  bool closed = false;
  for (const auto& k : socks) {
    std::lock_guard<std::mutex> lock(k->mu);
    closed = Unregister(*k, waiter) || closed;
  }
  return closed ? -WSAEINTR : 0;
}

int BlockOn(SockLock& lock, short events) {
  auto waiter = platform::ThreadWaiter();
  Register(*lock, waiter);
  lock.unlock();
  std::vector<host::PollFd> fds{{lock->fd, events, 0}};
  Wait(fds, -1);
  lock.lock();
  return Unregister(*lock, waiter) ? -WSAEINTR : 0;
}

// A receive re-enables FD_READ. Data it leaves behind is reported by the
// watch at the thread's next look, so that a reader that takes a frame in
// two receives (its length, then the rest) is not sent a notice for data
// it has taken meanwhile.
void AfterReceive(Sock& s) {
  s.readArmed = true;
  // At the end of the stream the set no longer watches for reading: what
  // is left is told now.
  if (s.eof && s.hwnd && (s.mask & FD_READ) && host::Available(s.fd) > 0) PostRead(s);
  MaybePostClose(s);
  Rewatch(s);
}

}  // namespace platform::wsock::detail
