#pragma once
// A scripted peer on plain host sockets (127.0.0.1 only): it listens or
// connects, reads and writes frames byte for byte, and misbehaves on demand.
// Kept apart from the Windows Sockets names (RawPeer.cpp).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace peertest {

class RawSocket {
 public:
  RawSocket() = default;
  explicit RawSocket(int fd) : m_fd(fd) {}
  RawSocket(RawSocket&& o) noexcept : m_fd(o.m_fd) { o.m_fd = -1; }
  RawSocket& operator=(RawSocket&& o) noexcept;
  ~RawSocket() { Close(); }
  void Close();
  int Fd() const { return m_fd; }
  bool Valid() const { return m_fd >= 0; }

  static RawSocket Listen(int* port);
  // On 127.0.0.1:port; invalid when it is taken.
  static RawSocket ListenOn(int port);
  static RawSocket Connect(int port);
  // Starts a connection without waiting for it.
  static RawSocket ConnectNonBlocking(int port);
  // Gives up the descriptor without closing it.
  int Release() {
    int fd = m_fd;
    m_fd = -1;
    return fd;
  }
  RawSocket Accept(int ms) const;
  bool SendBytes(const std::vector<uint8_t>& b) const;
  bool SendFrame(const std::vector<uint8_t>& body) const;
  // n bytes, or fewer when the time runs out or the peer closes.
  std::vector<uint8_t> Read(std::size_t n, int ms) const;
  // One frame's body; empty when none came.
  std::vector<uint8_t> ReadFrame(int ms) const;
  // True when the other side closed (read gives 0) within the time.
  bool SeesClose(int ms) const;

 private:
  int m_fd = -1;
};

void Put32(std::vector<uint8_t>& b, uint32_t v);
void Put16(std::vector<uint8_t>& b, uint16_t v);
uint32_t Get32(const std::vector<uint8_t>& b, std::size_t at);
// The 26-byte hello of a peer of that UIN and version.
std::vector<uint8_t> HelloFrame(uint32_t uin, uint16_t version, int port = 0);
// The number of descriptors the process holds.
int OpenDescriptors();

}  // namespace peertest
