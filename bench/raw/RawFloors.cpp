/*
 * Measures the least time that message round trips between threads and a bulk copy take over
 * loopback sockets. Threads pass messages through Handoff, a locked buffer with an eventfd, so
 * that one poll can watch both a queue and a socket. In the round-trip functions the caller sends
 * one message, waits for its answer and only then sends the next. They stop their threads in a
 * fixed order: clear running, wake whoever may be blocked, join, and close the sockets last.
 */
#include "raw/RawFloors.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

double MicrosSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Adds one to the eventfd's counter, which makes it readable for poll.
void Signal(int fd) {
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
}

// Reading sets the counter back to zero, so several signals become a single wake-up. With the
// counter at zero this blocks, because the eventfd is not made non-blocking.
void Drain(int fd) {
  std::uint64_t count;
  [[maybe_unused]] ssize_t n = ::read(fd, &count, sizeof count);
}

// Waits as the program's threads do: poll without blocking for up to
// 100 microseconds, then block. Answers poll's answer.
int Wait(pollfd* fds, nfds_t n) {
  constexpr auto kSpin = std::chrono::microseconds(100);
  const auto end = Clock::now() + kSpin;
  // Polls at least once, even if the time is already up. An error is returned like a ready
  // descriptor, so callers check for a negative answer.
  do {
    const int r = ::poll(fds, n, 0);
    if (r != 0) return r;
  } while (Clock::now() < end);
  return ::poll(fds, n, -1);
}

void WaitFor(int fd) {
  pollfd p{fd, POLLIN, 0};
  // Tries again when poll fails, as when a signal interrupts it. The eventfd stays readable
  // afterwards; the caller's Take resets it.
  while (Wait(&p, 1) < 0) {
  }
}

sockaddr_in Loopback(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  return a;
}

std::uint16_t PortOf(int fd) {
  sockaddr_in a{};
  socklen_t length = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  return ntohs(a.sin_port);
}

// One message handed from a thread to another, with the eventfd that wakes
// the receiver.
struct Handoff {
  // Holds a single message: a second Put before the Take would replace the first. The
  // one-at-a-time round trips keep that from happening.
  int wake = ::eventfd(0, EFD_CLOEXEC);
  std::mutex mutex;
  std::vector<char> bytes;
  ~Handoff() { ::close(wake); }
  void Put(const char* data, std::size_t n) {
    {
      // The bytes are in place before the signal, so a woken receiver finds them, and the lock is
      // already released by then.
      std::lock_guard<std::mutex> lock(mutex);
      bytes.assign(data, data + n);
    }
    Signal(wake);
  }
  std::vector<char> Take() {
    // Drained before locking: blocking here with the mutex held would keep Put from ever storing a
    // message. A wake-up without a Put gives an empty vector.
    Drain(wake);
    std::lock_guard<std::mutex> lock(mutex);
    return std::move(bytes);
  }
};

bool WriteAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    // With MSG_NOSIGNAL a link closed by the far end gives an error here instead of a SIGPIPE that
    // would end the process.
    const ssize_t k = ::send(fd, data, n, MSG_NOSIGNAL);
    if (k <= 0) return false;
    data += k;
    n -= static_cast<std::size_t>(k);
  }
  return true;
}

bool ReadAll(int fd, char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t k = ::recv(fd, data, n, 0);
    if (k <= 0) return false;
    data += k;
    n -= static_cast<std::size_t>(k);
  }
  return true;
}

// A frame on the link: its length in four bytes, then its bytes.
bool SendFrame(int fd, const std::vector<char>& frame) {
  const std::uint32_t n = static_cast<std::uint32_t>(frame.size());
  // Length and bytes go into one buffer, so that a 300-byte frame is handed over as 304 bytes
  // together and not as two small writes.
  std::vector<char> out(reinterpret_cast<const char*>(&n), reinterpret_cast<const char*>(&n) + 4);
  out.insert(out.end(), frame.begin(), frame.end());
  return WriteAll(fd, out.data(), out.size());
}

bool ReadFrame(int fd, std::vector<char>* frame) {
  std::uint32_t n = 0;
  if (!ReadAll(fd, reinterpret_cast<char*>(&n), 4)) return false;
  frame->resize(n);
  return ReadAll(fd, frame->data(), n);
}

// A sockets thread: frames handed to it go out on its link, frames that
// come in are handed to its user interface.
void SocketsLoop(int link, Handoff& out, Handoff& in, const std::atomic<bool>& running) {
  pollfd p[2] = {{out.wake, POLLIN, 0}, {link, POLLIN, 0}};
  std::vector<char> frame;
  while (running) {
    if (Wait(p, 2) <= 0) continue;
    if (p[0].revents & POLLIN) {
      std::vector<char> next = out.Take();
      // running is looked at again because the wake-up at shutdown carries no message to send.
      if (!running || !SendFrame(link, next)) return;
    }
    // A hang-up also leads to ReadFrame, whose failure ends the thread once the link is shut down.
    if (p[1].revents & (POLLIN | POLLHUP)) {
      if (!ReadFrame(link, &frame)) return;
      in.Put(frame.data(), frame.size());
    }
  }
}

void Connected(int* a, int* b) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(0);
  ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener, 1);
  // The connection completes in the listener's backlog, so one thread can connect first and accept
  // afterwards.
  address = Loopback(PortOf(listener));
  *a = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ::connect(*a, reinterpret_cast<sockaddr*>(&address), sizeof address);
  *b = ::accept(listener, nullptr, nullptr);
  ::close(listener);
  const int on = 1;
  // Without TCP_NODELAY small frames could be held back to be merged with later ones, and the
  // times would show that delay.
  for (int fd : {*a, *b}) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

