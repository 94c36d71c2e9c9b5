/*
 * Tests the connection as a chain of messages, where each answer starts the next step: OnCheck
 * goes on-line, OnConnectResult starts the listener, OnListenerReady sends the probe and
 * OnProbeDone reports success. A failure at any step ends in ShowCheckFailure. m_busy is set while
 * a check runs, and the handlers ignore answers that come when it is 0.
 */
#include "account/BCFirewallTestPage.h"

#include "core/BCLoginFlow.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "data/BCWindowRegistry.h"
#include "platform/ctl/WinAnimate.h"
#include "platform/dlg/WinMessageBox.h"
#include "ui/BCDialogText.h"

BEGIN_MESSAGE_MAP(BCFirewallTestPage, BCAccountPage)
  ON_COMMAND(IDC_FW_CHECK, OnCheck)
  ON_COMMAND(IDC_FW_RETRY, OnCheck)
  ON_MESSAGE(WM_CONNECT_RESULT, OnConnectResult)
  ON_MESSAGE(WM_LISTENER_READY, OnListenerReady)
  ON_MESSAGE(WM_REQUEST_DONE, OnProbeDone)
  ON_MESSAGE(WM_REQUEST_FAILED, OnRequestFailed)
END_MESSAGE_MAP()

BCFirewallTestPage::~BCFirewallTestPage() { g_PendingRequests.Unregister(this); }

BOOL BCFirewallTestPage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  SendDlgItemMessage(IDC_FW_ANIMATION, ACM_OPEN, 0, static_cast<LPARAM>(IDA_WAITING));
  return TRUE;
}

void BCFirewallTestPage::OnCheck() {
  // A check ends by going off-line, which would cut a connection already in use, so it is refused
  // while there is one.
  if (IsOnlineOrConnecting()) {
    Ask(IDS_FW_GO_OFFLINE, IDS_FW_GO_OFFLINE_CAPTION, MB_OK | MB_ICONSTOP);
    return;
  }
  Play(IDC_FW_ANIMATION);
  SetDlgItemText(IDC_FW_STATUS, "Checking");
  Enable(IDC_FW_CHECK, false);
  Enable(IDC_FW_RETRY, false);
  // Set before GoOnline, because OnConnectResult drops an answer that finds it 0.
  m_busy = 1;
  if (!GoOnline(this, 1, 0)) ShowCheckFailure(RESULT_NO_SESSION);
}

LRESULT BCFirewallTestPage::OnConnectResult(WPARAM code, LPARAM) {
  if (!m_busy) return 0;
  if (static_cast<int>(code) == RESULT_DONE) {
    StartPeerListener(this);
  } else {
    EnterRegisterState();
    ShowCheckFailure(static_cast<int>(code));
  }
  return 0;
}

LRESULT BCFirewallTestPage::OnListenerReady(WPARAM, LPARAM) {
  if (m_busy && !SendServerProbe(this)) ShowCheckFailure(RESULT_NO_SESSION);
  return 0;
}

LRESULT BCFirewallTestPage::OnProbeDone(WPARAM code, LPARAM) {
  if (!m_busy) return 0;
  if (static_cast<int>(code) != RESULT_DONE) {
    EnterRegisterState();
    ShowCheckFailure(static_cast<int>(code));
    return 0;
  }
  SetDlgItemText(IDC_FW_STATUS, "Success");
  StopChecking();
  Enable(IDC_FW_CHECK, true);
  return 0;
}

LRESULT BCFirewallTestPage::OnRequestFailed(WPARAM code, LPARAM) {
  if (m_busy) ShowCheckFailure(static_cast<int>(code));
  return 0;
}

void BCFirewallTestPage::StopChecking() {
  // Cleared before GoOffline so that any message still arriving from the ended check is ignored.
  m_busy = 0;
  g_PendingRequests.Unregister(this);
  Stop(IDC_FW_ANIMATION);
  GoOffline(1, 0, 0);
}

void BCFirewallTestPage::ShowCheckFailure(int code) {
  StopChecking();
  UINT text = ConnectionFailureText(code);
  SetDlgItemText(IDC_FW_STATUS, text ? ResourceText(text) : CString());
  // Failure leaves only Retry enabled and success only Check; both buttons run OnCheck.
  Enable(IDC_FW_RETRY, true);
}

LRESULT BCFirewallTestPage::PreviousPage() {
  g_PendingRequests.Unregister(this);
  // A finished check has already gone off-line through StopChecking, so this is needed only when
  // one is still running. The rest resets the page for another visit.
  if (m_busy) GoOffline(1, 0, 0);
  m_busy = 0;
  Stop(IDC_FW_ANIMATION);
  ::SendMessage(Wizard(), WM_WIZARD_CAPTION_CLOSE, 0, 0);
  SetDlgItemText(IDC_FW_STATUS, "Ready");
  Enable(IDC_FW_CHECK, true);
  Enable(IDC_FW_RETRY, false);
  return m_backTarget;
}
