/*
 * Invites one address at a time through a chain of answers that arrive as messages. OnOK starts a
 * directory search, OnSearchResult counts the hits, and OnRequestDone asks the user if there are
 * any, then calls SendInvitation. The mail's outcome comes to OnMailSendResult, the server's
 * answers to OnSendResult, and a failed request to OnRequestFailed. m_searching and m_awaited tell
 * what is still outstanding, and m_alreadyUser keeps an existing user from being watched for or
 * listed as a future one.
 */
#include "integration/BCInviteByMailDialog.h"

#include <memory>

#include "core/BCContactList.h"
#include "core/BCLoginFlow.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/seams/BCDirectoryLaunchers.h"
#include "data/BCContact.h"
#include "integration/BCIntegrationMessages.h"
#include "integration/BCMailSender.h"
#include "platform/ctl/WinAnimate.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

constexpr int kIcon = 2;
constexpr DWORD kHelpId = 103;

}  // namespace

BEGIN_MESSAGE_MAP(BCInviteByMailDialog, BCMailSendDialog)
  ON_COMMAND(IDC_INVITE_MESSAGE, OnPersonalMessage)
  ON_COMMAND(IDC_INVITE_DIRECTORIES, OnOtherDirectories)
  ON_MESSAGE(WM_SEARCH_RESULT, OnSearchResult)
  ON_MESSAGE(WM_REQUEST_DONE, OnRequestDone)
  ON_MESSAGE(WM_MAIL_SEND_RESULT, OnMailSendResult)
  ON_MESSAGE(WM_SEND_RESULT, OnSendResult)
  ON_MESSAGE(WM_REQUEST_FAILED, OnRequestFailed)
END_MESSAGE_MAP()

BCInviteByMailDialog::BCInviteByMailDialog(BCContact* context, const char* address, CWnd* parent)
    : BCMailSendDialog(context, IDD_INVITE_BY_MAIL, kIcon, "SendTO", kHelpId, IDC_INVITE_ADDRESS,
                       {IDC_INVITE_ADDRESS, IDC_INVITE_MESSAGE, IDC_INVITE_DIRECTORIES, IDOK, IDC_INVITE_WATCH},
                       parent),
      m_initial(address ? address : "") {}

BOOL BCInviteByMailDialog::OnInitDialog() {
  BCMailSendDialog::OnInitDialog();
  MakeSender("ZELMailSubject", "ZELMailFile");
  CheckDlgButton(IDC_INVITE_WATCH, BST_CHECKED);
  SendDlgItemMessage(IDC_INVITE_ANIMATION, ACM_OPEN, 0, static_cast<LPARAM>(IDA_WAITING));
  SetDlgItemText(IDC_INVITE_ADDRESS, m_initial.c_str());
  return TRUE;
}

bool BCInviteByMailDialog::WatchChecked() const { return IsDlgButtonChecked(IDC_INVITE_WATCH) == BST_CHECKED; }

void BCInviteByMailDialog::Animate(bool on) {
  if (on) {
    // Plays from the first frame (0) to the last (0xFFFF), and -1 repeats it until stopped.
    SendDlgItemMessage(IDC_INVITE_ANIMATION, ACM_PLAY, static_cast<WPARAM>(-1), MAKELONG(0, 0xFFFF));
  } else {
    SendDlgItemMessage(IDC_INVITE_ANIMATION, ACM_STOP, 0, 0);
  }
}

void BCInviteByMailDialog::OnPersonalMessage() { EditPersonalMessage(); }

void BCInviteByMailDialog::OnOtherDirectories() { OpenOtherDirectories(); }

void BCInviteByMailDialog::ClearForNextAddress() {
  BCMailSendDialog::ClearForNextAddress();
  // Belongs to the address just dealt with; left set, it would suppress the watch for the next
  // one.
  m_alreadyUser = 0;
}

// Does not close the dialog. The controls stay off until one of the answers ends the attempt, so a
// second Send cannot start meanwhile.
void BCInviteByMailDialog::OnOK() {
  if (!CheckAddress(&m_address)) return;
  EnableControls(0);
  Animate(true);
  m_found = 0;
  m_searching = 1;
  // The name fields stay empty, so the search goes by the mail address alone.
  RequestSearchByName("", "", "", m_address.c_str(), this);
}

LRESULT BCInviteByMailDialog::OnSearchResult(WPARAM, LPARAM record) {
  // The message hands the record over, and it is freed on return; only the number of hits matters.
  std::unique_ptr<BCContact> found(reinterpret_cast<BCContact*>(record));
  ++m_found;
  return 0;
}

