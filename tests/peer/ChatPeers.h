#pragma once
// Raw chat peers for the chat window's tests: the chat's frames and stream
// written from the protocol's tables alone, on plain host sockets, and a
// loop that serves the window's messages while a peer waits for bytes.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/RawPeer.h"

namespace chattest {

using Bytes = std::vector<uint8_t>;

inline void PutString(Bytes& b, const std::string& s) {
  peertest::Put16(b, static_cast<uint16_t>(s.size() + 1));
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}

inline void PutBigEndianPort(Bytes& b, int port) {
  b.push_back(static_cast<uint8_t>(port >> 8));
  b.push_back(static_cast<uint8_t>(port));
}

// The chat hello a joiner sends.
inline Bytes Hello(uint32_t uin, const std::string& name, int port, int level = 100, int32_t version = -4,
                   uint32_t text = 0xFFFFFF, uint32_t back = 0) {
  Bytes b;
  peertest::Put32(b, static_cast<uint32_t>(level));
  peertest::Put32(b, static_cast<uint32_t>(version));
  peertest::Put32(b, uin);
  PutString(b, name);
  PutBigEndianPort(b, port);
  peertest::Put32(b, text);
  peertest::Put32(b, back);
  b.push_back(0);
  return b;
}

inline constexpr uint32_t kLoopback = 0x0100007F;  // 127.0.0.1 in network order, as stored

inline void PutDetails(Bytes& b, int sessionPort, int secondPort = 0, int height = 12, uint32_t effects = 0,
                       const std::string& face = "Arial") {
  peertest::Put16(b, 4);
  peertest::Put16(b, 0);
  peertest::Put32(b, static_cast<uint32_t>(sessionPort));
  peertest::Put32(b, kLoopback);
  peertest::Put32(b, kLoopback);
  b.push_back(4);
  peertest::Put16(b, static_cast<uint16_t>(secondPort));
  peertest::Put32(b, static_cast<uint32_t>(height));
  peertest::Put32(b, effects);
  PutString(b, face);
  b.push_back(0);
  b.push_back(0);
}

inline Bytes Details(int sessionPort, int secondPort = 0) {
  Bytes b;
  PutDetails(b, sessionPort, secondPort);
  return b;
}

struct Entry {
  uint32_t uin;
  int port;
};

// A host's or member's reply to a version 4 joiner, with full entries.
inline Bytes Reply(uint32_t uin, const std::string& name, int sessionPort, const std::vector<Entry>& entries) {
  Bytes b;
  peertest::Put32(b, 100);
  peertest::Put32(b, uin);
  PutString(b, name);
  peertest::Put32(b, 0x00FF00);
  peertest::Put32(b, 0);
  PutDetails(b, sessionPort);
  b.push_back(static_cast<uint8_t>(entries.size()));
  for (const Entry& e : entries) {
    peertest::Put16(b, 4);
    peertest::Put16(b, 0);
    peertest::Put32(b, static_cast<uint32_t>(e.port));
    peertest::Put32(b, e.uin);
    peertest::Put32(b, kLoopback);
    peertest::Put32(b, kLoopback);
    b.push_back(4);
    peertest::Put16(b, static_cast<uint16_t>(e.port));
    peertest::Put16(b, 0);
    peertest::Put32(b, 100);
  }
  return b;
}

// A raw peer's end of a link, read while the window's messages are served.
class PeerEnd {
 public:
  PeerEnd() = default;
  explicit PeerEnd(peertest::RawSocket s) : m_socket(std::move(s)) {}
  peertest::RawSocket& Socket() { return m_socket; }
  bool Valid() const { return m_socket.Valid(); }

  // Takes what has come without waiting; false once the other side closed.
  bool Fill() {
    for (;;) {
      Bytes more = m_socket.Read(4096, 0);
      if (more.empty()) return true;
      m_got.insert(m_got.end(), more.begin(), more.end());
    }
  }
  bool HasFrame() const {
    return m_got.size() >= 2 && m_got.size() >= 2 + static_cast<size_t>(m_got[0] | (m_got[1] << 8));
  }
  Bytes TakeFrame() {
    size_t n = static_cast<size_t>(m_got[0] | (m_got[1] << 8));
    Bytes frame(m_got.begin() + 2, m_got.begin() + 2 + static_cast<long>(n));
    m_got.erase(m_got.begin(), m_got.begin() + 2 + static_cast<long>(n));
    return frame;
  }
  Bytes TakeAll() {
    Bytes all;
    all.swap(m_got);
    return all;
  }
  const Bytes& Got() const { return m_got; }

 private:
  peertest::RawSocket m_socket;
  Bytes m_got;
};

}  // namespace chattest
