#pragma once
// The state that the socket layer's sources share: the socket table
// (WinSock.cpp, the API), the poller that posts notices (WinSockPoller.cpp)
// and the name lookups (WinSockLookups.cpp). Not for use outside
// src/platform/sockets.
//
// The state is never destroyed: the poller and lookup workers may outlive
// every static object at exit.
#include "platform/sockets/WinSock.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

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
  std::condition_variable holdCv;
  int finished = 0;
};

SocketTable& Sockets();

int Fail(int code);
void Post(const Sock& s, int event, int error);
// The socket of an id, or null; the table's lock must be held.
std::shared_ptr<Sock> Find(SOCKET id);
SOCKET NewId();

// The poller (WinSockPoller.cpp); called with the table's lock held.
void PostRead(Sock& s);
void MaybePostClose(Sock& s);
void WakePoller();
void AfterReceive(Sock& s);
// Waits, without the lock, until a blocking socket is ready.
bool WaitReady(int fd, short events);

// Lookups (WinSockLookups.cpp).
// The work answers 0 and fills the block, or a WSA error code.
using LookupWork = std::function<int(char* base, std::vector<char>* block)>;
HANDLE StartLookup(HWND hwnd, UINT msg, char* buf, int buflen, LookupWork work);
std::vector<char> HostBlock(char* base, const host::HostEntry& e);

}  // namespace platform::wsock::detail
