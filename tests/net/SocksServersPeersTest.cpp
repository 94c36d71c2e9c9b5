// The SOCKS proxies that the peer tests start answer as SOCKS servers do.
#include "support/SocksServers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// The caller closes the returned descriptor. A failed connect is only recorded, so the descriptor
// comes back even then.
int ConnectTo(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  return fd;
}

// TCP may deliver a reply in pieces, so this reads until replyLength bytes are in. If the server
// closes early, the shorter reply is returned and the caller's comparison fails.
std::vector<unsigned char> Exchange(int fd, std::vector<unsigned char> request, size_t replyLength) {
  EXPECT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  std::vector<unsigned char> reply(replyLength);
  size_t got = 0;
  while (got < replyLength) {
    ssize_t r = ::recv(fd, reply.data() + got, replyLength - got, 0);
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  reply.resize(got);
  return reply;
}

TEST(SocksServers, DanteTakesSocks5WithoutAuthentication) {
  auto dante = testsupport::SocksServer::StartDante();
  ASSERT_TRUE(dante);
  int fd = ConnectTo(dante->Port());
  // The greeting is version 5, one method offered, method 0 (no authentication); the server
  // answers with the method it picked.
  EXPECT_EQ(Exchange(fd, {5, 1, 0}, 2), (std::vector<unsigned char>{5, 0})) << dante->Log();
  ::close(fd);
}

TEST(SocksServers, MicroSocksAsksForThePassword) {
  auto micro = testsupport::SocksServer::StartMicroSocks("zeluser", "secret");
  ASSERT_TRUE(micro);
  int fd = ConnectTo(micro->Port());
  EXPECT_EQ(Exchange(fd, {5, 1, 2}, 2), (std::vector<unsigned char>{5, 2}));
  // Sub-negotiation version 1, then name and password, each after its length: 7 for "zeluser", 6
  // for "secret". A second reply byte of 0 means accepted.
  std::vector<unsigned char> auth = {1, 7, 'z', 'e', 'l', 'u', 's', 'e', 'r', 6, 's', 'e', 'c', 'r', 'e', 't'};
  EXPECT_EQ(Exchange(fd, auth, 2), (std::vector<unsigned char>{1, 0}));
  ::close(fd);
}

}  // namespace
