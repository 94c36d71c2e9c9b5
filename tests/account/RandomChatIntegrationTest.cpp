// The random chat partner window of a whole client (zel-driver) against the
// project's server: the server names a member of the group, who answers
// the information request with his random-chat name and description, and
// the window shows them; a group whose only member is a listed contact, and
// a group with nobody in it, end the search with their own texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/MessagingWindowsDriving.h"
#include "support/DriverProcess.h"

namespace {

using msgdriving::ControlText;
using msgdriving::WindowOf;
using testsupport::DriverProcess;

constexpr unsigned kCat = 1003;
constexpr int kRandomWindow = 102, kFind = 1006, kName = 1011, kInfo = 1466, kStatus = 1477;
constexpr const char* kFound = "User found.";
constexpr const char* kTryAgain = "No new user was found, try again.";
constexpr const char* kNobody = "No user was found in this group. Please try again later.";

class RandomChatIntegration : public testsupport::TwoDriverTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SeedBoth(m_server.Port()));
    ASSERT_EQ(testsupport::SeedDriverOwner(m_homeCat.Path(), kCat, m_server.Port(), {}), 0);
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    m_cat = std::make_unique<DriverProcess>(m_homeCat.Path());
    ASSERT_EQ(m_cat->Await("ready"), "ready 1003");
    ASSERT_FALSE(m_cat->Await("state online").empty());
  }
  void TearDown() override {
    if (HasFailure() && m_cat) std::printf("Cat said:\n%s", m_cat->Transcript().c_str());
    if (m_cat) {
      EXPECT_EQ(m_cat->Quit(), 0);
    }
    TwoDriverTest::TearDown();
  }
  // Waits until the server has the random group a client set (its 1380):
  // the driver's "ok" only says the command was handed to its session.
  void AwaitGroupSetBy(unsigned uin) {
    bool set = false;
    testsupport::PumpUntil([&] {
      std::vector<std::string> lines;
      m_server.Ask("record", &lines);
      for (const std::string& line : testsupport::LinesStarting(lines, "record "))
        if (const auto words = msgdriving::Words(line); words.size() > 3 && words[2] == "1380" &&
                                                         words[3] == std::to_string(uin))
          set = true;
      return set;
    }, 10000);
    ASSERT_TRUE(set) << uin << "'s random group did not reach the server";
  }
  // Al searches his one group and answers the status the search ended with.
  std::string Search(int group) {
    EXPECT_EQ(m_al->Ask("random-chat " + std::to_string(group) + " Al"), "ok");
    EXPECT_EQ(m_al->Ask("open random"), "ok");
    std::string window;
    testsupport::PumpUntil([&] { return !(window = WindowOf(*m_al, kRandomWindow)).empty(); }, 10000);
    EXPECT_FALSE(window.empty());
    m_window = window;
    EXPECT_EQ(m_al->Ask("click " + window + " " + std::to_string(kFind)), "ok");
    // The search has ended once Find may be pressed again.
    testsupport::PumpUntil([&] {
      const std::string line = msgdriving::ControlLine(*m_al, window, kFind);
      return !line.empty() && msgdriving::Words(line)[4] == "1";
    }, 90000);
    return ControlText(*m_al, window, kStatus);
  }

  testsupport::ServerProcess m_server{{"--control"}};
  testsupport::TempHome m_homeCat;
  std::unique_ptr<DriverProcess> m_cat;
  std::string m_window;
};

TEST_F(RandomChatIntegration, APartnerFoundAnswersWithHisNameAndDescription) {
  ASSERT_EQ(m_cat->Ask("random-chat 7 Cat likes chess and tea"), "ok");
  ASSERT_NO_FATAL_FAILURE(AwaitGroupSetBy(kCat));
  EXPECT_EQ(Search(7), kFound);
  EXPECT_EQ(ControlText(*m_al, m_window, kName), "Cat");
  EXPECT_EQ(ControlText(*m_al, m_window, kInfo), "likes chess and tea");
}

TEST_F(RandomChatIntegration, AListedContactAsTheOnlyMemberIsNoNewUser) {
  ASSERT_EQ(m_bea->Ask("random-chat 5 Bea hello"), "ok");
  ASSERT_NO_FATAL_FAILURE(AwaitGroupSetBy(kBea));
  EXPECT_EQ(Search(5), kTryAgain);
  EXPECT_EQ(ControlText(*m_al, m_window, kName), "");
}

TEST_F(RandomChatIntegration, AGroupWithNobodyInItFindsNobody) { EXPECT_EQ(Search(9), kNobody); }

}  // namespace
