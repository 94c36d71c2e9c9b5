// The firewall and proxy wizard on the headless desktop: the page paths,
// the checks of each settings page with the messages that keep the user on
// it, the settings the pages leave, and the settings a cancelled wizard
// puts back.
#include <gtest/gtest.h>

#include "account/BCFirewallPages.h"
#include "account/BCFirewallWizard.h"
#include "account/WizardFixture.h"
#include "data/BCPrefs.h"
#include "platform/ctl/WinControls.h"
#include "resources/ids.h"

namespace {

using accounttest::WizardFixture;

// Tests open the wizard, move through it with its buttons and close it. The settings are globals,
// so they are checked directly, and it matters whether that is done before or after Close().
class FirewallWizardTest : public WizardFixture {
 protected:
  HWND Open() {
    m_wizard = new BCFirewallWizard(&m_owner);
    return Show(m_wizard, IDD_FIREWALL_WIZARD);
  }
  // Posts the request and pumps until it is handled. Closing puts the old settings back unless the
  // check page was reached, so this one method serves both as Cancel and as Done.
  void Close(HWND w) {
    PostMessage(w, WM_CLOSE_DIALOG, 0, 0);
    m_desktop->Pump();
  }
  BCFirewallWizard* m_wizard = nullptr;
};

TEST_F(FirewallWizardTest, WithoutSocksItOpensOnTheProxyTypeWithNoSocksAndBackOff) {
  HWND w = Open();
  ASSERT_TRUE(w);
  EXPECT_EQ(CurrentPage(w), PAGE_PROXY_TYPE);
  EXPECT_TRUE(Checked(w, PAGE_PROXY_TYPE, IDC_FW_NO_SOCKS));
  EXPECT_FALSE(Enabled(w, IDC_WIZARD_BACK));
  EXPECT_TRUE(Enabled(w, IDC_WIZARD_NEXT));
  // The time-out box is off at the start, so its field cannot be used yet.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(Page(w, PAGE_PROXY_TYPE), IDC_FW_TIMEOUT)));
  Close(w);
}

TEST_F(FirewallWizardTest, EachProxyChoiceLeadsToItsPageAndBack) {
  HWND w = Open();
  const struct { int radio, page; } rows[] = {
      {IDC_FW_SOCKS5, PAGE_SOCKS5}, {IDC_FW_SOCKS4, PAGE_SOCKS4}, {IDC_FW_NO_SOCKS, PAGE_LISTEN_PORTS}};
  // All three choices are made in the same wizard, so each round also shows that going back lets
  // the previous choice be replaced.
  for (auto [radio, page] : rows) {
    Choose(w, PAGE_PROXY_TYPE, radio);
    Press(w, IDC_WIZARD_NEXT);
    EXPECT_EQ(CurrentPage(w), page) << radio;
    EXPECT_TRUE(Enabled(w, IDC_WIZARD_BACK));
    Press(w, IDC_WIZARD_BACK);
    EXPECT_EQ(CurrentPage(w), PAGE_PROXY_TYPE);
  }
  Close(w);
}

// Each row: what the page is given, and whether Next leaves it, the
// message shown, and the settings it leaves.
struct PageCase {
  const char* name;
  int radio;  // on the proxy type page
  std::vector<std::pair<int, std::string>> texts;
  std::vector<int> clicks;  // on the settings page
  // Set for every row before Next is pressed; it has no effect where no box appears.
  int answer;               // to a question
  bool leaves;
  const char* message;      // "" for none
  // Runs while the wizard is still open, since closing one that was not finished would put the old
  // settings back. Null when the row has no settings to look at.
  void (*check)();
};

class FirewallPageCases : public FirewallWizardTest, public ::testing::WithParamInterface<PageCase> {};

// The first Next leads from the proxy type page to the settings page, and the second is the one
// under test. A page that is satisfied leads on to the check page.
TEST_P(FirewallPageCases, NextChecksThePage) {
  const PageCase& c = GetParam();
  HWND w = Open();
  Choose(w, PAGE_PROXY_TYPE, c.radio);
  Press(w, IDC_WIZARD_NEXT);
  int page = CurrentPage(w);
  // The boxes are ticked before the texts are set, so the fields they switch are in their final
  // state when filled.
  for (int id : c.clicks) PressOnPage(w, page, id);
  for (const auto& [id, text] : c.texts) SetText(w, page, id, text);
  AnswerBoxes(c.answer);
  Press(w, IDC_WIZARD_NEXT);
  EXPECT_EQ(CurrentPage(w) != page, c.leaves);
  if (*c.message) {
    ASSERT_FALSE(s_boxes.empty());
    // Looks for a part of the message, so a row can give a single telling word such as "narrow".
    EXPECT_NE(s_boxes.back().find(c.message), std::string::npos) << s_boxes.back();
  } else {
    // The text after the check is evaluated only when the check fails, so front() is not called on
    // an empty vector.
    EXPECT_TRUE(s_boxes.empty()) << s_boxes.front();
  }
  if (c.leaves) {
    EXPECT_EQ(CurrentPage(w), PAGE_FIREWALL_TEST);
  }
  if (c.check) c.check();
  Close(w);
}

// Ports 5000 to 5005 are six and count as narrow: Yes keeps the user on the page, No goes on. The
// limits are tried on both sides, 32767 passing and 32768 being refused. A refused page must leave
// its settings as they were.
const PageCase kPageCases[] = {
    {"NarrowRangeAskedAndKept", IDC_FW_NO_SOCKS, {{IDC_FW_FROM_PORT, "5000"}, {IDC_FW_TO_PORT, "5005"}},
     {IDC_FW_LISTEN_RANGE}, IDYES, false, "narrow", nullptr},
    {"NarrowRangeAcceptedOnNo", IDC_FW_NO_SOCKS, {{IDC_FW_FROM_PORT, "5000"}, {IDC_FW_TO_PORT, "5005"}},
     {IDC_FW_LISTEN_RANGE}, IDNO, true, "narrow",
     [] {
       EXPECT_EQ(g_FirewallRangeOn, 1);
       EXPECT_EQ(g_FirewallFromPort, 5000);
       EXPECT_EQ(g_FirewallToPort, 5005);
     }},
    {"ToBelowFromRefused", IDC_FW_NO_SOCKS, {{IDC_FW_FROM_PORT, "6000"}, {IDC_FW_TO_PORT, "5000"}},
     {IDC_FW_LISTEN_RANGE}, IDOK, false, "'To Port' must be greater or equeal to 'From Port'",
     [] { EXPECT_EQ(g_FirewallRangeOn, 0); }},
    {"WholeRangeAccepted", IDC_FW_NO_SOCKS, {{IDC_FW_FROM_PORT, "0"}, {IDC_FW_TO_PORT, "32767"}},
     {IDC_FW_LISTEN_RANGE}, IDOK, true, "", [] { EXPECT_EQ(g_FirewallToPort, 32767); }},
    {"PortAboveTheRangeRefused", IDC_FW_NO_SOCKS, {{IDC_FW_FROM_PORT, "100"}, {IDC_FW_TO_PORT, "32768"}},
     {IDC_FW_LISTEN_RANGE}, IDOK, false, "To Port is out of range (0-32767)", nullptr},
    {"LettersInAPortRefused", IDC_FW_NO_SOCKS, {{IDC_FW_FROM_PORT, "1a"}, {IDC_FW_TO_PORT, "200"}},
     {IDC_FW_LISTEN_RANGE}, IDOK, false, "From Port is not a valid integer", nullptr},
    {"DynamicPortsNeedNoNumbers", IDC_FW_NO_SOCKS, {{IDC_FW_FROM_PORT, "x"}}, {}, IDOK, true, "",
     [] {
       // The range box was not ticked, so the "x" in the From field is neither checked nor stored.
       EXPECT_EQ(g_FirewallRangeOn, 0);
       EXPECT_EQ(g_SocksOn, 0);
     }},
    {"Socks5WithAuthentication", IDC_FW_SOCKS5,
     {{IDC_FW_HOST, "  proxy.example"}, {IDC_FW_PORT, " 1080"}, {IDC_FW_USER, "al"}, {IDC_FW_PASSWORD, "pw"}},
     {IDC_FW_AUTH}, IDOK, true, "",
     [] {
       // The host and port were typed with leading spaces, which must be gone from the stored
       // values.
       EXPECT_EQ(g_SocksOn, 1);
       EXPECT_EQ(g_SocksVersion, 5);
       EXPECT_EQ(g_SocksPort, 1080);
       EXPECT_STREQ(g_SocksServer, "proxy.example");
       EXPECT_EQ(g_SocksAuthentication, 1);
       EXPECT_STREQ(g_SocksUser, "al");
       EXPECT_STREQ(g_SocksPassword, "pw");
     }},
    {"Socks5PortOutOfRange", IDC_FW_SOCKS5, {{IDC_FW_PORT, "70000"}}, {}, IDOK, false,
     "Socks Port is out of range", [] { EXPECT_EQ(g_SocksOn, 0); }},
    {"Socks4MappedProxyPortChecked", IDC_FW_SOCKS4, {{IDC_FW_PORT, "1080"}, {IDC_FW_PROXY_PORT, "abc"}},
     {IDC_FW_MAPPED}, IDOK, false, "Proxy Port is not a valid integer", nullptr},
    {"Socks4Mapped", IDC_FW_SOCKS4,
     {{IDC_FW_HOST, "s4"}, {IDC_FW_PORT, "1081"}, {IDC_FW_PROXY_HOST, " map"}, {IDC_FW_PROXY_PORT, "4000"}},
     {IDC_FW_MAPPED}, IDOK, true, "",
     [] {
       // The mapped proxy has its own host and port, stored apart from those of the SOCKS server.
       // Its host loses the leading space too.
       EXPECT_EQ(g_SocksVersion, 4);
       EXPECT_EQ(g_ProxySocks4On, 1);
       EXPECT_EQ(g_ProxySocks4Port, 4000);
       EXPECT_STREQ(g_ProxySocks4Host, "map");
     }},
};

INSTANTIATE_TEST_SUITE_P(Pages, FirewallPageCases, ::testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A value of 20 is below the limit of 30 and keeps the page, while 120 is stored. Going back and
// taking the box off must then clear both the switch and the number, although the field was last
// set to 120.
TEST_F(FirewallWizardTest, TheTimeOutIsCheckedAndOffStoresZero) {
  HWND w = Open();
  PressOnPage(w, PAGE_PROXY_TYPE, IDC_FW_USE_TIMEOUT);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(Page(w, PAGE_PROXY_TYPE), IDC_FW_TIMEOUT)));
  SetText(w, PAGE_PROXY_TYPE, IDC_FW_TIMEOUT, "20");
  Press(w, IDC_WIZARD_NEXT);
  EXPECT_EQ(CurrentPage(w), PAGE_PROXY_TYPE);
  ASSERT_EQ(s_boxes.size(), 1u);
  EXPECT_NE(s_boxes[0].find("Time Out is out of range (30-9999)"), std::string::npos);
  SetText(w, PAGE_PROXY_TYPE, IDC_FW_TIMEOUT, "120");
  Press(w, IDC_WIZARD_NEXT);
  EXPECT_EQ(g_FirewallTimeoutOn, 1);
  EXPECT_EQ(g_FirewallTimeout, 120);
  Press(w, IDC_WIZARD_BACK);
  PressOnPage(w, PAGE_PROXY_TYPE, IDC_FW_USE_TIMEOUT);
  Press(w, IDC_WIZARD_NEXT);
  EXPECT_EQ(g_FirewallTimeoutOn, 0);
  EXPECT_EQ(g_FirewallTimeout, 0);
  Close(w);
}