// The first byte marks a datagram: 'M' message, 'K' acknowledgement from the server, 'E' event,
// 'A' acknowledgement from the client. datagram must be from 1 to 2,048, the size of the buffers
// that receive it.
std::vector<double> BareSessionRoundTrips(int count, std::size_t datagram) {
  const int server = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(0);
  ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address);
  const std::uint16_t serverPort = PortOf(server);
  std::atomic<bool> running{true};
  // The server answers a datagram with an acknowledgement and the event;
  // an acknowledgement from the client needs no answer.
  std::thread echo([&] {
    char buffer[2048];
    while (running) {
      pollfd p{server, POLLIN, 0};
      // The timeout of 20 ms lets this thread notice that running was cleared, as nothing wakes it
      // at the end.
      if (::poll(&p, 1, 20) <= 0) continue;
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const ssize_t n = ::recvfrom(server, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
      if (n <= 0 || buffer[0] == 'A') continue;
      buffer[0] = 'K';
      ::sendto(server, buffer, 16, 0, reinterpret_cast<sockaddr*>(&from), length);
      buffer[0] = 'E';
      ::sendto(server, buffer, static_cast<std::size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), length);
    }
  });
  const int client = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  address = Loopback(serverPort);
  ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
  Handoff toSession, toCaller;
  std::thread session([&] {
    pollfd p[2] = {{toSession.wake, POLLIN, 0}, {client, POLLIN, 0}};
    char buffer[2048];
    while (running) {
      if (Wait(p, 2) <= 0) continue;
      if (p[0].revents & POLLIN) {
        std::vector<char> out = toSession.Take();
        if (!running) return;
        ::send(client, out.data(), out.size(), 0);
      }
      if (p[1].revents & POLLIN) {
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        // The server's 'K' is read and dropped; only the event completes a round trip.
        if (n <= 0 || buffer[0] != 'E') continue;
        const char ack[16] = {'A'};
        ::send(client, ack, sizeof ack, 0);
        toCaller.Put(buffer, static_cast<std::size_t>(n));
      }
    }
  });
  std::vector<char> message(datagram, 'x');
  message[0] = 'M';
  std::vector<double> micros;
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    toSession.Put(message.data(), message.size());
    WaitFor(toCaller.wake);
    toCaller.Take();
    micros.push_back(MicrosSince(start));
  }
  // Cleared before the signal, so that the session thread sees it when it wakes and leaves without
  // sending.
  running = false;
  Signal(toSession.wake);
  session.join();
  echo.join();
  ::close(client);
  ::close(server);
  return micros;
}

std::vector<double> BarePeerRoundTrips(int count, std::size_t frame) {
  int linkA = -1, linkB = -1;
  Connected(&linkA, &linkB);
  std::atomic<bool> running{true};
  // A message goes through aOut, linkA, linkB and bIn to uiB, and its answer through bOut, linkB,
  // linkA and aIn.
  Handoff aOut, aIn, bOut, bIn;
  std::thread socketsA([&] { SocketsLoop(linkA, aOut, aIn, running); });
  std::thread socketsB([&] { SocketsLoop(linkB, bOut, bIn, running); });
  // The far side's user interface answers each frame with one of its size.
  std::thread uiB([&] {
    while (running) {
      WaitFor(bIn.wake);
      std::vector<char> got = bIn.Take();
      if (!running) return;
      bOut.Put(got.data(), got.size());
    }
  });
  std::vector<char> message(frame, 'x');
  std::vector<double> micros;
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    aOut.Put(message.data(), message.size());
    WaitFor(aIn.wake);
    aIn.Take();
    micros.push_back(MicrosSince(start));
  }
  // The signals release threads waiting on a Handoff, and the shutdowns below release a sockets
  // thread that is inside a read or a send.
  running = false;
  Signal(bIn.wake);
  Signal(aOut.wake);
  Signal(bOut.wake);
  ::shutdown(linkA, SHUT_RDWR);
  ::shutdown(linkB, SHUT_RDWR);
  uiB.join();
  socketsA.join();
  socketsB.join();
  ::close(linkA);
  ::close(linkB);
  return micros;
}

double PlainCopySeconds(std::size_t bytes) {
  int sender = -1, receiver = -1;
  Connected(&sender, &receiver);
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  std::thread sink([&] {
    std::vector<char> block(kBlock);
    std::size_t got = 0;
    while (got < bytes) {
      // The limit makes the last read fit: 2,621,440 bytes are at most 1,048,576 twice and then
      // 524,288.
      const ssize_t n = ::recv(receiver, block.data(), std::min(kBlock, bytes - got), 0);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    const char done = 1;
    WriteAll(receiver, &done, 1);
  });
  std::vector<char> block(kBlock, 'y');
  const auto start = Clock::now();
  for (std::size_t sent = 0; sent < bytes;) {
    const std::size_t n = std::min(kBlock, bytes - sent);
    if (!WriteAll(sender, block.data(), n)) break;
    sent += n;
  }
  char done = 0;
  // Waits for the sink's byte, because a finished send only means that the system has taken the
  // data, not that the far end has read it.
  ReadAll(sender, &done, 1);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  sink.join();
  ::close(sender);
  ::close(receiver);
  return seconds;
}

}  // namespace bench
