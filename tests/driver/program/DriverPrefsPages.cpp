/*
 * Opens a single preferences page, chosen by name, in a tab dialog of its own, and separately
 * starts the mail check with the current owner's settings. OpenPrefsPage makes the page, registers
 * the host with the owner and creates the window, during which the host adds the page. OK and
 * Cancel then act on the page through the host.
 */
#include "DriverPrefsPages.h"

#include "account/BCConnectionPrefsPage.h"
#include "account/BCEmailPrefsPage.h"
#include "account/BCMailCheckPrefsPage.h"
#include "account/BCPrefsMessages.h"
#include "account/BCServersPrefsPage.h"
#include "core/BCContactList.h"
#include "core/BCOwners.h"
#include "core/BCServerConfig.h"
#include "core/seams/BCAccountLaunchers.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCWindowRegistry.h"
#include "resources/ids.h"
#include "ui/BCTabDialog.h"

namespace driver {

namespace {

class PrefsPageHost : public BCTabDialog {
 public:
  PrefsPageHost(BCOwner* owner, BCDialogPage* page, UINT templateId)
      : BCTabDialog(owner, IDD_TEST_NET_TABS, nullptr, nullptr, 0), m_made(page), m_templateId(templateId) {}

  BOOL OnInitDialog() override {
    BCTabDialog::OnInitDialog();
    AddPage(m_made, m_templateId, "Page");
    // Named by its template, so that the window commands reach it.
    ::SetWindowLong(m_made->m_hWnd, GWLP_ID, static_cast<LONG>(m_templateId));
    LayoutPages();
    return TRUE;
  }
  // The owner's preferences are saved only once the pages have accepted; a page that refuses
  // leaves the stored ones as they were.
  void OnOK() override {
    if (AcceptPages()) SaveOwnerPart(PART_ALL_PREFS);
  }
  void OnCancel() override {
    // The pages are told before the base class handles the cancel, while their windows still exist
    // to receive the message.
    for (int i = 0; i < GetPageCount(); ++i) GetPage(i)->SendMessage(WM_PREFS_CANCELLED);
    BCTabDialog::OnCancel();
  }

 protected:
  afx_msg LRESULT OnServerListChanged(WPARAM add, LPARAM entry) {
    // The host holds one page, so index 0 is the page that was opened.
    return GetPage(0)->SendMessage(WM_SERVER_LIST_CHANGED, add, entry);
  }

  DECLARE_MESSAGE_MAP()

 private:
  BCDialogPage* m_made;
  UINT m_templateId;
};

BEGIN_MESSAGE_MAP(PrefsPageHost, BCTabDialog)
  ON_MESSAGE(WM_SERVER_LIST_CHANGED, OnServerListChanged)
END_MESSAGE_MAP()

}  // namespace

bool OpenPrefsPage(const std::string& name) {
  BCOwner* owner = g_CurrentOwner;
  if (!owner) return false;
  BCDialogPage* page = nullptr;
  UINT id = 0;
  // The comma keeps page and template id set together; an unknown name matches none of these tests
  // and leaves page null.
  if (name == "servers") page = new BCServersPrefsPage(owner), id = IDD_PREFS_SERVERS;
  if (name == "connection") page = new BCConnectionPrefsPage(owner), id = IDD_PREFS_CONNECTION;
  if (name == "email") page = new BCEmailPrefsPage(owner), id = IDD_PREFS_EMAIL;
  if (name == "mailcheck") page = new BCMailCheckPrefsPage(owner), id = IDD_PREFS_MAIL_CHECK;
  if (!page) return false;
  auto* host = new PrefsPageHost(owner, page, id);
  owner->m_windows.Add(host, WK_PREFERENCES, KEY_NONE, 0);
  if (!host->CreateModeless(IDD_TEST_NET_TABS)) {
    // Unregistered before it is deleted, so the owner's registry does not keep a pointer to a
    // freed window.
    owner->m_windows.Unregister(host);
    delete host;
    return false;
  }
  host->ShowWindow(SW_SHOW);
  return true;
}

bool OpenOwnersMailCheck() {
  const BCOwner* owner = g_CurrentOwner;
  if (!owner) return false;
  return OpenMailCheckProgress(owner->m_popServer, owner->m_popUser, owner->m_popPassword, owner->m_checkHeaders,
                               nullptr) != 0;
}

}  // namespace driver
