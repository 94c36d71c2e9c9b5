#pragma once
// The process's end of the inter-program interfaces: its number among the
// user's processes, its listening socket, and one I/O thread that owns every
// socket (so that a peer stalled mid-frame holds up nobody).
//
// Work for a thread of this process (a DDE callback, a WM_COPYDATA for one
// of its windows) is handed to it as a message sent from a helper thread, so
// the owner serves it from its loop and also while it waits in a send of its
// own. A thread that waits for an answer from another process (WaitServing)
// waits the same way, sending to a helper that returns once the answer is in
// or the time is up on the platform clock; while it waits it serves what is
// sent to it, so two processes calling each other, or a process calling its
// own service, complete.
//
// Both ends check the peer's user id (SO_PEERCRED) before reading a byte,
// and keep its process id.
// A malformed frame closes that connection only, as if the peer had died.
#include "platform/ipc/IpcFrame.h"
#include "platform/kernel/WinTypes.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::ipc {

// One request awaiting its reply.
struct Pending {
  std::mutex mutex;
  bool done = false;
  bool ok = false;  // false: the connection closed first
  Frame reply;
  HWND waker = nullptr;
  // Called on the I/O thread once done (for calls nobody waits for).
  std::function<void(Pending&)> onDone;
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  // peer: the process id at the other end, from the socket's credentials.
  Connection(int fd, DWORD peer) : m_fd(fd), m_peer(peer) {}
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Both run on the I/O thread. onFrame gets every frame that is not a
  // reply; onClose runs once when the peer closed, died or misbehaved (not
  // after Close).
  std::function<void(Frame&&)> onFrame;
  std::function<void()> onClose;

  void Send(std::uint8_t type, std::uint32_t serial, std::string body);
  void Reply(const Frame& request, std::string body) { Send(request.type | kFrameReply, request.serial, std::move(body)); }
  // Sends a request; the reply completes the answer (failed at once when
  // the connection is or gets closed).
  // A pending made by the caller may carry onDone.
  std::shared_ptr<Pending> Call(std::uint8_t type, std::string body, std::shared_ptr<Pending> pending = nullptr);
  // Stops waiting for a request's reply (a late one is dropped).
  void Forget(const std::shared_ptr<Pending>& pending);
  // Closes after everything queued has been written; no onClose follows.
  void Close();
  bool Closed();
  // The process at the other end, as the kernel tells it (never a claim of
  // the peer's): this process's own id when it called its own service, 0
  // when the kernel cannot name it.
  DWORD PeerProcessId() const { return m_peer; }
  // Runs jobs one at a time, in order, on helper threads.
  void Deliver(std::function<void()> job);
  // Ends the connection as if the peer had died (a malformed frame).
  void Drop();

 private:
  friend class Hub;
  bool ReadSome();   // false: closed
  bool WriteSome();  // false: closed
  void Finish(bool notify);

  std::mutex m_mutex;
  int m_fd;
  const DWORD m_peer;
  std::string m_in;
  std::string m_out;
  bool m_closing = false;  // Close was asked
  bool m_shut = false;     // our side shut down, draining until the peer closes
  bool m_finished = false;
  std::uint32_t m_nextSerial = 1;
  std::map<std::uint32_t, std::shared_ptr<Pending>> m_pending;
  std::deque<std::function<void()>> m_jobs;
  bool m_delivering = false;
};

class Hub {
 public:
  // The process's hub, joined on first use; null (with a reason) when the
  // folder is unsafe or no number is free.
  static Hub* Get(std::string* error = nullptr);
  // The hub when already joined, else null.
  static Hub* Joined();

  std::uint8_t Number() const { return m_number; }
  const std::string& Folder() const { return m_folder; }
  std::vector<std::uint8_t> Peers();  // live processes, this one included
  // A connection to process n; null when it is gone or refuses.
  std::shared_ptr<Connection> ConnectTo(std::uint8_t n);
  // The handler of first frames of type on incoming connections (I/O thread).
  void SetRequestHandler(std::uint8_t type, std::function<void(const std::shared_ptr<Connection>&, Frame&&)> handler);

 private:
  Hub() = default;
  bool Start(std::string* error);
  void Loop();
  void Add(const std::shared_ptr<Connection>& conn);
  void Wake();
  void Dispatch(const std::shared_ptr<Connection>& conn, Frame&& frame);
  friend class Connection;

  std::string m_folder;
  std::uint8_t m_number = 0;
  int m_lockFd = -1;
  int m_listenFd = -1;
  int m_wakeFd = -1;
  std::mutex m_mutex;
  std::vector<std::shared_ptr<Connection>> m_conns;
  std::map<std::uint8_t, std::function<void(const std::shared_ptr<Connection>&, Frame&&)>> m_handlers;
};

// Waits until pending is done or ms have passed on the platform clock
// (INFINITE: no limit), serving the messages sent to this thread meanwhile.
// Answers whether it is done.
bool WaitServing(Pending& pending, DWORD ms);
// Runs job on a helper thread.
void RunOnHelper(std::function<void()> job);
// Runs fn on the thread that owns hwnd (from a helper or any other thread:
// blocks until it has run); false when the window is gone.
bool RunOnWindowThread(HWND hwnd, const std::function<void()>& fn);
// The window procedure answer for the message RunOnWindowThread sends; a
// window used with it passes its messages here first (true: handled).
bool HandleRunMessage(UINT message, LPARAM lParam);

// Tests: pretend the peer of every connection has this user id (-1: real).
void SetPeerUidForTest(long uid);

}  // namespace platform::ipc
