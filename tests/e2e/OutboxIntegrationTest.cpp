// The outbox between two whole clients (zel-driver processes) and the
// project's server: an event queued while off-line is kept over a restart
// and goes out once, after the last answer (540) to the next log-in's
// contact list; to a contact who is on-line it goes directly, one event at
// a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "support/DriverProcess.h"
#include "support/TempHome.h"
#include "testserver/TestServer.h"

namespace {

using testserver::ClientCommand;
using testserver::Session;
using testserver::TestServer;
using testsupport::DriverProcess;
using testsupport::LinesStarting;

class Outbox : public testsupport::TwoDriverTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    m_server.Handle(testserver::CLI_CONTACT_LIST,
                    [this](TestServer& server, Session& s, const ClientCommand& c) { OnContactList(server, s, c); });
    ASSERT_NO_FATAL_FAILURE(SeedBoth(m_server.Port()));
  }

  // The server's answer to a contact list, as it always gives it (an
  // on-line notice for each listed user it may show, then 540), with the
  // 540 held back while m_holdListEnd is set.
  void OnContactList(TestServer& server, Session& s, const ClientCommand& c) {
    testserver::PayloadReader r(c.data);
    BYTE count = 0;
    if (!s.LoggedIn() || !r.Byte(count)) return;
    for (BYTE i = 0; i < count; ++i) {
      DWORD uin = 0;
      if (!r.Dword(uin)) return;
      s.presence.contacts.insert(uin);
      Session* user = server.FindLoggedIn(uin);
      if (!user || user == &s || !testserver::CanSee(user->presence, s.Uin())) continue;
      s.Send(testserver::SRV_USER_ONLINE, testserver::OnlineNoticeBody(uin, user->presence));
      user->presence.seenBy.insert(s.Uin());
    }
    if (!m_holdListEnd) s.Send(testserver::SRV_LIST_REPLY_END, {});
  }

  // The commands of that user that the server took so far (no repeats).
  std::vector<ClientCommand> CommandsFrom(unsigned uin, WORD command) const {
    std::vector<ClientCommand> out;
    for (const auto& received : m_server.CommandsOf(command))
      if (received.command.uin == uin) out.push_back(received.command);
    return out;
  }

  static bool Carries(const ClientCommand& c, const std::string& text) {
    return std::search(c.data.begin(), c.data.end(), text.begin(), text.end()) != c.data.end();
  }

  // Al starts, goes off-line, queues the messages in his outbox and ends.
  void QueueWhileOffline(const std::vector<std::string>& texts) {
    DriverProcess al(m_homeAl.Path());
    ASSERT_EQ(al.Await("state online"), "state online");
    ASSERT_EQ(al.Ask("logout"), "ok");
    ASSERT_EQ(al.Await("state offline"), "state offline");
    for (const std::string& text : texts) ASSERT_EQ(al.Ask("message --later 1002 " + text), "ok later");
    std::vector<std::string> lines;
    ASSERT_EQ(al.Ask("outbox?", &lines), "ok " + std::to_string(texts.size()) + " " + std::to_string(texts.size()));
    std::vector<std::string> expected;
    for (const std::string& text : texts) expected.push_back("later 1002 1 2 0 " + text);
    EXPECT_EQ(LinesStarting(lines, "later "), expected);
    ASSERT_EQ(al.Quit(), 0);
  }

  TestServer m_server;
  std::atomic<bool> m_holdListEnd{false};
};

TEST_F(Outbox, EventsQueuedOfflineSurviveARestartAndGoOutOnceAfterTheLastListAnswer) {
  ASSERT_NO_FATAL_FAILURE(QueueWhileOffline({"see you later", "and again"}));

  // The next start logs in; until the contact list's 540 the events wait.
  m_holdListEnd = true;
  std::size_t lists = m_server.CountOf(testserver::CLI_CONTACT_LIST);
  m_al = std::make_unique<DriverProcess>(m_homeAl.Path());
  DriverProcess* al = m_al.get();
  EXPECT_EQ(al->Await("outbox "), "outbox 2") << "kept over the restart";
  ASSERT_EQ(al->Await("state online"), "state online");
  ASSERT_TRUE(testserver::WaitUntil([&] { return m_server.CountOf(testserver::CLI_CONTACT_LIST) > lists; }));
  std::vector<std::string> lines;
  ASSERT_EQ(al->Ask("outbox?", &lines), "ok 2 2");
  EXPECT_EQ(LinesStarting(lines, "later "),
            (std::vector<std::string>{"later 1002 1 2 0 see you later", "later 1002 1 2 0 and again"}));
  EXPECT_TRUE(CommandsFrom(kAl, testserver::CLI_SEND_THROUGH_SERVER).empty()) << "nothing before the 540";

  // Through the server, since Bea is off-line: one after the other, in order.
  m_holdListEnd = false;
  ASSERT_TRUE(m_server.SendTo(kAl, testserver::SRV_LIST_REPLY_END, {}));
  EXPECT_EQ(al->AwaitAfterCommand("outbox 0"), "outbox 0") << "delivered to the server";
  EXPECT_EQ(m_server.StoredEvents(kBea), 2u) << "kept for Bea";
  std::vector<ClientCommand> sent = CommandsFrom(kAl, testserver::CLI_SEND_THROUGH_SERVER);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(Carries(sent[0], "see you later"));
  EXPECT_TRUE(Carries(sent[1], "and again"));
  ASSERT_EQ(al->Ask("history? 1002", &lines), "ok 2");
  EXPECT_EQ(LinesStarting(lines, "stored "),
            (std::vector<std::string>{"stored 1002 1 1 -1 see you later", "stored 1002 1 1 -1 and again"}));
  ASSERT_EQ(al->Quit(), 0);

  // Once: the next start has nothing left to send.
  m_al = std::make_unique<DriverProcess>(m_homeAl.Path());
  al = m_al.get();
  EXPECT_EQ(al->Await("outbox "), "outbox 0");
  ASSERT_EQ(al->Await("state online"), "state online");
  EXPECT_EQ(al->Ask("outbox?"), "ok 0 0");

  m_bea = std::make_unique<DriverProcess>(m_homeBea.Path());
  EXPECT_EQ(m_bea->Await("event 1001 "), "event 1001 1 see you later");
  EXPECT_EQ(m_bea->Await("event 1001 "), "event 1001 1 and again");
  EXPECT_EQ(m_bea->Ask("unread? 1001"), "ok 2 2");
  EXPECT_EQ(m_bea->Seen("event 1001 ").size(), 2u);
  EXPECT_EQ(CommandsFrom(kAl, testserver::CLI_SEND_THROUGH_SERVER).size(), 2u);
  EXPECT_EQ(m_bea->Quit(), 0);
  EXPECT_EQ(al->Quit(), 0);
}

