#pragma once
// BCMailSendDialog: what the invitation and pager-address dialogs share: a
// template mail sender as a hidden child, the personal-message box, the
// address check, the send-more question and the group of controls that is
// switched off while a send is under way.
#include <string>
#include <vector>

#include "ui/BCDialog.h"

class BCTemplateMailSender;
class BCTextDialog;

class BCMailSendDialog : public BCDialog {
 public:
  BCMailSendDialog(BCContact* context, UINT templateId, int icon, const char* windowName, DWORD helpId,
                   UINT addressId, std::vector<UINT> group, CWnd* parent);

  int CanClose() override;
  // Switches the group of controls on (1) or off (0).
  virtual void EnableControls(int on);

  const std::string& GetPersonalMessage() const { return m_message; }
  BCTemplateMailSender* GetSender() const { return m_sender; }

 protected:
  // Makes the sender of the two DefaultPrefs values.
  void MakeSender(const char* subjectValue, const char* templateValue);
  // The address typed, without leading blanks: false (and told) when it is
  // not an e-mail address or not a field's text.
  bool CheckAddress(std::string* address);
  // Yes: ready for the next address (true); No: the dialog closes.
  bool AskSendMore(UINT textId, UINT captionId);
  // 1 sending, 0 given up, -1 the server should send.
  int SendTemplateMail(const std::string& address);
  // Runs the personal-message box.
  void EditPersonalMessage();
  virtual void ClearForNextAddress();

  afx_msg void OnClose();

  UINT m_addressId;
  std::vector<UINT> m_group;
  std::string m_message;
  BCTextDialog* m_textDialog = nullptr;
  BCTemplateMailSender* m_sender = nullptr;

  DECLARE_MESSAGE_MAP()
};

// "<the paging service's web address>/<number>", empty without the address.
std::string PagerPageAddress(DWORD number);
