// Exchanges between whole clients (zel-driver processes) and the project's
// server that need a user directory, driven only through the windows: an
// authorization asked with a reason and allowed, a contact taken from a
// received contact list, a message to an occupied user sent again as
// urgent, and the URL pane that opens addresses by itself.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "MessagingWindowsDriving.h"
#include "support/DriverProcess.h"

namespace {

using testsupport::DriverProcess;
using testsupport::LinesStarting;
using namespace msgdriving;

constexpr unsigned kCy = 1003;
constexpr int kNoticeTemplate = 110;
constexpr int kNoticeText = 1009;
constexpr int kNoticeOk = 1010;
constexpr int kNoticeRequest = 1011;
constexpr int kNoticeReason = 1045;
constexpr int kAuthReason = 1051;
constexpr int kAuthAllow = 1085;
constexpr int kAuthDeny = 1084;
constexpr int kSenderEmail = 1058;
constexpr int kOwnerList = 108;
constexpr int kOccupiedCommand = 61670;
constexpr int kThirdPreset = 32912;
constexpr int kStatusNoticeReply = 1241;
constexpr int kUrgentButton = 3;

// The server's user directory: Cy asks to be authorized, Dot and Eve do not.
const char kUsers[] =
    "user\t1003\tsecret\tCy\tCyrus\tYoung\tcy@example.com\t0\n"
    "user\t1004\tsecret\tDot\tDorothy\tDale\tdot@example.com\t1\n"
    "user\t1005\tsecret\tEve\tEvelyn\tEast\teve@example.com\t1\n";

// The words of the next modal line: "modal TEMPLATE HANDLE".
std::vector<std::string> AwaitModal(DriverProcess& client) { return Words(client.Await("modal ")); }

// The same for the next modal contact notice (the windows before it, such
// as the details fetch, pass by).
std::vector<std::string> AwaitNotice(DriverProcess& client) {
  return Words(client.Await("modal " + std::to_string(kNoticeTemplate) + " "));
}

class MessagingExchanges : public testsupport::TwoDriverTest {
 protected:
  void SetUp() override {
    const std::string users = m_serverHome.Path() + "/users";
    std::ofstream(users) << kUsers;
    m_server = std::make_unique<testsupport::ServerProcess>(std::vector<std::string>{"--control", "--users", users});
    ASSERT_GT(m_server->Port(), 0);
  }

  void TearDown() override {
    if (HasFailure() && m_cy) std::printf("Cy said:\n%s", m_cy->Transcript().c_str());
    if (m_cy && !m_cy->HasQuit()) {
      EXPECT_EQ(m_cy->Quit(), 0);
    }
    TwoDriverTest::TearDown();
  }

  void SeedAlAndBea(const std::vector<std::string>& beaExtra = {}) {
    ASSERT_EQ(testsupport::SeedDriverOwner(m_homeAl.Path(), kAl, m_server->Port(), {kBea}), 0);
    ASSERT_EQ(testsupport::SeedDriverOwner(m_homeBea.Path(), kBea, m_server->Port(), {kAl}, beaExtra), 0);
  }

  // The incoming window opened from the contact's row (or the owner's).
  std::string OpenIncoming(DriverProcess& client, const std::string& row) {
    EXPECT_NO_FATAL_FAILURE(OpenRow(client, row));
    return WindowOf(client, kIncomingTemplate);
  }

  // The owner's one-row list under the tabs: two clicks on its row (the
  // only one, which any text ends with).
  static void OpenOwnerRow(DriverProcess& client) {
    const std::string list = WindowOf(client, kMainTemplate) + " " + std::to_string(kOwnerList);
    const std::string at = RowCentre(client, list, "");
    ASSERT_FALSE(at.empty()) << "the owner's row";
    for (int i = 0; i < 2; ++i) ASSERT_EQ(client.Ask("click " + list + " left " + at), "ok");
  }

  // The received contact list's rows: each one's number, " *" after a
  // chosen one.
  static std::vector<std::string> ContactRows(DriverProcess& client, const std::string& pane) {
    std::vector<std::string> lines, out;
    EXPECT_EQ(client.Ask("rows? " + pane + " " + std::to_string(kReceivedContacts), &lines).rfind("ok ", 0), 0u);
    for (const std::string& line : lines) {
      const std::vector<std::string> w = Words(line);
      if (w.size() > 7 && w[0] == "row") out.push_back(w[7]);
      if (w.size() == 2 && w[0] == "chosen" && !out.empty()) out.back() += " *";
    }
    return out;
  }

