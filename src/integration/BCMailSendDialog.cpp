/*
 * Carries the common part of a dialog that mails a template letter: it keeps the personal message,
 * checks the typed address and hands both to a hidden sender window created as its child.
 * MakeSender needs the dialog's window to exist already, because it makes the child and limits the
 * address field. While the personal-message box is open, m_textDialog points to it, and a request
 * to close is put off until that box has ended.
 */
#include "integration/BCMailSendDialog.h"

#include "core/BCSharedIcons.h"
#include "data/BCConnectionSettings.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "integration/BCMailSender.h"
#include "platform/ctl/WinControls.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"
#include "ui/BCContactCommands.h"
#include "ui/BCTextDialog.h"

namespace {

constexpr int kMessageLimit = 375;
constexpr int kAddressLimit = 60;

}  // namespace

BEGIN_MESSAGE_MAP(BCMailSendDialog, BCDialog)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

BCMailSendDialog::BCMailSendDialog(BCContact* context, UINT templateId, int icon, const char* windowName,
                                   DWORD helpId, UINT addressId, std::vector<UINT> group, CWnd* parent)
    : BCDialog(context, templateId, GetSharedIcon(icon), windowName, helpId, parent),
      m_addressId(addressId),
      m_group(std::move(group)) {}

void BCMailSendDialog::MakeSender(const char* subjectValue, const char* templateValue) {
  auto* settings = new BCConnectionSettings;
  if (g_CurrentOwner) g_CurrentOwner->FillConnectionSettings(settings);
  // The sender takes over the settings. Without a current owner they keep their initial values.
  m_sender = new BCTemplateMailSender(settings, subjectValue, templateValue);
  if (!m_sender->CreateChild(this)) {
    delete m_sender;
    // A null sender is a valid state: SendTemplateMail then answers -1, which leaves the mail to
    // the server.
    m_sender = nullptr;
  }
  SendDlgItemMessage(m_addressId, EM_LIMITTEXT, kAddressLimit, 0);
}

int BCMailSendDialog::CanClose() {
  if (!m_textDialog) return 1;
  // The box runs its modal loop further up the stack, so it is asked to end by a posted message.
  // The 0 refuses the close for now, and EditPersonalMessage posts it again when m_closing is set.
  m_textDialog->PostMessage(WM_CLOSE_DIALOG, 0, 0);
  return 0;
}

void BCMailSendDialog::OnClose() {
  AbortMailSend(m_sender);
  BCDialog::OnClose();
}

void BCMailSendDialog::EnableControls(int on) {
  for (UINT id : m_group) ::EnableWindow(::GetDlgItem(m_hWnd, static_cast<int>(id)), on);
}

bool BCMailSendDialog::CheckAddress(std::string* address) {
  CString typed;
  GetDlgItemText(m_addressId, typed);
  std::string text = static_cast<const char*>(typed);
  // Text of blanks alone gives npos here, so everything is erased and the empty test below refuses
  // it. Trailing blanks are not cut.
  text.erase(0, text.find_first_not_of(" \t"));
  if (text.empty() || !IsEmailAddress(text.c_str())) {
    MessageBoxById(IDS_MAIL_ADDRESS_INCORRECT, 0, MB_OK | MB_ICONSTOP, m_hWnd);
    return false;
  }
  if (!CheckFieldTextById(text.c_str(), IDS_MAIL_ADDRESS_FIELD, kAddressLimit, 0, m_hWnd)) return false;
  *address = text;
  return true;
}

bool BCMailSendDialog::AskSendMore(UINT textId, UINT captionId) {
  EnableControls(1);
  if (MessageBoxById(textId, captionId, MB_YESNO | MB_ICONQUESTION, m_hWnd) == IDYES) {
    ClearForNextAddress();
    return true;
  }
  // Posted, so the caller still returns into a living dialog.
  PostMessage(WM_CLOSE, 0, 0);
  return false;
}

void BCMailSendDialog::ClearForNextAddress() {
  SetDlgItemText(m_addressId, "");
  m_message.clear();
}

int BCMailSendDialog::SendTemplateMail(const std::string& address) {
  if (!m_sender) return -1;
  return m_sender->SendTemplateMail(m_message.c_str(), address.c_str(), m_hWnd);
}

void BCMailSendDialog::EditPersonalMessage() {
  HWND self = m_hWnd;
  {
    BCTextDialog box(m_context, kMessageLimit, IDS_PERSONAL_MESSAGE_CAPTION, IDS_PERSONAL_MESSAGE_LABEL,
                     m_message.c_str(), -1, this);
    m_textDialog = &box;
    if (box.DoModal() == IDOK) m_message = static_cast<const char*>(box.m_text);
  }
  // The handle was copied before the modal loop. If the window went away meanwhile, no member may
  // be touched from here on.
  if (!::IsWindow(self)) return;
  m_textDialog = nullptr;
  if (m_closing) PostMessage(WM_CLOSE_DIALOG, 0, 0);
}

std::string PagerPageAddress(DWORD number) {
  const std::string site = ReadDeploymentText(kPagerWebAddressValue);
  if (site.empty()) return {};
  // With site "S" and number 1234567 this gives "S/1234567".
  return site + "/" + std::to_string(number);
}
