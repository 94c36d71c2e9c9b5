// The log-in road through SOCKS proxies started on loopback: dante's UDP
// relay carries the whole log-in; microsocks refusing the password ends the
// attempt with its box and no retry.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/LoginFixture.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCUtil.h"
#include "net/BCServerSession.h"
#include "support/SocksServers.h"
#include "testserver/TestServer.h"

using coretest::LoginFixture;
using coretest::LoginWindows;

namespace {

// The tests log in to a loopback server through a SOCKS5 proxy that each one starts for itself.
// The fixture runs the server from SetUp to TearDown; Start writes the proxy into the global
// settings, brings networking up and goes online. The tests then pump messages until a log-in or a
// message box shows.
constexpr DWORD kUin = 4322;

class LoginSocksTest : public LoginFixture {
 protected:
  void SetUp() override {
    LoginFixture::SetUp();
    ASSERT_TRUE(m_server.Start());
    m_server.AddUser(testserver::MakeUser(kUin, "secret"));
  }
  // Networking stops and its leftover messages are dropped while the fixture and server still
  // exist. Both proxy switches are cleared because they are globals that outlast the test.
  void TearDown() override {
    StopNetworking(1);
    DiscardNetworkMessages();
    g_FirewallOn = g_SocksOn = 0;
    LoginFixture::TearDown();
    m_server.Stop();
  }
  // The server must already be running, as the owner is given its port. A failed ASSERT leaves
  // just this method, so the calling test still goes on to its own checks.
  void Start(int proxyPort, int authenticate, const char* user, const char* password) {
    MakeLoginOwner(kUin, "secret", {m_server.Port()});
    g_FirewallOn = 1;
    g_SocksOn = 1;
    ReplaceString(&g_SocksServer, StrDupOrNull("127.0.0.1"));
    g_SocksPort = proxyPort;
    g_SocksVersion = 5;
    g_SocksAuthentication = static_cast<BYTE>(authenticate);
    ReplaceString(&g_SocksUser, StrDupOrNull(user));
    ReplaceString(&g_SocksPassword, StrDupOrNull(password));
    g_FirewallTimeoutOn = 0;
    ASSERT_TRUE(StartNetworking(0, 0));
    m_main->StartTimer();
    GoOnline(g_MainWnd, 1, 0);
  }
  testserver::TestServer m_server;
};

}  // namespace

TEST_F(LoginSocksTest, ThroughDantesUdpRelay) {
  auto dante = testsupport::SocksServer::StartDante();
  ASSERT_TRUE(dante);
  Start(dante->Port(), 0, "", "");
  // Client state, server state and the packet count must all agree before the checks below run.
  ASSERT_TRUE(PumpUntil([&] { return g_ConnectState == 1 && m_server.IsLoggedIn(kUin) && m_server.CountOf(1030) > 0; }))
      << dante->Log();
  EXPECT_EQ(g_CurrentOwner->m_connection, 2) << "through SOCKS";
  EXPECT_EQ(g_CurrentOwner->m_ip, g_SocksProxyAddress) << "the owner is known by the relay's address";
  EXPECT_NE(g_SocksProxyAddress, 0u);
  EXPECT_TRUE(LoginWindows::messageBoxes.empty());
}

TEST_F(LoginSocksTest, MicroSocksRefusingThePasswordShowsItsBoxOnce) {
  auto socks = testsupport::SocksServer::StartMicroSocks("user", "right");
  ASSERT_TRUE(socks);
  Start(socks->Port(), 1, "user", "wrong");
  ASSERT_TRUE(PumpUntil([&] { return !LoginWindows::messageBoxes.empty(); })) << socks->Log();
  EXPECT_EQ(LoginWindows::messageBoxes, std::vector<int>{61381});
  EXPECT_EQ(g_ConnectState, 0);
  EXPECT_EQ(g_StayOffline, 1);
  // No loop: the main window's timer starts no new attempt.
  EXPECT_FALSE(PumpUntil([&] { return IsOnlineOrConnecting() != 0; }, std::chrono::seconds(3)));
  EXPECT_EQ(LoginWindows::messageBoxes.size(), 1u);
  // No log-in packet was counted, so the attempt ended at the proxy.
  EXPECT_EQ(m_server.CountOf(testserver::CLI_LOGIN), 0u);
}
