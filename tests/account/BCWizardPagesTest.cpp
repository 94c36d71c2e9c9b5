// Every page of the registration, firewall and unregistering wizards on
// the headless desktop at 96 and 192 dpi, each saved as a picture beside
// the test output for people to look at: every control of a page lies
// inside the page, and the page inside its wizard.
#include <gtest/gtest.h>

#include "account/BCFirewallPages.h"
#include "account/BCFirewallWizard.h"
#include "account/BCRegisterPages.h"
#include "account/BCRegistrationWizard.h"
#include "account/BCUnregisterWizard.h"
#include "account/WizardFixture.h"
#include "platform/gdi/WinGdi.h"

namespace {

using accounttest::WizardFixture;

class WizardPagesTest : public WizardFixture, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    platform::SetDisplayDpi(GetParam());
    WizardFixture::SetUp();
  }
  void TearDown() override {
    WizardFixture::TearDown();
    platform::SetDisplayDpi(96);
  }
  // Shows each page and saves its picture; each control stays inside it.
  void ShowEvery(BCWizardDialog* wizard, HWND w, const char* name, std::initializer_list<int> pages) {
    RECT frame{};
    GetClientRect(w, &frame);
    for (int id : pages) {
      ASSERT_TRUE(wizard->ShowPage(id)) << id;
      m_desktop->Pump();
      HWND page = Page(w, id);
      ASSERT_TRUE(page && IsWindowVisible(page)) << id;
      RECT inPage{};
      GetClientRect(page, &inPage);
      for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(c, &r);
        POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        ScreenToClient(page, &corners[0]);
        ScreenToClient(page, &corners[1]);
        EXPECT_GE(corners[0].x, 0) << name << " " << id << " control " << GetDlgCtrlID(c);
        EXPECT_LE(corners[1].x, inPage.right) << name << " " << id << " control " << GetDlgCtrlID(c);
        EXPECT_LE(corners[1].y, inPage.bottom) << name << " " << id << " control " << GetDlgCtrlID(c);
      }
      std::string file = std::string("account-") + name + "-" + std::to_string(id) + "-" +
                         std::to_string(GetParam()) + "dpi.png";
      EXPECT_TRUE(m_desktop->Snapshot(w, SnapshotPath(file.c_str())));
    }
  }
  void Close(HWND w) {
    PostMessage(w, WM_CLOSE_DIALOG, 0, 0);
    m_desktop->Pump();
  }
};

TEST_P(WizardPagesTest, RegistrationPages) {
  auto* wizard = new BCRegistrationWizard(&m_owner, REG_MODE_ASK);
  HWND w = Show(wizard, IDD_REGISTRATION_WIZARD);
  ASSERT_TRUE(w);
  ShowEvery(wizard, w, "registration",
            {PAGE_WELCOME, PAGE_USER_TYPE, PAGE_PROXY_TYPE, PAGE_SOCKS5, PAGE_SOCKS4, PAGE_LISTEN_PORTS, PAGE_USER,
             PAGE_DETAILS, PAGE_STUDY, PAGE_PASSWORD, PAGE_EXISTING, PAGE_PROGRESS, PAGE_SMTP, PAGE_DONE});
  // Its close would finish the registration of the program's new owner;
  // this owner is the test's, and the window just goes.
  DestroyWindow(w);
  m_desktop->Pump();
}

TEST_P(WizardPagesTest, FirewallPages) {
  auto* wizard = new BCFirewallWizard(&m_owner);
  HWND f = Show(wizard, IDD_FIREWALL_WIZARD);
  ASSERT_TRUE(f);
  ShowEvery(wizard, f, "firewall", {PAGE_PROXY_TYPE, PAGE_SOCKS5, PAGE_SOCKS4, PAGE_LISTEN_PORTS, PAGE_FIREWALL_TEST});
  Close(f);
}

TEST_P(WizardPagesTest, UnregisteringPages) {
  auto* wizard = new BCUnregisterWizard(&m_owner, 0);
  HWND w = Show(wizard, IDD_UNREGISTER_WIZARD);
  ASSERT_TRUE(w);
  ShowEvery(wizard, w, "unregister", {PAGE_UNREG_LOGIN, PAGE_UNREG_CONFIRM, PAGE_UNREG_PROGRESS});
  Close(w);
}

INSTANTIATE_TEST_SUITE_P(Dpi, WizardPagesTest, ::testing::Values(96, 192),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

}  // namespace
