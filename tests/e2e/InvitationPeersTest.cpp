// A whole client (zel-driver) invites a friend by mail without an SMTP
// server of its own: the directory is asked first, then the project's
// server is asked to mail the invitation and to watch for the friend, and
// the friend is listed as a future user once it agreed.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "MailDriving.h"
#include "support/DriverProcess.h"
#include "support/TempHome.h"

namespace {

using testsupport::DriverProcess;
using testsupport::ServerProcess;
using maildriving::WindowOf;

constexpr int kInviteTemplate = 1543;
constexpr int kSendButton = 1;  // IDOK
constexpr int kNoButton = 7;    // IDNO

TEST(Invitation, WithoutAnSmtpServerTheServerMailsItAndTheFriendBecomesAFutureUser) {
  testsupport::TempHome home;
  ServerProcess server({"--control"});
  ASSERT_GT(server.Port(), 0);
  ASSERT_EQ(testsupport::SeedDriverOwner(home.Path(), 1001, server.Port(), {}), 0);
  DriverProcess driver(home.Path());
  ASSERT_EQ(driver.Await("ready"), "ready 1001");
  ASSERT_EQ(driver.Await("state online"), "state online");  // the directory is asked through the server
  ASSERT_EQ(driver.Ask("open invite friend@far.test"), "ok");
  const std::string window = WindowOf(driver, kInviteTemplate);
  ASSERT_FALSE(window.empty()) << driver.Transcript();
  // "Invite another friend?" is answered No: the window closes.
  ASSERT_EQ(driver.Ask("modal 0 " + std::to_string(kNoButton)), "ok");
  ASSERT_EQ(driver.Ask("click " + window + " " + std::to_string(kSendButton)), "ok");
  std::vector<std::string> mailed;
  for (int attempt = 0; attempt < 200 && mailed.empty(); ++attempt) {
    std::vector<std::string> lines;
    server.Ask("mailed", &lines);
    mailed = testsupport::LinesStarting(lines, "mailed ");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(mailed.size(), 1u) << driver.Transcript();
  EXPECT_EQ(mailed[0], "mailed 1001 1170 friend@far.test ");
  for (int attempt = 0; attempt < 200 && !WindowOf(driver, kInviteTemplate, 1).empty(); ++attempt)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(WindowOf(driver, kInviteTemplate, 1).empty()) << "No closed the window";
  // The future user (no number yet) is listed once the server agreed.
  std::vector<std::string> lines;
  driver.Ask("contacts?", &lines);
  EXPECT_EQ(testsupport::LinesStarting(lines, "contact 0 kind 4").size(), 1u) << driver.Transcript();
  EXPECT_EQ(driver.Quit(), 0);
}

}  // namespace
