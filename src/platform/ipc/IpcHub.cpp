/*
 * Carries framed requests and replies between the user's processes over Unix sockets, using one
 * detached hub thread plus the threads that make or serve calls. Bytes read become frames in
 * m_frames, which Pump hands to Handle: a reply completes its Pending by serial, anything else
 * goes to the connection's handler or the hub's. Outgoing bytes go straight to the socket, and
 * what it does not take waits in m_out for Loop to write. Endings pass through Finish, which fails
 * the calls still open. Methods ending in Locked expect the connection's mutex to be held, and
 * callbacks run with it released.
 */
#include "platform/ipc/IpcHub.h"

#include "platform/ipc/IpcFolder.h"
#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinMessages.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace platform::ipc {

namespace {

// A value of 0 or more stands in for the peer's uid in PeerIsUser: with 0 set and a process
// running as 1000, new peers are refused.
std::atomic<long> g_pretendUid{-1};

// Whether the peer runs as this user; *pid is its process id (0 when the
// kernel cannot name it here, as for a process of another pid namespace:
// never taken for this process).
bool PeerIsUser(int fd, DWORD* pid) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return false;
  long uid = g_pretendUid.load() >= 0 ? g_pretendUid.load() : static_cast<long>(cred.uid);
  *pid = cred.pid > 0 ? static_cast<DWORD>(cred.pid) : 0;
  return uid == static_cast<long>(geteuid());
}

// Settles a call exactly once: a reply and the end of the connection may race, and the first to
// set done wins. onDone is moved out and run after the mutex is released, so it may lock the
// Pending itself.
void Complete(const std::shared_ptr<Pending>& p, bool ok, Frame* reply) {
  std::function<void(Pending&)> onDone;
  std::shared_ptr<platform::Waiter> waiter;
  {
    std::lock_guard<std::mutex> lock(p->mutex);
    if (p->done) return;
    p->done = true;
    p->ok = ok;
    if (reply) p->reply = std::move(*reply);
    waiter = p->waiter;
    onDone = std::move(p->onDone);
  }
  // A thread that read its own reply looks at it before it waits again.
  if (waiter && waiter != platform::ThreadWaiter()) waiter->Signal();
  if (onDone) onDone(*p);
}

// Sender and receiver must use the same number; the same name registers to the same one, and the
// static asks for it once.
UINT RunMessage() {
  static UINT message = RegisterWindowMessage("ZelIpcRunOnThread");
  return message;
}

// The time left of a wait on the platform clock, counted down as the clock
// moves; a replaced clock keeps the time the wait had left.
class WaitTime {
 public:
  explicit WaitTime(DWORD ms)
      : m_left(ms == INFINITE ? -1 : static_cast<std::int64_t>(ms)),
        m_virtual(platform::IsVirtualClock()),
        m_last(platform::ClockMillis()) {}
  // Counts what passed since the last look; true once the time is up.
  bool Up() {
    if (m_left < 0) return false;
    std::int64_t now = platform::ClockMillis();
    bool isVirtual = platform::IsVirtualClock();
    // The clamp keeps a clock that steps back from adding time and a jump from going below zero:
    // with 100 left, 30 passed leaves 70, and a further 500 leaves 0. After a switch between real
    // and virtual clock the difference means nothing, so that look only renews m_last.
    if (isVirtual == m_virtual) m_left -= std::clamp<std::int64_t>(now - m_last, 0, m_left);
    m_virtual = isVirtual;
    m_last = now;
    return m_left == 0;
  }
  // Real milliseconds to wait at most (-1: until woken; the virtual clock
  // wakes the thread's queue when it moves).
  std::int64_t RealLimit() const { return m_left < 0 || m_virtual ? -1 : m_left; }

 private:
  std::int64_t m_left;
  bool m_virtual;
  std::int64_t m_last;
};

}  // namespace

void SetPeerUidForTest(long uid) { g_pretendUid = uid; }

