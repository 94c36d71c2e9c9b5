#pragma once
// The state that the socket layer's sources share: the socket table
// (WinSock.cpp, the API), the watch that posts notices (WinSockPoller.cpp)
// and the name lookups (WinSockLookups.cpp). Not for use outside
// src/platform/sockets.
//
// The state is never destroyed: the lookup workers may outlive every
// static object at exit.
//
// Each socket has its own lock (Sock::mu), which guards its fields; the
// socket table's lock (mu) guards the table, the threads' socket sets and
// the lookups. Lock order: a socket's lock, then its post lock, then the
// table's lock; then, through PostMessage and WindowWaiter, the window
// registry's and a thread queue's locks, and a waiter's hand lock. Two
// sockets' locks are held at once only by accept: the listener's, then the
// new socket's, taken before any other thread can reach it. Notices are
// collected under a socket's lock (or, for lookups, the table's) and posted
// after it is released (SockLock, TableLock), in the order collected; the
// post lock is taken before the lock is released and held while they are
// posted, so that a later batch never overtakes an earlier one. Nothing that holds
// the registry's or a queue's lock calls into the socket layer.
//
// A socket selected to a window is watched by the window's thread: each
// thread that owns such windows has one socket set, handed to its waiter
// (Waiter::Hand), and serves it in each of its waits. A call that changes
// what a socket waits for changes its entry in the set at once, except
// that reading stays watched until the set reports data the socket does
// not wait for (Rewatch).
#include "platform/sockets/WinSock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/kernel/WinWaiter.h"
#include "platform/sockets/WinSockHost.h"

namespace platform::wsock::detail {

struct Notice {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// The sockets of one thread's windows, behind one descriptor that its
// waits watch.
struct SocketSet {
  SocketSet(int setFd, std::weak_ptr<platform::Waiter> w) : fd(setFd), waiter(std::move(w)) {}
  ~SocketSet() { host::CloseSet(fd); }
  SocketSet(const SocketSet&) = delete;
  SocketSet& operator=(const SocketSet&) = delete;
  const int fd;
  const std::weak_ptr<platform::Waiter> waiter;
};

struct Sock {
  std::mutex mu;  // guards the fields below
  std::vector<Notice> pending;  // collected, to be posted once mu is released
  std::mutex postLock;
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
  bool readArmed = true;  // a receive has re-enabled FD_READ
  // The set is narrowed only at the second look that finds data under a
  // waiting FD_READ: the receive usually comes first.
  bool spareLook = false;
  bool acceptPosted = false;
  bool writeArmed = false;
  bool closePosted = false;
  bool eof = false;  // the peer has closed or reset the connection
  int closeError = 0;
  // Blocking calls under way on it, and their threads' waiters. A socket
  // closed under them is shut down and they are woken; the last one closes
  // the descriptor, so its number is never reused under a waiting call.
  int blockedCalls = 0;
  std::vector<std::shared_ptr<platform::Waiter>> blocked;
  bool closed = false;
  // The set of the window's thread, and what the socket is watched for there.
  std::shared_ptr<SocketSet> set;
  short watched = 0;
};

struct Lookup {
  HWND hwnd = nullptr;
  UINT msg = 0;
  char* buf = nullptr;
  int buflen = 0;
  bool cancelled = false;
};

struct SocketTable {
  std::mutex mu;
  std::unordered_map<SOCKET, std::shared_ptr<Sock>> socks;
  SOCKET nextId = 0x100;
  int started = 0;
  std::vector<std::weak_ptr<SocketSet>> sets;
  std::unordered_map<std::uintptr_t, Lookup> lookups;
  std::uintptr_t nextLookup = 1;
  bool hold = false;
  int finished = 0;
  std::vector<Notice> pending;  // collected, to be posted once mu is released
  std::mutex postLock;
};

SocketTable& Sockets();

// The table's lock; on release, the notices collected under it are posted.
class TableLock {
 public:
  TableLock();
  ~TableLock();
  TableLock(const TableLock&) = delete;
  TableLock& operator=(const TableLock&) = delete;
  void lock();
  void unlock();

 private:
  std::unique_lock<std::mutex> m_lock;
};

// A socket's lock, taken for an id: empty when the id names no open
// socket. On release, the notices collected under it are posted.
class SockLock {
 public:
  explicit SockLock(SOCKET id);
  explicit SockLock(std::shared_ptr<Sock> k);
  ~SockLock();
  SockLock(const SockLock&) = delete;
  SockLock& operator=(const SockLock&) = delete;
  explicit operator bool() const { return m_sock != nullptr; }
  Sock* operator->() const { return m_sock.get(); }
  Sock& operator*() const { return *m_sock; }
  const std::shared_ptr<Sock>& Get() const { return m_sock; }
  void lock();
  void unlock();

 private:
  std::shared_ptr<Sock> m_sock;
  bool m_locked = false;
};

int Fail(int code);
// Collects a notice for the socket's window, when it selected the event.
void Post(Sock& s, int event, int error);
// Collects a lookup's reply, to be posted once the table's lock is released.
void Enqueue(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The socket of an id, or null; takes the table's lock, which must not be held.
std::shared_ptr<Sock> Find(SOCKET id);
// The table's lock must be held.
SOCKET NewId();

// The watch (WinSockPoller.cpp); called with the socket's lock held.
void PostRead(Sock& s);
void MaybePostClose(Sock& s);
// Watches the socket for what it waits for now, in its window's thread's set.
void Rewatch(Sock& s);
// Takes the socket out of its set, to watch it in the set of hwnd's thread.
void MoveWatch(Sock& s, HWND hwnd);
void AfterReceive(Sock& s);
// Blocks the calling thread, without the sockets' locks, until one of fds
// is ready (revents filled), timeoutMs passes (negative: no limit), or the
// thread's waiter is signalled. Answers -WSAEINTR when one of socks was
// closed meanwhile, else 0. socks are the sockets of fds, none of their
// locks held; WSAENOTSOCK when one is closed already.
int BlockOn(const std::vector<std::shared_ptr<Sock>>& socks, std::vector<host::PollFd>& fds, int timeoutMs);
// One socket, its lock held, no time-out.
int BlockOn(SockLock& lock, short events);

// Lookups (WinSockLookups.cpp).
// The work answers 0 and fills the block, or a WSA error code.
using LookupWork = std::function<int(char* base, std::vector<char>* block)>;
HANDLE StartLookup(HWND hwnd, UINT msg, char* buf, int buflen, LookupWork work);
std::vector<char> HostBlock(char* base, const host::HostEntry& e);

}  // namespace platform::wsock::detail
