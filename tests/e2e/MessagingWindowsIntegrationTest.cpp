// The messaging windows between two whole clients (zel-driver processes)
// and the project's server, driven only through their windows: a message
// opened from a contact's row and sent with Ctrl+Enter, shown waiting on
// the other side, opened there and answered with Reply; the failure choice
// when the direct link is refused; the outbox over a restart; the away
// notice with a preset text; the URL pane's opener; a received contact
// list's notices; a multi-recipient pass the server fails for one
// recipient, and Retry to him alone once the client has logged in again.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "MessagingWindowsDriving.h"
#include "support/DriverProcess.h"

namespace {

using testsupport::DriverProcess;
using testsupport::LinesStarting;
using namespace msgdriving;

constexpr int kReplyButton = 1236;
constexpr int kSendLater = 1311;
constexpr int kCancel = 2;
constexpr int kAwayCommand = 61424;
constexpr int kSecondPreset = 32911;
constexpr int kNoticeText = 1323;
constexpr int kNoticeLabel = 1324;
constexpr int kNoticeReply = 1241;
constexpr int kOnlineOnly = 1287;
constexpr int kChoiceTemplate = 145;
constexpr int kChoiceText = 1025;
constexpr int kChoice1 = 1024;
constexpr int kChoice2 = 1023;
constexpr int kChoice3 = 1026;
constexpr int kChoice4 = 1027;
constexpr int kSenderNumber = 1060;

class MessagingWindows : public testsupport::TwoDriverTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SeedBoth(m_server.Port()));
  }

  // Al starts while Bea is off-line.
  void StartAlAlone() {
    m_al = std::make_unique<DriverProcess>(m_homeAl.Path());
    ASSERT_EQ(m_al->Await("ready"), "ready 1001");
    ASSERT_EQ(m_al->Await("state online"), "state online");
    ASSERT_FALSE(m_al->Await("contact 1002 offline").empty());
  }

  testsupport::ServerProcess m_server{{"--control"}};
};

// Al opens Bea's message window from her row and sends a UTF-8 text; she
// sees it waiting on his row, opens it from there and answers with Reply.
TEST_F(MessagingWindows, AMessageSentFromARowIsOpenedFromTheOtherRowAndAnsweredWithReply) {
  ASSERT_NO_FATAL_FAILURE(StartBoth());
  const std::string text = "Grüße, Bea – ☺ ünd €";
  const std::string answer = "Danke, Al – ♥";
  ASSERT_NO_FATAL_FAILURE(OpenRow(*m_al, "friend1002"));
  std::vector<std::string> sendWindow = WindowLines(*m_al, kMessageTemplate);
  ASSERT_EQ(sendWindow.size(), 1u);
  EXPECT_EQ(CaptionOf(sendWindow[0]), "Send Online Message");
  ASSERT_NO_FATAL_FAILURE(TypeAndSend(*m_al, text));
  EXPECT_EQ(m_bea->Await("event 1001 1 "), "event 1001 1 " + text);
  EXPECT_TRUE(AwaitClosed(*m_al, kMessageTemplate)) << "Al's window closes on Bea's answer";

  // Waiting: the message picture and the w flag on Al's row.
  EXPECT_EQ(LookOf(*m_bea, "friend1001"), "contact 1 -1 w friend1001");
  ASSERT_NO_FATAL_FAILURE(OpenRow(*m_bea, "friend1001"));
  std::vector<std::string> incoming = WindowLines(*m_bea, kIncomingTemplate);
  ASSERT_EQ(incoming.size(), 1u);
  EXPECT_EQ(CaptionOf(incoming[0]), "Incoming Message [No More Events]");
  const std::string window = Words(incoming[0])[1];
  EXPECT_EQ(ControlText(*m_bea, window, kSenderNick), "friend1001");
  EXPECT_EQ(ControlText(*m_bea, window, kSenderNumber), "1001");
  EXPECT_EQ(ControlText(*m_bea, window + "/" + kPane, kTextControl), text);

  ASSERT_EQ(m_bea->Ask("click " + window + "/" + kPane + " " + std::to_string(kReplyButton)), "ok");
  ASSERT_NO_FATAL_FAILURE(TypeAndSend(*m_bea, answer));
  EXPECT_EQ(m_al->Await("event 1002 1 "), "event 1002 1 " + answer);
  EXPECT_TRUE(AwaitClosed(*m_bea, kMessageTemplate));

  // A received event joins the store once it is read: Al reads the answer.
  ASSERT_NO_FATAL_FAILURE(OpenRow(*m_al, "friend1002"));
  const std::string alsWindow = WindowOf(*m_al, kIncomingTemplate);
  ASSERT_FALSE(alsWindow.empty());
  EXPECT_EQ(ControlText(*m_al, alsWindow + "/" + kPane, kTextControl), answer);
  ASSERT_EQ(m_al->Ask("click " + alsWindow + " " + std::to_string(kCloseButton)), "ok");
  EXPECT_TRUE(AwaitClosed(*m_al, kIncomingTemplate));
  EXPECT_EQ(Stored(*m_al, kBea), (std::vector<std::string>{"stored 1002 1 1 0 " + text, "stored 1002 0 1 -1 " + answer}));
  EXPECT_EQ(Stored(*m_bea, kAl), (std::vector<std::string>{"stored 1001 0 1 -1 " + text, "stored 1001 1 1 0 " + answer}));
  EXPECT_EQ(LookOf(*m_al, "friend1002").find(" w "), std::string::npos) << "nothing waits any more";
}

