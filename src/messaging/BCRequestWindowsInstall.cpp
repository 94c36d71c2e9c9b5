#include "messaging/BCRequestWindowsInstall.h"

#include <string>
#include <vector>

#include "core/seams/BCMessagingSeam.h"
#include "messaging/BCExternalConfirm.h"
#include "messaging/BCSendChatDialog.h"
#include "messaging/BCSendExternalAppDialog.h"
#include "messaging/BCSendFileDialog.h"
#include "messaging/BCSendPhoneDialog.h"

namespace {

CWnd* MakeChat(BCContact* user, const char* text) { return new BCSendChatDialog(user, text); }
CWnd* MakeChatInvite(BCContact* user, int port, const char* room) { return new BCSendChatDialog(user, port, room); }
CWnd* MakePhone(BCContact* user) { return new BCSendPhoneDialog(user); }
// A new request, or the answer form of a received or queued one.
CWnd* MakeExternal(BCContact* user, BCEventRecord* event, BCExternalApp* app, int kind) {
  if (!app) return nullptr;
  if (event) return new BCSendExternalAppDialog(user, event, app, kind);
  return new BCSendExternalAppDialog(user, app, kind);
}

// The file window: a queued request's description and list, dropped files,
// or nothing yet (the owner selects).
CWnd* MakeFile(BCContact* user, HDROP files, const char* text, BCFileList* list) {
  if (text || list) return new BCSendFileDialog(user, text, list);
  if (files) return new BCSendFileDialog(user, files);
  return new BCSendFileDialog(user, static_cast<const BCFileList*>(nullptr));
}
CWnd* MakeFileList(BCContact* user, std::vector<std::string> files) { return new BCSendFileDialog(user, files); }

}  // namespace

void FillRequestWindows(BCMessagingOps* ops) {
  ops->MakeSendChatDialog = &MakeChat;
  ops->MakeChatInviteDialog = &MakeChatInvite;
  ops->MakeSendExternalAppDialog = &MakeExternal;
  ops->MakeSendPhoneDialog = &MakePhone;
  ops->MakeSendFileDialog = &MakeFile;
  ops->MakeSendFileListDialog = &MakeFileList;
  ops->ConfirmExternalApp = &ConfirmExternalAppWindow;
}
