#pragma once
// BCMailSender: a hidden child window that sends one mail at a time
// straight to an SMTP server: it looks the host up (once per host name),
// owns the BCSmtpSocket and posts its result to the parent window as
// WM_MAIL_SEND_RESULT (code, value; BCSmtpSocket.h), and RESULT_NO_NETWORK
// with 1 when the host name is unknown.
//
// BCTemplateMailSender: a mail sender that also holds a subject and a mail
// template named by two DefaultPrefs values, and fills both for the owner.
#include <memory>
#include <string>

#include "integration/BCMessageTemplate.h"
#include "integration/BCSmtpSocket.h"
#include "net/BCSocketWnd.h"

struct BCConnectionSettings;
class BCOwner;

constexpr UINT kMailSenderChildId = 10;

class BCMailSender : public BCSocketWnd {
 public:
  // Takes the settings.
  explicit BCMailSender(BCConnectionSettings* settings);
  ~BCMailSender() override;

  BOOL CreateChild(CWnd* parent, UINT id = kMailSenderChildId);
  // 1 when the connection or the host lookup started. A CR or LF in an
  // address or the subject refuses the mail (0).
  int Send(const std::string& sender, const std::string& subject, const std::string& body,
           const std::string& recipient, const std::string& host);
  // Drops the connection and the lookup: nothing more is reported.
  void Abort();

  BCSmtpSocket* GetSocket() const { return m_socket; }
  // The SMTP port, 25; tests and the driver move it to a server of theirs.
  static void SetPort(int port);

 protected:
  int Connect();
  afx_msg LRESULT OnHostResolved(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSmtpDone(WPARAM code, LPARAM value);
  afx_msg LRESULT OnSocketEvent(WPARAM code, LPARAM value);
  void PostNcDestroy() override;

  std::unique_ptr<BCConnectionSettings> m_settings;
  DWORD m_address = 0;
  std::string m_host;
  std::string m_recipient;
  std::string m_body;
  std::string m_subject;
  std::string m_sender;
  BCSmtpSocket* m_socket = nullptr;

  DECLARE_MESSAGE_MAP()
};

class BCTemplateMailSender : public BCMailSender {
 public:
  // Reads the subject and the template file's path from the two
  // DefaultPrefs values and loads the template.
  BCTemplateMailSender(BCConnectionSettings* settings, const char* subjectValue, const char* templateValue);

  // 1 sending started (the result follows), 0 the user gave up, -1 the
  // caller should have the network's server send the mail.
  int SendTemplateMail(const char* comment, const char* recipient, HWND parentForMessages);

  bool HasTemplate() const { return m_template.HasText(); }

 private:
  std::string m_subjectText;
  BCMessageTemplate m_template;
};

// The owner's fields for a template, with a comment.
BCMailFields OwnerMailFields(const BCOwner& owner, const char* comment);
// The sender's address: the owner's e-mail, else his number at the paging
// service's mail domain; empty when neither exists.
std::string OwnerMailSender(const BCOwner& owner);
// After a failure result: 4 (the recipient was refused) shows the address
// box and answers 0; any other value shows the no-server box and answers 1
// (send through the server).
int ShowMailSendResult(int value, HWND parent);
// Resets a sender's connection (a window closing).
void AbortMailSend(BCMailSender* sender);

// The DefaultPrefs values of the paging service's mail domain and web page.
extern const char kPagerMailDomainValue[];
extern const char kPagerWebAddressValue[];
