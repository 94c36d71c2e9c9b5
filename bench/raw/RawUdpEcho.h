#pragma once
// A UDP echo on 127.0.0.1 written with plain system calls: its thread
// blocks in poll for each datagram and sends it back to its sender, as a
// server outside the program's own libraries waits.
#include <atomic>
#include <cstdint>
#include <thread>

namespace bench {

class RawUdpEcho {
 public:
  RawUdpEcho();
  ~RawUdpEcho();
  RawUdpEcho(const RawUdpEcho&) = delete;
  RawUdpEcho& operator=(const RawUdpEcho&) = delete;

  // The port it is bound to, in host order.
  std::uint16_t Port() const { return m_port; }
  void Start();

 private:
  void Run();

  int m_fd;
  std::uint16_t m_port = 0;
  std::atomic<bool> m_running{true};
  std::thread m_thread;
};

}  // namespace bench