bool WaitServing(Connection& conn, Pending& pending, DWORD ms) {
  platform::EnsureMessageQueue();
  {
    std::lock_guard<std::mutex> lock(pending.mutex);
    // Set before the first look at done: a completion earlier than this is seen by that look, and
    // a later one finds the waiter and signals it.
    pending.waiter = platform::ThreadWaiter();
  }
  WaitTime time(ms);
  bool watched;
  {
    std::lock_guard<std::mutex> lock(conn.m_mutex);
    watched = conn.m_watcher == GetCurrentThreadId();
  }
  // A connection this thread watches is read by its watch inside the wait.
  std::vector<platform::WaitFd> extra(watched ? 0 : 1);
  bool read = !watched;
  for (;;) {
    platform::ServeSentMessages();
    // The first round reads without being told the socket is ready, as the reply may have arrived
    // already. Pumping comes before the time check, so even ms == 0 gets one try.
    conn.Pump(read);
    {
      std::lock_guard<std::mutex> lock(pending.mutex);
      if (pending.done) break;
    }
    if (ms == 0 || time.Up()) break;
    if (!watched) extra[0] = platform::WaitFd{conn.m_fd, POLLIN, 0};
    platform::WaitOnce(time.RealLimit(), &extra, true);
    // Later rounds read only when the wait reported something on the socket; otherwise Pump just
    // handles frames already in m_frames.
    read = !watched && extra[0].revents;
  }
  std::lock_guard<std::mutex> lock(pending.mutex);
  pending.waiter = nullptr;
  return pending.done;
}

void RunOnWindowThreadLater(HWND hwnd, std::function<void(bool ran)> job) {
  struct Later {
    std::function<void(bool)> job;
    std::function<void()> run;
    bool ran = false;
  };
  auto later = std::make_shared<Later>();
  later->job = std::move(job);
  // run is a member of Later, so capturing the shared pointer here would make the block own itself
  // and never be freed; the raw pointer avoids that.
  later->run = [raw = later.get()] {
    raw->ran = true;
    raw->job(true);
  };
  // The message carries a bare pointer into the block. Once this function returns, the copy of
  // later in the completion callback is what keeps that pointer valid. The callback also notices a
  // message that ended without run being called, and then reports job(false).
  if (!platform::SendMessageNoWait(hwnd, RunMessage(), 0, reinterpret_cast<LPARAM>(&later->run), [later](LRESULT) {
        if (!later->ran) later->job(false);
      }))
    later->job(false);
}

bool HandleRunMessage(UINT message, LPARAM lParam) {
  // The number is checked first because lParam is a function pointer only for this message.
  if (message != RunMessage()) return false;
  (*reinterpret_cast<const std::function<void()>*>(lParam))();
  return true;
}

// Connections.
//
// Lock order: a connection's mutex may be held while taking the hub's,
// never the other way round.

Connection::~Connection() {
  // A connection's descriptor is closed only here; everything else uses shutdown. The hub's poll
  // list and the watch each hold a reference, so the number cannot be reused for another socket
  // while they still use it.
  if (m_fd >= 0) close(m_fd);
}

void Connection::SetHandlers(std::function<void(Frame&&)> frame, std::function<void()> closed) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_onFrame = std::move(frame);
  m_onClose = std::move(closed);
}

