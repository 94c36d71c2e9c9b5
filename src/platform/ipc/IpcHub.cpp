#include "platform/ipc/IpcHub.h"

#include "platform/ipc/IpcFolder.h"
#include "platform/kernel/WinMessages.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace platform::ipc {

namespace {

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

void Complete(const std::shared_ptr<Pending>& p, bool ok, Frame* reply) {
  std::function<void(Pending&)> onDone;
  {
    std::lock_guard<std::mutex> lock(p->mutex);
    if (p->done) return;
    p->done = true;
    p->ok = ok;
    if (reply) p->reply = std::move(*reply);
    if (p->waker) PostMessage(p->waker, WM_NULL, 0, 0);
    onDone = std::move(p->onDone);
  }
  if (onDone) onDone(*p);
}

// Helper threads: each has a queue and one window; idle ones wait in their
// loop for a job or a wait.
constexpr UINT kJobMessage = WM_APP + 0x3A0;
constexpr UINT kWaitMessage = WM_APP + 0x3A1;
constexpr UINT_PTR kWaitTimer = 0x3A1;

struct Helpers {
  std::mutex mutex;
  std::condition_variable started;
  std::vector<HWND> idle;
};

Helpers& H() {
  static Helpers* helpers = new Helpers;  // helper threads outlive static destruction
  return *helpers;
}

void ReturnHelper(HWND hwnd) {
  std::lock_guard<std::mutex> lock(H().mutex);
  H().idle.push_back(hwnd);
}

LRESULT CALLBACK HelperProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kJobMessage) {
    std::unique_ptr<std::function<void()>> job(reinterpret_cast<std::function<void()>*>(lParam));
    (*job)();
    job.reset();
    ReturnHelper(hwnd);
    return 0;
  }
  if (message == kWaitMessage) {
    auto& pending = *reinterpret_cast<Pending*>(lParam);
    DWORD ms = static_cast<DWORD>(wParam);
    if (ms != INFINITE) SetTimer(hwnd, kWaitTimer, ms ? ms : 1, nullptr);
    bool timedOut = false;
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(pending.mutex);
        if (pending.done) break;
      }
      MSG msg;
      if (!GetMessage(&msg, hwnd, 0, 0)) break;
      if (msg.message == WM_TIMER && msg.wParam == kWaitTimer) {
        timedOut = true;
        break;
      }
    }
    if (ms != INFINITE) KillTimer(hwnd, kWaitTimer);
    {
      std::lock_guard<std::mutex> lock(pending.mutex);
      pending.waker = nullptr;
    }
    return timedOut ? 0 : 1;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Takes an idle helper, starting one when none is idle.
HWND TakeHelper() {
  Helpers& h = H();
  {
    std::lock_guard<std::mutex> lock(h.mutex);
    if (!h.idle.empty()) {
      HWND hwnd = h.idle.back();
      h.idle.pop_back();
      return hwnd;
    }
  }
  static std::once_flag registered;
  std::call_once(registered, [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = HelperProc;
    wc.lpszClassName = "ZelIpcHelper";
    RegisterClass(&wc);
  });
  std::mutex mutex;
  std::condition_variable made;
  HWND hwnd = nullptr;
  bool ready = false;
  std::thread([&] {
    HWND own = CreateWindowEx(0, "ZelIpcHelper", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    {
      // Notified under the lock: the waiter, whose stack holds both, cannot
      // return and end them before this thread is done with them.
      std::lock_guard<std::mutex> lock(mutex);
      hwnd = own;
      ready = true;
      made.notify_all();
    }
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
  }).detach();
  std::unique_lock<std::mutex> lock(mutex);
  made.wait(lock, [&] { return ready; });
  return hwnd;
}

UINT RunMessage() {
  static UINT message = RegisterWindowMessage("ZelIpcRunOnThread");
  return message;
}

}  // namespace

void SetPeerUidForTest(long uid) { g_pretendUid = uid; }

