// The preferences' connection and mail pages of a whole client (zel-driver)
// with third-party servers on 127.0.0.1: the connection page's firewall
// wizard set to dante's SOCKS5 relay, after which OK makes the next log-in
// go through the relay and Cancel leaves the old settings in force; the
// mail check window against dovecot.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/NetPrefsDriving.h"
#include "support/PeerServers.h"
#include "support/RawPeer.h"

namespace {

using netprefsdriving::PrefsClient;
using netprefsdriving::WindowOf;
using testsupport::ServerProcess;

// The connection page's firewall wizard set to dante's SOCKS5 relay.
class ConnectionPage : public PrefsClient {
 protected:
  // Leaves the wizard closed and the connection page still open, so that the caller decides with
  // Ok or Cancel whether the relay's settings take effect. It returns void because the ASSERT
  // macros need that.
  void SetUpSocks(int proxyPort) {
    const std::string page = OpenPage("connection");
    ASSERT_FALSE(page.empty());
    // The network radio comes first: under dial-up the firewall radio is disabled and could not be
    // chosen.
    ASSERT_EQ(Click(page, kNetworkRadio), "ok");
    ASSERT_EQ(Click(page, kFirewallRadio), "ok");
    ASSERT_TRUE(Control(page, kFirewallSetup).enabled);
    ASSERT_EQ(Click(page, kFirewallSetup), "ok");
    const std::string w = AwaitWindow(kFirewallWizard);
    ASSERT_FALSE(w.empty());
    // A path such as w + "/268" names a page inside the wizard, while the wizard's own buttons,
    // such as kNext, are clicked on w itself.
    ASSERT_EQ(Click(w + "/268", kSocks5Radio), "ok");
    ASSERT_EQ(Click(w, kNext), "ok");
    Replace(w + "/1575", 1393, "127.0.0.1");
    Replace(w + "/1575", 1394, std::to_string(proxyPort));
    ASSERT_EQ(Click(w, kNext), "ok");
    // Id 1341 is also kFirewallSetup on the connection page; the window path tells the two
    // controls apart.
    ASSERT_TRUE(Control(w + "/1578", 1341).visible) << "the check page: the wizard keeps its settings";
    ASSERT_EQ(Click(w, 2), "ok");
    // The wizard has to be gone before the caller presses a button of the preferences window
    // beneath it.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return netprefsdriving::WindowOf(*client, kFirewallWizard).empty(); }, 5000));
  }
  static constexpr int kNetworkRadio = 1028;
  static constexpr int kDialUpRadio = 1029;
  static constexpr int kFirewallRadio = 1416;
  static constexpr int kFirewallSetup = 1341;
  static constexpr int kFirewallWizard = 1579;
  static constexpr int kSocks5Radio = 1391;
  static constexpr int kNext = 1138;
};

TEST_F(ConnectionPage, AfterTheWizardAndOkTheNextLogInGoesThroughSocks5) {
  auto dante = testsupport::SocksServer::StartDante(true);
  ASSERT_TRUE(dante);
  ServerProcess server{{"--control"}};
  ASSERT_TRUE(StartClient(server.Port()));
  SetUpSocks(dante->Port());
  ASSERT_EQ(Ok(), "ok");
  EXPECT_EQ(LastBoxText(),
            "The connection settings have changed. Disconnect and connect again for them to take effect.");
  Reconnect();
  // StartClient made the first log-in and Reconnect the second. The count alone does not tell
  // which way the log-in came, so the relay's log is searched as well.
  EXPECT_EQ(server.Ask("logins 1001"), "ok 2");
  // SOCKS5 carries UDP datagrams by its UDP ASSOCIATE request, so this entry in the log shows that
  // the client asked the relay for that service.
  EXPECT_TRUE(testsupport::PumpUntil([&] { return dante->Log().find("udp/udpassociate") != std::string::npos; }))
      << "the log-in went through the relay: " << dante->Log();
}

TEST_F(ConnectionPage, CancelAfterTheWizardLeavesTheOldSettings) {
  auto dante = testsupport::SocksServer::StartDante(true);
  ASSERT_TRUE(dante);
  ServerProcess server{{"--control"}};
  ASSERT_TRUE(StartClient(server.Port()));
  SetUpSocks(dante->Port());
  ASSERT_EQ(Cancel(), "ok");
  Reconnect();
  EXPECT_EQ(server.Ask("logins 1001"), "ok 2");
  // A missing entry means something only because the second log-in has already been counted by the
  // server.
  EXPECT_EQ(dante->Log().find("udp/udpassociate"), std::string::npos) << "straight to the server: " << dante->Log();
}

// Dial-up clears "Firewall": the page opened again shows dial-up, and back
// on the network the firewall button stays off.
TEST_F(ConnectionPage, DialUpClearsTheFirewall) {
  ServerProcess server{{"--control"}};
  ASSERT_TRUE(StartClient(server.Port(), {"--flag", "Firewall"}));
  std::string page = OpenPage("connection");
  ASSERT_EQ(Click(page, kNetworkRadio), "ok");
  ASSERT_TRUE(Control(page, kFirewallSetup).enabled) << "behind a firewall as seeded";
  ASSERT_EQ(Click(page, kDialUpRadio), "ok");
  EXPECT_FALSE(Control(page, kFirewallRadio).enabled);
  ASSERT_EQ(Ok(), "ok");
  EXPECT_EQ(LastBoxText(),
            "The connection settings have changed. Disconnect and connect again for them to take effect.");
  // The old preferences window must have closed before the page is opened again, or the checks
  // below could read its controls instead of the stored settings.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return WindowOf(*client, netprefsdriving::kHostTemplate).empty(); }));
  page = OpenPage("connection");
  EXPECT_FALSE(Control(page, kFirewallRadio).enabled) << "dial-up is stored";
  ASSERT_EQ(Click(page, kNetworkRadio), "ok");
  EXPECT_FALSE(Control(page, kFirewallSetup).enabled) << "no firewall any more";
  ASSERT_EQ(Cancel(), "ok");
}

// ---- the mail check window -------------------------------------------------

constexpr int kMailCheckWindow = 1564;
constexpr int kMailCheckText = 1326;
constexpr int kEmailNotice = 15;

// Each test brings its own mail server and hands its port to StartWithMailbox, while the member
// server only serves the client's log-in. The button with id 1 shows the state of the check: it
// reads "Cancel" while the check runs and "OK" once it has ended.
class MailCheckWindow : public PrefsClient {
 protected:
  // The owner's mailbox is alice's at 127.0.0.1 with the password, the
  // mail check at the port.
  bool StartWithMailbox(const std::string& password, int pop3Port) {
    if (!StartClient(server.Port(), {"--email", "al@home.test", "--pop", "127.0.0.1,alice," + password})) return false;
    // The --pop argument carries host, account and password but no port, so the port is set in the
    // running client, before a test opens the mail check.
    return client->Ask("ports pop3 " + std::to_string(pop3Port)) == "ok";
  }
  // The window's text once it is not the first one any more.
  std::string TextWhenDone(const std::string& window) {
    std::string text;
    // Polls for up to 20 seconds until the button reads "OK". If the time runs out, the text read
    // last is returned, so the caller's comparison fails and shows it.
    testsupport::PumpUntil([&] {
      text = Control(window, kMailCheckText).text;
      return Control(window, 1).text == "OK";
    }, 20000);
    return text;
  }
  ServerProcess server{{"--control"}};
};

TEST_F(MailCheckWindow, TwoMessagesMakeTheNewMailEventAndCloseIt) {
  auto box = testsupport::Dovecot::Start();
  ASSERT_TRUE(box);
  box->AddMail("1.a", "From: Ann <ann@x>\r\nSubject: one\r\n\r\nHi\r\n");
  box->AddMail("2.b", "From: Bob <bob@x>\r\nSubject: two\r\n\r\nHi\r\n");
  ASSERT_TRUE(StartWithMailbox("secret", box->Port()));
  ASSERT_EQ(client->Ask("open mailcheck"), "ok");
  const std::string notice = client->Await("event 1001 " + std::to_string(kEmailNotice));
  ASSERT_FALSE(notice.empty());
  // The literal is five characters long: a backslash, x, f, e and the count 2. A notice of 20
  // characters is therefore compared from position 15 to its end.
  EXPECT_EQ(notice.substr(notice.size() - 5), "\\xfe2") << "two new messages: " << notice;
  // Nothing is clicked here: with new mail the window has to close by itself.
  EXPECT_TRUE(testsupport::PumpUntil([&] { return WindowOf(*client, kMailCheckWindow).empty(); }, 5000));
}

TEST_F(MailCheckWindow, AnEmptyMailboxSaysSoAndMakesNoEvent) {
  auto box = testsupport::Dovecot::Start();
  ASSERT_TRUE(box);
  ASSERT_TRUE(StartWithMailbox("secret", box->Port()));
  ASSERT_EQ(client->Ask("open mailcheck"), "ok");
  const std::string w = AwaitWindow(kMailCheckWindow);
  ASSERT_FALSE(w.empty());
  // The driver's answer holds the line break as a backslash and an n, hence the doubled backslash.
  EXPECT_EQ(TextWhenDone(w), "The mailbox was checked.\\nThere are no messages.");
  // Looked for only after the window has shown its result, when the check is over and an event
  // would have been made.
  EXPECT_TRUE(client->Seen("event 1001 " + std::to_string(kEmailNotice)).empty());
  ASSERT_EQ(Click(w, 1), "ok");
  EXPECT_TRUE(testsupport::PumpUntil([&] { return WindowOf(*client, kMailCheckWindow).empty(); }, 5000));
}

TEST_F(MailCheckWindow, AWrongPasswordSaysTheLogInWasRefused) {
  auto box = testsupport::Dovecot::Start();
  ASSERT_TRUE(box);
  // With a message waiting, the missing event below is due to the refused log-in and not to an
  // empty mailbox.
  box->AddMail("1.a", "From: Ann <ann@x>\r\nSubject: one\r\n\r\nHi\r\n");
  ASSERT_TRUE(StartWithMailbox("wrong", box->Port()));
  ASSERT_EQ(client->Ask("open mailcheck"), "ok");
  const std::string w = AwaitWindow(kMailCheckWindow);
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(TextWhenDone(w), "The mail server refused the log-in. Please check the account name and the password.");
  EXPECT_TRUE(client->Seen("event 1001 " + std::to_string(kEmailNotice)).empty());
}

// A mail server that greets and then answers nothing: the window's Cancel
// stops the check, and the server sees the connection close.
TEST_F(MailCheckWindow, CancelDuringASlowCheckStopsIt) {
  // Listen fills in the port it was given, which the client is then told to use for its mail
  // check.
  int port = 0;
  peertest::RawSocket listener = peertest::RawSocket::Listen(&port);
  ASSERT_TRUE(listener.Valid());
  ASSERT_TRUE(StartWithMailbox("secret", port));
  ASSERT_EQ(client->Ask("open mailcheck"), "ok");
  peertest::RawSocket mail = listener.Accept(10000);
  ASSERT_TRUE(mail.Valid());
  // A POP3 client waits for the server's +OK line before it sends USER, so the greeting brings the
  // check to the point where it waits for an answer that never comes.
  const std::string greeting = "+OK slow server\r\n";
  ASSERT_TRUE(mail.SendBytes(std::vector<uint8_t>(greeting.begin(), greeting.end())));
  // "USER alice" and its CR LF are 4 + 1 + 5 + 2 = 12 bytes, so exactly one command is read.
  std::vector<uint8_t> user = mail.Read(12, 10000);
  EXPECT_EQ(std::string(user.begin(), user.end()), "USER alice\r\n");
  const std::string w = AwaitWindow(kMailCheckWindow);
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(Control(w, 1).text, "Cancel");
  ASSERT_EQ(Click(w, 1), "ok");
  EXPECT_TRUE(testsupport::PumpUntil([&] { return WindowOf(*client, kMailCheckWindow).empty(); }, 5000));
  // The window disappearing would not prove that the check had ended; the closed connection, seen
  // from the server's side, does.
  EXPECT_TRUE(mail.SeesClose(10000)) << "the check stopped";
}

}  // namespace
