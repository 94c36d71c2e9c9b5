// The history window between two whole clients (zel-driver processes) and
// the project's server: Al's message read by Bea and her answer appear in
// her history of Al, on the incoming and outgoing tabs and in the message
// log with both directions; the newest-first box re-orders the log and
// holds for the next opening; and an empty history opens nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "MessagingWindowsDriving.h"
#include "support/DriverProcess.h"

namespace {

using testsupport::DriverProcess;
using testsupport::LinesStarting;
using namespace msgdriving;

constexpr int kHistoryTemplate = 136;
constexpr int kIncomingList = 1022;
constexpr int kOutgoingList = 1024;
constexpr int kMessageLog = 1002;
constexpr int kNewestFirst = 1031;

class HistoryWindows : public testsupport::TwoDriverTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(SeedBoth(m_server.Port())); }

  // The log's messages, top row first, as "DIRECTION TEXT".
  std::vector<std::string> Log(DriverProcess& client, const std::string& window) {
    std::vector<std::string> lines, log;
    EXPECT_EQ(client.Ask("rows? " + window + " " + std::to_string(kMessageLog), &lines).rfind("ok", 0), 0u);
    for (const std::string& line : LinesStarting(lines, "log ")) {
      const std::size_t afterRow = line.find(' ', 4);
      log.push_back(line.substr(afterRow + 1));
    }
    return log;
  }

  int Rows(DriverProcess& client, const std::string& window, int list) {
    const std::string answer = client.Ask("rows? " + window + " " + std::to_string(list));
    return answer.rfind("ok ", 0) == 0 ? std::stoi(answer.substr(3)) : -1;
  }

  testsupport::ServerProcess m_server{{"--control"}};
};

TEST_F(HistoryWindows, ReadAndAnsweredMessagesFillBothDirectionsAndTheLogKeepsItsOrder) {
  ASSERT_NO_FATAL_FAILURE(StartBoth());
  EXPECT_EQ(m_bea->Ask("open history 1001 2"), "error the history did not open") << "nothing stored yet";
  ASSERT_NO_FATAL_FAILURE(OpenRow(*m_al, "friend1002"));
  ASSERT_NO_FATAL_FAILURE(TypeAndSend(*m_al, "first from Al"));
  EXPECT_EQ(m_bea->Await("event 1001 1 "), "event 1001 1 first from Al");
  // Bea reads it, and answers.
  ASSERT_NO_FATAL_FAILURE(OpenRow(*m_bea, "friend1001"));
  std::string incoming = WindowOf(*m_bea, kIncomingTemplate);
  ASSERT_FALSE(incoming.empty());
  ASSERT_EQ(m_bea->Ask("click " + incoming + " " + std::to_string(kCloseButton)), "ok");
  EXPECT_TRUE(AwaitClosed(*m_bea, kIncomingTemplate));
  // The answer a second later, so that the two have an order of their own.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  ASSERT_EQ(m_bea->Ask("open message 1001"), "ok");
  ASSERT_NO_FATAL_FAILURE(TypeAndSend(*m_bea, "answer from Bea"));
  EXPECT_EQ(m_al->Await("event 1002 1 "), "event 1002 1 answer from Bea");

  ASSERT_EQ(m_bea->Ask("open history 1001 2"), "ok");
  std::string history = WindowOf(*m_bea, kHistoryTemplate);
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(Rows(*m_bea, history, kIncomingList), 1);
  EXPECT_EQ(Rows(*m_bea, history, kOutgoingList), 1);
  const std::vector<std::string> newestFirst = {"1 answer from Bea", "0 first from Al"};
  EXPECT_EQ(Log(*m_bea, history), newestFirst);
  ASSERT_EQ(m_bea->Ask("png " + history + " " + m_homeBea.Path() + "/history.png"), "ok");

  ASSERT_EQ(m_bea->Ask("click " + history + " " + std::to_string(kNewestFirst)), "ok");
  const std::vector<std::string> oldestFirst = {"0 first from Al", "1 answer from Bea"};
  EXPECT_EQ(Log(*m_bea, history), oldestFirst);
  ASSERT_EQ(m_bea->Ask("click " + history + " " + std::to_string(kOk)), "ok");  // Close
  EXPECT_TRUE(AwaitClosed(*m_bea, kHistoryTemplate));
  ASSERT_EQ(m_bea->Ask("open history 1001 2"), "ok");
  history = WindowOf(*m_bea, kHistoryTemplate);
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(Log(*m_bea, history), oldestFirst);
}

}  // namespace
