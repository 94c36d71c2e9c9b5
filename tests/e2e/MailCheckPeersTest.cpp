// A whole client (zel-driver) with a mailbox in dovecot and an outgoing
// server in aiosmtpd: its check finds the new mail and posts the owner the
// new-mail notice; its invitation goes straight to the outgoing server.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "MailDriving.h"
#include "support/DriverProcess.h"
#include "support/PeerServers.h"
#include "support/TempHome.h"

namespace {

using testsupport::DriverProcess;
using testsupport::ServerProcess;
using maildriving::WindowOf;

constexpr int kInviteTemplate = 1543;
constexpr int kEmailNotice = 15;

// Each test gets its own server, mailbox, outgoing server and client, started in that order
// because the client's seed needs the server's port and its "ports" command needs the other two.
class MailClient : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(server.Port(), 0);
    box = testsupport::Dovecot::Start();
    ASSERT_NE(box, nullptr);
    sink = testsupport::SmtpSink::Start();
    ASSERT_NE(sink, nullptr);
    // The seed names hosts only for the mail servers. The e-mail address given here is the one the
    // invitation test later expects as sender and in the letter.
    ASSERT_EQ(testsupport::SeedDriverOwner(home.Path(), 1001, server.Port(), {},
                                           {"--email", "al@home.test", "--pop", "127.0.0.1,alice,secret", "--smtp",
                                            "127.0.0.1"}),
              0);
    driver = std::make_unique<DriverProcess>(home.Path());
    ASSERT_EQ(driver->Await("ready"), "ready 1001");
    // Both mail servers pick their ports at run time, so the client must be told them before a
    // test checks or sends mail.
    ASSERT_EQ(driver->Ask("ports pop3 " + std::to_string(box->Port()) + " smtp " + std::to_string(sink->Port())),
              "ok");
  }
  // Runs even when an ASSERT in SetUp failed, so driver may still be null here.
  void TearDown() override {
    if (HasFailure() && driver) std::printf("the client said:\n%s", driver->Transcript().c_str());
    if (driver && !driver->HasQuit()) {
      EXPECT_EQ(driver->Quit(), 0);
    }
  }

  // Members are destroyed in reverse order: the client goes first, then the servers it talks to,
  // and its home directory last.
  testsupport::TempHome home;
  ServerProcess server{{"--control"}};
  std::unique_ptr<testsupport::Dovecot> box;
  std::unique_ptr<testsupport::SmtpSink> sink;
  std::unique_ptr<DriverProcess> driver;
};

TEST_F(MailClient, TheCheckEndsInTheNewMailNotice) {
  box->AddMail("1.a", "From: Ann <ann@x>\r\nSubject: one\r\n\r\nHi\r\n");
  box->AddMail("2.b", "From: Bob <bob@x>\r\nSubject: two\r\n\r\nHi\r\n");
  ASSERT_EQ(driver->Ask("checkmail"), "ok");
  const std::string notice = driver->Await("event 1001 " + std::to_string(kEmailNotice));
  ASSERT_FALSE(notice.empty());
  // The backslash is literal, so these are five characters: the escaped separator byte, then the
  // count. A count of 12 would end in "xfe12" and fail.
  EXPECT_EQ(notice.substr(notice.size() - 5), "\\xfe2") << "two new messages: " << notice;
}

TEST_F(MailClient, TheInvitationGoesToTheOwnersOutgoingServer) {
  const std::string letter = home.Path() + "/letter.txt";
  // The temporary stream closes at the end of this statement, so the letter is complete on disk
  // before the client hears of it.
  std::ofstream(letter, std::ios::binary) << "Join me on ZEL, from %X (%U).";
  ASSERT_EQ(driver->Ask("default ZELMailFile=" + letter), "ok");
  ASSERT_EQ(driver->Ask("default ZELMailSubject=An invitation from %H"), "ok");
  ASSERT_EQ(driver->Ask("open invite friend@far.test"), "ok");
  const std::string window = WindowOf(*driver, kInviteTemplate);
  ASSERT_FALSE(window.empty());
  // The answer is lined up before the click that raises the question.
  ASSERT_EQ(driver->Ask("modal 0 7"), "ok");  // "Invite another friend?" No
  ASSERT_EQ(driver->Ask("click " + window + " 1"), "ok");
  std::vector<std::string> mails;
  // Polls for up to about 10 seconds (400 times 25 ms), stopping once a mail is there.
  for (int i = 0; i < 400 && mails.empty(); ++i) {
    mails = sink->Mails();
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].find("To: friend@far.test\n"), std::string::npos) << mails[0];
  EXPECT_NE(mails[0].find("X-MailFrom: al@home.test\n"), std::string::npos) << mails[0];
  // The leading blank line pins the text to the start of the body; %X became the owner's address
  // and %U his number.
  EXPECT_NE(mails[0].find("\n\nJoin me on ZEL, from al@home.test (1001).\n"), std::string::npos) << mails[0];
  // The server is still asked to watch for the friend (1140), not to mail him.
  std::vector<std::string> lines;
  EXPECT_EQ(server.Ask("mailed", &lines), "ok 0");
}

}  // namespace
