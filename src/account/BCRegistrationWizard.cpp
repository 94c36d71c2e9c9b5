/*
 * Builds the registration wizard for its mode and steers the user through it. The pages name their
 * own neighbours, but OnPageChanged rewrites those targets as the user moves, carries the welcome
 * page's choice over to the mode, and starts the network run on arrival at the progress page. The
 * wizard also holds the random number that this page sends and switches the server button with the
 * state of the run. Closing the window ends the registration.
 */
#include "account/BCRegistrationWizard.h"

#include <random>

#include "account/BCAccountMessages.h"
#include "account/BCFirewallPages.h"
#include "account/BCRegisterPages.h"
#include "account/BCRegisterProgressPage.h"
#include "account/BCServerDialog.h"
#include "core/BCController.h"
#include "core/BCSharedIcons.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

constexpr int kRegistrationIcon = 38;

// The mask clears the sign bit, so the number is not negative and passes unchanged through LRESULT
// and DWORD: 0xFFFFFFFF would give 2147483647.
int DrawRandomNumber() {
  std::random_device source;
  return static_cast<int>(source() & 0x7FFFFFFF);
}

}  // namespace

BEGIN_MESSAGE_MAP(BCRegistrationWizard, BCWizardDialog)
  ON_MESSAGE(WM_WIZARD_GET_RANDOM_NUMBER, OnGetRandomNumber)
  ON_MESSAGE(WM_DEFERRED_PROMPT, OnDeferredPrompt)
  ON_MESSAGE(WM_CLOSE_DIALOG, OnCloseRequest)
  ON_MESSAGE(WM_WIZARD_CAPTION_CLOSE, OnCaptionClose)
  ON_MESSAGE(WM_WIZARD_CAPTION_CANCEL, OnCaptionCancel)
  ON_COMMAND(IDC_REG_SERVER, OnServer)
END_MESSAGE_MAP()

BCRegistrationWizard::BCRegistrationWizard(BCOwner* owner, int mode, CWnd* parent)
    : BCWizardDialog(owner, IDD_REGISTRATION_WIZARD, GetSharedIcon(kRegistrationIcon), IDB_REGISTRATION_SIDE,
                     nullptr, 0, parent),
      m_mode(mode),
      m_randomNumber(DrawRandomNumber()) {}

// The mode decides the set: 14 pages when the user is still to choose, 12 for a new number, 10 for
// an existing one. Code that looks up a page must allow for those left out.
void BCRegistrationWizard::AddPages() {
  BCContact* owner = GetContext();
  if (m_mode == REG_MODE_ASK) AddPage(PAGE_WELCOME, IDD_REG_WELCOME, new BCRegisterWelcomePage(owner));
  AddPage(PAGE_USER_TYPE, IDD_REG_USER_TYPE, new BCRegisterUserTypePage(owner, m_mode));
  AddPage(PAGE_STUDY, IDD_REG_STUDY, new BCRegisterStudyPage(owner));
  AddPage(PAGE_PROXY_TYPE, IDD_FW_PROXY_TYPE, new BCProxyTypePage(owner, PAGE_USER_TYPE));
  AddPage(PAGE_SOCKS5, IDD_FW_SOCKS5, new BCSocks5Page(owner));
  AddPage(PAGE_SOCKS4, IDD_FW_SOCKS4, new BCSocks4Page(owner));
  AddPage(PAGE_LISTEN_PORTS, IDD_FW_LISTEN_PORTS, new BCListenPortsPage(owner));
  if (m_mode != REG_MODE_NEW) AddPage(PAGE_EXISTING, IDD_REG_EXISTING, new BCRegisterExistingPage(owner));
  if (m_mode != REG_MODE_EXISTING) {
    AddPage(PAGE_USER, IDD_REG_USER, new BCRegisterUserPage(owner));
    AddPage(PAGE_DETAILS, IDD_REG_DETAILS, new BCRegisterDetailsPage(owner));
    AddPage(PAGE_PASSWORD, IDD_REG_PASSWORD, new BCRegisterPasswordPage(owner));
  }
  AddPage(PAGE_PROGRESS, IDD_REG_PROGRESS, new BCRegisterProgressPage(owner));
  AddPage(PAGE_SMTP, IDD_REG_SMTP, new BCRegisterSmtpPage(owner));
  AddPage(PAGE_DONE, IDD_REG_DONE, new BCRegisterDonePage(owner));
  for (int id : {PAGE_WELCOME, PAGE_USER_TYPE, PAGE_STUDY, PAGE_PROXY_TYPE, PAGE_SOCKS5, PAGE_SOCKS4, PAGE_LISTEN_PORTS,
                 PAGE_EXISTING, PAGE_USER, PAGE_DETAILS, PAGE_PASSWORD, PAGE_PROGRESS, PAGE_SMTP, PAGE_DONE})
    NamePage(this, id);
}

