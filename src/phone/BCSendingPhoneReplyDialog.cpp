/*
 * Sends a phone reply as soon as the dialog opens and keeps the window up until a result or the
 * peer's answer arrives as a message. The request number ties a result to the latest Send. Success
 * or an answer leads to Finish, while a failure opens a nested modal choice that leads to the
 * outbox, another Send or the end. Messages still arrive during that nested loop, so m_failure
 * marks the choice as open.
 */
#include "phone/BCSendingPhoneReplyDialog.h"

#include "core/BCLoginFlow.h"
#include "core/BCOutbox.h"
#include "core/BCRequests.h"
#include "core/BCSharedIcons.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "messaging/BCSendDialog.h"
#include "messaging/BCSendMessages.h"
#include "platform/ctl/WinAnimate.h"
#include "resources/ids.h"
#include "ui/BCChoiceDialog.h"
#include "ui/BCDialogText.h"

namespace {

constexpr int kPhoneIcon = 84;
constexpr DWORD kHelpId = 97;
constexpr char kCaption[] = "Can't Send %s";
constexpr std::size_t kCaptionSize = 256;

const char* KindName() { return GetEventKindName(EVT_PHONE_REPLY); }

}  // namespace

// A button's place decides its answer, so Cancel stays third, answer 3, even when the two before
// it are null.
BCPhoneReplyChoice PhoneReplyFailureButtons(int code) {
  if (code == RESULT_DIRECT_DISABLED) return {{nullptr, nullptr, "Cancel", nullptr}};
  return {{"Send Later", "Retry", "Cancel", nullptr}};
}

std::string PhoneReplyFailureText(int code) { return static_cast<const char*>(FailureText(code, KindName())); }

std::string PhoneReplyFailureCaption() {
  return static_cast<const char*>(FormatWithName(kCaption, KindName(), kCaptionSize));
}

BEGIN_MESSAGE_MAP(BCSendingPhoneReplyDialog, BCDialog)
  ON_MESSAGE(WM_SEND_RESULT, OnSendResult)
  ON_MESSAGE(WM_PEER_REPLY, OnPeerAnswer)
END_MESSAGE_MAP()

BCSendingPhoneReplyDialog::BCSendingPhoneReplyDialog(BCContact* user, DWORD peer, short sequence,
                                                     const std::string& reply, CWnd* parent)
    : BCDialog(g_CurrentOwner, IDD_SENDING_PHONE_REPLY, GetSharedIcon(kPhoneIcon), nullptr, kHelpId, parent),
      m_user(user),
      m_peer(peer),
      m_sequence(sequence),
      m_reply(reply) {}

BOOL BCSendingPhoneReplyDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  SendDlgItemMessage(IDC_PREPLY_ANIMATION, ACM_OPEN, 0, static_cast<LPARAM>(IDA_WAITING));
  // Repeats without end, from the first frame to the last.
  SendDlgItemMessage(IDC_PREPLY_ANIMATION, ACM_PLAY, static_cast<WPARAM>(-1), MAKELONG(0, 0xFFFF));
  Send();
  return TRUE;
}

int BCSendingPhoneReplyDialog::CanClose() {
  // The choice lives on the stack of OnSendResult, so it is only asked to close here; OnSendResult
  // looks at m_closing once DoModal has returned.
  if (!m_failure) return 1;
  m_failure->PostMessage(WM_CLOSE_DIALOG);
  return 0;
}

void BCSendingPhoneReplyDialog::Send() {
  m_requestId = ReplyPhoneRequest(m_peer, m_sequence, m_reply.c_str(), EVF_NORMAL, this);
  // Nothing could go out: the failure is the same as a send that failed.
  if (!m_requestId) PostMessage(WM_SEND_RESULT, static_cast<WPARAM>(RESULT_NOT_SENT), 0);
}

void BCSendingPhoneReplyDialog::Finish() {
  // Both registrations go before the window does, so neither list is left pointing at it.
  if (m_context) m_context->m_windows.Unregister(this);
  g_PendingRequests.Unregister(this);
  DestroyWindow();
}

void BCSendingPhoneReplyDialog::QueueForLater() {
  BCContact* target = m_user ? m_user : FindContact(m_peer);
  if (!target) return;
  AddSendLaterEvent(new BCEventRecord(EVT_PHONE_REPLY, m_peer, m_reply.c_str()), target,
                    EVENT_DIR_SEND_LATER_SERVER);
}

LRESULT BCSendingPhoneReplyDialog::OnSendResult(WPARAM code, LPARAM requestId) {
  // When Send got no number, m_requestId is 0 and the posted failure carries 0 too, so it passes.
  // Retry replaces the number, so a late result of the earlier attempt is dropped here.
  if (static_cast<WORD>(requestId) != m_requestId || m_failure) return 0;
  if (static_cast<int>(code) == RESULT_DONE) {
    Finish();
    return 0;
  }
  SendDlgItemMessage(IDC_PREPLY_ANIMATION, ACM_STOP, 0, 0);
  const std::string caption = PhoneReplyFailureCaption(), text = PhoneReplyFailureText(static_cast<int>(code));
  const BCPhoneReplyChoice choice = PhoneReplyFailureButtons(static_cast<int>(code));
  BCChoiceDialog failure(m_user, caption.c_str(), text.c_str(), choice.buttons[0], choice.buttons[1],
                         choice.buttons[2], choice.buttons[3], this);
  // Kept in a local because the peer's answer may arrive during DoModal and destroy this window;
  // no member is touched after that.
  HWND self = m_hWnd;
  m_failure = &failure;
  const INT_PTR answer = failure.DoModal();
  if (!::IsWindow(self)) return 0;
  m_failure = nullptr;
  if (m_closing) {
    Finish();
    return 0;
  }
  switch (static_cast<BCPhoneReplyFailure>(answer)) {
    case BCPhoneReplyFailure::SendLater:
      QueueForLater();
      Finish();
      break;
    case BCPhoneReplyFailure::Retry:
      SendDlgItemMessage(IDC_PREPLY_ANIMATION, ACM_PLAY, static_cast<WPARAM>(-1), MAKELONG(0, 0xFFFF));
      Send();
      break;
    case BCPhoneReplyFailure::Cancel: Finish(); break;
  }
  return 0;
}

LRESULT BCSendingPhoneReplyDialog::OnPeerAnswer(WPARAM, LPARAM reply) {
  // The message hands over the record, so it is freed here.
  delete reinterpret_cast<BCEventRecord*>(reply);
  Finish();
  return 0;
}
