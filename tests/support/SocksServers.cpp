/*
 * Starts danted or microsocks as a child on a loopback port and retries with a new port when the
 * launch fails. The port helpers find a port by binding a socket and closing it again, so another
 * process can take the port before the server binds it; that is why each attempt picks afresh.
 * ListensOn answers from /proc whether a given process holds the listening socket on a port.
 */
#include "support/SocksServers.h"

#include <cstdio>

#include <dirent.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {
namespace {

constexpr int kAttempts = 5;

// Port and address go in network byte order; port 0 leaves the choice to the kernel at bind.
sockaddr_in LoopbackAddress(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

std::string DanteConfig(const std::string& folder, int port) {
  std::ostringstream c;
  c << "logoutput: " << folder << "/server.log\n"
    << "internal: 127.0.0.1 port = " << port << "\n"
    << "external: 127.0.0.1\n"
    << "clientmethod: none\n"
    << "socksmethod: none\n"
    << "client pass {\n  from: 127.0.0.1/32 to: 0.0.0.0/0\n}\n"
    << "socks pass {\n  from: 127.0.0.1/32 to: 0.0.0.0/0\n  command: connect bind udpassociate\n  log: connect\n}\n"
    << "socks pass {\n  from: 0.0.0.0/0 to: 0.0.0.0/0\n  command: bindreply udpreply\n}\n";
  return c.str();
}

}  // namespace

// The listening socket on 127.0.0.1:port is one of pid's descriptors (so a
// test that took the port meanwhile is not mistaken for the server).
bool ListensOn(pid_t pid, int port) {
  std::ifstream tcp("/proc/net/tcp");
  std::string line;
  char local[32];
  std::snprintf(local, sizeof local, "0100007F:%04X", static_cast<unsigned>(port));
  std::string inode;
  while (std::getline(tcp, line)) {
    std::istringstream fields(line);
    std::string slot, address, remote, state, queues, timer, retransmits, uid, timeout, node;
    fields >> slot >> address >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> node;
    // State 0A is a listening socket, and the tenth field is its inode. Inode 12345 becomes
    // socket:[12345], the same text that the descriptor links under /proc/pid/fd hold.
    if (address == local && state == "0A") inode = "socket:[" + node + "]";
  }
  if (inode.empty()) return false;
  std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  DIR* dir = ::opendir(fds.c_str());
  // The folder cannot be opened when the process has gone or belongs to another user; both count
  // as not listening.
  if (!dir) return false;
  bool found = false;
  while (dirent* e = ::readdir(dir)) {
    // readlink writes no terminator. The zeroed buffer, with one byte held back from the size,
    // keeps target a valid string. Entries that are no links, such as "." and "..", fail the call
    // and are passed over.
    char target[64] = {};
    std::string link = fds + "/" + e->d_name;
    if (::readlink(link.c_str(), target, sizeof target - 1) > 0 && inode == target) found = true;
  }
  ::closedir(dir);
  return found;
}

constexpr int kLowPortFirst = 20000;
constexpr int kLowPortEnd = 32768;

int FreeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // After binding port 0, getsockname tells which port the kernel chose. If either call fails,
  // port stays 0.
  sockaddr_in a = LoopbackAddress(0);
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

int FreeLowLoopbackPort() {
  // Ports the system hands out start at 32768: pick one below and try it.
  static std::minstd_rand pick(static_cast<unsigned>(::getpid()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The remainder lies in 0 to 12767, so the port lies in 20000 to 32767. Seeding with the
    // process id lets test processes running side by side try different sequences.
    const int port = kLowPortFirst + static_cast<int>(pick() % (kLowPortEnd - kLowPortFirst));
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = LoopbackAddress(port);
    // The bind itself is the test: it fails when the port is in use.
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    if (free) return port;
  }
  // 0 means that a hundred picks were all refused.
  return 0;
}

std::unique_ptr<SocksServer> SocksServer::StartDante(bool lowPort) {
  std::unique_ptr<SocksServer> s(new SocksServer);
  if (!s->MakeFolder("zel-dante")) return nullptr;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    s->m_port = lowPort ? FreeLowLoopbackPort() : FreeLoopbackPort();
    std::string conf = s->m_folder + "/danted.conf";
    // The port is part of the configuration, so the file is rewritten for each attempt. The
    // temporary stream closes at the end of this statement, which puts the whole text on disk
    // before danted is launched.
    std::ofstream(conf) << DanteConfig(s->m_folder, s->m_port);
    std::string pid = s->m_folder + "/danted.pid";
    if (s->Launch({"/usr/sbin/danted", "-f", conf, "-p", pid, "-N", "1"})) return s;
  }
  ADD_FAILURE() << "danted did not start: " << s->Log();
  return nullptr;
}

std::unique_ptr<SocksServer> SocksServer::StartMicroSocks(const std::string& user, const std::string& password,
                                                          bool lowPort) {
  std::unique_ptr<SocksServer> s(new SocksServer);
  if (!s->MakeFolder("zel-microsocks")) return nullptr;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    s->m_port = lowPort ? FreeLowLoopbackPort() : FreeLoopbackPort();
    std::string port = std::to_string(s->m_port);
    // Port, user name and password all go on the command line, so there is no configuration file
    // to write here.
    if (s->Launch({"/usr/bin/microsocks", "-i", "127.0.0.1", "-p", port, "-u", user, "-P", password})) return s;
  }
  ADD_FAILURE() << "microsocks did not start: " << s->Log();
  return nullptr;
}

}  // namespace testsupport
