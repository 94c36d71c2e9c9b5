// A whole client (zel-driver) gets the project's server's update offer,
// downloads the update from nginx when Download is pressed, checks its
// signature and starts it, then ends: the offer window's pictures before
// and after, and the request the web server saw.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "MailDriving.h"
#include "support/DriverProcess.h"
#include "support/PeerServers.h"
#include "support/SigningKey.h"
#include "support/TempHome.h"

namespace {

using testsupport::DriverProcess;
using testsupport::ServerProcess;
using maildriving::WindowOf;

constexpr unsigned kOwner = 1001;
constexpr int kDownloadButton = 1;    // IDOK
constexpr int kUpdateTemplate = 227;

bool Appears(const std::string& path) {
  for (int i = 0; i < 1000; ++i) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::string Picture(const char* name) {
  const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
  return std::string(dir ? dir : ".") + "/" + name + ".png";
}

TEST(UpdateOffer, TheOfferedUpdateIsDownloadedCheckedAndStarted) {
  testsupport::TempHome home;
  ServerProcess server({"--control"});
  ASSERT_GT(server.Port(), 0);
  ASSERT_EQ(testsupport::SeedDriverOwner(home.Path(), kOwner, server.Port(), {}), 0);
  auto web = testsupport::Nginx::Start();
  ASSERT_NE(web, nullptr);
  testsupport::SigningKey key;
  const std::string marker = web->Folder() + "/started";
  const std::string script = "#!/bin/sh\necho started > " + marker + "\n";
  web->Put("zel/update.sh", script);
  web->Put("zel/update.sh.sig", key.Sign(script));

  DriverProcess driver(home.Path());
  ASSERT_EQ(driver.Await("ready"), "ready 1001");
  ASSERT_EQ(driver.Ask("ports http " + std::to_string(web->Port())), "ok");
  ASSERT_EQ(driver.Ask("default Update Signing Key=" + key.PublicHex()), "ok");
  ASSERT_EQ(server.Ask("update 1001 " + std::to_string(script.size()) +
                       " 0 zel/update.sh 127.0.0.1 2.1 http://www.zel.test Faster log-in"),
            "ok");
  const std::string window = WindowOf(driver, kUpdateTemplate);
  ASSERT_FALSE(window.empty()) << driver.Transcript();
  EXPECT_EQ(driver.Ask("png " + window + " " + Picture("mail-driver-update-before")), "ok");
  // The completion question (a message box) is answered Yes.
  ASSERT_EQ(driver.Ask("modal 0 6"), "ok");
  ASSERT_EQ(driver.Ask("click " + window + " " + std::to_string(kDownloadButton)), "ok");
  EXPECT_TRUE(Appears(marker)) << driver.Transcript();
  EXPECT_NE(web->AccessLog().find("\"GET /zel/update.sh HTTP/1.0\" 200"), std::string::npos) << web->AccessLog();
  EXPECT_NE(web->AccessLog().find("\"GET /zel/update.sh.sig HTTP/1.0\" 200"), std::string::npos);
  EXPECT_FALSE(driver.Await("bye", 30000).empty()) << "the program ends for the update";
}

}  // namespace
