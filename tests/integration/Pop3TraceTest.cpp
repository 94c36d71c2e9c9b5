// With tracing on, the mail check's commands are traced, and the password
// never is: its PASS line shows a mask.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "integration/MailCheckFixture.h"

using namespace mailtest;

namespace {

// Tracing is looked at once, before the first trace of the program.
const bool g_tracing = [] { return setenv("ZEL_TRACE", "1", 1) == 0; }();

class TracedCheck : public MailCheckFixture {
 protected:
  void SetUp() override {
    server = RawSocket::Listen(&port);
    StartClient(port);
  }
  RawSocket server;
  int port = 0;
};

TEST_F(TracedCheck, ThePasswordIsMaskedInTheTrace) {
  ASSERT_TRUE(g_tracing);
  testing::internal::CaptureStderr();
  std::thread play([&] {
    RawSocket link = server.Accept(10000);
    ASSERT_TRUE(link.Valid());
    auto say = [&](const std::string& s) { link.SendBytes(std::vector<uint8_t>(s.begin(), s.end())); };
    say("+OK hi\r\n");
    link.Read(10, 5000);  // USER joe
    say("+OK\r\n");
    link.Read(18, 5000);  // PASS s3cr3t-word
    say("-ERR no\r\n");
    link.SeesClose(5000);
  });
  auto reports = Check("joe", "s3cr3t-word", 1);
  play.join();
  const std::string trace = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), (std::pair<int, int>{112, 3}));
  EXPECT_NE(trace.find("mail > USER joe"), std::string::npos) << trace;
  EXPECT_NE(trace.find("mail > PASS ****"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("s3cr3t-word"), std::string::npos) << "the password itself never";
}

}  // namespace
