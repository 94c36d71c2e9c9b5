// The project's server ends and starts again on its port while two whole
// clients are logged in. The new server knows neither session and says so
// at their next command (a keep-alive at the latest); both log in again
// within their back-off, and a message sent in between is delivered after
// the log-in or reported failed under its own request number (its user then
// sends it again).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/DriverProcess.h"
#include "testserver/TestServer.h"

namespace {

using testsupport::DriverProcess;
using testsupport::ServerProcess;

class ServerRestart : public testsupport::TwoDriverTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SeedBoth(m_server->Port()));
    ASSERT_NO_FATAL_FAILURE(StartBoth());
  }

  // The log-in reply gives the clients a keep-alive every two seconds.
  static std::vector<std::string> Arguments() { return {"--control", "--timers", "2,1,1,5"}; }

  // The server ends and starts again on its port, knowing no session.
  void RestartServer() {
    const int port = m_server->Port();
    ASSERT_EQ(m_server->Stop(), 0);
    m_server = std::make_unique<ServerProcess>(ServerProcess::OnPort(port, Arguments()));
    ASSERT_EQ(m_server->Port(), port) << "started again on its port";
  }

  bool LoggedIn(unsigned uin) {
    return testserver::WaitUntil([&] { return m_server->Ask("online " + std::to_string(uin)) == "ok 1"; },
                                 std::chrono::seconds(60));
  }

  std::unique_ptr<ServerProcess> m_server = std::make_unique<ServerProcess>(Arguments());
};

TEST_F(ServerRestart, BothClientsLogInAgainAndAMessageSentMeanwhileArrivesOrFailsUnderItsNumber) {
  ASSERT_NO_FATAL_FAILURE(RestartServer());

  const std::string text = "while the server was away";
  std::string ok = m_al->Ask("message 1002 " + text);
  ASSERT_EQ(ok.rfind("ok ", 0), 0u) << ok;
  std::string id = ok.substr(3);

  EXPECT_TRUE(LoggedIn(kAl)) << "Al logged in again";
  EXPECT_TRUE(LoggedIn(kBea)) << "Bea logged in again";

  // What failed, his user sends again, as he would from the send window.
  for (int sent = 1;; ++sent) {
    const std::string result = m_al->Await("result ", 60000);
    ASSERT_EQ(result.rfind("result " + id + " ", 0), 0u) << "settled under its own number: " << result;
    if (result == "result " + id + " 114") break;
    ASSERT_LT(sent, 3) << "sent three times and never taken";
    ok = m_al->Ask("message 1002 " + text);
    ASSERT_EQ(ok.rfind("ok ", 0), 0u) << ok;
    id = ok.substr(3);
  }
  EXPECT_EQ(m_bea->Await("event 1001 1 ", 60000), "event 1001 1 " + text);
  EXPECT_EQ(m_bea->Seen("event 1001 1 ").size(), 1u) << "once";
}

}  // namespace

// Told by the new server that his session is unknown, the sender logs in
// again at once and sends what he had sent meanwhile after the log-in: it
// is delivered, not failed.
TEST_F(ServerRestart, AMessageSentBeforeTheLogInAgainIsKeptAndDeliveredOnce) {
  ASSERT_NO_FATAL_FAILURE(RestartServer());

  const std::string text = "kept while the server was away";
  const std::string ok = m_al->Ask("message 1002 " + text);
  ASSERT_EQ(ok.rfind("ok ", 0), 0u) << ok;
  const std::string id = ok.substr(3);
  EXPECT_EQ(m_al->Await("result " + id + " ", 60000), "result " + id + " 114") << "delivered, not failed";
  EXPECT_TRUE(LoggedIn(kAl));
  EXPECT_EQ(m_bea->Await("event 1001 1 ", 60000), "event 1001 1 " + text);
  EXPECT_EQ(m_bea->Seen("event 1001 1 ").size(), 1u) << "once";
}
