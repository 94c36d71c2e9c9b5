// One poller thread watches every socket that has asked for notices and
// posts them; the calls that re-enable a notice (recv, send, accept,
// WSAAsyncSelect) update the socket's flags under the same lock and wake
// the poller.
//
// FD_READ, for every window alike: a notice is posted when data is there
// and a receive has re-enabled it since the last one (or none was posted
// yet), and never while one for the socket still waits in the window's
// queue; a receive that leaves data behind posts the next one at once.

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/kernel/WinError.h"
#include "platform/kernel/WinMessages.h"
#include "platform/sockets/SocketState.h"

namespace platform::wsock::detail {

namespace {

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

void PollOnce() {
  SocketTable& st = Sockets();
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
  TableLock lock;
  if (fds[0].revents) host::DrainWaker(st.waker);
  for (size_t i = 1; i < fds.size(); ++i) {
    // A socket closed while the poll ran is no longer in the table.
    auto s = Find(owners[i]->id);
    if (s == owners[i] && fds[i].revents) Handle(*s, fds[i].revents);
  }
}


}  // namespace

namespace {

// Whether an FD_READ of the socket is collected or waits in its window's
// queue. Taking the post lock first makes sure that no batch is on its way.
bool ReadNoticeWaiting(const Sock& s) {
  SocketTable& st = Sockets();
  for (const Notice& n : st.pending)
    if (n.wParam == static_cast<WPARAM>(s.id) && WSAGETSELECTEVENT(n.lParam) == FD_READ) return true;
  std::lock_guard<std::mutex> posting(st.postLock);
  return platform::PostedMessageWaiting(s.hwnd, s.msg, static_cast<WPARAM>(s.id), FD_READ);
}

}  // namespace

// A receive re-arms the notice; until then the poller does not look.
void PostRead(Sock& s) {
  s.readArmed = false;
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

// Called with the lock held.
void WakePoller() {
  SocketTable& st = Sockets();
  if (!st.pollerRunning) {
    st.waker = host::MakeWaker();
    st.pollerRunning = true;
    std::thread([] {
      for (;;) PollOnce();
    }).detach();
  }
  host::Wake(st.waker);
}

int BlockOn(TableLock& lock, const std::vector<std::shared_ptr<Sock>>& socks, std::vector<host::PollFd>& fds,
            int timeoutMs) {
  auto waiter = platform::ThreadWaiter();
  for (const auto& k : socks) {
    ++k->blockedCalls;
    k->blocked.push_back(waiter);
  }
  lock.unlock();
  std::vector<host::PollFd> all = fds;
  all.push_back({waiter->Descriptor(), host::kIn, 0});
  host::Poll(all, timeoutMs);
  if (all.back().revents) waiter->Drain();
  for (size_t i = 0; i < fds.size(); ++i) fds[i].revents = all[i].revents;
  lock.lock();
  bool closed = false;
  for (const auto& k : socks) {
    --k->blockedCalls;
    k->blocked.erase(std::find(k->blocked.begin(), k->blocked.end(), waiter));
    if (!k->closed) continue;
    closed = true;
    if (k->blockedCalls == 0) host::Close(k->fd);
  }
  return closed ? -WSAEINTR : 0;
}

int BlockOn(TableLock& lock, const std::shared_ptr<Sock>& k, short events) {
  std::vector<host::PollFd> fds{{k->fd, events, 0}};
  return BlockOn(lock, {k}, fds, -1);
}

// A receive re-enables FD_READ, posted at once when data is left behind.
void AfterReceive(Sock& s) {
  s.readArmed = true;
  if (s.hwnd && (s.mask & FD_READ) && host::Available(s.fd) > 0) {
    PostRead(s);
  } else {
    WakePoller();
  }
  MaybePostClose(s);
}

}  // namespace platform::wsock::detail
