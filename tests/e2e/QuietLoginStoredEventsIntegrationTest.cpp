// A client whose session the server stopped hearing logs in again quietly
// and is handed at once what was stored for him meanwhile; at the next
// quiet log-in what he confirmed is not handed out again.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/DriverProcess.h"
#include "testserver/TestServer.h"

namespace {

class QuietLoginStoredEvents : public testsupport::TwoDriverTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SeedBoth(m_server.Port()));
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    ASSERT_NO_FATAL_FAILURE(AwaitBeasState("online"));
  }

  // Her state lines are taken in the order written, up to that state.
  void AwaitBeasState(const std::string& state) {
    for (;;) {
      const std::string line = m_bea->Await("state ", 60000);
      ASSERT_FALSE(line.empty()) << "Bea never reached " << state;
      if (line == "state " + state) return;
    }
  }

  // The server stops hearing Bea: her client gives her session up and
  // tries again quietly; Al's message waits at the server for her; she is
  // heard again and logs in quietly.
  void MessageWhileBeaIsAway(const std::string& text) {
    ASSERT_EQ(m_server.Ask("unheard 1002"), "ok");
    ASSERT_NO_FATAL_FAILURE(AwaitBeasState("connecting"));
    const std::string ok = m_al->Ask("message 1002 " + text);
    ASSERT_EQ(ok.rfind("ok ", 0), 0u) << ok;
    EXPECT_EQ(m_al->Await("result " + ok.substr(3) + " "), "result " + ok.substr(3) + " 114");
    ASSERT_EQ(m_server.Ask("heard 1002"), "ok");
    ASSERT_NO_FATAL_FAILURE(AwaitBeasState("online"));
  }

  // A keep-alive and a resend check every second, so that a session the
  // server no longer hears gives up within seconds.
  testsupport::ServerProcess m_server{{"--control", "--timers", "1,1,1,8"}};
};

TEST_F(QuietLoginStoredEvents, StoredEventsComeAtEachQuietLogInOnlyOnce) {
  ASSERT_NO_FATAL_FAILURE(MessageWhileBeaIsAway("first while away"));
  EXPECT_EQ(m_bea->Await("event 1001 1 ", 30000), "event 1001 1 first while away")
      << "handed out at the quiet log-in, not at the next day's request";
  // Her confirmation reaches the server before she is dropped again (one
  // lost in the drop would have it handed out again, as the server lists).
  EXPECT_TRUE(testserver::WaitUntil([&] { return m_server.Ask("stored 1002") == "ok 0"; }, std::chrono::seconds(30)))
      << "she confirmed it";
  ASSERT_NO_FATAL_FAILURE(MessageWhileBeaIsAway("second while away"));
  EXPECT_EQ(m_bea->Await("event 1001 1 ", 30000), "event 1001 1 second while away");
  EXPECT_EQ(m_bea->Seen("event 1001 1 first while away").size(), 1u) << "what she confirmed came once";
  EXPECT_TRUE(testserver::WaitUntil([&] { return m_server.Ask("stored 1002") == "ok 0"; }, std::chrono::seconds(30)))
      << "she confirmed the second too";
}

}  // namespace
