#pragma once
// SOCKS proxies for tests, on 127.0.0.1 at free ports, each with its
// configuration in a temporary folder; stopped (with all their processes)
// when the object goes.
//   Dante: SOCKS4 and SOCKS5 without authentication; CONNECT, BIND and UDP
//          ASSOCIATE from 127.0.0.1, replies to 127.0.0.1.
//   MicroSocks: SOCKS5 CONNECT with a user name and password.
#include <memory>
#include <string>
#include <sys/types.h>

namespace testsupport {

class SocksServer {
 public:
  // Null (with a gtest failure) when the server cannot be started.
  static std::unique_ptr<SocksServer> StartDante();
  static std::unique_ptr<SocksServer> StartMicroSocks(const std::string& user, const std::string& password);

  ~SocksServer();
  SocksServer(const SocksServer&) = delete;
  SocksServer& operator=(const SocksServer&) = delete;

  int Port() const { return m_port; }
  const std::string& Folder() const { return m_folder; }
  // The server's own log, for failure messages.
  std::string Log() const;

 private:
  SocksServer() = default;
  bool Launch(const std::string& program, const char* const* argv);
  void Stop();

  std::string m_folder;
  std::string m_logFile;
  int m_port = 0;
  pid_t m_pid = -1;
};

// A port on 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();

}  // namespace testsupport
