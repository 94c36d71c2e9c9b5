/*
 * Wraps blocking loopback TCP sockets for tests that play a peer by hand. Sockets come from
 * listening, connecting or accepting; frames are a 16-bit little-endian length followed by the
 * body, built by SendFrame and taken apart by ReadFrame. Failures show as an invalid socket, false
 * or short data, never as exceptions of their own.
 */
#include "support/RawPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace peertest {

// The old descriptor is closed first, and the source gives its own up so that only one object
// closes it.
RawSocket& RawSocket::operator=(RawSocket&& o) noexcept {
  Close();
  m_fd = o.m_fd;
  o.m_fd = -1;
  return *this;
}

void RawSocket::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

// Binding with port 0 lets the kernel choose a free port, which getsockname then reports.
RawSocket RawSocket::Listen(int* port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(fd, 64);
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  *port = ntohs(a.sin_port);
  return RawSocket(fd);
}

RawSocket RawSocket::ListenOn(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0) {
    ::close(fd);
    return RawSocket();
  }
  return RawSocket(fd);
}

RawSocket RawSocket::Connect(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return RawSocket();
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return RawSocket();
  }
  return RawSocket(fd);
}

RawSocket RawSocket::ConnectNonBlocking(int port) {
  // The connect normally ends in EINPROGRESS, so a valid result does not mean that the connection
  // is established.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  if (fd < 0) return RawSocket();
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  return RawSocket(fd);
}

RawSocket RawSocket::Accept(int ms) const {
  pollfd p{m_fd, POLLIN, 0};
  if (::poll(&p, 1, ms) <= 0) return RawSocket();
  return RawSocket(::accept(m_fd, nullptr, nullptr));
}

bool RawSocket::SendBytes(const std::vector<uint8_t>& b) const {
  // MSG_NOSIGNAL turns a write to a closed peer into false instead of a SIGPIPE that would end the
  // test program.
  return ::send(m_fd, b.data(), b.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(b.size());
}

bool RawSocket::SendFrame(const std::vector<uint8_t>& body) const {
  // Low byte first: a body of 300 bytes gets 0x2C, 0x01. The body must be at most 65535 bytes to
  // fit the length.
  std::vector<uint8_t> b = {static_cast<uint8_t>(body.size()), static_cast<uint8_t>(body.size() >> 8)};
  b.insert(b.end(), body.begin(), body.end());
  return SendBytes(b);
}

std::vector<uint8_t> RawSocket::Read(size_t n, int ms) const {
  std::vector<uint8_t> out;
  while (out.size() < n) {
    pollfd p{m_fd, POLLIN, 0};
    // The time applies to each wait, so data arriving in pieces can take longer in total.
    if (::poll(&p, 1, ms) <= 0) break;
    uint8_t buf[4096];
    // Never takes more than the bytes still wanted, so the next frame stays in the socket.
    ssize_t r = ::recv(m_fd, buf, std::min(sizeof buf, n - out.size()), 0);
    if (r <= 0) break;
    out.insert(out.end(), buf, buf + r);
  }
  return out;
}

std::vector<uint8_t> RawSocket::ReadFrame(int ms) const {
  std::vector<uint8_t> len = Read(2, ms);
  if (len.size() < 2) return {};
  return Read(static_cast<size_t>(len[0] | (len[1] << 8)), ms);
}

bool RawSocket::SeesClose(int ms) const {
  pollfd p{m_fd, POLLIN, 0};
  // Pending data is read and dropped, as the close shows only after it. A receive error counts as
  // closed too.
  while (::poll(&p, 1, ms) > 0) {
    uint8_t buf[256];
    ssize_t r = ::recv(m_fd, buf, sizeof buf, 0);
    if (r <= 0) return true;
  }
  return false;
}

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  // Lowest byte first: 0x12345678 becomes 78 56 34 12.
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  // Needs four bytes from at on. The cast keeps the top byte's shift unsigned.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

std::vector<uint8_t> HelloFrame(uint32_t uin, uint16_t version, int port) {
  std::vector<uint8_t> b = {0xFF};
  Put16(b, version);
  Put16(b, 0);
  Put32(b, 0);
  Put32(b, uin);
  Put32(b, 0x0100007F);
  Put32(b, 0x0100007F);
  b.push_back(4);
  Put32(b, static_cast<uint32_t>(port));
  return b;
}

int OpenDescriptors() {
  int n = 0;
  // F_GETFD fails only for numbers that are not open; descriptors from 4096 up are not counted.
  for (int fd = 0; fd < 4096; ++fd) n += ::fcntl(fd, F_GETFD) != -1;
  return n;
}

}  // namespace peertest