// A delta of -1 raises the value and 1 lowers it, so "100" becomes 101 or 99. Steps stop at 30 and
// 9999. Text that is empty, not a number or out of range gives 30, even for "99999". No wizard is
// needed, as the calculation is a static method.
TEST(ProxyTypeSpin, TheArrowsStayWithinTheLimits) {
  const struct { const char* text; int delta; int value; } rows[] = {
      {"100", -1, 101}, {"100", 1, 99}, {"9999", -1, 9999}, {"30", 1, 30},
      {"20", -1, 30},   {"", 1, 30},    {"1x", -1, 30},     {"99999", -1, 30},
  };
  for (auto [text, delta, value] : rows) EXPECT_EQ(BCProxyTypePage::SpinValue(text, delta), value) << text << delta;
}

// The SOCKS 5 page has already switched SOCKS on when the user turns back. Taking the other branch
// has to switch it off again, not just skip that page.
TEST_F(FirewallWizardTest, ChoosingSocks5ThenTheNoSocksBranchLeavesSocksOff) {
  HWND w = Open();
  Choose(w, PAGE_PROXY_TYPE, IDC_FW_SOCKS5);
  Press(w, IDC_WIZARD_NEXT);
  PressOnPage(w, PAGE_SOCKS5, IDC_FW_AUTH);
  Press(w, IDC_WIZARD_NEXT);
  EXPECT_EQ(g_SocksOn, 1);
  Press(w, IDC_WIZARD_BACK);  // the check page goes back where it came from
  EXPECT_EQ(CurrentPage(w), PAGE_SOCKS5);
  Press(w, IDC_WIZARD_BACK);
  Choose(w, PAGE_PROXY_TYPE, IDC_FW_NO_SOCKS);
  // Two steps: from the proxy type to the listening ports, then to the check page.
  Press(w, IDC_WIZARD_NEXT);
  Press(w, IDC_WIZARD_NEXT);
  EXPECT_EQ(CurrentPage(w), PAGE_FIREWALL_TEST);
  EXPECT_EQ(g_SocksOn, 0);
  Close(w);
}

