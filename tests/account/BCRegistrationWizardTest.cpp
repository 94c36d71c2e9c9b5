// The registration wizard's pages and page graph on the headless desktop:
// where Next and Back lead in each mode, the firewall detour from the
// progress page and back, the user type's marks in the nick, and the
// checks that keep the user on a page with their message.
#include <gtest/gtest.h>

#include "account/BCFirewallPages.h"
#include "account/BCRegisterPages.h"
#include "account/BCRegistrationWizard.h"
#include "account/WizardFixture.h"
#include "data/BCNumberedRecords.h"
#include "data/BCPrefs.h"
#include "core/BCOwners.h"
#include "data/BCRegKey.h"
#include "platform/ctl/WinControls.h"

namespace {

using accounttest::WizardFixture;

// Each test opens the wizard in one mode and then works it as a user would: Choose and SetText
// fill in a page, Next and Back press the wizard's own buttons, and Now tells which page that led
// to. Open has to come first, since the wizard and its window are null until then. Message boxes
// get their answer from AnswerBoxes, and their texts gather in s_boxes, where the tests look for
// the expected words. The marking of nicks is tested without a window, straight on the page
// class's static method.
class RegistrationWizardTest : public WizardFixture {
 protected:
  // The window handle is returned so that a test can assert on it: a wizard that did not open ends
  // the test there instead of failing at every later step.
  HWND Open(int mode) {
    m_owner.m_servers.Add(new BCServerEntry("127.0.0.1", 4000, -1));
    m_wizard = new BCRegistrationWizard(&m_owner, mode);
    // Listed as the launcher lists it: the owner's windows close through it.
    m_owner.m_windows.Add(m_wizard, WK_REGISTRATION, KEY_NONE, 0);
    m_w = Show(m_wizard, IDD_REGISTRATION_WIZARD);
    return m_w;
  }
  void TearDown() override {
    // A test may have closed the wizard already, as the cancelled second number does, so the
    // handle is checked first. The pump then lets the destruction's messages run while the fixture
    // is still up.
    if (IsWindow(m_w)) DestroyWindow(m_w);  // the owner is the test's
    m_desktop->Pump();
    WizardFixture::TearDown();
  }
  void Next() { Press(m_w, IDC_WIZARD_NEXT); }
  void Back() { Press(m_w, IDC_WIZARD_BACK); }
  int Now() const { return CurrentPage(m_w); }

