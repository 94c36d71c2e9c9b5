/*
 * Starts a mail check as the window opens and turns the reports sent back to it into text, a
 * new-mail event or a failure. Each report arrives as WM_MAIL_CHECK_REPLY with a code and a value;
 * a progress report leaves the check running, and any other one ends it. m_running stays 1 from
 * construction until that final report or the window's destruction, and it decides both whether a
 * report is still heeded and whether the check has to be cancelled.
 */
#include "account/BCMailCheckDialog.h"

#include <cstdio>
#include <memory>

#include "ui/BCSecretText.h"
#include "core/BCEventQueues.h"
#include "core/BCMailHeaders.h"
#include "core/BCNotify.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/BCSessionEvents.h"
#include "core/BCSharedIcons.h"
#include "core/BCSystemMessages.h"
#include "core/BCTimers.h"
#include "core/seams/BCAccountLaunchers.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCPacket.h"
#include "data/BCWindowRegistry.h"
#include "platform/ctl/WinAnimate.h"
#include "platform/ctl/WinControls.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

constexpr int kMailCheckIcon = 52;
constexpr DWORD kMailCheckHelpId = 21;
constexpr int kMailCodeChecked = 146;
constexpr int kMailCodeProgress = 149;
constexpr int kRefusedValue = 3;   // failed at the password
constexpr int kAnswerValue = 2;    // failed at the account name

const char kHeadersLine[] = "The message headers are being read.";
const char kNoMessagesLine[] = "There are no messages.";
const char kNoNewMessagesLine[] = "There are no new messages.";
const char kSender[] = "Mailer";

// With no network, value 0 points to the settings and any other value to the connection; for other
// codes the value alone picks the text. 0 means there is no text for the failure, and ShowFailure
// then empties the line.
UINT FailureText(int code, int value) {
  if (code == RESULT_NO_NETWORK) return value != 0 ? IDS_MAIL_NO_CONNECTION : IDS_MAIL_SETTINGS_CHECK;
  if (value == kAnswerValue) return IDS_MAIL_ODD_ANSWER;
  if (value == kRefusedValue) return IDS_MAIL_LOGIN_REFUSED;
  return 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(BCMailCheckDialog, BCDialog)
  ON_MESSAGE(WM_MAIL_CHECK_REPLY, OnMailCheckReply)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

BCMailCheckDialog::BCMailCheckDialog(const char* server, const char* user, const char* password, int headers, HWND)
    : BCDialog(g_CurrentOwner, IDD_MAIL_CHECK, GetSharedIcon(kMailCheckIcon), nullptr, kMailCheckHelpId),
      m_server(server ? server : ""),
      m_user(user ? user : ""),
      m_password(password ? password : ""),
      m_headers(headers) {}

BCMailCheckDialog::~BCMailCheckDialog() { WipeText(m_password); }

BOOL BCMailCheckDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  SendDlgItemMessage(IDC_MAIL_CHECK_ANIMATION, ACM_OPEN, 0, static_cast<LPARAM>(IDA_WAITING));
  // A repeat count of -1 loops the clip until ACM_STOP; the frames run from 0 to 0xFFFF, which
  // stands for the last one.
  SendDlgItemMessage(IDC_MAIL_CHECK_ANIMATION, ACM_PLAY, static_cast<WPARAM>(-1), MAKELONG(0, 0xFFFF));
  // Without the sockets thread there is nothing to wait for.
  if (StartMailCheck(m_server, m_user, m_password, m_headers, this) == 0)
    PostMessage(WM_MAIL_CHECK_REPLY, RESULT_NO_NETWORK, 0);
  return TRUE;
}

void BCMailCheckDialog::Stop() {
  SendDlgItemMessage(IDC_MAIL_CHECK_ANIMATION, ACM_STOP, 0, 0);
  SetDlgItemText(IDOK, "OK");
  m_running = 0;
}

void BCMailCheckDialog::OnOK() { OnClose(); }
void BCMailCheckDialog::OnCancel() { OnClose(); }

// No later report reaches the window.
void BCMailCheckDialog::OnDestroy() {
  if (m_running) {
    CancelMailCheck(this);
    m_running = 0;
  }
  g_PendingRequests.Unregister(this);
  BCDialog::OnDestroy();
}

void BCMailCheckDialog::ShowProgress(int count) {
  CString text = ResourceText(IDS_MAIL_CHECKED);
  text.AppendFormat("\n%d %s", count, count == 1 ? "message" : "messages");
  if (m_headers) text.AppendFormat("\n%s", kHeadersLine);
  SetDlgItemText(IDC_MAIL_CHECK_TEXT, text);
}

void BCMailCheckDialog::ShowFailure(int code, int value) {
  UINT id = FailureText(code, value);
  SetDlgItemText(IDC_MAIL_CHECK_TEXT, id ? ResourceText(id) : CString());
  OpenPreferences(kMailCheckPrefsPage);
}

LRESULT BCMailCheckDialog::OnMailCheckReply(WPARAM wParam, LPARAM lParam) {
  const int code = static_cast<int>(wParam);
  const int value = static_cast<int>(lParam);
  // A report still in the message queue when the check ended is dropped here.
  if (!m_running) return 0;
  if (code == kMailCodeProgress) {
    ShowProgress(value);
    return 0;
  }
  // The check is marked as ended before the outcome is handled, so closing the window below does
  // not cancel a check that has finished.
  Stop();
  if (code == kMailCodeChecked && value > 0) {
    if (g_CurrentOwner) MakeMailEvent(g_CurrentOwner, value);
    OnClose();
    return 0;
  }
  if (code == kMailCodeChecked) {
    CString text = ResourceText(IDS_MAIL_CHECKED);
    // Here the value is 0 or less. A mail count above 0 means that the box holds messages but no
    // new ones.
    text.AppendFormat("\n%s", GetMailCount() > 0 ? kNoNewMessagesLine : kNoMessagesLine);
    SetDlgItemText(IDC_MAIL_CHECK_TEXT, text);
  } else {
    ShowFailure(code, value);
  }
  // ShowFailure opens the preferences, so this window is made active again, provided it still
  // exists.
  if (::IsWindow(m_hWnd)) SetActiveWindow();
  return 0;
}

void MakeMailEvent(BCOwner* owner, int count) {
  if (!owner || count <= 0) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", count);
  std::unique_ptr<BCPacket> packet(MakeSystemMessagePacket(EVT_EMAIL_NOTICE, text, kSender, owner->m_email));
  // Rewound so that the event is read from the start of the packet.
  packet->Seek(0);
  auto* event = new BCEventRecord;
  event->LoadFromPacket(packet.get(), 0);
  // The packet is freed on return but the event is not: its pointer goes into the owner's queue,
  // and the calls below still use it.
  owner->QueueUnreadEvent(event);
  owner->m_windows.PostToKind(WK_INCOMING_EVENT, WM_EVENT_QUEUED, 1, 0);
  NotifyNewEvent(owner, event);
  OpenPendingEvent(owner);
}