// Bea's client ends without a word, so the server still shows her on-line
// while her direct port refuses Al: the failure choice offers the server,
// the window's title turns to its off-line form while the server has not
// answered, and Bea gets the message at her next log-in, once.
TEST_F(MessagingWindows, WhenTheDirectLinkFailsTheMessageGoesThroughTheServer) {
  ASSERT_NO_FATAL_FAILURE(StartBoth());
  ASSERT_NO_FATAL_FAILURE(OpenRow(*m_al, "friend1002"));
  m_bea->Process().Signal(SIGKILL);
  m_bea->Process().Wait();
  ASSERT_NO_FATAL_FAILURE(TypeAndSend(*m_al, "thru the server ✓"));
  const std::vector<std::string> modal = Words(m_al->Await("modal "));
  ASSERT_EQ(modal.size(), 3u);
  ASSERT_EQ(modal[1], std::to_string(kChoiceTemplate));
  const std::string choice = modal[2];
  EXPECT_EQ(CaptionOf(WindowLines(*m_al, kChoiceTemplate).at(0)), "Can't Send Online Message");
  const std::pair<int, const char*> shown[] = {{kChoiceText, "A direct connection to the recipient could not be made."},
                                               {kChoice1, "Send Thru Server"},
                                               {kChoice2, "Send Later"},
                                               {kChoice3, "Retry"},
                                               {kChoice4, "Cancel"}};
  for (const auto& [id, text] : shown) EXPECT_EQ(ControlText(*m_al, choice, id), text) << id;

  // The server does not hear Al for a while: his window waits for it.
  ASSERT_EQ(m_server.Ask("unheard 1001"), "ok");
  ASSERT_EQ(m_al->Ask("click " + choice + " " + std::to_string(kChoice1)), "ok");
  EXPECT_TRUE(AwaitClosed(*m_al, kChoiceTemplate));
  std::vector<std::string> sendWindow = WindowLines(*m_al, kMessageTemplate);
  ASSERT_EQ(sendWindow.size(), 1u) << "waiting for the server";
  EXPECT_EQ(CaptionOf(sendWindow[0]), "Send Offline Message");
  ASSERT_EQ(m_server.Ask("heard 1001"), "ok");
  EXPECT_TRUE(AwaitClosed(*m_al, kMessageTemplate)) << "closed on the server's answer";

  m_bea = std::make_unique<DriverProcess>(m_homeBea.Path());
  EXPECT_EQ(m_bea->Await("event 1001 "), "event 1001 1 thru the server ✓");
  ASSERT_EQ(m_bea->Ask("contacts?"), "ok");
  EXPECT_EQ(m_bea->Ask("unread? 1001"), "ok 1 1") << "once";
  EXPECT_EQ(Stored(*m_al, kBea), std::vector<std::string>{"stored 1002 1 1 -1 thru the server ✓"});
}

