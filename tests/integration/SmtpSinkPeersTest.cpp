// Mail sent straight to an SMTP server (aiosmtpd on loopback) from a
// template filled for the owner: what the server stored, the refusals and
// the failures the sender reports to its window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "integration/BCMailSender.h"
#include "net/PeerHarness.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/res/WinResources.h"
#include "resources/ids.h"
#include "support/PeerServers.h"
#include "support/PrivateHome.h"

using namespace peertest;

namespace {

// The window the sender reports to.
class ResultWindow : public CWnd {
 public:
  ResultWindow() { CreateEx(0, nullptr, "mail results", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr); }
  ~ResultWindow() override { DestroyWindow(); }
  LRESULT OnResult(WPARAM code, LPARAM value) {
    results.emplace_back(static_cast<int>(code), static_cast<int>(value));
    return 0;
  }
  std::vector<std::pair<int, int>> results;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ResultWindow, CWnd)
  ON_MESSAGE(WM_MAIL_SEND_RESULT, OnResult)
END_MESSAGE_MAP()

void SetDefault(const char* name, const std::string& value) {
  RegWriteStringAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", name, value.c_str());
}

// The file without the line the sink adds with the connection's own port.
std::string WithoutPeerLine(const std::string& mail) {
  // Copies line by line, each with its line end, and drops those that begin with "X-Peer:". The
  // same words further along a line are kept, and a last line without a line end is copied up to
  // the end of the text.
  std::string out;
  size_t at = 0;
  while (at < mail.size()) {
    size_t end = mail.find('\n', at);
    end = end == std::string::npos ? mail.size() : end + 1;
    if (mail.compare(at, 7, "X-Peer:") != 0) out.append(mail, at, end - at);
    at = end;
  }
  return out;
}

// Each case gets its own sink, an owner who is complete enough to send, and a template on disk; a
// case then spoils the one thing it is about. The port, the current owner and the message box
// handler are global to the program, so TearDown puts them back for the tests that follow.
class SmtpSend : public testing::Test {
 protected:
  void SetUp() override {
    sink = testsupport::SmtpSink::Start();
    ASSERT_NE(sink, nullptr);
    BCMailSender::SetPort(sink->Port());
    // The owner's strings are heap copies. A case that changes one frees the old copy with
    // std::free first and then stores a new copy or null.
    owner.m_nick = StrDupOrNull("joe");
    owner.m_email = StrDupOrNull("joe@home.test");
    owner.m_smtpAddress = StrDupOrNull("127.0.0.1");
    g_CurrentOwner = &owner;
    templatePath = sink->Folder() + "/invite.txt";
    // The line holding just a dot is deliberate: in SMTP such a line ends the mail, so the sender
    // has to escape it or "Bye" would be lost.
    std::ofstream(templatePath, std::ios::binary) << "Hello from %X (%U).\r\n.\r\n%C\r\nBye";
    SetDefault("ZELMailFile", templatePath);
    SetDefault("ZELMailSubject", "%H invites you");
    // The handler reads boxAnswer when a box is shown, so a case can still change the answer after
    // SetUp.
    platform::SetMessageBoxHandler([this](const char* text, const char*, UINT) {
      boxes.push_back(text);
      return boxAnswer;
    });
  }
  void TearDown() override {
    platform::SetMessageBoxHandler(nullptr);
    g_CurrentOwner = nullptr;
    BCMailSender::SetPort(25);
  }
  BCTemplateMailSender* MakeSender() {
    auto* sender = new BCTemplateMailSender(new BCConnectionSettings, "ZELMailSubject", "ZELMailFile");
    EXPECT_TRUE(sender->CreateChild(&parent));
    return sender;
  }
  // Pumps messages until the first report is in. If the wait ends without one, the pair {-1, -1}
  // makes the comparison fail instead of reading an empty list.
  std::pair<int, int> Result() {
    PumpUntil([&] { return !parent.results.empty(); });
    return parent.results.empty() ? std::pair<int, int>{-1, -1} : parent.results.front();
  }
  // Polls the sink while pumping, because the sender needs the message loop to make progress. The
  // newest mail is returned without its peer line, or an empty string if none came.
  std::string Stored() {
    std::vector<std::string> mails;
    PumpUntil([&] {
      mails = sink->Mails();
      return !mails.empty();
    });
    return mails.empty() ? std::string() : WithoutPeerLine(mails.back());
  }

