// Two client cores as processes (zel-driver) against the project's server:
// both log in, and what one sends the other reports as an event.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempHome.h"
#include "testserver/TestServer.h"

namespace {

using testserver::ServerReplies;

std::string BinaryDir() {
  const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
  return dir ? dir : ".";
}
std::string DriverPath() { return BinaryDir() + "/tests/driver/zel-driver"; }
std::string SeedOwnerPath() { return BinaryDir() + "/tools/seedowner/zel-seed-owner"; }

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_server.Start()); }

  // An owner in his own home, listing the other as a contact.
  void Seed(const testsupport::TempHome& home, DWORD uin, DWORD contact) {
    testsupport::Child seed({SeedOwnerPath(), std::to_string(uin), "--server",
                             "127.0.0.1:" + std::to_string(m_server.Port()), "--contact",
                             std::to_string(contact) + ":friend"},
                            home.Path());
    seed.Say("secret");
    ASSERT_EQ(seed.Wait(20000), 0);
  }
  // Lines until one that starts with prefix; that line, or "" after 30 s.
  static std::string Await(testsupport::Child& child, const std::string& prefix) {
    return child.LineStarting(prefix, 30000);
  }
  // The status flags of the next "contact UIN online FLAGS" line, without
  // the web-aware and hidden-address bits the server adds; -1 when none.
  static long OnlineFlags(testsupport::Child& child, DWORD uin) {
    std::string prefix = "contact " + std::to_string(uin) + " online ";
    std::string line = Await(child, prefix);
    if (line.empty()) return -1;
    return std::strtol(line.c_str() + prefix.size(), nullptr, 16) & ~0x30000L;
  }

  testsupport::TempHome m_homeA, m_homeB;
  testserver::TestServer m_server;
};

TEST_F(DriverTest, TwoClientsLogInAndTalkThroughTheServer) {
  Seed(m_homeA, 1001, 1002);
  Seed(m_homeB, 1002, 1001);
  testsupport::Child a({DriverPath()}, m_homeA.Path());
  testsupport::Child b({DriverPath()}, m_homeB.Path());
  EXPECT_EQ(Await(a, "ready"), "ready 1001");
  EXPECT_EQ(Await(b, "ready"), "ready 1002");
  ASSERT_EQ(Await(a, "state online"), "state online");
  ASSERT_EQ(Await(b, "state online"), "state online");

  a.Say("message 1002 hello there");
  std::string ok = Await(a, "ok");
  ASSERT_EQ(ok.rfind("ok ", 0), 0u) << ok;
  std::string id = ok.substr(3);
  EXPECT_EQ(Await(b, "event 1001"), "event 1001 1 hello there");
  EXPECT_EQ(Await(a, "result"), "result " + id + " 114") << "the server took it";

  b.Say("url 1001 http://example.invalid/page a page");
  EXPECT_EQ(Await(a, "event 1002"), "event 1002 4 a page\\xfehttp://example.invalid/page");
  b.Say("contacts 1001 1003:Cy 1004");
  EXPECT_EQ(Await(a, "event 1002"), "event 1002 19 2\\xfe1003\\xfeCy\\xfe1004\\xfe\\xfe");
  b.Say("message 1001 two\\nlines");
  EXPECT_EQ(Await(a, "event 1002"), "event 1002 1 two\\\\nlines") << "a backslash is escaped";

  a.Say("bogus");
  EXPECT_EQ(Await(a, "error"), "error unknown command bogus");
  a.Say("message 4242 nobody");
  EXPECT_EQ(Await(a, "error"), "error 4242 is not a listed contact");

  a.Say("quit");
  EXPECT_EQ(Await(a, "bye"), "bye");
  EXPECT_EQ(a.Wait(20000), 0);
  b.Say("quit");
  EXPECT_EQ(b.Wait(20000), 0);
}

TEST_F(DriverTest, StatusLogoutAndLogIn) {
  Seed(m_homeA, 1001, 1002);
  testsupport::Child a({DriverPath()}, m_homeA.Path());
  ASSERT_EQ(Await(a, "state online"), "state online");
  a.Say("status 1");
  EXPECT_EQ(Await(a, "ok"), "ok");
  a.Say("logout");
  EXPECT_EQ(Await(a, "state offline"), "state offline");
  a.Say("login");
  EXPECT_EQ(Await(a, "state online"), "state online");
  a.Say("quit");
  EXPECT_EQ(a.Wait(20000), 0);
}

TEST_F(DriverTest, PresenceAndStoredEventsThroughTheServer) {
  Seed(m_homeA, 1001, 1002);
  Seed(m_homeB, 1002, 1001);
  testsupport::Child a({DriverPath()}, m_homeA.Path());
  ASSERT_EQ(Await(a, "state online"), "state online");
  a.Say("message 1002 while you were away");
  std::string ok = Await(a, "ok");
  EXPECT_EQ(Await(a, "result"), "result " + ok.substr(3) + " 114");
  ASSERT_TRUE(testserver::WaitUntil([&] { return m_server.StoredEvents(1002) == 1; }, std::chrono::seconds(20)));

  // B logs in: his stored event arrives and is acknowledged; each sees the
  // other on-line.
  testsupport::Child b({DriverPath()}, m_homeB.Path());
  EXPECT_EQ(Await(b, "event 1001"), "event 1001 1 while you were away");
  EXPECT_EQ(OnlineFlags(b, 1001), 0);
  EXPECT_EQ(OnlineFlags(a, 1002), 0);
  EXPECT_TRUE(testserver::WaitUntil([&] { return m_server.CountOf(1090) == 1; }, std::chrono::seconds(20)));
  EXPECT_EQ(m_server.StoredEvents(1002), 0u);

  // Direct: the message goes over a connection between the two clients, and
  // the receiver's answer comes back.
  a.Say("message --direct 1002 straight to you");
  std::string direct = Await(a, "ok");
  ASSERT_EQ(direct.rfind("ok ", 0), 0u) << direct;
  EXPECT_EQ(Await(b, "event 1001"), "event 1001 1 straight to you");
  EXPECT_EQ(Await(a, "reply"), "reply " + direct.substr(3) + " 0 ");

  // Status changes reach the watcher, normalised (occupied travels with away).
  b.Say("status 10");
  EXPECT_EQ(OnlineFlags(a, 1002), 0x10);
  b.Say("status 0");
  EXPECT_EQ(OnlineFlags(a, 1002), 0);
  b.Say("logout");
  EXPECT_EQ(Await(a, "contact 1002"), "contact 1002 offline");

  // A lone stored event in its 980 form, and on-line lists ending in 970.
  ServerReplies replies = m_server.Replies();
  replies.storedEndAs980 = true;
  replies.onlineAs970 = true;
  m_server.SetReplies(replies);
  a.Say("message 1002 once more");
  ASSERT_TRUE(testserver::WaitUntil([&] { return m_server.StoredEvents(1002) == 1; }, std::chrono::seconds(20)));
  b.Say("login");
  EXPECT_EQ(Await(b, "event 1001"), "event 1001 1 once more");
  EXPECT_EQ(OnlineFlags(b, 1001), 0);
  EXPECT_TRUE(testserver::WaitUntil([&] { return m_server.CountOf(1090) == 2; }, std::chrono::seconds(20)));
  b.Say("quit");
  a.Say("quit");
  EXPECT_EQ(b.Wait(20000), 0);
  EXPECT_EQ(a.Wait(20000), 0);
}

}  // namespace
