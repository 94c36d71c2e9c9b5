// The search wizard of a whole client (zel-driver) against the project's
// server and its seeded directory, driven as a user does: an address in
// the directory lists its user; an address nobody has leads to the
// invitation page, and with only the watch and the notice chosen the
// server receives exactly those (read back through its control lines); a
// search past the server's limit lists what it sent and says there was
// more.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "account/AccountDriving.h"
#include "e2e/MessagingWindowsDriving.h"
#include "support/DriverProcess.h"

namespace {

using accountdriving::ControlOf;
using msgdriving::WindowOf;
using testsupport::LinesStarting;

constexpr int kWizard = 1550;
constexpr int kNext = 1138;
constexpr const char* kCriteria = "/113";
constexpr const char* kResults = "/112";
constexpr const char* kNotFound = "/114";
constexpr const char* kLast = "/127";
constexpr int kEmail = 1130;
constexpr int kByName = 1015;
constexpr int kNick = 1131;
constexpr int kList = 1134;
constexpr int kCount = 1286;
constexpr int kInviteAddress = 1008;
constexpr int kInvite = 1018;
constexpr int kYes = 1141;

std::string UsersFile() {
  std::string path = "/tmp/zel-wizard-users-" + std::to_string(::getpid()) + ".txt";
  std::ofstream(path) << "user\t5000\tsecret\tKite\tKara\tKline\tkara@example.org\t1\n"
                      << "user\t5001\tsecret\tKite\tKurt\tKnox\tkurt@example.org\t1\n";
  return path;
}

class SearchWizardIntegration : public testsupport::TwoDriverTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SeedBoth(m_server.Port()));
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    ASSERT_EQ(m_al->Ask("open search-wizard"), "ok");
    testsupport::PumpUntil([&] { return !(m_wizard = WindowOf(*m_al, kWizard)).empty(); }, 10000);
    ASSERT_FALSE(m_wizard.empty());
  }
  void Click(const std::string& page, int id) { ASSERT_EQ(m_al->Ask("click " + m_wizard + page + " " + std::to_string(id)), "ok"); }
  void Type(const std::string& page, int id, const std::string& text) {
    Click(page, id);
    ASSERT_EQ(m_al->Ask("type " + text), "ok");
  }
  void Next() { Click("", kNext); }
  bool Shows(const std::string& page, int id) { return ControlOf(*m_al, m_wizard + page, id).visible; }
  std::vector<std::string> Rows() {
    std::vector<std::string> lines;
    m_al->Ask("rows? " + m_wizard + kResults + " " + std::to_string(kList), &lines);
    return LinesStarting(lines, "row ");
  }

  testsupport::ServerProcess m_server{{"--control", "--users", UsersFile()}};
  std::string m_wizard;
};

TEST_F(SearchWizardIntegration, AnAddressInTheDirectoryListsItsUser) {
  ASSERT_NO_FATAL_FAILURE(Type(kCriteria, kEmail, "kara@example.org"));
  ASSERT_NO_FATAL_FAILURE(Next());
  std::vector<std::string> rows;
  testsupport::PumpUntil([&] { return !(rows = Rows()).empty() && Shows(kResults, kList); }, 20000);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].find("5000"), std::string::npos) << rows[0];
  EXPECT_EQ(ControlOf(*m_al, m_wizard + kResults, kCount).text, "Found 1 User(s).");
}

TEST_F(SearchWizardIntegration, OnlyTheChosenInvitationRequestsReachTheServer) {
  ASSERT_NO_FATAL_FAILURE(Type(kCriteria, kEmail, "new@example.org"));
  ASSERT_NO_FATAL_FAILURE(Next());
  testsupport::PumpUntil([&] { return Shows(kNotFound, kInviteAddress); }, 20000);
  ASSERT_EQ(ControlOf(*m_al, m_wizard + kNotFound, kInviteAddress).text, "new@example.org");
  ASSERT_NO_FATAL_FAILURE(Click(kNotFound, kInvite));  // no mail: the watch and the notice
  ASSERT_NO_FATAL_FAILURE(Next());
  testsupport::PumpUntil([&] { return Shows(kLast, kYes); }, 20000);
  ASSERT_TRUE(Shows(kLast, kYes));
  std::vector<std::string> watched;
  testsupport::PumpUntil([&] {
    std::vector<std::string> lines;
    m_server.Ask("watched", &lines);
    watched = LinesStarting(lines, "watched ");
    return watched.size() >= 2;
  }, 20000);
  ASSERT_EQ(watched.size(), 2u);
  EXPECT_EQ(watched[0], "watched 1001 1140 new@example.org -");
  EXPECT_EQ(watched[1].rfind("watched 1001 1150 new@example.org ", 0), 0u) << watched[1];
  std::vector<std::string> lines;
  EXPECT_EQ(m_server.Ask("mailed", &lines), "ok 0");
}

TEST_F(SearchWizardIntegration, ASearchPastTheLimitListsWhatCameAndSaysThereWasMore) {
  ASSERT_EQ(m_server.Ask("search-limit 1"), "ok");
  ASSERT_NO_FATAL_FAILURE(Click(kCriteria, kByName));
  ASSERT_NO_FATAL_FAILURE(Type(kCriteria, kNick, "Kite"));
  ASSERT_EQ(m_al->Ask("modal 0 1"), "ok");  // the too-many box, answered OK
  ASSERT_NO_FATAL_FAILURE(Next());
  std::vector<std::string> rows;
  testsupport::PumpUntil([&] { return !(rows = Rows()).empty() && !m_al->Seen("modal ").empty(); }, 20000);
  EXPECT_FALSE(m_al->Seen("modal ").empty());
  EXPECT_EQ(rows.size(), 1u);
}

}  // namespace
