// Phone requests between two whole clients: Al asks Bea, Bea answers in her
// incoming window's phone pane, and each reply reaches Al as it was written,
// over the direct link or, sent later, through the server; the no-answer
// reply when Bea leaves the pane; a reminder from "I will call you in 15"
// that opens the dialing window when due; phone details with Bea's
// approval on (her pane asks) and off (they go at once); and the phone
// request and reply windows on Al's side.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/MessagingWindowsDriving.h"
#include "support/DriverProcess.h"

namespace {

using testsupport::DriverProcess;
using namespace msgdriving;

// Template numbers, by which WindowOf and AwaitClosed find a window and the modal command names
// one, stand here among the control ids that the click command and ControlText take.
constexpr int kSendingTemplate = 1618;
constexpr int kReplyTemplate = 1609;
constexpr int kRequestWindowTemplate = 1610;
constexpr int kDialingTemplate = 1616;
constexpr int kChoiceTemplate = 145;
constexpr int kSendLaterButton = 1024;
constexpr int kPaneLabel = 1494;
constexpr int kPaneSend = 1495;
constexpr int kPaneWillCallWhen = 1002;
constexpr int kPaneOther = 1028;
constexpr int kPaneOtherText = 1008;
constexpr int kDetailsSend = 1503;
constexpr int kDetailsDecline = 1502;
constexpr int kReplyLabel = 1505;
constexpr int kReplyWhen = 1270;
constexpr int kRequestSend = 1102;
constexpr int kRequestSubject = 1025;
constexpr int kRequestCallMe = 1021;

// The driver prints the separator as the four characters \xfe, hence the doubled backslashes.
// Bea's location, set as Office|040|5678|Israel|, comes back with the country ahead of the number,
// and the separator at the end is followed by her empty extension.
const std::string kBeasOffice = "Now\\xfe1\\xfeOffice\\xfe040\\xfeIsrael\\xfe5678\\xfe";

// The text of a "phone-reply ID STATUS TEXT" line.
std::string ReplyText(const std::string& line) {
  std::size_t at = 0;
  for (int i = 0; i < 3 && at != std::string::npos; ++i) at = line.find(' ', at + 1);
  return at == std::string::npos ? "" : line.substr(at + 1);
}

class PhoneRequests : public testsupport::TwoDriverTest {
 protected:
  // The server's port has to be known before the homes are seeded with it, and both clients have
  // to run before they can be told their locations. Al has an extension and Bea has none.
  void SetUp() override {
    ASSERT_NE(m_server.Port(), 0);
    SeedBoth(m_server.Port());
    StartBoth();
    ASSERT_EQ(m_al->Ask("phone-location Home|030|1234|Germany|7"), "ok");
    ASSERT_EQ(m_bea->Ask("phone-location Office|040|5678|Israel|"), "ok");
  }
  // Al asks; Bea's pane opens on it: the pane's path.
  std::string RequestAndOpen(const std::string& kind, const std::string& subject) {
    const std::string asked = m_al->Ask("phone-request 1002 " + kind + " " + subject);
    EXPECT_EQ(asked.rfind("ok ", 0), 0u) << asked;
    const std::string arrived = m_bea->Await("event 1001 20 ");
    // Al's extension, 7, is not part of what arrives: after the subject come Home, 030, 1234 and
    // Germany, and then the kind.
    EXPECT_EQ(arrived, "event 1001 20 " + subject + "\\xfeHome\\xfe030\\xfe1234\\xfeGermany\\xfe" + kind);
    EXPECT_EQ(m_bea->Ask("open pending 1001"), "ok");
    const std::string window = WindowOf(*m_bea, kIncomingTemplate);
    EXPECT_FALSE(window.empty()) << "Bea's incoming window opened";
    return window.empty() ? "" : window + "/" + kPane;
  }
  std::string AlsReply() { return ReplyText(m_al->Await("phone-reply ")); }

