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

#include "support/PeerServers.h"

namespace testsupport {

class SocksServer : public PeerProcess {
 public:
  // Null (with a gtest failure) when the server cannot be started.
  static std::unique_ptr<SocksServer> StartDante();
  static std::unique_ptr<SocksServer> StartMicroSocks(const std::string& user, const std::string& password);

 private:
  SocksServer() = default;
};

// A port on 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();

}  // namespace testsupport
