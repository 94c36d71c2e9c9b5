#pragma once
// The process's end of the inter-program interfaces: its number among the
// user's processes, its listening socket, and one I/O thread (the hub).
//
// A connection this process opened (ConnectTo) is read by the threads that
// use it: the thread waiting for a reply reads it inside its own wait
// (WaitServing), and a conversation's connection is watched by its owner's
// wait while that thread is in its message loop (Watch). A request is
// written by the calling thread itself when nothing is queued before it;
// what the socket does not take at once is left to the hub.
//
// The hub accepts the connections other processes open to this one and
// reads their first request, which it hands straight to the window thread
// that serves it, as a message sent without waiting (RunOnWindowThreadLater),
// so the owner serves it from its loop and also while it waits in a send
// or a call of its own; the serving thread writes the answer itself. A
// conversation, once accepted, is read by the serving thread's own wait
// (ReadHere), like the client's end. While a thread waits for an answer
// from another process it serves what is sent to it and what its wait
// watches, so two processes calling each other, or a process calling its
// own service, complete. A peer stalled mid-frame holds up nobody.
//
// Both ends check the peer's user id (SO_PEERCRED) before reading a byte,
// and keep its process id.
// A malformed frame closes that connection only, as if the peer had died.
#include "platform/ipc/IpcFrame.h"
#include "platform/kernel/WinTypes.h"
#include "platform/kernel/WinWaiter.h"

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
  // The wait of the thread that waits for it (signalled once done).
  std::shared_ptr<platform::Waiter> waiter;
  // Called on the thread that read the reply, once done (for calls nobody
  // waits for).
  std::function<void(Pending&)> onDone;
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  // peer: the process id at the other end, from the socket's credentials;
  // byHub: the hub reads it (a connection another process opened).
  Connection(int fd, DWORD peer, bool byHub) : m_fd(fd), m_peer(peer), m_byHub(byHub), m_atHub(byHub) {}
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // frame gets every frame that is not a reply, on the thread that read it;
  // closed runs once when the peer closed, died or misbehaved (not after
  // Close). Set before anything can be read.
  void SetHandlers(std::function<void(Frame&&)> frame, std::function<void()> closed);

  void Send(std::uint8_t type, std::uint32_t serial, std::string body);
  void Reply(const Frame& request, std::string body) { Send(request.type | kFrameReply, request.serial, std::move(body)); }
  // Sends a request; the reply completes the answer (failed at once when
  // the connection is or gets closed).
  // A pending made by the caller may carry onDone.
  std::shared_ptr<Pending> Call(std::uint8_t type, std::string body, std::shared_ptr<Pending> pending = nullptr);
  // Stops waiting for a request's reply (a late one is dropped).
  void Forget(const std::shared_ptr<Pending>& pending);
  // Closes after everything queued has been written; no closed handler
  // follows.
  void Close();
  bool Closed();
  // The process at the other end, as the kernel tells it (never a claim of
  // the peer's): this process's own id when it called its own service, 0
  // when the kernel cannot name it.
  DWORD PeerProcessId() const { return m_peer; }
  // Ends the connection as if the peer had died (a malformed frame).
  void Drop();
  // Handles the frames read, one at a time and in order, after reading
  // what the socket holds (read false: only those read already). Any
  // thread; a frame's handler may read on.
  void Pump(bool read = true);
  // From now on the calling thread's wait watches this connection whenever
  // the thread waits for messages, until it ends.
  void Watch();
  // The hub reads it no more: the calling thread watches it from now on
  // (the thread that serves its requests).
  void ReadHere();

 private:
  friend class Hub;
  friend bool WaitServing(Connection& conn, Pending& pending, DWORD ms);
  bool ReadLocked();  // false: the peer closed or misbehaved; reads until the socket is empty
  void Handle(Frame&& frame);
  bool WriteLocked();  // false: the peer is gone
  void QueueLocked(std::string header, std::string body);
  void ShutLocked();
  void Finish(bool notify);
  bool Finished();

  std::mutex m_mutex;
  const int m_fd;
  const DWORD m_peer;
  bool m_byHub;             // the hub reads it
  bool m_atHub;             // in the hub's list (read there, or written there)
  DWORD m_watcher = 0;      // the thread whose wait watches it
  std::string m_in;
  std::deque<Frame> m_frames;  // read, not yet handled
  bool m_ended = false;     // the peer closed or misbehaved; handled once m_frames is empty
  std::string m_out;
  bool m_closing = false;  // Close was asked
  bool m_shut = false;     // our side shut down, draining until the peer closes
  bool m_finished = false;
  std::uint32_t m_nextSerial = 1;
  std::map<std::uint32_t, std::shared_ptr<Pending>> m_pending;
  std::function<void(Frame&&)> m_onFrame;
  std::function<void()> m_onClose;
  platform::WatchId m_watch = 0;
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
  // The handler of first frames of type on incoming connections (on the
  // hub's thread: it may not wait).
  void SetRequestHandler(std::uint8_t type, std::function<void(const std::shared_ptr<Connection>&, Frame&&)> handler);

 private:
  Hub() = default;
  bool Start(std::string* error);
  void Loop();
  void Accept();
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

// Waits until pending, a request on conn, is done or ms have passed on the
// platform clock (INFINITE: no limit), reading conn and serving meanwhile
// the messages sent to this thread and the descriptors its wait watches
// (its conversations among them). Answers whether it is done.
bool WaitServing(Connection& conn, Pending& pending, DWORD ms);
// Runs job(true) on the thread that owns hwnd, from any thread, without
// waiting: queued as a message sent to it, in order with what else is sent
// to that thread. job(false) runs instead when the window goes first (at
// once, on the calling thread, when it is gone already).
void RunOnWindowThreadLater(HWND hwnd, std::function<void(bool ran)> job);
// The window procedure answer for the message RunOnWindowThreadLater sends;
// a window used with it passes its messages here first (true: handled).
bool HandleRunMessage(UINT message, LPARAM lParam);

// Tests: pretend the peer of every connection has this user id (-1: real).
void SetPeerUidForTest(long uid);

}  // namespace platform::ipc
