#pragma once
// BCPhoneReplyDialog ("Phone Request Reply"): what a contact answered to
// the owner's phone request: he will call, he asks to be called (at the
// location he sent, which becomes his current one), or a text of his own.
// OK ends it (and the request window), with a reminder when asked; it
// does not close otherwise.
#include <string>

#include "phone/BCPhoneReplyText.h"
#include "ui/BCDialog.h"

class BCPhoneReplyDialog : public BCDialog {
 public:
  BCPhoneReplyDialog(BCContact* user, const char* reply, HWND requestWindow, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;

  char Kind() const { return m_parts.kind; }
  bool DialsNow() const { return m_dialNow; }

 protected:
  void OnOK() override;
  void OnCancel() override {}

  afx_msg void OnClose() {}
  afx_msg void OnDialUser();

 private:
  void AddReminderIfAsked();

  BCContact* m_user;
  HWND m_requestWindow;
  BCPhoneReplyText m_parts;
  std::string m_label;
  bool m_dialNow = false;

  DECLARE_MESSAGE_MAP()
};
