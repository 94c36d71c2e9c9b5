#include "messaging/BCSendWindowsInstall.h"

#include "core/seams/BCMessagingSeam.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "messaging/BCEventSendDialogs.h"

namespace {

CWnd* MakeMessage(BCContact* user, BCEventRecord* event) { return new BCSendMessageDialog(user, event); }
CWnd* MakeQuotedReply(const char* text) { return new BCSendMessageDialog(g_CurrentOwner, text); }
CWnd* MakeUrl(BCContact* user, const char* url) { return new BCSendUrlDialog(user, url); }
CWnd* MakeUrlPrefilled(const char* url, const char* description) {
  return new BCSendUrlDialog(g_CurrentOwner, url, description);
}
CWnd* MakeContacts(BCContact* user, BCEventRecord* event) { return new BCSendContactsDialog(user, event); }

// The core closes a send window of a user who goes away: it closes as its
// close box would, cancelling what it still waits for without asking.
void CloseSend(CWnd* window) {
  auto* send = dynamic_cast<BCSendDialog*>(window);
  if (!send || !send->m_hWnd) return;
  send->CloseWindow();
}

}  // namespace

void FillSendWindows(BCMessagingOps* ops) {
  ops->MakeSendMessageDialog = &MakeMessage;
  ops->MakeQuotedReplyDialog = &MakeQuotedReply;
  ops->MakeSendUrlDialog = &MakeUrl;
  ops->MakeSendUrlPrefilledDialog = &MakeUrlPrefilled;
  ops->MakeSendContactsDialog = &MakeContacts;
  ops->CloseSendWindow = &CloseSend;
}
