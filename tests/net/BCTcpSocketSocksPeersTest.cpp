// Connections through real SOCKS proxies on 127.0.0.1: CONNECT and BIND,
// SOCKS4 and SOCKS5, with and without a password, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ConnectionHarness.h"
#include "support/SocksServers.h"
#include "support/TempHome.h"

namespace ws = platform::wsock;
using namespace nettest;
using testsupport::SocksServer;

namespace {

// Runs two connection managers on threads of their own: A listens directly on loopback, and B is
// given settings that name a SOCKS server started for the case. The test thread posts connect
// requests to B, then serves its own messages until the expected entry turns up in the UI window's
// reports or in the journal, whose entries carry the number of the manager that made them. SetUp's
// order is fixed, since B's settings need the proxy's port. The connect and BIND suites share this
// fixture and differ in their case tables.
constexpr DWORD kUinA = 1001;  // reached through the proxy
constexpr DWORD kUinB = 2002;  // behind the proxy

enum class Proxy { Dante, MicroSocks };

struct SocksCase {
  const char* name;
  Proxy proxy;
  BYTE version;
  BYTE authentication;
  const char* password;  // given by the client; the server's is "right"
  bool targetListens;
  bool connects;
};

class ThroughProxy : public ::testing::TestWithParam<SocksCase> {
 protected:
  void SetUp() override {
    const SocksCase& c = GetParam();
    // MicroSocks is started with the credentials zel/right and Dante with none. ProxiedSettings
    // always gives the user zel, so between the MicroSocks rows only the password differs.
    m_proxy = c.proxy == Proxy::Dante ? SocksServer::StartDante() : SocksServer::StartMicroSocks("zel", "right");
    ASSERT_TRUE(m_proxy);
    m_a = std::make_unique<ManagerThread>(m_ui.Window(), LoopbackSettings(kUinA));
    m_portA = ws::ntohs(static_cast<USHORT>(m_a->Start()));
    ASSERT_NE(m_portA, 0);
    m_b = std::make_unique<ManagerThread>(m_ui.Window(), ProxiedSettings(c));
    ASSERT_NE(m_b->Start(), 0);
  }
  void TearDown() override {
    // Each of these two resets stops a manager and joins its thread, so the proxy outlives both.
    // TearDown also runs after a failed ASSERT in SetUp, when some pointers are still empty;
    // reset() then does nothing.
    m_a.reset();
    m_b.reset();
    m_proxy.reset();
  }

  BCConnectionSettings* ProxiedSettings(const SocksCase& c) {
    BCConnectionSettings* s = LoopbackSettings(kUinB);
    s->m_address.m_ip = s->m_address.m_realIp = ws::htonl(0x7F000002);  // its outside address: another one
    s->m_address.m_connection = 2;
    s->m_socksProxyAddress = ws::htonl(INADDR_LOOPBACK);
    s->m_socksPort = static_cast<DWORD>(m_proxy->Port());
    s->m_socksVersion = c.version;
    s->m_socksAuthentication = c.authentication;
    s->m_socksUser = strdup("zel");
    s->m_socksPassword = strdup(c.password);
    return s;
  }

  // The number of failure reports after one more round trip through B.
  int FailuresAfterAQuietRound() {
    // SendMessage returns only after B's thread has handled the sweep, so a second failure posted
    // by then is dispatched by the pump before the count is read.
    SendMessage(m_b->Window(), WM_CONNECTION_CONTROL, B_CONNECT_SWEEP, 0);
    platform::PumpMessages();
    return UiWindow::Count(B_SOCKET_FAILED);
  }

