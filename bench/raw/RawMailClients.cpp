/*
 * Plain blocking clients for HTTP and POP3 on a loopback port. The HTTP one sends its request and
 * counts bytes until the server closes; the POP3 one sends a command only after the previous reply
 * is complete.
 */
#include "raw/RawMailClients.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace raw {
namespace {

int Connect(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  return fd;
}

class LineClient {
 public:
  explicit LineClient(int port) : m_fd(Connect(port)) {}
  ~LineClient() { ::close(m_fd); }
  LineClient(const LineClient&) = delete;
  LineClient& operator=(const LineClient&) = delete;
  std::string Ask(const std::string& command, bool multiLine) {
    if (!command.empty()) ::send(m_fd, command.data(), command.size(), 0);
    // A multi-line reply ends with a dot alone on its line, a single one at the first line break;
    // the ending is not returned.
    const char* end = multiLine ? "\r\n.\r\n" : "\r\n";
    for (;;) {
      size_t at = m_buffer.find(end);
      if (at != std::string::npos) {
        std::string reply = m_buffer.substr(0, at);
        // Bytes past the ending stay in the buffer for the next Ask.
        m_buffer.erase(0, at + std::strlen(end));
        return reply;
      }
      char chunk[4096];
      ssize_t r = ::recv(m_fd, chunk, sizeof chunk, 0);
      if (r <= 0) return {};
      m_buffer.append(chunk, static_cast<size_t>(r));
    }
  }

 private:
  int m_fd;
  std::string m_buffer;
};

}  // namespace

long PlainHttpGet(int port, const std::string& request) {
  int fd = Connect(port);
  ::send(fd, request.data(), request.size(), 0);
  char buffer[65536];
  long total = 0;
  // Headers count towards the total too.
  for (ssize_t r; (r = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) total += r;
  ::close(fd);
  return total;
}

void PlainPop3Check(int port, int messages) {
  LineClient c(port);
  // An empty command sends nothing and just reads the server's greeting.
  c.Ask("", false);
  c.Ask("USER alice\r\n", false);
  c.Ask("PASS secret\r\n", false);
  c.Ask("STAT\r\n", false);
  for (int i = 1; i <= messages; ++i) {
    // TOP with 0 lines asks for the headers alone.
    c.Ask("TOP " + std::to_string(i) + " 0\r\n", true);
    c.Ask("UIDL " + std::to_string(i) + "\r\n", false);
  }
  c.Ask("QUIT\r\n", false);
}

}  // namespace raw
