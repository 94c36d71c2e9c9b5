#pragma once
// The state that the socket layer's sources share: the socket table
// (WinSock.cpp, the API), the poller that posts notices (WinSockPoller.cpp)
// and the name lookups (WinSockLookups.cpp). Not for use outside
// src/platform/sockets.
//
// The state is never destroyed: the poller and lookup workers may outlive
// every static object at exit.
//
// Lock order: the socket table's lock (mu), then its post lock, then,
// through PostMessage, the window registry's and a thread queue's locks.
// Notices are collected under the table's lock and posted after it is
// released (TableLock), in the order collected; the post lock is taken
// before the table's lock is released and held while they are posted, so
// that a later batch never overtakes an earlier one. Nothing that holds the
// registry's or a queue's lock calls into the socket layer.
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
  bool readArmed = true;  // a receive has re-enabled FD_READ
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
};

struct Notice {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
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
  host::Waker waker;
  bool pollerRunning = false;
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

int Fail(int code);
// Collects a notice for the socket's window, when it selected the event.
void Post(const Sock& s, int event, int error);
// Collects a message to be posted once the table's lock is released.
void Enqueue(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The socket of an id, or null; the table's lock must be held.
std::shared_ptr<Sock> Find(SOCKET id);
SOCKET NewId();

// The poller (WinSockPoller.cpp); called with the table's lock held.
void PostRead(Sock& s);
void MaybePostClose(Sock& s);
void WakePoller();
void AfterReceive(Sock& s);
// Blocks the calling thread, without the table's lock, until one of fds is
// ready (revents filled), timeoutMs passes (negative: no limit), or the
// thread's waiter is signalled. Answers -WSAEINTR when one of socks was
// closed meanwhile, else 0. socks are the sockets of fds.
int BlockOn(TableLock& lock, const std::vector<std::shared_ptr<Sock>>& socks, std::vector<host::PollFd>& fds,
            int timeoutMs);
// One socket, no time-out.
int BlockOn(TableLock& lock, const std::shared_ptr<Sock>& k, short events);

// Lookups (WinSockLookups.cpp).
// The work answers 0 and fills the block, or a WSA error code.
using LookupWork = std::function<int(char* base, std::vector<char>* block)>;
HANDLE StartLookup(HWND hwnd, UINT msg, char* buf, int buflen, LookupWork work);
std::vector<char> HostBlock(char* base, const host::HostEntry& e);

}  // namespace platform::wsock::detail
