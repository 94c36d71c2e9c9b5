// The session's datagram path through real SOCKS5 proxies on loopback.
#include "SessionHarness.h"
#include "support/SocksServers.h"

namespace {

using sessiontest::Client;
using sessiontest::Pump;
using sessiontest::SessionTest;
using testsupport::SocksServer;

TEST_F(SessionTest, LogsInThroughTheUdpRelayOfASocks5Proxy) {
  auto dante = SocksServer::StartDante();
  ASSERT_TRUE(dante);
  StartServer({45, 5, 10, 5});
  Client& c = AddClient(7401);
  ASSERT_EQ(c.ConnectThroughProxy(server->Port(), dante->Port(), 5), SESSION_EVT_READY) << dante->Log();
  EXPECT_EQ(c.Count(SESSION_EVT_PROXY_ADDRESS), 1);
  ASSERT_TRUE(c.LogIn()) << dante->Log();
  EXPECT_TRUE(server->IsLoggedIn(7401));
  // The relay carries both ways: an event from a second, direct client.
  Client& d = LoggedIn(7402);
  d.session.SendUserEvent(7401, 1, "through the relay");
  ASSERT_TRUE(Pump([&] { return !c.Packets(270).empty(); }));
  EXPECT_EQ(sessiontest::EventText(c.Packets(270)[0]), "through the relay");
}

TEST_F(SessionTest, AProxyThatGoesAwayDropsTheSessionOnce) {
  auto dante = SocksServer::StartDante();
  ASSERT_TRUE(dante);
  StartServer({45, 5, 10, 5});
  Client& c = AddClient(7405);
  ASSERT_EQ(c.ConnectThroughProxy(server->Port(), dante->Port(), 5), SESSION_EVT_READY) << dante->Log();
  ASSERT_TRUE(c.LogIn()) << dante->Log();
  c.session.SendUserEvent(7405, 1, "in flight");
  dante.reset();  // its control connection closes with it
  ASSERT_TRUE(Pump([&] { return c.Count(SESSION_EVT_CONNECTION_LOST) == 1; }));
  // The event was acknowledged, or it comes back as failed: never neither.
  ASSERT_TRUE(Pump([&] {
    return c.Sent(SESSION_EVT_COMMAND_ACKED, 1110).size() + c.Sent(SESSION_EVT_COMMAND_FAILED, 1110).size() == 1;
  }));
  ASSERT_TRUE(c.Barrier());
  EXPECT_EQ(c.Count(SESSION_EVT_CONNECTION_LOST), 1);
}

// A proxy that turns the attempt down: reported once, and nothing follows.
struct Refusal {
  const char* name;
  std::string proxyUser, proxyPassword;  // what the proxy wants
  int authenticate;
  std::string user, password;  // what the client offers
  WPARAM expected;
};

class ProxyRefusals : public SessionTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ProxyRefusals, AreReportedOnce) {
  const Refusal& r = GetParam();
  auto socks = SocksServer::StartMicroSocks(r.proxyUser, r.proxyPassword);
  ASSERT_TRUE(socks);
  StartServer({45, 5, 10, 5});
  Client& c = AddClient(7403);
  EXPECT_EQ(c.ConnectThroughProxy(server->Port(), socks->Port(), 5, r.authenticate, r.user.c_str(),
                                  r.password.c_str()),
            r.expected)
      << socks->Log();
  ASSERT_TRUE(c.Barrier());
  EXPECT_EQ(c.Count(r.expected), 1);
  EXPECT_EQ(c.Count(SESSION_EVT_READY), 0);
}

// Credentials longer than the sub-negotiation carries are refused, never
// cut: the proxy here would take the first 255 bytes.
const std::string kLong(255, 'u');

INSTANTIATE_TEST_SUITE_P(
    Socks5, ProxyRefusals,
    ::testing::Values(Refusal{"WrongPassword", "user", "right", 1, "user", "wrong", SESSION_EVT_SOCKS_AUTH_FAILED},
                      Refusal{"NoOfferedMethod", "user", "right", 0, "", "", SESSION_EVT_CONNECT_FAILED},
                      Refusal{"UserOver255", kLong, "right", 1, kLong + "u", "right", SESSION_EVT_SOCKS_AUTH_FAILED},
                      Refusal{"PasswordOver255", "user", kLong, 1, "user", kLong + "u", SESSION_EVT_SOCKS_AUTH_FAILED}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
