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
  // Null (with a gtest failure) when the server cannot be started. With
  // lowPort its port lies below 32768 (where settings allow no more).
  static std::unique_ptr<SocksServer> StartDante(bool lowPort = false);
  static std::unique_ptr<SocksServer> StartMicroSocks(const std::string& user, const std::string& password,
                                                      bool lowPort = false);

 private:
  SocksServer() = default;
};

// A port on 127.0.0.1 that was free a moment ago; the second one below
// 32768.
int FreeLoopbackPort();
int FreeLowLoopbackPort();

}  // namespace testsupport
