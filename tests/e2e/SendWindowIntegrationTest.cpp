// The message window between two whole clients: Al opens Bea's message
// window, types a UTF-8 text and presses Ctrl+Enter; it goes directly to
// Bea, whose store keeps it byte for byte, and Al's window closes on her
// answer.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/DriverProcess.h"

namespace {

using testsupport::DriverProcess;
using testsupport::LinesStarting;

constexpr int kMessageTemplate = 143;
constexpr int kTextControl = 1025;

class SendWindow : public testsupport::TwoDriverTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SeedBoth(m_server.Port()));
    ASSERT_NO_FATAL_FAILURE(StartBoth());
  }
  // The handle of the client's top-level window made from the template,
  // or "" when none is open.
  static std::string WindowOf(DriverProcess& client, int templateId) {
    std::vector<std::string> lines;
    EXPECT_EQ(client.Ask("windows?", &lines).rfind("ok ", 0), 0u);
    for (const std::string& line : LinesStarting(lines, "window ")) {
      std::istringstream in(line);
      std::string word, handle;
      int made = 0;
      in >> word >> handle >> made;
      if (made == templateId) return handle;
    }
    return "";
  }

  testsupport::ServerProcess m_server;
};

TEST_F(SendWindow, AMessageTypedInTheWindowReachesThePeerByteForByte) {
  const std::string text = "Grüße, Bea – ☺";
  ASSERT_EQ(m_al->Ask("open message 1002"), "ok");
  const std::string window = WindowOf(*m_al, kMessageTemplate);
  ASSERT_FALSE(window.empty());
  ASSERT_EQ(m_al->Ask("click " + window + " " + std::to_string(kTextControl)), "ok");
  ASSERT_EQ(m_al->Ask("type " + text), "ok");
  ASSERT_EQ(m_al->Ask("key ctrl+enter"), "ok");
  EXPECT_EQ(m_bea->Await("event 1001 1 "), "event 1001 1 " + text);
  // Al's window waits for Bea's answer, then closes.
  for (int i = 0; i < 100 && !WindowOf(*m_al, kMessageTemplate).empty(); ++i) m_al->Ask("contacts?");
  EXPECT_TRUE(WindowOf(*m_al, kMessageTemplate).empty());
  std::vector<std::string> lines;
  ASSERT_EQ(m_al->Ask("history? 1002", &lines), "ok 1");
  EXPECT_EQ(LinesStarting(lines, "stored "), std::vector<std::string>{"stored 1002 1 1 0 " + text});
  ASSERT_EQ(m_bea->Ask("unread? 1001", &lines), "ok 1 1");
  EXPECT_EQ(LinesStarting(lines, "unread "), std::vector<std::string>{"unread 1001 1 0 " + text});
}

}  // namespace