// To Bea off-line the message window can only fill the outbox (its
// send-later box ticked): "Online or offline" goes through the server once
// Al is on-line, "Online only" (chosen while Al is off-line himself)
// directly when Bea comes on-line. Either way the event stays in the outbox
// over Al's restart and Bea gets it once.
struct OutboxCase {
  const char* what;
  bool alOffline;
  int radio;  // clicked before sending, 0 for none
  bool throughServer;
};

class MessagingOutbox : public MessagingWindows, public ::testing::WithParamInterface<OutboxCase> {};

TEST_P(MessagingOutbox, AMessageForTheOutboxOutlivesARestartAndReachesTheRecipientOnceAtHisLogIn) {
  const OutboxCase& c = GetParam();
  const std::string text = "später ☼";
  ASSERT_NO_FATAL_FAILURE(StartAlAlone());
  if (c.alOffline) {
    ASSERT_EQ(m_al->Ask("logout"), "ok");
    ASSERT_EQ(m_al->Await("state offline"), "state offline");
  }
  ASSERT_NO_FATAL_FAILURE(OpenRow(*m_al, "friend1002"));
  std::vector<std::string> sendWindow = WindowLines(*m_al, kMessageTemplate);
  ASSERT_EQ(sendWindow.size(), 1u);
  EXPECT_EQ(CaptionOf(sendWindow[0]), "Send Message Later");
  const std::string window = Words(sendWindow[0])[1];
  // Off-line himself, Al may choose between the two ways.
  const std::vector<std::string> sendLater = Words(ControlLine(*m_al, window, kSendLater));
  ASSERT_GT(sendLater.size(), 4u);
  EXPECT_EQ(sendLater[4], c.alOffline ? "1" : "0") << "the send-later box can be changed";
  if (c.radio) {
    ASSERT_EQ(m_al->Ask("click " + window + " " + std::to_string(c.radio)), "ok");
  }
  ASSERT_NO_FATAL_FAILURE(TypeAndSend(*m_al, text));
  EXPECT_EQ(m_al->AwaitAfterCommand("outbox "), "outbox 1");
  EXPECT_TRUE(AwaitClosed(*m_al, kMessageTemplate));
  ASSERT_EQ(m_al->Quit(), 0);

  ASSERT_NO_FATAL_FAILURE(StartAlAlone());
  if (c.throughServer) {
    // Kept over the restart: it goes out after the new log-in, which may
    // come before the driver's first count of the outbox.
    const std::string first = m_al->Await("outbox ");
    if (first == "outbox 1") {
      EXPECT_EQ(m_al->Await("outbox "), "outbox 0");
    } else {
      EXPECT_EQ(first, "outbox 0");
    }
    EXPECT_EQ(m_server.Ask("stored 1002"), "ok 1") << "kept for Bea";
  } else {
    EXPECT_EQ(m_al->Await("outbox "), "outbox 1") << "kept over the restart";
    std::vector<std::string> lines;
    ASSERT_EQ(m_al->Ask("outbox?", &lines), "ok 1 1");
    EXPECT_EQ(LinesStarting(lines, "later "), std::vector<std::string>{"later 1002 1 3 0 " + text}) << "only directly";
  }
  m_bea = std::make_unique<DriverProcess>(m_homeBea.Path());
  EXPECT_EQ(m_bea->Await("event 1001 "), "event 1001 1 " + text);
  if (!c.throughServer) {
    EXPECT_EQ(m_al->Await("outbox "), "outbox 0");
  }
  ASSERT_EQ(m_bea->Quit(), 0);
  m_bea = std::make_unique<DriverProcess>(m_homeBea.Path());
  ASSERT_FALSE(m_bea->Await("contact 1001 online").empty());
  EXPECT_EQ(m_bea->Ask("unread? 1001"), "ok 1 1") << "once";
  EXPECT_EQ(Stored(*m_al, kBea), std::vector<std::string>{std::string("stored 1002 1 1 ") + (c.throughServer ? "-1 " : "0 ") + text})
      << "answered only when it went directly";
}

