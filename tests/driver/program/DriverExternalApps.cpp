/*
 * Shows the external applications page in a modeless tab dialog registered with the current owner
 * as his preferences window. OpenExternalApps registers the host and then creates it; the host
 * adds the page while it initialises and passes change messages on to it.
 */
#include "DriverExternalApps.h"

#include "account/BCExternalAppsPrefsPage.h"
#include "core/BCContactList.h"
#include "core/BCServerConfig.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "resources/ids.h"
#include "ui/BCTabDialog.h"

namespace driver {

namespace {

constexpr int kAnyKey = -1000;

class ExternalAppsHost : public BCTabDialog {
 public:
  explicit ExternalAppsHost(BCOwner* owner)
      : BCTabDialog(owner, IDD_TEST_PHONE_TABS, nullptr, nullptr, 0), m_owner(owner) {}

  BOOL OnInitDialog() override {
    BCTabDialog::OnInitDialog();
    m_page = new BCExternalAppsPrefsPage(m_owner);
    // If the page cannot be added the pointer is cleared, and OnExternalAppChanged then answers 0
    // instead of forwarding.
    if (AddPage(m_page, IDD_EXTERNAL_APPS_PAGE, "External Applications"))
      ::SetWindowLong(m_page->m_hWnd, GWLP_ID, IDD_EXTERNAL_APPS_PAGE);  // found as HANDLE/108
    else
      m_page = nullptr;
    LayoutPages();
    return TRUE;
  }

 protected:
  void OnOK() override { AcceptPages(); }
  afx_msg LRESULT OnExternalAppChanged(WPARAM wParam, LPARAM lParam) {
    return m_page && m_page->m_hWnd ? ::SendMessage(m_page->m_hWnd, WM_EXTERNAL_APP_CHANGED, wParam, lParam) : 0;
  }

 private:
  BCOwner* m_owner;
  BCExternalAppsPrefsPage* m_page = nullptr;

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ExternalAppsHost, BCTabDialog)
  ON_MESSAGE(WM_EXTERNAL_APP_CHANGED, OnExternalAppChanged)
END_MESSAGE_MAP()

}  // namespace

bool OpenExternalApps() {
  BCOwner* owner = g_CurrentOwner;
  if (!owner) return false;
  // A preferences window that is already open is brought forward, so no second one is registered.
  if (owner->m_windows.ActivateKind(WK_PREFERENCES)) return true;
  auto* host = new ExternalAppsHost(owner);
  // Registered before creation, so a failed creation has to take the entry out again.
  owner->m_windows.Add(host, WK_PREFERENCES, kAnyKey, 0);
  if (!host->CreateModeless(IDD_TEST_PHONE_TABS)) {
    owner->m_windows.Unregister(host);
    return false;
  }
  host->ShowWindow(SW_SHOW);
  return true;
}

}  // namespace driver