void Connection::QueueLocked(std::string header, std::string body) {
  // Writing directly is allowed only with an empty queue, or these bytes would overtake older ones
  // and break up a frame.
  if (m_out.empty()) {
    iovec parts[2] = {{header.data(), header.size()}, {body.data(), body.size()}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = body.empty() ? 1 : 2;
    ssize_t n;
    do {
      // MSG_DONTWAIT keeps a slow peer from blocking the caller while it holds the mutex, and
      // MSG_NOSIGNAL turns a vanished peer into an error instead of SIGPIPE.
      n = sendmsg(m_fd, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return;  // gone: its reader sees the end
    auto sent = static_cast<std::size_t>(std::max<ssize_t>(n, 0));
    if (sent == header.size() + body.size()) return;
    // Works out what is left after a partial write. With a 12-byte header and a 100-byte body, 40
    // sent leaves the last 72 bytes of the body; 5 sent leaves 7 of the header and the whole body.
    if (sent < header.size()) {
      header.erase(0, sent);
      sent = 0;
    } else {
      sent -= header.size();
      header.clear();
    }
    body.erase(0, sent);
  }
  m_out += header;
  m_out += body;
  Hub* hub = Hub::Joined();
  if (!hub) return;
  // m_atHub keeps the connection from being listed twice; those the hub accepted start with it
  // set. Add takes the hub's mutex while this connection's is held, which is the permitted order.
  if (!m_atHub) {
    m_atHub = true;
    hub->Add(shared_from_this());
  }
  hub->Wake();
}

void Connection::Send(std::uint8_t type, std::uint32_t serial, std::string body) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_closing || m_finished) return;
  std::string header = FrameHeader(type, serial, static_cast<std::uint32_t>(body.size()));
  QueueLocked(std::move(header), std::move(body));
}

std::shared_ptr<Pending> Connection::Call(std::uint8_t type, std::string body, std::shared_ptr<Pending> pending) {
  if (!pending) pending = std::make_shared<Pending>();
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_closing || m_finished) {
      // Complete may run onDone, which may use this connection again; the mutex is not recursive,
      // so it has to be released first.
      lock.unlock();
      Complete(pending, false, nullptr);
      return pending;
    }
    std::uint32_t serial = m_nextSerial++;
    // Entered under the same lock as the write, so a thread that reads the reply at once still
    // finds its serial.
    m_pending[serial] = pending;
    std::string header = FrameHeader(type, serial, static_cast<std::uint32_t>(body.size()));
    QueueLocked(std::move(header), std::move(body));
  }
  return pending;
}

// Searches by pointer, since a Pending does not know its serial. The call is not completed: done
// stays false and onDone does not run.
void Connection::Forget(const std::shared_ptr<Pending>& pending) {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
    if (it->second == pending) {
      m_pending.erase(it);
      return;
    }
}

void Connection::ShutLocked() {
  // The peer reads everything sent before it sees the end. A connection
  // this process opened stops reading too, so that a thread watching it
  // wakes and lets it go.
  shutdown(m_fd, m_byHub ? SHUT_WR : SHUT_RDWR);
  m_shut = true;
}

// There are three ways out. With output queued, the hub writes it and WriteLocked shuts the
// socket; a connection the hub reads is shut and then drained by it; any other is shut and
// finished at once.
void Connection::Close() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closing || m_finished) return;
    m_closing = true;
    if (!m_out.empty()) {
      if (Hub* hub = Hub::Joined()) hub->Wake();  // the hub shuts it once written
      return;
    }
    ShutLocked();
    if (m_byHub) return;  // the hub drains it until the peer closes
  }
  Finish(false);
}

bool Connection::Closed() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_closing || m_finished;
}

bool Connection::Finished() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_finished;
}

// Ends the connection once; later calls return at m_finished. State is taken out under the lock,
// and the open calls and the closed handler run after it, so they may call back in. The closed
// handler is skipped without notify or once Close was asked.
void Connection::Finish(bool notify) {
  std::map<std::uint32_t, std::shared_ptr<Pending>> pending;
  std::function<void()> closed;
  bool atHub;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_finished) return;
    m_finished = true;
    pending.swap(m_pending);
    if (notify && !m_closing) closed = std::move(m_onClose);
    m_onClose = nullptr;
    m_onFrame = nullptr;
    if (!m_shut && !m_byHub) ShutLocked();
    m_out.clear();
    m_in.clear();
    m_in.shrink_to_fit();
    m_frames.clear();
    atHub = m_atHub;
  }
  if (atHub)
    if (Hub* hub = Hub::Joined()) hub->Wake();  // it lets the connection go
  for (auto& entry : pending) Complete(entry.second, false, nullptr);
  if (closed) closed();
}