  testsupport::ServerProcess m_server;
};

TEST_F(PhoneRequests, EachReplyTextArrivesOverTheDirectLinkAsWritten) {
  std::string pane = RequestAndOpen("0", "lunch?");
  ASSERT_FALSE(pane.empty());
  EXPECT_EQ(ControlText(*m_bea, pane, kPaneLabel), "May I call you?");
  ASSERT_EQ(m_bea->Ask("click " + pane + " " + std::to_string(kPaneSend)), "ok");
  EXPECT_EQ(AlsReply(), kBeasOffice) << "please call me now, at her current location, no extension";
  EXPECT_TRUE(AwaitClosed(*m_bea, kSendingTemplate)) << "delivered: the sending window went";
  // The second request is looked up by the same template number, so the first incoming window has
  // to be gone before it is opened.
  EXPECT_TRUE(AwaitClosed(*m_bea, kIncomingTemplate));

  pane = RequestAndOpen("1", "the contract");
  ASSERT_FALSE(pane.empty());
  EXPECT_EQ(ControlText(*m_bea, pane, kPaneLabel), "Please call me.");
  ASSERT_EQ(m_bea->Ask("click " + pane + " " + std::to_string(kPaneWillCallWhen)), "ok");
  // The keys go to the list the click has just entered. Three steps down reach "15", which is read
  // back before the reply is sent.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(m_bea->Ask("key down"), "ok");
  ASSERT_EQ(m_bea->Ask("key enter"), "ok");
  EXPECT_EQ(ControlText(*m_bea, pane, kPaneWillCallWhen), "15");
  ASSERT_EQ(m_bea->Ask("click " + pane + " " + std::to_string(kPaneSend)), "ok");
  // In the replies expected here the number after the first separator tells the answers apart: 0
  // follows a time in minutes, 1 follows "Now", 2 a chosen text and 3 no answer at all.
  EXPECT_EQ(AlsReply(), "15\\xfe0");
  EXPECT_TRUE(AwaitClosed(*m_bea, kIncomingTemplate));

  // The reminder the pane left is due 900 seconds later; when its time has
  // come it opens the dialing window for Al.
  std::vector<std::string> lines;
  ASSERT_EQ(m_bea->Ask("reminders?", &lines), "ok 1");
  const std::vector<std::string> reminder = Words(LinesStarting(lines, "reminder ").at(0));
  ASSERT_GE(reminder.size(), 5u);
  // The reminder carries 20, the number of the request event it came from, then the user to call
  // and the seconds left.
  EXPECT_EQ(reminder[1], "20");
  EXPECT_EQ(reminder[2], "1001");
  // 15 minutes are 900 seconds, and the count has been falling since the reply was sent, so up to
  // 20 seconds of test time are allowed for.
  EXPECT_GE(std::stoi(reminder[3]), 880);
  EXPECT_LE(std::stoi(reminder[3]), 900);
  ASSERT_EQ(m_bea->Ask("reminder-due 0"), "ok");
  bool opened = false;
  // The due event need not be there yet when the command returns, so opening it is tried up to 100
  // times with pauses of 100 ms, about ten seconds. It is opened as "owner", not as 1001.
  for (int i = 0; i < 100 && !opened; ++i) {
    opened = m_bea->Ask("open pending owner") == "ok";
    if (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(opened) << "the reminder came due";
  bool dialing = false;
  // An "ok" to the open command does not prove that the window is up, so its appearance gets a
  // wait of its own.
  for (int i = 0; i < 100 && !dialing; ++i) {
    dialing = !WindowOf(*m_bea, kDialingTemplate).empty();
    if (!dialing) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(dialing) << "the due phone reminder opened the dialing window";
}

TEST_F(PhoneRequests, AnOtherTextArrivesAsChosen) {
  const std::string pane = RequestAndOpen("0", "when?");
  ASSERT_FALSE(pane.empty());
  ASSERT_EQ(m_bea->Ask("click " + pane + " " + std::to_string(kPaneOther)), "ok");
  ASSERT_EQ(m_bea->Ask("key tab"), "ok");
  // The tab moves from the choice to its text list, where two steps down select the text checked
  // on the next line.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(m_bea->Ask("key down"), "ok");
  EXPECT_EQ(ControlText(*m_bea, pane, kPaneOtherText), "I will call you in a short while.");
  ASSERT_EQ(m_bea->Ask("click " + pane + " " + std::to_string(kPaneSend)), "ok");
  EXPECT_EQ(AlsReply(), "I will call you in a short while.\\xfe2");
  EXPECT_TRUE(AwaitClosed(*m_bea, kIncomingTemplate));
}

TEST_F(PhoneRequests, LeavingThePaneWithoutAnAnswerSendsExactlyFe33) {
  const std::string pane = RequestAndOpen("1", "hello");
  ASSERT_FALSE(pane.empty());
  // The close button belongs to the incoming window and not to the pane, so the path lacks the
  // pane's part.
  ASSERT_EQ(m_bea->Ask("click " + WindowOf(*m_bea, kIncomingTemplate) + " " + std::to_string(kCloseButton)), "ok");
  EXPECT_EQ(AlsReply(), "\\xfe3");
  EXPECT_TRUE(AwaitClosed(*m_bea, kIncomingTemplate));
  EXPECT_TRUE(WindowOf(*m_bea, kSendingTemplate).empty());
}

TEST_F(PhoneRequests, TheRequestersLocationStaysWithHisRecordOverARestart) {
  ASSERT_FALSE(RequestAndOpen("1", "keep it").empty());
  ASSERT_EQ(m_bea->Ask("click " + WindowOf(*m_bea, kIncomingTemplate) + " " + std::to_string(kCloseButton)), "ok");
  EXPECT_EQ(AlsReply(), "\\xfe3");
  // The first process has to end before the next line: make_unique starts the new one before the
  // assignment drops the old, and both use the same home.
  ASSERT_EQ(m_bea->Quit(), 0);
  m_bea = std::make_unique<DriverProcess>(m_homeBea.Path());
  ASSERT_EQ(m_bea->Await("ready"), "ready 1002");
  std::vector<std::string> lines;
  EXPECT_EQ(m_bea->Ask("phone-locations? 1001", &lines), "ok 1 0");
  // Al's extension is empty here although he set 7, because his request did not carry it.
  // Comparing the whole list also shows that there is one location and no duplicate.
  EXPECT_EQ(LinesStarting(lines, "phone-location-of "),
            std::vector<std::string>{"phone-location-of 1001 Home|030|1234|Germany|"});
}

TEST_F(PhoneRequests, DetailsGoAtOnceWithoutApprovalAndThroughThePaneWithIt) {
  ASSERT_EQ(m_bea->Ask("phone-approval 0"), "ok");
  ASSERT_EQ(m_al->Ask("phone-details 1002").rfind("ok ", 0), 0u);
  EXPECT_EQ(m_al->Await("phone-location-of 1002 "), "phone-location-of 1002 Office|040|5678|Israel|");
  const std::vector<std::string> details = Words(m_al->Await("phone-details 1002 "));
  ASSERT_EQ(details.size(), 4u);
  EXPECT_EQ(details[3], "1");
  // Looked at only after Al has his answer, when Bea's client has already dealt with the request.
  EXPECT_TRUE(m_bea->Seen("event 1001 22").empty()) << "nothing shown to Bea";
  EXPECT_TRUE(WindowOf(*m_bea, kIncomingTemplate).empty());

  ASSERT_EQ(m_bea->Ask("phone-approval 1"), "ok");
  for (bool send : {true, false}) {
    SCOPED_TRACE(send);
    ASSERT_EQ(m_al->Ask("phone-details 1002").rfind("ok ", 0), 0u);
    ASSERT_FALSE(m_bea->Await("event 1001 22").empty()) << "Bea is asked";
    ASSERT_EQ(m_bea->Ask("open pending 1001"), "ok");
    const std::string window = WindowOf(*m_bea, kIncomingTemplate);
    ASSERT_FALSE(window.empty());
    ASSERT_EQ(m_bea->Ask("click " + window + "/" + kPane + " " + std::to_string(send ? kDetailsSend : kDetailsDecline)),
              "ok");
    const std::vector<std::string> answer = Words(m_al->Await("phone-details 1002 "));
    ASSERT_EQ(answer.size(), 4u);
    // The last word is the outcome: 1 when the details were sent, -1 when Bea declined.
    EXPECT_EQ(answer[3], send ? "1" : "-1");
    EXPECT_TRUE(AwaitClosed(*m_bea, kIncomingTemplate));
  }
  // The round without approval gives one answer and the loop two, 3 in all. A pane that also
  // refused on closing after a Send would make it 4.
  EXPECT_EQ(m_al->Seen("phone-details 1002 ").size(), 3u) << "one answer each, no refusal after the details";
}

TEST_F(PhoneRequests, AReplyThatCannotGoDirectlyIsSentLaterThroughTheServer) {
  const std::string pane = RequestAndOpen("0", "later");
  ASSERT_FALSE(pane.empty());
  ASSERT_EQ(m_al->Quit(), 0);
  m_al.reset();
  // Bea's client has to know that Al is gone before she presses Send, or the reply might still be
  // tried on the direct link.
  ASSERT_FALSE(m_bea->Await("contact 1001 offline").empty());
  // The answer to the failure choice is arranged before the click that leads to it, so that it is
  // ready when the box opens.
  ASSERT_EQ(m_bea->Ask("modal " + std::to_string(kChoiceTemplate) + " " + std::to_string(kSendLaterButton)), "ok");
  ASSERT_EQ(m_bea->Ask("click " + pane + " " + std::to_string(kPaneSend)), "ok");
  ASSERT_FALSE(m_bea->Await("modal " + std::to_string(kChoiceTemplate), 60000).empty()) << "the failure choice";
  EXPECT_TRUE(AwaitClosed(*m_bea, kSendingTemplate));
  std::vector<std::string> lines;
  ASSERT_EQ(m_bea->Ask("outbox?", &lines), "ok 1 1");
  EXPECT_EQ(LinesStarting(lines, "later "), std::vector<std::string>{"later 1001 21 2 0 " + kBeasOffice})
      << "the reply, as written, to go through the server";
  // The outbox goes at the next log-in, through the server, which keeps it
  // for Al until he comes back.
  ASSERT_EQ(m_bea->Ask("logout"), "ok");
  ASSERT_FALSE(m_bea->AwaitAfterCommand("state offline").empty());
  ASSERT_EQ(m_bea->Ask("login"), "ok");
  ASSERT_FALSE(m_bea->AwaitAfterCommand("state online").empty());
  ASSERT_FALSE(m_bea->AwaitAfterCommand("outbox 0", 60000).empty()) << "sent through the server";

  m_al = std::make_unique<DriverProcess>(m_homeAl.Path());
  ASSERT_EQ(m_al->Await("ready"), "ready 1001");
  // To Al's new process the reply comes as an event of type 21 from Bea, the type it had in her
  // outbox, and not as the phone-reply line of the direct route.
  EXPECT_EQ(m_al->Await("event 1002 21 ", 60000), "event 1002 21 " + kBeasOffice);
}

TEST_F(PhoneRequests, TheRequestWindowOpensTheReplyWindowAndItsOkEndsBoth) {
  ASSERT_EQ(m_al->Ask("open phone 1002"), "ok");
  const std::string request = WindowOf(*m_al, kRequestWindowTemplate);
  ASSERT_FALSE(request.empty());
  // This choice is what makes the request's last field 1 in the event Bea receives below.
  ASSERT_EQ(m_al->Ask("click " + request + " " + std::to_string(kRequestCallMe)), "ok");
  ASSERT_EQ(m_al->Ask("click " + request + " " + std::to_string(kRequestSubject)), "ok");
  ASSERT_EQ(m_al->Ask("type the contract"), "ok");
  ASSERT_EQ(m_al->Ask("click " + request + " " + std::to_string(kRequestSend)), "ok");
  ASSERT_EQ(m_bea->Await("event 1001 20 "), "event 1001 20 the contract\\xfeHome\\xfe030\\xfe1234\\xfeGermany\\xfe1");
  ASSERT_EQ(m_bea->Ask("open pending 1001"), "ok");
  const std::string pane = WindowOf(*m_bea, kIncomingTemplate) + "/" + kPane;
  // Bea picks nothing before sending, so the "Now" that Al's window shows further down is the
  // pane's initial answer.
  ASSERT_EQ(m_bea->Ask("click " + pane + " " + std::to_string(kPaneSend)), "ok");
  std::string reply;
  // Allows 300 tries of 100 ms, about thirty seconds, as the reply has to cross from one process
  // to the other first.
  for (int i = 0; i < 300 && reply.empty(); ++i) {
    reply = WindowOf(*m_al, kReplyTemplate);
    if (reply.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(reply.empty()) << "Al's reply window opened";
  EXPECT_EQ(ControlText(*m_al, reply, kReplyLabel), "I will call you");
  EXPECT_EQ(ControlText(*m_al, reply, kReplyWhen), "Now");
  EXPECT_FALSE(WindowOf(*m_al, kRequestWindowTemplate).empty()) << "the request window waits for it";
  ASSERT_EQ(m_al->Ask("click " + reply + " " + std::to_string(kOk)), "ok");
  EXPECT_TRUE(AwaitClosed(*m_al, kReplyTemplate));
  EXPECT_TRUE(AwaitClosed(*m_al, kRequestWindowTemplate)) << "OK ended the request window too";
}

}  // namespace
