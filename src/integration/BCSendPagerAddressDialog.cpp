/*
 * Runs the dialog that sends a pager address to a mail address, by one of two ways. OnOK first
 * tries the user's own mail through SendTemplateMail; if that is not possible, or its result calls
 * for it, SendThroughServer asks the server instead. Outcomes arrive later as window messages, and
 * the controls stay off until then. m_waiting marks an open server request.
 */
#include "integration/BCSendPagerAddressDialog.h"

#include "core/BCLoginFlow.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/seams/BCDirectoryLaunchers.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "integration/BCIntegrationMessages.h"
#include "integration/BCMailEntries.h"
#include "integration/BCMailSender.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"

namespace {

constexpr int kIcon = 57;
constexpr DWORD kHelpId = 113;

}  // namespace

BEGIN_MESSAGE_MAP(BCSendPagerAddressDialog, BCMailSendDialog)
  ON_COMMAND(IDC_PAGER_MESSAGE, OnPersonalMessage)
  ON_COMMAND(IDC_PAGER_DIRECTORIES, OnOtherDirectories)
  ON_COMMAND(IDC_PAGER_OPEN, OnOpenPage)
  ON_MESSAGE(WM_MAIL_SEND_RESULT, OnMailSendResult)
  ON_MESSAGE(WM_SEND_RESULT, OnSendResult)
  ON_MESSAGE(WM_REQUEST_FAILED, OnRequestFailed)
END_MESSAGE_MAP()

BCSendPagerAddressDialog::BCSendPagerAddressDialog(BCContact* context, CWnd* parent)
    : BCMailSendDialog(context, IDD_SEND_PAGER_ADDRESS, kIcon, "SendFLK", kHelpId, IDC_PAGER_ADDRESS,
                       {IDOK, IDC_PAGER_ADDRESS, IDC_PAGER_OPEN, IDC_PAGER_MESSAGE}, parent) {}

BOOL BCSendPagerAddressDialog::OnInitDialog() {
  BCMailSendDialog::OnInitDialog();
  MakeSender("ZELFLKSubject", "ZELFLKFile");
  m_page = g_CurrentOwner ? PagerPageAddress(g_CurrentOwner->m_number) : std::string();
  SetDlgItemText(IDC_PAGER_PAGE, m_page.c_str());
  // Set before EnableControls, which reads it. Without a current owner the page is empty and the
  // open button stays off.
  m_canOpen = !m_page.empty() && MailPagesCanOpen();
  EnableControls(1);
  return TRUE;
}

void BCSendPagerAddressDialog::EnableControls(int on) {
  BCMailSendDialog::EnableControls(on);
  // The open button is among the controls handed to the base class, so it is turned off again
  // after the base call.
  if (!m_canOpen) ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PAGER_OPEN), FALSE);
}

void BCSendPagerAddressDialog::OnPersonalMessage() { EditPersonalMessage(); }

void BCSendPagerAddressDialog::OnOtherDirectories() { OpenOtherDirectories(); }

void BCSendPagerAddressDialog::OnOpenPage() {
  if (OpenMailPageAddress(m_page.c_str()) <= 0) MessageBoxById(IDS_BROWSER_FAILED, 0, MB_OK | MB_ICONSTOP, m_hWnd);
}

void BCSendPagerAddressDialog::SendThroughServer() {
  // Set before the request, since OnSendResult and OnRequestFailed ignore whatever comes while it
  // is 0; undone if the request cannot be made.
  m_waiting = 1;
  if (!RequestSendPagerAddress(m_address.c_str(), m_message.c_str(), this)) {
    m_waiting = 0;
    EnableControls(1);
    ShowErrorBox(RESULT_NO_SESSION, m_hWnd);
  }
}

void BCSendPagerAddressDialog::OnOK() {
  if (!CheckAddress(&m_address)) return;
  EnableControls(0);
  // -1 passes the mail to the server and 0 gives the controls back. With other values they stay
  // off until OnMailSendResult.
  int sent = SendTemplateMail(m_address);
  if (sent == -1) {
    SendThroughServer();
  } else if (sent == 0) {
    EnableControls(1);
  }
}

LRESULT BCSendPagerAddressDialog::OnMailSendResult(WPARAM code, LPARAM value) {
  if (static_cast<int>(code) == RESULT_OK) {
    AskSendMore(IDS_PAGER_SENT, IDS_PAGER_SENT_CAPTION);
    return 0;
  }
  // A nonzero return picks the server as the second way; zero ends the attempt and the user may
  // try again.
  if (ShowMailSendResult(static_cast<int>(value), m_hWnd)) {
    SendThroughServer();
  } else {
    EnableControls(1);
  }
  return 0;
}

LRESULT BCSendPagerAddressDialog::OnSendResult(WPARAM code, LPARAM) {
  if (!m_waiting) return 0;
  // Cleared before any box is shown, so a further result for the same request is ignored.
  m_waiting = 0;
  EnableControls(1);
  if (static_cast<int>(code) == RESULT_DONE) {
    AskSendMore(IDS_PAGER_SENT, IDS_PAGER_SENT_CAPTION);
  } else {
    ShowErrorBox(static_cast<int>(code), m_hWnd);
  }
  return 0;
}

// A request that got no answer: told, and the dialog is ready again.
LRESULT BCSendPagerAddressDialog::OnRequestFailed(WPARAM code, LPARAM) {
  // Shares the flag with OnSendResult: whichever comes first settles the request.
  if (!m_waiting) return 0;
  m_waiting = 0;
  EnableControls(1);
  ShowErrorBox(static_cast<int>(code), m_hWnd);
  return 0;
}
