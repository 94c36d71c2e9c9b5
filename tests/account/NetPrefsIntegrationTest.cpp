// The preferences' servers page of a whole client (zel-driver): servers
// added, moved and deleted as a user does it, and after OK the next log-in
// goes to the server now first (the project's server on two ports: the
// client moves).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/NetPrefsDriving.h"

namespace {

using netprefsdriving::kDelete;
using netprefsdriving::kUp;
using netprefsdriving::LowPortServer;
using netprefsdriving::PrefsClient;
using testsupport::ServerProcess;

// The entry dialog takes ports up to 32767: the servers listen below.
class ServersPage : public PrefsClient {};

TEST_F(ServersPage, AfterOkTheNextLogInGoesToTheFirstServer) {
  ServerProcess first{LowPortServer()}, second{LowPortServer()};
  ASSERT_GT(first.Port(), 0);
  ASSERT_GT(second.Port(), 0);
  ASSERT_TRUE(StartClient(first.Port()));
  EXPECT_EQ(first.Ask("logins 1001"), "ok 1");

  const std::string page = OpenPage("servers");
  ASSERT_FALSE(page.empty());
  AddServer(page, "127.0.0.1", first.Port());  // listed already
  EXPECT_EQ(LastBoxText(), "Server already exists");
  AddServer(page, "127.0.0.1", second.Port());
  ASSERT_EQ(RowTexts(page), (std::vector<std::string>{"127.0.0.1 - " + std::to_string(first.Port()),
                                                      "127.0.0.1 - " + std::to_string(second.Port())}));
  ChooseRow(page, 1);
  ASSERT_EQ(Click(page, kUp), "ok");
  EXPECT_FALSE(Control(page, kUp).enabled) << "the first row cannot move up";
  ChooseRow(page, 1);
  ASSERT_EQ(client->Ask("modal 0 6"), "ok");  // Yes: delete it
  ASSERT_EQ(Click(page, kDelete), "ok");
  ASSERT_EQ(RowTexts(page), (std::vector<std::string>{"127.0.0.1 - " + std::to_string(second.Port())}));
  ChooseRow(page, 0);
  ASSERT_EQ(Click(page, kDelete), "ok");
  EXPECT_EQ(LastBoxText(), "Can't delete server, You must have at least one server in your servers list");
  ASSERT_EQ(Ok(), "ok");

  Reconnect();
  EXPECT_EQ(second.Ask("logins 1001"), "ok 1") << "the client moved";
  EXPECT_EQ(first.Ask("logins 1001"), "ok 1");
}

TEST_F(ServersPage, CancelKeepsTheServers) {
  ServerProcess first{LowPortServer()}, second{LowPortServer()};
  ASSERT_TRUE(StartClient(first.Port()));
  const std::string page = OpenPage("servers");
  AddServer(page, "127.0.0.1", second.Port());
  ChooseRow(page, 1);
  ASSERT_EQ(Click(page, kUp), "ok");
  ASSERT_EQ(Cancel(), "ok");
  Reconnect();
  EXPECT_EQ(first.Ask("logins 1001"), "ok 2");
  EXPECT_EQ(second.Ask("logins 1001"), "ok 0");
}

}  // namespace