BOOL BCRegistrationWizard::OnInitDialog() {
  BCWizardDialog::OnInitDialog();
  AddPages();
  ShowPage(m_mode == REG_MODE_ASK ? PAGE_WELCOME : PAGE_USER_TYPE);
  SetWindowText(FormatWithName(ResourceText(IDS_REG_CAPTION), g_VersionText, 256));
  // Posted so that the question comes after the dialog has finished its set-up.
  if (m_mode == REG_MODE_NEW) PostMessage(WM_DEFERRED_PROMPT);
  return TRUE;
}

// An existing number goes to the study page first, whose next page is then the existing-number
// page.
int BCRegistrationWizard::AfterUserType() const { return m_mode == REG_MODE_NEW ? PAGE_USER : PAGE_STUDY; }

// The server to register with, for when support asks for another one:
// the first of the new owner's servers.
void BCRegistrationWizard::OnServer() {
  auto* owner = static_cast<BCOwner*>(GetContext());
  if (!owner) return;
  // The dialog edits an entry in place, so an empty list first gets one with the default host and
  // port.
  if (owner->m_servers.GetCount() == 0)
    owner->m_servers.Add(new BCServerEntry(g_DefaultServerHost, g_DefaultServerPort, -1));
  BCServerDialog dialog(0, IDS_REG_SERVER_NOTE, owner->m_servers.GetEntry(0), 1, this);
  dialog.SetFieldLabel(IDS_REG_SERVER_LABEL);
  // A wizard closed meanwhile has let its owner go.
  if (dialog.DoModal() != IDOK || !::IsWindow(m_hWnd) || owner->m_servers.GetCount() == 0) return;
  // Fetched again and not kept across the modal dialog, during which the list may have changed.
  BCServerEntry* entry = owner->m_servers.GetEntry(0);
  entry->SetHost(dialog.m_text);
  entry->m_port = dialog.m_port;
}

void BCRegistrationWizard::EnableServerButton(bool on) {
  if (HWND server = ::GetDlgItem(m_hWnd, IDC_REG_SERVER)) ::EnableWindow(server, on);
}