void BCInviteByMailDialog::SendThroughServer(int watch) {
  // The result is the number of answers to wait for; 0 means that none will come, so the dialog is
  // made ready at once.
  m_awaited = InviteByEmail(m_address.c_str(), 1, watch, 0, m_message.c_str(), this, nullptr);
  if (m_awaited == 0) Done();
}

void BCInviteByMailDialog::SendInvitation(int watch) {
  // 1 means the mail is on its way and one answer will follow, -1 that this route is not possible
  // and the server takes over. Any other value ends the attempt with the address still in place.
  int sent = SendTemplateMail(m_address);
  if (sent == 1) {
    m_awaited = 1;
  } else if (sent == -1) {
    SendThroughServer(watch);
  } else {
    Animate(false);
    EnableControls(1);
  }
}

LRESULT BCInviteByMailDialog::OnRequestDone(WPARAM code, LPARAM) {
  m_searching = 0;
  if (static_cast<int>(code) != RESULT_DONE) {
    Animate(false);
    ShowErrorBox(static_cast<int>(code), m_hWnd);
    EnableControls(1);
    return 0;
  }
  if (m_found > 0) {
    // Cleared before the question, so that the hits are not counted again.
    m_found = 0;
    Animate(false);
    CString question;
    question.Format(ResourceText(IDS_INVITE_ALREADY_USER), m_address.c_str());
    if (::MessageBox(m_hWnd, question, ResourceText(IDS_INVITE_ALREADY_USER_CAPTION), MB_YESNO | MB_ICONQUESTION) !=
        IDYES) {
      EnableControls(1);
      return 0;
    }
    // Remembered beyond this call, because the later answers read the box again and must not act
    // on it for an existing user.
    m_alreadyUser = 1;
    Animate(true);
    SendInvitation(0);
    return 0;
  }
  SendInvitation(WatchChecked() ? 1 : 0);
  return 0;
}

LRESULT BCInviteByMailDialog::OnMailSendResult(WPARAM code, LPARAM value) {
  if (m_awaited > 0) --m_awaited;
  if (static_cast<int>(code) == RESULT_OK) {
    // Without a watch to ask for, the mail was the whole job.
    if (m_alreadyUser || !WatchChecked()) {
      Animate(false);
      AskSendMore(IDS_INVITE_SENT, IDS_INVITE_SENT_CAPTION);
      return 0;
    }
    // The mail has gone out already, so the server gets 0 for the invitation and 1 for the watch,
    // where SendThroughServer passes 1 for the invitation.
    m_awaited = InviteByEmail(m_address.c_str(), 0, 1, 0, m_message.c_str(), this, nullptr);
    if (m_awaited == 0) Done();
    return 0;
  }
  Animate(false);
  // A nonzero answer from the box sends the same invitation through the server instead.
  if (ShowMailSendResult(static_cast<int>(value), m_hWnd)) {
    Animate(true);
    SendThroughServer(!m_alreadyUser && WatchChecked() ? 1 : 0);
  } else {
    EnableControls(1);
  }
  return 0;
}

// Every answer has come: the controls back, the future user listed.
void BCInviteByMailDialog::Done() {
  EnableControls(1);
  Animate(false);
}

LRESULT BCInviteByMailDialog::OnSendResult(WPARAM code, LPARAM) {
  if (m_awaited > 0) --m_awaited;
  // Only the last answer concludes: with 2 awaited, the first leaves 1 and returns, the second
  // leaves 0 and goes on.
  if (m_awaited > 0) return 0;
  Done();
  if (static_cast<int>(code) == RESULT_DONE) {
    if (!m_alreadyUser && WatchChecked() && !ContactNameExists(m_address.c_str()))
      InsertContact(new BCContact(KIND_FUTURE_USER, m_address.c_str()), 0, 1);
    // Cleared only now, since the test above still needs it.
    m_alreadyUser = 0;
    AskSendMore(IDS_INVITE_SENT, IDS_INVITE_SENT_CAPTION);
    return 0;
  }
  m_alreadyUser = 0;
  ShowErrorBox(static_cast<int>(code), m_hWnd);
  return 0;
}

LRESULT BCInviteByMailDialog::OnRequestFailed(WPARAM code, LPARAM) {
  // A search that got no answer leaves the dialog ready too.
  if (m_awaited <= 0 && !m_searching) return 0;
  m_searching = 0;
  m_awaited = 0;
  Done();
  m_alreadyUser = 0;
  ShowErrorBox(static_cast<int>(code), m_hWnd);
  return 0;
}
