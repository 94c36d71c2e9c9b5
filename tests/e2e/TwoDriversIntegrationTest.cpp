// Two whole clients (zel-driver processes) and the project's server as its
// own program: messages, URLs and contact lists both ways, through the
// server and directly; each is queued once at the receiver, sounded, shown
// in the tray, kept for the next start, and filed as sent at the sender; a direct message to
// an owner who is away or busy brings his automatic answer back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "support/DriverProcess.h"
#include "support/TempHome.h"

namespace {

using testsupport::DriverProcess;
using testsupport::LinesStarting;

// One kind of event: the command that sends it (the receiver's number
// follows the way), the event line's type and text, and its sound.
struct Exchange {
  const char* command;
  const char* arguments;
  int type;
  const char* text;  // as the driver writes it
  const char* sound;
};

const Exchange kExchanges[] = {
    {"message", "hello there", 1, "hello there", "ZELMessage"},
    {"url", "http://example.invalid/page a page", 4, "a page\\xfehttp://example.invalid/page", "ZELURL"},
    {"contacts", "1003:Cy 1004", 19, "2\\xfe1003\\xfeCy\\xfe1004\\xfe\\xfe", "ZELContact"},
};

std::string Number(unsigned uin) { return std::to_string(uin); }

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

class TwoDrivers : public testsupport::TwoDriverTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SeedBoth(m_server.Port()));
    ASSERT_NO_FATAL_FAILURE(StartBoth());
  }

  // Sends every kind of event from one to the other (way: "" or
  // "--direct "): the sender hears the outcome, the receiver queues it.
  void SendEveryKind(unsigned from, unsigned to, const std::string& way) {
    DriverProcess& sender = Client(from);
    DriverProcess& receiver = Client(to);
    for (const Exchange& e : kExchanges) {
      SCOPED_TRACE(e.command);
      std::string ok = sender.Ask(std::string(e.command) + " " + way + Number(to) + " " + e.arguments);
      ASSERT_EQ(ok.rfind("ok ", 0), 0u) << ok;
      std::string id = ok.substr(3);
      EXPECT_EQ(receiver.Await("event " + Number(from) + " " + std::to_string(e.type) + " "),
                "event " + Number(from) + " " + std::to_string(e.type) + " " + e.text);
      if (way.empty()) {
        EXPECT_EQ(sender.Await("result " + id + " "), "result " + id + " 114") << "the server took it";
      } else {
        EXPECT_EQ(sender.Await("reply " + id + " "), "reply " + id + " 0 ") << "the receiver accepted it";
      }
    }
  }

  // A tray tip "KIND from NAME" for a waiting event of that sender (the
  // newest of one second comes first).
  static bool AwaitTrayFrom(DriverProcess& receiver, unsigned from) {
    for (std::string line; !(line = receiver.Await("tray ")).empty();)
      if (line.find(" from friend" + Number(from) + " ") != std::string::npos) return true;
    return false;
  }

  // Each event once in the receiver's unread queue and once among his saved
  // unread events, each sound once; the sender's history holds each as
  // sent (direction 1) with the given result.
  void ExpectDeliveredOnce(unsigned from, unsigned to, int sentResult) {
    DriverProcess& sender = Client(from);
    DriverProcess& receiver = Client(to);
    std::vector<std::string> lines;
    ASSERT_EQ(receiver.Ask("unread? " + Number(from), &lines), "ok 3 3");
    std::vector<std::string> unread, saved, stored;
    for (const Exchange& e : kExchanges) {
      unread.push_back("unread " + Number(from) + " " + std::to_string(e.type) + " 0 " + e.text);
      saved.push_back("saved " + Number(from) + " " + std::to_string(e.type) + " " + e.text);
      stored.push_back("stored " + Number(to) + " 1 " + std::to_string(e.type) + " " + std::to_string(sentResult) +
                       " " + e.text);
      EXPECT_EQ(receiver.Seen("event " + Number(from) + " " + std::to_string(e.type) + " ").size(), 1u)
          << e.command << " queued once";
      EXPECT_EQ(receiver.Seen(std::string("sound ") + e.sound).size(), 1u) << e.sound;
    }
    EXPECT_TRUE(AwaitTrayFrom(receiver, from)) << "the tray announces a waiting event";
    // Events of one second queue newest first; the order is not the point.
    EXPECT_EQ(Sorted(LinesStarting(lines, "unread ")), Sorted(unread));
    EXPECT_EQ(Sorted(LinesStarting(lines, "saved ")), Sorted(saved));
    ASSERT_EQ(sender.Ask("history? " + Number(to), &lines), "ok 3");
    EXPECT_EQ(LinesStarting(lines, "stored "), stored) << "filed in the order sent";
  }

  testsupport::ServerProcess m_server;
};

TEST_F(TwoDrivers, EveryKindBothWaysThroughTheServer) {
  SendEveryKind(kAl, kBea, "");
  SendEveryKind(kBea, kAl, "");
  ExpectDeliveredOnce(kAl, kBea, -1);
  ExpectDeliveredOnce(kBea, kAl, -1);
}