void Connection::Drop() { Finish(true); }

bool Connection::ReadLocked() {
  char buffer[65536];
  for (;;) {
    ssize_t n = recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n <= 0) return false;
    // Reading goes on after our side is shut because only the end of the stream tells that the
    // peer has closed too.
    if (m_shut) continue;  // draining: what comes now is dropped
    m_in.append(buffer, static_cast<std::size_t>(n));
    std::size_t at = 0;
    for (;;) {
      Frame frame;
      std::uint32_t length = 0;
      HeaderCheck check = ParseHeader(std::string_view(m_in).substr(at), &frame, &length);
      if (check == HeaderCheck::Bad) return false;
      // Good means at least 12 bytes are there, so the subtraction cannot wrap. A frame with a
      // 5-byte body needs 17 bytes from at; with fewer, the part stays in m_in for the next read.
      if (check == HeaderCheck::Incomplete || m_in.size() - at - kFrameHeader < length) break;
      frame.body.assign(m_in, at + kFrameHeader, length);
      at += kFrameHeader + length;
      m_frames.push_back(std::move(frame));
    }
    m_in.erase(0, at);
    // A read that did not fill the buffer emptied the socket, which saves another recv just to be
    // told so.
    if (static_cast<std::size_t>(n) < sizeof buffer) return true;
  }
}

void Connection::Pump(bool read) {
  for (;;) {
    Frame frame;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Looked at anew for each frame, since the handler of the one before may have closed the
      // connection.
      if (m_finished) return;
      if (m_frames.empty() && !m_ended && read) {
        // Once: what comes later makes the socket ready again.
        m_ended = !ReadLocked();
        read = false;
      }
      if (m_frames.empty() && !m_ended) return;
      if (m_frames.empty()) break;  // the end, after every frame before it
      frame = std::move(m_frames.front());
      m_frames.pop_front();
    }
    Handle(std::move(frame));
  }
  Finish(true);
}

void Connection::Handle(Frame&& frame) {
  // The top bit marks a reply: a request of type 3 is answered with type 0x83. Only the serial is
  // used to match it, and one with no entry, as after Forget, is ignored.
  if (frame.type & kFrameReply) {
    std::shared_ptr<Pending> pending;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      auto it = m_pending.find(frame.serial);
      if (it != m_pending.end()) {
        pending = it->second;
        m_pending.erase(it);
      }
    }
    if (pending) Complete(pending, true, &frame);
    return;
  }
  std::function<void(Frame&&)> handler;
  bool byHub;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A copy, so that Finish clearing m_onFrame during the call does not destroy the handler that
    // is running.
    handler = m_onFrame;
    byHub = m_byHub;
  }
  Hub* hub = Hub::Joined();
  if (handler)
    handler(std::move(frame));
  else if (byHub && hub)
    hub->Dispatch(shared_from_this(), std::move(frame));
  else
    Drop();  // a request over a connection this process opened
}

bool Connection::WriteLocked() {
  while (!m_out.empty()) {
    ssize_t n = send(m_fd, m_out.data(), m_out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // Counts as success: the rest stays in m_out, and Loop asks for POLLOUT again while it is not
    // empty.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n < 0) return false;
    m_out.erase(0, static_cast<std::size_t>(n));
  }
  // A Close that found output queued is carried out here, after the last byte has gone.
  if (m_closing && !m_shut) ShutLocked();
  return true;
}

void Connection::Watch() {
  // The callback holds this reference, so the connection stays alive while it is watched. After
  // Close or Drop, the shutdown makes the descriptor ready, and the callback then finds the
  // connection finished and removes the watch.
  auto self = shared_from_this();
  platform::WatchId id = platform::WatchDescriptor(m_fd, POLLIN, [self](int, short) {
    self->Pump();
    if (!self->Finished()) return;
    platform::WatchId watch;
    {
      std::lock_guard<std::mutex> lock(self->m_mutex);
      watch = self->m_watch;
      self->m_watch = 0;
    }
    platform::UnwatchDescriptor(watch);
  });
  std::lock_guard<std::mutex> lock(m_mutex);
  m_watch = id;
  m_watcher = GetCurrentThreadId();
}

void Connection::ReadHere() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cleared before the watch starts, so that Loop, which looks at the flag again after its poll,
    // leaves the reading to this thread. The connection stays in the hub's list for leftover
    // writes.
    m_byHub = false;
  }
  Watch();
}