INSTANTIATE_TEST_SUITE_P(Modes, MessagingOutbox,
                         ::testing::Values(OutboxCase{"OnlineOrOffline", false, 0, true},
                                           OutboxCase{"OnlineOnly", true, kOnlineOnly, false}),
                         [](const auto& info) { return std::string(info.param.what); });

// Bea goes Away from her status button's menu and takes a preset in her
// status window; Al's message then brings back the away notice with her
// text as it came over the wire.
TEST_F(MessagingWindows, AwayWithAPresetAnswersAMessageWithTheAwayNotice) {
  ASSERT_NO_FATAL_FAILURE(StartBoth());
  ASSERT_NO_FATAL_FAILURE(ToAdvancedMode(*m_bea));
  std::string preset;
  ASSERT_NO_FATAL_FAILURE(ChooseStatusWithPreset(*m_bea, kAwayCommand, kSecondPreset, &preset));
  ASSERT_FALSE(m_al->Await("contact 1002 online 10001").empty()) << "Al sees Bea away";

  ASSERT_NO_FATAL_FAILURE(OpenRow(*m_al, "friend1002"));
  EXPECT_EQ(CaptionOf(WindowLines(*m_al, kMessageTemplate).at(0)), "Send Online Message (User is Away)");
  ASSERT_NO_FATAL_FAILURE(TypeAndSend(*m_al, "are you there?"));
  EXPECT_EQ(m_bea->Await("event 1001 "), "event 1001 1 are you there?");
  const std::vector<std::string> notice = Words(m_al->Await("modal "));
  ASSERT_EQ(notice.size(), 3u);
  ASSERT_EQ(notice[1], std::to_string(kStatusNoticeTemplate));
  EXPECT_EQ(CaptionOf(WindowLines(*m_al, kStatusNoticeTemplate).at(0)), "User friend1002 is Away");
  EXPECT_EQ(ControlText(*m_al, notice[2], kNoticeText), "The user is away and may not read your event soon.");
  EXPECT_EQ(ControlText(*m_al, notice[2], kNoticeLabel), "Away message:");
  EXPECT_EQ(ControlText(*m_al, notice[2], kNoticeReply), preset) << "Bea's text as it came";
  ASSERT_EQ(m_al->Ask("click " + notice[2] + " " + std::to_string(kCancel)), "ok");
  EXPECT_TRUE(AwaitClosed(*m_al, kStatusNoticeTemplate));
  EXPECT_TRUE(AwaitClosed(*m_al, kMessageTemplate)) << "delivered while away";
  EXPECT_EQ(Stored(*m_al, kBea), std::vector<std::string>{"stored 1002 1 1 4 are you there?"});
}

