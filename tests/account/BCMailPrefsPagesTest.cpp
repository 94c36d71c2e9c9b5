// The e-mail and mail-check pages of the preferences and the mail check
// window on the headless desktop: what each change leaves in the owner and
// the registry after OK, the checks that keep the page open, the masked
// password and the account and password that would not fit the mail
// server's command line, and the window's answers to the check's reports
// (its text, the new-mail event, the preferences opened on a failure, the
// check stopped when it closes).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/BCEmailPrefsPage.h"
#include "account/BCMailCheckDialog.h"
#include "account/BCMailCheckPrefsPage.h"
#include "account/NetPrefsFixture.h"
#include "core/BCPeerSide.h"
#include "core/BCResults.h"
#include "core/BCTimers.h"
#include "core/seams/BCAccountSeam.h"
#include "core/seams/BCLaunch.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCPacket.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "net/BCPeerCodes.h"
#include "net/BCPeerConnections.h"
#include "platform/ctl/WinControls.h"
#include "platform/gdi/WinGdi.h"
#include "resources/ids.h"
#include "support/ScopedOps.h"
#include "ui/BCDialogText.h"

namespace {

using accounttest::NetPrefsFixture;

std::string Res(UINT id) { return static_cast<const char*>(ResourceText(id)); }
// A null text reads as "(null)" here, so an owner's text that was never set fails a comparison
// with "". That matters for the case that expects an empty command to be stored as empty.
std::string Or(const char* text) { return text ? text : "(null)"; }

class MailPrefsTest : public NetPrefsFixture {
 protected:
  // The page goes to Run in the base fixture, which calls act with the page's window. With ok left
  // true the page is closed by OK and the result says whether OK was accepted. With false it ends
  // without OK, so the owner must keep his values.
  bool RunEmail(const std::function<void(HWND)>& act, bool ok = true) {
    return Run(new BCEmailPrefsPage(&m_owner), IDD_PREFS_EMAIL, act, ok);
  }
  bool RunMailCheck(const std::function<void(HWND)>& act, bool ok = true) {
    return Run(new BCMailCheckPrefsPage(&m_owner), IDD_PREFS_MAIL_CHECK, act, ok);
  }
};

// ---- the e-mail page ------------------------------------------------------------

struct EmailCase {
  // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  // The first two cases start from the opposite of the choice they make, so a click that did
  // nothing would be noticed.
  int defaultMailerBefore;
  // Gets the fixture as well as the page, because ClickOn works through the fixture object, while
  // Type and Command are called without one.
  std::function<void(MailPrefsTest*, HWND)> act;
  // 1 is the system's mail program, 0 another program with its own path and command.
  int defaultMailer;
  std::string path, command, separator, smtp;
};

class EmailCases : public MailPrefsTest, public ::testing::WithParamInterface<EmailCase> {};

// Each case starts from the same old path, command, separator and server, so a text the case
// doesn't touch must come back unchanged. The results are compared twice: in the owner the page
// wrote to, and in a second owner filled by ReadPrefs.
TEST_P(EmailCases, OkStoresTheProgramAndTheServer) {
  const EmailCase& c = GetParam();
  m_owner.m_defaultMailer = c.defaultMailerBefore;
  m_owner.SetMailProgramPath("/usr/bin/oldmail");
  m_owner.SetMailCommandLine("oldmail %e");
  m_owner.SetMailSeparator(";");
  m_owner.SetSmtpAddress("old.smtp.test");
  ASSERT_TRUE(RunEmail([&](HWND page) { c.act(this, page); }));
  EXPECT_EQ(m_owner.m_defaultMailer, c.defaultMailer);
  EXPECT_EQ(Or(m_owner.m_mailProgramPath), c.path);
  EXPECT_EQ(Or(m_owner.m_mailCommandLine), c.command);
  EXPECT_EQ(Or(m_owner.m_mailSeparator), c.separator);
  EXPECT_EQ(Or(m_owner.m_smtpAddress), c.smtp);
  // The record as the preferences window saved it, read again.
  BCOwner fresh(1001);
  fresh.ReadPrefs();
  EXPECT_EQ(fresh.m_defaultMailer, c.defaultMailer);
  EXPECT_EQ(Or(fresh.m_mailSeparator), c.separator);
  EXPECT_EQ(Or(fresh.m_smtpAddress), c.smtp);
  // With the system's program chosen the reread command isn't compared. In memory the old command
  // must still be there, as the first case checks with "oldmail %e".
  if (!c.defaultMailer) {
    EXPECT_EQ(Or(fresh.m_mailCommandLine), c.command);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Choices, EmailCases,
    ::testing::Values(
        EmailCase{"TheSystemProgramKeepsPathAndCommand", 0,
                  [](MailPrefsTest* t, HWND p) { t->ClickOn(p, IDC_EMAIL_SYSTEM_MAILER); }, 1, "/usr/bin/oldmail",
                  "oldmail %e", ";", "old.smtp.test"},
        EmailCase{"AnotherProgramIsStored", 1,
                  [](MailPrefsTest* t, HWND p) {
                    // Comes first because the path and command fields are disabled while the
                    // system's program is chosen.
                    t->ClickOn(p, IDC_EMAIL_OTHER_MAILER);
                    NetPrefsFixture::Type(p, IDC_EMAIL_PATH, "/usr/bin/newmail");
                    NetPrefsFixture::Type(p, IDC_EMAIL_COMMAND, "--to ");
                    // The insert button adds %e to the text just typed, so "--to " becomes "--to
                    // %e". The blank at the end of the typed text is needed to keep the two apart.
                    NetPrefsFixture::Command(p, IDC_EMAIL_INSERT_ADDRESS);
                    NetPrefsFixture::Type(p, IDC_EMAIL_SEPARATOR, ",");
                    NetPrefsFixture::Type(p, IDC_EMAIL_SMTP, "smtp.test");
                  },
                  0, "/usr/bin/newmail", "--to %e", ",", "smtp.test"},
        EmailCase{"AnEmptyCommandIsStoredEmpty", 0,
                  [](MailPrefsTest*, HWND p) { NetPrefsFixture::Type(p, IDC_EMAIL_COMMAND, ""); }, 0,
                  "/usr/bin/oldmail", "", ";", "old.smtp.test"}),
    [](const auto& info) { return std::string(info.param.name); });

// The replacement happens only when the page loads: an empty command is stored as empty, and the
// page then offers "mailto:%e" in its place. A missing separator is likewise shown as ";", and the
// field takes a single character.
TEST_F(MailPrefsTest, AnEmptyCommandShowsAsMailtoNextTime) {
  m_owner.m_defaultMailer = 0;
  m_owner.SetMailCommandLine("");
  RunEmail([&](HWND page) {
    EXPECT_EQ(TextIn(page, IDC_EMAIL_COMMAND), "mailto:%e");
    EXPECT_EQ(TextIn(page, IDC_EMAIL_SEPARATOR), ";") << "no separator stored";
    EXPECT_EQ(SendMessage(GetDlgItem(page, IDC_EMAIL_SEPARATOR), EM_GETLIMITTEXT, 0, 0), 1);
  }, false);
}

// The two radio buttons decide whether the path, the command and their two buttons can be used.
// The page starts on the system's program, so the four must be disabled first and become enabled
// by the click alone.
TEST_F(MailPrefsTest, OnlyAnotherProgramHasItsPathAndCommand) {
  m_owner.m_defaultMailer = 1;
  RunEmail([&](HWND page) {
    for (int id : {IDC_EMAIL_PATH, IDC_EMAIL_COMMAND, IDC_EMAIL_BROWSE, IDC_EMAIL_INSERT_ADDRESS})
      EXPECT_FALSE(IsEnabled(page, id)) << id;
    EXPECT_FALSE(IsShown(page, IDC_EMAIL_ICON)) << "no program, no picture";
    ClickOn(page, IDC_EMAIL_OTHER_MAILER);
    for (int id : {IDC_EMAIL_PATH, IDC_EMAIL_COMMAND, IDC_EMAIL_BROWSE, IDC_EMAIL_INSERT_ADDRESS})
      EXPECT_TRUE(IsEnabled(page, id)) << id;
    // Enter in the path shows the picture of the program named there.
    Type(page, IDC_EMAIL_PATH, "/bin/sh");
    // The key press goes to the window with the focus, so the path field must have it before Enter
    // is sent. Typing the path alone isn't what shows the picture.
    SetFocus(GetDlgItem(page, IDC_EMAIL_PATH));
    m_desktop->Key(VK_RETURN);
    m_desktop->Pump();
    EXPECT_TRUE(IsShown(page, IDC_EMAIL_ICON));
  }, false);
  EXPECT_EQ(m_owner.m_defaultMailer, 1) << "Cancel writes nothing";
}

// Restoring defaults changes the owner while the pages are open and then sends WM_PAGE_LOAD. The
// test does the same by hand: it alters the owner behind the page and sends the message. The
// choices and the enabled state must follow the owner, while a text already typed stays.
TEST_F(MailPrefsTest, RestoredDefaultsRefillTheChoicesAndKeepTheTexts) {
  m_owner.m_defaultMailer = 0;
  m_owner.m_popCheck = 1;
  m_owner.m_popPlaySound = 0;
  RunEmail([&](HWND page) {
    Type(page, IDC_EMAIL_SMTP, "typed.test");
    m_owner.m_defaultMailer = 1;
    SendMessage(page, WM_PAGE_LOAD, 0, 0);
    EXPECT_TRUE(IsOn(page, IDC_EMAIL_SYSTEM_MAILER));
    EXPECT_FALSE(IsEnabled(page, IDC_EMAIL_PATH));
    EXPECT_EQ(TextIn(page, IDC_EMAIL_SMTP), "typed.test");
  }, false);
  // This page opens with the periodic check on, so after the reload its server field must have
  // changed from enabled to disabled.
  RunMailCheck([&](HWND page) {
    m_owner.m_popCheck = 0;
    m_owner.m_popPlaySound = 1;
    SendMessage(page, WM_PAGE_LOAD, 0, 0);
    EXPECT_FALSE(IsOn(page, IDC_MAILCHK_PERIODIC));
    EXPECT_TRUE(IsOn(page, IDC_MAILCHK_SOUND));
    EXPECT_FALSE(IsEnabled(page, IDC_MAILCHK_SERVER));
  }, false);
}

// ---- the mail-check page -----------------------------------------------------------

TEST_F(MailPrefsTest, TheMinutesAreCheckedOnOk) {
  // The limits belong to the range: 5 and 1000 pass, 3 and 1001 don't. A leading blank is
  // accepted, and " 1000" is stored as 1000.
  const struct { const char* minutes; bool accepted; const char* box; } rows[] = {
      {"3", false, "The field Check Time is out of range (5-1000)"},
      {"1001", false, "The field Check Time is out of range (5-1000)"},
      {"ten", false, "The field Check Time is not a valid integer number"},
      {" 1000", true, nullptr},
      {"5", true, nullptr}};
  for (const auto& row : rows) {
    // The boxes collect over the whole test, so each row starts with an empty list and can be
    // compared with exactly the one box it expects, or none.
    s_boxes.clear();
    m_owner.m_popCheck = 1;  // no question about other programs
    // Reset for each row, since an accepted row overwrites it. A refused row must leave the 10
    // alone.
    m_owner.m_popTime = 10;
    const bool accepted = RunMailCheck([&](HWND page) { Type(page, IDC_MAILCHK_MINUTES, row.minutes); });
    EXPECT_EQ(accepted, row.accepted) << row.minutes;
    EXPECT_EQ(s_boxes, row.box ? std::vector<std::string>{row.box} : std::vector<std::string>{}) << row.minutes;
    EXPECT_EQ(m_owner.m_popTime, row.accepted ? std::atoi(row.minutes) : 10) << row.minutes;
  }
}

// The page neither corrects a bad stored value nor lets it through: 0 is shown as "0", and OK
// refuses it although the user changed nothing.
TEST_F(MailPrefsTest, AStoredTimeOutOfRangeIsShownAndRefused) {
  m_owner.m_popCheck = 1;
  m_owner.m_popTime = 0;
  EXPECT_FALSE(RunMailCheck([&](HWND page) { EXPECT_EQ(TextIn(page, IDC_MAILCHK_MINUTES), "0"); }));
  EXPECT_EQ(s_boxes, std::vector<std::string>{"The field Check Time is out of range (5-1000)"});
  EXPECT_EQ(m_owner.m_popTime, 0);
}

// The delta counts against the value: +1 turns 10 into 9 and -1 turns it into 11. A step past
// either end stays there, so 5 with +1 remains 5. Text that isn't a number from 5 to 1000 gives 5
// whatever the delta, with valid set to false.
TEST_F(MailPrefsTest, TheArrowsStayWithinFiveToAThousand) {
  const struct { const char* text; int delta; int minutes; bool valid; } rows[] = {
      {"10", 1, 9, true},  {"10", -1, 11, true}, {"5", 1, 5, true},    {"1000", -1, 1000, true},
      {"3", -1, 5, false}, {"abc", 1, 5, false}, {"", -1, 5, false},   {"99999999999", 1, 5, false},
      {"-7", 1, 5, false}, {"12x", 1, 5, false}};
  for (const auto& row : rows) {
    // Starts as the opposite of the expected answer, so the function must write it in both cases.
    bool valid = !row.valid;
    EXPECT_EQ(BCMailCheckPrefsPage::SpinMinutes(row.text, row.delta, &valid), row.minutes) << row.text;
    EXPECT_EQ(valid, row.valid) << row.text;
  }
}

// The question comes only when the check goes from off to on, which is why other tests of this
// page set m_popCheck to 1 first. Cancel in the box makes OK fail and leaves the owner at 0; the
// second run answers OK and stores 1.
TEST_F(MailPrefsTest, TurningThePeriodicCheckOnAsksFirstAndCancelKeepsThePageOpen) {
  m_owner.m_popCheck = 0;
  AnswerBoxes(IDCANCEL);
  EXPECT_FALSE(RunMailCheck([&](HWND page) {
    EXPECT_FALSE(IsEnabled(page, IDC_MAILCHK_SERVER));
    ClickOn(page, IDC_MAILCHK_PERIODIC);
    EXPECT_TRUE(IsEnabled(page, IDC_MAILCHK_SERVER));
  }));
  EXPECT_EQ(s_boxes, std::vector<std::string>{Res(IDS_MAIL_CHECK_BUSY)});
  EXPECT_EQ(m_owner.m_popCheck, 0);
  s_boxes.clear();
  AnswerBoxes(IDOK);
  EXPECT_TRUE(RunMailCheck([&](HWND page) { ClickOn(page, IDC_MAILCHK_PERIODIC); }));
  EXPECT_EQ(m_owner.m_popCheck, 1);
}

// The three boxes start as sound on, launch off, headers on, and each gets one click, so all three
// stored flags must end up reversed: 0, 1 and 0.
TEST_F(MailPrefsTest, OkStoresTheMailbox) {
  m_owner.m_popCheck = 1;
  m_owner.m_popPlaySound = 1;
  m_owner.m_popAutoLaunch = 0;
  m_owner.m_checkHeaders = 1;
  ASSERT_TRUE(RunMailCheck([&](HWND page) {
    EXPECT_TRUE(GetWindowLong(GetDlgItem(page, IDC_MAILCHK_PASSWORD), GWL_STYLE) & ES_PASSWORD) << "masked";
    Type(page, IDC_MAILCHK_SERVER, "pop.test");
    Type(page, IDC_MAILCHK_USER, "alice");
    Type(page, IDC_MAILCHK_PASSWORD, "secret");
    Type(page, IDC_MAILCHK_MINUTES, "15");
    ClickOn(page, IDC_MAILCHK_SOUND);
    EXPECT_FALSE(IsEnabled(page, IDC_MAILCHK_SOUNDS)) << "no sound, no sound settings";
    ClickOn(page, IDC_MAILCHK_LAUNCH);
    ClickOn(page, IDC_MAILCHK_HEADERS);
  }));
  EXPECT_EQ(Or(m_owner.m_popServer), "pop.test");
  EXPECT_EQ(Or(m_owner.m_popUser), "alice");
  EXPECT_EQ(Or(m_owner.m_popPassword), "secret");
  EXPECT_EQ(m_owner.m_popTime, 15);
  EXPECT_EQ(m_owner.m_popPlaySound, 0);
  EXPECT_EQ(m_owner.m_popAutoLaunch, 1);
  EXPECT_EQ(m_owner.m_checkHeaders, 0);
  // The only box is the note about launching. The periodic check was already on, so its question
  // isn't asked.
  EXPECT_EQ(s_boxes, std::vector<std::string>{Res(IDS_MAIL_LAUNCH_NOTE)});
  BCOwner fresh(1001);
  fresh.ReadPrefs();
  EXPECT_EQ(fresh.m_popTime, 15);
  EXPECT_EQ(fresh.m_popAutoLaunch, 1);
  EXPECT_EQ(fresh.m_checkHeaders, 0);
}

// USER and PASS lines hold 100 bytes with CR LF: 93 for the text.
TEST_F(MailPrefsTest, AnAccountOrPasswordTooLongToSendIsRefused) {
  m_owner.m_popCheck = 1;
  // "USER " and "PASS " take 5 bytes each and CR LF takes 2, so 5 + 93 + 2 = 100 just fits and 94
  // makes 101. The last two rows exceed the limit in one field at a time, so both fields need
  // their own check.
  const struct { int user, password; bool accepted; } rows[] = {{93, 93, true}, {94, 8, false}, {8, 94, false}};
  for (const auto& row : rows) {
    s_boxes.clear();
    // Emptied for each row, so a refused page leaves a length of 0 and can't pass with the 93
    // letters of the row before.
    m_owner.SetPopUser("");
    const bool accepted = RunMailCheck([&](HWND page) {
      Type(page, IDC_MAILCHK_USER, std::string(static_cast<std::size_t>(row.user), 'u'));
      Type(page, IDC_MAILCHK_PASSWORD, std::string(static_cast<std::size_t>(row.password), 'p'));
    });
    EXPECT_EQ(accepted, row.accepted) << row.user << " " << row.password;
    EXPECT_EQ(s_boxes.size(), row.accepted ? 0u : 1u);
    for (const std::string& box : s_boxes) EXPECT_EQ(box.find("ppp"), std::string::npos) << "never shown: " << box;
    EXPECT_EQ(Or(m_owner.m_popUser).size(), row.accepted ? 93u : 0u);
  }
}

// ---- the mail check window ---------------------------------------------------------

// The sockets side: it keeps what each start asked for and counts stops.
class MailSink : public CWnd {
 public:
  // A real window is needed because the connections object is given a window handle to reach the
  // sockets side.
  MailSink() { CreateEx(0, nullptr, "Sockets", 0, 0, 0, 0, 0, nullptr, nullptr); }
  ~MailSink() override { DestroyWindow(); }
  std::vector<std::string> started;
  int stops = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM code, LPARAM lParam) override {
    if (message != WM_MAIL_CHECK) return CWnd::WindowProc(message, code, lParam);
    if (code == MAIL_CHECK_STOP) ++stops;
    if (code != MAIL_CHECK_START) return 0;
    // A start carries a packet's address in lParam, and the receiver must free it. Ownership is
    // taken only after the check for MAIL_CHECK_START, so lParam is never treated as a packet for
    // another code.
    std::unique_ptr<BCPacket> packet(reinterpret_cast<BCPacket*>(lParam));
    // The packet was filled by the sender, so reading has to begin again at its start.
    packet->Seek(0);
    std::string fields;
    // The order is fixed: server, user and password as strings, then the headers flag as a long.
    // They are joined to one line such as "pop.test,alice,secret,1".
    for (int i = 0; i < 3; ++i) {
      char* text = packet->ReadString(0);
      fields += std::string(text ? text : "") + ",";
      std::free(text);
    }
    started.push_back(fields + std::to_string(packet->ReadLong()));
    return 0;
  }
};

// The page the window asked the preferences to open on; -1 means they were not asked for.
int g_prefsPage = -1;

class MailCheckWindowTest : public NetPrefsFixture {
 protected:
  void SetUp() override {
    NetPrefsFixture::SetUp();
    g_prefsPage = -1;
    BCAccountOps ops;
    // Notes the page and makes no dialog, so a failed check can be tested without the real
    // preferences opening.
    ops.MakePrefsDialog = [](int page) -> CWnd* {
      g_prefsPage = page;
      return nullptr;
    };
    m_ops = std::make_unique<ScopedOps<BCAccountOps, InstallAccountOps>>(ops);
    m_owner.SetEmail("al@home.test");
  }
  // The window goes first and the queue is emptied while the owner's list, the installed
  // operations and the connections still exist. Deleting the connections is fine when Open made
  // none, since the pointer is then null.
  void TearDown() override {
    if (IsWindow(m_w)) DestroyWindow(m_w);
    m_desktop->Pump();
    m_owner.m_windows.Clear();
    m_ops.reset();
    delete g_PeerConnections;
    g_PeerConnections = nullptr;
    NetPrefsFixture::TearDown();
  }
  // Opens the window as its launcher does.
  HWND Open(bool sockets = true, int headers = 1) {
    // Without sockets g_PeerConnections stays null, which is how the window finds that there is
    // nothing to run the check. Otherwise its window is the sink, so the start and stop requests
    // arrive there.
    if (sockets) {
      g_PeerConnections = new BCPeerConnections;
      g_PeerConnections->SetWindow(m_sink.m_hWnd);
    }
    auto* dialog = new BCMailCheckDialog("pop.test", "alice", "secret", headers, nullptr);
    // The owner's window list must know the window, since ClosingARunningCheckStopsIt looks there
    // to see that closing removed it.
    m_owner.m_windows.Add(dialog, WK_MAIL_CHECK, KEY_NONE, 0);
    m_w = Show(dialog, IDD_MAIL_CHECK);
    m_desktop->Pump();
    return m_w;
  }
  void Report(int code, int value) {
    PostMessage(m_w, WM_MAIL_CHECK_REPLY, static_cast<WPARAM>(code), value);
    m_desktop->Pump();
  }
  // One button serves both purposes: it reads "Cancel" while the check runs and "OK" once it has
  // ended, so the caption tells the state.
  std::string Button() const { return TextIn(m_w, IDOK); }

