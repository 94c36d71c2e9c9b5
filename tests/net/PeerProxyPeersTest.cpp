// Two clients whose peer connections go through real SOCKS proxies on
// 127.0.0.1 (dante for SOCKS4/SOCKS5 CONNECT and BIND, microsocks with a
// password), the proxied client at outside address 127.0.0.2; and the
// reverse connection, with the test relaying the code-11 request to the
// other Sockets Window as code 7, as the server and the core would.
#include <gtest/gtest.h>

#include <cstring>

#include "data/BCPrefs.h"
#include "net/PeerHarness.h"
#include "support/SocksServers.h"

using namespace peertest;
using testsupport::SocksServer;

namespace {

constexpr DWORD kProxied = 700007;
constexpr DWORD kDirect = 800008;

// Hands a reverse-connection report of one client to the other's window as
// the connect request the server relays.
void Relay(const Seen& reverse, Client& from, Client& to) {
  BCPacket& r = *reverse.packet;
  r.Seek(0);
  r.ReadInt();  // the UIN asked for: the other client
  DWORD ip = static_cast<DWORD>(r.ReadInt());
  int port = r.ReadInt();
  BYTE connection = r.ReadByte();
  r.ReadInt();  // that UIN's manager port
  int managerPort = r.ReadInt();
  auto* request = new BCPacket;
  request->WriteInt(static_cast<std::int32_t>(from.owner.m_number));
  request->WriteInt(static_cast<std::int32_t>(ip));
  request->WriteInt(port);
  request->WriteByte(connection);
  request->WriteInt(0);
  request->WriteInt(managerPort);
  request->WriteShort(6);
  PostMessage(to.SocketsWindow(), WM_CONNECTION_CONTROL, 7, reinterpret_cast<LPARAM>(request));
}

struct ProxyCase {
  const char* name;
  bool micro;
  BYTE version;
  BYTE authentication;
  bool bind;  // the direct client is behind a firewall: the proxied one binds
};

class ThroughProxy : public testing::TestWithParam<ProxyCase> {
 protected:
  void SetUp() override {
    g_AllowSecureClientsOnly = 0;
    const ProxyCase& c = GetParam();
    proxy = c.micro ? SocksServer::StartMicroSocks("zel", "right") : SocksServer::StartDante();
    ASSERT_TRUE(proxy);
    direct.Start();
    proxied.Start(2, -1, Loopback(), proxy->Port(), c.version, c.authentication, "zel", "right");
    ASSERT_GT(direct.port, 0);
  }

  SocketLibrary library;
  std::unique_ptr<SocksServer> proxy;
  Client proxied{kProxied, "proxied", Loopback(2)};
  Client direct{kDirect, "direct"};
};

TEST_P(ThroughProxy, PacketsGoBothWays) {
  const ProxyCase& c = GetParam();
  BCContact* toDirect = proxied.Contact(direct, c.bind ? 1 : 4);
  proxied.peers.SendEvent(toDirect, EVT_MESSAGE, "out through the proxy", 0);
  proxied.peers.SendEvent(toDirect, EVT_URL, "second", 0);
  if (c.bind) {
    // The proxy bound a port; the firewalled side is asked to connect there.
    ASSERT_TRUE(PumpUntil([&] { return proxied.recorder.Count(WM_CLIENT_REGISTRY, 11) == 1; }));
    Relay(*proxied.recorder.All(WM_CLIENT_REGISTRY, 11).back(), proxied, direct);
  }
  ASSERT_TRUE(PumpUntil([&] { return direct.Arrived().size() == 2 && proxied.Events(PEER_EVT_SENT) == 2; }))
      << proxy->Log();
  EXPECT_EQ(direct.Arrived()[0]->m_uin, kProxied);
  BCMessageEvent first;
  first.LoadFromPacket(direct.Arrived()[0].get(), 0);
  EXPECT_STREQ(first.m_text, "out through the proxy");
  EXPECT_EQ(first.m_senderIp, Loopback(2));
  // The answer comes back on the same connection.
  direct.peers.SendEventReply(kProxied, EVT_MESSAGE, "back", 0, static_cast<short>(first.m_requestId));
  ASSERT_TRUE(PumpUntil([&] { return proxied.Arrived(PEER_ACK).size() == 1; }));
  EXPECT_EQ(proxied.Events(PEER_EVT_NOT_SENT), 0);
}

const ProxyCase kCases[] = {
    {"Socks4Connect", false, 4, 0, false}, {"Socks5Connect", false, 5, 0, false},
    {"Socks5Password", true, 5, 1, false}, {"Socks4Bind", false, 4, 0, true},
    {"Socks5Bind", false, 5, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Proxies, ThroughProxy, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ProxyCase>& info) { return std::string(info.param.name); });

// The direct client cannot reach the proxied one: it asks for a reverse
// connection, which the proxied client makes through its proxy.
TEST(ReverseConnection, TheProxiedClientConnectsBack) {
  SocketLibrary library;
  auto proxy = SocksServer::StartDante();
  ASSERT_TRUE(proxy);
  Client direct{kDirect, "rev-direct"};
  Client proxied{kProxied, "rev-proxied", Loopback(2)};
  direct.Start();
  proxied.Start(2, -1, Loopback(), proxy->Port(), 5, 0);
  BCContact* toProxied = direct.Contact(proxied, 2);
  direct.peers.SendEvent(toProxied, EVT_MESSAGE, "come to me", 0);
  ASSERT_TRUE(PumpUntil([&] { return direct.recorder.Count(WM_CLIENT_REGISTRY, 11) == 1; }));
  EXPECT_EQ(direct.Events(PEER_EVT_SENT), 0) << "parked until the other side connects";
  Relay(*direct.recorder.All(WM_CLIENT_REGISTRY, 11).back(), direct, proxied);
  ASSERT_TRUE(PumpUntil([&] { return proxied.Arrived().size() == 1 && direct.Events(PEER_EVT_SENT) == 1; }))
      << proxy->Log();
  EXPECT_EQ(proxied.Arrived()[0]->m_uin, kDirect);
}

// Without a proxy: the peer is behind a firewall at another address.
TEST(ReverseConnection, TheFirewalledPeerConnectsBack) {
  SocketLibrary library;
  Client a{kDirect, "rev-a"};
  Client b{kProxied, "rev-b"};
  a.Start();
  b.Start();
  BCContact* toB = a.Contact(b, 1);
  toB->m_ip = toB->m_realIp = Loopback(3);
  a.peers.SendEvent(toB, EVT_MESSAGE, "one", 0);
  a.peers.SendEvent(toB, EVT_MESSAGE, "two", 0);
  ASSERT_TRUE(PumpUntil([&] { return a.recorder.Count(WM_CLIENT_REGISTRY, 11) == 1; }));
  Relay(*a.recorder.All(WM_CLIENT_REGISTRY, 11).back(), a, b);
  ASSERT_TRUE(PumpUntil([&] { return b.Arrived().size() == 2 && a.Events(PEER_EVT_SENT) == 2; }));
  BCMessageEvent second;
  second.LoadFromPacket(b.Arrived()[1].get(), 0);
  EXPECT_STREQ(second.m_text, "two");
}

}  // namespace