// Bea's URL pane hands an address to the desktop's opener (a recording
// stand-in first on her PATH) only when it is http, https or ftp; any other
// scheme gets the browser failure box and opens nothing.
TEST_F(MessagingWindows, TheUrlPaneOpensOnlyWebAddressesThroughTheDesktopsOpener) {
  {
    const FirstOnPath opener(RecordingOpener(m_homeBea.Path()));
    ASSERT_NO_FATAL_FAILURE(StartBoth());
  }

  struct UrlCase {
    const char* url;
    bool opens;
  };
  const UrlCase cases[] = {
      {"http://example.com/a?b=1", true},  {"https://example.com/ü", true}, {"ftp://example.com/pub/f.txt", true},
      {"file:///etc/passwd", false},       {"javascript:alert(1)", false},
  };
  std::vector<std::string> expected;
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.url);
    ASSERT_EQ(m_al->Ask(std::string("url 1002 ") + c.url + " a link").rfind("ok ", 0), 0u);
    ASSERT_FALSE(m_bea->Await("event 1001 4 ").empty());
    ASSERT_NO_FATAL_FAILURE(OpenRow(*m_bea, "friend1001"));
    const std::string window = WindowOf(*m_bea, kIncomingTemplate);
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(ControlText(*m_bea, window + "/" + kPane, kUrlAddress), c.url);
    ASSERT_EQ(m_bea->Ask("click " + window + "/" + kPane + " " + std::to_string(kUrlView)), "ok");
    if (!c.opens) {
      const std::vector<std::string> box = Words(m_bea->Await("modal "));
      ASSERT_EQ(box.size(), 3u);
      EXPECT_EQ(box[1], "0") << "a message box";
      ASSERT_EQ(m_bea->Ask("click " + box[2] + " " + std::to_string(kOk)), "ok");
      ASSERT_TRUE(AwaitGone(*m_bea, box[2])) << "the box ends before the window is closed";
    } else {
      expected.push_back(c.url);
    }
    ASSERT_EQ(m_bea->Ask("click " + window + " " + std::to_string(kCloseButton)), "ok");
    ASSERT_TRUE(AwaitClosed(*m_bea, kIncomingTemplate));
  }
  EXPECT_EQ(OpenedAddresses(m_homeBea.Path(), expected.size()), expected);
}

// A received contact list in Bea's contacts pane, its rows sorted by name
// (Al, Bea, Cy): Add to List on a contact she lists already gives notice
// 12, on her own number notice 13, and neither leaves the pane.
TEST_F(MessagingWindows, AddingAListedOrTheOwnNumberFromAContactListGivesItsNotice) {
  ASSERT_NO_FATAL_FAILURE(StartBoth());
  ASSERT_EQ(m_al->Ask("contacts 1002 1003:Cy 1002:Bea 1001:Al").rfind("ok ", 0), 0u);
  ASSERT_FALSE(m_bea->Await("event 1001 19 ").empty());
  ASSERT_NO_FATAL_FAILURE(OpenRow(*m_bea, "friend1001"));
  const std::vector<std::string> window = WindowLines(*m_bea, kIncomingTemplate);
  ASSERT_EQ(window.size(), 1u);
  EXPECT_EQ(CaptionOf(window[0]), "Incoming Contacts List [No More Events]");
  const std::string pane = Words(window[0])[1] + "/" + kPane;
  EXPECT_EQ(Words(ControlLine(*m_bea, pane, kContactAdd)).at(4), "0") << "nothing chosen yet";
  struct Row {
    const char* who;
    int y;  // a point of his row in the list's client coordinates, below the header
    const char* notice;
  };
  for (const Row& row : {Row{"Al, listed", 30, "notice 1001 12"}, Row{"Bea herself", 50, "notice 1002 13"}}) {
    SCOPED_TRACE(row.who);
    ASSERT_EQ(m_bea->Ask("click " + pane + " " + std::to_string(kReceivedContacts) + " left 100 " + std::to_string(row.y)), "ok");
    EXPECT_EQ(Words(ControlLine(*m_bea, pane, kContactAdd)).at(4), "1") << "a row is chosen";
    ASSERT_EQ(m_bea->Ask("click " + pane + " " + std::to_string(kContactAdd)), "ok");
    EXPECT_EQ(m_bea->Await("notice "), row.notice);
    EXPECT_EQ(WindowLines(*m_bea, kIncomingTemplate).size(), 1u) << "the window stays";
  }
}

}  // namespace

