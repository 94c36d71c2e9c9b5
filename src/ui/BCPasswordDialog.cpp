/*
 * Asks for a password and ends with IDOK once it is accepted, or at once in log-in mode, where the
 * caller judges it. With the owner choice, OnOK checks locally until three tries have failed; the
 * next OK connects, OnListenerReady then sends the request and OnVerifyReply decides.
 * m_chosenOwner and m_password carry the attempt across these messages while the inputs are
 * disabled. Without the choice, the text is compared with the current owner's stored password.
 */
#include "ui/BCPasswordDialog.h"

#include <cstring>

#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCOwners.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "data/BCOwner.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"
#include "ui/BCSecretText.h"

BEGIN_MESSAGE_MAP(BCPasswordDialog, BCDialog)
  ON_MESSAGE(WM_CONNECT_RESULT, OnConnectResult)
  ON_MESSAGE(WM_LISTENER_READY, OnListenerReady)
  ON_MESSAGE(WM_VERIFY_UIN_REPLY, OnVerifyReply)
  ON_MESSAGE(WM_REQUEST_FAILED, OnRequestFailed)
END_MESSAGE_MAP()

BCPasswordDialog::BCPasswordDialog(const char* userName, const char* password, int savePassword, UINT captionId,
                                   UINT promptId, int loginMode, int ownerChoice, CWnd* parent)
    : BCDialog(nullptr, IDD_PASSWORD, nullptr, nullptr, 101, parent),
      m_loginMode(loginMode),
      m_ownerChoice(ownerChoice),
      m_promptId(promptId),
      m_captionId(captionId),
      m_savePassword(savePassword),
      m_userName(userName ? userName : "") {
  // The field starts filled only in log-in mode with the save choice on; otherwise m_password
  // stays empty.
  if (savePassword && loginMode && password) m_password = password;
}

// The body runs before the members are destroyed, so the text is wiped before m_password gives up
// its buffer.
BCPasswordDialog::~BCPasswordDialog() { WipeText(m_password); }

void BCPasswordDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_OWNER, m_owners);
  DDX_Text(dx, IDC_PASSWORD, m_password);
  DDX_Check(dx, IDC_RECONNECT, m_savePassword);
  DDX_Text(dx, IDC_USER_NAME, m_userName);
}

BOOL BCPasswordDialog::OnInitDialog() {
  // Goes first because m_owners must be bound to its control by the data exchange before the calls
  // below use it.
  BCDialog::OnInitDialog();
  // Limits what can be typed to 8 characters; EM_LIMITTEXT does not shorten text that is already
  // in the field.
  SendDlgItemMessage(IDC_PASSWORD, EM_LIMITTEXT, kPasswordLength, 0);
  if (!m_loginMode) ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RECONNECT), SW_HIDE);
  if (m_promptId) SetDlgItemText(IDC_PROMPT, ResourceText(m_promptId));
  if (m_captionId) SetWindowText(ResourceText(m_captionId));
  if (m_ownerChoice) {
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_USER_NAME), SW_HIDE);
    m_owners.ShowWindow(SW_SHOW);
    FillOwners();
  }
  return TRUE;
}

void BCPasswordDialog::FillOwners() {
  for (int i = 0; i < g_Owners.GetCount(); ++i) {
    auto* owner = static_cast<BCOwner*>(g_Owners.GetAt(i));
    int row = m_owners.AddString(owner->GetDisplayName());
    // The row carries the owner's number, which OnOK reads back, so the choice depends neither on
    // row order nor on the display name.
    m_owners.SetItemData(row, owner->m_number);
    if (owner == g_CurrentOwner) m_owners.SetCurSel(row);
  }
}

// Stops the attempt from being changed or sent again while an answer is due; other controls keep
// their state.
void BCPasswordDialog::EnableInputs(BOOL enable) {
  for (int id : {IDC_OWNER, IDOK, IDC_PASSWORD}) ::EnableWindow(::GetDlgItem(m_hWnd, id), enable);
}

void BCPasswordDialog::SayIncorrect() { ::MessageBox(m_hWnd, "Incorrect password", nullptr, MB_OK | MB_ICONSTOP); }

void BCPasswordDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  // Only leading blanks are cut; trailing ones count as part of the password.
  m_password.TrimLeft();
  if (m_loginMode) {
    EndDialog(IDOK);
    return;
  }
  if (m_ownerChoice) {
    int row = m_owners.GetCurSel();
    // Without a selection the row is negative, and the owner number becomes 0.
    m_chosenOwner = row < 0 ? 0 : static_cast<DWORD>(m_owners.GetItemData(row));
    // Three failed tries raise m_failures from 0 to 3, so the fourth OK comes here instead of
    // checking locally. The reset allows three more local tries if the server refuses.
    if (m_failures == kLocalTries) {
      EnableInputs(FALSE);
      GoOnline(this, 1, 0);
      m_failures = 0;
      return;
    }
    if (CheckOwnerPassword(m_chosenOwner, m_password, 1)) {
      EndDialog(IDOK);
      return;
    }
    ++m_failures;
    SayIncorrect();
    return;
  }
  // Without the owner choice only the current owner's own password opens
  // it; an owner without a stored password is never let in by an empty one.
  const char* stored = g_CurrentOwner ? g_CurrentOwner->m_storedPassword : nullptr;
  if (stored && *stored && std::strcmp(m_password, stored) == 0) {
    EndDialog(IDOK);
    return;
  }
  SayIncorrect();
}

LRESULT BCPasswordDialog::OnConnectResult(WPARAM code, LPARAM) {
  OnNetworkResult(this, static_cast<int>(code));
  // After RESULT_DONE the inputs stay disabled, because the request and its reply are still to
  // come.
  if (static_cast<int>(code) != RESULT_DONE) EnableInputs(TRUE);
  return 0;
}

LRESULT BCPasswordDialog::OnListenerReady(WPARAM, LPARAM) {
  RequestExistingUser(m_chosenOwner, m_password, this);
  return 0;
}

LRESULT BCPasswordDialog::OnVerifyReply(WPARAM code, LPARAM refused) {
  // refused counts only when the code is RESULT_DONE. An error or a refusal goes on to enable the
  // inputs for another try; success goes offline, closes the dialog and returns before that.
  if (static_cast<int>(code) != RESULT_DONE) {
    ShowErrorBox(static_cast<int>(code), m_hWnd);
  } else if (refused == 1) {
    SayIncorrect();
  } else {
    GoOffline(1, 0, 0);
    EndDialog(IDOK);
    return 0;
  }
  EnableInputs(TRUE);
  return 0;
}

LRESULT BCPasswordDialog::OnRequestFailed(WPARAM code, LPARAM) {
  ShowErrorBox(static_cast<int>(code), m_hWnd);
  return 0;
}