// The hub.

namespace {
std::mutex g_hubMutex;
std::atomic<Hub*> g_hub{nullptr};
}  // namespace

Hub* Hub::Joined() { return g_hub.load(); }

Hub* Hub::Get(std::string* error) {
  if (Hub* hub = g_hub.load()) return hub;
  std::lock_guard<std::mutex> lock(g_hubMutex);
  // Another thread may have joined between the first look and the lock; without this second look
  // the process would claim two numbers.
  if (Hub* hub = g_hub.load()) return hub;
  auto* hub = new Hub;
  std::string reason;
  if (!hub->Start(&reason)) {
    delete hub;
    if (error) *error = reason;
    return nullptr;
  }
  // Published only after Start succeeded, so Joined() does not give out a hub without its sockets.
  // After a failure g_hub stays null and the next Get tries again.
  g_hub = hub;
  SetWindowProcessPart(hub->m_number);
  std::thread([hub] { hub->Loop(); }).detach();
  return hub;
}

bool Hub::Start(std::string* error) {
  m_folder = IpcFolder(error);
  if (m_folder.empty()) return false;
  // The number comes before the socket: claiming it removes the file a dead holder left, which
  // would otherwise make bind fail. m_lockFd stays open while joined, because the lock is what
  // shows the process as alive.
  m_number = ClaimProcessNumber(m_folder, &m_lockFd);
  if (!m_number) {
    *error = m_folder + ": no free process number";
    return false;
  }
  sockaddr_un address;
  unsigned length = 0;
  int dirFd = -1;
  std::string name = SocketName(m_number);
  if (!SocketAddress(m_folder, name, &address, &length, &dirFd)) {
    *error = m_folder + ": the socket path cannot be addressed";
    return false;
  }
  m_listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  bool bound = m_listenFd >= 0 && bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
               listen(m_listenFd, 64) == 0;
  // Kept open until after bind, as the address of a long path leads through this descriptor.
  if (dirFd >= 0) close(dirFd);
  if (!bound) {
    *error = m_folder + "/" + name + ": " + std::strerror(errno);
    if (m_listenFd >= 0) close(m_listenFd);
    close(m_lockFd);
    return false;
  }
  m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return m_wakeFd >= 0;
}

void Hub::Wake() {
  std::uint64_t one = 1;
  // Adds 1 to the eventfd's counter, so several wakes before the hub looks merge into one: after
  // three, a single read returns 3 and resets it.
  if (write(m_wakeFd, &one, sizeof one) < 0) { /* already signalled */ }
}

std::vector<std::uint8_t> Hub::Peers() { return LiveProcesses(m_folder); }

void Hub::SetRequestHandler(std::uint8_t type,
                            std::function<void(const std::shared_ptr<Connection>&, Frame&&)> handler) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_handlers[type] = std::move(handler);
}

void Hub::Dispatch(const std::shared_ptr<Connection>& conn, Frame&& frame) {
  std::function<void(const std::shared_ptr<Connection>&, Frame&&)> handler;
  {
    // The handler is copied and called without the hub's mutex, as it may well take the
    // connection's, for instance to reply, and that order is forbidden.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_handlers.find(frame.type);
    if (it != m_handlers.end()) handler = it->second;
  }
  if (handler)
    handler(conn, std::move(frame));
  else
    conn->Drop();  // a request nobody here speaks
}