namespace {

constexpr unsigned kCy = 1003;
constexpr int kAllRecipients = 1307;
constexpr int kRecipientList = 1301;
constexpr int kRecipientBox = 1309;
constexpr int kRetry = 1312;
// Inside the mark box at a recipient row's left end.
constexpr int kMarkBoxX = 8;

// Al lists Bea and Cy; Cy (seeded, not started) lists Al. The server's
// requests time out after a second, tried twice, so a send the server does
// not hear fails soon.
class MultiRecipient : public MessagingWindows {
 protected:
  void SetUp() override {
    const int port = m_quickServer.Port();
    ASSERT_NE(port, 0);
    ASSERT_EQ(testsupport::SeedDriverOwner(m_homeAl.Path(), kAl, port, {kBea, kCy}), 0);
    ASSERT_EQ(testsupport::SeedDriverOwner(m_homeBea.Path(), kBea, port, {kAl}), 0);
    ASSERT_EQ(testsupport::SeedDriverOwner(m_homeCy.Path(), kCy, port, {kAl}), 0);
  }

  // Each recipient row's name and mark.
  static std::vector<std::string> Marks(DriverProcess& client, const std::string& window) {
    std::vector<std::string> lines, out;
    EXPECT_EQ(client.Ask("rows? " + window + " " + std::to_string(kRecipientList), &lines).rfind("ok", 0), 0u);
    std::vector<std::string> looks = LinesStarting(lines, "look "), marks = LinesStarting(lines, "mark ");
    for (size_t i = 0; i < looks.size() && i < marks.size(); ++i)
      if (Words(looks[i])[2] == "contact") out.push_back(Words(looks[i]).back() + " " + Words(marks[i])[2]);
    return out;
  }

  // A point of the mark box at the left of the recipient's row, in the
  // list's client coordinates ("" when no row shows him).
  static std::string MarkBoxOf(DriverProcess& client, const std::string& window, const std::string& name) {
    const std::string centre = RowCentre(client, window + " " + std::to_string(kRecipientList), name);
    if (centre.empty()) return "";
    return std::to_string(kMarkBoxX) + centre.substr(centre.find(' '));
  }

