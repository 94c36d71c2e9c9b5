/*
 * Echoes datagrams on a loopback socket: the constructor binds it, Start runs the receive loop on
 * a thread, and the destructor ends that loop before closing the descriptor it reads.
 */
#include "raw/RawUdpEcho.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

RawUdpEcho::RawUdpEcho() : m_fd(::socket(AF_INET, SOCK_DGRAM, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // The bind left the port at zero, so the kernel chose one; getsockname fetches it.
  socklen_t length = sizeof address;
  ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
  m_port = ntohs(address.sin_port);
}

RawUdpEcho::~RawUdpEcho() {
  m_running = false;
  if (m_thread.joinable()) m_thread.join();
  ::close(m_fd);
}

void RawUdpEcho::Start() { m_thread = std::thread([this] { Run(); }); }

void RawUdpEcho::Run() {
  char buffer[2048];
  while (m_running) {
    pollfd ready{m_fd, POLLIN, 0};
    // The 20 ms limit makes an idle loop look at m_running again, so the destructor's join can
    // return.
    if (::poll(&ready, 1, 20) <= 0) continue;
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &length);
    if (n > 0) ::sendto(m_fd, buffer, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), length);
  }
}

}  // namespace bench