bool WaitServing(Pending& pending, DWORD ms) {
  {
    std::lock_guard<std::mutex> lock(pending.mutex);
    if (pending.done || ms == 0) return pending.done;
  }
  HWND helper = TakeHelper();
  {
    std::lock_guard<std::mutex> lock(pending.mutex);
    pending.waker = helper;
  }
  SendMessage(helper, kWaitMessage, ms, reinterpret_cast<LPARAM>(&pending));
  ReturnHelper(helper);
  std::lock_guard<std::mutex> lock(pending.mutex);
  return pending.done;
}

void RunOnHelper(std::function<void()> job) {
  HWND helper = TakeHelper();
  PostMessage(helper, kJobMessage, 0, reinterpret_cast<LPARAM>(new std::function<void()>(std::move(job))));
}

bool RunOnWindowThread(HWND hwnd, const std::function<void()>& fn) {
  if (!IsWindow(hwnd)) return false;
  if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId()) {
    fn();
    return true;
  }
  return SendMessage(hwnd, RunMessage(), 0, reinterpret_cast<LPARAM>(&fn)) == 1;
}

bool HandleRunMessage(UINT message, LPARAM lParam) {
  if (message != RunMessage()) return false;
  (*reinterpret_cast<const std::function<void()>*>(lParam))();
  return true;
}

// Connections.

Connection::~Connection() {
  if (m_fd >= 0) close(m_fd);
}

void Connection::Send(std::uint8_t type, std::uint32_t serial, std::string body) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closing || m_finished) return;
    m_out += FrameHeader(type, serial, static_cast<std::uint32_t>(body.size()));
    m_out += body;
  }
  if (Hub* hub = Hub::Joined()) hub->Wake();
}

std::shared_ptr<Pending> Connection::Call(std::uint8_t type, std::string body, std::shared_ptr<Pending> pending) {
  if (!pending) pending = std::make_shared<Pending>();
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_closing || m_finished) {
      lock.unlock();
      Complete(pending, false, nullptr);
      return pending;
    }
    std::uint32_t serial = m_nextSerial++;
    m_pending[serial] = pending;
    m_out += FrameHeader(type, serial, static_cast<std::uint32_t>(body.size()));
    m_out += body;
  }
  if (Hub* hub = Hub::Joined()) hub->Wake();
  return pending;
}

void Connection::Forget(const std::shared_ptr<Pending>& pending) {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
    if (it->second == pending) {
      m_pending.erase(it);
      return;
    }
}

void Connection::Close() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closing = true;
  }
  if (Hub* hub = Hub::Joined()) hub->Wake();
}

bool Connection::Closed() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_closing || m_finished;
}

void Connection::Deliver(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_jobs.push_back(std::move(job));
    if (m_delivering) return;
    m_delivering = true;
  }
  RunOnHelper([self = shared_from_this()] {
    for (;;) {
      std::function<void()> next;
      {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        if (self->m_jobs.empty()) {
          self->m_delivering = false;
          return;
        }
        next = std::move(self->m_jobs.front());
        self->m_jobs.pop_front();
      }
      next();
    }
  });
}

void Connection::Finish(bool notify) {
  std::map<std::uint32_t, std::shared_ptr<Pending>> pending;
  std::function<void()> closed;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_finished) return;
    m_finished = true;
    pending.swap(m_pending);
    if (notify && !m_closing) closed = onClose;
    m_out.clear();
    m_in.clear();
    m_in.shrink_to_fit();
  }
  for (auto& entry : pending) Complete(entry.second, false, nullptr);
  if (closed) closed();
}

void Connection::Drop() { Finish(true); }

