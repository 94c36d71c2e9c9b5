/*
 * Shows one preferences page in a small modal tab dialog and lets a test act on it as a user
 * would. Run registers a handler for the dialog and then enters DoModal; the handler acts on the
 * page and presses OK or Cancel, which lets the modal loop end. OnOK leaves its result in
 * m_accepted, which Run reads both inside the handler and for its answer.
 */
#include "account/NetPrefsFixture.h"

#include "account/BCPrefsMessages.h"
#include "data/BCControllerState.h"
#include "platform/ctl/WinControls.h"
#include "resources/ids.h"

namespace accounttest {

NetTabs::NetTabs(BCDialogPage* page, UINT templateId)
    : BCTabDialog(nullptr, IDD_TEST_NET_TABS, nullptr, nullptr, 0), m_made(page), m_templateId(templateId) {}

BOOL NetTabs::OnInitDialog() {
  BCTabDialog::OnInitDialog();
  AddPage(m_made, m_templateId, "Page");
  LayoutPages();
  return TRUE;
}

void NetTabs::OnOK() {
  if (!AcceptPages()) return;
  // Reached only when AcceptPages agreed, so m_accepted still FALSE after the OK click is how Run
  // knows that it must press Cancel.
  m_accepted = TRUE;
  if (g_CurrentOwner) g_CurrentOwner->WritePrefs();
}

void NetTabs::OnCancel() {
  for (int i = 0; i < GetPageCount(); ++i) GetPage(i)->SendMessage(WM_PREFS_CANCELLED);
  m_cancelled = 1;
  BCTabDialog::OnCancel();
}

void NetPrefsFixture::SetUp() {
  WizardFixture::SetUp();
  m_owner.m_registrationState = 1;
  g_CurrentOwner = &m_owner;
}

void NetPrefsFixture::TearDown() {
  g_CurrentOwner = nullptr;
  WizardFixture::TearDown();
}

bool NetPrefsFixture::Run(BCDialogPage* page, UINT templateId, const std::function<void(HWND page)>& act, bool ok) {
  NetTabs tabs(page, templateId);
  // The handler must be in place before DoModal, which returns only once the dialog has ended;
  // what it captures by reference lives until Run returns.
  m_desktop->OnModal(IDD_TEST_NET_TABS, [&](HWND dialog) {
    act(tabs.Page()->m_hWnd);
    m_desktop->Click(Inside(dialog, ok ? IDOK : IDCANCEL));
    m_desktop->Pump();
    // An OK the pages refused leaves the window open: it is cancelled.
    if (ok && !tabs.m_accepted) m_desktop->Click(Inside(dialog, IDCANCEL));
  });
  tabs.DoModal();
  return tabs.m_accepted != FALSE;
}

void NetPrefsFixture::ClickOn(HWND page, int id) {
  m_desktop->Click(Inside(page, id));
  m_desktop->Pump();
}

void NetPrefsFixture::Command(HWND page, int id) {
  SendMessage(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

void NetPrefsFixture::Type(HWND page, int id, const std::string& text) { SetDlgItemText(page, id, text.c_str()); }

std::string NetPrefsFixture::TextIn(HWND page, int id) {
  char text[1024] = "";
  GetDlgItemText(page, id, text, sizeof text);
  return text;
}

void NetPrefsFixture::ExpectWholeAndSnap(HWND page, const std::string& name) {
  RECT inPage{};
  GetClientRect(page, &inPage);
  for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(c, &r);
    POINT corner{r.right, r.bottom};
    // GetWindowRect gives screen coordinates with an exclusive right and bottom, so a control
    // ending at 300 in a page 300 wide still fits and one ending at 301 does not.
    ScreenToClient(page, &corner);
    EXPECT_LE(corner.x, inPage.right) << name << " " << GetDlgCtrlID(c);
    EXPECT_LE(corner.y, inPage.bottom) << name << " " << GetDlgCtrlID(c);
  }
  m_desktop->Pump();
  EXPECT_TRUE(m_desktop->Snapshot(GetParent(page), SnapshotPath(name.c_str())));
}

}  // namespace accounttest