  SocketLibrary library;
  std::unique_ptr<testsupport::SmtpSink> sink;
  BCOwner owner{4711};
  ResultWindow parent;
  std::string templatePath;
  std::vector<std::string> boxes;
  int boxAnswer = IDOK;
};

// Traces the whole filling: %X and %H become "joe", %U becomes 4711 and %C the personal message.
// Both lone dots, the template's and the message's, must come out as text. The sink stores plain
// newlines, so the expected text has no carriage returns.
TEST_F(SmtpSend, TheStoredMailIsTheTemplateFilledForTheOwner) {
  BCTemplateMailSender* sender = MakeSender();
  // The personal message holds a line of its own with a dot: still text.
  EXPECT_EQ(sender->SendTemplateMail("P.S.\r\n.\r\nend", "ann@far.test", parent.GetSafeHwnd()), 1);
  EXPECT_EQ(Result(), (std::pair<int, int>{114, 7}));
  EXPECT_EQ(Stored(),
            "To: ann@far.test\nSubject: joe invites you\nX-MailFrom: joe@home.test\nX-RcptTo: ann@far.test\n\n"
            "Hello from joe (4711).\n.\nP.S.\n.\nend\nBye\n");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SmtpSend, AnOwnerWithoutMailSendsFromHisNumberAtThePagingDomain) {
  struct {
    const char* domain;
    int answer;
    const char* from;
  } cases[] = {{"pager.zel.test", 1, "X-MailFrom: 4711@pager.zel.test\n"}, {"", -1, nullptr}};
  std::free(owner.m_email);
  owner.m_email = nullptr;
  for (const auto& c : cases) {
    SetDefault(kPagerMailDomainValue, c.domain);
    parent.results.clear();
    EXPECT_EQ(MakeSender()->SendTemplateMail("", "ann@far.test", parent.GetSafeHwnd()), c.answer) << c.domain;
    if (c.from) {
      EXPECT_NE(Stored().find(c.from), std::string::npos) << Stored();
    }
  }
}

TEST_F(SmtpSend, ARefusedRecipientFailsInItsStateAndShowsTheAddressBox) {
  BCTemplateMailSender* sender = MakeSender();
  EXPECT_EQ(sender->SendTemplateMail("", "refuse@far.test", parent.GetSafeHwnd()), 1);
  // The second number of the report is what ShowMailSendResult takes. For 4 it shows the address
  // box and returns 0; for 2 it returns 1, which leaves the next step to the caller.
  EXPECT_EQ(Result(), (std::pair<int, int>{112, 4}));
  EXPECT_EQ(ShowMailSendResult(4, parent.GetSafeHwnd()), 0);
  ASSERT_EQ(boxes.size(), 1u);
  char text[512];
  LoadString(nullptr, IDS_MAIL_ADDRESS_FAILED, text, sizeof text);
  EXPECT_EQ(boxes[0], text);
  EXPECT_EQ(ShowMailSendResult(2, parent.GetSafeHwnd()), 1) << "other failures go through the server";
}

TEST_F(SmtpSend, WithoutATemplateOrServerTheCallerAsksTheNetworksServer) {
  struct {
    const char* name;
    const char* templateBytes;
    const char* smtp;
    int answer;
  } cases[] = {{"empty template", "", "127.0.0.1", -1}, {"no SMTP address", "Hi", nullptr, -1}};
  // Each row lacks one thing: the first has an address but an empty template, the second a
  // template but no address. Both answer -1 at once, without a box.
  for (const auto& c : cases) {
    std::ofstream(templatePath, std::ios::binary | std::ios::trunc) << c.templateBytes;
    std::free(owner.m_smtpAddress);
    owner.m_smtpAddress = StrDupOrNull(c.smtp);
    EXPECT_EQ(MakeSender()->SendTemplateMail("", "ann@far.test", parent.GetSafeHwnd()), c.answer) << c.name;
  }
  EXPECT_TRUE(boxes.empty()) << "no box: the caller goes to the server";
}

TEST_F(SmtpSend, AnUnknownHostAnswers102WithOne) {
  std::free(owner.m_smtpAddress);
  // The .invalid ending is reserved and does not resolve. The call still returns 1, as the failed
  // lookup comes later, as a report.
  owner.m_smtpAddress = StrDupOrNull("no-such-host.invalid");
  EXPECT_EQ(MakeSender()->SendTemplateMail("", "ann@far.test", parent.GetSafeHwnd()), 1);
  EXPECT_EQ(Result(), (std::pair<int, int>{102, 1}));
}

// Put into a command unchanged, this address would add a second RCPT line. The call must answer 0
// after a single box, and the short pump gives a mail sent by mistake time to reach the sink
// before it is checked to be empty.
TEST_F(SmtpSend, ALineBreakInTheAddressRefusesTheMail) {
  boxAnswer = IDNO;
  EXPECT_EQ(MakeSender()->SendTemplateMail("", "ann@far.test\r\nRCPT TO:<x@y>", parent.GetSafeHwnd()), 0);
  EXPECT_EQ(boxes.size(), 1u);
  PumpFor(100);
  EXPECT_TRUE(sink->Mails().empty());
}

}  // namespace