// While a message waits unread the tray blinks every tick; the blink is no
// change of the tray: one line shows the message.
TEST_F(TwoDrivers, AnUnreadMessageBlinksTheTrayInOneLine) {
  ASSERT_EQ(m_al->Ask("message 1002 unread for a while").rfind("ok ", 0), 0u);
  ASSERT_FALSE(m_bea->Await("event 1001 1 ").empty());
  ASSERT_TRUE(AwaitTrayFrom(*m_bea, kAl));
  m_bea->Await("\x7f", 3000);  // no line starts so: reads six ticks' lines
  std::vector<std::string> fromAl;
  for (const std::string& line : m_bea->Seen("tray "))
    if (line.find(" from friend1001 ") != std::string::npos) fromAl.push_back(line);
  // (A first line may come in the blink's dark phase, before the picture.)
  auto shown = std::find(fromAl.begin(), fromAl.end(), "tray Message from friend1001 1");
  ASSERT_NE(shown, fromAl.end()) << m_bea->Transcript();
  EXPECT_EQ(shown + 1, fromAl.end()) << "no line for the blink: " << fromAl.back();
}

// What waits unread is kept: the next start queues each event again, once.
TEST_F(TwoDrivers, UnreadEventsAreQueuedAgainAfterARestart) {
  SendEveryKind(kAl, kBea, "");
  ASSERT_EQ(m_bea->Ask("unread? 1001"), "ok 3 3");
  ASSERT_EQ(m_bea->Quit(), 0);
  m_bea = std::make_unique<DriverProcess>(m_homeBea.Path());
  for (const Exchange& e : kExchanges) {
    std::string line = "event 1001 " + std::to_string(e.type) + " ";
    EXPECT_EQ(m_bea->Await(line), line + e.text);
  }
  ASSERT_FALSE(m_bea->Await("contact 1001 online").empty());
  EXPECT_EQ(m_bea->Ask("unread? 1001"), "ok 3 3");
  EXPECT_EQ(m_bea->Seen("event 1001 ").size(), 3u) << "each once";
}

TEST_F(TwoDrivers, EveryKindBothWaysDirectly) {
  SendEveryKind(kAl, kBea, "--direct ");
  SendEveryKind(kBea, kAl, "--direct ");
  ExpectDeliveredOnce(kAl, kBea, 0);
  ExpectDeliveredOnce(kBea, kAl, 0);
}

// The receiver's status and reply decide the automatic answer to a direct
// message: away and N/A deliver it and answer with their reply, occupied and
// DND refuse it with theirs.
struct StatusCase {
  const char* status;  // hexadecimal status flags
  const char* kind;    // the reply set for it
  const char* text;
  int answer;  // the status of the answer
  bool queued;
  const char* tray;  // the tray's tip and picture in that status
};

class StatusReplies : public TwoDrivers, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusReplies, AnswerTheSenderWithTextAndStatus) {
  const StatusCase& c = GetParam();
  ASSERT_EQ(m_bea->Ask(std::string("reply ") + c.kind + " " + c.text), "ok");
  ASSERT_EQ(m_bea->Ask(std::string("status ") + c.status), "ok");
  // The tray comes to show the status (a tick before may still show the
  // last one).
  std::string tray;
  while (!(tray = m_bea->AwaitAfterCommand("tray ")).empty() && tray != std::string("tray ") + c.tray) {
  }
  EXPECT_EQ(tray, std::string("tray ") + c.tray);
  std::string ok = m_al->Ask("message --direct 1002 are you there");
  ASSERT_EQ(ok.rfind("ok ", 0), 0u) << ok;
  std::string id = ok.substr(3);
  EXPECT_EQ(m_al->Await("reply " + id + " "), "reply " + id + " " + std::to_string(c.answer) + " " + c.text);
  std::vector<std::string> lines;
  EXPECT_EQ(m_bea->Ask("unread? 1001", &lines), c.queued ? "ok 1 1" : "ok 0 0");
  EXPECT_EQ(m_bea->Seen("event 1001 1 are you there").size(), c.queued ? 1u : 0u);
  EXPECT_TRUE(m_bea->Seen("sound ZELMessage").empty()) << "held-back events stay silent";
}

INSTANTIATE_TEST_SUITE_P(Owner, StatusReplies,
                         ::testing::Values(StatusCase{"1", "away", "out for lunch", 4, true, "Away [1002] 24"},
                                           StatusCase{"4", "na", "gone fishing", 14, true, "N/A [1002] 91"},
                                           StatusCase{"10", "occupied", "in a meeting", 9, false, "Occupied [1002] 59"},
                                           StatusCase{"2", "dnd", "do not disturb", 10, false, "DND [1002] 87"}),
                         [](const auto& info) { return std::string(info.param.kind); });

}  // namespace