// The first matching branch wins, so the order counts: the special moves around the progress page
// are tested before the general ones.
void BCRegistrationWizard::OnPageChanged(int oldPageId, int newPageId) {
  auto* proxy = static_cast<BCProxyTypePage*>(FindPage(PAGE_PROXY_TYPE));
  if (oldPageId == PAGE_PROGRESS && newPageId == PAGE_PROXY_TYPE) {
    // Remembers that the firewall pages were entered from a failed run, so that they lead back to
    // the progress page and not on through the wizard.
    m_detour = 1;
    proxy->m_backTarget = PAGE_PROGRESS;
  } else if (newPageId == PAGE_PROGRESS) {
    if (oldPageId == PAGE_EXISTING || oldPageId == PAGE_PASSWORD) {
      EnableServerButton(false);
      // The welcome page's choice has replaced REG_MODE_ASK by now, so a mode other than new means
      // an existing number.
      static_cast<BCRegisterProgressPage*>(FindPage(PAGE_PROGRESS))->StartRegistration(m_mode != REG_MODE_NEW);
    } else if (oldPageId == PAGE_PROXY_TYPE) {
      m_detour = 0;
      proxy->m_backTarget = PAGE_USER_TYPE;
    } else if (oldPageId == PAGE_SOCKS5 || oldPageId == PAGE_SOCKS4 || oldPageId == PAGE_LISTEN_PORTS) {
      // The detour ends here, and the page left gets its ordinary target back. No run is started:
      // the user presses Retry.
      m_detour = 0;
      static_cast<BCFirewallPage*>(FindPage(oldPageId))->m_nextTarget = AfterUserType();
    }
  } else if (oldPageId == PAGE_PROGRESS && newPageId != PAGE_DONE) {
    // Going back from the progress page sends WM_WIZARD_CAPTION_CANCEL, which turns the button
    // off, so it is turned on again here.
    EnableServerButton(true);
  } else if (oldPageId == PAGE_PROXY_TYPE && newPageId != PAGE_USER_TYPE) {
    // The cast gives null for a page that is not a firewall page, and its target is left alone. A
    // SOCKS page reached in a detour leads to the progress page; otherwise it leads to the user
    // page for a new number or the study page.
    if (auto* page = dynamic_cast<BCFirewallPage*>(FindPage(newPageId)))
      page->m_nextTarget = m_detour ? PAGE_PROGRESS : AfterUserType();
  } else if (oldPageId == PAGE_WELCOME) {
    m_mode = static_cast<BCRegisterWelcomePage*>(FindPage(PAGE_WELCOME))->m_choice;
    static_cast<BCRegisterUserTypePage*>(FindPage(PAGE_USER_TYPE))->m_mode = m_mode;
  } else if (newPageId == PAGE_STUDY && oldPageId != PAGE_PASSWORD && oldPageId != PAGE_EXISTING) {
    // Reached just on the way forward, so the page before and the page after are renewed together
    // from the current mode.
    auto* study = static_cast<BCRegisterStudyPage*>(FindPage(PAGE_STUDY));
    study->m_previousPage = oldPageId;
    study->m_nextPage = m_mode == REG_MODE_NEW ? PAGE_PASSWORD : PAGE_EXISTING;
  } else if (newPageId == PAGE_USER && oldPageId != PAGE_DETAILS) {
    static_cast<BCRegisterUserPage*>(FindPage(PAGE_USER))->m_previousPage = oldPageId;
  }
}

void BCRegistrationWizard::OnCancel() {
  if (GetCurrentPageId() == PAGE_PROGRESS) {
    // Sent and not posted, because the answer is needed at once: the first Cancel stops a run and
    // keeps the window, the next one closes it.
    if (BCDialogPage* page = GetCurrentPage(); page && page->SendMessage(WM_REGISTRATION_ABORT) == 0) return;
  }
  BCWizardDialog::OnCancel();
}

LRESULT BCRegistrationWizard::OnGetRandomNumber(WPARAM, LPARAM) { return m_randomNumber; }

LRESULT BCRegistrationWizard::OnDeferredPrompt(WPARAM, LPARAM) {
  if (MessageBoxById(IDS_REG_SECOND_NUMBER, IDS_REG_SECOND_NUMBER_CAPTION, MB_OKCANCEL | MB_ICONEXCLAMATION, m_hWnd) !=
      IDOK)
    PostMessage(WM_CLOSE);
  return 0;
}

LRESULT BCRegistrationWizard::OnCaptionClose(WPARAM wParam, LPARAM lParam) {
  EnableServerButton(true);
  return BCWizardDialog::OnCaptionClose(wParam, lParam);
}

LRESULT BCRegistrationWizard::OnCaptionCancel(WPARAM wParam, LPARAM lParam) {
  // Sent by the progress page as a run begins, so the server entry cannot be edited while the run
  // uses it.
  EnableServerButton(false);
  return BCWizardDialog::OnCaptionCancel(wParam, lParam);
}

// The registration ends when the window goes (not when the program ends
// with it open): the owner is kept with his number, or dropped.
LRESULT BCRegistrationWizard::OnCloseRequest(WPARAM wParam, LPARAM lParam) {
  // Kept because the base call may destroy the window and clear the member. If the window is still
  // there, the close did not go through and the registration is not ended.
  HWND self = m_hWnd;
  BCDialog::OnCloseRequest(wParam, lParam);
  if (::IsWindow(self)) return 0;
  auto* owner = static_cast<BCOwner*>(GetContext());
  // A state of 0 means that nothing was registered; Restore must come before FinishRegistration.
  if (!owner || owner->m_registrationState == 0) m_found.Restore();
  FinishRegistration();
  return 0;
}