// Al's outbox waits while he is off-line and goes to Bea directly once he
// is back and sees her on-line: one event in flight at a time, the next
// after her answer, in their order, each once.
TEST_F(Outbox, ToAnOnlineContactEventsGoDirectlyOneAtATime) {
  m_bea = std::make_unique<DriverProcess>(m_homeBea.Path());
  DriverProcess& bea = *m_bea;
  ASSERT_EQ(bea.Await("state online"), "state online");
  m_al = std::make_unique<DriverProcess>(m_homeAl.Path());
  DriverProcess& al = *m_al;
  ASSERT_FALSE(al.Await("contact 1002 online").empty());
  ASSERT_EQ(al.Ask("logout"), "ok");
  ASSERT_EQ(al.Await("state offline"), "state offline");
  for (const char* text : {"first", "second", "third"})
    ASSERT_EQ(al.Ask(std::string("message --later 1002 ") + text), "ok later");
  ASSERT_FALSE(bea.Await("contact 1001 offline").empty());
  std::size_t serverSends = CommandsFrom(kAl, testserver::CLI_SEND_THROUGH_SERVER).size();
  std::size_t relayed = CommandsFrom(kAl, testserver::CLI_USER_EVENT).size();

  // Bea does not answer for a while: whatever Al sends her waits.
  bea.Process().Signal(SIGSTOP);
  std::size_t lists = m_server.CountOf(testserver::CLI_CONTACT_LIST);
  ASSERT_EQ(al.Ask("login"), "ok");
  ASSERT_EQ(al.Await("contact 1002 online"), "contact 1002 online 10000");
  // The server's answers reach Al in order: once he shows this status
  // change, the contact list's 540 before it has been handled too.
  ASSERT_TRUE(testserver::WaitUntil([&] { return m_server.CountOf(testserver::CLI_CONTACT_LIST) > lists; }));
  ASSERT_TRUE(m_server.SendTo(kAl, testserver::SRV_USER_STATUS,
                              testserver::PayloadWriter().Dword(kBea).Dword(0x10).Data()));
  ASSERT_EQ(al.Await("contact 1002 online 10"), "contact 1002 online 10");

  std::vector<std::string> lines;
  ASSERT_EQ(al.Ask("outbox?", &lines), "ok 3 3");
  std::vector<std::string> later = LinesStarting(lines, "later ");
  ASSERT_EQ(later.size(), 3u);
  EXPECT_EQ(later[0].rfind("later 1002 1 2 -", 0), 0u) << "the first is in flight, directly: " << later[0];
  EXPECT_EQ(later[1], "later 1002 1 2 0 second") << "the next waits for the first one's answer";
  EXPECT_EQ(later[2], "later 1002 1 2 0 third");

  bea.Process().Signal(SIGCONT);
  EXPECT_EQ(bea.Await("event 1001 "), "event 1001 1 first");
  EXPECT_EQ(bea.Await("event 1001 "), "event 1001 1 second");
  EXPECT_EQ(bea.Await("event 1001 "), "event 1001 1 third");
  EXPECT_EQ(al.AwaitAfterCommand("outbox 0"), "outbox 0");
  EXPECT_EQ(bea.Ask("unread? 1001"), "ok 3 3");
  EXPECT_EQ(bea.Seen("event 1001 ").size(), 3u) << "each once";
  ASSERT_EQ(al.Ask("history? 1002", &lines), "ok 3");
  EXPECT_EQ(LinesStarting(lines, "stored "), (std::vector<std::string>{"stored 1002 1 1 0 first", "stored 1002 1 1 0 second",
                                                                   "stored 1002 1 1 0 third"}));
  EXPECT_EQ(CommandsFrom(kAl, testserver::CLI_SEND_THROUGH_SERVER).size(), serverSends) << "none through the server";
  EXPECT_EQ(CommandsFrom(kAl, testserver::CLI_USER_EVENT).size(), relayed);
  EXPECT_EQ(al.Quit(), 0);
  EXPECT_EQ(bea.Quit(), 0);
}

}  // namespace
