/*
 * Connects the integration table to the mail windows. The callers behind the table handle plain
 * CWnd pointers, so the functions here create the concrete classes and cast back to them when a
 * sender is used again. FillMailEntries puts them into the table.
 */
#include "integration/BCMailEntries.h"

#include "core/seams/BCIntegrationSeam.h"
#include "data/BCConnectionSettings.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "integration/BCInviteByMailDialog.h"
#include "integration/BCMailSender.h"
#include "integration/BCPatchDownloadDialog.h"
#include "integration/BCSendPagerAddressDialog.h"
#include "ui/BCContactCommands.h"

namespace {

CWnd* MakeTemplateMailSender(CWnd* parent, const char* subjectValue, const char* templateValue) {
  auto* settings = new BCConnectionSettings;
  // Without a current owner the settings keep the state they were constructed with.
  if (g_CurrentOwner) g_CurrentOwner->FillConnectionSettings(settings);
  auto* sender = new BCTemplateMailSender(settings, subjectValue, templateValue);
  if (!sender->CreateChild(parent)) {
    delete sender;
    return nullptr;
  }
  return sender;
}

int SendTemplateMailThrough(CWnd* sender, const char* comment, const char* recipient, HWND parent) {
  auto* mail = dynamic_cast<BCTemplateMailSender*>(sender);
  // A null pointer or a window of another class gives -1, with nothing sent.
  return mail ? mail->SendTemplateMail(comment, recipient, parent) : -1;
}

void AbortMailSendOf(CWnd* sender) { AbortMailSend(dynamic_cast<BCMailSender*>(sender)); }

// Nothing here keeps the new dialog; the caller gets the only pointer.
CWnd* MakeInviteByMailDialog(BCContact* record, const char* text) { return new BCInviteByMailDialog(record, text); }

// The owner is read at the time of the call, so the dialog gets whoever is current then.
CWnd* MakeSendPagerAddressDialog() { return new BCSendPagerAddressDialog(g_CurrentOwner); }

CWnd* MakePatchDownloadDialog(const BCUpdateOffer& offer) { return new BCPatchDownloadDialog(offer); }

}  // namespace

// The browser bridge's OpenUrl takes this over once it is there.
int OpenMailPageAddress(const char* address) { return address && OpenWebPage(address) ? 1 : 0; }
bool MailPagesCanOpen() { return true; }

// Sets only its own entries, as other fillers write to the same table.
void FillMailEntries(BCIntegrationSeamOps& ops) {
  ops.MakeTemplateMailSender = MakeTemplateMailSender;
  ops.SendTemplateMail = SendTemplateMailThrough;
  ops.ShowMailSendResult = ShowMailSendResult;
  ops.AbortMailSend = AbortMailSendOf;
  ops.MakeInviteByMailDialog = MakeInviteByMailDialog;
  ops.MakeSendPagerAddressDialog = MakeSendPagerAddressDialog;
  ops.MakePatchDownloadDialog = MakePatchDownloadDialog;
}