std::shared_ptr<Connection> Hub::ConnectTo(std::uint8_t n) {
  if (!ProcessAlive(m_folder, n)) return nullptr;
  sockaddr_un address;
  unsigned length = 0;
  int dirFd = -1;
  if (!SocketAddress(m_folder, SocketName(n), &address, &length, &dirFd)) return nullptr;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  bool connected = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
  if (dirFd >= 0) close(dirFd);
  DWORD peer = 0;
  if (!connected || !PeerIsUser(fd, &peer)) {
    if (fd >= 0) close(fd);
    return nullptr;
  }
  // Switched only now: on a non-blocking Unix socket connect fails with EAGAIN when the listener's
  // backlog is full, instead of waiting.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  return std::make_shared<Connection>(fd, peer, false);
}

void Hub::Add(const std::shared_ptr<Connection>& conn) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_conns.push_back(conn);
  }
  Wake();
}

void Hub::Accept() {
  for (;;) {
    int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // The listening socket does not block, so an empty backlog ends the loop here.
    if (fd < 0) return;
    DWORD peer = 0;
    if (!PeerIsUser(fd, &peer)) {
      close(fd);  // another user: refused before a byte is read
      continue;
    }
    auto conn = std::make_shared<Connection>(fd, peer, true);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_conns.push_back(std::move(conn));
  }
}

// The hub reads the connections other processes opened, and writes what
// the threads' own writes left over on any connection.
void Hub::Loop() {
  std::vector<pollfd> fds;
  std::vector<std::shared_ptr<Connection>> conns, polled;
  for (;;) {
    // The wake and listening descriptors hold places 0 and 1, so polled[i] belongs to fds[i + 2];
    // both lists must grow together.
    fds.assign({pollfd{m_wakeFd, POLLIN, 0}, pollfd{m_listenFd, POLLIN, 0}});
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Copied so that the hub's mutex is released before any connection's is taken, as the lock
      // order demands.
      conns = m_conns;
    }
    std::vector<std::shared_ptr<Connection>> ended;
    for (auto& conn : conns) {
      std::lock_guard<std::mutex> lock(conn->m_mutex);
      if (conn->m_finished) {
        ended.push_back(conn);
        continue;
      }
      short events = conn->m_byHub ? POLLIN : 0;
      if (!conn->m_out.empty() || (conn->m_closing && !conn->m_shut)) events |= POLLOUT;
      if (!events) continue;  // a thread's own connection with nothing left to write
      fds.push_back(pollfd{conn->m_fd, events, 0});
      polled.push_back(conn);
    }
    if (!ended.empty()) {
      std::lock_guard<std::mutex> lock(m_mutex);
      for (auto& conn : ended) std::erase(m_conns, conn);
    }
    // These references go before the poll, which may sleep for long; otherwise an ended connection
    // would keep its socket open until the next wake.
    ended.clear();
    conns.clear();
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) continue;
    if (fds[0].revents) {
      std::uint64_t count;
      while (read(m_wakeFd, &count, sizeof count) > 0) {
      }
    }
    if (fds[1].revents & POLLIN) Accept();
    for (std::size_t i = 0; i < polled.size(); ++i) {
      auto& conn = polled[i];
      short revents = fds[i + 2].revents;
      bool byHub;
      {
        std::lock_guard<std::mutex> lock(conn->m_mutex);
        // Asked again because ReadHere may have handed the connection to another thread during the
        // poll.
        byHub = conn->m_byHub;
      }
      if (byHub && (revents & (POLLIN | POLLHUP | POLLERR))) conn->Pump();
      if (!(revents & (POLLOUT | POLLHUP | POLLERR))) continue;
      bool alive, shut;
      {
        std::lock_guard<std::mutex> lock(conn->m_mutex);
        // The Pump just above, or another thread, may have finished it meanwhile.
        if (conn->m_finished) continue;
        alive = conn->WriteLocked();
        shut = !conn->m_byHub && conn->m_shut;
      }
      if (!alive)
        conn->Drop();
      else if (shut)
        conn->Finish(false);  // closed by its thread, and now written
    }
    polled.clear();
  }
}

}  // namespace platform::ipc
