/*
 * Gives each wizard test the same start: a running window manager, default connection globals, and
 * a message box handler that records each text and returns a preset answer. A page is itself a
 * child window of the wizard, so the page helpers resolve the page by its id first and then look
 * for the control inside it. Presses go through the desktop and are pumped before the helper
 * returns, whereas SetText writes to the control directly.
 */
#include "account/WizardFixture.h"

#include "data/BCPrefs.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/wm/WinWindowManager.h"

namespace accounttest {

std::vector<std::string> WizardFixture::s_boxes;

namespace {

int g_answer = IDOK;
constexpr int kScreenWidth = 2048;
constexpr int kScreenHeight = 1536;

void ResetConnectionSettings() {
  g_FirewallOn = 0;
  g_ConnectionType = CONNECTION_PERMANENT;
  g_SocksOn = 0;
  g_SocksPort = 1080;
  g_SocksVersion = 5;
  g_SocksAuthentication = 0;
  SetSocksServer("");
  SetSocksUser("");
  SetSocksPassword("");
  g_ProxySocks4On = 0;
  g_ProxySocks4Port = 0;
  SetProxyHost("");
  g_FirewallTimeoutOn = 0;
  g_FirewallTimeout = 0;
  g_FirewallRangeOn = 0;
  g_FirewallFromPort = 0;
  g_FirewallToPort = 0;
}

}  // namespace

void WizardFixture::SetUp() {
  // A screen big enough for the wizards at 192 dpi too (the first start
  // of the process sets its size).
  platform::StartWindowManager(kScreenWidth, kScreenHeight);
  DialogFixture::SetUp();
  ResetConnectionSettings();
  s_boxes.clear();
  g_answer = IDOK;
  // The lambda captures nothing: it reads the static s_boxes and g_answer on each call, so
  // AnswerBoxes also affects a handler that is already installed. A null text is recorded as an
  // empty entry, which keeps the count of boxes right.
  platform::SetMessageBoxHandler([](const char* text, const char*, UINT) {
    s_boxes.push_back(text ? text : "");
    return g_answer;
  });
}

void WizardFixture::TearDown() {
  platform::SetMessageBoxHandler({});
  ResetConnectionSettings();
  DialogFixture::TearDown();
}

void WizardFixture::AnswerBoxes(int answer) { g_answer = answer; }

HWND WizardFixture::Page(HWND wizard, int pageId) { return GetDlgItem(wizard, pageId); }

void WizardFixture::Press(HWND wizard, int id) {
  m_desktop->Click(Inside(wizard, id));
  m_desktop->Pump();
}

void WizardFixture::PressOnPage(HWND wizard, int pageId, int id) { Press(Page(wizard, pageId), id); }

void WizardFixture::SetText(HWND wizard, int pageId, int id, const std::string& text) {
  SetDlgItemText(Page(wizard, pageId), id, text.c_str());
}

void WizardFixture::Choose(HWND wizard, int pageId, int id) { PressOnPage(wizard, pageId, id); }

std::string WizardFixture::TextOf(HWND wizard, int pageId, int id) {
  char text[512] = "";
  // A text longer than 511 characters comes back cut, since the buffer also holds the terminator.
  GetDlgItemText(Page(wizard, pageId), id, text, sizeof text);
  return text;
}

bool WizardFixture::Checked(HWND wizard, int pageId, int id) {
  return IsDlgButtonChecked(Page(wizard, pageId), id) == BST_CHECKED;
}

bool WizardFixture::Enabled(HWND wizard, int id) { return IsWindowEnabled(GetDlgItem(wizard, id)) != 0; }

int WizardFixture::CurrentPage(HWND wizard) {
  for (HWND child = GetWindow(wizard, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    int id = GetDlgCtrlID(child);
    // Low ids are passed over before the class is asked for, so IDOK (1) and IDCANCEL (2) never
    // count as pages.
    if (id > 100 && IsWindowVisible(child) && GetWindowLong(child, GWL_STYLE) & WS_CHILD) {
      char cls[32] = "";
      GetClassName(child, cls, sizeof cls);
      // "#32770" is the system's class name for dialogs; it keeps a visible button or label with
      // an id over 100 from being taken for a page. With no match the result is 0.
      if (std::string(cls) == "#32770") return id;
    }
  }
  return 0;
}

}  // namespace accounttest
