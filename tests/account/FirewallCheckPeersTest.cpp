// The firewall wizard's live check of a whole client (zel-driver) behind
// the SOCKS proxies of tests/support/SocksServers on 127.0.0.1: through
// Dante (SOCKS5 and SOCKS4) the server answers; MicroSocks takes the right
// user and password but offers no listening, and with a wrong password the
// check says the proxy refused it. Every finished check leaves the client
// off-line: a failed one in the registration state.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/AccountDriving.h"
#include "e2e/MessagingWindowsDriving.h"
#include "support/DriverProcess.h"
#include "support/SocksServers.h"
#include "support/TempHome.h"

namespace {

using msgdriving::WindowOf;
using msgdriving::Words;
using testsupport::DriverProcess;

constexpr int kFirewallWizard = 1579;
constexpr int kNext = 1138;
constexpr int kCheckStatus = 1445;

void Replace(DriverProcess& client, const std::string& window, int id, const std::string& text) {
  ASSERT_EQ(client.Ask("click " + window + " " + std::to_string(id)), "ok");
  ASSERT_EQ(client.Ask("key ctrl+a"), "ok");
  ASSERT_EQ(client.Ask("type " + text), "ok");
}

struct Proxy {
  const char* name;
  int radio;  // 1391 SOCKS5, 1392 SOCKS4
  bool micro;
  const char* user;
  const char* password;
  const char* status;
  const char* endState;
};

class FirewallCheckTest : public ::testing::TestWithParam<Proxy> {};

TEST_P(FirewallCheckTest, TheCheckGoesThroughTheProxy) {
  const Proxy& p = GetParam();
  std::unique_ptr<testsupport::SocksServer> proxy =
      p.micro ? testsupport::SocksServer::StartMicroSocks("al", "open sesame", true)
              : testsupport::SocksServer::StartDante(true);
  ASSERT_TRUE(proxy);
  testsupport::ServerProcess server;
  ASSERT_NE(server.Port(), 0);
  testsupport::TempHome home;
  // Behind a firewall: the proxy settings are used.
  ASSERT_EQ(testsupport::SeedDriverOwner(home.Path(), 1001, server.Port(), {}, {"--flag", "Firewall"}), 0);
  DriverProcess client(home.Path());
  ASSERT_EQ(client.Await("ready"), "ready 1001");
  ASSERT_EQ(client.Await("state online"), "state online");
  ASSERT_EQ(client.Ask("logout"), "ok");
  ASSERT_EQ(client.AwaitAfterCommand("state offline"), "state offline");

  ASSERT_EQ(client.Ask("open firewall"), "ok");
  const std::string w = WindowOf(client, kFirewallWizard);
  ASSERT_FALSE(w.empty());
  client.Ask("click " + w + "/268 " + std::to_string(p.radio));
  client.Ask("click " + w + " " + std::to_string(kNext));
  const std::string page = w + (p.radio == 1391 ? "/1575" : "/1576");
  Replace(client, page, 1393, "127.0.0.1");
  Replace(client, page, 1394, std::to_string(proxy->Port()));
  if (*p.user) {
    client.Ask("click " + page + " 1395");
    Replace(client, page, 1396, p.user);
    Replace(client, page, 1397, p.password);
  }
  client.Ask("click " + w + " " + std::to_string(kNext));
  ASSERT_EQ(client.Ask("click " + w + "/1578 1341"), "ok");
  std::string status;
  testsupport::PumpUntil([&] {
    status = accountdriving::ControlOf(client, w + "/1578", kCheckStatus).text;
    return status != "Checking" && status != "Ready";
  }, 30000);
  for (const std::string& modal : client.Seen("modal ")) {
    std::vector<std::string> lines;
    client.Ask("controls? " + Words(modal)[2], &lines);
    for (const std::string& line : lines) ADD_FAILURE() << "a box was shown: " << line;
  }
  EXPECT_EQ(status, p.status) << proxy->Log();
  // The check's own connection has ended by the time its status shows: a
  // success leaves the client off-line, a failure in the off-line
  // registration state. Asking for the contacts makes the driver report
  // its state first.
  std::vector<std::string> states;
  testsupport::PumpUntil([&] {
    EXPECT_EQ(client.Ask("contacts?"), "ok");
    states = client.Seen("state ");
    return !states.empty() && states.back() == p.endState;
  }, 10000);
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back(), p.endState);
  if (HasFailure()) std::fprintf(stderr, "%s\n", client.Transcript().c_str());
  EXPECT_EQ(client.Quit(), 0);
}

const Proxy kProxies[] = {
    {"DanteSocks5", 1391, false, "", "", "Success", "state offline"},
    {"DanteSocks4", 1392, false, "", "", "Success", "state offline"},
    // MicroSocks carries connections out but listens for none (no BIND):
    // past the accepted password the listener's step fails.
    {"MicroSocksRightPassword", 1391, true, "al", "open sesame", "Cannot connect to the SOCKS5 server.", "state registering"},
    {"MicroSocksWrongPassword", 1391, true, "al", "guess", "The SOCKS server did not accept the user name or password.",
     "state registering"},
};

INSTANTIATE_TEST_SUITE_P(Proxies, FirewallCheckTest, ::testing::ValuesIn(kProxies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