  // Whether the recipient panel's text becomes the given one within 30 s.
  static bool AwaitBoxText(DriverProcess& client, const std::string& window, const std::string& text) {
    for (int i = 0; i < 600; ++i) {
      if (ControlText(client, window, kRecipientBox) == text) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Whether the server has heard the given number of log-ins from the user
  // within 60 s.
  bool AwaitLogins(unsigned uin, int count) {
    for (int i = 0; i < 1200; ++i) {
      if (m_quickServer.Ask("logins " + std::to_string(uin)) == "ok " + std::to_string(count)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  testsupport::ServerProcess m_quickServer{{"--control", "--timers", "45,5,1,2"}};
  testsupport::TempHome m_homeCy;
};

// Al ticks Cy beside Bea in the recipient panel and sends: Bea, on-line,
// takes hers directly; Cy's goes through the server, which does not hear Al
// meanwhile, so the pass ends in "Can't Send" with only Cy's row failed and
// Retry offered.
TEST_F(MultiRecipient, ARecipientTheServerFailsEndsThePassInCantSendWithHisRowFailed) {
  ASSERT_NO_FATAL_FAILURE(StartBoth());
  const std::string text = "an alle ✉";
  ASSERT_NO_FATAL_FAILURE(OpenRow(*m_al, "friend1002"));
  const std::string window = WindowOf(*m_al, kMessageTemplate);
  ASSERT_FALSE(window.empty());
  ASSERT_EQ(m_al->Ask("click " + window + " " + std::to_string(kAllRecipients)), "ok");
  EXPECT_EQ(Marks(*m_al, window), (std::vector<std::string>{"friend1002 2", "friend1003 4"}));
  const std::string at = MarkBoxOf(*m_al, window, "friend1003");
  ASSERT_FALSE(at.empty());
  ASSERT_EQ(m_al->Ask("click " + window + " " + std::to_string(kRecipientList) + " left " + at), "ok");
  EXPECT_EQ(Marks(*m_al, window), (std::vector<std::string>{"friend1002 2", "friend1003 2"}));

  ASSERT_EQ(m_quickServer.Ask("unheard 1001"), "ok");
  ASSERT_NO_FATAL_FAILURE(TypeAndSend(*m_al, text));
  EXPECT_EQ(m_bea->Await("event 1001 1 "), "event 1001 1 " + text);
  ASSERT_TRUE(AwaitBoxText(*m_al, window, "Can't Send"));
  EXPECT_EQ(Marks(*m_al, window), (std::vector<std::string>{"friend1002 11", "friend1003 21"}));
  EXPECT_EQ(Words(ControlLine(*m_al, window, kRetry)).at(4), "1") << "Retry is enabled";
}

// The same pass, then the server hears Al again: his client logs in again by
// itself, and Retry sends to Cy only. Bea gets no second copy; Cy gets his
// once at his log-in.
TEST_F(MultiRecipient, RetrySendsToTheFailedRecipientOnlyAndHeGetsItAtHisLogIn) {
  ASSERT_NO_FATAL_FAILURE(StartBoth());
  const std::string text = "noch einmal für Cy ✉";
  ASSERT_NO_FATAL_FAILURE(OpenRow(*m_al, "friend1002"));
  const std::string window = WindowOf(*m_al, kMessageTemplate);
  ASSERT_FALSE(window.empty());
  ASSERT_EQ(m_al->Ask("click " + window + " " + std::to_string(kAllRecipients)), "ok");
  const std::string at = MarkBoxOf(*m_al, window, "friend1003");
  ASSERT_FALSE(at.empty());
  ASSERT_EQ(m_al->Ask("click " + window + " " + std::to_string(kRecipientList) + " left " + at), "ok");

  ASSERT_EQ(m_quickServer.Ask("unheard 1001"), "ok");
  ASSERT_NO_FATAL_FAILURE(TypeAndSend(*m_al, text));
  EXPECT_EQ(m_bea->Await("event 1001 1 "), "event 1001 1 " + text);
  ASSERT_TRUE(AwaitBoxText(*m_al, window, "Can't Send"));
  ASSERT_EQ(m_quickServer.Ask("heard 1001"), "ok");
  ASSERT_TRUE(AwaitLogins(kAl, 2)) << "Al's client logs in again once the server hears him";

  ASSERT_EQ(m_al->Ask("click " + window + " " + std::to_string(kRetry)), "ok");
  ASSERT_TRUE(AwaitClosed(*m_al, kMessageTemplate)) << "the window closes once every recipient has his";
  EXPECT_EQ(m_quickServer.Ask("stored 1003"), "ok 1");
  std::vector<std::string> lines;
  ASSERT_EQ(m_al->Ask("history? 1002", &lines), "ok 1") << "Bea's was sent once";
  lines.clear();
  ASSERT_EQ(m_al->Ask("history? 1003", &lines), "ok 1") << "and Cy's once";
  EXPECT_EQ(LinesStarting(lines, "stored "), std::vector<std::string>{"stored 1003 1 1 -1 " + text});

  DriverProcess cy(m_homeCy.Path());
  ASSERT_EQ(cy.Await("ready"), "ready 1003");
  EXPECT_EQ(cy.Await("event 1001 1 "), "event 1001 1 " + text);
  EXPECT_EQ(cy.Quit(), 0);
  EXPECT_TRUE(m_bea->Seen("event 1001 1 ").size() == 1) << "Bea got hers once";
}

}  // namespace
