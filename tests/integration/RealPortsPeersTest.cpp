// The Internet clients at their protocols' own ports (110, 25 and 80), with
// no port moved: the test runs itself again in a user and network namespace
// of its own (unshare -rn), where its servers may take those ports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "data/BCConnectionSettings.h"
#include "integration/BCHttpDownload.h"
#include "integration/BCIntegrationMessages.h"
#include "integration/BCMailSender.h"
#include "integration/MailCheckFixture.h"
#include "support/ChildProcess.h"
#include "support/PeerServers.h"

using namespace mailtest;

namespace {

// Runs one outer case and three inner ones from the same test binary. The outer case starts the
// binary again under unshare with ZEL_IN_NETNS=1 and a filter for the inner cases, then judges
// that run by its exit code and its output. That variable is the switch between the two roles:
// without it the inner cases skip, and with it the outer case skips. The inner cases let the mail
// check, the mail sender and the download window talk to local servers on 110, 25 and 80.
constexpr int kPop3Port = 110;
constexpr int kSmtpPort = 25;
constexpr int kHttpPort = 80;

bool InNamespace() {
  const char* flag = std::getenv("ZEL_IN_NETNS");
  return flag && std::string(flag) == "1";
}

TEST(RealPorts, TheClientsReachTheirProtocolsOwnPorts) {
  if (InNamespace()) GTEST_SKIP() << "the cases themselves run here";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string output;
  // After a -c script, sh takes the next argument as $0, so exec "$0" starts this same binary
  // without its path being quoted into the script. A new network namespace begins with its
  // loopback interface down, hence the ip command first.
  const int code = testsupport::RunProgram(
      {"/usr/bin/unshare", "-rn", "/bin/sh", "-c", "ip link set lo up && ZEL_IN_NETNS=1 exec \"$0\" --gtest_filter='RealPortsInside*'",
       self},
      &output, 120000);
  EXPECT_EQ(code, 0) << output;
  // The exit code is not enough: a run in which the filter matched nothing, or the cases skipped,
  // would also end with 0. The 3 is the number of RealPortsInside cases and must change with them.
  EXPECT_NE(output.find("[  PASSED  ] 3 tests"), std::string::npos) << output;
}

// Reports of the mail sender and the download window.
class Reports : public CWnd {
 public:
  Reports() { CreateEx(0, nullptr, "reports", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr); }
  ~Reports() override { DestroyWindow(); }
  LRESULT OnReport(WPARAM code, LPARAM value) {
    seen.emplace_back(static_cast<int>(code), static_cast<int>(value));
    return 0;
  }
  std::vector<std::pair<int, int>> seen;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Reports, CWnd)
  ON_MESSAGE(WM_MAIL_SEND_RESULT, OnReport)
  ON_MESSAGE(WM_HTTP_DOWNLOAD_PROGRESS, OnReport)
  ON_MESSAGE(WM_HTTP_DOWNLOAD_STATE, OnReport)
END_MESSAGE_MAP()

class RealPortsInside : public MailCheckFixture {
 protected:
  void SetUp() override {
    if (!InNamespace()) GTEST_SKIP() << "only inside a network namespace of its own";
  }
  // gtest calls TearDown even after SetUp has skipped, so the fixture's cleanup is held back
  // outside the namespace.
  void TearDown() override {
    if (InNamespace()) MailCheckFixture::TearDown();
  }
};

TEST_F(RealPortsInside, Pop3) {
  RawSocket server = RawSocket::ListenOn(kPop3Port);
  ASSERT_TRUE(server.Valid());
  StartClient(kPop3Port);
  BCSocketsWnd::SetMailPort(kPop3Port);
  std::thread play([&] {
    RawSocket link = server.Accept(10000);
    ASSERT_TRUE(link.Valid());
    auto say = [&](const std::string& s) { link.SendBytes(std::vector<uint8_t>(s.begin(), s.end())); };
    say("+OK\r\n");
    // The read sizes are whole command lines: "USER joe" with its line end is 10 bytes, "PASS
    // secret" 13 and "STAT" 6.
    link.Read(10, 5000);
    say("+OK\r\n");
    link.Read(13, 5000);
    say("+OK\r\n");
    link.Read(6, 5000);
    say("+OK 0 0\r\n");
    link.SeesClose(5000);
  });
  EXPECT_EQ(Check("joe", "secret", 1), (std::vector<std::pair<int, int>>{{146, 0}}));
  play.join();
}

TEST_F(RealPortsInside, Smtp) {
  // The sender gets no SetPort call here, so the mail arrives only if its own default port is 25.
  auto sink = testsupport::SmtpSink::Start(kSmtpPort);
  ASSERT_NE(sink, nullptr);
  Reports parent;
  auto* sender = new BCMailSender(new BCConnectionSettings);
  ASSERT_TRUE(sender->CreateChild(&parent));
  ASSERT_EQ(sender->Send("al@home.test", "Hi", "Hello", "bo@far.test", "127.0.0.1"), 1);
  PumpUntil([&] { return !parent.seen.empty(); });
  EXPECT_EQ(parent.seen, (std::vector<std::pair<int, int>>{{114, 7}}));
}

TEST_F(RealPortsInside, Http) {
  auto web = testsupport::Nginx::Start(kHttpPort);
  ASSERT_NE(web, nullptr);
  web->Put("f.bin", std::string(3000, 'f'));
  Reports parent;
  auto* window = new BCHttpDownloadWnd(new BCConnectionSettings);
  ASSERT_TRUE(window->CreateChild(&parent, 10));
  ASSERT_EQ(window->Start("127.0.0.1", "f.bin", web->Folder() + "/got.bin", 3000), 1);
  // Progress and state reports share one list, so the wait is for the last entry to be the final
  // one, not for the first entry.
  PumpUntil([&] { return !parent.seen.empty() && parent.seen.back() == std::pair<int, int>{114, 3000}; });
  EXPECT_EQ(parent.seen.back(), (std::pair<int, int>{114, 3000}));
  EXPECT_EQ(std::filesystem::file_size(web->Folder() + "/got.bin"), 3000u);
}

}  // namespace
