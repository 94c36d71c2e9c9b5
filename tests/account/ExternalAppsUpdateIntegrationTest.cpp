// The external applications page of a whole client (zel-driver) against the
// project's server: the server's definitions arrive at the log-in; one the
// owner deleted comes back, on the open page, once he asks the server for
// its definitions again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "e2e/MessagingWindowsDriving.h"
#include "support/ChildProcess.h"
#include "support/DriverProcess.h"
#include "support/TempHome.h"

namespace {

using msgdriving::WindowOf;
using testsupport::DriverProcess;
using testsupport::ServerProcess;
using testsupport::TempHome;

constexpr int kHost = 3920;  // the tabbed dialog that stands for the preferences
constexpr int kList = 1022;
constexpr int kUpdate = 1002;
constexpr int kDelete = 1003;
constexpr int kYes = 6;

class ExternalAppsUpdate : public ::testing::Test {
 protected:
  void TearDown() override {
    if (HasFailure() && m_client) std::fprintf(stderr, "%s\n", m_client->Transcript().c_str());
    if (m_client && !m_client->HasQuit()) {
      EXPECT_EQ(m_client->Quit(), 0);
    }
  }
  // The page's rows (definitions), as the driver lists them.
  int Rows(const std::string& page) {
    std::vector<std::string> lines;
    const std::string answer = m_client->Ask("rows? " + page + " " + std::to_string(kList), &lines);
    return answer.rfind("ok ", 0) == 0 ? std::atoi(answer.c_str() + 3) : -1;
  }
  std::string Open() {
    EXPECT_EQ(m_client->Ask("open external-apps"), "ok");
    std::string host;
    testsupport::PumpUntil([&] { return !(host = WindowOf(*m_client, kHost)).empty(); }, 10000);
    return host;
  }
  // A click in the middle of the row, where the driver lists it.
  void ClickRow(const std::string& page, int row) {
    std::vector<std::string> lines;
    m_client->Ask("rows? " + page + " " + std::to_string(kList), &lines);
    const std::vector<std::string> rows = testsupport::LinesStarting(lines, "row " + std::to_string(row) + " ");
    ASSERT_FALSE(rows.empty());
    const std::vector<std::string> w = msgdriving::Words(rows[0]);
    const int x = (std::atoi(w[3].c_str()) + std::atoi(w[5].c_str())) / 2;
    const int y = (std::atoi(w[4].c_str()) + std::atoi(w[6].c_str())) / 2;
    ASSERT_EQ(m_client->Ask("click " + page + " " + std::to_string(kList) + " left " + std::to_string(x) + " " +
                            std::to_string(y)),
              "ok");
  }
  TempHome m_home;
  std::unique_ptr<ServerProcess> m_server;
  std::unique_ptr<DriverProcess> m_client;
};

TEST_F(ExternalAppsUpdate, ADeletedDefinitionComesBackOnUpdate) {
  const std::string config = m_home.Path() + "/../externals-" + std::to_string(::getpid()) + ".txt";
  std::ofstream(config) << "external\t2\tBoard\t-\t/usr/bin/true\tA board game\t-join %i\n"
                        << "external\t2\tViewer\t-\t/usr/bin/env\tA viewer\t-view %i\n";
  m_server = std::make_unique<ServerProcess>(std::vector<std::string>{"--control", "--config", config});
  ASSERT_NE(m_server->Port(), 0);
  ASSERT_EQ(testsupport::SeedDriverOwner(m_home.Path(), 1001, m_server->Port(), {}), 0);
  m_client = std::make_unique<DriverProcess>(m_home.Path());
  ASSERT_EQ(m_client->Await("ready"), "ready 1001");
  ASSERT_EQ(m_client->Await("state online"), "state online");

  std::string host = Open();
  ASSERT_FALSE(host.empty());
  const std::string page = host + "/108";
  testsupport::PumpUntil([&] { return Rows(page) == 2; }, 30000);
  ASSERT_EQ(Rows(page), 2) << "the server's definitions at the log-in";
  // The owner deletes the first and keeps it so.
  ClickRow(page, 0);
  ASSERT_EQ(m_client->Ask("modal 0 " + std::to_string(kYes)), "ok");
  ASSERT_EQ(m_client->Ask("click " + page + " " + std::to_string(kDelete)), "ok");
  testsupport::PumpUntil([&] { return Rows(page) == 1; }, 10000);
  ASSERT_EQ(Rows(page), 1);
  ASSERT_EQ(m_client->Ask("click " + host + " 1"), "ok");  // OK
  testsupport::PumpUntil([&] { return WindowOf(*m_client, kHost).empty(); }, 10000);

  host = Open();
  ASSERT_FALSE(host.empty());
  EXPECT_EQ(Rows(host + "/108"), 1) << "the deletion was kept";
  std::vector<std::string> before;
  m_server->Ask("record", &before);
  ASSERT_EQ(m_client->Ask("click " + host + "/108 " + std::to_string(kUpdate)), "ok");
  testsupport::PumpUntil([&] { return Rows(host + "/108") == 2; }, 30000);
  EXPECT_EQ(Rows(host + "/108"), 2) << "the server's definitions again";
  std::vector<std::string> lines;
  m_client->Ask("controls? " + host + "/108", &lines);
  bool disabled = false;
  for (const std::string& line : testsupport::LinesStarting(lines, "control " + std::to_string(kUpdate) + " "))
    disabled = msgdriving::Words(line)[4] == "0";
  EXPECT_TRUE(disabled) << "asked once";
  // The first definition alone brings the rows back to two: the catching up
  // with the second may still be on its way.
  int versions = 0;
  testsupport::PumpUntil(
      [&] {
        std::vector<std::string> after;
        m_server->Ask("record", &after);
        versions = 0;
        for (std::size_t i = before.size(); i < after.size(); ++i)
          versions += after[i].find(" 1220 ") != std::string::npos;
        return versions >= 2;
      },
      10000);
  EXPECT_GE(versions, 2) << "the version 0, then each catching up";
}

}  // namespace
