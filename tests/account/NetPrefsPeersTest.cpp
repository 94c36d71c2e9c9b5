// The preferences' connection and mail pages of a whole client (zel-driver)
// with third-party servers on 127.0.0.1: the connection page's firewall
// wizard set to dante's SOCKS5 relay, after which OK makes the next log-in
// go through the relay and Cancel leaves the old settings in force; the
// mail check window against dovecot.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/NetPrefsDriving.h"
#include "support/PeerServers.h"

namespace {

using netprefsdriving::PrefsClient;
using netprefsdriving::WindowOf;
using testsupport::ServerProcess;

// The connection page's firewall wizard set to dante's SOCKS5 relay.
class ConnectionPage : public PrefsClient {
 protected:
  void SetUpSocks(int proxyPort) {
    const std::string page = OpenPage("connection");
    ASSERT_FALSE(page.empty());
    ASSERT_EQ(Click(page, kNetworkRadio), "ok");
    ASSERT_EQ(Click(page, kFirewallRadio), "ok");
    ASSERT_TRUE(Control(page, kFirewallSetup).enabled);
    ASSERT_EQ(Click(page, kFirewallSetup), "ok");
    const std::string w = AwaitWindow(kFirewallWizard);
    ASSERT_FALSE(w.empty());
    ASSERT_EQ(Click(w + "/268", kSocks5Radio), "ok");
    ASSERT_EQ(Click(w, kNext), "ok");
    Replace(w + "/1575", 1393, "127.0.0.1");
    Replace(w + "/1575", 1394, std::to_string(proxyPort));
    ASSERT_EQ(Click(w, kNext), "ok");
    ASSERT_TRUE(Control(w + "/1578", 1341).visible) << "the check page: the wizard keeps its settings";
    ASSERT_EQ(Click(w, 2), "ok");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return netprefsdriving::WindowOf(*client, kFirewallWizard).empty(); }, 5000));
  }
  static constexpr int kNetworkRadio = 1028;
  static constexpr int kFirewallRadio = 1416;
  static constexpr int kFirewallSetup = 1341;
  static constexpr int kFirewallWizard = 1579;
  static constexpr int kSocks5Radio = 1391;
  static constexpr int kNext = 1138;
};

TEST_F(ConnectionPage, AfterTheWizardAndOkTheNextLogInGoesThroughSocks5) {
  auto dante = testsupport::SocksServer::StartDante(true);
  ASSERT_TRUE(dante);
  ServerProcess server{{"--control"}};
  ASSERT_TRUE(StartClient(server.Port()));
  SetUpSocks(dante->Port());
  ASSERT_EQ(Ok(), "ok");
  EXPECT_EQ(LastBoxText(),
            "The connection settings have changed. Disconnect and connect again for them to take effect.");
  Reconnect();
  EXPECT_EQ(server.Ask("logins 1001"), "ok 2");
  EXPECT_TRUE(testsupport::PumpUntil([&] { return dante->Log().find("udp/udpassociate") != std::string::npos; }))
      << "the log-in went through the relay: " << dante->Log();
}

TEST_F(ConnectionPage, CancelAfterTheWizardLeavesTheOldSettings) {
  auto dante = testsupport::SocksServer::StartDante(true);
  ASSERT_TRUE(dante);
  ServerProcess server{{"--control"}};
  ASSERT_TRUE(StartClient(server.Port()));
  SetUpSocks(dante->Port());
  ASSERT_EQ(Cancel(), "ok");
  Reconnect();
  EXPECT_EQ(server.Ask("logins 1001"), "ok 2");
  EXPECT_EQ(dante->Log().find("udp/udpassociate"), std::string::npos) << "straight to the server: " << dante->Log();
}

}  // namespace