  testsupport::TempHome m_home;
  SocketLibrary m_library;
  UiWindow m_ui;
  std::unique_ptr<SocksServer> m_proxy;
  std::unique_ptr<ManagerThread> m_a, m_b;
  int m_portA = 0;
};

TEST_P(ThroughProxy, ConnectsOrFailsOnce) {
  const SocksCase& c = GetParam();
  int port = m_portA;
  if (!c.targetListens) port = testsupport::FreeLoopbackPort();
  PostMessage(m_b->Window(), WM_CONNECTION_CONTROL, B_CONNECT_REQUEST,
              reinterpret_cast<LPARAM>(ConnectRequest(kUinA, port, 4, port)));
  if (c.connects) {
    // OnTestSend skips connections that are not yet connected and deletes the frames either way,
    // so frames posted too early would be lost and the next wait would run into its 30 second
    // guard.
    m_ui.PumpUntil([&] { return Journal::Get().Count(Event::Connected, kUinA) >= 1; });
    PostMessage(m_b->Window(), WM_TEST_SEND, 0, reinterpret_cast<LPARAM>(new std::vector<std::string>{"via proxy"}));
    m_ui.PumpUntil([&] { return !Journal::Get().Frames(kUinA).empty(); });
    EXPECT_EQ(Journal::Get().Frames(kUinA), std::vector<std::string>{"via proxy"});
    EXPECT_EQ(UiWindow::Count(B_SOCKET_FAILED), 0);
  } else {
    m_ui.PumpUntil([&] { return UiWindow::Count(B_SOCKET_FAILED) >= 1; });
    EXPECT_EQ(Dword(UiWindow::Reports().back().packet, 0), kUinA) << "the failure names the peer";
    EXPECT_EQ(FailuresAfterAQuietRound(), 1) << "reported once, and not tried again";
    EXPECT_EQ(Journal::Get().Count(Event::Connected, kUinB), 0) << "never connected";
  }
}

const SocksCase kCases[] = {
    {"Socks4Connect", Proxy::Dante, 4, 0, "", true, true},
    {"Socks5Connect", Proxy::Dante, 5, 0, "", true, true},
    {"Socks5WithPassword", Proxy::MicroSocks, 5, 1, "right", true, true},
    {"Socks5WrongPassword", Proxy::MicroSocks, 5, 1, "wrong", true, false},
    {"Socks5NoAcceptableMethod", Proxy::Dante, 5, 1, "any", true, false},
    {"Socks5RefusedRequest", Proxy::Dante, 5, 0, "", false, false},
    {"Socks4RefusedRequest", Proxy::Dante, 4, 0, "", false, false},
};

INSTANTIATE_TEST_SUITE_P(Peers, ThroughProxy, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- BIND: the peer behind a firewall connects to the port the proxy bound ---------------

class BindAtProxy : public ThroughProxy {};

TEST_P(BindAtProxy, ThePeerReachesTheBoundPort) {
  // A is behind a firewall: B asks the proxy to bind and A to connect there.
  PostMessage(m_b->Window(), WM_CONNECTION_CONTROL, B_CONNECT_REQUEST,
              reinterpret_cast<LPARAM>(ConnectRequest(kUinA, m_portA, 1, m_portA)));
  m_ui.PumpUntil([&] { return UiWindow::Count(B_SOCKET_REVERSE) >= 1; });
  // The reference points into Reports(), which can reallocate as it grows, so the packet is read
  // out before messages are served again: number at offset 0, address at 4, port at 8, connection
  // type at 12.
  const std::vector<BYTE>& reverse = UiWindow::Reports().back().packet;
  ASSERT_EQ(Dword(reverse, 0), kUinA);
  DWORD boundIp = Dword(reverse, 4);
  int boundPort = static_cast<int>(Dword(reverse, 8));
  EXPECT_EQ(boundIp, ws::htonl(INADDR_LOOPBACK));
  EXPECT_EQ(reverse[12], 4);
  PostMessage(m_a->Window(), WM_CONNECTION_CONTROL, B_CONNECT_REQUEST,
              reinterpret_cast<LPARAM>(ConnectRequest(kUinB, boundPort, 4, 0)));
  m_ui.PumpUntil([&] {
    return Journal::Get().Count(Event::Connected, kUinA) >= 1 && Journal::Get().Count(Event::Connected, kUinB) >= 1;
  });
  PostMessage(m_a->Window(), WM_TEST_SEND, 0, reinterpret_cast<LPARAM>(new std::vector<std::string>{"back"}));
  m_ui.PumpUntil([&] {
    for (const std::string& f : Journal::Get().Frames(kUinB))
      if (f == "back") return true;
    return false;
  });
  // Both managers report to the same UI window, so this covers A as well as B.
  EXPECT_EQ(UiWindow::Count(B_SOCKET_FAILED), 0);
}

const SocksCase kBindCases[] = {
    {"Socks4Bind", Proxy::Dante, 4, 0, "", true, true},
    {"Socks5Bind", Proxy::Dante, 5, 0, "", true, true},
};

INSTANTIATE_TEST_SUITE_P(Peers, BindAtProxy, ::testing::ValuesIn(kBindCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