TEST_F(FirewallWizardTest, CancelPutsBackTheSettingsItFound) {
  // Set before the wizard opens, because what it finds at that point is what a cancel has to bring
  // back. Version 4 also decides which choice is ticked.
  g_SocksOn = 1;
  g_SocksVersion = 4;
  SetSocksServer("old");
  HWND w = Open();
  EXPECT_TRUE(Checked(w, PAGE_PROXY_TYPE, IDC_FW_SOCKS4));
  Choose(w, PAGE_PROXY_TYPE, IDC_FW_SOCKS5);
  Press(w, IDC_WIZARD_NEXT);
  SetText(w, PAGE_SOCKS5, IDC_FW_HOST, "new");
  PressOnPage(w, PAGE_SOCKS5, IDC_FW_AUTH);
  SetText(w, PAGE_SOCKS5, IDC_FW_PASSWORD, "secret");
  // The settings page changes them at once; without the check page the
  // wizard was not finished.
  m_wizard->FindPage(PAGE_SOCKS5)->SendMessage(WM_PAGE_NEXT);
  // Shows that the setting really had changed before the wizard was closed; otherwise the checks
  // below would prove nothing.
  EXPECT_STREQ(g_SocksServer, "new");
  Close(w);
  EXPECT_EQ(g_SocksVersion, 4);
  EXPECT_STREQ(g_SocksServer, "old");
  EXPECT_EQ(g_SocksAuthentication, 0);
  // No password may be held as a null pointer or as an empty string, and both count as put back.
  EXPECT_STREQ(g_SocksPassword ? g_SocksPassword : "", "");
}