  MailSink m_sink;
  HWND m_w = nullptr;
  std::unique_ptr<ScopedOps<BCAccountOps, InstallAccountOps>> m_ops;
};

TEST_F(MailCheckWindowTest, TheCheckStartsForTheMailboxAndTwoNewMessagesBecomeTheEvent) {
  ASSERT_TRUE(Open());
  EXPECT_EQ(m_sink.started, std::vector<std::string>{"pop.test,alice,secret,1"});
  EXPECT_EQ(Button(), "Cancel");
  Report(MAIL_RESULT_PROGRESS, 2);
  EXPECT_EQ(TextIn(m_w, IDC_MAIL_CHECK_TEXT),
            Res(IDS_MAIL_CHECKED) + "\n2 messages\nThe message headers are being read.");
  Report(MAIL_RESULT_NEW_MAIL, 2);
  EXPECT_FALSE(IsWindow(m_w)) << "new mail closes the window";
  ASSERT_TRUE(m_owner.HasUnreadEvents());
  BCEventRecord* event = m_owner.GetFirstUnreadEvent();
  EXPECT_EQ(event->m_kind, EVT_EMAIL_NOTICE);
  EXPECT_EQ(event->m_number, 1u);
  // The fields are separated by the byte FE. The literals are split after \xFE because a hex
  // escape takes in every hex digit that follows, and both the "a" of the address and the "3"
  // would be read as part of it.
  EXPECT_EQ(std::string(event->m_text), "Mailer\xFE\xFE\xFE" "al@home.test\xFE" "3\xFE" "2");
  EXPECT_EQ(m_sink.stops, 0) << "a finished check is not cancelled";
}

// The new-mail report with a count of 0 ends the check but is neither news nor a failure: the
// window stays to say so, no event is made and the preferences aren't opened.
TEST_F(MailCheckWindowTest, AnEmptyMailboxSaysSoAndMakesNoEvent) {
  ASSERT_TRUE(Open(true, 0));
  Report(MAIL_RESULT_NEW_MAIL, 0);
  ASSERT_TRUE(IsWindow(m_w));
  EXPECT_EQ(TextIn(m_w, IDC_MAIL_CHECK_TEXT), Res(IDS_MAIL_CHECKED) + "\nThere are no messages.");
  EXPECT_EQ(Button(), "OK");
  EXPECT_FALSE(m_owner.HasUnreadEvents());
  EXPECT_EQ(g_prefsPage, -1);
  m_desktop->Click(Inside(m_w, IDOK));
  m_desktop->Pump();
  EXPECT_FALSE(IsWindow(m_w));
  EXPECT_EQ(m_sink.stops, 0);
}

TEST_F(MailCheckWindowTest, AFailureSaysWhatAndOpensTheMailCheckPage) {
  // The code alone doesn't choose the text; the value with it does. RESULT_NO_NETWORK with 0
  // points to the settings, with 1 to the connection.
  const struct { int code, value; UINT text; } rows[] = {
      {RESULT_NO_NETWORK, 0, IDS_MAIL_SETTINGS_CHECK},
      {RESULT_NO_NETWORK, 1, IDS_MAIL_NO_CONNECTION},
      {RESULT_NETWORK_ERROR, 3, IDS_MAIL_LOGIN_REFUSED},
      {RESULT_NETWORK_ERROR, 2, IDS_MAIL_ODD_ANSWER},
      {RESULT_NETWORK_ERROR, 5, 0}};
  for (const auto& row : rows) {
    g_prefsPage = -1;
    ASSERT_TRUE(Open());
    Report(row.code, row.value);
    // The last row's value 5 has no text of its own, so the text is empty, yet the check still
    // counts as failed and the preferences open.
    EXPECT_EQ(TextIn(m_w, IDC_MAIL_CHECK_TEXT), row.text ? Res(row.text) : "") << row.code << " " << row.value;
    EXPECT_EQ(Button(), "OK");
    EXPECT_EQ(g_prefsPage, kMailCheckPrefsPage);
    // The window is still open but its check has ended, so even a report of 4 new messages must
    // not close it or make an event.
    Report(MAIL_RESULT_NEW_MAIL, 4);
    EXPECT_TRUE(IsWindow(m_w)) << "a report after the end changes nothing";
    EXPECT_FALSE(m_owner.HasUnreadEvents());
    // Each row opens a new window and new connections, so both from this row are removed here.
    DestroyWindow(m_w);
    m_desktop->Pump();
    delete g_PeerConnections;
    g_PeerConnections = nullptr;
  }
}

// No report is sent here: the window finds the missing connections while it opens, and shows the
// failure and asks for the preferences itself.
TEST_F(MailCheckWindowTest, WithoutTheSocketsThreadItSaysSoAtOnce) {
  ASSERT_TRUE(Open(false));
  EXPECT_EQ(TextIn(m_w, IDC_MAIL_CHECK_TEXT), Res(IDS_MAIL_SETTINGS_CHECK));
  EXPECT_EQ(g_prefsPage, kMailCheckPrefsPage);
}

// However it goes while the check runs, the check is stopped and no later
// report reaches the window.
TEST_F(MailCheckWindowTest, ClosingARunningCheckStopsIt) {
  // The three ways are the button, Escape and the close box in the caption. Each must send exactly
  // one stop, so the count is reset for each.
  for (int how : {0, 1, 2}) {
    SCOPED_TRACE(how);
    m_sink.stops = 0;
    ASSERT_TRUE(Open());
    if (how == 0) m_desktop->Click(Inside(m_w, IDOK));
    if (how == 1) m_desktop->Key(VK_ESCAPE);
    if (how == 2) m_desktop->Click(CloseBox(m_w));
    m_desktop->Pump();
    EXPECT_FALSE(IsWindow(m_w));
    EXPECT_EQ(m_sink.stops, 1);
    EXPECT_FALSE(m_owner.m_windows.HasKind(WK_MAIL_CHECK));
    delete g_PeerConnections;
    g_PeerConnections = nullptr;
  }
}

TEST_F(MailCheckWindowTest, TheWindowAndThePagesAtBothResolutions) {
  for (int dpi : {96, 192}) {
    platform::SetDisplayDpi(dpi);
    ASSERT_TRUE(Open());
    Report(MAIL_RESULT_PROGRESS, 12);
    EXPECT_TRUE(m_desktop->Snapshot(m_w, SnapshotPath(("mail-check-" + std::to_string(dpi) + "dpi.png").c_str())));
    DestroyWindow(m_w);
    m_desktop->Pump();
    delete g_PeerConnections;
    g_PeerConnections = nullptr;
    // Pages are made anew for each resolution, after it has been set, because every Run gets a
    // page of its own.
    const struct { BCDialogPage* page; UINT id; const char* name; } pages[] = {
        {new BCEmailPrefsPage(&m_owner), IDD_PREFS_EMAIL, "prefs-email"},
        {new BCMailCheckPrefsPage(&m_owner), IDD_PREFS_MAIL_CHECK, "prefs-mail-check"}};
    for (const auto& p : pages) {
      Run(p.page, p.id, [&](HWND page) {
        ExpectWholeAndSnap(page, std::string(p.name) + "-" + std::to_string(dpi) + "dpi.png");
      }, false);
    }
  }
  // The resolution isn't part of the fixture's window, so it is put back for the tests that
  // follow.
  platform::SetDisplayDpi(96);
}

}  // namespace