  BCRegistrationWizard* m_wizard = nullptr;
  HWND m_w = nullptr;
};

TEST_F(RegistrationWizardTest, AnExistingNumberStartsOnTheUserTypeWithoutTheNewUsersPages) {
  ASSERT_TRUE(Open(REG_MODE_EXISTING));
  EXPECT_EQ(Now(), PAGE_USER_TYPE);
  EXPECT_FALSE(Enabled(m_w, IDC_WIZARD_BACK));
  // Page gives null here: in this mode these pages are not merely skipped, they are not there to
  // be shown.
  for (int page : {PAGE_WELCOME, PAGE_USER, PAGE_DETAILS, PAGE_PASSWORD}) EXPECT_FALSE(Page(m_w, page)) << page;
  Choose(m_w, PAGE_USER_TYPE, IDC_REG_LAN);
  Choose(m_w, PAGE_USER_TYPE, IDC_REG_NO_FIREWALL);
  Next();
  EXPECT_EQ(Now(), PAGE_STUDY);
  Next();
  EXPECT_EQ(Now(), PAGE_EXISTING);
  Back();
  Back();
  EXPECT_EQ(Now(), PAGE_USER_TYPE);
}

TEST_F(RegistrationWizardTest, ANewNumberAsksAboutASecondNumberAndCancelCloses) {
  // The answer must be set before Open, because the question comes up while the wizard is opening,
  // not after a button.
  AnswerBoxes(IDCANCEL);
  ASSERT_TRUE(Open(REG_MODE_NEW));
  m_desktop->Pump();
  ASSERT_EQ(s_boxes.size(), 1u);
  EXPECT_NE(s_boxes[0].find("A second number"), std::string::npos);
  EXPECT_FALSE(IsWindow(m_w));
}

TEST_F(RegistrationWizardTest, BehindAFirewallTheWayGoesThroughTheProxyPages) {
  ASSERT_TRUE(Open(REG_MODE_ASK));
  EXPECT_EQ(Now(), PAGE_WELCOME);
  EXPECT_FALSE(Enabled(m_w, IDC_WIZARD_BACK));
  Next();
  Choose(m_w, PAGE_USER_TYPE, IDC_REG_LAN);
  Choose(m_w, PAGE_USER_TYPE, IDC_REG_BEHIND_FIREWALL);
  Next();
  EXPECT_EQ(Now(), PAGE_PROXY_TYPE);
  EXPECT_EQ(g_FirewallOn, 1);
  Choose(m_w, PAGE_PROXY_TYPE, IDC_FW_NO_SOCKS);
  Next();
  EXPECT_EQ(Now(), PAGE_LISTEN_PORTS);
  Next();
  EXPECT_EQ(Now(), PAGE_USER) << "a new number goes on to the user page";
  // The user page has no fixed way back. It was entered from the listen ports, so Back must lead
  // there and not to the user type.
  Back();
  EXPECT_EQ(Now(), PAGE_LISTEN_PORTS) << "the user page goes back where it came from";
}

TEST_F(RegistrationWizardTest, TheFirewallDetourFromTheProgressPageLeadsBackThere) {
  ASSERT_TRUE(Open(REG_MODE_EXISTING));
  // A jump straight to the progress page, with no run behind it, so that WM_PAGE_NEXT there starts
  // the detour.
  m_wizard->ShowPage(PAGE_PROGRESS);
  // The FireWall button before a success.
  SendMessage(m_w, WM_PAGE_NEXT, 0, 0);
  m_desktop->Pump();
  ASSERT_EQ(Now(), PAGE_PROXY_TYPE);
  EXPECT_TRUE(Enabled(m_w, IDC_WIZARD_BACK));
  // Back on the detour's first page already ends it. The message is then sent a second time to
  // walk the detour forwards through the SOCKS4 page.
  Back();
  EXPECT_EQ(Now(), PAGE_PROGRESS);
  SendMessage(m_w, WM_PAGE_NEXT, 0, 0);
  m_desktop->Pump();
  Choose(m_w, PAGE_PROXY_TYPE, IDC_FW_SOCKS4);
  Next();
  ASSERT_EQ(Now(), PAGE_SOCKS4);
  Next();
  EXPECT_EQ(Now(), PAGE_PROGRESS) << "the end of the detour";
  // After the detour the proxy page still has the progress page as its way back, while the SOCKS4
  // page names the study page as its next one, although Next has just led to the progress page.
  EXPECT_EQ(static_cast<BCProxyTypePage*>(m_wizard->FindPage(PAGE_PROXY_TYPE))->m_backTarget, PAGE_PROGRESS);
  EXPECT_EQ(static_cast<BCFirewallPage*>(m_wizard->FindPage(PAGE_SOCKS4))->m_nextTarget, PAGE_STUDY);
}

// Type 1 puts & in front, type 2 a -, type 0 nothing. Marks already there go first, however many:
// "&-&x" with type 0 becomes "x". The result stays within 20 characters, so 20 letters with type 2
// keep only their first 19 behind the mark.
TEST(RegisterUserPage, TheUserTypeMarksTheNick) {
  const struct { const char* nick; int type; const char* marked; } rows[] = {
      {"bob", 1, "&bob"},   {"&bob", 2, "-bob"}, {"-bob", 0, "bob"},
      {"&-&x", 0, "x"},     {"&bob", 1, "&bob"}, {"bob", 0, "bob"},
      {"abcdefghijklmnopqrst", 2, "-abcdefghijklmnopqrs"},
  };
  for (auto [nick, type, marked] : rows) EXPECT_EQ(BCRegisterUserPage::MarkNick(nick, type), marked) << nick << type;
}

TEST_F(RegistrationWizardTest, TheChecksOfEachPageKeepTheUserThere) {
  ASSERT_TRUE(Open(REG_MODE_ASK));
  // The rows share one wizard and build on each other's texts: the zip row has to empty the age,
  // or the "1x" of the row before would be complained about first.
  struct Row {
    int page;
    std::vector<std::pair<int, std::string>> texts;
    // IDOK acknowledges a plain message. The IDYES and IDNO rows are questions, and theirs is the
    // answer that keeps the user on the page.
    int answer;
    const char* message;
  } rows[] = {
      {PAGE_USER, {{IDC_REG_EMAIL, "no address"}}, IDOK, "not valid"},
      {PAGE_USER, {{IDC_REG_EMAIL, ""}, {IDC_REG_NICK, "Bo"}}, IDYES, "e-mail address"},
      {PAGE_USER, {{IDC_REG_NICK, "a\xfe"}, {IDC_REG_EMAIL, "a@b.c"}}, IDOK, "escape chars"},
      {PAGE_DETAILS, {{IDC_REG_AGE, "1x"}}, IDOK, "Age is not a valid integer"},
      {PAGE_DETAILS, {{IDC_REG_AGE, ""}, {IDC_REG_ZIP, "0"}}, IDOK, "Zip is out of range"},
      {PAGE_PASSWORD, {{IDC_REG_PASSWORD, ""}, {IDC_REG_CONFIRM, ""}}, IDOK, "You must supply a password"},
      {PAGE_PASSWORD, {{IDC_REG_PASSWORD, "abc"}, {IDC_REG_CONFIRM, "abd"}}, IDOK, "Confirm password does not match"},
      {PAGE_PASSWORD, {{IDC_REG_PASSWORD, "abc"}, {IDC_REG_CONFIRM, "abc"}}, IDNO, "Remember your password"},
      {PAGE_EXISTING, {{IDC_REG_NUMBER, "1000"}}, IDOK, "UIN is out of range"},
      {PAGE_EXISTING, {{IDC_REG_NUMBER, "10a1"}}, IDOK, "UIN is not a valid integer"},
      {PAGE_EXISTING, {{IDC_REG_NUMBER, "5000"}, {IDC_REG_NUMBER_PASSWORD, " "}}, IDOK, "You must supply a password"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    m_wizard->ShowPage(row.page);
    for (const auto& [id, text] : row.texts) SetText(m_w, row.page, id, text);
    // Boxes of the row before are dropped, so that an empty list afterwards means that this Next
    // was let through without a word.
    s_boxes.clear();
    AnswerBoxes(row.answer);
    Next();
    EXPECT_EQ(Now(), row.page);
    ASSERT_FALSE(s_boxes.empty());
    EXPECT_NE(s_boxes.back().find(row.message), std::string::npos) << s_boxes.back();
  }
}

TEST_F(RegistrationWizardTest, TheMailServerPageOffersWhatOtherProgramsUse) {
  // Both values are written before Open because the combo box is already filled when the wizard
  // has opened; its count is checked before the page is shown. The two names differ only in case
  // and must give one entry.
  RegWriteStringAt(HKEY_CURRENT_USER, "Software\\Netscape\\Netscape Navigator\\", "Settings", "SMTP_Server", "smtp.a");
  RegWriteStringAt(HKEY_CURRENT_USER, "Software\\Netscape\\Netscape Navigator\\", "Services", "SMTP_Server", "SMTP.A");
  ASSERT_TRUE(Open(REG_MODE_EXISTING));
  HWND page = Page(m_w, PAGE_SMTP);
  // IsWindowVisible also looks at the parents, so on a page that is still hidden the combo box
  // counts as hidden whatever its own state. Hence the second half of the condition.
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, IDC_REG_SMTP_COMBO)) || !IsWindowVisible(page));
  EXPECT_EQ(SendDlgItemMessage(page, IDC_REG_SMTP_COMBO, CB_GETCOUNT, 0, 0), 1) << "the same name once";
  m_wizard->ShowPage(PAGE_SMTP);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, IDC_REG_SMTP_COMBO)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, IDC_REG_SMTP_EDIT)));
  Next();
  EXPECT_EQ(Now(), PAGE_DONE);
  EXPECT_STREQ(m_owner.m_smtpAddress, "smtp.a");
  char caption[16] = "";
  GetDlgItemText(m_w, IDCANCEL, caption, sizeof caption);
  EXPECT_STREQ(caption, "Done");
  EXPECT_FALSE(Enabled(m_w, IDC_WIZARD_NEXT));
}

}  // namespace