TEST_F(FirewallWizardTest, AFinishedWizardKeepsWhatItsPagesChanged) {
  HWND w = Open();
  Choose(w, PAGE_PROXY_TYPE, IDC_FW_SOCKS4);
  Press(w, IDC_WIZARD_NEXT);
  SetText(w, PAGE_SOCKS4, IDC_FW_HOST, "kept");
  Press(w, IDC_WIZARD_NEXT);
  ASSERT_EQ(CurrentPage(w), PAGE_FIREWALL_TEST);
  char caption[32] = "";
  GetDlgItemText(w, IDCANCEL, caption, sizeof caption);
  // On the check page the cancel button changes its caption, as closing now keeps the settings.
  EXPECT_STREQ(caption, "Done");
  // The same request as in the cancelled wizard, but after the check page it leaves the new
  // settings in place.
  Close(w);
  EXPECT_EQ(g_SocksOn, 1);
  EXPECT_STREQ(g_SocksServer, "kept");
}

TEST_F(FirewallWizardTest, PasswordEditsAreMasked) {
  HWND w = Open();
  // The page's window can be reached while the wizard still shows the proxy type, so no steps are
  // needed to look at the field's style.
  HWND password = GetDlgItem(Page(w, PAGE_SOCKS5), IDC_FW_PASSWORD);
  EXPECT_TRUE(GetWindowLong(password, GWL_STYLE) & ES_PASSWORD);
  Close(w);
}

}  // namespace
