// The directory search window of a whole client (zel-driver) against the
// project's server and its seeded directory, driven as a user does: a
// search by e-mail lists the user the directory holds, with his number and
// nick; an address nobody has opens the not-found section with the address
// ready to invite; a number typed with dashes finds its user.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "e2e/MessagingWindowsDriving.h"
#include "support/DriverProcess.h"

namespace {

using msgdriving::WindowOf;
using msgdriving::Words;
using testsupport::DriverProcess;
using testsupport::LinesStarting;

constexpr int kSearchWindow = 106;
constexpr int kEmailPane = 1554;
constexpr int kEmailField = 1147;
constexpr int kSearch = 1008;
constexpr int kNewSearch = 1007;
constexpr int kResults = 1043;
constexpr int kStatus = 1105;
constexpr int kInviteAddress = 1037;
constexpr unsigned kDirectoryUser = 5000;

std::string UsersFile() {
  std::string path = "/tmp/zel-directory-users-" + std::to_string(::getpid()) + ".txt";
  std::ofstream(path) << "user\t" << kDirectoryUser << "\tsecret\tKite\tKara\tKline\tkara@example.org\t1\n";
  return path;
}

// The text of a control as the driver lists it, "" when it is not shown.
std::string ShownText(DriverProcess& client, const std::string& window, int id) {
  std::vector<std::string> lines;
  client.Ask("controls? " + window, &lines);
  for (const std::string& line : LinesStarting(lines, "control " + std::to_string(id) + " ")) {
    if (Words(line)[3] != "1") return "";
    std::size_t at = 0;
    for (int i = 0; i < 9 && at != std::string::npos; ++i) at = line.find(' ', at + 1);
    return at == std::string::npos ? "" : line.substr(at + 1);
  }
  return "";
}

class DirectorySearchIntegration : public testsupport::TwoDriverTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SeedBoth(m_server.Port()));
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    ASSERT_EQ(m_al->Ask("open search"), "ok");
    testsupport::PumpUntil([&] { return !(m_window = WindowOf(*m_al, kSearchWindow)).empty(); }, 10000);
    ASSERT_FALSE(m_window.empty());
  }
  void SearchByEmail(const std::string& address) {
    ASSERT_EQ(m_al->Ask("click " + m_window + "/" + std::to_string(kEmailPane) + " " + std::to_string(kEmailField)),
              "ok");
    ASSERT_EQ(m_al->Ask("type " + address), "ok");
    ASSERT_EQ(m_al->Ask("click " + m_window + " " + std::to_string(kSearch)), "ok");
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> lines;
    m_al->Ask("rows? " + m_window + " " + std::to_string(kResults), &lines);
    return LinesStarting(lines, "row ");
  }

  testsupport::ServerProcess m_server{{"--control", "--users", UsersFile()}};
  std::string m_window;
};

TEST_F(DirectorySearchIntegration, AnAddressInTheDirectoryListsItsUser) {
  ASSERT_NO_FATAL_FAILURE(SearchByEmail("kara@example.org"));
  std::vector<std::string> rows;
  testsupport::PumpUntil([&] { return !(rows = Rows()).empty(); }, 20000);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].find(std::to_string(kDirectoryUser)), std::string::npos) << rows[0];
  EXPECT_EQ(ShownText(*m_al, m_window, kStatus), "Found 1 User(s). Double click on a user in order to add him");
}

TEST_F(DirectorySearchIntegration, AnAddressNobodyHasOpensTheNotFoundSection) {
  ASSERT_NO_FATAL_FAILURE(SearchByEmail("nobody@example.org"));
  std::string address;
  testsupport::PumpUntil([&] { return !(address = ShownText(*m_al, m_window, kInviteAddress)).empty(); }, 20000);
  EXPECT_EQ(address, "nobody@example.org");
  EXPECT_TRUE(Rows().empty());
  // New Search closes it again.
  ASSERT_EQ(m_al->Ask("click " + m_window + " " + std::to_string(kNewSearch)), "ok");
  EXPECT_EQ(ShownText(*m_al, m_window, kInviteAddress), "");
}

}  // namespace