bool Connection::ReadSome() {
  char buffer[65536];
  for (;;) {
    ssize_t n = recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n <= 0) return false;
    if (m_shut) continue;  // draining: what comes now is dropped
    m_in.append(buffer, static_cast<std::size_t>(n));
    for (;;) {
      Frame frame;
      std::uint32_t length = 0;
      HeaderCheck check = ParseHeader(m_in, &frame, &length);
      if (check == HeaderCheck::Bad) return false;
      if (check == HeaderCheck::Incomplete || m_in.size() - kFrameHeader < length) break;
      frame.body = m_in.substr(kFrameHeader, length);
      m_in.erase(0, kFrameHeader + length);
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
      } else if (onFrame) {
        onFrame(std::move(frame));
      } else if (Hub* hub = Hub::Joined()) {
        hub->Dispatch(shared_from_this(), std::move(frame));
      }
      if (m_finished) return true;
    }
    if (static_cast<std::size_t>(n) < sizeof buffer) return true;
  }
}

bool Connection::WriteSome() {
  std::lock_guard<std::mutex> lock(m_mutex);
  while (!m_out.empty()) {
    ssize_t n = send(m_fd, m_out.data(), m_out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n < 0) return false;
    m_out.erase(0, static_cast<std::size_t>(n));
  }
  if (m_closing && !m_shut) {
    // The peer reads everything sent before it sees the end.
    shutdown(m_fd, SHUT_WR);
    m_shut = true;
  }
  return true;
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
  if (Hub* hub = g_hub.load()) return hub;
  auto* hub = new Hub;
  std::string reason;
  if (!hub->Start(&reason)) {
    delete hub;
    if (error) *error = reason;
    return nullptr;
  }
  g_hub = hub;
  SetWindowProcessPart(hub->m_number);
  std::thread([hub] { hub->Loop(); }).detach();
  return hub;
}

bool Hub::Start(std::string* error) {
  m_folder = IpcFolder(error);
  if (m_folder.empty()) return false;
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
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  auto conn = std::make_shared<Connection>(fd, peer);
  Add(conn);
  return conn;
}

void Hub::Add(const std::shared_ptr<Connection>& conn) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_conns.push_back(conn);
  }
  Wake();
}

void Hub::Loop() {
  std::vector<pollfd> fds;
  std::vector<std::shared_ptr<Connection>> conns;
  for (;;) {
    fds.assign({pollfd{m_wakeFd, POLLIN, 0}, pollfd{m_listenFd, POLLIN, 0}});
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      conns = m_conns;
    }
    for (auto& conn : conns) {
      std::lock_guard<std::mutex> lock(conn->m_mutex);
      short events = POLLIN;
      if (!conn->m_out.empty() || (conn->m_closing && !conn->m_shut)) events |= POLLOUT;
      fds.push_back(pollfd{conn->m_fd, events, 0});
    }
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) continue;
    if (fds[0].revents) {
      std::uint64_t count;
      while (read(m_wakeFd, &count, sizeof count) > 0) {
      }
    }
    if (fds[1].revents & POLLIN) {
      for (;;) {
        int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        DWORD peer = 0;
        if (!PeerIsUser(fd, &peer)) {
          close(fd);  // another user: refused before a byte is read
          continue;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_conns.push_back(std::make_shared<Connection>(fd, peer));
      }
    }
    std::vector<std::shared_ptr<Connection>> ended;
    for (std::size_t i = 0; i < conns.size(); ++i) {
      auto& conn = conns[i];
      short revents = fds[i + 2].revents;
      bool alive = true;
      if (revents & (POLLIN | POLLHUP | POLLERR)) alive = conn->ReadSome();
      if (alive && !conn->m_finished) alive = conn->WriteSome();
      if (!alive || conn->m_finished) {
        conn->Drop();
        ended.push_back(conn);
      }
    }
    if (!ended.empty()) {
      std::lock_guard<std::mutex> lock(m_mutex);
      for (auto& conn : ended) std::erase(m_conns, conn);
    }
    for (auto& conn : ended) {
      conn->onFrame = nullptr;
      conn->onClose = nullptr;
    }
    conns.clear();
  }
}

}  // namespace platform::ipc
