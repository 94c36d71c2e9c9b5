// The interfaces for other programs on the real zel program, logged in
// through the project's server: zelctl asks it over DDE topic "ZEL_Call"
// and over the message interface's window.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "app/ZelProcess.h"
#include "support/TempHome.h"
#include "testserver/TestServer.h"

namespace {

// Writes two lowercase digits per byte, high half first, so text can be searched for in zelctl's
// --hex output: "Ann" with its closing NUL gives 416e6e00.
std::string Hex(const std::string& text) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // Taken as unsigned, a byte from 0x80 up keeps c >> 4 within 0 to 15; a negative char would
  // index before the table.
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

class ZelInterfacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    const std::string port = std::to_string(m_server.Port());
    std::string said;
    // The owner is seeded after the server starts, because the port goes into the seeded home, and
    // before any test starts zel on that home.
    ASSERT_EQ(apptest::Run(apptest::SeedOwnerPath(),
                           {"4321", "--server", "127.0.0.1:" + port, "--contact", "2001:Ann", "--contact", "2002"},
                           m_home.Path(), "secret\n", &said),
              0)
        << said;
  }
  // zelctl's output for the words, run against the program's home.
  std::string Zelctl(const std::vector<std::string>& words) {
    apptest::Child run = apptest::Start(apptest::BinaryDir() + "/tools/zelctl/zelctl", words, m_home.Path());
    // Only -1 fails here. Other exit codes pass, so the tests judge a refused request by its
    // printed text.
    EXPECT_NE(run.Wait(30), -1);
    return run.Stdout();
  }
  testsupport::TempHome m_home;
  testserver::TestServer m_server;
};

TEST_F(ZelInterfacesTest, ARunningClientAnswersOverBothInterfaces) {
  apptest::Child zel = apptest::Start(apptest::ZelPath(), {}, m_home.Path());
  ASSERT_TRUE(testserver::WaitUntil([&] { return m_server.CountOf(1030) > 0; }, std::chrono::seconds(60)))
      << zel.Stderr();
  EXPECT_EQ(Zelctl({"--hex", "request", "ZEL", "ZEL_Call", "GetVersion"}), "data 00000100\n");
  const std::string owner = Zelctl({"--hex", "request", "ZEL", "ZEL_Call", "GetFullOwnerData"});
  // The owner's number comes first, low byte first: 4321 is 0x10E1, hence e1 10 00 00.
  EXPECT_EQ(owner.rfind("data e1100000", 0), 0u) << owner;
  const std::string ann = Zelctl({"--hex", "request", "ZEL", "ZEL_Call", "getfulluserdata,2001"});
  // The added NUL makes the match cover the name's end, so a longer name such as "Anna" would not
  // pass.
  EXPECT_NE(ann.find(Hex(std::string("Ann") + '\0')), std::string::npos) << ann;
  // 777 is not among the seeded contacts.
  EXPECT_EQ(Zelctl({"request", "ZEL", "ZEL_Call", "GetFullUserData,777"}), "not processed\n");
  const std::string window = Zelctl({"--hex", "request", "ZEL", "ZEL_Call", "GetWindowHandle"});
  EXPECT_NE(window, "data 00000000\n") << "the main window's handle";
  const std::string copied = Zelctl({"--hex", "copydata", "--title=ZELMsgAPI Window", "1", ""});
  EXPECT_NE(copied.find(" 00000100\n"), std::string::npos) << copied;
  EXPECT_NE(copied.find("result 1"), std::string::npos) << copied;
  // This request is still answered with result 1, but no data block comes back.
  const std::string ignored = Zelctl({"--hex", "copydata", "--title=ZELMsgAPI Window", "13", ""});
  EXPECT_EQ(ignored.find("block"), std::string::npos) << ignored;
  EXPECT_NE(ignored.find("result 1"), std::string::npos) << ignored;
  // SIGTERM must lead to an orderly exit with code 0, not death by the signal.
  ASSERT_EQ(kill(zel.pid, SIGTERM), 0);
  EXPECT_EQ(zel.Wait(30), 0) << zel.Stderr();
}

}  // namespace