  // The contact line that contacts? gives for the number ("" when none).
  static std::string ContactLine(DriverProcess& client, unsigned uin) {
    std::vector<std::string> lines;
    EXPECT_EQ(client.Ask("contacts?", &lines), "ok");
    for (const std::string& line : LinesStarting(lines, "contact " + std::to_string(uin) + " ")) return line;
    return "";
  }

  // Chooses the received contact list's row at y and presses Add.
  static void AddRowAt(DriverProcess& client, const std::string& pane, int y) {
    ASSERT_EQ(client.Ask("click " + pane + " " + std::to_string(kReceivedContacts) + " left 100 " + std::to_string(y)),
              "ok");
    ASSERT_EQ(client.Ask("click " + pane + " " + std::to_string(kContactAdd)), "ok");
  }

  testsupport::TempHome m_serverHome, m_homeCy;
  std::unique_ptr<testsupport::ServerProcess> m_server;
  std::unique_ptr<DriverProcess> m_cy;
};

// Cy asks to be authorized. Bea takes him from a contact list Al sent her;
// his details say so and the request notice asks her for a reason. Cy sees
// her request with her nick, e-mail and reason and allows it; Bea's answer
// waits on his row and, once read, lists him.
TEST_F(MessagingExchanges, AnAuthorizationAskedWithAReasonIsAllowedAndListsTheUser) {
  ASSERT_NO_FATAL_FAILURE(SeedAlAndBea({"--nick", "Bea", "--email", "bea@example.com"}));
  ASSERT_EQ(testsupport::SeedDriverOwner(m_homeCy.Path(), kCy, m_server->Port(), {}), 0);
  ASSERT_NO_FATAL_FAILURE(StartBoth());
  m_cy = std::make_unique<DriverProcess>(m_homeCy.Path());
  ASSERT_EQ(m_cy->Await("ready"), "ready 1003");
  ASSERT_EQ(m_cy->Await("state online"), "state online");
  ASSERT_EQ(m_bea->Ask("notices windows"), "ok");
  const std::string reason = "Bea from the chess club ♞";

  ASSERT_EQ(m_al->Ask("contacts 1002 1003:Cy").rfind("ok ", 0), 0u);
  ASSERT_FALSE(m_bea->Await("event 1001 19 ").empty());
  const std::string window = OpenIncoming(*m_bea, "friend1001");
  ASSERT_FALSE(window.empty());
  ASSERT_NO_FATAL_FAILURE(AddRowAt(*m_bea, window + "/" + kPane, 30));
  EXPECT_EQ(m_bea->Await("notice "), "notice 1003 11");
  const std::vector<std::string> ask = AwaitNotice(*m_bea);
  ASSERT_EQ(ask.size(), 3u);
  EXPECT_EQ(Words(ControlLine(*m_bea, ask[2], kNoticeRequest)).at(3), "1") << "the request layout";
  ASSERT_EQ(m_bea->Ask("click " + ask[2] + " " + std::to_string(kNoticeReason)), "ok");
  ASSERT_EQ(m_bea->Ask("type " + reason), "ok");
  ASSERT_EQ(m_bea->Ask("click " + ask[2] + " " + std::to_string(kNoticeRequest)), "ok");
  EXPECT_EQ(m_bea->Await("notice "), "notice 1003 17");
  const std::vector<std::string> sent = AwaitNotice(*m_bea);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(Words(ControlLine(*m_bea, sent[2], kNoticeOk)).at(3), "1") << "the short layout";
  EXPECT_EQ(ControlText(*m_bea, sent[2], kNoticeText),
            "Request sent for user's authorization to add him/her to your Contact List.\\nYou will be notified of "
            "authorization.");
  ASSERT_EQ(m_bea->Ask("click " + sent[2] + " " + std::to_string(kNoticeOk)), "ok");
  ASSERT_TRUE(AwaitGone(*m_bea, sent[2]));
  EXPECT_EQ(ContactLine(*m_bea, kCy), "contact 1003 kind 3") << "waiting for his authorization";
  ASSERT_EQ(m_bea->Ask("click " + window + " " + std::to_string(kCloseButton)), "ok");
  ASSERT_TRUE(AwaitClosed(*m_bea, kIncomingTemplate));

  const std::string request = m_cy->Await("event 1003 6 ");
  ASSERT_FALSE(request.empty());
  EXPECT_NE(request.find(reason), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(OpenOwnerRow(*m_cy));
  const std::string cysWindow = WindowOf(*m_cy, kIncomingTemplate);
  ASSERT_FALSE(cysWindow.empty());
  EXPECT_EQ(ControlText(*m_cy, cysWindow, kSenderNick), "Bea");
  EXPECT_EQ(ControlText(*m_cy, cysWindow, kSenderEmail), "bea@example.com");
  EXPECT_EQ(ControlText(*m_cy, cysWindow + "/" + kPane, kAuthReason), reason);
  ASSERT_EQ(m_cy->Ask("click " + cysWindow + "/" + kPane + " " + std::to_string(kAuthAllow)), "ok");
  EXPECT_EQ(Words(ControlLine(*m_cy, cysWindow + "/" + kPane, kAuthDeny)).at(4), "0") << "answered once";

  EXPECT_FALSE(m_bea->Await("event 1003 8").empty());
  const std::string answer = OpenIncoming(*m_bea, "Cy");
  ASSERT_FALSE(answer.empty());
  ASSERT_EQ(m_bea->Ask("click " + answer + " " + std::to_string(kCloseButton)), "ok");
  EXPECT_EQ(m_bea->Await("notice "), "notice 1003 10");
  const std::vector<std::string> added = AwaitNotice(*m_bea);
  ASSERT_EQ(added.size(), 3u);
  ASSERT_EQ(m_bea->Ask("click " + added[2] + " " + std::to_string(kNoticeOk)), "ok");
  EXPECT_TRUE(AwaitClosed(*m_bea, kIncomingTemplate));
  const std::string listed = ContactLine(*m_bea, kCy);
  EXPECT_TRUE(listed == "contact 1003 offline" || listed.rfind("contact 1003 online ", 0) == 0) << listed;
}

// Al sends Bea two users she does not list; Add takes the chosen one from
// the list, chooses the first row left, and lists him.
TEST_F(MessagingExchanges, AddingAContactFromAReceivedListListsHimAndChoosesTheFirstRowLeft) {
  ASSERT_NO_FATAL_FAILURE(SeedAlAndBea());
  ASSERT_NO_FATAL_FAILURE(StartBoth());
  ASSERT_EQ(m_al->Ask("contacts 1002 1005:Eve 1004:Dot").rfind("ok ", 0), 0u);
  ASSERT_FALSE(m_bea->Await("event 1001 19 ").empty());
  const std::string window = OpenIncoming(*m_bea, "friend1001");
  ASSERT_FALSE(window.empty());
  const std::string pane = window + "/" + kPane;
  EXPECT_EQ(ContactRows(*m_bea, pane), (std::vector<std::string>{"1004", "1005"})) << "sorted by name";
  ASSERT_NO_FATAL_FAILURE(AddRowAt(*m_bea, pane, 50));
  EXPECT_EQ(m_bea->Await("notice "), "notice 1005 10");
  EXPECT_EQ(ContactRows(*m_bea, pane), std::vector<std::string>{"1004 *"});
  EXPECT_EQ(Words(ControlLine(*m_bea, pane, kContactAdd)).at(4), "1") << "a row is chosen";
  EXPECT_EQ(ContactLine(*m_bea, 1005), "contact 1005 offline");
  EXPECT_EQ(ContactLine(*m_bea, 1004), "");
  EXPECT_NE(LookOf(*m_bea, "Eve"), "") << "on her list";
}

// Bea goes Occupied with a preset; Al's message brings back the busy notice
// with her text, and its urgent button sends it again, as urgent.
TEST_F(MessagingExchanges, AMessageToAnOccupiedUserIsSentAgainAsUrgentFromTheBusyNotice) {
  ASSERT_NO_FATAL_FAILURE(SeedAlAndBea());
  ASSERT_NO_FATAL_FAILURE(StartBoth());
  ASSERT_NO_FATAL_FAILURE(ToAdvancedMode(*m_bea));
  std::string preset;
  ASSERT_NO_FATAL_FAILURE(ChooseStatusWithPreset(*m_bea, kOccupiedCommand, kThirdPreset, &preset));
  ASSERT_FALSE(m_al->Await("contact 1002 online 10010").empty()) << "Al sees Bea occupied";

  ASSERT_NO_FATAL_FAILURE(OpenRow(*m_al, "friend1002"));
  ASSERT_NO_FATAL_FAILURE(TypeAndSend(*m_al, "need you now ⚡"));
  const std::vector<std::string> notice = AwaitModal(*m_al);
  ASSERT_EQ(notice.size(), 3u);
  ASSERT_EQ(notice[1], std::to_string(kStatusNoticeTemplate));
  EXPECT_EQ(CaptionOf(WindowLines(*m_al, kStatusNoticeTemplate).at(0)), "User friend1002 is Occupied");
  EXPECT_EQ(ControlText(*m_al, notice[2], kStatusNoticeReply), preset) << "Bea's text as it came";
  EXPECT_EQ(Words(ControlLine(*m_al, notice[2], kUrgentButton)).at(4), "1") << "urgent may be sent";
  ASSERT_EQ(m_al->Ask("click " + notice[2] + " " + std::to_string(kUrgentButton)), "ok");
  EXPECT_EQ(m_bea->Await("event 1001 "), "event 1001 1 need you now ⚡");
  EXPECT_TRUE(AwaitClosed(*m_al, kMessageTemplate)) << "delivered as urgent";
  std::vector<std::string> lines;
  ASSERT_EQ(m_bea->Ask("unread? 1001", &lines).rfind("ok 1 ", 0), 0u);
  EXPECT_EQ(LinesStarting(lines, "unread "), std::vector<std::string>{"unread 1001 1 1 need you now ⚡"});
}

// With "Open URL Browser" on, Bea's URL pane opens the address by itself
// as the pane shows it, through the same checks as View: only http, https
// and ftp reach the desktop's opener; a file: or other address gets the
// failure box and opens nothing.
TEST_F(MessagingExchanges, TheUrlPaneThatOpensByItselfStillOpensOnlyWebAddresses) {
  ASSERT_NO_FATAL_FAILURE(SeedAlAndBea({"--flag", "Open URL Browser"}));
  {
    const FirstOnPath opener(RecordingOpener(m_homeBea.Path()));
    ASSERT_NO_FATAL_FAILURE(StartBoth());
  }

  struct UrlCase {
    const char* url;
    bool opens;
  };
  const UrlCase cases[] = {
      {"http://example.com/a?b=1", true},
      {"https://example.com/ü", true},
      {"file:///etc/passwd", false},
      {"ftp://example.com/pub/f.txt", true},
      {"FILE:///home", false},
      {"about:blank", false},
  };
  std::vector<std::string> expected;
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.url);
    ASSERT_EQ(m_al->Ask(std::string("url 1002 ") + c.url + " a link").rfind("ok ", 0), 0u);
    ASSERT_FALSE(m_bea->Await("event 1001 4 ").empty());
    ASSERT_NO_FATAL_FAILURE(OpenRow(*m_bea, "friend1001"));
    if (!c.opens) {
      const std::vector<std::string> box = AwaitModal(*m_bea);
      ASSERT_EQ(box.size(), 3u);
      EXPECT_EQ(box[1], "0") << "a message box";
      ASSERT_EQ(m_bea->Ask("click " + box[2] + " " + std::to_string(kOk)), "ok");
      ASSERT_TRUE(AwaitGone(*m_bea, box[2]));
    } else {
      expected.push_back(c.url);
    }
    const std::string window = WindowOf(*m_bea, kIncomingTemplate);
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(ControlText(*m_bea, window + "/" + kPane, kUrlAddress), c.url);
    EXPECT_EQ(Words(ControlLine(*m_bea, window + "/" + kPane, kUrlView)).at(4), c.opens ? "0" : "1")
        << "View is left only when nothing opened";
    ASSERT_EQ(m_bea->Ask("click " + window + " " + std::to_string(kCloseButton)), "ok");
    ASSERT_TRUE(AwaitClosed(*m_bea, kIncomingTemplate));
  }
  EXPECT_EQ(OpenedAddresses(m_homeBea.Path(), expected.size()), expected);
}

}  // namespace
