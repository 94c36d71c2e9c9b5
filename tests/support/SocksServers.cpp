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

sockaddr_in LoopbackAddress(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

bool Accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = LoopbackAddress(port);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

std::string MakeFolder(const char* stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) return {};
  return buf.data();
}

std::string DanteConfig(const std::string& folder, int port) {
  std::ostringstream c;
  c << "logoutput: " << folder << "/server.log\n"
    << "internal: 127.0.0.1 port = " << port << "\n"
    << "external: 127.0.0.1\n"
    << "clientmethod: none\n"
    << "socksmethod: none\n"
    << "client pass {\n  from: 127.0.0.1/32 to: 0.0.0.0/0\n}\n"
    << "socks pass {\n  from: 127.0.0.1/32 to: 0.0.0.0/0\n  command: connect bind udpassociate\n}\n"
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
    if (address == local && state == "0A") inode = "socket:[" + node + "]";
  }
  if (inode.empty()) return false;
  std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  DIR* dir = ::opendir(fds.c_str());
  if (!dir) return false;
  bool found = false;
  while (dirent* e = ::readdir(dir)) {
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
    const int port = kLowPortFirst + static_cast<int>(pick() % (kLowPortEnd - kLowPortFirst));
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = LoopbackAddress(port);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    if (free) return port;
  }
  return 0;
}

std::unique_ptr<SocksServer> SocksServer::StartDante(bool lowPort) {
  std::unique_ptr<SocksServer> s(new SocksServer);
  s->m_folder = MakeFolder("zel-dante");
  s->m_logFile = s->m_folder + "/server.log";
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    s->m_port = lowPort ? FreeLowLoopbackPort() : FreeLoopbackPort();
    std::string conf = s->m_folder + "/danted.conf";
    std::ofstream(conf) << DanteConfig(s->m_folder, s->m_port);
    std::string pid = s->m_folder + "/danted.pid";
    const char* argv[] = {"danted", "-f", conf.c_str(), "-p", pid.c_str(), "-N", "1", nullptr};
    if (s->Launch("/usr/sbin/danted", argv)) return s;
  }
  ADD_FAILURE() << "danted did not start: " << s->Log();
  return nullptr;
}

std::unique_ptr<SocksServer> SocksServer::StartMicroSocks(const std::string& user, const std::string& password,
                                                          bool lowPort) {
  std::unique_ptr<SocksServer> s(new SocksServer);
  s->m_folder = MakeFolder("zel-microsocks");
  s->m_logFile = s->m_folder + "/server.log";
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    s->m_port = lowPort ? FreeLowLoopbackPort() : FreeLoopbackPort();
    std::string port = std::to_string(s->m_port);
    const char* argv[] = {"microsocks", "-i", "127.0.0.1", "-p", port.c_str(), "-u", user.c_str(),
                          "-P", password.c_str(), nullptr};
    if (s->Launch("/usr/bin/microsocks", argv)) return s;
  }
  ADD_FAILURE() << "microsocks did not start: " << s->Log();
  return nullptr;
}

bool SocksServer::Launch(const std::string& program, const char* const* argv) {
  pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::setpgid(0, 0);
    int log = ::open(m_logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (log >= 0) {
      ::dup2(log, 1);
      ::dup2(log, 2);
    }
    ::execv(program.c_str(), const_cast<char* const*>(argv));
    ::_exit(127);
  }
  ::setpgid(pid, pid);
  m_pid = pid;
  // Wait until it accepts, or has ended (its port was taken meanwhile).
  for (int i = 0; i < 500; ++i) {
    if (Accepts(m_port) && ListensOn(pid, m_port)) return true;
    int status;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      m_pid = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Stop();
  return false;
}

void SocksServer::Stop() {
  if (m_pid <= 0) return;
  ::kill(-m_pid, SIGTERM);
  // The leader is waited for without being reaped, so that its id (the
  // group's) cannot be reused before the group's stragglers are killed.
  for (int i = 0; i < 250; ++i) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == m_pid)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(-m_pid, SIGKILL);
  int status;
  ::waitpid(m_pid, &status, 0);
  m_pid = -1;
}

SocksServer::~SocksServer() {
  Stop();
  std::error_code ignored;
  if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
}

std::string SocksServer::Log() const {
  std::ifstream in(m_logFile);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace testsupport
