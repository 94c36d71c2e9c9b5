#include "messaging/BCRequestWindowsInstall.h"

#include "core/seams/BCMessagingSeam.h"
#include "messaging/BCExternalConfirm.h"
#include "messaging/BCSendChatDialog.h"

namespace {

CWnd* MakeChat(BCContact* user, const char* text) { return new BCSendChatDialog(user, text); }
CWnd* MakeChatInvite(BCContact* user, int port, const char* room) { return new BCSendChatDialog(user, port, room); }

}  // namespace

void FillRequestWindows(BCMessagingOps* ops) {
  ops->MakeSendChatDialog = &MakeChat;
  ops->MakeChatInviteDialog = &MakeChatInvite;
  ops->ConfirmExternalApp = &ConfirmExternalAppWindow;
}
